/*
 * Gives each library test a fresh database of one provider inside a temporary directory, plus
 * helpers that insert invoice rows and count them. open must succeed before add, the add* helpers
 * or count are used, since they all work through db. db is declared after dir, so it is destroyed
 * first, before the directory holding an SQLite file goes away.
 */
#pragma once

#include <QTemporaryDir>
#include <QTest>

#include "data/Database.h"
#include "invoice/Kinds.h"
#include "support/TestDb.h"

// A fresh database of one provider with invoice rows put in by bound INSERTs.
struct LibraryFixture {
    QTemporaryDir dir;
    QString connection;
    Database db;

    // Returns false and prints the error as a warning if either step fails. connection stays empty
    // only when creating the fresh database fails.
    bool open(const QString& provider) {
        QString error;
        connection = TestDb::fresh(provider, dir.path(), error);
        if (connection.isEmpty()) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        if (!db.open(connection, dir.path(), error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }

    // One stored row: the header columns every table has, the total, and any further columns.
    void add(const QString& table, qint64 id, const QString& number, const QString& customer,
             const QString& date, const QString& total, const QList<QPair<QString, QVariant>>& more = {}) {
        // The five header columns come first, and values is kept in step with columns. One ? per
        // column keeps every value bound as a parameter instead of spliced into the SQL.
        QStringList columns{QStringLiteral("ID"), QStringLiteral(u"发票号码"), QStringLiteral(u"客户名称"),
                            QStringLiteral(u"开票日期"), QStringLiteral(u"金额合计")};
        QVariantList values{id, number, customer, date, total};
        for (const auto& [column, value] : more) {
            columns << column;
            values << value;
        }
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // Table and column names here are the test's own constants.
        db.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               values);
    }

    // Rental invoices: A of three rows (total 3000), B of one row (total 750.5).
    void addTwoRentalInvoices() {
        // Rows 1 to 3 share number 20090001 and repeat the total 3000 on each row, while their 金额
        // values add up to 3000. Row 4 is a one-row invoice.
        const QString t = QStringLiteral("TaxZly");
        add(t, 1, QStringLiteral("20090001"), QStringLiteral(u"甲公司"),
            QStringLiteral("2009-05-01 00:00:00"), QStringLiteral("3000"),
            {{QStringLiteral(u"金额"), QStringLiteral("1000")}});
        add(t, 2, QStringLiteral("20090001"), QStringLiteral(u"甲公司"),
            QStringLiteral("2009-05-01 00:00:00"), QStringLiteral("3000"),
            {{QStringLiteral(u"金额"), QStringLiteral("1500")}});
        add(t, 3, QStringLiteral("20090001"), QStringLiteral(u"甲公司"),
            QStringLiteral("2009-05-01 00:00:00"), QStringLiteral("3000"),
            {{QStringLiteral(u"金额"), QStringLiteral("500")}});
        add(t, 4, QStringLiteral("20090002"), QStringLiteral(u"乙公司"),
            QStringLiteral("2009-05-03 15:30:00"), QStringLiteral("750.5"),
            {{QStringLiteral(u"金额"), QStringLiteral("750.5")}});
    }

    // A construction invoice stores four rows.
    void addConstructionInvoice(qint64 firstId, const QString& number, const QString& total) {
        // Inserts four consecutive IDs starting at firstId, all with the same number, total and
        // 工程名称.
        for (qint64 i = 0; i < 4; ++i)
            add(QStringLiteral("TaxJzy"), firstId + i, number, QStringLiteral(u"丙建筑"),
                QStringLiteral("2009-06-01 00:00:00"), total,
                {{QStringLiteral(u"工程名称"), QStringLiteral(u"办公楼")}});
    }

    qint64 count(const QString& table, const QString& where = {}, const QVariantList& values = {}) {
        // where is appended as given, so it must begin with a space and WHERE; values binds its
        // placeholders.
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table + where, values).toLongLong();
    }
};
