/*
 * Edits one printer's calibration. loadPrinter fills the boxes from the calibration file under
 * appDir for the chosen printer, and every change of printer reloads them. Printing the
 * calibration sheet and saving both go through typedCalibration, which parses the three numbers
 * and then checks the placement against the selected printer's paper. A sheet is therefore
 * printed, and a file written, only with values that passed both checks. Saving writes the file
 * and closes the dialog; errors are shown through the prompter.
 */
#include "print/CalibrationDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/Prompter.h"
#include "print/PagePlacement.h"
#include "print/PrinterJob.h"

using namespace Qt::StringLiterals;

CalibrationDialog::CalibrationDialog(Prompter& prompter, const QString& appDir, const QString& printer,
                                     QWidget* parent)
    : QDialog(parent), prompter_(prompter), appDir_(appDir) {
    setWindowTitle(u"打印校准"_s);
    setObjectName(u"calibrationDialog"_s);

    printerBox = new QComboBox(this);
    printerBox->setObjectName(u"printerBox"_s);
    printerBox->addItems(PrinterJob::printerNames());
    // A printer named by the caller but not in the printer list is still added, so its saved
    // values can be seen and edited.
    if (!printer.isEmpty() && printerBox->findText(printer) < 0)
        printerBox->addItem(printer);
    printerBox->setCurrentText(printer.isEmpty() ? PrinterJob::defaultPrinterName() : printer);

    auto box = [this](const char* name, const QString& hint) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setPlaceholderText(hint);
        e->setMaximumWidth(90);
        return e;
    };
    offsetXBox = box("offsetXBox", u"0"_s);
    offsetYBox = box("offsetYBox", u"0"_s);
    scaleBox = box("scaleBox", u"100"_s);
    valuesOnlyBox = new QCheckBox(u"仅打印数据（套打）：纸上已印有表格、标题和说明"_s, this);
    valuesOnlyBox->setObjectName(u"valuesOnlyBox"_s);

    auto* form = new QFormLayout;
    form->addRow(u"打印机"_s, printerBox);
    form->addRow(u"水平偏移（毫米，向右为正）"_s, offsetXBox);
    form->addRow(u"垂直偏移（毫米，向下为正）"_s, offsetYBox);
    form->addRow(u"缩放比例（%）"_s, scaleBox);
    form->addRow(QString(), valuesOnlyBox);

    auto* help =
        new QLabel(u"先用当前数值打印校准页（最好打在预印发票纸上），量出纸上表格框线角与十字的距离，"
                   u"把差值加到偏移上后保存。"_s,
                   this);
    help->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* sheetButton = buttons->addButton(u"打印校准页"_s, QDialogButtonBox::ActionRole);
    sheetButton->setObjectName(u"printSheetButton"_s);
    QPushButton* saveButton = buttons->addButton(u"保  存"_s, QDialogButtonBox::AcceptRole);
    saveButton->setObjectName(u"saveButton"_s);
    QPushButton* cancelButton = buttons->addButton(u"取  消"_s, QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(u"cancelButton"_s);
    connect(sheetButton, &QPushButton::clicked, this, &CalibrationDialog::printSheet);
    connect(saveButton, &QPushButton::clicked, this, &CalibrationDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Connected after the initial setCurrentText, so the initial selection does not load anything;
    // the loadPrinter call at the end of the constructor does it once.
    connect(printerBox, &QComboBox::currentTextChanged, this, &CalibrationDialog::loadPrinter);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(help);
    layout->addWidget(buttons);
    loadPrinter();
}

QString CalibrationDialog::printer() const {
    return printerBox->currentText();
}

void CalibrationDialog::loadPrinter() {
    PrinterCalibration calibration;
    QString error;
    // With no printer chosen the file is not read, and the boxes show a default-constructed
    // calibration.
    if (!printer().isEmpty() && !PrinterCalibrationFile::read(appDir_, printer(), calibration, error))
        prompter_.warn(error);
    // Values are written with PrinterCalibrationText so they parse back through the same helpers
    // in typedCalibration.
    offsetXBox->setText(PrinterCalibrationText::format(calibration.offsetXMm));
    offsetYBox->setText(PrinterCalibrationText::format(calibration.offsetYMm));
    scaleBox->setText(PrinterCalibrationText::format(calibration.scalePercent));
    valuesOnlyBox->setChecked(calibration.valuesOnly);
}

bool CalibrationDialog::typedCalibration(PrinterCalibration& calibration) {
    QString error;
    // The || chain stops at the first bad box, so only one message is shown and error holds that
    // box's reason.
    if (!PrinterCalibrationText::parseOffset(offsetXBox->text(), u"水平偏移"_s, calibration.offsetXMm,
                                             error) ||
        !PrinterCalibrationText::parseOffset(offsetYBox->text(), u"垂直偏移"_s, calibration.offsetYMm,
                                             error) ||
        !PrinterCalibrationText::parseScale(scaleBox->text(), calibration.scalePercent, error)) {
        prompter_.warn(error);
        return false;
    }
    calibration.valuesOnly = valuesOnlyBox->isChecked();
    // The device is set up only to learn its paper; nothing is printed here.
    QPrinter device(QPrinter::HighResolution);
    // fitsPaper checks the offsets and scale against that paper, so a calibration that would not
    // keep the page on the paper is refused both for the test sheet and for saving.
    if (!PrinterJob::choosePrinter(device, printer(), error) ||
        !PagePlacement::fitsPaper(PagePlacement::paperOf(device), calibration, error)) {
        prompter_.warn(error);
        return false;
    }
    return true;
}

void CalibrationDialog::printSheet() {
    PrinterCalibration calibration;
    if (!typedCalibration(calibration))
        return;
    // A fresh device is chosen because the one in typedCalibration is local to it.
    QPrinter device(QPrinter::HighResolution);
    QString error;
    PrinterJob::Result result;
    // A failure to choose the printer is put into result, so one failure message covers both
    // cases.
    if (!PrinterJob::choosePrinter(device, printer(), error))
        result.error = error;
    else
        result = PrinterJob::printCalibrationSheet(device, calibration);
    if (!result.ok)
        prompter_.fail(result.error);
}

void CalibrationDialog::save() {
    PrinterCalibration calibration;
    if (!typedCalibration(calibration))
        return;
    QString error;
    // The values are saved under the printer's name; the dialog closes only after the write
    // succeeds.
    if (!PrinterCalibrationFile::write(appDir_, printer(), calibration, error)) {
        prompter_.fail(error);
        return;
    }
    accept();
}
