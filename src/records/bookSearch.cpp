// 全文搜尋 of every book: asks for a text, runs the search and lays its hits into the list grid.
#include <QSet>

#include "platform/db/db.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/flexgrid.h"
#include "records/core/fullTextSearch.h"
#include "records/recordBooks.h"
#include "shell/core/helpers.h"

namespace tavo::records {

void RecordEditor::SearchAllFields(QString& lastText) {
  QString& mode = state().EditMode;
  mode = QStringLiteral("QureF");
  const QString answer = ui::inputBox(QStringLiteral("請輸入搜尋文字"), ui::kApplicationTitle, lastText);
  lastText = answer;
  if (answer.isEmpty()) {
    mode.clear();
    return;
  }
  if (refuseWithoutDatabase()) return;
  SearchHits hits;
  const QStringList* names = nullptr;
  try {
    names = &store_->fieldNames();
    hits = searchAllFields(store_->database(), spec().table, *names, spec().keyField,
                           searchSkippedFields(book_), answer);
  } catch (const db::DbError& e) {
    // The grid keeps what it showed.
    ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
    return;
  }
  // Without hits the header and one row that says so.
  HFG->clear();
  HFG->setCols(3);
  HFG->setRows(std::max<int>(2, int(hits.size()) + 1));
  const int widths[] = {300, 3000, 6500};
  for (int c = 0; c < 3; ++c) HFG->setColWidth(c, widths[c]);
  HFG->setTextMatrix(0, 1, spec().keyField);
  HFG->setTextMatrix(0, 2, QStringLiteral("搜尋結果:  (欄位名稱)  -->   找到字串"));
  // A pair field (city and address, area code and number) reads as the list shows it: the stored ";"
  // between its parts is a blank.
  QSet<QString> pairFields;
  for (const FieldSlot& f : slots_)
    if (f.second && f.position < names->size()) pairFields.insert(names->at(f.position));
  int r = 1;
  for (const SearchHit& hit : hits) {
    HFG->setTextMatrix(r, 1, hit.name);
    const QString text = pairFields.contains(hit.field) ? shell::PairForDisplay(hit.text) : hit.text;
    HFG->setTextMatrix(r, 2, QStringLiteral("在 (") + hit.field + QStringLiteral(") 有  -->    ") + text);
    ++r;
  }
  HFG->setRow(1);
  HFG->setCol(1);
  if (hits.empty()) HFG->setTextMatrix(1, 2, QStringLiteral("找不到資料"));
  sayWhatIsListed(true);
}

}  // namespace tavo::records
