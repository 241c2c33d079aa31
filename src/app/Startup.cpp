#include "app/Startup.h"

#include <QApplication>
#include <QFont>

#include "app/AppState.h"
#include "app/QtPrompter.h"
#include "app/TMain.h"
#include "data/Database.h"
#include "data/TLogin.h"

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
        prompter.show(text, AppText::ApplicationTitle, MsgFlags::Error);
    }
};

} // namespace

namespace Startup {

void installSongFonts() {
    const QStringList songStyle{u"AR PL UMing CN"_s, u"AR PL UMing TW"_s, u"Noto Serif CJK SC"_s,
                                u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s};
    QFont::insertSubstitutions(u"宋体"_s, songStyle);
    QFont::insertSubstitutions(u"SimSun"_s, songStyle);
}

int run(int& argc, char** argv, const std::function<void(TLogin&)>& loginShown) {
    ProgramApplication app(argc, argv);
    QApplication::setApplicationName(AppText::ApplicationTitle);
    installSongFonts();

    AppState state;
    TDataModule1 data;
    QtPrompter prompter;
    TMain main(state, data, prompter);

    QString error;
    if (!TLogin::ReadConfig(state, error)) {
        // A value the program cannot read ends the start-up with the reason, before the login.
        prompter.fail(u"配置文件无法读取，程序不能启动。  "_s, error);
        return 1;
    }
    if (!TLogin::ExecuteLogin(state, data, prompter, loginShown))
        return 0;
    main.show();
    return QApplication::exec();
}

} // namespace Startup
