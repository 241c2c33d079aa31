// render KIND NUMBER OUT: the printed page of a stored invoice as a picture or a PDF.
#include "ToolCommand.h"

#include <QFileInfo>

#include "data/Database.h"
#include "print/InvoicePage.h"
#include "print/PageCanvas.h"
#include "print/PageFonts.h"
#include "print/SavePage.h"
#include "storage/InvoiceStore.h"

using namespace Qt::StringLiterals;

namespace {

const QString Usage =
    u"usage: taxinvoice-tool render KIND NUMBER OUT.png|OUT.bmp|OUT.pdf [--db CONNECTION] [--dir DIR]"_s;

const Kind* kindNamed(const QString& name) {
    if (const Kind* kind = kindByCode(name.toUpper()))
        return kind;
    return kindByTable(name);
}

int render(QStringList args) {
    QString connection;
    QString dir;
    QString error;
    if (!ToolIo::takeConnection(args, connection, dir, error)) {
        ToolIo::err(error);
        return 2;
    }
    if (args.size() != 3) {
        ToolIo::err(Usage);
        return 2;
    }
    const Kind* kind = kindNamed(args[0]);
    if (!kind) {
        ToolIo::err(u"unknown invoice kind: %1 (FP01 to FP05)"_s.arg(args[0]));
        return 2;
    }
    const QString number = args[1];
    const QString out = args[2];
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (suffix != u"png"_s && suffix != u"bmp"_s && suffix != u"pdf"_s) {
        ToolIo::err(u"OUT must end in .png, .bmp or .pdf: %1"_s.arg(out));
        return 2;
    }

    Database db;
    if (!db.open(connection, dir, error)) {
        ToolIo::err(u"连接数据库错误：%1"_s.arg(error));
        return 1;
    }
    std::optional<Invoice> invoice;
    try {
        invoice = InvoiceStore::LoadInvoice(db, *kind, number);
    } catch (const DbError& e) {
        ToolIo::err(e.message());
        return 1;
    }
    if (!invoice) {
        ToolIo::err(u"数据库中无此发票：%1 %2"_s.arg(kind->code, number));
        return 1;
    }

    installPageFonts();
    QImage page = blankPageImage();
    try {
        ImagePageCanvas canvas(page);
        drawInvoicePage(canvas, *invoice);
    } catch (const PageAmountError& e) {
        ToolIo::err(e.message());
        return 1;
    }
    if (!savePageImage(page, out, error)) {
        ToolIo::err(error);
        return 1;
    }
    ToolIo::out(out);
    return 0;
}

const bool registered = registerToolCommand(
    {u"render"_s,
     u"render KIND NUMBER OUT [--db CONNECTION]   the printed page of a stored invoice (.png, .bmp or .pdf)"_s,
     render});

} // namespace
