// The pick lists the window fills from the main database: categories, areas, salespersons, case words,
// units, ratios and tax rates, line notes, page-end notes, works and sub-items. Every value is bound, so
// names with quotes work. A list that cannot be read stays empty: during the opening the problem goes
// into the opening's one message, later it is shown at once.
#include "library/data/quotationlookups.h"
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/dialogs.h"
#include "quotation/frmAddw_names.h"
#include "quotation/frmQ.h"
#include "quotemodel/pageEnd.h"
#include "shell/core/session.h"

namespace tavo::quotation {

namespace lookups = tavo::library;

// Appends what `read` returns to `items` and returns true. With no main database, or when `read`
// throws a DbError, it reports the problem and returns false, and `items` is left as it was. Every
// caller fills its box either way, so a list that fails to load shows empty.
bool frmQ::fillList(const QString& what, const std::function<QStringList(tavo::db::Database&)>& read,
                    QStringList& items) {
  auto problem = [&](const QString& text) {
    if (opening_)
      openingProblem(text);
    else
      tavo::ui::msgBox(text, tavo::ui::Buttons::OK, tavo::ui::Icon::Exclamation, tavo::ui::kApplicationTitle);
  };
  const std::shared_ptr<tavo::db::Database> db = tavo::shell::session().mainDatabase;
  if (!db) {
    problem(QStringLiteral("主資料庫未開啟，無法載入選單"));
    return false;
  }
  try {
    items << read(*db);
    return true;
  } catch (const tavo::db::DbError& e) {
    // The message is the list's name, a full-width colon, the error's description and its number
    // in full-width parentheses, for example 單位：<description>（<number>）.
    problem(what + QStringLiteral("：") + e.description() + QStringLiteral("（%1）").arg(e.number()));
    return false;
  }
}

void frmQ::LoadCategoryList() {
  QStringList items;
  fillList(QStringLiteral("工程類別"), lookups::categories, items);
  cbK->clear();
  cbK->addItems(items);
  // Selecting the first category reloads the area list through the category's change.
  if (!items.isEmpty()) {
    cbK->setCurrentIndex(0);
    cbK->setEditText(items.first());
  } else {
    cbK->setEditText(QString());
  }
}

void frmQ::LoadAreaList() {
  QStringList items;
  // The areas are read for whatever category text cbK shows at this moment, so the list follows
  // the category chosen last.
  const QString category = cbK->currentText();
  fillList(
      QStringLiteral("區域"), [&](tavo::db::Database& db) { return lookups::categoryAreas(db, category); },
      items);
  LsA->clear();
  LsA->addItems(items);
}

void frmQ::LoadStaffList() {
  QStringList items;
  fillList(QStringLiteral("負責業務"), lookups::staffNames, items);
  cbSal->clear();
  cbSal->addItems(items);
}

void frmQ::LoadCaseWordList() {
  QStringList items;
  fillList(QStringLiteral("工程案名"), lookups::caseWords, items);
  cbEcn->clear();
  cbEcn->addItems(items);
  if (!items.isEmpty()) {
    cbEcn->setCurrentIndex(0);
    // The click handler is called directly, so the first case word takes effect as if the user had
    // picked it.
    cbEcn_Click(0);
  } else {
    cbEcn->setEditText(QString());
  }
}

void frmQ::LoadUnitList() {
  QStringList items;
  fillList(QStringLiteral("單位"), lookups::units, items);
  cbU->clear();
  cbU->addItems(items);
}

void frmQ::LoadRatioAndTaxLists() {
  QStringList ratios;
  fillList(QStringLiteral("比例"), lookups::ratios, ratios);
  cbS->clear();
  cbS->addItems(ratios);
  cbTax->clear();
  // The tax box lists the same ratios, each read as a number and shown as percent text. Its typed
  // text is then set to the percent text of 0.05, whatever it held before.
  for (const QString& r : ratios) cbTax->addItem(percentText(tavo::text::readNumber(r)));
  cbTax->setEditText(percentText(0.05));
}

void frmQ::LoadLineNoteList() {
  QStringList items;
  fillList(QStringLiteral("備註"), lookups::lineNotes, items);
  cbPs->clear();
  cbPs->addItems(items);
}

void frmQ::LoadPageEndNoteLists() {
  QStringList items;
  fillList(QStringLiteral("頁尾備註"), lookups::pageEndNotes, items);
  for (QComboBox* box : cbPe) {
    // Clearing a box empties its typed text, so each box's current note is saved first and put
    // back after the list is refilled.
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
  }
}

void frmQ::LoadWorkList() {
  const QStringList parts = lbPath->text().split(QuoteTree::PathSeparator);
  QStringList works;
  // Walks the path from its deepest part back to the first one and stops at the first part that
  // has works, or at a read failure. For a path A, B, C it tries C, then B, then A.
  for (int i = parts.size() - 1; i >= 0 && works.isEmpty(); --i)
    if (!fillList(
            QStringLiteral("工項"),
            [&](tavo::db::Database& db) { return lookups::typeWorks(db, parts.at(i)); }, works))
      break;
  Ls->clear();
  Ls->addItems(works);
}

void frmQ::LoadDescriptionList() {
  QStringList items;
  // The sub-items belong to the work in the row being edited, and the box keeps its typed text
  // across the refill.
  const QString work = GTxM(model().editRow(), ColWork);
  fillList(
      QStringLiteral("規格"), [&](tavo::db::Database& db) { return lookups::workSubItems(db, work); }, items);
  const QString text = cbD->currentText();
  cbD->clear();
  cbD->addItems(items);
  cbD->setEditText(text);
}

// Returns false both when there is no main database and when the lookup throws, and it shows no
// message, unlike fillList.
bool frmQ::hasw(const QString& work, const QString& type) {
  const std::shared_ptr<tavo::db::Database> db = tavo::shell::session().mainDatabase;
  if (!db) return false;
  try {
    return tavo::quotation::hasw(*db, work, type);
  } catch (const db::DbError&) {
    return false;
  }
}

}  // namespace tavo::quotation
