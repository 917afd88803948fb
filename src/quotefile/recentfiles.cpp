/*
 * Holds a fixed array of five menu entries. load fills the array from the settings lines. push
 * moves a path to the top and hides repeated captions. save writes back the shown captions that
 * CP950 can hold.
 */
#include "quotefile/recentfiles.h"

#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/text/text.h"

namespace tavo::quotefile {

QString RecentFiles::iniPath() {
  return text::findFileNoCase(text::programFolder(), QStringLiteral("Of.ini"));
}

void RecentFiles::load(const QString& path) { loadLines(text::readSettingsLines(path)); }

void RecentFiles::loadLines(const QStringList& lines) {
  // Every entry goes back to its default, hidden with caption "noF", so the entries after the
  // loaded lines stay hidden.
  entries_ = {};
  int k = 0;
  for (const QString& line : lines) {
    if (k == Size) break;
    if (line.isEmpty()) continue;  // no file has an empty path
    entries_[k++] = Entry{line, true};
  }
}

void RecentFiles::push(const QString& path) {
  // With no matching caption the last entry is the one dropped: pushing a new path moves entries 0
  // to 3 down to 1 to 4 and the old entry 4 is lost.
  int k = Size - 1;
  for (int i = 0; i < Size; ++i)
    if (entries_[i].caption == path) {
      k = i;
      break;
    }
  for (int j = k; j >= 1; --j) entries_[j] = entries_[j - 1];
  entries_[0] = Entry{path, true};
  // Walking up from the bottom, an entry is hidden only when a shown entry above it has the same
  // caption, so the topmost copy stays shown.
  for (int i = Size - 1; i >= 1; --i) {
    if (!entries_[i].visible) continue;
    for (int j = 0; j < i; ++j)
      if (entries_[j].visible && entries_[j].caption == entries_[i].caption) {
        entries_[i].visible = false;
        break;
      }
  }
}

QStringList RecentFiles::visiblePaths() const {
  QStringList paths;
  for (const Entry& e : entries_)
    if (e.visible) paths << e.caption;
  return paths;
}

void RecentFiles::save(const QString& path) const {
  QStringList lines;
  for (const QString& p : visiblePaths())
    if (text::fitsCp950(p)) lines << p;
  text::writeSettingsLines(path, lines);
}

}  // namespace tavo::quotefile
