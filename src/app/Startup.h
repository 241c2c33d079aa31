#pragma once

#include <functional>

class LoginDialog;

namespace Startup {

// The program: application object, main window and data module, the settings, the login, then the message
// loop. Returns the process's exit code. loginShown, when given, runs once the login window stands on screen
// with its connection step done (a start-up measurement uses it; the program passes nothing).
int run(int& argc, char** argv, const std::function<void(LoginDialog&)>& loginShown = {});

} // namespace Startup
