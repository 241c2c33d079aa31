#include "print/PrintCommand.h"

#include "common/Prompter.h"
#include "invoice/InvoiceForm.h"
#include "invoice/Layouts.h"
#include "print/InvoicePage.h"
#include "print/PrintPreviewDialog.h"
#include "print/VoidMark.h"

void printInvoice(InvoiceForm& form, Prompter& prompter, QWidget* owner, bool voided) {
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
    if (voided)
        drawVoidMark(page);
    auto* preview = new PrintPreviewDialog(prompter, owner);
    preview->setPage(page);
    preview->exec();
}
