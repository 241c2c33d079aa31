/*
 * Builds the confirmation shown before an invoice is voided: a question naming the invoice number,
 * a one-line box for the reason, and confirm and cancel buttons wired to accept and reject. ask
 * builds the dialog on the stack, runs it modally with exec and turns the outcome into an optional
 * reason.
 */
#include "library/VoidReasonDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/AppState.h"

using namespace Qt::StringLiterals;

VoidReasonDialog::VoidReasonDialog(const QString& number, QWidget* parent) : QDialog(parent) {
    setObjectName(u"voidReasonDialog"_s);
    setWindowTitle(AppText::PromptCaption);
    auto* question = new QLabel(u"确定作废发票“%1”吗？作废后发票移入废票库。"_s.arg(number), this);
    question->setObjectName(u"questionLabel"_s);
    reasonBox = new QLineEdit(this);
    reasonBox->setObjectName(u"reasonBox"_s);
    reasonBox->setPlaceholderText(u"作废原因（可不填）"_s);
    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(u"buttons"_s);
    QPushButton* confirm = buttons->addButton(u"作  废"_s, QDialogButtonBox::AcceptRole);
    confirm->setObjectName(u"confirmButton"_s);
    QPushButton* cancel = buttons->addButton(u"取  消"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"cancelButton"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addWidget(reasonBox);
    layout->addWidget(buttons);
}

// Surrounding whitespace is dropped, so a reason of only spaces comes back empty.
QString VoidReasonDialog::reason() const {
    return reasonBox->text().trimmed();
}

std::optional<QString> VoidReasonDialog::ask(const QString& number, QWidget* parent) {
    VoidReasonDialog dialog(number, parent);
    // Any result other than Accepted counts as declining, including Escape and the close box.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.reason();
}
