/*
 * Parses and formats the calibration values the operator types, and reads and writes each
 * printer's calibration in Config.Ini. Typed values pass a strict decimal pattern and the header's
 * bounds, and format writes values back in the same form, so a written value reads back. read and
 * write both refuse an unusable printer name first, then find the section by its GBK-encoded name.
 * read fills only the keys it finds; write replaces the four keys with ConfigFile::withIniValue
 * and leaves the file alone when nothing changes.
 */
#include "print/PrinterCalibration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

#include "data/ConfigFile.h"
#include "data/Gbk.h"
#include "data/WholeFile.h"

using namespace Qt::StringLiterals;

namespace {

const QByteArray OffsetXKey = QByteArrayLiteral("OffsetX");
const QByteArray OffsetYKey = QByteArrayLiteral("OffsetY");
const QByteArray ScaleKey = QByteArrayLiteral("Scale");
const QByteArray ValuesOnlyKey = QByteArrayLiteral("ValuesOnly");

// A plain decimal: sign, up to four digits, up to two decimals. Nothing the C library would also take
// ("1e3", "inf", "0x10", blanks inside).
bool parseDecimal(const QString& text, double& value) {
    // The pattern is anchored at both ends and is matched against the trimmed text, so blanks
    // around the value pass but blanks inside fail. Four integer digits cap the magnitude at
    // 9999.99.
    static const QRegularExpression decimal(u"^[+-]?[0-9]{1,4}(\\.[0-9]{1,2})?$"_s);
    const QString t = text.trimmed();
    if (!decimal.match(t).hasMatch())
        return false;
    value = t.toDouble();
    return std::isfinite(value);
}

} // namespace

namespace PrinterCalibrationText {

bool parseOffset(const QString& text, const QString& what, double& millimetres, QString& error) {
    double value = 0;
    if (!parseDecimal(text, value)) {
        error = u"%1“%2”不是有效的毫米数（例如 1.5 或 -0.75，最多两位小数）。"_s.arg(what, text);
        return false;
    }
    // The bound is inclusive: 500 and -500 pass, 500.01 fails. The message shows the value as
    // format writes it, so 600.50 appears as 600.5.
    if (std::abs(value) > MaxOffsetMm) {
        error = u"%1 %2 毫米过大：页面将移出纸张。"_s.arg(what, format(value));
        return false;
    }
    millimetres = value;
    return true;
}

bool parseScale(const QString& text, double& percent, QString& error) {
    double value = 0;
    // A malformed text and an out-of-range value get the same message. 80 and 120 are accepted;
    // 79.99 is not.
    if (!parseDecimal(text, value) || value < MinScalePercent || value > MaxScalePercent) {
        error = u"缩放比例“%1”无效：应为 %2 到 %3 之间的百分数。"_s.arg(text, format(MinScalePercent),
                                                                        format(MaxScalePercent));
        return false;
    }
    percent = value;
    return true;
}

QString format(double value) {
    // Trailing zeros are chopped only after the fixed two decimals, so 1.50 becomes 1.5 and 100.00
    // becomes "100." and then 100. The zeros before the dot are never reached.
    QString text = QString::number(value, 'f', 2);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    // A negative value that rounds to zero, such as -0.001, ends as "-0" and is written as 0.
    return text == u"-0"_s ? u"0"_s : text;
}

} // namespace PrinterCalibrationText

namespace PrinterCalibrationFile {

QString sectionName(const QString& printer) {
    return u"Printer "_s + printer;
}

bool usableName(const QString& printer, QString& error) {
    // Brackets or a line end in the name would break the "[Printer …]" header line that the
    // section is found by.
    static const QRegularExpression unusable(u"[\\[\\]\\r\\n]"_s);
    if (printer.trimmed().isEmpty()) {
        error = u"没有给出打印机名称。"_s;
        return false;
    }
    if (printer.contains(unusable) || !Gbk::encodable(printer)) {
        error = u"打印机名称“%1”无法记入 Config.Ini（含方括号、换行或 GBK 以外的字符）。"_s.arg(printer);
        return false;
    }
    return true;
}

bool read(const QString& appDir, const QString& printer, PrinterCalibration& calibration, QString& error) {
    // Reset first so that a missing file, section or key leaves the defaults. A value that fails
    // later still leaves the keys read before it filled in.
    calibration = {};
    if (!usableName(printer, error))
        return false;
    QFile file(ConfigFile::filePath(appDir));
    // A missing Config.Ini is not an error: the printer simply has no calibration.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = u"无法读取 %1：%2"_s.arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
        return false;
    }
    const QByteArray content = file.readAll();
    // Encoded as GBK so that the name matches the file's raw bytes.
    const QByteArray section = Gbk::encode(sectionName(printer));
    const auto bad = [&](const QByteArray& key, const QByteArray& value) {
        error = u"%1 中 [%2] %3 的值“%4”无效，请在校准窗口中重新设置。"_s.arg(
            QDir::toNativeSeparators(file.fileName()), sectionName(printer), QString::fromLatin1(key),
            Gbk::decode(value));
        return false;
    };
    // The first invalid key ends the read. The parsers' own messages are discarded because bad()
    // writes one naming the file, section and key.
    for (const auto& [key, target] :
         {std::pair{OffsetXKey, &calibration.offsetXMm}, std::pair{OffsetYKey, &calibration.offsetYMm},
          std::pair{ScaleKey, &calibration.scalePercent}}) {
        const auto value = ConfigFile::iniValue(content, section, key);
        if (!value)
            continue;
        QString ignored;
        const QString text = Gbk::decode(*value);
        const bool ok = key == ScaleKey
                            ? PrinterCalibrationText::parseScale(text, *target, ignored)
                            : PrinterCalibrationText::parseOffset(text, QString(), *target, ignored);
        if (!ok)
            return bad(key, *value);
    }
    // Only the exact bytes 0 and 1 are accepted; any other value, "true" included, is an error.
    if (const auto value = ConfigFile::iniValue(content, section, ValuesOnlyKey)) {
        if (*value != "0" && *value != "1")
            return bad(ValuesOnlyKey, *value);
        calibration.valuesOnly = *value == "1";
    }
    return true;
}

bool write(const QString& appDir, const QString& printer, const PrinterCalibration& calibration,
           QString& error) {
    if (!usableName(printer, error))
        return false;
    const QString path = ConfigFile::filePath(appDir);
    QFile file(path);
    QByteArray content;
    // When the file exists, its bytes are kept so that only this section changes. When it is
    // missing, content stays empty and withIniValue builds the section from nothing.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            error = u"无法读取 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString());
            return false;
        }
        content = file.readAll();
        file.close();
        // Checked before anything is built, so that a read-only file gets its own message instead
        // of a failed write.
        if (!QFileInfo(path).isWritable()) {
            error = u"%1 是只读文件"_s.arg(QDir::toNativeSeparators(path));
            return false;
        }
    }
    const QByteArray section = Gbk::encode(sectionName(printer));
    using PrinterCalibrationText::format;
    QByteArray updated = content;
    // format yields only digits, a sign and a dot, so converting to Latin-1 loses nothing.
    updated =
        ConfigFile::withIniValue(updated, section, OffsetXKey, format(calibration.offsetXMm).toLatin1());
    updated =
        ConfigFile::withIniValue(updated, section, OffsetYKey, format(calibration.offsetYMm).toLatin1());
    updated =
        ConfigFile::withIniValue(updated, section, ScaleKey, format(calibration.scalePercent).toLatin1());
    updated = ConfigFile::withIniValue(updated, section, ValuesOnlyKey, calibration.valuesOnly ? "1" : "0");
    // When the values already match the file byte for byte, nothing is written.
    if (updated == content)
        return true;
    QString cause;
    if (!WholeFile::write(path, updated, cause, {.inPlace = true, .ownerOnlyWhenNew = true})) {
        error = u"无法写入 %1：%2"_s.arg(QDir::toNativeSeparators(path), cause);
        return false;
    }
    return true;
}

} // namespace PrinterCalibrationFile
