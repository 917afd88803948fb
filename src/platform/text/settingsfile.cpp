#include "platform/text/settingsfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/text/text.h"

namespace tavo::text {

QString findFileNoCase(const QString& folder, const QString& name) {
  QDir dir(folder);
  const QString exact = dir.filePath(name);
  if (QFileInfo::exists(exact)) return exact;
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  return exact;
}

QStringList readSettingsLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString all = fromCp950(f.readAll());
  if (all.isEmpty()) return {};
  QStringList lines = all.split(u'\n');
  if (lines.last().isEmpty()) lines.removeLast();  // the final line end
  for (QString& line : lines)
    if (line.endsWith(u'\r')) line.chop(1);
  return lines;
}

QString settingsLine(const QStringList& lines, int index, const QString& fallback) {
  return index >= 0 && index < lines.size() ? lines.at(index) : fallback;
}

void writeFileAtomic(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (f.write(bytes) != bytes.size() || !f.commit())
    throw std::runtime_error("cannot write " + path.toStdString() + ": " + f.errorString().toStdString());
}

void writeSettingsLines(const QString& path, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += toCp950(line);
    bytes += "\r\n";
  }
  writeFileAtomic(path, bytes);
}

}  // namespace tavo::text
