/*
 * Reads and writes connection strings. splitPairs cuts the text into key/value pairs and honours
 * double-quoted values. ConnectionSpec::parse maps the known keys and their aliases onto a spec
 * and checks what each provider needs. toString writes a spec back, using quoted() to quote values
 * in the form splitPairs reads.
 */
#include "data/ConnectionString.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// Quotes only where a bare value would not read back: it holds ';', '=' or '"', or has blanks at
// either end that splitPairs would trim; pa"ss;1 becomes "pa""ss;1".
QString quoted(const QString& value) {
    const bool needsQuotes =
        value.contains(u';') || value.contains(u'=') || value.contains(u'"') || value != value.trimmed();
    if (!needsQuotes)
        return value;
    QString doubled = value;
    doubled.replace(u"\""_s, u"\"\""_s);
    return u'"' + doubled + u'"';
}

// Splits "k=v;k2="v;2"" into pairs; returns false on an unterminated quote or a part without '='.
bool splitPairs(const QString& text, QList<QPair<QString, QString>>& pairs, QString& error) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // Runs of ';' and blanks between pairs are skipped, so "a=1;;b=2;" gives two pairs and an
        // empty text gives none.
        while (i < n && (text[i] == u';' || text[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = text.indexOf(u'=', i);
        const qsizetype semi = text.indexOf(u';', i);
        // A ';' before the next '=' means this part has no '='; the error quotes the part up to
        // that ';'.
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            error =
                u"连接字符串格式错误：“%1”缺少“=”"_s.arg(text.mid(i, semi < 0 ? n - i : semi - i).trimmed());
            return false;
        }
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        // Only spaces are skipped here, not tabs, so a quote that follows a tab does not open a
        // quoted value.
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && text[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'"') {
                    // Inside quotes a doubled quote stands for one, so "a;""b""" gives a;"b" with
                    // its ';' kept.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed) {
                error = u"连接字符串格式错误：“%1”的值缺少结束引号"_s.arg(key);
                return false;
            }
            // After the closing quote, only blanks may come before the next ';' or the end.
            while (i < n && text[i] != u';') {
                if (!text[i].isSpace()) {
                    error = u"连接字符串格式错误：“%1”的引号后有多余内容"_s.arg(key);
                    return false;
                }
                ++i;
            }
        } else {
            const qsizetype end = text.indexOf(u';', i);
            // A bare value runs to the next ';' and is trimmed, so it can hold neither ';' nor
            // blanks at its ends.
            value = text.mid(i, (end < 0 ? n : end) - i).trimmed();
            i = end < 0 ? n : end;
        }
        pairs.append({key, value});
    }
    return true;
}

} // namespace

bool ConnectionSpec::parse(const QString& text, ConnectionSpec& out, QString& error) {
    QList<QPair<QString, QString>> pairs;
    if (!splitPairs(text, pairs, error))
        return false;
    ConnectionSpec link;
    QString provider;
    for (const auto& [key, value] : pairs) {
        // Keys are compared lower-cased. Unknown keys are passed over, and a key given twice keeps
        // its last value.
        const QString k = key.toLower();
        if (k == u"provider")
            provider = value;
        else if (k == u"data source" || k == u"host" || k == u"server")
            link.dataSource = value;
        else if (k == u"port") {
            bool ok = false;
            link.port = value.toInt(&ok);
            // A port must be a whole number from 1 to 65535; every Port pair is checked, even when
            // the provider is SQLite.
            if (!ok || link.port <= 0 || link.port > 65535) {
                error = u"连接字符串格式错误：端口“%1”无效"_s.arg(value);
                return false;
            }
        } else if (k == u"initial catalog" || k == u"database")
            link.database = value;
        else if (k == u"user id" || k == u"user" || k == u"uid")
            link.user = value;
        else if (k == u"password" || k == u"pwd")
            link.password = value;
    }
    // The provider is settled only after all pairs are read, so Provider may stand anywhere in the
    // text.
    if (provider.compare(u"SQLite"_s, Qt::CaseInsensitive) == 0)
        link.provider = Provider::SQLite;
    else if (provider.compare(u"PostgreSQL"_s, Qt::CaseInsensitive) == 0 ||
             provider.compare(u"PgSQL"_s, Qt::CaseInsensitive) == 0)
        link.provider = Provider::PostgreSQL;
    else if (provider.isEmpty()) {
        error = u"连接字符串缺少 Provider（SQLite 或 PostgreSQL）"_s;
        return false;
    } else {
        error = u"不支持的数据库类型 Provider=%1（可用：SQLite、PostgreSQL）"_s.arg(provider);
        return false;
    }
    if (link.dataSource.isEmpty()) {
        error = link.provider == Provider::SQLite ? u"连接字符串缺少数据库文件（Data Source）"_s
                                                  : u"连接字符串缺少服务器地址（Data Source）"_s;
        return false;
    }
    if (link.provider == Provider::PostgreSQL && link.database.isEmpty()) {
        error = u"连接字符串缺少数据库名（Initial Catalog）"_s;
        return false;
    }
    // out changes only on success; after any failure it keeps what it held.
    out = link;
    return true;
}

QString ConnectionSpec::toString() const {
    QStringList parts;
    // SQLite gets only Provider and Data Source, so a port, catalog, user or password in the spec
    // is dropped.
    if (provider == Provider::SQLite) {
        parts << u"Provider=SQLite"_s << u"Data Source="_s + quoted(dataSource);
        return parts.join(u';');
    }
    parts << u"Provider=PostgreSQL"_s << u"Data Source="_s + quoted(dataSource);
    // Port 0 and an empty user or password are left out, while Initial Catalog is always written
    // because parse requires it for PostgreSQL.
    if (port > 0)
        parts << u"Port="_s + QString::number(port);
    parts << u"Initial Catalog="_s + quoted(database);
    if (!user.isEmpty())
        parts << u"User ID="_s + quoted(user);
    if (!password.isEmpty())
        parts << u"Password="_s + quoted(password);
    return parts.join(u';');
}
