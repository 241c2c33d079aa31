// Start-up measurement: "login" runs the program's own start-up and ends as soon as the login window stands
// on screen with its connection step done; "empty" shows an empty Qt window and ends likewise. Each prints
// the milliseconds from entering main() to that moment; bench/startup.sh also times the whole process.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "app/LoginDialog.h"
#include "app/Startup.h"

namespace {
QElapsedTimer sinceMain;

class EmptyWindow : public QWidget {
protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        QTimer::singleShot(0, this, [] {
            std::printf("%lld\n", static_cast<long long>(sinceMain.elapsed()));
            QApplication::quit();
        });
    }
};
} // namespace

int main(int argc, char* argv[]) {
    sinceMain.start();
    if (argc > 1 && std::strcmp(argv[1], "empty") == 0) {
        QApplication app(argc, argv);
        EmptyWindow window;
        window.resize(299, 184);
        window.show();
        return QApplication::exec();
    }
    return Startup::run(argc, argv, [](LoginDialog& login) {
        std::printf("%lld\n", static_cast<long long>(sinceMain.elapsed()));
        login.reject();
    });
}
