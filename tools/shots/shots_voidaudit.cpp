// Renders 查看废票 (the voided rental invoices, two of them voided by different operators), the audit trail
// as an administrator sees it after a morning's work, and the printed page of a voided invoice with its
// mark. Usage: shots_voidaudit OUTDIR (run on the offscreen platform by scripts/screenshots).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "ShotSupport.h"
#include "admin/AuditTrailDialog.h"
#include "admin/Login.h"
#include "admin/Operators.h"
#include "data/Database.h"
#include "library/VoidedInvoicesDialog.h"
#include "print/InvoicePage.h"
#include "print/PageCanvas.h"
#include "print/VoidMark.h"
#include "storage/InvoiceStore.h"
#include "storage/VoidArchive.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a rental invoice of one line whose amount is also the total, dated on the given day of
// the month, with a placeholder in place of the capital-letter amount.
Invoice rental(const QString& number, const QString& customer, const QString& amount, int day) {
    Invoice invoice;
    invoice.kind = InvoiceKind::Rental;
    invoice.header = InvoiceHeader{number, u"上海华星贸易有限公司"_s, customer, u"10086"_s,
                                   QDateTime(QDate(2009, 11, day), QTime(9, 30))};
    // lines holds a single map of column name to text.
    invoice.lines = {{{u"租赁项目"_s, u"办公用房"_s},
                      {u"开始日期"_s, u"2009-01-01"_s},
                      {u"停止日期"_s, u"2009-12-31"_s},
                      {u"单位"_s, u"间"_s},
                      {u"数量"_s, u"1"_s},
                      {u"金额"_s, amount}}};
    invoice.total = amount;
    invoice.capitals = u"（大写金额）"_s;
    return invoice;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        qWarning("usage: shots_voidaudit OUTDIR");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir dir;
    AppState state;
    Database data;
    if (!Shots::openProgramDir(dir.path(), state, data))
        return 1;
    // A morning at the desk: logins, saves, a correction in the library, two voids, a new operator.
    const Kind& kind = kindOf(InvoiceKind::Rental);
    // The results are ignored: these calls stand for the morning's logins, the first with a wrong
    // password.
    Login::check(data, u"张三"_s, u"wrong"_s);
    Login::check(data, u"admin"_s, u"tibsolme"_s);
    Operators::OperatorRow clerk;
    clerk.name = u"张三"_s;
    // The clerk is added by admin before logging in with the new password.
    Operators::add(data, {true, u"admin"_s}, clerk, u"zhangsan-2009"_s);
    Login::check(data, u"张三"_s, u"zhangsan-2009"_s);
    // The operator name set here is the one in force for the following saves and the first void,
    // so the clerk stores three invoices and voids the second, and admin then voids the third: two
    // voids by different operators.
    data.setOperatorName(u"张三"_s);
    // Each step must succeed, and a void counts only when its outcome is Voided; the && chain
    // stops at the first failure.
    bool ok = InvoiceStore::SaveInvoice(data, rental(u"20091101"_s, u"上海明达软件有限公司"_s, u"1200"_s, 2))
                  .stored() &&
              InvoiceStore::SaveInvoice(data, rental(u"20091102"_s, u"浦东新区城建档案馆"_s, u"850.5"_s, 9))
                  .stored() &&
              InvoiceStore::SaveInvoice(data, rental(u"20091103"_s, u"城东小学"_s, u"600"_s, 16)).stored() &&
              VoidArchive::voidInvoice(data, kind, u"20091102"_s, u"客户名称开错"_s).outcome ==
                  VoidArchive::VoidResult::Outcome::Voided;
    data.setOperatorName(u"admin"_s);
    // ok && keeps an earlier failure from being overwritten.
    ok = ok && VoidArchive::voidInvoice(data, kind, u"20091103"_s, u"客户退租"_s).outcome ==
                   VoidArchive::VoidResult::Outcome::Voided;
    if (!ok) {
        qWarning("sample invoices could not be stored and voided");
        return 1;
    }
    Shots::SilentPrompter prompter;
    int failures = 0;
    {
        VoidedInvoicesDialog window(data, prompter);
        // Lists the voided invoices of the rental kind only.
        window.listKind(kind);
        failures += !Shots::grab(window, out.filePath(u"voided-invoices.png"_s));
    }
    {
        // The state is made an administrator's before the dialog is built, so the trail is shown
        // as the administrator sees it.
        state.isAdministrator = true;
        state.operatorName = u"admin"_s;
        AuditTrailDialog window(state, data, prompter);
        failures += !Shots::grab(window, out.filePath(u"audit-trail.png"_s));
    }
    {
        // Finds the latest void of the clerk's invoice and loads its archived copy; if either is
        // missing the page stays blank and the failure is counted without a save.
        const auto voided = VoidArchive::latestVoid(data, kind, u"20091102"_s);
        const auto invoice = voided ? VoidArchive::archivedInvoice(data, voided->id) : std::nullopt;
        QImage page = blankPageImage();
        if (invoice) {
            ImagePageCanvas canvas(page);
            drawInvoicePage(canvas, *invoice);
        }
        // The mark is drawn after the invoice so that it lies over the printed page.
        drawVoidMark(page);
        failures += !invoice || !page.save(out.filePath(u"page_voided.png"_s));
    }
    return failures == 0 ? 0 : 1;
}
