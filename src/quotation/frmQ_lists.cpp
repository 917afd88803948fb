// The pick lists the window fills from the main database: categories, areas, salespersons, case words,
// units, ratios and tax rates, line notes, page-end notes, works and sub-items. Every value is bound, so
// names with quotes work. A list that cannot be read stays empty: during the opening the problem goes
// into the opening's one message, later it is shown at once.
#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/dialogs.h"
#include "quotation/frmAddw_names.h"
#include "quotation/frmQ.h"
#include "quotation/pageEnd.h"
#include "shell/mdM.h"

namespace tavo::quotation {

bool frmQ::fillList(const QString& what, const QString& sql, const QVariantList& params,
                    const std::function<void(const QString&)>& add) {
  auto problem = [&](const QString& text) {
    if (opening_)
      openingProblem(text);
    else
      tavo::ui::msgBox(text, tavo::ui::Buttons::OK, tavo::ui::Icon::Exclamation, tavo::ui::kApplicationTitle);
  };
  if (!mdM::MainDatabase) {
    problem(QStringLiteral("主資料庫未開啟，無法載入選單"));
    return false;
  }
  try {
    for (auto rs = mdM::MainDatabase->openRecordset(sql, params, tavo::db::RecordsetType::Snapshot);
         !rs.eof(); rs.moveNext())
      add(rs.text(0));
    return true;
  } catch (const tavo::db::DbError& e) {
    problem(what + QStringLiteral("：") + e.description() + QStringLiteral("（%1）").arg(e.number()));
    return false;
  }
}

void frmQ::LoadCategoryList() {
  QStringList items;
  fillList(QStringLiteral("工程類別"), QStringLiteral("select k from 別"), {},
           [&](const QString& v) { items << v; });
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
  fillList(QStringLiteral("區域"), QStringLiteral("select a from k2a where k = ?"), {cbK->currentText()},
           [&](const QString& v) { items << v; });
  LsA->clear();
  LsA->addItems(items);
}

void frmQ::LoadStaffList() {
  QStringList items;
  fillList(QStringLiteral("負責業務"), QStringLiteral("select 中文姓名 from 員工"), {},
           [&](const QString& v) { items << v; });
  cbSal->clear();
  cbSal->addItems(items);
}

void frmQ::LoadCaseWordList() {
  QStringList items;
  fillList(QStringLiteral("工程案名"), QStringLiteral("select 案 from 案"), {},
           [&](const QString& v) { items << v; });
  cbEcn->clear();
  cbEcn->addItems(items);
  if (!items.isEmpty()) {
    cbEcn->setCurrentIndex(0);
    cbEcn_Click(0);
  } else {
    cbEcn->setEditText(QString());
  }
}

void frmQ::LoadUnitList() {
  QStringList items;
  fillList(QStringLiteral("單位"), QStringLiteral("select u from u order by sort"), {},
           [&](const QString& v) { items << v; });
  cbU->clear();
  cbU->addItems(items);
}

void frmQ::LoadRatioAndTaxLists() {
  QStringList ratios;
  fillList(QStringLiteral("比例"), QStringLiteral("select sc from sc order by sort"), {},
           [&](const QString& v) { ratios << v; });
  cbS->clear();
  cbS->addItems(ratios);
  cbTax->clear();
  for (const QString& r : ratios) cbTax->addItem(percentText(tavo::text::readNumber(r)));
  cbTax->setEditText(percentText(0.05));
}

void frmQ::LoadLineNoteList() {
  QStringList items;
  fillList(QStringLiteral("備註"), QStringLiteral("select ps from Qps order by sort"), {},
           [&](const QString& v) { items << v; });
  cbPs->clear();
  cbPs->addItems(items);
}

void frmQ::LoadPageEndNoteLists() {
  QStringList items;
  fillList(QStringLiteral("頁尾備註"), QStringLiteral("select ps from ps order by sort"), {},
           [&](const QString& v) { items << v; });
  for (QComboBox* box : cbPe) {
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
  }
}

void frmQ::LoadWorkList() {
  const QStringList parts = lbPath->text().split(QuoteTree::PathSeparator);
  QStringList works;
  for (int i = parts.size() - 1; i >= 0 && works.isEmpty(); --i)
    if (!fillList(QStringLiteral("工項"), QStringLiteral("select w from t2w where t = ? order by sort"),
                  {parts.at(i)}, [&](const QString& v) { works << v; }))
      break;
  Ls->clear();
  Ls->addItems(works);
}

void frmQ::LoadDescriptionList() {
  QStringList items;
  fillList(QStringLiteral("規格"), QStringLiteral("select d from w2d where w = ?"),
           {GTxM(model().editRow(), ColWork)}, [&](const QString& v) { items << v; });
  const QString text = cbD->currentText();
  cbD->clear();
  cbD->addItems(items);
  cbD->setEditText(text);
}

bool frmQ::hasw(const QString& work, const QString& type) {
  if (!mdM::MainDatabase) return false;
  try {
    return tavo::quotation::hasw(*mdM::MainDatabase, work, type);
  } catch (const db::DbError&) {
    return false;
  }
}

}  // namespace tavo::quotation
