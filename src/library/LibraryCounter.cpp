/*
 * Runs Library::countFigures on a worker std::thread over its own Database. Progress, completion
 * and failure come back as queued calls on the counter's thread. Each start stops the previous run
 * and bumps the generation number. Results posted by an older generation are dropped, so a stopped
 * count never emits. busy_ is set by start and cleared by stop or by the final result.
 */
#include "library/LibraryCounter.h"

#include "data/Database.h"

LibraryCounter::LibraryCounter(QObject* parent) : QObject(parent) {}

LibraryCounter::~LibraryCounter() {
    stop();
}

void LibraryCounter::stop() {
    // The cancel flag is read in the progress callback; join waits for the worker to end.
    cancel_ = true;
    if (thread_.joinable())
        thread_.join();
    // Bumped after the join, so anything the old worker already queued is ignored.
    ++generation_;
    busy_ = false;
}

void LibraryCounter::post(int generation, std::function<void()> deliver) {
    // Runs deliver in the counter's own thread, unless the count it belongs to was stopped meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, generation, deliver = std::move(deliver)] {
            if (generation == generation_)
                deliver();
        },
        Qt::QueuedConnection);
}

void LibraryCounter::start(const ConnectionSpec& connection, const Kind& kind, const LibrarySearch& search,
                           int pageSize) {
    stop();
    cancel_ = false;
    busy_ = true;
    const int generation = generation_;
    // kind is captured by pointer, so the caller's Kind must outlive the worker; connection and
    // search are copied.
    thread_ = std::thread([this, generation, connection, kind = &kind, search, pageSize] {
        Database db;
        QString error;
        if (!db.open(connection, QString(), error)) {
            post(generation, [this, error] {
                busy_ = false;
                emit failed(error, true);
            });
            return;
        }
        try {
            const LibraryFigures figures =
                Library::countFigures(db, *kind, search, pageSize, [&](const LibraryFigures& soFar) {
                    // Returning false makes countFigures stop and mark its result cancelled.
                    if (cancel_)
                        return false;
                    post(generation, [this, soFar] { emit progress(soFar); });
                    return true;
                });
            // A cancelled count posts nothing; stop has already cleared busy_.
            if (!figures.cancelled)
                post(generation, [this, figures] {
                    busy_ = false;
                    emit finished(figures);
                });
        } catch (const DbError& e) {
            const QString message = e.message();
            post(generation, [this, message] {
                busy_ = false;
                emit failed(message, false);
            });
        }
    });
}
