#include "app/QtPrompter.h"

#include <QMessageBox>
#include <QPushButton>

PromptAnswer QtPrompter::show(const QString& text, const QString& caption, PromptKind kind,
                              const QString& details) {
    QMessageBox box(parent_);
    box.setWindowTitle(caption);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"),
                  QStringLiteral("\n")); // texts keep their Windows line breaks as data
    box.setText(shown);
    if (!details.isEmpty())
        box.setDetailedText(details);
    switch (kind) {
    case PromptKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case PromptKind::Warning:
    case PromptKind::Confirm:
        box.setIcon(QMessageBox::Warning);
        break;
    case PromptKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case PromptKind::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case PromptKind::Plain:
        break;
    }
    // A message stays above every other window until it is answered.
    if (kind != PromptKind::Plain)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // The buttons carry the captions of the system's Chinese message boxes, whatever the locale.
    if (Prompter::asksYesNo(kind)) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral(u"是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral(u"否(&N)"));
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral(u"确定"));
    }
    const int result = box.exec();
    if (result == QMessageBox::Yes)
        return PromptAnswer::Yes;
    if (result == QMessageBox::No)
        return PromptAnswer::No;
    return PromptAnswer::Ok;
}
