// The main window's handler of the invoice library.
#include "app/MainWindow.h"
#include "library/InvoiceLibraryDialog.h"

void MainWindow::SpeedButton1Click() {
    // One library window for the life of the main window, shown modally each time.
    if (!GenLibrary)
        GenLibrary = new InvoiceLibraryDialog(data(), prompter(), this);
    GenLibrary->exec();
}
