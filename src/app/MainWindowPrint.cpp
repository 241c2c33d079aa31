#include <QLabel>

#include "app/MainWindow.h"
#include "common/Prompter.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PrintPreviewDialog.h"

// Print: draws the invoice on screen, as it stands, into a new preview window and shows it modally. The page
// is drawn before the window exists, so an amount that is not a number stops the command with a message and
// leaves no window behind.
void MainWindow::SpeedButton6Click() {
    const Kind* kind = kindByCode(state().CurrentKind);
    if (!kind)
        return;
    if (!form()->endCellEditing())
        return;
    const PageTexts texts{form()->Label10->text(), Layouts::CreditLine};
    QImage page = blankPageImage();
    try {
        ImagePageCanvas canvas(page);
        drawInvoicePage(canvas, form()->invoice(), texts);
    } catch (const PageAmountError& error) {
        prompter().warn(error.message());
        return;
    }
    auto* preview = new PrintPreviewDialog(prompter(), this);
    preview->setPage(page);
    preview->exec();
}
