/*
 * Runs the image-format query on a started thread; destruction waits for it to finish.
 */
#include "app/LoginReadAhead.h"

#include <QImageReader>
#include <QThread>

LoginReadAhead::LoginReadAhead() : thread_(QThread::create([] { QImageReader::supportedImageFormats(); })) {
    thread_->start();
}

LoginReadAhead::~LoginReadAhead() {
    thread_->wait();
}
