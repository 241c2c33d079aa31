#pragma once

#include "app/LoginWatch.h"

namespace Startup {

// The program: application object, data module, the settings, the login, then the main window and the
// message loop. Returns the process's exit code. watch: what a start-up measurement watches in the login
// window (the program passes nothing).
int run(int& argc, char** argv, const LoginWatch& watch = {});

} // namespace Startup
