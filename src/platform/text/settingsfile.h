#pragma once
// Small settings files of the program folder: CP950 text, one value per line, every line ended by CR LF,
// read and written whole.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cerrno>

namespace tavo::text {

// The path of `name` inside `folder`, matched without case ("Auto.ini" finds "auto.ini"); when no such file
// exists, folder + "/" + name.
QString findFileNoCase(const QString& folder, const QString& name);

// The lines of a settings file (CR LF or LF ends; a final line without end counts). A missing or unreadable
// file gives an empty list; callers fall back to the delivered defaults for absent lines.
QStringList readSettingsLines(const QString& path);
// Line `index` (0-based) or `fallback` when the file is shorter.
QString settingsLine(const QStringList& lines, int index, const QString& fallback = {});

// Writes the lines atomically (temporary file, then rename), each ended by CR LF, readable and writable by
// the owner only. Throws EncodingError for a character CP950 cannot hold and std::runtime_error when the
// file cannot be written; in both cases the previous file is left as it was.
void writeSettingsLines(const QString& path, const QStringList& lines);

// Writes bytes atomically with owner-only permissions: a temporary file beside the target, every byte
// written and flushed to the disk, then renamed over the target. Throws std::runtime_error naming the path
// and the system's reason on any failure, leaving the previous file byte for byte and no temporary file.
void writeFileAtomic(const QString& path, const QByteArray& bytes);

// Copies a file whole through writeFileAtomic (owner-only, all or nothing); throws std::runtime_error when
// the source cannot be read or the target written.
void copyFileAtomic(const QString& source, const QString& target);

// Test seam: while a ScopedWriteFault lives, writeFileAtomic fails the way a full disk, a failed flush or a
// failed rename does, so tests can prove a failed write loses nothing without filling a real disk.
struct WriteFault {
  enum class Stage { Write, Flush, Rename };
  Stage stage = Stage::Write;
  // Stage::Write: the bytes that still fit on the "disk", used up by every write while the fault lives.
  qint64 freeBytes = 0;
  int error = ENOSPC;  // the system's error number reported
  QString onlyName;    // when set, only files of this name (without case) fail
};

class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(WriteFault fault);
  ~ScopedWriteFault();
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

}  // namespace tavo::text
