#include "print/PrintCommand.h"

#include "common/Prompter.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PrintPreviewDialog.h"

void printInvoice(InvoiceForm& form, Prompter& prompter, QWidget* owner) {
    const Kind* kind = form.currentKind();
    if (!kind)
        return;
    if (!form.endCellEditing())
        return;
    const PageTexts texts{form.noticeText(), Layouts::CreditLine};
    QImage page = blankPageImage();
    try {
        ImagePageCanvas canvas(page);
        drawInvoicePage(canvas, form.invoice(), texts);
    } catch (const PageAmountError& error) {
        prompter.warn(error.message());
        return;
    }
    auto* preview = new PrintPreviewDialog(prompter, owner);
    // The page drawn once more, as it is now, should it be saved as a PDF.
    preview->setPage(page, [invoice = form.invoice(), texts](PageCanvas& canvas) {
        drawInvoicePage(canvas, invoice, texts);
    });
    preview->exec();
}
