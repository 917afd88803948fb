#pragma once
// The five recent-file entries of the quotation window's file menu (mRF(0) to mRF(4)) and their file
// Of.ini in the program folder.
#include <QString>
#include <QStringList>
#include <array>

namespace tavo::quotefile {

class RecentFiles {
 public:
  static constexpr int Size = 5;
  struct Entry {
    QString caption = QStringLiteral("noF");  // a hidden entry keeps its caption and still moves down
    bool visible = false;
    bool operator==(const Entry&) const = default;
  };

  // Of.ini in the program folder (an existing file is found whatever the case of its name).
  static QString iniPath();

  // Fills the entries from the lines of Of.ini, entry k from line k, each shown; the other entries are
  // hidden. A missing or unreadable file gives an empty list; empty lines and lines past the fifth are
  // passed over. A path listed twice stays twice until the next push.
  void load(const QString& path = iniPath());
  void loadLines(const QStringList& lines);

  // Puts path on top: its first entry with exactly that caption (shown or hidden, letter case counting),
  // or else the last entry, drops out and the entries above it move down; then a shown entry whose caption
  // a shown entry above it has already is hidden.
  void push(const QString& path);

  // The captions of the shown entries in index order: what Of.ini holds.
  QStringList visiblePaths() const;
  const std::array<Entry, Size>& entries() const { return entries_; }

  // Writes the shown captions to Of.ini whole (CP950, CR LF, atomically, owner-only). A path that CP950
  // cannot hold is left out: it cannot be stored in the file. Throws std::runtime_error when the file
  // cannot be written; the previous file then stays as it was.
  void save(const QString& path = iniPath()) const;

 private:
  std::array<Entry, Size> entries_;
};

}  // namespace tavo::quotefile
