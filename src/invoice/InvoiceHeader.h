#pragma once

#include <QDateTime>
#include <QString>

#include "invoice/Kinds.h"

// The stored fields of the main window's header panel.
struct InvoiceHeader {
    QString number;       // AdvEdit3
    QString party;        // AdvEdit4 (not stored for FP05)
    QString customerName; // AdvEdit5
    QString customerCode; // AdvEdit6
    QDateTime date;       // cxDateEdit1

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
