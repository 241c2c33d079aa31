#include "data/SqliteBinding.h"

#include <QString>

#include <sqlite3.h>

int bindAsDriverDoes(sqlite3_stmt* statement, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& value = values[i];
        int bound;
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())) {
            bound = sqlite3_bind_null(statement, i + 1);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
            bound = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            bound = sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            const QByteArray text = value.toString().toUtf8();
            bound = sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        if (bound != SQLITE_OK)
            return bound;
    }
    return SQLITE_OK;
}
