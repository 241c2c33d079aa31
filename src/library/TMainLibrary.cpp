// The main window's handler of the invoice library.
#include "app/TMain.h"
#include "library/TGenLibrary.h"

void TMain::SpeedButton1Click() {
    // One library window for the life of the main window, shown modally each time.
    if (!GenLibrary)
        GenLibrary = new TGenLibrary(state(), data(), prompter(), this);
    GenLibrary->exec();
}
