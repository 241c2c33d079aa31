/*
 * Creates the application object, sets its name, and returns zero.
 */
#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral(u"地税发票打印系统"));
    return 0;
}
