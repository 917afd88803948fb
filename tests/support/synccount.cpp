/*
 * Intercepts fsync and fdatasync. Each call records the file behind the descriptor, while counting
 * is on, and then forwards to the next definition that `dlsym(RTLD_NEXT)` finds.
 * startCountingSyncs empties the list and turns counting on, and syncedFiles copies the list out
 * under the same mutex.
 */
#include "synccount.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::atomic<bool> counting{false};
std::mutex recordsLock;
// A function-local static, so the list exists on the first sync call, whatever the order of static
// initialization.
std::vector<std::string>& records() {
  static std::vector<std::string> r;
  return r;
}

void record(int fd) {
  if (!counting.load()) return;
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  // readlink writes no terminating zero, so only `n` bytes are used, and one byte is kept spare.
  // When it fails, the entry is "fd N" instead of a path.
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  const std::lock_guard<std::mutex> lock(recordsLock);
  records().emplace_back(n > 0 ? std::string(target, size_t(n)) : std::string("fd ") + std::to_string(fd));
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  // Resolved once, on the first call. The initialization of a local static is thread-safe.
  static const auto real = next<int (*)(int)>("fsync");
  record(fd);
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  record(fd);
  return real(fd);
}

namespace tavo::test {

void startCountingSyncs() {
  {
    const std::lock_guard<std::mutex> lock(recordsLock);
    records().clear();
  }
  counting.store(true);
}

QStringList syncedFiles() {
  const std::lock_guard<std::mutex> lock(recordsLock);
  QStringList out;
  for (const std::string& r : records()) out << QFile::decodeName(QByteArray::fromStdString(r));
  return out;
}

}  // namespace tavo::test
