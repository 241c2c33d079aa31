/*
 * Gives a date box a popup calendar through event filters on the box and its inner line edit. The
 * filter opens it on F4, Alt+Down or, when asked, a double click. open() creates the calendar once
 * and reuses it, and a click or activation in it calls pick(), which sets the box's date, hides
 * the calendar and gives the focus back to the box.
 */
#include "invoice/CalendarPopup.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

CalendarPopup* CalendarPopup::attach(QDateTimeEdit* box, bool openOnDoubleClick) {
    // The box becomes the QObject parent, so the popup is deleted with the box; the caller does
    // not own the pointer.
    return new CalendarPopup(box, openOnDoubleClick);
}

CalendarPopup::CalendarPopup(QDateTimeEdit* box, bool openOnDoubleClick)
    : QObject(box), box_(box), openOnDoubleClick_(openOnDoubleClick) {
    box_->installEventFilter(this);
    // A double click lands on the box's own line edit.
    if (auto* line = box_->findChild<QLineEdit*>())
        line->installEventFilter(this);
}

bool CalendarPopup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool opens = (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) ||
                           (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier);
        // In a read-only box the keys and double clicks are left to the box.
        if (opens && !box_->isReadOnly()) {
            // The keys are the box's while it has the focus, whatever shortcut the window gives them.
            if (event->type() == QEvent::ShortcutOverride) {
                // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which
                // this filter then catches to open the calendar.
                key->accept();
                return true;
            }
            open();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && openOnDoubleClick_ && !box_->isReadOnly()) {
        open();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CalendarPopup::open() {
    if (!calendar_) {
        calendar_ = new QCalendarWidget(box_);
        calendar_->setObjectName(box_->objectName() + QStringLiteral("Calendar"));
        calendar_->setWindowFlags(Qt::Popup);
        calendar_->setGridVisible(true);
        connect(calendar_, &QCalendarWidget::clicked, this, &CalendarPopup::pick);
        connect(calendar_, &QCalendarWidget::activated, this, &CalendarPopup::pick);
    }
    // The range is copied at every opening, so limits changed since the last one still bound the
    // calendar.
    calendar_->setDateRange(box_->minimumDate(), box_->maximumDate());
    // A box showing no date (an open end of a range) starts the calendar at today.
    const QDate shown = box_->date() == box_->minimumDate() && !box_->specialValueText().isEmpty()
                            ? QDate::currentDate()
                            : box_->date();
    calendar_->setSelectedDate(shown);
    calendar_->adjustSize();
    // The popup is a top-level window, so the box's bottom-left corner is mapped to screen
    // coordinates.
    calendar_->move(box_->mapToGlobal(QPoint(0, box_->height())));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

void CalendarPopup::pick(const QDate& date) {
    box_->setDate(date);
    calendar_->hide();
    box_->setFocus(Qt::PopupFocusReason);
}
