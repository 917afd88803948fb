/*
 * Hashes and checks passwords with libsodium's Argon2id and wipes typed password text. Each entry
 * point makes sure the library is initialised first, and the UTF-8 bytes of a password are zeroed
 * when they go out of scope.
 */
#include "shell/core/passwordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace tavo::shell {
namespace {

void initSodium() {
  // The static runs sodium_init on the first call only; a failure is remembered and thrown again
  // on every later call.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium cannot be initialised");
}

// The UTF-8 bytes of a password, overwritten when they go.
class Utf8Password {
 public:
  explicit Utf8Password(const QString& password) : bytes_(password.toUtf8()) {}
  ~Utf8Password() { sodium_memzero(bytes_.data(), size_t(bytes_.size())); }
  Utf8Password(const Utf8Password&) = delete;
  Utf8Password& operator=(const Utf8Password&) = delete;
  const char* data() const { return bytes_.constData(); }
  quint64 size() const { return quint64(bytes_.size()); }

 private:
  QByteArray bytes_;
};

}  // namespace

void wipePassword(QString& text) {
  // needsDetach: shared, or static text that is not ours to write.
  if (!text.isEmpty() && !text.data_ptr().needsDetach())
    sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
  text.clear();
}

QString roomForPassword() {
  QString room;
  room.reserve(256);
  return room;
}

QString hashPassword(const QString& password) {
  initSodium();
  const Utf8Password utf8(password);
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, utf8.data(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hash failed (out of memory)");
  // The encoded hash is plain ASCII, so Latin-1 keeps it unchanged.
  return QString::fromLatin1(out);
}

bool verifyPassword(const QString& storedHash, const QString& password) {
  initSodium();
  const QByteArray hash = storedHash.toLatin1();
  // Text that is not an Argon2id string, or is too long to fit the library's fixed-size hash
  // buffer with its closing zero, is refused before any verification runs.
  if (!hash.startsWith("$argon2id$") || hash.size() >= crypto_pwhash_STRBYTES) return false;
  const Utf8Password utf8(password);
  return crypto_pwhash_str_verify(hash.constData(), utf8.data(), utf8.size()) == 0;
}

}  // namespace tavo::shell
