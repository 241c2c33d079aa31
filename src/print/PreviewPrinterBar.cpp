/*
 * A row of widgets whose state is the calibration of the selected printer. setAppDir fills the
 * list and calls load, which reads that printer's calibration and refreshes the box, label and
 * button. The values-only box writes its choice back, and calibrate runs the dialog and reloads;
 * each path ends by emitting changed once.
 */
#include "print/PreviewPrinterBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include "common/Prompter.h"
#include "print/CalibrationDialog.h"
#include "print/PrinterJob.h"

using namespace Qt::StringLiterals;

PreviewPrinterBar::PreviewPrinterBar(Prompter& prompter, QWidget* parent)
    : QWidget(parent), prompter_(prompter) {
    setObjectName(u"printerBar"_s);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(u"打印机"_s, this));
    printerBox = new QComboBox(this);
    printerBox->setObjectName(u"printerBox"_s);
    printerBox->setMinimumWidth(150);
    layout->addWidget(printerBox);
    valuesOnlyBox = new QCheckBox(u"套打（仅打印数据）"_s, this);
    valuesOnlyBox->setObjectName(u"valuesOnlyBox"_s);
    layout->addWidget(valuesOnlyBox);
    modeLabel = new QLabel(this);
    modeLabel->setObjectName(u"modeLabel"_s);
    layout->addWidget(modeLabel, 1);
    calibrateButton = new QPushButton(u"校准..."_s, this);
    calibrateButton->setObjectName(u"calibrateButton"_s);
    layout->addWidget(calibrateButton);

    connect(printerBox, &QComboBox::currentTextChanged, this, &PreviewPrinterBar::load);
    connect(valuesOnlyBox, &QCheckBox::toggled, this, &PreviewPrinterBar::setValuesOnly);
    connect(calibrateButton, &QPushButton::clicked, this, &PreviewPrinterBar::calibrate);
}

void PreviewPrinterBar::setAppDir(const QString& appDir) {
    appDir_ = appDir;
    {
        // Blocked so that clearing and refilling the list does not run load for each passing
        // selection; load runs once below.
        const QSignalBlocker quiet(printerBox);
        printerBox->clear();
        printerBox->addItems(PrinterJob::printerNames());
        printerBox->setCurrentText(PrinterJob::defaultPrinterName());
    }
    load();
}

QString PreviewPrinterBar::printer() const {
    return printerBox->currentText();
}

QString PreviewPrinterBar::modeText() const {
    QString text = calibration_.valuesOnly ? u"将打印：仅数据（套打）"_s : u"将打印：完整票面"_s;
    // The note appears only when something differs from the defaults: offsets 0 / 0 at scale 100
    // leave the bare mode text.
    if (calibration_.offsetXMm != 0 || calibration_.offsetYMm != 0 || calibration_.scalePercent != 100)
        text +=
            u"，偏移 %1 / %2 毫米，缩放 %3%"_s.arg(PrinterCalibrationText::format(calibration_.offsetXMm),
                                                   PrinterCalibrationText::format(calibration_.offsetYMm),
                                                   PrinterCalibrationText::format(calibration_.scalePercent));
    return text;
}

void PreviewPrinterBar::load() {
    // Reset first, so that with no printer the defaults are shown rather than the previous
    // printer's values.
    calibration_ = {};
    QString error;
    if (!printer().isEmpty() && !PrinterCalibrationFile::read(appDir_, printer(), calibration_, error))
        prompter_.warn(error);
    calibrateButton->setEnabled(!printer().isEmpty());
    {
        // Blocked so that showing the stored choice does not run setValuesOnly and write it back.
        const QSignalBlocker quiet(valuesOnlyBox);
        valuesOnlyBox->setChecked(calibration_.valuesOnly);
    }
    modeLabel->setText(modeText());
    emit changed();
}

void PreviewPrinterBar::setValuesOnly(bool on) {
    calibration_.valuesOnly = on;
    // The choice is the printer's: kept with its calibration. Without a printer it only changes the view.
    QString error;
    if (!printer().isEmpty()) {
        // Rereads the stored calibration instead of writing calibration_, so only valuesOnly
        // changes in the file; a failed read skips the write.
        PrinterCalibration kept;
        bool ok = PrinterCalibrationFile::read(appDir_, printer(), kept, error);
        kept.valuesOnly = on;
        ok = ok && PrinterCalibrationFile::write(appDir_, printer(), kept, error);
        if (!ok)
            prompter_.fail(error);
    }
    modeLabel->setText(modeText());
    emit changed();
}

void PreviewPrinterBar::calibrate() {
    CalibrationDialog dialog(prompter_, appDir_, printer(), this);
    if (dialog.exec() == QDialog::Accepted) {
        // Blocked so that the new selection does not run load here; the single load below picks it
        // up with whatever the dialog saved.
        const QSignalBlocker quiet(printerBox);
        printerBox->setCurrentText(dialog.printer());
    }
    load();
}
