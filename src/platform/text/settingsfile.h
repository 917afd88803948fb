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

// How a save treats a path that is a symbolic link.
enum class LinkPolicy {
  // Files of the program folder: a link is refused, whatever it points to, since a link planted there
  // would have the save overwrite the file it names.
  Refuse,
  // A file the user picked: written through to the file the link names when the link and that file are
  // both the user's own; refused otherwise.
  FollowOwn,
};

// Writes bytes atomically with owner-only permissions: a new file in the target's folder (unnamed where the
// file system allows, else a hidden ".tavo3-XXXXXX.part"), every byte written and flushed to the disk,
// then renamed over the target. Throws std::runtime_error naming the path and the system's reason on any
// failure or refused link, leaving the previous file byte for byte and no temporary file.
void writeFileAtomic(const QString& path, const QByteArray& bytes, LinkPolicy links = LinkPolicy::Refuse);

// The reason given when a file of the program folder is refused for being a symbolic link.
QString linkRefusedMessage(const QString& path);

// A new file being written in a folder before it takes its name: unnamed (O_TMPFILE) where the file system
// allows, else a hidden ".tavo3-XXXXXX.part" that stays locked while this object lives, so no start takes
// it for a leftover. Owner-only. Removed unless it was given its name. Opening it first removes the
// folder's stale temporaries (removeStaleTemporaries).
class PendingFile {
 public:
  explicit PendingFile(const QString& folder);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // The system's error number when the file could not be made, else 0.
  int error() const { return error_; }
  int fd() const { return fd_; }
  // Gives the written file the name `target`, replacing a file of that name: 0 or the error number.
  int replace(const QString& target);
  // Gives it the name `target` only when no file has it: 0, EEXIST when taken, or another error number.
  int createNew(const QString& target);

 private:
  void close();
  QByteArray folder_;
  QByteArray temp_;  // the hidden name while it has one
  int fd_ = -1;
  int error_ = 0;
  bool unnamed_ = false;
};

// Removes the stale temporaries this program left in `folder` when a save was killed: regular files of the
// user's own named ".tavo3-XXXXXX.part", unchanged for a minute and held by no save. Anything else,
// links and look-alike names included, is left alone.
void removeStaleTemporaries(const QString& folder);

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
