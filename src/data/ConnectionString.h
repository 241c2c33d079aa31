#pragma once

#include <QString>

// A connection string in key=value form, for example
//   Provider=SQLite;Data Source=data/BKdata.mdb
//   Provider=PostgreSQL;Data Source=127.0.0.1;Port=5432;Initial Catalog=tax;User ID=tax;Password=secret
// Keys are matched without regard to case; a value that holds ';' or '=' or leading/trailing blanks is
// written in double quotes, with a double quote inside doubled. Unknown keys are kept and ignored.
struct ConnectionSpec {
    enum class Provider { SQLite, PostgreSQL };
    Provider provider = Provider::SQLite;
    QString dataSource; // SQLite: the file (relative to the program's directory); PostgreSQL: the host
    int port = 0;       // PostgreSQL only; 0 means the server's default
    QString database;   // PostgreSQL: Initial Catalog
    QString user;
    QString password;

    // Parses text; on failure returns false and sets error to a sentence naming the fault.
    static bool parse(const QString& text, ConnectionSpec& out, QString& error);
    QString toString() const;
    bool operator==(const ConnectionSpec&) const = default;
};
