#pragma once
// A program folder of its own for one test, with delivered data of its own, and what it then holds.
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include "shell/core/session.h"
#include "test_support.h"

namespace tavo::test {

// Points the program folder at a folder of its own for one test.
class OwnProgramFolder {
 public:
  // Delivered data of its own as well, so every kind of delivered file is there to copy.
  OwnProgramFolder() : saved_(qgetenv("TAVO3_HOME")) {
    const QString data = dir_.path() + "/delivered";
    for (const char* file : {"PrintQ/報價單.xlsx", "PrintC/成本.xlsx", "PrintS/統計.xlsx",
                             "PrintNF/無框.xlsx", "reports/fp.rpt", "reports/pb.rpt"})
      writeFile(data + "/" + QString::fromUtf8(file), QByteArray(3000, 'x'));
    qputenv("TAVO3_DATA", data.toUtf8());
    qputenv("TAVO3_HOME", folder().toUtf8());
  }
  ~OwnProgramFolder() {
    qunsetenv("TAVO3_DATA");
    qputenv("TAVO3_HOME", saved_);
  }
  QString root() const { return dir_.path(); }
  QString folder() const { return dir_.path() + QStringLiteral("/程式"); }

 private:
  QTemporaryDir dir_;
  QByteArray saved_;
  tavo::shell::SessionGuard session_;
};

// Every entry under root, folders included, relative to it.
inline QStringList everything(const QString& root) {
  QStringList found;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) found << QDir(root).relativeFilePath(it.next());
  found.sort();
  return found;
}

}  // namespace tavo::test
