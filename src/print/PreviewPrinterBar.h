#pragma once

#include <QWidget>

#include "print/PrinterCalibration.h"

class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// The preview's printer row: the printer the page is shown for, its values-only choice (kept per printer)
// and what will print, with the way to its calibration window.
class PreviewPrinterBar : public QWidget {
    Q_OBJECT
public:
    PreviewPrinterBar(Prompter& prompter, QWidget* parent = nullptr);

    // The program's directory, whose Config.Ini holds the calibrations; reads the printers again.
    void setAppDir(const QString& appDir);
    QString printer() const;
    // The calibration of the printer shown (its values-only choice as the box shows it).
    const PrinterCalibration& calibration() const { return calibration_; }
    // What will print: "将打印：完整票面" or "将打印：仅数据（套打）", with the offsets.
    QString modeText() const;

signals:
    void changed();

public slots:
    void calibrate();

private:
    void load();
    void setValuesOnly(bool on);

    Prompter& prompter_;
    QString appDir_;
    PrinterCalibration calibration_;
    QComboBox* printerBox = nullptr;
    QCheckBox* valuesOnlyBox = nullptr;
    QLabel* modeLabel = nullptr;
    QPushButton* calibrateButton = nullptr;
};
