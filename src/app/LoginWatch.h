#pragma once

#include <functional>

class LoginDialog;

// What a start-up measurement watches in the login window; the program itself passes nothing.
struct LoginWatch {
    // Runs once the window's first paint is done: it stands drawn on screen.
    std::function<void(LoginDialog&)> shown;
    // Runs once the connection step that follows is done too (the operator list filled or the failure told).
    std::function<void(LoginDialog&)> ready;
};
