// Start-up measurement: "login" runs the program's own start-up; "empty" shows an empty Qt window from the
// same binary; "text" shows a window with one label of the login window's texts in its font (the font
// configuration read ahead as the program does), which tells how much of the difference drawing that text
// alone costs. Each clock stops once the window's first paint is
// done and the event loop runs again (the window stands drawn on screen). "login" prints two figures on one
// line, the milliseconds from entering main() to that moment and to "ready" (the connection step that follows
// done, the operator list filled); "empty" and "text" print the first only. Every line ends with the wall
// clock (microseconds since the epoch) at which the window stood, from which bench/startup.sh, which notes
// the clock before it starts the process, takes the time from the launch to the window standing, loading of
// the program included; the script also times the whole process.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/LoginDialog.h"
#include "app/ReadAhead.h"
#include "app/Startup.h"
#include "print/PageFonts.h"

namespace {
QElapsedTimer sinceMain;

long long wallClockUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

class TimedWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (painted_)
            return;
        painted_ = true;
        QTimer::singleShot(0, this, [] {
            std::printf("%lld %lld\n", static_cast<long long>(sinceMain.elapsed()), wallClockUs());
            QApplication::quit();
        });
    }

private:
    bool painted_ = false;
};
} // namespace

int main(int argc, char* argv[]) {
    sinceMain.start();
    const bool empty = argc > 1 && std::strcmp(argv[1], "empty") == 0;
    if (empty || (argc > 1 && std::strcmp(argv[1], "text") == 0)) {
        std::optional<ReadAhead> fonts;
        if (!empty)
            fonts.emplace(readFontConfiguration); // the font configuration read ahead as the program does
        QApplication app(argc, argv);
        if (fonts)
            fonts->finish();
        TimedWindow window;
        window.resize(299, 184);
        if (!empty) {
            installPageFonts();
            auto* label =
                new QLabel(QStringLiteral(u"地税发票打印系统\n操作员  操作员:  密  码:\n登 陆  退 出\n"
                                          u"配置数据库,不正确本程序将无法运行"),
                           &window);
            label->setFont(LoginDialog::windowFont());
            label->setGeometry(0, 0, 299, 184);
        }
        window.show();
        return QApplication::exec();
    }
    static long long shown = -1, shownAt = -1;
    LoginWatch watch;
    watch.shown = [](LoginDialog&) {
        shown = sinceMain.elapsed();
        shownAt = wallClockUs();
    };
    watch.ready = [](LoginDialog& login) {
        std::printf("%lld %lld %lld\n", shown, static_cast<long long>(sinceMain.elapsed()), shownAt);
        login.reject();
    };
    return Startup::run(argc, argv, watch);
}
