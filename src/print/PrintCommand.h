#pragma once

#include <QString>

class InvoiceForm;
class Prompter;
class QWidget;

// Print: ends the cell being edited, draws the invoice of the form's kind as it stands and shows the page in
// a new preview window over owner, modally. The page is drawn before the window exists, so an amount that is
// not a number stops the command with a message and leaves no window behind; so does a cell that refuses
// what is typed in it. An unknown kind does nothing.
// The preview shows and prints with the calibrations kept in appDir's Config.Ini. A voided invoice is drawn
// with the void mark across the page, so no copy of it leaves without the mark.
void printInvoice(InvoiceForm& form, Prompter& prompter, QWidget* owner, const QString& appDir = {},
                  bool voided = false);
