#pragma once
// Counts the disk syncs of this process: fsync and fdatasync are defined here, in the executable, so every
// library's calls (SQLite's, the workbook save's) come here first and go on to the C library. A binary
// that links this library must export its symbols (ENABLE_EXPORTS), or the libraries keep calling the C
// library directly.
#include <QStringList>

namespace tavo::test {

// Forgets what was counted and counts from now on.
void startCountingSyncs();
// The file of every sync since startCountingSyncs(), in call order, as /proc names its descriptor ("...
// (deleted)" for a file not yet named).
QStringList syncedFiles();

}  // namespace tavo::test
