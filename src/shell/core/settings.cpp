/*
 * Reads and writes the line-based settings files (folders, autosave, print ranges, fixed header)
 * and the company row of the main database.
 */
#include "shell/core/settings.h"

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/text/paths.h"
#include "platform/text/settingsfile.h"
#include "platform/text/text.h"

using namespace tavo::text;

namespace tavo::shell {

QString settingsPath(const char* fileName) {
  return findFileNoCase(programFolder(), QString::fromLatin1(fileName));
}

Folders Folders::defaults() {
  const QString folder = programFolder();
  return {folder, folder, folder};
}

Folders Folders::read(const QString& path) {
  const QStringList lines = readSettingsLines(path);
  const QString folder = programFolder();
  auto line = [&](int index) {
    const QString text = settingsLine(lines, index);
    // An empty or missing line stands for the program folder, so a blank file points all three
    // folders there.
    return text.isEmpty() ? folder : text;
  };
  return {line(0), line(1), line(2)};
}

void Folders::write(const QString& path) const {
  const QString folder = programFolder();
  // The program folder is written as an empty line only when fitsCp950 rejects its path; when read
  // back, that empty line becomes the program folder again.
  auto line = [&](const QString& text) { return text == folder && !fitsCp950(text) ? QString() : text; };
  writeSettingsLines(path, {line(database), line(templates), line(saves)});
}

AutoSaveSettings AutoSaveSettings::read(const QString& path) {
  const QStringList lines = readSettingsLines(path);
  AutoSaveSettings s;
  // A missing line keeps the default of a fresh AutoSaveSettings; on becomes true only for a line
  // that is exactly "1".
  s.on = settingsLine(lines, 0, s.on ? "1" : "0") == "1";
  s.interval = settingsLine(lines, 1, s.interval);
  return s;
}

void AutoSaveSettings::write(const QString& path) const {
  writeSettingsLines(path, {on ? "1" : "0", interval});
}

int AutoSaveSettings::minutes() const { return toInt16(readNumber(interval)); }

QStringList PrintRanges::lines() const {
  QStringList out;
  for (const SheetRanges* sheet : {&cover, &detail})
    for (const CellRange* r : {&sheet->header, &sheet->placeholders, &sheet->output, &sheet->footer})
      out << r->left << r->top << r->right << r->bottom;
  return out;
}

PrintRanges PrintRanges::fromLines(const QStringList& lines) {
  PrintRanges p;
  // A file with fewer than kLineCount lines leaves every range at its default. The lines run cover
  // then detail, each sheet as header, placeholders, output and footer, with four lines each: the
  // order lines() writes.
  if (lines.size() < kLineCount) return p;
  int i = 0;
  for (SheetRanges* sheet : {&p.cover, &p.detail})
    for (CellRange* r : {&sheet->header, &sheet->placeholders, &sheet->output, &sheet->footer}) {
      r->left = lines.at(i++);
      r->top = lines.at(i++);
      r->right = lines.at(i++);
      r->bottom = lines.at(i++);
    }
  return p;
}

PrintRanges PrintRanges::read(const QString& path) { return fromLines(readSettingsLines(path)); }

void PrintRanges::write(const QString& path) const { writeSettingsLines(path, lines()); }

FixedHeader FixedHeader::read(const QString& path) {
  // Only the first character counts: "1" or "10" switch it on, anything else off.
  return {settingsLine(readSettingsLines(path), 0).startsWith(u'1')};
}

void FixedHeader::write(const QString& path) const { writeSettingsLines(path, {on ? "1" : "0"}); }

Company Company::read(db::Database& db) {
  auto rs = db.openRecordset(QStringLiteral("company"), {}, db::RecordsetType::Snapshot);
  if (rs.eof()) return {};
  return {rs.text(0), rs.text(1), rs.text(2), rs.text(3), rs.text(4), rs.text(5)};
}

void Company::write(db::Database& db) const {
  auto rs = db.openRecordset(QStringLiteral("company"));
  // The first company row is changed, or one is added when the table is empty; the six fields go
  // to columns 0 to 5 in the order read() takes them.
  if (rs.eof())
    rs.addNew();
  else
    rs.edit();
  const QString fields[] = {name, address, telephone, fax, taxNumber, email};
  for (int i = 0; i < 6; ++i) rs.setValue(i, fields[i]);
  rs.update();
}

}  // namespace tavo::shell
