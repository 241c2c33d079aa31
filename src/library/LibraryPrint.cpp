#include "library/LibraryPrint.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace LibraryPrint {

namespace {
constexpr int MeasuredRows = 500; // rows measured for the column widths
constexpr double CellPadding = 4; // points on each side of a cell's text

double pointsToPixels(const QPagedPaintDevice& device, double points) {
    return points * device.logicalDpiY() / 72.0;
}
} // namespace

QFont bodyFont() {
    QFont font(u"MS Sans Serif"_s);
    font.setPointSize(8);
    return font;
}

QString pageNumberText(int page, int pages) {
    return u"%1/%2"_s.arg(page).arg(pages);
}

QString dateText(const QDate& date) {
    return date.toString(u"dd/MM/yyyy"_s);
}

Layout layout(QPagedPaintDevice& device, const QStringList& headers, qint64 rows, const RowTexts& rowTexts) {
    Layout result;
    const QFontMetricsF metrics(bodyFont(), &device);
    const double padding = pointsToPixels(device, CellPadding);
    result.columnWidths.assign(static_cast<size_t>(headers.size()), 0.0);
    auto measure = [&](const QStringList& texts) {
        for (qsizetype c = 0; c < texts.size() && c < headers.size(); ++c)
            result.columnWidths[static_cast<size_t>(c)] =
                std::max(result.columnWidths[static_cast<size_t>(c)],
                         metrics.horizontalAdvance(texts[c]) + 2 * padding);
    };
    measure(headers);
    for (qint64 r = 0; r < std::min<qint64>(rows, MeasuredRows); ++r)
        measure(rowTexts(r));
    double totalWidth = 0;
    for (double w : result.columnWidths)
        totalWidth += w;
    const double pageWidth = device.width();
    const double pageHeight = device.height();
    if (totalWidth > pageWidth && totalWidth > 0)
        result.scale = pageWidth / totalWidth; // fit every column onto the page's width
    result.rowHeight = std::ceil(metrics.height() * 1.5);
    // Heading row at the top, the foot line below the rows; the height is in unscaled pixels.
    const double usable = pageHeight / result.scale - 2 * result.rowHeight;
    result.rowsPerPage = std::max(1, static_cast<int>(std::floor(usable / result.rowHeight)));
    result.pages = std::max<qint64>(1, (rows + result.rowsPerPage - 1) / result.rowsPerPage);
    return result;
}

int print(QPagedPaintDevice& device, const QStringList& headers, qint64 rows, const RowTexts& rowTexts,
          const QDate& date) {
    const Layout plan = layout(device, headers, rows, rowTexts);
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QFont font = bodyFont();
    const double padding = pointsToPixels(device, CellPadding);
    const double width = device.width() / plan.scale;
    const double height = device.height() / plan.scale;
    double tableWidth = 0;
    for (double w : plan.columnWidths)
        tableWidth += w;

    auto drawRow = [&](double y, const QStringList& texts, bool heading) {
        double x = 0;
        if (heading)
            painter.fillRect(QRectF(0, y, tableWidth, plan.rowHeight), QColor(0xE0, 0xE0, 0xE0));
        for (size_t c = 0; c < plan.columnWidths.size(); ++c) {
            const QRectF cell(x, y, plan.columnWidths[c], plan.rowHeight);
            painter.drawRect(cell);
            const QString text = texts.value(static_cast<qsizetype>(c));
            painter.drawText(cell.adjusted(padding, 0, -padding, 0),
                             Qt::AlignVCenter | (heading ? Qt::AlignHCenter : Qt::AlignLeft), text);
            x += plan.columnWidths[c];
        }
    };

    for (int page = 1; page <= plan.pages; ++page) {
        if (page > 1 && !device.newPage()) {
            painter.end();
            return page - 1;
        }
        painter.resetTransform();
        painter.scale(plan.scale, plan.scale);
        painter.setFont(font);
        painter.setPen(QPen(Qt::black, 0));
        drawRow(0, headers, true);
        const qint64 first = qint64(page - 1) * plan.rowsPerPage;
        const qint64 last = std::min<qint64>(rows, first + plan.rowsPerPage);
        double y = plan.rowHeight;
        for (qint64 r = first; r < last; ++r, y += plan.rowHeight)
            drawRow(y, rowTexts(r), false);
        const QRectF foot(0, height - plan.rowHeight, width, plan.rowHeight);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, dateText(date));
        painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, pageNumberText(page, plan.pages));
    }
    painter.end();
    return plan.pages;
}

} // namespace LibraryPrint
