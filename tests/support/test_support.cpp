#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tavo::test {
QString programFolder() { return qEnvironmentVariable("TAVO3_HOME"); }

QString writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  f.write(bytes);
  return QFileInfo(path).absoluteFilePath();
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}
}  // namespace tavo::test
