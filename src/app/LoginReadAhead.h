#pragma once

#include <memory>

class QThread;

// While the login window is being made, a thread loads what its first paint needs and every thread shares:
// the image format plugins, which the first picture read loads (the group box's frame is drawn from one).
// The main thread then finds them loaded. Waits for the thread when it goes.
class LoginReadAhead {
public:
    LoginReadAhead();
    ~LoginReadAhead();
    LoginReadAhead(const LoginReadAhead&) = delete;
    LoginReadAhead& operator=(const LoginReadAhead&) = delete;

private:
    std::unique_ptr<QThread> thread_;
};
