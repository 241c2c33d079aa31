#pragma once

#include <QDialog>

#include <functional>

#include "print/PrinterCalibration.h"

class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;

// 打印校准: a printer's offsets in millimetres, its scale and its values-only mode, kept in Config.Ini. The
// calibration sheet prints a millimetre ruler and crosses at known points of the form with the values typed,
// so the operator measures how far the paper's form lies from the crosses and types the difference in.
// Values are checked (numbers, and a page that stays on the printer's paper) before they are kept.
class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    CalibrationDialog(Prompter& prompter, const QString& appDir, const QString& printer,
                      QWidget* parent = nullptr);

    // The printer being calibrated.
    QString printer() const;
    // The calibration typed, checked against the printer's paper; false with a message shown when not valid.
    bool typedCalibration(PrinterCalibration& calibration);

public slots:
    void printSheet();
    void save();

private:
    void loadPrinter();

    Prompter& prompter_;
    QString appDir_;
    QComboBox* printerBox = nullptr;
    QLineEdit* offsetXBox = nullptr;
    QLineEdit* offsetYBox = nullptr;
    QLineEdit* scaleBox = nullptr;
    QCheckBox* valuesOnlyBox = nullptr;
};
