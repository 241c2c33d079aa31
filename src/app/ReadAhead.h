#pragma once

#include <functional>
#include <thread>

// Start-up work that a window would otherwise wait for on the main thread, run on a thread of its own while
// the main thread goes on. finish() waits for it, as going does.
class ReadAhead {
public:
    explicit ReadAhead(std::function<void()> work);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    void finish();

private:
    std::thread thread_;
};

// Reads the system's font configuration (its files and font caches), with Type 1 faces left out: the first
// text a window measures would wait for it. Run it while the application object connects to the display, and
// finish before the first widget is built.
void readFontConfiguration();

// Loads the image format plugins, which the first picture read loads (the login window's group box frame is
// drawn from one). What they load is kept for every thread.
void loadImagePlugins();
