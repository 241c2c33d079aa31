/*
 * Hashes operator passwords with OpenSSL's scrypt into the header's self-describing text, and
 * checks a password against such a text or against a clear one. hash draws a fresh 16-byte salt on
 * every call and uses the default cost. verify reads the cost and salt back out of the stored
 * text, so a value written with other parameters still verifies.
 */
#include "data/PasswordHash.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace PasswordHash {

namespace {
constexpr quint64 DefaultN = 16384;
constexpr quint64 DefaultR = 8;
constexpr quint64 DefaultP = 1;
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

QByteArray derive(const QString& password, const QByteArray& salt, quint64 n, quint64 r, quint64 p) {
    const QByteArray pass = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    // The memory limit is derived from the parameters themselves. For N=16384, r=8, p=1 it is
    // 128·8·16387 + 1048576 = 17,828,864 bytes.
    const quint64 maxMem = 128 * r * (n + p + 2) + 1024 * 1024;
    if (EVP_PBE_scrypt(pass.constData(), static_cast<size_t>(pass.size()),
                       reinterpret_cast<const unsigned char*>(salt.constData()),
                       static_cast<size_t>(salt.size()), n, r, p, maxMem,
                       reinterpret_cast<unsigned char*>(out.data()), static_cast<size_t>(out.size())) != 1)
        throw std::runtime_error("scrypt failed");
    return out;
}
} // namespace

bool isHashed(const QString& stored) {
    return stored.startsWith(u"scrypt$"_s);
}

QString hash(const QString& password) {
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes) != 1)
        throw std::runtime_error("no random bytes for a salt");
    const QByteArray digest = derive(password, salt, DefaultN, DefaultR, DefaultP);
    return u"scrypt$%1$%2$%3$%4$%5"_s.arg(DefaultN).arg(DefaultR).arg(DefaultP).arg(
        QString::fromLatin1(salt.toBase64()), QString::fromLatin1(digest.toBase64()));
}

Match verify(const QString& password, const QString& stored) {
    if (!isHashed(stored))
        return password == stored ? Match::YesLegacyClear : Match::No;
    const QStringList parts = stored.split(u'$');
    // Base64 never contains '$', so a well-formed value splits into exactly six parts: tag, N, r,
    // p, salt and hash.
    if (parts.size() != 6)
        return Match::No;
    bool okN = false, okR = false, okP = false;
    const quint64 n = parts[1].toULongLong(&okN), r = parts[2].toULongLong(&okR),
                  p = parts[3].toULongLong(&okP);
    // The bounds keep a stored value from asking for an unbounded cost. At the top of the range,
    // N=2^20 with r=32 already needs about 128·32·2^20 bytes, which is 4 GiB.
    if (!okN || !okR || !okP || n < 2 || n > (1u << 20) || r == 0 || r > 32 || p == 0 || p > 16)
        return Match::No;
    const QByteArray salt = QByteArray::fromBase64(parts[4].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[5].toLatin1());
    if (expected.size() != HashBytes)
        return Match::No;
    QByteArray actual;
    try {
        actual = derive(password, salt, n, r, p);
    } catch (const std::exception&) {
        return Match::No;
    }
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(actual.constData(), expected.constData(), HashBytes) == 0 ? Match::Yes : Match::No;
}

} // namespace PasswordHash
