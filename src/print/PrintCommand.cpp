#include "print/PrintCommand.h"

#include "common/Prompter.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PrintPreviewDialog.h"

void printInvoice(InvoiceForm& form, Prompter& prompter, QWidget* owner, const QString& appDir) {
    const Kind* kind = form.currentKind();
    if (!kind)
        return;
    if (!form.endCellEditing())
        return;
    const PageTexts texts{form.noticeText(), Layouts::CreditLine};
    const Invoice invoice = form.invoice();
    QImage page = blankPageImage();
    try {
        ImagePageCanvas canvas(page);
        drawInvoicePage(canvas, invoice, texts);
    } catch (const PageAmountError& error) {
        prompter.warn(error.message());
        return;
    }
    auto* preview = new PrintPreviewDialog(prompter, owner);
    preview->setInvoice(invoice, texts, appDir);
    preview->exec();
}
