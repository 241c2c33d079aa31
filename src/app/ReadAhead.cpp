#include "app/ReadAhead.h"

#include <QImageReader>

#ifdef TAX_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

ReadAhead::ReadAhead(std::function<void()> work) : thread_(std::move(work)) {}

ReadAhead::~ReadAhead() {
    finish();
}

void ReadAhead::finish() {
    if (thread_.joinable())
        thread_.join();
}

void readFontConfiguration() {
#ifdef TAX_HAVE_FONTCONFIG
    // The library keeps the configuration it loads for the process; Qt's font database finds it loaded.
    // Loading it from two threads at once is safe: the library keeps one and drops the other.
    FcInit();
#endif
}

void loadImagePlugins() {
    QImageReader::supportedImageFormats();
}
