// Placeholders until the invoice layouts exist.
#include "app/TMain.h"
#include "invoice/InvoiceForm.h"

void TMain::SpeedButton4Click() {
    form()->grid().clear();
    form()->gridChanged();
}
void TMain::LayoutCurrentKind() {}
