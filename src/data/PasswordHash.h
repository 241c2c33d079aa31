#pragma once

#include <QString>

// Operator passwords are stored as one self-describing text:
//   scrypt$<N>$<r>$<p>$<salt base64>$<hash base64>
// A stored value in any other form is a clear password left by an older program; it is accepted once by
// plain equality, and the caller then replaces it with a hash.
namespace PasswordHash {

QString hash(const QString& password);

enum class Match { No, Yes, YesLegacyClear };
Match verify(const QString& password, const QString& stored);

bool isHashed(const QString& stored);

} // namespace PasswordHash
