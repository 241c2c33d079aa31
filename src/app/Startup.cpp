#include "app/Startup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "app/QtPrompter.h"
#include "app/ReadAhead.h"
#include "common/AppState.h"
#include "data/Database.h"
#include "print/PageFonts.h"

using namespace Qt::StringLiterals;

namespace {

// An error that a handler lets escape is shown with its own text, as the application's default error
// display does; the window that raised it stays open.
class ProgramApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const DbError& e) {
            showError(e.message());
        } catch (const std::exception& e) {
            showError(QString::fromLocal8Bit(e.what()));
        }
        return false;
    }

private:
    static void showError(const QString& text) {
        QtPrompter prompter(QApplication::activeWindow());
        prompter.show(text, AppText::ApplicationTitle, PromptKind::Error);
    }
};

} // namespace

namespace Startup {

int run(int& argc, char** argv, const LoginWatch& watch) {
    ReadAhead fonts(readFontConfiguration); // while the application object waits for the display
    ProgramApplication app(argc, argv);
    ReadAhead plugins(loadImagePlugins); // while the login window is made
    QApplication::setApplicationName(AppText::ApplicationTitle);
    // Qt's own texts (dialog buttons, the edit boxes' context menus, file and print dialogs) in Chinese.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    installPageFonts();
    fonts.finish();

    AppState state;
    Database data;
    QtPrompter prompter;

    QString error;
    if (!LoginDialog::readConfig(state, error)) {
        // A value the program cannot read ends the start-up with the reason, before the login.
        prompter.fail(u"配置文件无法读取，程序不能启动。  "_s, error);
        return 1;
    }
    if (!LoginDialog::run(state, data, prompter, watch))
        return 0;
    // Built only now: the login window stands on screen without waiting for the main window's tool bar
    // icons and invoice form.
    MainWindow main(state, data, prompter);
    main.show();
    return QApplication::exec();
}

} // namespace Startup
