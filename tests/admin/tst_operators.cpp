// Operators: the button states of the operators window, what each operator sees, who may change what, and
// how passwords are stored.
#include <QTemporaryDir>
#include <QTest>

#include "admin/OperatorButtons.h"
#include "admin/OperatorTableModel.h"
#include "admin/Operators.h"
#include "data/Database.h"
#include "data/PasswordHash.h"
#include "support/TestDb.h"

using namespace Qt::StringLiterals;
using Operators::Access;
using Operators::OperatorRow;

namespace {

const QString Cancel = OperatorButtons::CancelCaption;
const QString New = OperatorButtons::NewCaption;
const QString Modify = OperatorButtons::ModifyCaption;

// A fresh database with the administrator "admin" and the operators below.
struct OperatorsDb {
    QTemporaryDir dir;
    Database db;
    qint64 adminId = 0, liId = 0, wangId = 0, wangAdminId = 0;

    bool open(const QString& provider) {
        QString error;
        const QString connection = TestDb::fresh(provider, dir.path(), error);
        if (connection.isEmpty() || !db.open(connection, dir.path(), error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        adminId = db.scalar(u"SELECT ID FROM Admin WHERE 用户名 = ?"_s, {TestDb::AdminName}).toLongLong();
        const Access admin{true, TestDb::AdminName};
        liId = Operators::add(db, admin, {0, u"李四"_s, u"男"_s, QDate(2020, 1, 2), u"110"_s, u""_s, u"x"_s},
                              u"li-pw"_s);
        wangId = Operators::add(db, admin, {0, u"王五"_s, u"女"_s, {}, {}, {}, {}}, u"wang-pw"_s);
        // A second row with the same name, an administrator's: names are not unique.
        wangAdminId = Operators::add(db, admin, {0, u"王五"_s, {}, {}, {}, u"是"_s, {}}, u"other-pw"_s);
        return true;
    }
    QString field(qint64 id, const QString& column) {
        // column is one of the schema's names, written here by the test itself.
        return db.scalar(u"SELECT %1 FROM Admin WHERE ID = ?"_s.arg(column), {id}).toString();
    }
    qint64 count() { return db.scalar(u"SELECT COUNT(*) FROM Admin"_s).toLongLong(); }
};

} // namespace

class TestOperators : public QObject {
    Q_OBJECT
private slots:
    // Each step: S show, N New/Cancel, M Modify/Cancel, V saved. Expected: captions of New and Modify and
    // the enabled states of New, Save, Modify, Delete as a four-letter mask ("1010").
    void buttons_data() {
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("newCaption");
        QTest::addColumn<QString>("modifyCaption");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<int>("mode");
        const int browsing = int(OperatorButtons::Mode::Browsing),
                  adding = int(OperatorButtons::Mode::Adding),
                  modifying = int(OperatorButtons::Mode::Modifying);
        QTest::newRow("admin shown") << true << u"S"_s << New << Modify << u"1011"_s << browsing;
        QTest::newRow("admin new") << true << u"SN"_s << Cancel << Modify << u"1100"_s << adding;
        QTest::newRow("admin new cancel") << true << u"SNN"_s << New << Modify << u"1011"_s << browsing;
        QTest::newRow("admin new saved") << true << u"SNV"_s << New << Modify << u"1011"_s << browsing;
        QTest::newRow("admin new, modify disabled")
            << true << u"SNM"_s << Cancel << Modify << u"1100"_s << adding;
        QTest::newRow("admin modify") << true << u"SM"_s << New << Cancel << u"0110"_s << modifying;
        QTest::newRow("admin modify cancel") << true << u"SMM"_s << New << Modify << u"1011"_s << browsing;
        QTest::newRow("admin modify saved") << true << u"SMV"_s << New << Modify << u"1011"_s << browsing;
        QTest::newRow("admin modify, new disabled")
            << true << u"SMN"_s << New << Cancel << u"0110"_s << modifying;
        QTest::newRow("admin shown again while adding")
            << true << u"SNS"_s << New << Modify << u"1011"_s << browsing;
        QTest::newRow("admin twice round") << true << u"SNVMV"_s << New << Modify << u"1011"_s << browsing;
        QTest::newRow("other shown") << false << u"S"_s << New << Modify << u"0010"_s << browsing;
        QTest::newRow("other new is disabled") << false << u"SN"_s << New << Modify << u"0010"_s << browsing;
        QTest::newRow("other modify") << false << u"SM"_s << New << Cancel << u"0110"_s << modifying;
        QTest::newRow("other modify cancel") << false << u"SMM"_s << New << Modify << u"0010"_s << browsing;
        QTest::newRow("other modify saved") << false << u"SMV"_s << New << Modify << u"0010"_s << browsing;
        QTest::newRow("other shown again while modifying")
            << false << u"SMS"_s << New << Modify << u"0010"_s << browsing;
    }
    void buttons() {
        QFETCH(bool, administrator);
        QFETCH(QString, steps);
        OperatorButtons buttons;
        for (const QChar step : steps) {
            if (step == u'S')
                buttons.show(administrator);
            else if (step == u'N')
                buttons.pressNew();
            else if (step == u'M')
                buttons.pressModify();
            else
                buttons.saved();
        }
        const QString enabled = u"%1%2%3%4"_s.arg(int(buttons.newEnabled))
                                    .arg(int(buttons.saveEnabled))
                                    .arg(int(buttons.modifyEnabled))
                                    .arg(int(buttons.deleteEnabled));
        QTEST(buttons.newCaption, "newCaption");
        QTEST(buttons.modifyCaption, "modifyCaption");
        QTEST(enabled, "enabled");
        QTEST(int(buttons.mode()), "mode");
    }

    void visibility_data() { addProviderRows(); }
    void visibility() {
        QFETCH(QString, provider);
        OperatorsDb f;
        QVERIFY(f.open(provider));
        QList<OperatorRow> all = Operators::list(f.db, {true, TestDb::AdminName});
        QCOMPARE(all.size(), 4);
        QCOMPARE(all.at(1),
                 (OperatorRow{f.liId, u"李四"_s, u"男"_s, QDate(2020, 1, 2), u"110"_s, u""_s, u"x"_s}));

        const QList<OperatorRow> own = Operators::list(f.db, {false, u"王五"_s});
        QCOMPARE(own.size(), 2);
        for (const OperatorRow& row : own)
            QCOMPARE(row.name, u"王五"_s);
        // The name is a bound value: a quote in it is a character like any other.
        QVERIFY(Operators::list(f.db, {false, u"x' OR '1'='1"_s}).isEmpty());
    }

    void nonAdministratorRights_data() { addProviderRows(); }
    void nonAdministratorRights() {
        QFETCH(QString, provider);
        OperatorsDb f;
        QVERIFY(f.open(provider));
        const Access li{false, u"李四"_s};
        const QString hashBefore = f.field(f.liId, u"密码"_s);

        // His own row: every field but 管理员 changes; the flag he sets in the row is ignored.
        OperatorRow row = Operators::list(f.db, li).first();
        row.remark = u"新备注"_s;
        row.administrator = u"是"_s;
        Operators::update(f.db, li, row, {});
        QCOMPARE(f.field(f.liId, u"备注"_s), u"新备注"_s);
        QCOMPARE(f.field(f.liId, u"管理员"_s), QString());
        QCOMPARE(f.field(f.liId, u"密码"_s), hashBefore);

        // Another operator's row, by its ID.
        OperatorRow admin = Operators::list(f.db, {true, TestDb::AdminName}).first();
        admin.remark = u"hacked"_s;
        QVERIFY_THROWS_EXCEPTION(Operators::Refused, Operators::update(f.db, li, admin, u"mine"_s));
        QCOMPARE(f.field(f.adminId, u"备注"_s), u"首位管理员"_s);
        QCOMPARE(PasswordHash::verify(TestDb::AdminPassword, f.field(f.adminId, u"密码"_s)),
                 PasswordHash::Match::Yes);

        // An administrator's row that shares his name is not his.
        const Access wang{false, u"王五"_s};
        OperatorRow wangAdmin = Operators::list(f.db, {true, {}}).last();
        QCOMPARE(wangAdmin.id, f.wangAdminId);
        wangAdmin.remark = u"mine now"_s;
        QVERIFY_THROWS_EXCEPTION(Operators::Refused, Operators::update(f.db, wang, wangAdmin, u"pw"_s));
        QCOMPARE(f.field(f.wangAdminId, u"备注"_s), QString());

        // Taking the administrator's name would bring that row into his view at the next login.
        row.name = TestDb::AdminName;
        QVERIFY_THROWS_EXCEPTION(Operators::Refused, Operators::update(f.db, li, row, {}));
        QCOMPARE(f.field(f.liId, u"用户名"_s), u"李四"_s);
        // A fresh name is his to take.
        row.name = u"李四四"_s;
        Operators::update(f.db, li, row, {});
        QCOMPARE(f.field(f.liId, u"用户名"_s), u"李四四"_s);

        // No adding or deleting.
        const qint64 rows = f.count();
        QVERIFY_THROWS_EXCEPTION(Operators::Refused,
                                 Operators::add(f.db, li, {0, u"x"_s, {}, {}, {}, u"是"_s, {}}, u"p"_s));
        QVERIFY_THROWS_EXCEPTION(Operators::Refused, Operators::remove(f.db, li, f.adminId));
        QCOMPARE(f.count(), rows);

        // The grid model: the 管理员 cell of his pending row cannot be edited or set.
        OperatorTableModel model;
        model.reload(f.db, wang);
        QVERIFY(model.beginModify(0));
        const QModelIndex flag = model.index(0, OperatorTableModel::Administrator);
        QVERIFY(!(model.flags(flag) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, OperatorTableModel::Remark)) & Qt::ItemIsEditable);
        QVERIFY(!model.setData(flag, u"是"_s));
        QCOMPARE(model.beginAdd(), -1);
        QVERIFY(model.setData(model.index(0, OperatorTableModel::Remark), u"r"_s));
        model.save(f.db);
        QCOMPARE(f.field(f.wangId, u"备注"_s), u"r"_s);
        QCOMPARE(f.field(f.wangId, u"管理员"_s), QString());
    }

    void administratorEdits_data() { addProviderRows(); }
    void administratorEdits() {
        QFETCH(QString, provider);
        OperatorsDb f;
        QVERIFY(f.open(provider));
        OperatorTableModel model;
        model.reload(f.db, {true, TestDb::AdminName});
        QCOMPARE(model.rowCount(), 4);

        // Only the pending row is editable; an administrator may set 管理员 there.
        QVERIFY(!(model.flags(model.index(1, 0)) & Qt::ItemIsEditable));
        QVERIFY(model.beginModify(1));
        QVERIFY(model.setData(model.index(1, OperatorTableModel::Administrator), u"是"_s));
        QVERIFY(model.setData(model.index(1, OperatorTableModel::Date), u"2021-03-04"_s));
        model.save(f.db);
        QCOMPARE(f.field(f.liId, u"管理员"_s), u"是"_s);
        model.reload(f.db, {true, TestDb::AdminName});
        QCOMPARE(model.row(1).date, QDate(2021, 3, 4));

        // Cancel puts the stored values back; a cancelled add leaves nothing.
        QVERIFY(model.beginModify(1));
        QVERIFY(model.setField(1, OperatorTableModel::Name, u"改名"_s));
        model.cancel();
        QCOMPARE(model.row(1).name, u"李四"_s);
        QCOMPARE(model.beginAdd(), 4);
        model.cancel();
        QCOMPARE(model.rowCount(), 4);

        // A row with every field empty can be stored, and deleted again.
        QCOMPARE(model.beginAdd(), 4);
        model.save(f.db);
        QCOMPARE(f.count(), 5);
        QVERIFY(model.row(4).id > 0);
        model.removeRow(f.db, 4);
        QCOMPARE(f.count(), 4);
        QCOMPARE(model.rowCount(), 4);
    }

    void passwordsStoredHashed_data() { addProviderRows(); }
    void passwordsStoredHashed() {
        QFETCH(QString, provider);
        OperatorsDb f;
        QVERIFY(f.open(provider));
        const Access admin{true, TestDb::AdminName};
        const QString password = u"密码'; --"_s;
        const qint64 id = Operators::add(f.db, admin, {0, u"赵六"_s, {}, {}, {}, {}, {}}, password);
        const QString stored = f.field(id, u"密码"_s);
        QVERIFY(PasswordHash::isHashed(stored));
        QVERIFY(!stored.contains(password));
        QCOMPARE(PasswordHash::verify(password, stored), PasswordHash::Match::Yes);
        QCOMPARE(PasswordHash::verify(u"wrong"_s, stored), PasswordHash::Match::No);

        // An empty password on Modify keeps the stored hash; a new one replaces it, salted afresh.
        OperatorRow row = Operators::list(f.db, {false, u"赵六"_s}).first();
        Operators::update(f.db, {false, u"赵六"_s}, row, {});
        QCOMPARE(f.field(id, u"密码"_s), stored);
        Operators::update(f.db, {false, u"赵六"_s}, row, password);
        const QString again = f.field(id, u"密码"_s);
        QVERIFY(again != stored);
        QCOMPARE(PasswordHash::verify(password, again), PasswordHash::Match::Yes);
    }
};

QTEST_GUILESS_MAIN(TestOperators)
#include "tst_operators.moc"
