#pragma once
// Writing a saved workbook to disk: every byte is checked to have reached the file before it takes its
// name, a failure names the operating system's reason and leaves no temporary file, and an older file
// under the name stays as it was.
#include <QByteArray>
#include <QString>
#include <functional>

namespace tavo::workbook::detail {

// Failures the tests inject into these writes, as a full disk, a failing device or a slow disk would
// cause them.
struct WriteFaults {
  qint64 failAfterBytes = -1;          // writing fails for lack of space once this many bytes were written
  bool failAtFlush = false;            // flushing to the device reports an I/O error
  bool failAtRename = false;           // giving the file its name reports an I/O error
  std::function<void()> whileWriting;  // runs as the bytes go out (a slow disk)
};
// nullptr: no injected failures. The faults apply to every write until reset.
void setWriteFaults(const WriteFaults* faults);

// Makes the folder the prints are saved in when missing and keeps it the owner's alone. A folder that is
// a symbolic link is refused: prints would land wherever it points. Throws WorkbookError (Io).
void prepareOutputFolder(const QString& folder);
// Told as the bytes go out: bytes written of all.
using WriteProgress = std::function<void(qint64 done, qint64 total)>;
// Replaces (or creates) the file at path with bytes. Throws WorkbookError (Io) on failure.
void writeReplacing(const QString& path, const QByteArray& bytes, const WriteProgress& progress = {});
// Writes bytes to the first of candidate(1), candidate(2), ... that does not exist yet, never replacing
// a file; candidate returns "" when there are no more names. Returns the path written. Throws
// WorkbookError (Io) on failure.
QString writeNew(const QString& folder, const std::function<QString(int)>& candidate, const QByteArray& bytes,
                 const WriteProgress& progress = {});

}  // namespace tavo::workbook::detail
