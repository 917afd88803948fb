#pragma once
// Small settings files of the program folder: CP950 text, one value per line, every line ended by CR LF,
// read and written whole.
#include <QString>
#include <QStringList>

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

// Writes bytes atomically with owner-only permissions; throws std::runtime_error on failure, leaving the
// previous file untouched.
void writeFileAtomic(const QString& path, const QByteArray& bytes);

}  // namespace tavo::text
