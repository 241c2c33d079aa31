#pragma once

#include <QString>

// The four buttons of the operators window and what their captions and enabled states say about it:
// "取  消" on New or Modify means an add or a change is pending. The window applies this state to its
// buttons; the transitions are here so that they can be checked without a window.
class OperatorButtons {
public:
    enum class Mode { Browsing, Adding, Modifying };

    static inline const QString NewCaption = QStringLiteral(u"新  增");
    static inline const QString ModifyCaption = QStringLiteral(u"修  改");
    static inline const QString CancelCaption = QStringLiteral(u"取  消");
    static inline const QString SaveCaption = QStringLiteral(u"保  存");
    static inline const QString DeleteCaption = QStringLiteral(u"删  除");

    // Captions and enabled states of the New, Save, Modify and Delete buttons.
    QString newCaption = NewCaption;
    QString modifyCaption = ModifyCaption;
    bool newEnabled = true;
    bool saveEnabled = true;
    bool modifyEnabled = true;
    bool deleteEnabled = true;

    Mode mode() const;

    // The window is shown for this operator: the rows are read again, so nothing is pending.
    void show(bool isAdministrator);
    // New / Cancel. Returns false (and changes nothing) when the button is disabled.
    bool pressNew();
    // Modify / Cancel. Returns false (and changes nothing) when the button is disabled.
    bool pressModify();
    // The pending add or change was stored.
    void saved();

private:
    bool administrator_ = false;
};
