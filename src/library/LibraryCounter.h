#pragma once

#include <QObject>

#include <atomic>
#include <thread>

#include "data/ConnectionString.h"
#include "library/LibraryFigures.h"
#include "library/LibrarySearch.h"

// Counts a listing's figures in a thread of its own, over a connection of its own (the window's connection
// stays free for the list's pages), so that the window stays responsive while a large table is counted.
// Results arrive as signals in the thread that owns the counter; a stopped or restarted count reports nothing
// more.
class LibraryCounter : public QObject {
    Q_OBJECT
public:
    explicit LibraryCounter(QObject* parent = nullptr);
    ~LibraryCounter() override;

    // Counts search's rows of kind's table over a connection of its own to the database connection names
    // (Database::connectionSpec() of the window's connection).
    void start(const ConnectionSpec& connection, const Kind& kind, const LibrarySearch& search, int pageSize);
    // Cancels a running count and waits for its thread.
    void stop();
    bool isBusy() const { return busy_; }

signals:
    void progress(const LibraryFigures& soFar);
    void finished(const LibraryFigures& figures);
    // noConnection: the counter could not open its own connection (the query itself was not tried).
    void failed(const QString& message, bool noConnection);

private:
    void post(int generation, std::function<void()> deliver);

    std::thread thread_;
    std::atomic<bool> cancel_{false};
    int generation_ = 0;
    bool busy_ = false;
};
