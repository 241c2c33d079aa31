/*
 * Prepares a library statement on a raw SQLite connection and binds its values, returning it in a
 * handle that finalizes it; any failure throws DbError with SQLite's message.
 */
#include "library/SqliteStatement.h"

#include <sqlite3.h>

#include "data/Database.h"

SqliteStatement prepareSqlite(sqlite3* connection, const SqlStatement& statement) {
    // Declared to return SqliteStatement only so that "return fail();" compiles; it always throws.
    auto fail = [connection]() -> SqliteStatement {
        throw DbError(QString::fromUtf8(sqlite3_errmsg(connection)));
    };
    sqlite3_stmt* raw = nullptr;
    const QByteArray sql = statement.sql.toUtf8();
    if (sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        return fail();
    // Owned before binding, so a failed bind still finalizes the statement.
    SqliteStatement query(raw, sqlite3_finalize);
    for (int i = 0; i < statement.values.size(); ++i) {
        const QVariant& value = statement.values[i];
        int bound;
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            // SQLite numbers parameters from 1, so value i goes to i + 1; every non-integer value
            // is bound as text.
            bound = sqlite3_bind_int64(raw, i + 1, value.toLongLong());
        } else {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy text, which dies at the end of this iteration.
            bound = sqlite3_bind_text(raw, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK)
            return fail();
    }
    return query;
}
