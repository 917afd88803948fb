#pragma once
// The state every window of the program shares for the whole run, under the names the routines use.
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace tavo::db {
class Database;
}

namespace mdM {

inline QString DbFolder;             // folder of tavo3.mdb; line 1 of Mdbpath.ini
inline QString PrintTemplateFolder;  // folder of the quotation templates; line 2
inline QString SaveFolder;           // folder quotations are opened from and saved to; line 3
inline std::shared_ptr<tavo::db::Database> MainDatabase;

inline bool AutoSaveOn = false;
inline int AutoSaveMinutes = 0;

inline QString QuoteCusName;
inline QString QuoteCusAddress;
inline QString QuoteCusTel;
inline QString QuoteCusFax;
inline QString QuoteCusContact;
inline QString QuoteProjectName;
inline QString QuoteDateText;
inline QString QuoteSales;
inline QString QuoteNumber;
inline bool CusPickMode = false;
inline bool CusPicked = false;

inline QString LoginChineseName;
inline QString LoginEnglishName;
inline QString LoginPassword;  // only while a routine needs it; cleared after the check that used it
inline int UserRights = 0;
inline QString SuperPassword;  // likewise never kept past the check

// 1-based as the print routines number them: PrintRanges[1] .. PrintRanges[32]; [0] is unused.
inline std::array<QString, 33> PrintRanges;
inline bool FixedHeader = false;

inline int PrintSource = 0;
inline QString LastSearchText;

// Sets AutoSaveOn and AutoSaveMinutes from auto.ini; a line the file lacks reads as the delivered one.
void ReadAutoSaveSettings();
// Fills PrintRanges from Xp.ini and FixedHeader from fastP.ini; absent lines take the delivered defaults.
void LoadPrintRanges();

// The delivered contents of the settings files, used on first start and for lines a file lacks.
QStringList defaultPrintRanges();
QStringList defaultAutoSaveLines();

}  // namespace mdM

namespace mdEng {
inline QString EditListKind;  // "k" categories, "t" work types
}

namespace mdPro {
inline QString LinkMode;  // "w" crews, "p" materials
inline QString SelectedVendor;
}  // namespace mdPro
