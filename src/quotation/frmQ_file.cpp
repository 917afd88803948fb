// The file commands of the quotation window: new, open (dialog and recent entries), save, save as, the
// timed autosave and the recent-file entries, over the .tvo reader and writer of the quotation files.
#include <QFileInfo>

#include "library/quotationlookups.h"
#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/quotetree.h"
#include "quotation/frmQ.h"
#include "quotation/pageEnd.h"
#include "quotefile/autosave.h"
#include "quotefile/quotationfile.h"
#include "quotefile/recentfiles.h"
#include "shell/helpers.h"
#include "shell/session.h"

namespace tavo::quotation {

using namespace tavo::ui;
using quotefile::QuotationFileData;

namespace {

const QString kCaption = QStringLiteral("報價系統");
const QString kFilter =
    QStringLiteral("All Files (*.*)|*.*|禾嵐工坊 檔案(*.tvo)|*.tvo|Text Files(*.txt)|*.txt");

FileDialogRequest quotationDialog(const QString& folder, const QString& fileName) {
  FileDialogRequest r;
  r.folder = folder;
  r.filters = parseFileFilter(kFilter);
  r.filterIndex = 2;
  r.fileName = fileName;
  return r;
}

// A name typed without an extension is saved as a quotation file.
QString withExtension(const QString& path) {
  return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".tvo") : path;
}

void setCheckValue(QCheckBox* box, int value) {
  box->setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

// The part of the file data that comes from the model: the tree's leaves and the line store, with the
// root shown (so the store holds every edit).
void fillFromModel(QuotationFileData& d, const QuotationModel& m) {
  d.noAreaLevel = m.NoAreaLevel;
  d.leafPaths = m.tree().leafPaths();
  for (const QuoteLine& line : m.store().rows()) {
    quotefile::FileRow row;
    for (int col = ColPath; col <= ColWork; ++col) row[col - 1] = line.cell(col);
    d.rows.append(row);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// File data

void frmQ::fillFromBoxes(QuotationFileData& d) const {
  d.customerName = txtCn->text();
  d.caseName = cbEcn->currentText();
  d.salesperson = cbSal->currentText();
  d.category = cbK->currentText();
  d.quoteNumber = txtNo->text();
  d.siteAddress = txtAddr->text();
  d.quoteDate = txtQD->text();
  for (int i = 0; i < quotefile::NoteCount; ++i) d.notes[i] = cbPe[i]->currentText();
  d.designFee = {tD->text(), Dop1->isChecked(), txtDp->text(), txtdx->text(), txtDt->text()};
  d.supervisionFee = {tL->text(), Lop1->isChecked(), txtLp->text(), txtlx->text(), txtLt->text()};
  d.tax = {lbNtax->text(), cbTax->currentText(), lbTax->text(),
           lbHtax->text(), txtOff->text(),       lbApr->text()};
  d.checks = {checkValue(ckD), checkValue(ckL), checkValue(ckTax)};
}

QuotationFileData frmQ::fileData() {
  selectRoot();
  QuotationFileData d;
  fillFromModel(d, model());
  fillFromBoxes(d);
  return d;
}

QuotationFileData frmQ::fileDataWithoutSwitch() const {
  // The flush runs on a copy of the model: the user stays on the node and the lines being edited.
  QuotationModel copy = model();
  copy.SwitchNodeView(QuoteTree::RootKey);
  QuotationFileData d;
  fillFromModel(d, copy);
  fillFromBoxes(d);
  return d;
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
  if (!w.quotationHasLines()) return true;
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
  CurrentFilePath = path;
  setWindowTitle(kCaption + QStringLiteral("\t- ") + CurrentFilePath);
  PushRecentFile(path);
  return true;
}

bool frmQ::SaveQuotationAs() {
  const std::optional<QString> chosen =
      dialogs().saveFile(quotationDialog(tavo::shell::session().folders.saves, QString()));
  if (!chosen) {
    msgBox(QStringLiteral("取消另存檔案"), Buttons::OK, Icon::None, kApplicationTitle);
    return false;
  }
  return saveChosenFile(*chosen);
}

bool frmQ::SaveQuotation() {
  QString folder = tavo::shell::session().folders.saves;
  QString name;
  if (!CurrentFilePath.isEmpty()) {
    const QFileInfo info(CurrentFilePath);
    folder = info.path();
    name = info.fileName();
  }
  const std::optional<QString> chosen = dialogs().saveFile(quotationDialog(folder, name));
  if (!chosen) {
    msgBox(QStringLiteral("取消存檔"), Buttons::OK, Icon::None, kApplicationTitle);
    return false;
  }
  return saveChosenFile(*chosen);
}

void frmQ::WriteAutosave() {
  try {
    quotefile::writeAutosave(fileDataWithoutSwitch());
  } catch (const quotefile::SaveError& e) {
    msgBox(quotefile::saveErrorMessage(e), Buttons::OK, Icon::None, kApplicationTitle);
  }
}

void frmQ::PushRecentFile(const QString& path) {
  recent_->push(path);
  showRecentEntries();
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
  setWindowTitle(kCaption + QStringLiteral("\t- 新報價單"));
  HideCellEditors();
  model().clearQuotation();
  setNoAreaLevel(false);
  rebuildTreeWidget();
  txtCn->setText(QStringLiteral("新客戶"));
  cbEcn->setEditText(cbEcn->count() > 0 ? cbEcn->itemText(0) : QString());
  cbSal->setEditText(QString());
  txtQD->setText(quoteDateText(today()));
  txtNo->setText(quoteNumberFor(txtQD->text()));
  txtAddr->clear();
  // The previous customer's telephone, fax and contact must not print on the new quotation.
  lbCtel->clear();
  lbConn->clear();
  QuoteCusTel.clear();
  QuoteCusFax.clear();
  QuoteCusContact.clear();
  CurrentFilePath.clear();
  selectRoot();
  ResetPageEndFields();
}

bool frmQ::quotationHasLines() const {
  // Any text in any line on view counts, not only a name on the first line: a quotation whose first
  // line has no name still holds lines that must not go without a question.
  for (const QuoteLine& line : model().viewLines())
    if (!line.isEmpty(ColName, ColWork)) return true;
  return false;
}

void frmQ::NewQuotation() {
  autosave_->restart();
  selectRoot();
  if (!mayReplaceQuotation(*this)) return;
  resetToNewQuotation();
}

void frmQ::OpenRecentFile(int index) {
  if (index < 0 || index >= quotefile::RecentFiles::Size) return;
  OpenRecent = true;
  recentPath_ = recent_->entries()[index].caption;
  OpenQuotationFile();
}

void frmQ::OpenQuotationFile() {
  struct Done {
    frmQ* w;
    ~Done() {
      w->LoadingFile = false;
      w->OpenRecent = false;
      w->recentPath_.clear();
    }
  } done{this};
  autosave_->restart();
  LoadingFile = true;
  selectRoot();
  if (!mayReplaceQuotation(*this)) return;

  QString path;
  if (OpenRecent) {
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
  QuoteTree tree;
  bool treeOk = read.ok() && !read.nodes.isEmpty() && read.nodes.first().key == QuoteTree::RootKey;
  for (int i = 1; treeOk && i < read.nodes.size(); ++i)
    treeOk = !tree.addChild(read.nodes.at(i).parentKey, read.nodes.at(i).text).isEmpty();
  if (!treeOk) {
    msgBox(QStringLiteral("開啟檔案錯誤"), Buttons::OK, Icon::Critical, QStringLiteral("TavoIII"));
    return;
  }

  CurrentFilePath = path;
  setWindowTitle(kCaption + QStringLiteral("\t- ") + CurrentFilePath);
  ResetPageEndFields();
  applyFileData(read.data, tree);
  lookUpCustomer();
  PushRecentFile(path);
}

void frmQ::applyFileData(const QuotationFileData& d, const QuoteTree& tree) {
  HideCellEditors();
  const bool noAreaLevel = d.areaLevelKnown ? d.noAreaLevel : model().NoAreaLevel;

  txtCn->setText(d.customerName);
  cbEcn->setEditText(d.caseName);
  cbSal->setEditText(d.salesperson);
  cbK->setEditText(d.category);  // reloads the category's areas
  txtNo->setText(d.quoteNumber);
  txtAddr->setText(d.siteAddress);
  txtQD->setText(d.quoteDate);

  QuotationModel& m = model();
  m.beginLoad();
  m.tree() = tree;
  for (const quotefile::FileRow& row : d.rows) m.store().appendRow(QStringList(row.begin(), row.end()));
  setNoAreaLevel(noAreaLevel);

  if (d.hasPageEnd) {
    for (int i = 0; i < quotefile::NoteCount; ++i) cbPe[i]->setEditText(d.notes[i]);
  }
  // Basis first, then the base: the file's base replaces what the basis handler put there.
  auto fee = [](const quotefile::FeeLine& f, QLineEdit* name, QRadioButton* byTotal, QRadioButton* byPing,
                QLabel* unit, QLineEdit* base, QLineEdit* rate, QLabel* amount) {
    name->setText(f.name);
    (f.byTotal ? byTotal : byPing)->setChecked(true);
    unit->setText(f.byTotal ? QStringLiteral("元") : QStringLiteral("坪"));
    base->setText(f.base);
    rate->setText(f.rate);
    amount->setText(f.amount);
  };
  if (d.hasDesignFee) fee(d.designFee, tD, Dop1, Dop2, lbd, txtDp, txtdx, txtDt);
  if (d.hasSupervisionFee) fee(d.supervisionFee, tL, Lop1, Lop2, lbl, txtLp, txtlx, txtLt);
  if (d.hasTaxLine) {
    lbNtax->setText(d.tax.totalBeforeTax);
    cbTax->setEditText(d.tax.rate);
    lbTax->setText(d.tax.tax);
    lbHtax->setText(d.tax.totalWithTax);
    txtOff->setText(d.tax.discount);
    lbApr->setText(d.tax.quotedTotal);
  }
  if (d.hasCheckLine) {
    setCheckValue(ckD, d.checks[0]);
    setCheckValue(ckL, d.checks[1]);
    setCheckValue(ckTax, d.checks[2]);
  }

  m.finishLoad();
  rebuildTreeWidget();
  selectRoot();
}

void frmQ::lookUpCustomer() {
  // The previous customer's values never stay beside a quotation of another customer.
  QuoteCusTel.clear();
  QuoteCusFax.clear();
  QuoteCusContact.clear();
  lbCtel->clear();
  lbConn->clear();
  const std::shared_ptr<tavo::db::Database> db = tavo::shell::session().mainDatabase;
  if (!db) return;
  try {
    const std::optional<tavo::library::CustomerContact> found =
        tavo::library::findCustomer(*db, txtCn->text());
    if (!found) return;
    QuoteCusTel = tavo::shell::PairForDisplay(found->telephone);
    QuoteCusFax = tavo::shell::PairForDisplay(found->fax);
    QuoteCusContact = found->contact;
    lbCtel->setText(QuoteCusTel);
    lbConn->setText(QuoteCusContact);
  } catch (const tavo::db::DbError& e) {
    msgBox(e.numberAndDescription(), Buttons::OK, Icon::Exclamation, kApplicationTitle);
  }
}

void frmQ::CloseQuotationWindow() { close(); }

}  // namespace tavo::quotation
