#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;

// The one question before a void: names the invoice number and takes an optional reason.
class VoidReasonDialog : public QDialog {
    Q_OBJECT
public:
    VoidReasonDialog(const QString& number, QWidget* parent = nullptr);
    QString reason() const;

    // Asks; the reason (possibly empty) when the operator confirms, nothing when he declines.
    static std::optional<QString> ask(const QString& number, QWidget* parent);

private:
    QLineEdit* reasonBox = nullptr;
};
