/*
 * Loads a record form's lists through its host and wires the company form's entry rules. A busy
 * indicator starts at construction when the session has a main database, or at loadTypes, and
 * lasts until opened has run whenOpened, or until a city list fails to load. The city boxes all
 * get the same names, and areaCodes_ keeps their area codes in the same order, so an index picked
 * in the first box finds its code.
 */
#include "records/book.h"

#include <QGroupBox>

#include "platform/db/db.h"
#include "platform/text/numbers.h"
#include "platform/ui/busyindicator.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "records/core/recordstore.h"
#include "shell/core/session.h"

namespace tavo::records {

namespace {
std::unique_ptr<ui::BusyIndicator> openingIndicator() {
  auto busy = std::make_unique<ui::BusyIndicator>();
  busy->setCaption(QStringLiteral("讀取中，請稍候…"));
  return busy;
}
}  // namespace

RecordBook::RecordBook(BookHost& host) : host(host) {
  if (shell::session().mainDatabase) opening_ = openingIndicator();
}

RecordBook::~RecordBook() = default;

void RecordBook::loadTypes() {
  // An indicator already started at construction is kept.
  if (!opening_) opening_ = openingIndicator();
  loadTypeList();
}

void RecordBook::opened() {
  // whenOpened runs first so the indicator stays up while it works.
  whenOpened();
  stopOpening();
}

void RecordBook::stopOpening() { opening_.reset(); }

QWidget* RecordBook::controlNamed(const char* name) const {
  return host.widget().findChild<QWidget*>(QString::fromLatin1(name));
}

void RecordBook::loadList(QComboBox* box, int list) {
  // The store call is handed over as a lambda; host.lookupInto decides when it runs.
  host.lookupInto(box, [this, list] { return host.store()->lookupList(list); });
}

void RecordBook::loadCompanyLists(int termsList) {
  LoadCityLists();
  host.lookupInto(control<QComboBox>("cb4"), [this] { return host.store()->staffNames(); });
  for (auto [box, list] : {std::pair{"cb5", 1}, {"cb6", 2}, {"cb7", termsList}})
    loadList(control<QComboBox>(box), list);
}

void RecordBook::LoadCityLists() {
  // No store or no city boxes: nothing is read.
  if (!host.store() || cityBoxes_.isEmpty()) return;
  try {
    const std::vector<City> cities = host.store()->cities();
    // cities() throws before anything is cleared, so a failed read leaves the previous boxes and
    // codes.
    areaCodes_.clear();
    for (QComboBox* box : cityBoxes_) {
      box->clear();
      for (const City& c : cities) box->addItem(c.name);
      // No city is chosen until the user picks one.
      box->setCurrentIndex(-1);
    }
    for (const City& c : cities) areaCodes_ << c.areaCode;
  } catch (const db::DbError& e) {
    // The indicator is stopped first so it does not stay over the message box.
    stopOpening();
    ui::msgBox(e.numberAndDescription(), ui::Buttons::OK, ui::Icon::Critical);
  }
}

void RecordBook::onCityPicked(const std::function<void(int)>& copy) {
  QComboBox* cb1 = cityBoxes_.first();
  // Requires at least one city box. Cuts the first box's own handling of finished editing and
  // Return, so a choice takes effect only through activated.
  QObject::disconnect(cb1->lineEdit(), &QLineEdit::editingFinished, cb1, nullptr);
  QObject::disconnect(cb1->lineEdit(), &QLineEdit::returnPressed, cb1, nullptr);
  QObject::connect(cb1, &QComboBox::activated, &host.widget(), [this, cb1, copy](int i) {
    copy(i);
    cb1->setFocus();
    host.focusNext();
  });
}

void RecordBook::connectCompanyEntryRules(const QList<QComboBox*>& cityCopies) {
  QComboBox* cb1 = cityBoxes_.first();
  onCityPicked([this, cb1, cityCopies](int i) {
    for (QComboBox* city : cityCopies) city->setEditText(cb1->itemText(i));
    // value gives an empty code when the index has no entry.
    const QString code = areaCodes_.value(i);
    for (const char* name : {"T10", "T12", "T14", "T18", "T21", "T32", "T25"})
      control<QLineEdit>(name)->setText(code);
  });
  QWidget* window = &host.widget();
  QObject::connect(control<QLineEdit>("T11"), &QLineEdit::textChanged, window, [this](const QString& t) {
    for (const char* name : {"T19", "T26", "T33"}) control<QLineEdit>(name)->setText(t);
  });
  auto* picker = control<ui::DatePicker>("DTP1");
  auto* date = control<QLineEdit>("T34");
  QObject::connect(picker, &ui::DatePicker::closeUp, window,
                   [picker, date] { date->setText(text::rocDate(picker->value())); });
  auto* shortName = control<QLineEdit>("T3");
  QObject::connect(control<QLineEdit>("T2"), &QLineEdit::textChanged, window,
                   [shortName](const QString& t) { shortName->setText(t.left(4)); });
}

}  // namespace tavo::records
