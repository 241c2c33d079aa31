// Another desk in a process of its own: stores invoice after invoice into the program's database
// (DIR/data/BKdata.mdb through the program's data module), each as three rows in one transaction, until a
// line arrives on standard input or it is closed.
//
//   invoice_saver DIR FIRST PAUSE     stores invoices FIRST, FIRST+1, ..., waiting PAUSE ms after each
//
// Prints "stored N" once invoice N is committed and "failed N: MESSAGE" when it could not be stored; a
// failed invoice is not tried again.
#include <QCoreApplication>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "data/Database.h"

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: invoice_saver DIR FIRST PAUSE\n");
        return 2;
    }
    Database db;
    QString error;
    if (!db.open(u"Provider=SQLite;Data Source=data/BKdata.mdb"_s, args.at(1), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const int pause = args.at(3).toInt();
    std::atomic<bool> stop{false};
    std::thread watcher([&stop] {
        std::string line;
        std::getline(std::cin, line);
        stop = true;
    });
    for (int n = args.at(2).toInt(); !stop; ++n) {
        try {
            DbTransaction transaction(db);
            for (int line = 0; line < 3; ++line)
                db.run(
                    u"INSERT INTO TaxZly (ID, 发票号码, 租赁项目, 备注) VALUES (?, ?, ?, ?)"_s,
                    {n * 3 + line, u"%1"_s.arg(n, 8, 10, QChar(u'0')), u"项目%1"_s.arg(line), u"另一台"_s});
            transaction.commit();
            std::printf("stored %d\n", n);
        } catch (const DbError& e) {
            std::printf("failed %d: %s\n", n, e.message().toUtf8().constData());
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    watcher.join();
    return 0;
}
