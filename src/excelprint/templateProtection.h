#pragma once
// The delivered print templates are kept read-only on disk: no print writes a template (each fills a copy
// and saves it elsewhere), and a template left writable is easily overwritten by the spreadsheet program
// when the user saves the filled copy under its name.
#include <QString>
#include <QStringList>
#include <functional>

namespace tavo::excelprint {

// The template folders of the program folder, in the order they are treated.
inline constexpr const char* kTemplateFolders[] = {"PrintQ", "PrintS", "PrintC", "PrintNF", "Pother"};

// Takes the write permission bits off the regular file at `path`; false when they cannot be changed.
// Never follows a symbolic link.
using PermissionSetter = std::function<bool(const QString& path)>;
bool removeWritePermissions(const QString& path);

// Replaces the setter ProtectPrintTemplates uses (tests inject one that fails); an empty one restores
// removeWritePermissions. Returns the previous one.
PermissionSetter setPermissionSetter(PermissionSetter setter);

// Makes every regular, not hidden file directly inside the template folders of `programFolder` read-only.
// Subfolders are neither listed nor entered, symbolic links are left alone (their target may lie outside
// the program folder), a missing folder is skipped. Never throws: returns the files whose permissions
// could not be changed, as "<folder>/<file>", for the caller to name.
QStringList ProtectPrintTemplates(const QString& programFolder);

}  // namespace tavo::excelprint
