#pragma once

#include <QStringList>

#include <string_view>
#include <vector>

#include "library/LibrarySearch.h"

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;
typedef unsigned int Oid;

// A statement's rows from a PostgreSQL server through libpq, one row at a time as the server sends them
// (single-row mode): one query, one snapshot, and only the current row in memory. The statement is the
// library's own ("?" marks its values); values are sent bound, as text, results come as text. Whatever the
// server still has to send is read and dropped when the rows go, so the connection is ready for the next
// statement, also after an early stop or an error.
class PgRows {
public:
    // Sends statement. Throws DbError with the server's message.
    PgRows(PGconn* connection, const SqlStatement& statement);
    ~PgRows();
    PgRows(const PgRows&) = delete;
    PgRows& operator=(const PgRows&) = delete;

    // The columns' names and types as the server describes them.
    const QStringList& names() const { return names_; }
    const std::vector<Oid>& types() const { return types_; }

    // Moves to the next row; false after the last. Throws DbError.
    bool next();
    bool isNull(int column) const;
    // The current row's cell in the server's text form, valid until next().
    std::string_view text(int column) const;

private:
    // Takes the next result of the statement; true when it holds rows or is the last.
    void take();
    [[noreturn]] void fail();
    void finish();

    PGconn* connection_;
    bool mayCancel_ = false;     // no transaction block of the caller's would be spoilt by cancelling
    PGresult* result_ = nullptr; // the result that holds the current row
    int row_ = -1;               // the current row in result_
    bool last_ = false;          // result_ is the statement's last (the server has sent everything)
    QStringList names_;
    std::vector<Oid> types_;
};

// statement with "?" marks written as "$1", "$2", … (marks inside quotes stay as they are).
QString dollarPlaceholders(const QString& sql);
