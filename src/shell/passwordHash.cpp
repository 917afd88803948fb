/*
 * Hashes and checks passwords in libsodium's Argon2id string format, which keeps the salt and cost
 * parameters inside the returned text. Both functions initialise the library on first use.
 */
#include "shell/passwordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace tavo::shell {
namespace {

void initSodium() {
  // The static runs sodium_init once; if that failed, every later call throws as well.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

}  // namespace

QString hashPassword(const QString& password) {
  initSodium();
  const QByteArray utf8 = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hash failed (out of memory)");
  // libsodium's hash string is plain ASCII, so Latin-1 converts it without loss.
  return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password) {
  initSodium();
  const QByteArray hash = storedHash.toLatin1();
  // Anything that is not an Argon2id string, or is too long to fit crypto_pwhash_STRBYTES with its
  // terminating NUL, fails without reaching libsodium.
  if (!hash.startsWith("$argon2id$") || hash.size() >= crypto_pwhash_STRBYTES) return false;
  const QByteArray utf8 = password.toUtf8();
  return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

}  // namespace tavo::shell
