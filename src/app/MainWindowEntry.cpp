// The main window's New and its kind layout.
#include <QDateTimeEdit>
#include <QToolButton>

#include "app/MainWindow.h"
#include "invoice/InvoiceForm.h"

void MainWindow::SpeedButton4Click() {
    InvoiceForm* f = form();
    // The invoice date is the moment the main window was first shown, not the present one.
    f->cxDateEdit1->setDateTime(state().startTime);
    f->clearHeaderBoxes();
    f->grid().setDefaultRowHeight(InvoiceGrid::DefaultRowHeight);
    f->grid().setDefaultColumnWidth(InvoiceGrid::DefaultColumnWidth);
    SpeedButton15->setEnabled(true);
    SpeedButton20->setEnabled(false);
    state().entryMode = EntryMode::NewInvoice;
    f->grid().clear();
    LayoutCurrentKind();
}

void MainWindow::LayoutCurrentKind() {
    if (const Kind* kind = form()->currentKind())
        form()->applyKindLayout(*kind);
    else
        form()->gridChanged();
}
