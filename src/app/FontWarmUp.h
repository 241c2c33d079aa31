#pragma once

#include <thread>

// Reads the system's font configuration (its files and font caches) on a thread of its own while the
// application object connects to the display: the first text a window measures would otherwise wait for it
// on the main thread. finish() waits for the thread; call it before the first widget is built.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void finish();

private:
    std::thread thread_;
};
