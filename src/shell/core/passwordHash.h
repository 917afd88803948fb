#pragma once
// Stored passwords: salted Argon2id hashes, never the password itself.
#include <QString>

namespace tavo::shell {

// A new salted Argon2id hash of the password (the self-describing "$argon2id$..." text). Throws
// std::runtime_error when the hash cannot be computed (out of memory).
QString hashPassword(const QString& password);

// True when `password` is exactly the one `storedHash` was made from. A stored text that is no hash
// (empty, or a password stored in clear by something else) never matches.
bool verifyPassword(const QString& storedHash, const QString& password);

// Overwrites the characters of a typed password and empties the text, so that no copy stays behind in
// freed memory. A text still shared with another QString is only emptied: the other holder keeps it.
void wipePassword(QString& text);

// An empty text with room for any password typed into a box: the box then holds the characters in one
// buffer and never leaves copies behind by growing it.
QString roomForPassword();

}  // namespace tavo::shell
