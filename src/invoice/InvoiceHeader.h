#pragma once

#include <QDateTime>
#include <QString>

#include "invoice/Kinds.h"

// The stored fields of the main window's header panel.
struct InvoiceHeader {
    QString number;       // the number box
    QString party;        // the counter-party box (not stored for FP05)
    QString customerName; // the customer name box
    QString customerCode; // the customer code box
    QDateTime date;       // the invoice date box

    // The text of a text box; the date is a date-time and is read from `date`.
    QString field(HeaderField f) const {
        switch (f) {
        case HeaderField::Number:
            return number;
        case HeaderField::Party:
            return party;
        case HeaderField::CustomerName:
            return customerName;
        case HeaderField::CustomerCode:
            return customerCode;
        case HeaderField::Date:
            break;
        }
        return {};
    }
};
