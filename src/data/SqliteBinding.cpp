/*
 * Binds a list of Qt values to a prepared SQLite statement by position, steps it once, then resets
 * it and clears its bindings, returning the first failing bind code or else the step's code.
 */
#include "data/SqliteBinding.h"

#include <QString>

#include <sqlite3.h>

#include <vector>

int runWithValues(sqlite3_stmt* statement, const QVariantList& values) {
    // The texts stay here until the statement is unbound, so SQLite need not copy them.
    std::vector<QByteArray> texts;
    // With every slot reserved up front, emplace_back never reallocates, so the buffers bound with
    // SQLITE_STATIC stay where the statement points.
    texts.reserve(size_t(values.size()));
    int result = SQLITE_OK;
    // Stops at the first failed bind; SQLite parameters count from 1, so value i goes to parameter
    // i + 1.
    for (int i = 0; i < values.size() && result == SQLITE_OK; ++i) {
        const QVariant& value = values[i];
        // A null QString binds as NULL, while an empty but non-null one falls through to text.
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
            result = sqlite3_bind_null(statement, i + 1);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            result = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            result = sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            const QByteArray& text = texts.emplace_back(value.toString().toUtf8());
            result = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_STATIC);
        }
    }
    if (result == SQLITE_OK)
        result = sqlite3_step(statement);
    // Reset and clear run whatever the result, while texts still lives, so no bound pointer
    // outlasts its buffer.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return result;
}
