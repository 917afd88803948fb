// The file commands of the quotation window: new, open (dialog and recent entries), save, save as, the
// timed autosave and the recent-file entries, over the .tvo reader and writer of the quotation files.
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>

#include "library/data/quotationlookups.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/quotetree.h"
#include "quotation/frmQ.h"
#include "quotefile/autosave.h"
#include "quotefile/quotationfile.h"
#include "quotefile/recentfiles.h"
#include "shell/core/helpers.h"
#include "shell/core/session.h"

namespace tavo::quotation {

using namespace tavo::ui;
using quotefile::QuotationFileData;

namespace {

const QString kCaption = QStringLiteral("報價系統");
const QString kFilter = QStringLiteral("所有檔案 (*.*)|*.*|禾嵐工坊 檔案(*.tvo)|*.tvo|文字檔(*.txt)|*.txt");

FileDialogRequest quotationDialog(const QString& folder, const QString& fileName) {
  FileDialogRequest r;
  r.folder = folder;
  r.filters = parseFileFilter(kFilter);
  r.filterIndex = 2;
  r.fileName = fileName;
  // A name typed without an extension is a quotation file whatever type is chosen: the dialog adds the
  // extension before it checks the name, so a save over an existing quotation always asks.
  r.defaultSuffix = QStringLiteral("tvo");
  return r;
}

// The save dialog at the open file's folder and name; a quotation without a file starts in the save
// folder with no name.
FileDialogRequest dialogAtFile(const QString& filePath) {
  if (filePath.isEmpty()) return quotationDialog(tavo::shell::session().folders.saves, QString());
  const QFileInfo info(filePath);
  return quotationDialog(info.path(), info.fileName());
}

// A name typed without an extension is saved as a quotation file.
QString withExtension(const QString& path) {
  return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".tvo") : path;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// File data

QuotationFileData frmQ::fileData() {
  selectRoot();
  return document().toFileData();
}

// ---------------------------------------------------------------------------------------------------
// Saving

namespace {
// Writes the file; on failure shows "存檔錯誤" with number and description and returns false. The write is
// atomic, so a failed save leaves the previous file as it was.
bool writeOrReport(const QString& path, const QuotationFileData& data) {
  try {
    quotefile::saveQuotationFile(path, data);
    return true;
  } catch (const quotefile::SaveError& e) {
    msgBox(quotefile::saveErrorMessage(e), Buttons::OK, Icon::None, kApplicationTitle);
    return false;
  }
}

// New and Open ask before a quotation with lines is replaced: Cancel, or a Yes whose save does not
// happen, keeps it open (false); No lets it go unsaved.
bool mayReplaceQuotation(frmQ& w) {
  if (!w.document().hasLines()) return true;
  const Answer a =
      msgBox(QStringLiteral("是否存檔?"), Buttons::YesNoCancel, Icon::Question, kApplicationTitle);
  if (a == Answer::Cancel) return false;
  return a != Answer::Yes || w.SaveQuotationAs();
}
}  // namespace

// Writes the quotation to the path the save dialog returned; only a successful save moves the window
// (caption, current path, recent files) to it.
bool frmQ::saveChosenFile(const QString& chosen) {
  const QString path = withExtension(chosen);
  if (!writeOrReport(path, fileData())) return false;
  document().setFilePath(path);
  setWindowTitle(kCaption + QStringLiteral(" - ") + path);
  PushRecentFile(path);
  return true;
}

bool frmQ::SaveQuotationAs(bool startAtOpenFile) {
  const std::optional<QString> chosen =
      dialogs().saveFile(dialogAtFile(startAtOpenFile ? CurrentFilePath() : QString()));
  if (!chosen) {
    msgBox(QStringLiteral("取消另存檔案"), Buttons::OK, Icon::None, kApplicationTitle);
    return false;
  }
  return saveChosenFile(*chosen);
}

bool frmQ::SaveQuotation() {
  const std::optional<QString> chosen = dialogs().saveFile(dialogAtFile(CurrentFilePath()));
  if (!chosen) {
    msgBox(QStringLiteral("取消存檔"), Buttons::OK, Icon::None, kApplicationTitle);
    return false;
  }
  return saveChosenFile(*chosen);
}

void frmQ::WriteAutosave() {
  try {
    // Taken on a copy: the user stays on the node and the lines being edited.
    quotefile::writeAutosave(document().fileDataWithoutSwitch());
  } catch (const quotefile::SaveError& e) {
    msgBox(quotefile::saveErrorMessage(e), Buttons::OK, Icon::None, kApplicationTitle);
  }
}

void frmQ::showAutosaveStatus(const QString& text) {
  if (!lbAutosaveStatus) {
    if (text.isEmpty()) return;
    lbAutosaveStatus = new QLabel(this);
    lbAutosaveStatus->setObjectName(QStringLiteral("lbAutosaveStatus"));
    statusBar()->addWidget(lbAutosaveStatus, 1);
  }
  lbAutosaveStatus->setText(text);
  if (statusBar()->isVisibleTo(this) == text.isEmpty()) {
    statusBar()->setVisible(!text.isEmpty());
    // The status bar takes its strip from the client area, whose controls are laid out again above it.
    if (layout()) layout()->activate();
    Form_Resize();
  }
}

void frmQ::PushRecentFile(const QString& path) {
  recent_->push(path);
  showRecentEntries();
  writeRecentFiles();
}

void frmQ::writeRecentFiles() {
  try {
    recent_->save();
  } catch (const std::exception& e) {
    msgBox(QStringLiteral("無法寫入最近開啟的檔案清單 Of.ini\r\n") + QString::fromUtf8(e.what()), Buttons::OK,
           Icon::Exclamation, kApplicationTitle);
  }
}

void frmQ::showRecentEntries() {
  const auto& entries = recent_->entries();
  for (int k = 0; k < quotefile::RecentFiles::Size; ++k) {
    QString caption = entries[k].caption;
    mRF[k]->setText(caption.replace(u'&', QStringLiteral("&&")));
    mRF[k]->setData(entries[k].caption);
    mRF[k]->setVisible(entries[k].visible);
  }
}

// ---------------------------------------------------------------------------------------------------
// New, open, close

void frmQ::resetToNewQuotation() {
  setWindowTitle(kCaption + QStringLiteral(" - 新報價單"));
  HideCellEditors();
  // The previous customer's telephone, fax and contact must not print on the new quotation.
  QuotationHeader h;
  h.customerName = QStringLiteral("新客戶");
  h.caseName = cbEcn->count() > 0 ? cbEcn->itemText(0) : QString();
  h.category = document().header().category;
  h.quoteDate = quoteDateText(today());
  h.quoteNumber = quoteNumberFor(h.quoteDate);
  document().newQuotation(h);
  setNoAreaLevel(false);
  rebuildTreeWidget();
  selectRoot();
}

void frmQ::NewQuotation() {
  autosave_->restart();
  selectRoot();
  if (!mayReplaceQuotation(*this)) return;
  resetToNewQuotation();
}

void frmQ::OpenRecentFile(int index) {
  if (index < 0 || index >= quotefile::RecentFiles::Size) return;
  workspace().OpenRecent = true;
  recentPath_ = recent_->entries()[index].caption;
  OpenQuotationFile();
}

void frmQ::OpenQuotationFile() {
  struct Done {
    frmQ* w;
    ~Done() {
      w->document().setLoadingFile(false);
      w->workspace().OpenRecent = false;
      w->recentPath_.clear();
    }
  } done{this};
  autosave_->restart();
  document().setLoadingFile(true);
  selectRoot();
  if (!mayReplaceQuotation(*this)) return;

  QString path;
  if (OpenRecent()) {
    path = recentPath_;
  } else {
    const std::optional<QString> chosen =
        dialogs().openFile(quotationDialog(tavo::shell::session().folders.saves, QString()));
    if (!chosen) {
      msgBox(QStringLiteral("取消開啟檔案"), Buttons::OK, Icon::None, kApplicationTitle);
      return;
    }
    path = *chosen;
  }
  if (!QFileInfo(path).isFile()) {
    msgBox(QStringLiteral("檔案不存在"), Buttons::OK, Icon::Critical, kApplicationTitle);
    return;
  }

  // The file is read whole before anything of the window changes: a file that cannot be read leaves the
  // quotation on view as it was, under its own name.
  quotefile::ReadResult read = quotefile::readQuotationFile(path);
  if (read.error == quotefile::ReadError::FileMissing) {
    msgBox(QStringLiteral("檔案不存在"), Buttons::OK, Icon::Critical, kApplicationTitle);
    return;
  }
  HideCellEditors();
  // The message names the file and why it was refused (the line, and the path of a tree that cannot be
  // built), so that its owner can repair it.
  QString reason = read.errorText;
  if (!read.ok() || !document().fromFileData(read.data, &reason)) {
    msgBox(QStringLiteral("開啟檔案錯誤\r\n") + path + QStringLiteral("\r\n") + reason, Buttons::OK,
           Icon::Critical, QStringLiteral("TavoIII"));
    return;
  }
  read = {};  // the document holds the quotation now; a big file's rows are not kept twice
  document().setFilePath(path);
  setWindowTitle(kCaption + QStringLiteral(" - ") + path);
  setNoAreaLevel(model().NoAreaLevel);
  rebuildTreeWidget();
  selectRoot();
  lookUpCustomer();
  PushRecentFile(path);
}

void frmQ::lookUpCustomer() {
  // The previous customer's values never stay beside a quotation of another customer.
  QuotationHeader h = document().header();
  h.customerTel.clear();
  h.customerFax.clear();
  h.customerContact.clear();
  document().setHeader(h);
  const std::shared_ptr<tavo::db::Database> db = tavo::shell::session().mainDatabase;
  if (!db) return;
  try {
    const std::optional<tavo::library::CustomerContact> found =
        tavo::library::findCustomer(*db, h.customerName);
    if (!found) return;
    h.customerTel = tavo::shell::PairForDisplay(found->telephone);
    h.customerFax = tavo::shell::PairForDisplay(found->fax);
    h.customerContact = found->contact;
    document().setHeader(h);
  } catch (const tavo::db::DbError& e) {
    msgBox(e.numberAndDescription(), Buttons::OK, Icon::Exclamation, kApplicationTitle);
  }
}

void frmQ::CloseQuotationWindow() { close(); }

}  // namespace tavo::quotation
