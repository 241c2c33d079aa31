#pragma once

#include <QObject>

class QCalendarWidget;
class QDateTimeEdit;

// A month calendar for a date box: F4 or Alt+Down opens it under the box (a double click too, for a box with
// no drop-down arrow of its own); a day picked with the mouse or with the arrow keys and Enter goes into the
// box, its time of day kept; Esc closes it and leaves the box as it was. Typing into the box works as before.
class CalendarPopup : public QObject {
    Q_OBJECT
public:
    // Attaches a calendar to box (which owns it).
    static CalendarPopup* attach(QDateTimeEdit* box, bool openOnDoubleClick);

    void open();
    // The calendar while it is open (null before the first opening).
    QCalendarWidget* calendar() const { return calendar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CalendarPopup(QDateTimeEdit* box, bool openOnDoubleClick);
    void pick(const QDate& date);

    QDateTimeEdit* box_;
    bool openOnDoubleClick_;
    QCalendarWidget* calendar_ = nullptr;
};
