#pragma once
// Reads back the first worksheet of an .xlsx file for the tests: an .xlsx is a zip of XML parts, taken out
// with unzip (a test dependency) and read with QXmlStreamReader. Knows what the program writes: inline
// strings, numbers, and the number format of each cell's style.
#include <QMap>
#include <QProcess>
#include <QString>
#include <QXmlStreamReader>

namespace Xlsx {

struct Cell {
    QString text; // the string, or the number as written
    bool number = false;
    QString format; // the number format of the cell's style ("General", "0.00", "yyyy-mm-dd" ...)
    double value() const { return text.toDouble(); }
};

struct Sheet {
    // rows[r][c]: r and c from 0 as Excel counts them from 1 and A; a missing cell is absent.
    QMap<int, QMap<int, Cell>> rows;
    QString error;
    const Cell cell(int row, int col) const { return rows.value(row).value(col); }
    bool has(int row, int col) const { return rows.value(row).contains(col); }
};

inline QByteArray part(const QString& file, const QString& name, QString& error) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
    if (!unzip.waitForFinished(120000) || unzip.exitCode() != 0) {
        error = QStringLiteral("unzip -p %1 %2 failed: %3")
                    .arg(file, name, QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

// "B12" -> column 1.
inline int columnOf(const QString& ref) {
    int col = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        col = col * 26 + (c.unicode() - u'A' + 1);
    }
    return col - 1;
}

inline Sheet read(const QString& file) {
    Sheet sheet;
    // Style index -> number format.
    QMap<int, QString> formats{
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")}};
    QList<int> styleFormat;
    {
        QXmlStreamReader xml(part(file, QStringLiteral("xl/styles.xml"), sheet.error));
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"numFmt")
                formats.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                               xml.attributes().value(QStringLiteral("formatCode")).toString());
            else if (xml.isStartElement() && xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (xml.isEndElement() && xml.name() == u"cellXfs")
                inCellXfs = false;
            else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf")
                styleFormat << xml.attributes().value(QStringLiteral("numFmtId")).toInt();
        }
    }
    QXmlStreamReader xml(part(file, QStringLiteral("xl/worksheets/sheet1.xml"), sheet.error));
    int row = -1, col = -1;
    Cell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row") {
            row = xml.attributes().value(QStringLiteral("r")).toInt() - 1;
        } else if (xml.isStartElement() && xml.name() == u"c") {
            const auto attributes = xml.attributes();
            col = columnOf(attributes.value(QStringLiteral("r")).toString());
            cell = Cell();
            const QString type = attributes.value(QStringLiteral("t")).toString();
            cell.number = type.isEmpty() || type == u"n";
            const int style = attributes.value(QStringLiteral("s")).toInt();
            cell.format = formats.value(styleFormat.value(style));
        } else if (xml.isStartElement() && (xml.name() == u"v" || xml.name() == u"t")) {
            cell.text += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == u"c") {
            sheet.rows[row][col] = cell;
        }
    }
    if (xml.hasError() && sheet.error.isEmpty())
        sheet.error = xml.errorString();
    return sheet;
}

} // namespace Xlsx
