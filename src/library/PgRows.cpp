#include "library/PgRows.h"

#include <libpq-fe.h>

#include "data/Database.h"

using namespace Qt::StringLiterals;

namespace {

QString serverMessage(const char* text) {
    return QString::fromUtf8(text).trimmed();
}

// A value the driver would bind as a null: nothing, or a null of its type.
bool boundNull(const QVariant& value) {
    return value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull());
}

} // namespace

QString dollarPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int marks = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again: the same to us
            out += c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++marks);
        } else {
            if (c == u'\'' || c == u'"')
                quote = c;
            out += c;
        }
    }
    return out;
}

PgRows::PgRows(PGconn* connection, const SqlStatement& statement) : connection_(connection) {
    // Rows of an earlier statement that nobody read would make the server refuse this one; the driver drops
    // them the same way before each statement of its own.
    while (PGresult* stale = PQgetResult(connection))
        PQclear(stale);
    // Cancelling inside a transaction block would spoil the block; outside one it only ends this statement.
    mayCancel_ = PQtransactionStatus(connection) == PQTRANS_IDLE;

    const QByteArray sql = dollarPlaceholders(statement.sql).toUtf8();
    const size_t count = static_cast<size_t>(statement.values.size());
    std::vector<QByteArray> texts(count);
    std::vector<const char*> values(count, nullptr);
    for (size_t i = 0; i < count; ++i) {
        const QVariant& value = statement.values[qsizetype(i)];
        if (!boundNull(value)) {
            texts[i] = value.toString().toUtf8();
            values[i] = texts[i].constData();
        }
    }
    if (!PQsendQueryParams(connection, sql.constData(), int(count), nullptr, values.data(), nullptr, nullptr,
                           0))
        throw DbError(serverMessage(PQerrorMessage(connection)));
    // Without single-row mode the rows come in one result, which is read the same way.
    PQsetSingleRowMode(connection);
    take();
    for (int i = 0; i < PQnfields(result_); ++i) {
        names_ << QString::fromUtf8(PQfname(result_, i));
        types_.push_back(PQftype(result_, i));
    }
}

PgRows::~PgRows() {
    finish();
}

void PgRows::take() {
    PQclear(result_);
    result_ = PQgetResult(connection_);
    row_ = -1;
    if (!result_) {
        // The statement's results end with a last result; none means another statement took them.
        last_ = true;
        throw DbError(u"读取列表时，连接上的另一条语句取走了它的结果"_s);
    }
    switch (PQresultStatus(result_)) {
    case PGRES_SINGLE_TUPLE:
        if (!types_.empty() && size_t(PQnfields(result_)) != types_.size())
            fail();
        return;
    case PGRES_TUPLES_OK:
        last_ = true;
        while (PGresult* after = PQgetResult(connection_)) // nothing for one statement; the end of it
            PQclear(after);
        return;
    default:
        fail();
    }
}

void PgRows::fail() {
    const char* text = result_ ? PQresultErrorMessage(result_) : "";
    QString message = serverMessage(*text ? text : PQerrorMessage(connection_));
    if (message.isEmpty())
        message = u"服务器返回了意外的结果"_s;
    PQclear(result_);
    result_ = nullptr;
    last_ = true;
    while (PGresult* rest = PQgetResult(connection_))
        PQclear(rest);
    throw DbError(message);
}

void PgRows::finish() {
    if (!last_ && mayCancel_) {
        // Stopped early: ask the server to stop sending rather than read the rest of a long listing.
        if (PGcancel* cancel = PQgetCancel(connection_)) {
            char error[256];
            PQcancel(cancel, error, int(sizeof error));
            PQfreeCancel(cancel);
        }
    }
    PQclear(result_);
    result_ = nullptr;
    while (PGresult* rest = PQgetResult(connection_))
        PQclear(rest);
    last_ = true;
}

bool PgRows::next() {
    if (!result_)
        return false;
    while (++row_ >= PQntuples(result_)) {
        if (last_) {
            row_ = PQntuples(result_);
            return false;
        }
        take();
    }
    return true;
}

bool PgRows::isNull(int column) const {
    return PQgetisnull(result_, row_, column) != 0;
}

std::string_view PgRows::text(int column) const {
    return std::string_view(PQgetvalue(result_, row_, column), size_t(PQgetlength(result_, row_, column)));
}
