// The operators window and the backup window on the offscreen platform, driven through their controls.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "admin/BackupDialog.h"
#include "admin/DatabaseMaintenance.h"
#include "admin/Login.h"
#include "admin/OperatorTableModel.h"
#include "admin/Operators.h"
#include "admin/OperatorsDialog.h"
#include "app/MainWindow.h"
#include "data/Database.h"
#include "data/PasswordHash.h"
#include "storage/Schema.h"
#include "support/RecordingPrompter.h"
#include "support/TestDb.h"
#include "support/Widgets.h"

using namespace Qt::StringLiterals;

namespace {

// The same provider and relative file as Program::file(). Database::open resolves it against the
// application directory it is given.
const QString Connection = u"Provider=SQLite;Data Source=data/BKdata.mdb"_s;

// An empty array when the file cannot be read, so two unreadable files compare as equal digests.
QByteArray digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A failing QVERIFY returns only from this helper. The test is marked failed, but its caller goes
// on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Types ASCII text into an edit as a user does (textEdited fires).
void type(QLineEdit* edit, const QString& text) {
    // Focus is given first so the key clicks are handled as typing in the edit, not merely as a
    // set text.
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

// Edits one cell of a table view through its editor, as typing into the grid does.
bool editCell(QTableView* view, int row, int column, const QString& text) {
    // Returns false when the view opens no editor, as for a cell the model will not let the user
    // change; the model is then untouched.
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    // Found by type under the viewport, which assumes only one editor is open at a time.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    if (!editor)
        return false;
    editor->setText(text);
    // Return makes the delegate commit the editor's text to the model.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    return true;
}

// Records also whether the connection was open when each prompt came up.
class ProbingPrompter : public RecordingPrompter {
public:
    // Set once the connection is open. While it is null, every prompt records false for
    // openAtPrompt.
    Database* db = nullptr;
    QList<bool> openAtPrompt;
    QList<bool> waitCursorAtPrompt;
    PromptAnswer show(const QString& text, const QString& caption, PromptKind kind,
                      const QString& details = {}) override {
        // Recorded before the base class stores the prompt, so openAtPrompt and waitCursorAtPrompt
        // line up index for index with prompts.
        openAtPrompt << (db && db->isOpen());
        // True only when an override cursor is set and its shape is the wait cursor.
        waitCursorAtPrompt << (QApplication::overrideCursor() &&
                               QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        return RecordingPrompter::show(text, caption, kind, details);
    }
};

// A program directory with data/BKdata.mdb, the connection open on it and the state that points there.
struct Program {
    QTemporaryDir dir;
    AppState state;
    Database data;
    ProbingPrompter prompter;

    bool open() {
        // The state is pointed at the temporary directory first, so windows built from it find
        // data/BKdata.mdb there.
        state.appDir = dir.path() + u'/';
        state.connectionString = Connection;
        state.operatorName = TestDb::AdminName;
        state.isAdministrator = true;
        QString error;
        // createSQLiteFile refuses an existing file, so open() succeeds only once per Program.
        if (!Schema::createSQLiteFile(file(), TestDb::AdminName, TestDb::AdminPassword, error) ||
            !data.open(Connection, state.appDir, error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // From here on the prompter records whether this connection was open at each prompt.
        prompter.db = &data;
        return true;
    }
    QString file() const { return dir.filePath(u"data/BKdata.mdb"_s); }
    QString path(const QString& name) const { return dir.filePath(name); }
    qint64 invoices() { return data.scalar(u"SELECT COUNT(*) FROM TaxZly"_s).toLongLong(); }
    // IDs and numbers run from 1 up with 500-character remarks, so many rows grow the file
    // noticeably. Numbers are zero-padded to eight digits, for example 7 becomes 00000007.
    void storeInvoices(int count) {
        for (int n = 1; n <= count; ++n)
            data.run(u"INSERT INTO TaxZly (ID, 发票号码, 备注) VALUES (?, ?, ?)"_s,
                     {n, u"%1"_s.arg(n, 8, 10, QChar(u'0')), QString(500, u'x')});
    }
};

// A fresh database of provider (with the administrator) and a connection open on it, for the operators
// window of the operator logged in.
struct Desk {
    QTemporaryDir dir;
    QString connection;
    Database data;
    AppState state;
    RecordingPrompter prompter;

    bool open(const QString& provider, const QString& operatorName, bool administrator) {
        QString error;
        // An empty connection text, with error set, means the provider's database could not be
        // made.
        connection = TestDb::fresh(provider, dir.path(), error);
        if (connection.isEmpty() || !data.open(connection, dir.path(), error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // Only the state says who is logged in. The fresh database holds just the administrator's
        // row until a test adds more.
        state.operatorName = operatorName;
        state.isAdministrator = administrator;
        return true;
    }
    // The stored password of the first row named name.
    QString storedPassword(const QString& name) {
        // scalar yields the first row, which suffices since each test gives a name one row.
        return data.scalar(u"SELECT 密码 FROM Admin WHERE 用户名 = ?"_s, {name}).toString();
    }
};

// The operators window's parts.
struct OperatorParts {
    // Each control is looked up once by object name. The pointers are only as good as the window
    // they came from.
    explicit OperatorParts(const OperatorsDialog& window)
        : grid(TestUi::child<QTableView>(&window, "operatorGrid")),
          nameBox(TestUi::child<QLineEdit>(&window, "nameBox")),
          passwordBox(TestUi::child<QLineEdit>(&window, "passwordBox")),
          sexBox(TestUi::child<QComboBox>(&window, "sexBox")),
          idCardBox(TestUi::child<QLineEdit>(&window, "idCardBox")),
          remarkBox(TestUi::child<QLineEdit>(&window, "remarkBox")),
          newButton(TestUi::child<QPushButton>(&window, "newButton")),
          saveButton(TestUi::child<QPushButton>(&window, "saveButton")),
          modifyButton(TestUi::child<QPushButton>(&window, "modifyButton")),
          deleteButton(TestUi::child<QPushButton>(&window, "deleteButton")) {}
    QTableView* grid;
    QLineEdit* nameBox;
    QLineEdit* passwordBox;
    QComboBox* sexBox;
    QLineEdit* idCardBox;
    QLineEdit* remarkBox;
    QPushButton* newButton;
    QPushButton* saveButton;
    QPushButton* modifyButton;
    QPushButton* deleteButton;
};

// The backup window's parts: its tabs, the embedded file's tab, the SQL tab's OK and the compaction tab.
struct BackupParts {
    // Looked up by object name like OperatorParts. The mainWindowCommands and nonAdministrator
    // tests build it again for each window they meet.
    explicit BackupParts(const BackupDialog& window)
        : pages(TestUi::child<QTabWidget>(&window, "pages")),
          compactionPage(TestUi::child<QWidget>(&window, "compactionPage")),
          notes(TestUi::child<QTextEdit>(&window, "embeddedNotes")),
          backupChoice(TestUi::child<QRadioButton>(&window, "embeddedBackupChoice")),
          restoreChoice(TestUi::child<QRadioButton>(&window, "embeddedRestoreChoice")),
          pathLabel(TestUi::child<QLabel>(&window, "embeddedPathLabel")),
          pathBox(TestUi::child<QLineEdit>(&window, "embeddedPathBox")),
          okButton(TestUi::child<QPushButton>(&window, "embeddedOkButton")),
          serverOkButton(TestUi::child<QPushButton>(&window, "serverOkButton")),
          compactionLabel(TestUi::child<QLabel>(&window, "compactionLabel")),
          compactButton(TestUi::child<QPushButton>(&window, "compactButton")),
          serverConnectionNote(TestUi::child<QLabel>(&window, "serverConnectionNote")) {}
    QTabWidget* pages;
    QWidget* compactionPage;
    QTextEdit* notes;
    QRadioButton* backupChoice;
    QRadioButton* restoreChoice;
    QLabel* pathLabel;
    QLineEdit* pathBox;
    QPushButton* okButton;
    QPushButton* serverOkButton;
    QLabel* compactionLabel;
    QPushButton* compactButton;
    QLabel* serverConnectionNote;
};

} // namespace

// Each slot builds its own Program or Desk in a fresh temporary directory, so the slots share no
// files or connections.
class TestAdminWindows : public QObject {
    Q_OBJECT
private slots:
    // The data rows come from addProviderRows and give the provider column that the test reads
    // with QFETCH.
    void administratorManagesOperators_data() { addProviderRows(); }
    void administratorManagesOperators() {
        QFETCH(QString, provider);
        Desk desk;
        QVERIFY(desk.open(provider, TestDb::AdminName, true));
        Database& data = desk.data;
        RecordingPrompter& prompter = desk.prompter;
        // Built while the database holds just the administrator, so the grid starts with one row,
        // selected in the edits.
        OperatorsDialog window(desk.state, data, prompter);
        const OperatorParts ui(window);
        window.show();

        // The grid: six columns, no password.
        QStringList headers;
        for (int c = 0; c < ui.grid->model()->columnCount(); ++c)
            headers << ui.grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers,
                 (QStringList{u"用户名"_s, u"性别"_s, u"日期"_s, u"身份证号"_s, u"管理员"_s, u"备注"_s}));
        QCOMPARE(ui.grid->model()->rowCount(), 1);
        QCOMPARE(ui.nameBox->text(), TestDb::AdminName);
        QCOMPARE(ui.passwordBox->text(), QString()); // the stored hash is never shown
        QVERIFY(ui.nameBox->isReadOnly());
        QCOMPARE(ui.newButton->text(), u"新  增"_s);
        QVERIFY(!ui.saveButton->isEnabled());
        QVERIFY(ui.deleteButton->isEnabled());
        // The sex list stays empty until New fills it.
        QCOMPARE(ui.sexBox->count(), 0);

        // New, Cancel, New: the sex list holds each choice once.
        QTest::mouseClick(ui.newButton, Qt::LeftButton);
        QCOMPARE(ui.newButton->text(), u"取  消"_s);
        QTest::mouseClick(ui.newButton, Qt::LeftButton);
        QCOMPARE(ui.newButton->text(), u"新  增"_s);
        QCOMPARE(ui.grid->model()->rowCount(), 1);
        // Cancelling and pressing New again must not append the two choices a second time, hence a
        // count of two.
        QTest::mouseClick(ui.newButton, Qt::LeftButton);
        QCOMPARE(ui.sexBox->count(), 2);
        QCOMPARE(ui.sexBox->itemText(0), u"男"_s);
        QCOMPARE(ui.sexBox->itemText(1), u"女"_s);
        QVERIFY(ui.saveButton->isEnabled());
        QVERIFY(!ui.modifyButton->isEnabled());

        // Fill in the new operator in the edits and make him an administrator in the grid.
        type(ui.nameBox, u"zhang"_s);
        type(ui.passwordBox, u"s3cret pw"_s);
        ui.sexBox->setCurrentIndex(1);
        type(ui.remarkBox, u"note"_s);
        // Row 1 is the pending new row below the administrator's row 0. The grid edit sets its
        // administrator cell.
        QVERIFY(editCell(ui.grid, 1, OperatorTableModel::Administrator, u"是"_s));
        QCOMPARE(window.model()->row(1).administrator, u"是"_s);
        QCOMPARE(ui.passwordBox->text(), u"s3cret pw"_s); // a grid edit keeps what was typed
        QTest::mouseClick(ui.saveButton, Qt::LeftButton);
        // No prompt means the save passed every check. lastText() shows what was said if one came
        // up.
        QVERIFY2(prompter.prompts.isEmpty(), qPrintable(prompter.lastText()));
        QCOMPARE(ui.newButton->text(), u"新  增"_s);
        QVERIFY(!ui.saveButton->isEnabled());
        // After saving, the password edit is emptied again.
        QCOMPARE(ui.passwordBox->text(), QString());

        QSqlQuery stored =
            data.run(u"SELECT 密码, 性别, 管理员, 备注, ID FROM Admin WHERE 用户名 = ?"_s, {u"zhang"_s});
        QVERIFY(stored.next());
        const QString hash = stored.value(0).toString();
        // The stored text must be a hash: it does not contain the typed password, yet it verifies
        // against it.
        QVERIFY(!hash.contains(u"s3cret"_s));
        QCOMPARE(PasswordHash::verify(u"s3cret pw"_s, hash), PasswordHash::Match::Yes);
        QCOMPARE(stored.value(1).toString(), u"女"_s);
        QCOMPARE(stored.value(2).toString(), u"是"_s);
        QCOMPARE(stored.value(3).toString(), u"note"_s);
        const qint64 id = stored.value(4).toLongLong();
        // finish() ends the read before the login check runs its own statements on the connection.
        stored.finish();
        // The new operator logs in through the login's own check, as an administrator.
        Login::Result login = Login::check(data, u"zhang"_s, u"s3cret pw"_s);
        QCOMPARE(login.outcome, Login::Outcome::Accepted);
        QVERIFY(login.isAdministrator);
        // A password hashed just now needs no rehash at login.
        QVERIFY(!login.rehashed);
        // A prefix of the password is refused.
        QCOMPARE(Login::check(data, u"zhang"_s, u"s3cret"_s).outcome, Login::Outcome::Refused);

        // Modify with the password edit left empty keeps the stored hash.
        ui.grid->setCurrentIndex(ui.grid->model()->index(1, 0));
        QTest::mouseClick(ui.modifyButton, Qt::LeftButton);
        QCOMPARE(ui.modifyButton->text(), u"取  消"_s);
        QVERIFY(!ui.nameBox->isReadOnly());
        type(ui.idCardBox, u"42"_s);
        QTest::mouseClick(ui.saveButton, Qt::LeftButton);
        QCOMPARE(data.scalar(u"SELECT 身份证号 FROM Admin WHERE ID = ?"_s, {id}).toString(), u"42"_s);
        // The hash text is unchanged, so the empty password edit did not overwrite it.
        QCOMPARE(data.scalar(u"SELECT 密码 FROM Admin WHERE ID = ?"_s, {id}).toString(), hash);

        // Delete asks nothing.
        QTest::mouseClick(ui.deleteButton, Qt::LeftButton);
        QVERIFY(prompter.prompts.isEmpty());
        QCOMPARE(data.scalar(u"SELECT COUNT(*) FROM Admin WHERE ID = ?"_s, {id}).toInt(), 0);
        // Only the administrator's row is left in the grid.
        QCOMPARE(ui.grid->model()->rowCount(), 1);

        // Closing while adding and showing again: nothing pending, captions say so.
        QTest::mouseClick(ui.newButton, Qt::LeftButton);
        // Hiding and showing again must drop the pending new row and restore the New caption.
        window.hide();
        window.show();
        QCOMPARE(ui.newButton->text(), u"新  增"_s);
        QCOMPARE(ui.grid->model()->rowCount(), 1);

        // Shown while the rows cannot be read: the error, an empty list, nothing pending from before.
        QTest::mouseClick(ui.newButton, Qt::LeftButton);
        window.hide();
        // With the connection closed while hidden, the next show cannot read the rows.
        data.close();
        window.show();
        // Exactly one error prompt comes from the failed read.
        QCOMPARE(prompter.prompts.size(), 1);
        QCOMPARE(prompter.prompts.at(0).kind, PromptKind::Error);
        QCOMPARE(ui.grid->model()->rowCount(), 0);
        QCOMPARE(window.model()->pendingRow(), -1);
        QCOMPARE(ui.newButton->text(), u"新  增"_s);
        QVERIFY(ui.newButton->isEnabled());
        QString error;
        // Reopened on the same connection text. New then makes row 0 the pending row in the
        // emptied grid.
        QVERIFY2(data.open(desk.connection, desk.dir.path(), error), qPrintable(error));
        QTest::mouseClick(ui.newButton, Qt::LeftButton); // New works again
        QCOMPARE(window.model()->pendingRow(), 0);
    }

    void operatorChangesOnlyHisOwnRow_data() { addProviderRows(); }
    void operatorChangesOnlyHisOwnRow() {
        QFETCH(QString, provider);
        Desk desk;
        // Logged in as an ordinary operator, whose row Operators::add creates below with 否 in the
        // administrator column.
        QVERIFY(desk.open(provider, u"li"_s, false));
        Database& data = desk.data;
        RecordingPrompter& prompter = desk.prompter;
        const qint64 id =
            Operators::add(data, {true, {}}, {0, u"li"_s, {}, {}, {}, u"否"_s, {}}, u"old-password"_s);
        OperatorsDialog window(desk.state, data, prompter);
        const OperatorParts ui(window);
        window.show();

        // The database also holds the administrator, yet an ordinary operator's grid shows only
        // his own row.
        QCOMPARE(ui.grid->model()->rowCount(), 1);
        QCOMPARE(ui.nameBox->text(), u"li"_s);
        QVERIFY(!ui.newButton->isEnabled());
        QVERIFY(!ui.saveButton->isEnabled());
        QVERIFY(!ui.deleteButton->isEnabled());
        // Of the four buttons, only Modify is enabled for him.
        QVERIFY(ui.modifyButton->isEnabled());

        QTest::mouseClick(ui.modifyButton, Qt::LeftButton);
        QCOMPARE(ui.modifyButton->text(), u"取  消"_s);
        QVERIFY(ui.saveButton->isEnabled());
        // The administrator cell cannot be edited in the grid.
        QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
        QVERIFY(!editCell(ui.grid, 0, OperatorTableModel::Administrator, u"是"_s));
        // The model still reads 否, so the refused editor changed nothing.
        QCOMPARE(ui.grid->model()->index(0, OperatorTableModel::Administrator).data().toString(), u"否"_s);
        type(ui.passwordBox, u"new-password"_s);
        QTest::mouseClick(ui.saveButton, Qt::LeftButton);
        QVERIFY2(prompter.prompts.isEmpty(), qPrintable(prompter.lastText()));
        QCOMPARE(ui.modifyButton->text(), u"修  改"_s);
        const QString hash = data.scalar(u"SELECT 密码 FROM Admin WHERE ID = ?"_s, {id}).toString();
        QCOMPARE(PasswordHash::verify(u"new-password"_s, hash), PasswordHash::Match::Yes);
        // The new hash no longer matches the old password, and the login check below agrees.
        QCOMPARE(PasswordHash::verify(u"old-password"_s, hash), PasswordHash::Match::No);
        QCOMPARE(Login::check(data, u"li"_s, u"old-password"_s).outcome, Login::Outcome::Refused);
        const Login::Result login = Login::check(data, u"li"_s, u"new-password"_s);
        QCOMPARE(login.outcome, Login::Outcome::Accepted);
        QVERIFY(!login.isAdministrator);
        // Saving his own row kept the administrator column as it was.
        QCOMPARE(data.scalar(u"SELECT 管理员 FROM Admin WHERE ID = ?"_s, {id}).toString(), u"否"_s);

        // Ctrl+Delete in the grid is refused without a question.
        ui.grid->setFocus();
        // For an ordinary operator the shortcut brings up one warning and deletes nothing.
        QTest::keyClick(ui.grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(prompter.prompts.size(), 1);
        QCOMPARE(prompter.prompts.first().kind, PromptKind::Warning);
        QCOMPARE(data.scalar(u"SELECT COUNT(*) FROM Admin WHERE ID = ?"_s, {id}).toInt(), 1);
    }

    // A row that still holds a clear password (left by an older program): the window never shows it, neither
    // before nor after the login has replaced it by its hash, and a password changed in the window logs in.
    void legacyClearPassword_data() { addProviderRows(); }
    void legacyClearPassword() {
        QFETCH(QString, provider);
        Desk desk;
        QVERIFY(desk.open(provider, u"孙七"_s, false));
        Database& data = desk.data;
        RecordingPrompter& prompter = desk.prompter;
        // Inserted directly, with the password in clear text and a null administrator value, so
        // nothing has hashed it.
        data.run(u"INSERT INTO Admin (用户名, 密码, 管理员) VALUES (?, ?, ?)"_s,
                 {u"孙七"_s, u"clear-pw"_s, QString()});
        OperatorsDialog window(desk.state, data, prompter);
        const OperatorParts ui(window);
        // The lambda searches the password edit and every cell of row 0 for the clear password and
        // for the text scrypt, so either one showing counts as a leak.
        auto passwordShown = [&] {
            QStringList shown{ui.passwordBox->text()};
            for (int c = 0; c < ui.grid->model()->columnCount(); ++c)
                shown << ui.grid->model()->index(0, c).data().toString();
            return shown.join(u'|').contains(u"clear-pw"_s) || shown.join(u'|').contains(u"scrypt"_s);
        };

        window.show();
        QCOMPARE(ui.grid->model()->rowCount(), 1);
        QVERIFY(!passwordShown());
        // The first login accepts the clear password and reports that it stored a hash in its
        // place.
        const Login::Result first = Login::check(data, u"孙七"_s, u"clear-pw"_s);
        QCOMPARE(first.outcome, Login::Outcome::Accepted);
        QVERIFY(first.rehashed);
        const QString hash =
            data.scalar(u"SELECT 密码 FROM Admin WHERE 用户名 = ?"_s, {u"孙七"_s}).toString();
        QVERIFY(PasswordHash::isHashed(hash));
        // Hiding and showing re-reads the rows, which now hold the hash.
        window.hide();
        window.show();
        QVERIFY(!passwordShown());
        QTest::mouseClick(ui.modifyButton, Qt::LeftButton);
        QCOMPARE(ui.passwordBox->text(), QString());
        QVERIFY(!passwordShown());

        // Saving without typing a password keeps the hash; a typed one replaces it and logs in.
        QTest::mouseClick(ui.saveButton, Qt::LeftButton);
        QCOMPARE(desk.storedPassword(u"孙七"_s), hash);
        // The kept hash still verifies the old password.
        QCOMPARE(Login::check(data, u"孙七"_s, u"clear-pw"_s).outcome, Login::Outcome::Accepted);
        QTest::mouseClick(ui.modifyButton, Qt::LeftButton);
        type(ui.passwordBox, u"next pw"_s);
        QTest::mouseClick(ui.saveButton, Qt::LeftButton);
        QVERIFY2(prompter.prompts.isEmpty(), qPrintable(prompter.lastText()));
        // The typed password replaced the hash, so the old password is refused and the new one
        // accepted.
        QCOMPARE(Login::check(data, u"孙七"_s, u"clear-pw"_s).outcome, Login::Outcome::Refused);
        QCOMPARE(Login::check(data, u"孙七"_s, u"next pw"_s).outcome, Login::Outcome::Accepted);
        QVERIFY(!passwordShown());
    }

    // The window opens on the compaction page with the backup choice made; the chosen path is only ever
    // picked, never typed; the server page only closes the window.
    void backupWindowStartsOnCompactionAndServerPageCloses() {
        Program p;
        QVERIFY(p.open());
        BackupDialog window(p.state, p.data, p.prompter);
        const BackupParts ui(window);
        // Three pages. mainWindowCommands shows the embedded file at index 0, the server database
        // at 1 and compaction at 2.
        QCOMPARE(ui.pages->count(), 3);
        QCOMPARE(ui.pages->currentWidget(), ui.compactionPage);
        QVERIFY(ui.backupChoice->isChecked());
        QVERIFY(ui.pathBox->isReadOnly());

        // showPage is called before show, and the server page's OK only accepts the dialog, with
        // no prompt.
        window.showPage(BackupDialog::Page::ServerDatabase);
        window.show();
        QTest::mouseClick(ui.serverOkButton, Qt::LeftButton);
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(p.prompter.prompts.isEmpty());
    }

    void backupAndRestore() {
        Program p;
        QVERIFY(p.open());
        p.storeInvoices(5);
        BackupDialog window(p.state, p.data, p.prompter);
        const BackupParts ui(window);
        QString dialogAnswer;
        // chooseFile stands in for the file dialog. dialogAnswer is what the dialog returns, and
        // empty means cancelled.
        window.chooseFile = [&](bool, const QString&) { return dialogAnswer; };

        // Nothing chosen.
        window.runBackupOrRestore();
        QCOMPARE(p.prompter.prompts.size(), 1);
        QCOMPARE(p.prompter.prompts.at(0).text, u"请选择路径！    "_s);
        QCOMPARE(p.prompter.prompts.at(0).caption, u"晨星提示"_s);
        QCOMPARE(p.prompter.prompts.at(0).kind, PromptKind::Warning);
        QCOMPARE(window.result(), int(QDialog::Accepted));

        // A backup to a new name copies at once, under the name with ".MDB" appended.
        dialogAnswer = p.path(u"b.mdb"_s);
        window.selectFile();
        QCOMPARE(ui.pathBox->text(), QDir::toNativeSeparators(p.path(u"b.mdb"_s)));
        p.prompter.prompts.clear();
        window.runBackupOrRestore();
        QCOMPARE(p.prompter.texts(), QStringList{u"备份成功！   "_s});
        QCOMPARE(p.prompter.prompts.at(0).kind, PromptKind::Warning);
        // Example: choosing b.mdb writes b.mdb.MDB and leaves b.mdb itself absent.
        const QString copy = p.path(u"b.mdb.MDB"_s);
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(!QFileInfo::exists(p.path(u"b.mdb"_s)));

        // A cancelled dialog keeps the last confirmed name.
        dialogAnswer.clear();
        window.selectFile();
        // The box still shows the chosen name without the appended .MDB.
        QCOMPARE(ui.pathBox->text(), QDir::toNativeSeparators(p.path(u"b.mdb"_s)));

        // To an existing name: the question first; No copies nothing.
        writeFile(copy, "older backup");
        p.prompter.prompts.clear();
        // answers holds a single No. The next run's question is answered Yes, as the comment there
        // says.
        p.prompter.answers = {PromptAnswer::No};
        window.runBackupOrRestore();
        QCOMPARE(p.prompter.texts(), QStringList{u"存在数据库重名，是否覆盖？"_s});
        QCOMPARE(p.prompter.prompts.at(0).caption, u"存盘选项"_s);
        QCOMPARE(p.prompter.prompts.at(0).kind, PromptKind::Question);
        QCOMPARE(digest(copy), QCryptographicHash::hash("older backup", QCryptographicHash::Sha256));
        p.prompter.prompts.clear();
        window.runBackupOrRestore(); // Yes
        QString error;
        QCOMPARE(p.prompter.texts(), (QStringList{u"存在数据库重名，是否覆盖？"_s, u"备份成功！   "_s}));
        // The overwritten copy is a database again, not the known bytes.
        QVERIFY2(DatabaseMaintenance::checkDatabase(copy, error), qPrintable(error));

        // Restore from a file that is no database: said clearly, nothing changed.
        p.data.run(u"DELETE FROM TaxZly"_s);
        const QByteArray before = digest(p.file());
        const QString junk = p.path(u"junk.txt"_s);
        writeFile(junk, "not a database");
        ui.restoreChoice->setChecked(true);
        dialogAnswer = junk;
        window.selectFile();
        QCOMPARE(ui.pathBox->text(), QDir::toNativeSeparators(junk));
        p.prompter.prompts.clear();
        window.runBackupOrRestore();
        // A restore also asks the overwrite question first, then reports the failure and names the
        // file.
        QCOMPARE(p.prompter.prompts.size(), 2);
        QCOMPARE(p.prompter.prompts.at(0).text, u"存在数据库重名，是否覆盖？"_s);
        QVERIFY(p.prompter.prompts.at(1).text.startsWith(u"恢复失败！"_s));
        QVERIFY(p.prompter.prompts.at(1).text.contains(u"junk.txt"_s));
        QCOMPARE(p.prompter.prompts.at(1).kind, PromptKind::Error);
        // The live file is byte for byte unchanged and the connection is still open.
        QCOMPARE(digest(p.file()), before);
        QVERIFY(p.data.isOpen());

        // Restore the backup: the rows are back and the connection works on the restored file.
        dialogAnswer = copy;
        window.selectFile();
        p.prompter.prompts.clear();
        window.runBackupOrRestore();
        QCOMPARE(p.prompter.texts(), (QStringList{u"存在数据库重名，是否覆盖？"_s, u"恢复成功！   "_s}));
        QVERIFY(p.data.isOpen());
        // Five rows read through the same connection show that it now works on the restored file.
        QCOMPARE(p.invoices(), qint64(5));
    }

    void compaction() {
        Program p;
        QVERIFY(p.open());
        // 400 rows with 500-character remarks, then all but ten deleted, leave free pages for
        // compaction to reclaim.
        p.storeInvoices(400);
        p.data.run(u"DELETE FROM TaxZly WHERE ID > ?"_s, {10});
        BackupDialog window(p.state, p.data, p.prompter);
        const BackupParts ui(window);
        // Whole kilobytes, matching the sizes the window reports.
        const qint64 kbBefore = QFileInfo(p.file()).size() / 1024;

        // No: only the question, asked with the connection closed and the wait cursor; reopened afterwards.
        p.prompter.answers = {PromptAnswer::No};
        window.compactDatabase();
        QCOMPARE(p.prompter.texts(), QStringList{u"确定数据库压缩吗？"_s});
        QCOMPARE(p.prompter.prompts.at(0).caption, u"提示信息"_s);
        QCOMPARE(p.prompter.prompts.at(0).kind, PromptKind::Question);
        // The connection is already closed and the wait cursor set when the question comes up,
        // even though the answer is No.
        QCOMPARE(p.prompter.openAtPrompt, QList<bool>{false});
        QCOMPARE(p.prompter.waitCursorAtPrompt, QList<bool>{true});
        QVERIFY(p.data.isOpen());
        // After No, the connection is reopened and the override cursor removed.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(window.result(), int(QDialog::Accepted));

        p.prompter.prompts.clear();
        // The second run gets Yes and compacts. Three prompts follow: the question, the size
        // before and the size after.
        window.compactDatabase();
        QCOMPARE(p.prompter.prompts.size(), 3);
        QCOMPARE(p.prompter.prompts.at(1).text, u"数据库未压缩时大小:%1 KB"_s.arg(kbBefore));
        QCOMPARE(p.prompter.prompts.at(1).kind, PromptKind::Information);
        const qint64 kbAfter = QFileInfo(p.file()).size() / 1024;
        QVERIFY(kbAfter < kbBefore);
        QCOMPARE(p.prompter.prompts.at(2).text, u"数据库压缩完毕！\n数据库压缩后大小:%1 KB"_s.arg(kbAfter));
        QCOMPARE(p.prompter.prompts.at(2).caption, u"提示信息"_s);
        QCOMPARE(p.prompter.prompts.at(2).kind, PromptKind::Information);
        QVERIFY(p.data.isOpen());
        QCOMPARE(p.invoices(), qint64(10));
        // No temporary or leftover file remains beside the database.
        QCOMPARE(QDir(p.path(u"data"_s)).entryList(QDir::Files), QStringList{u"BKdata.mdb"_s});

        // A file that cannot be compacted stays as it was.
        p.data.close();
        writeFile(p.file(), QByteArray("not a database\n").repeated(100));
        const QByteArray before = digest(p.file());
        p.prompter.prompts.clear();
        window.compactDatabase();
        QCOMPARE(p.prompter.prompts.size(), 3);
        QCOMPARE(p.prompter.prompts.at(2).text, u"数据库压缩失败！"_s);
        QCOMPARE(p.prompter.prompts.at(2).kind, PromptKind::Information);
        QCOMPARE(digest(p.file()), before);
        // The wait cursor is removed after a failure too.
        QVERIFY(!QApplication::overrideCursor());
    }

    // With a server connection the window backs up the embedded file all the same, and says so; restore and
    // compaction, which would act on a database the program does not use, refuse and change nothing.
    void serverConnection() {
        Program p;
        QVERIFY(p.open());
        p.storeInvoices(2);
        // The SQLite file stays on disk for the embedded page to copy, while the window itself
        // works on a PostgreSQL connection.
        p.data.close();
        QString error;
        const QString server = TestDb::fresh(u"postgresql"_s, p.dir.path(), error);
        QVERIFY2(!server.isEmpty(), qPrintable(error));
        Database pg;
        QVERIFY2(pg.open(server, QString(), error), qPrintable(error));
        // The state now names the server connection, which the window uses to show its note.
        p.state.connectionString = server;
        BackupDialog window(p.state, pg, p.prompter);
        const BackupParts ui(window);
        window.show();
        QVERIFY(ui.serverConnectionNote->isVisible());
        QVERIFY(ui.serverConnectionNote->text().contains(u"data/BKdata.mdb"_s));
        QVERIFY(ui.notes->toPlainText().contains(u"PostgreSQL"_s));

        // The chosen name pg gets .MDB appended, as in backupAndRestore.
        window.chooseFile = [&](bool, const QString&) { return p.path(u"pg"_s); };
        window.showPage(BackupDialog::Page::EmbeddedFile);
        window.selectFile();
        window.runBackupOrRestore();
        QCOMPARE(p.prompter.texts(), QStringList{u"备份成功！   "_s});
        QVERIFY2(DatabaseMaintenance::checkDatabase(p.path(u"pg.MDB"_s), error), qPrintable(error));

        const QByteArray before = digest(p.file());
        p.prompter.prompts.clear();
        p.prompter.openAtPrompt.clear();
        // The prompter now probes the server connection, which must stay open through the refused
        // compaction.
        p.prompter.db = &pg;
        window.compactDatabase();
        QCOMPARE(p.prompter.prompts.size(), 1);
        QVERIFY(p.prompter.prompts.at(0).text.startsWith(u"数据库压缩失败！"_s));
        QVERIFY2(p.prompter.prompts.at(0).text.contains(u"BKdata.mdb"_s), qPrintable(p.prompter.lastText()));
        // The server connection stays open throughout.
        QCOMPARE(p.prompter.openAtPrompt, QList<bool>{true});
        QVERIFY(pg.isOpen());

        window.chooseFile = [&](bool, const QString&) { return p.path(u"pg.MDB"_s); };
        ui.restoreChoice->setChecked(true);
        window.selectFile();
        p.prompter.prompts.clear();
        window.runBackupOrRestore();
        QCOMPARE(p.prompter.prompts.size(), 1);
        QVERIFY(p.prompter.prompts.at(0).text.startsWith(u"恢复失败！"_s));
        QVERIFY2(p.prompter.prompts.at(0).text.contains(u"BKdata.mdb"_s), qPrintable(p.prompter.lastText()));
        // The SQLite file and its directory are unchanged by the refused restore.
        QCOMPARE(digest(p.file()), before);
        QCOMPARE(QDir(p.path(u"data"_s)).entryList(QDir::Files), QStringList{u"BKdata.mdb"_s});
        QVERIFY(pg.isOpen());
    }

    // An operator who is not an administrator may back the database up; restore and compaction, reached
    // through the tool button or the navigation links, tell him that they are for administrators and change
    // nothing: a backup that lists him as administrator does not make him one.
    void nonAdministrator() {
        Program p;
        QVERIFY(p.open());
        p.storeInvoices(40);
        const QString crafted = p.path(u"crafted.mdb"_s);
        // The row is an administrator only while the backup is made, then demoted. So the crafted
        // backup lists him as administrator while the live database does not.
        p.data.run(u"INSERT INTO Admin (用户名, 密码, 管理员) VALUES (?, ?, ?)"_s,
                   {u"张三"_s, u"x"_s, u"是"_s});
        QString error;
        QVERIFY2(DatabaseMaintenance(p.data, Connection, p.state.appDir).backup(crafted, error),
                 qPrintable(error));
        p.data.run(u"UPDATE Admin SET 管理员 = '否' WHERE 用户名 = ?"_s, {u"张三"_s});
        // Deleting rows makes the live file differ from the crafted backup, so any restore would
        // show in the digest.
        p.data.run(u"DELETE FROM TaxZly WHERE ID > ?"_s, {2});
        p.state.operatorName = u"张三"_s;
        p.state.isAdministrator = false;
        const QByteArray before = digest(p.file());

        MainWindow main(p.state, p.data, p.prompter);
        // Runs act on the backup window as soon as it is shown modally; closes it if act left it open.
        auto onWindow = [&](const std::function<void(BackupDialog&)>& act) {
            // Queued with a zero delay, so it runs once the modal window's event loop has started.
            // act is copied in because the timer outlives this call of onWindow.
            QTimer::singleShot(0, [&, act] {
                auto* window = qobject_cast<BackupDialog*>(QApplication::activeModalWidget());
                QVERIFY(window);
                // Save dialogs return mine, and open dialogs return the crafted backup.
                window->chooseFile = [&](bool save, const QString&) {
                    return save ? p.path(u"mine"_s) : crafted;
                };
                act(*window);
                if (window->isVisible())
                    window->close();
            });
        };
        // Navigation words are appended to this prefix, as in mainWindowCommands.
        const QString start = u"file:///start.html#@"_s;
        const QString restoreRefused = u"只有管理员才能还原数据库！"_s;
        const QString compactRefused = u"只有管理员才能压缩数据库！"_s;
        auto compact = [](BackupDialog& window) {
            QTest::mouseClick(BackupParts(window).compactButton, Qt::LeftButton);
        };
        auto restore = [](BackupDialog& window) {
            const BackupParts ui(window);
            window.showPage(BackupDialog::Page::EmbeddedFile);
            ui.restoreChoice->setChecked(true);
            window.selectFile();
            QTest::mouseClick(ui.okButton, Qt::LeftButton);
        };
        auto backup = [](BackupDialog& window) {
            const BackupParts ui(window);
            ui.backupChoice->setChecked(true);
            window.selectFile();
            QTest::mouseClick(ui.okButton, Qt::LeftButton);
        };

        // Each onWindow is queued before the command that opens the window modally. That gives two
        // compaction and two restore attempts, by tool button and by link.
        onWindow(compact);
        TestUi::child<QToolButton>(&main, "databaseButton")->click(); // 数据库
        onWindow(compact);
        main.navigate(start + u"CompactDB"_s);
        onWindow(restore);
        TestUi::child<QToolButton>(&main, "databaseButton")->click();
        onWindow(restore);
        main.navigate(start + u"DataBackup"_s);
        QCOMPARE(p.prompter.texts(),
                 (QStringList{compactRefused, compactRefused, restoreRefused, restoreRefused}));
        QCOMPARE(p.prompter.prompts.at(0).kind, PromptKind::Warning);
        // The connection stayed open at every refusal, so no refusal closed it first.
        QCOMPARE(p.prompter.openAtPrompt, (QList<bool>{true, true, true, true}));
        QVERIFY(p.data.isOpen());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(digest(p.file()), before);
        QCOMPARE(QDir(p.path(u"data"_s)).entryList(QDir::Files), QStringList{u"BKdata.mdb"_s});

        p.prompter.prompts.clear();
        // The backup itself is open to him and writes mine.MDB.
        onWindow(backup);
        main.navigate(start + u"DataBackup"_s);
        QCOMPARE(p.prompter.texts(), QStringList{u"备份成功！   "_s});
        QVERIFY2(DatabaseMaintenance::checkDatabase(p.path(u"mine.MDB"_s), error), qPrintable(error));
        // The crafted backup was never restored, so his administrator column still reads 否.
        QCOMPARE(p.data.scalar(u"SELECT 管理员 FROM Admin WHERE 用户名 = ?"_s, {u"张三"_s}).toString(),
                 u"否"_s);
    }

    // The tool buttons, the menu items and the navigation words reach the two windows.
    void mainWindowCommands() {
        Program p;
        QVERIFY(p.open());
        p.state.isAdministrator = true;
        p.state.operatorName = TestDb::AdminName;
        MainWindow main(p.state, p.data, p.prompter);
        // Records the page index and restore choice of each backup window as it is shown.
        struct Shown {
            int page;
            bool restore;
        };
        QList<Shown> shown;
        // Queued before each command, so it closes whatever modal the command opened. A backup
        // window's page and restore choice are recorded first.
        auto closeModal = [&] {
            QTimer::singleShot(0, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                if (auto* backup = qobject_cast<BackupDialog*>(modal))
                    shown << Shown{BackupParts(*backup).pages->currentIndex(),
                                   BackupParts(*backup).restoreChoice->isChecked()};
                if (modal)
                    modal->close();
            });
        };
        const QString start = u"file:///start.html#@"_s;

        closeModal();
        TestUi::child<QToolButton>(&main, "databaseButton")->click(); // 数据库
        // QPointer turns null once the window is deleted.
        QPointer<BackupDialog> first = main.backupWindow();
        QVERIFY(first);
        QCOMPARE(first->parent(), &main);
        first->showPage(BackupDialog::Page::EmbeddedFile);
        closeModal();
        TestUi::child<QToolButton>(&main, "databaseButton")
            ->click(); // a new one, on its design page; the earlier one is freed
        // The second tool-button click replaced the first window, which is now deleted.
        QVERIFY(first.isNull());
        QVERIFY(main.backupWindow());
        BackupDialog* shared = main.backupWindow();
        closeModal();
        main.navigate(start + u"DataRestore"_s);
        closeModal();
        main.navigate(start + u"DataBackup"_s);
        closeModal();
        main.navigate(start + u"CompactDB"_s);
        // The navigation words reuse the window the second click made.
        QCOMPARE(main.backupWindow(), shared);
        QCOMPARE(shown.size(), 5);
        // Example: {2, 2, 1, 0, 2} means both tool-button opens land on compaction. DataRestore
        // opens the server page, DataBackup the embedded page and CompactDB compaction.
        // showPage(EmbeddedFile) on the first window does not carry over to the new one.
        const QList<int> pages{shown[0].page, shown[1].page, shown[2].page, shown[3].page, shown[4].page};
        // DataRestore opens the server database's page, DataBackup the embedded database's, CompactDB
        // compaction.
        QCOMPARE(pages, (QList<int>{2, 2, 1, 0, 2}));

        closeModal();
        TestUi::child<QToolButton>(&main, "operatorsButton")->click(); // 用户
        OperatorsDialog* adminMan = main.operatorsWindow();
        QVERIFY(adminMan);
        // The operators window reads its rows when it opens: one, the administrator's.
        QCOMPARE(OperatorParts(*adminMan).grid->model()->rowCount(), 1);
        closeModal();
        main.navigate(start + u"UserManager"_s);
        // The navigation word reuses the operators window the tool button made.
        QCOMPARE(main.operatorsWindow(), adminMan);
        for (const QString& name :
             {u"operatorsAction"_s, u"changePasswordAction"_s}) { // 用户管理, 修改操作员密码
            auto* item = main.findChild<QAction*>(name);
            QVERIFY2(item, qPrintable(name));
            bool opened = false;
            // Queued before the trigger. It records whether the modal shown is that same operators
            // window, then closes it.
            QTimer::singleShot(0, [&] {
                opened = QApplication::activeModalWidget() == adminMan;
                if (QApplication::activeModalWidget())
                    QApplication::activeModalWidget()->close();
            });
            item->trigger();
            QVERIFY2(opened, qPrintable(name));
        }
        QCOMPARE(main.operatorsWindow(), adminMan);
    }

    // Cancel on the progress bar of a backup or a restore: nothing written, nothing replaced, and said so.
    void cancelledInTheWindowChangesNothing_data() {
        // One row backs up and one restores. Both must be left unchanged by Cancel.
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void cancelledInTheWindowChangesNothing() {
        QFETCH(bool, restore);
        Program p;
        QVERIFY(p.open());
        {
            DbTransaction transaction(p.data); // enough pages for the copy to go in more than one step
            p.storeInvoices(3000);
            transaction.commit();
        }
        QString error;
        const QString source = p.path(u"source.mdb"_s);
        // source is a full backup of the 3000 rows. The live database is then cut to ten rows, so
        // a restore that went through would show in the count and the digest.
        QVERIFY2(DatabaseMaintenance(p.data, p.state.connectionString, p.state.appDir).backup(source, error),
                 qPrintable(error));
        p.data.run(u"DELETE FROM TaxZly WHERE ID > 10"_s);
        const QByteArray before = digest(p.file());

        BackupDialog window(p.state, p.data, p.prompter);
        const BackupParts ui(window);
        // Restore reads source. Backup writes b, which would become b.MDB.
        window.chooseFile = [&](bool, const QString&) { return restore ? source : p.path(u"b"_s); };
        (restore ? ui.restoreChoice : ui.backupChoice)->setChecked(true);
        window.selectFile();
        // The operator presses Cancel as soon as the bar shows.
        QTimer cancel;
        // A zero-interval timer fires whenever the event loop runs, including while the progress
        // bar processes events during the copy. wasCanceled keeps it from clicking twice.
        connect(&cancel, &QTimer::timeout, &window, [&] {
            auto* progress = window.findChild<QProgressDialog*>(u"maintenanceProgress"_s);
            if (progress && progress->isVisible() && !progress->wasCanceled())
                if (auto* button = progress->findChild<QPushButton*>())
                    button->click();
        });
        cancel.start(0);
        window.runBackupOrRestore();
        // Stopped at once, so it cannot touch any later window.
        cancel.stop();
        QCOMPARE(p.prompter.texts().last(),
                 restore ? u"还原已取消，数据库没有改动。"_s : u"备份已取消，没有写入备份文件。"_s);
        QVERIFY(!QFileInfo::exists(p.path(u"b.MDB"_s)));
        // No backup file and no temporary file beside the database are left behind.
        QCOMPARE(QDir(p.dir.filePath(u"data"_s)).entryList(QDir::Files), QStringList{u"BKdata.mdb"_s});
        QCOMPARE(digest(p.file()), before);
        QVERIFY(p.data.isOpen());
        // Ten rows: a cancelled restore did not bring back the 3000.
        QCOMPARE(p.data.scalar(u"SELECT COUNT(*) FROM TaxZly"_s).toInt(), 10);
    }
};

QTEST_MAIN(TestAdminWindows)
#include "tst_adminwindows.moc"
