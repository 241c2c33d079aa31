#pragma once

#include <QString>

// How one printer is told to place the page on its paper: the page moved right and down by an offset in
// millimetres (negative: left and up), stretched by a scale in percent, and whether only the values the
// operator filled in are printed (the paper already carries the form). A printer without calibration prints
// the whole form where it always did.
//
// Kept in Config.Ini, one section per printer, named "Printer " and the printer's name:
//   [Printer Office-Laser]
//   OffsetX=1.5
//   OffsetY=-0.75
//   Scale=100
//   ValuesOnly=1
// Writing a calibration changes only these keys of that section; every other byte of the file stays.
struct PrinterCalibration {
    double offsetXMm = 0;
    double offsetYMm = 0;
    double scalePercent = 100;
    bool valuesOnly = false;

    bool operator==(const PrinterCalibration&) const = default;
};

namespace PrinterCalibrationText {

// The largest offset in millimetres typed anywhere, before the paper is looked at, and the scale's bounds.
inline constexpr double MaxOffsetMm = 500;
inline constexpr double MinScalePercent = 80;
inline constexpr double MaxScalePercent = 120;

// Reads an offset typed by the operator: an optional sign, digits and at most two decimals ("1.5", "-0.75",
// "+3"). Returns false with error set (naming what) for anything else.
bool parseOffset(const QString& text, const QString& what, double& millimetres, QString& error);
// Reads a scale in percent, as above, between MinScalePercent and MaxScalePercent.
bool parseScale(const QString& text, double& percent, QString& error);
// A value as it is written: at most two decimals, no trailing zeros ("1.5", "-2", "100").
QString format(double value);

} // namespace PrinterCalibrationText

namespace PrinterCalibrationFile {

// The section of printer in Config.Ini: "Printer " + name.
QString sectionName(const QString& printer);
// Whether a printer name can name a section: not empty, no brackets, line ends or characters outside GBK.
bool usableName(const QString& printer, QString& error);

// The calibration of printer in appDir's Config.Ini: the defaults when the file or the section is missing,
// missing keys at their defaults. A value that is not a valid number gives false with error set.
bool read(const QString& appDir, const QString& printer, PrinterCalibration& calibration, QString& error);
// Writes the calibration of printer into appDir's Config.Ini (creating the file or section when missing),
// changing only this printer's keys. Returns false with error set when the file cannot be written.
bool write(const QString& appDir, const QString& printer, const PrinterCalibration& calibration,
           QString& error);

} // namespace PrinterCalibrationFile
