// calibrate PRINTER [--offset-x MM] [--offset-y MM] [--scale PERCENT] [--values-only on|off]: sets a
// printer's calibration in Config.Ini, as the calibration window does; with no setting, shows it.
#include "ToolCommand.h"

#include <QPrinter>

#include "print/PagePlacement.h"
#include "print/PrinterCalibration.h"
#include "print/PrinterJob.h"

using namespace Qt::StringLiterals;

namespace {

const QString Usage = u"usage: taxinvoice-tool calibrate PRINTER [--offset-x MM] [--offset-y MM] "
                      "[--scale PERCENT] [--values-only on|off] [--dir DIR]"_s;

int calibrate(QStringList args) {
    const QString dir = ToolIo::takeDir(args);
    // given is kept apart from value: takeOption returns empty both for an absent option and for
    // one given as an empty string.
    struct Setting {
        QString option;
        bool given = false;
        QString value = {};
    };
    Setting x{u"--offset-x"_s}, y{u"--offset-y"_s}, scale{u"--scale"_s}, values{u"--values-only"_s};
    for (Setting* s : {&x, &y, &scale, &values}) {
        bool ok = true;
        // Checked before takeOption, because takeOption removes the option from args.
        s->given = args.contains(s->option);
        s->value = ToolIo::takeOption(args, s->option, &ok);
        if (!ok) {
            ToolIo::err(u"%1 needs a value"_s.arg(s->option));
            return 2;
        }
    }
    // Exactly one plain argument, the printer, must remain. An unknown option such as --offset-z
    // is left in args and refused here, not taken for a printer name.
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        ToolIo::err(Usage);
        return 2;
    }
    const QString printerName = args.first();
    QString error;
    PrinterCalibration calibration;
    // The stored calibration is read first, so settings not given keep their stored values; only
    // the options given overwrite them below.
    if (!PrinterCalibrationFile::read(dir, printerName, calibration, error)) {
        ToolIo::err(error);
        return 1;
    }
    const bool changing = x.given || y.given || scale.given || values.given;
    // The || stops at the first bad value, so error holds that parse's message. Bad values are
    // usage errors and exit with 2.
    if ((x.given &&
         !PrinterCalibrationText::parseOffset(x.value, u"水平偏移"_s, calibration.offsetXMm, error)) ||
        (y.given &&
         !PrinterCalibrationText::parseOffset(y.value, u"垂直偏移"_s, calibration.offsetYMm, error)) ||
        (scale.given && !PrinterCalibrationText::parseScale(scale.value, calibration.scalePercent, error))) {
        ToolIo::err(error);
        return 2;
    }
    // Only lowercase on or off are accepted; ON or yes is refused.
    if (values.given) {
        if (values.value != u"on"_s && values.value != u"off"_s) {
            ToolIo::err(u"--values-only takes on or off"_s);
            return 2;
        }
        calibration.valuesOnly = values.value == u"on"_s;
    }
    // Only a change touches the printer. The printer is resolved, the new calibration is checked
    // against its paper, and then the calibration is written. A failure at any step writes nothing
    // and exits with 1.
    if (changing) {
        QPrinter printer(QPrinter::HighResolution);
        if (!PrinterJob::choosePrinter(printer, printerName, error) ||
            !PagePlacement::fitsPaper(PagePlacement::paperOf(printer), calibration, error) ||
            !PrinterCalibrationFile::write(dir, printerName, calibration, error)) {
            ToolIo::err(error);
            return 1;
        }
    }
    using PrinterCalibrationText::format;
    // Prints the resulting calibration: the stored one when nothing was given, else the one just
    // written.
    ToolIo::out(u"%1: offset-x %2 mm, offset-y %3 mm, scale %4 %, values-only %5"_s.arg(
        printerName, format(calibration.offsetXMm), format(calibration.offsetYMm),
        format(calibration.scalePercent), calibration.valuesOnly ? u"on"_s : u"off"_s));
    return 0;
}

const bool registered = registerToolCommand(
    {u"calibrate"_s,
     u"calibrate PRINTER [--offset-x MM] [--offset-y MM] [--scale PCT] [--values-only on|off]   a printer's "
     "calibration in Config.Ini"_s,
     calibrate});

} // namespace
