#include "print/PrintCommand.h"

#include "common/Prompter.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PrintPreviewDialog.h"
#include "print/VoidMark.h"

void printInvoice(InvoiceForm& form, Prompter& prompter, QWidget* owner, const QString& appDir, bool voided) {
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
    if (voided) {
        // The marked page itself is shown, saved and printed: the printers' invoice job draws invoices
        // without the mark, so a voided one never goes that way.
        drawVoidMark(page);
        preview->setPage(page);
    } else {
        preview->setInvoice(invoice, texts, appDir);
    }
    preview->exec();
}
