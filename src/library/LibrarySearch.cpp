#include "library/LibrarySearch.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>

#include "data/Database.h"

using namespace Qt::StringLiterals;

bool LibrarySearch::keep(qint64 id) {
    if (isAll() || std::find(keptIds.begin(), keptIds.end(), id) != keptIds.end())
        return false;
    keptIds.push_back(id);
    return true;
}

namespace LibrarySql {

QString escapeLike(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

namespace {

SqlStatement searchWhere(const LibrarySearch& search) {
    switch (search.by) {
    case LibrarySearch::By::All:
        return {};
    case LibrarySearch::By::Number:
        return {u" WHERE 发票号码 = ?"_s, {search.text}};
    case LibrarySearch::By::Name:
        if (!search.nameContains)
            return {u" WHERE 客户名称 = ?"_s, {search.text}};
        // The database's own LIKE (SQLite's ignores the case of ASCII letters, PostgreSQL's does not), with
        // the operator's text matched literally.
        return {u" WHERE 客户名称 LIKE ? ESCAPE '\\'"_s, {u"%"_s + escapeLike(search.text) + u"%"_s}};
    case LibrarySearch::By::Dates: {
        // Whole days: from the first day's midnight up to (not including) the midnight after the last day,
        // so an invoice made out on the last day at any time of day is listed.
        QStringList conditions;
        QVariantList values;
        if (search.from.isValid()) {
            conditions << u"开票日期 >= ?"_s;
            values << QDateTime(search.from, QTime(0, 0)).toString(SqlDateTimeFormat);
        }
        if (search.to.isValid()) {
            conditions << u"开票日期 < ?"_s;
            values << QDateTime(search.to.addDays(1), QTime(0, 0)).toString(SqlDateTimeFormat);
        }
        if (conditions.isEmpty())
            return {};
        return {u" WHERE "_s + conditions.join(u" AND "_s), values};
    }
    }
    return {};
}

} // namespace

SqlStatement where(const LibrarySearch& search) {
    SqlStatement filter = searchWhere(search);
    if (filter.sql.isEmpty() || search.keptIds.empty())
        return filter;
    // " WHERE condition" becomes " WHERE ((condition) OR ID IN (...))", whole, so that a further "AND"
    // narrows all of it.
    QStringList marks;
    for (const qint64 id : search.keptIds) {
        marks << u"?"_s;
        filter.values << id;
    }
    const QString condition = filter.sql.mid(QStringLiteral(" WHERE ").size());
    filter.sql = u" WHERE (("_s + condition + u") OR ID IN ("_s + marks.join(u", "_s) + u"))"_s;
    return filter;
}

SqlStatement listing(const Kind& kind, const LibrarySearch& search, const QString& columns) {
    SqlStatement filter = where(search);
    return {u"SELECT "_s + columns + u" FROM "_s + kind.table + filter.sql + u" ORDER BY ID"_s,
            filter.values};
}

SqlStatement figures(const Kind& kind, const LibrarySearch& search) {
    SqlStatement filter = where(search);
    return {u"SELECT ID, 发票号码, 金额合计 FROM "_s + kind.table + filter.sql + u" ORDER BY ID"_s,
            filter.values};
}

SqlStatement page(const Kind& kind, const LibrarySearch& search, std::optional<qint64> fromId,
                  std::optional<qint64> beforeId, int limit, const QString& columns) {
    SqlStatement filter = where(search);
    QString sql = u"SELECT "_s + columns + u" FROM "_s + kind.table + filter.sql;
    bool narrowed = !filter.sql.isEmpty();
    auto narrow = [&](const QString& condition, qint64 id) {
        sql += (narrowed ? u" AND "_s : u" WHERE "_s) + condition;
        filter.values << id;
        narrowed = true;
    };
    if (fromId)
        narrow(u"ID >= ?"_s, *fromId);
    if (beforeId)
        narrow(u"ID < ?"_s, *beforeId);
    sql += u" ORDER BY ID LIMIT ?"_s;
    filter.values << limit;
    return {sql, filter.values};
}

} // namespace LibrarySql
