// Fuzz target of the settings files of the program folder (Mdbpath.ini, auto.ini, Xp.ini, fastP.ini):
// the bytes are one file as anything could have left it. Each reader takes it; what it reads is written
// back and must read the same again; the print ranges read from it go through the range check of every
// print, and a range the check passes must address cells of the sheet. Refused writes (a character Big5
// cannot hold) are std::runtime_errors; anything else (a crash, a sanitizer report, another exception, a
// changed value after writing, a passed range outside the sheet) is a finding.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "excelprint/rangecheck.h"
#include "platform/text/settingsfile.h"
#include "shell/core/settings.h"

using namespace tavo;

namespace {

const QString& folder() {
  static QTemporaryDir* dir = new QTemporaryDir;
  static const QString path = dir->path();
  return path;
}

void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) abort();
}

// What was read, written and read again, is what was read.
template <class Settings>
void roundTrip(const Settings& read, const QString& path) {
  try {
    read.write(path);
  } catch (const std::runtime_error&) {
    return;
  }
  if (!(Settings::read(path) == read)) abort();
}

void checkRanges(const shell::PrintRanges& ranges) {
  for (auto procedure : {excelprint::PrintProcedure::Quotation, excelprint::PrintProcedure::AreaPages,
                         excelprint::PrintProcedure::TypePages, excelprint::PrintProcedure::Continuous,
                         excelprint::PrintProcedure::AreaCoverNoTypes}) {
    for (bool fixedHeader : {false, true}) {
      if (!excelprint::checkPrintRanges(procedure, ranges, fixedHeader).isEmpty()) continue;
      // Passed: the output and footer rows of both sheets lie on the sheet, the footer below the output.
      for (const shell::SheetRanges* sheet : {&ranges.cover, &ranges.detail}) {
        const int top = excelprint::rangeRow(sheet->output.top);
        const int bottom = excelprint::rangeRow(sheet->footer.bottom);
        if (top < 1 || bottom > 1048576 || bottom - top >= 200) abort();
        if (excelprint::rangeRow(sheet->footer.top) <= excelprint::rangeRow(sheet->output.bottom)) abort();
        const int left = excelprint::rangeColumn(sheet->output.left);
        if (left < 1 || left > 26) abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = folder() + "/settings.ini";
  put(path, bytes);
  text::readSettingsLines(path);
  const auto folders = shell::Folders::read(path);
  const auto autoSave = shell::AutoSaveSettings::read(path);
  autoSave.minutes();
  const auto ranges = shell::PrintRanges::read(path);
  const auto fixed = shell::FixedHeader::read(path);
  checkRanges(ranges);
  roundTrip(folders, path);
  roundTrip(autoSave, path);
  roundTrip(ranges, path);
  roundTrip(fixed, path);
  return 0;
}
