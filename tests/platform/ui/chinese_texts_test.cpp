// Qt's own windows in Traditional Chinese under the program's start-up: the file dialog's list and
// buttons, the date picker's calendar and the standard buttons; numbers stay as the program writes them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "modal_helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"

using namespace tavo::ui;
using tavo::test::whenModalShown;

namespace {

// English words Qt shows where a text is untranslated or written in the machine's locale.
const QRegularExpression kEnglish(
    QStringLiteral("\\b(bytes?|KiB|Folder|Cancel|Open|Save|OK|Yes|No|AM|PM|Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|"
                   "Sep|Oct|Nov|Dec|Mon|Tue|Wed|Thu|Fri|Sat|Sun)"),
    QRegularExpression::CaseInsensitiveOption);

// Returns, in their given order, the texts in which kEnglish finds a whole-word match, so a test
// can compare the result with an empty list and still print each offending text on failure; an
// empty input gives an empty list.
QStringList englishIn(const QStringList& texts) {
  QStringList found;
  for (const QString& t : texts)
    if (kEnglish.match(t).hasMatch()) found << t;
  return found;
}

// One row of the detail list as the display texts of columns 0 to 3, which listedRows reads in
// that order.
struct FileRow {
  QString name, size, type, date;
};

// The rows the dialog's detail list shows, once the folder is read.
QList<FileRow> listedRows(QFileDialog* dialog) {
  // The list is found by object name; if there is no such child the function returns no rows, and
  // the caller's row-count check then fails.
  auto* view = dialog->findChild<QTreeView*>("treeView");
  if (!view) return {};
  QAbstractItemModel* m = view->model();
  // The dialog's model reads the folder in the background, so this waits until the three entries
  // the test made are listed; a timeout is recorded as a failure, but the rows seen so far are
  // still returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return m->rowCount(view->rootIndex()) >= 3; }, tavo::test::kHangLimitMs));
  QList<FileRow> rows;
  // Rows are read under the view's root index, which is the folder shown, not under the model's
  // top level.
  for (int r = 0; r < m->rowCount(view->rootIndex()); ++r) {
    auto text = [&](int c) { return m->index(r, c, view->rootIndex()).data().toString(); };
    rows.append({text(0), text(1), text(2), text(3)});
  }
  return rows;
}

// A 5-byte file, a 5000-byte file and a subfolder go into one folder; every text is read inside
// the modal callback, and the checks run only after openFile has returned.
TEST(ChineseTexts, FileDialogListsSizesTypesDatesAndButtonsInChinese) {
  // The translations must be installed before any dialog is built, or Qt's own texts stay in
  // English; the test stops if installation reports failure.
  ASSERT_TRUE(installTranslations(*qApp));
  const QString folder = tavo::test::programFolder() + QStringLiteral("/清單");
  tavo::test::writeFile(folder + QStringLiteral("/小.tvo"), "12345");
  tavo::test::writeFile(folder + QStringLiteral("/大.tvo"), QByteArray(5000, 'x'));
  QDir(folder).mkpath(QStringLiteral("子資料夾"));

  FileDialogRequest request;
  request.folder = folder;
  // A single "name|pattern" pair gives one filter matching every file, so the subfolder and both
  // files are listed.
  request.filters = parseFileFilter(QStringLiteral("所有檔案|*.*"));
  QList<FileRow> rows;
  QStringList texts;
  QString accept, reject;
  // The callback must be registered before openFile, because openFile blocks until the dialog
  // closes.
  whenModalShown([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // Detail mode is needed for the size, type and date columns to be shown at all.
    dialog->setViewMode(QFileDialog::Detail);
    rows = listedRows(dialog);
    for (const FileRow& r : rows) texts << r.size << r.type << r.date;
    for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
    for (auto* b : dialog->findChildren<QAbstractButton*>()) texts << b->text();
    auto* view = dialog->findChild<QTreeView*>("treeView");
    for (int c = 0; view && c < view->model()->columnCount(); ++c)
      texts << view->model()->headerData(c, Qt::Horizontal).toString();
    auto* box = dialog->findChild<QDialogButtonBox*>();
    // The first button in the box is the accept button, checked below to start with the word for
    // open; Cancel is looked up by its role.
    accept = box->buttons().value(0)->text();
    reject = box->button(QDialogButtonBox::Cancel)->text();
    dialog->reject();
  });
  EXPECT_EQ(QtDialogs().openFile(request), std::nullopt);

  ASSERT_EQ(rows.size(), 3);
  for (const FileRow& r : rows) {
    if (r.name == QStringLiteral("子資料夾")) {
      EXPECT_EQ(r.type, QStringLiteral("資料夾"));
      EXPECT_EQ(r.size, QString());
    } else if (r.name == QStringLiteral("小.tvo")) {
      // Five bytes are shown as a byte count in words, not as a fraction of a kB.
      EXPECT_EQ(r.size, QStringLiteral("5 位元組"));
    } else {
      // 5000 bytes over 1024 is about 4.88, which is shown to one decimal as "4.9 kB", with a
      // point.
      EXPECT_EQ(r.size, QStringLiteral("4.9 kB")) << r.name.toStdString();
    }
    // The files were written just now, so each date carries this year.
    EXPECT_TRUE(r.date.contains(QString::number(QDate::currentDate().year()))) << r.date.toStdString();
    // The time with its day period in words, no pattern letter left over ("B9:35").
    EXPECT_TRUE(r.date.contains(QRegularExpression(QStringLiteral("[上下]午\\d{1,2}:\\d{2}$"))))
        << r.date.toStdString();
    EXPECT_FALSE(r.date.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << r.date.toStdString();
  }
  // An English word in any size, type, date, label, button or column header means that text was
  // not translated.
  EXPECT_EQ(englishIn(texts), QStringList());
  EXPECT_TRUE(accept.startsWith(QStringLiteral("開啟"))) << accept.toStdString();
  EXPECT_EQ(reject, QStringLiteral("取消"));
}

// Taiwan's patterns carry CLDR's day period "B", which Qt's formatter does not read: the program's
// patterns put Qt's AM/PM text in its place and leave other locales' patterns alone.
TEST(ChineseTexts, DateTimePatternsNameTheDayPeriodInWords) {
  // Worked example: 13 Dec 2026 at 9:35 comes out as "2026/12/13 上午9:35", and 21:05 as "下午9:05",
  // with the day period given in words before the hour.
  const QLocale taiwan = chineseLocale();
  const QDate day(2026, 12, 13);
  EXPECT_EQ(taiwan.toString(QDateTime(day, QTime(9, 35)), dateTimeFormat(taiwan)),
            QStringLiteral("2026/12/13 上午9:35"));
  EXPECT_EQ(taiwan.toString(QTime(21, 5), timeFormat(taiwan)), QStringLiteral("下午9:05"));
  // The long time format, with seconds, must also have no 'B' left in it.
  EXPECT_FALSE(taiwan.toString(QTime(21, 5, 7), timeFormat(taiwan, QLocale::LongFormat)).contains(u'B'));
  const QLocale c = QLocale::c();
  // The C locale's pattern has no day period, so dateTimeFormat gives back Qt's own short pattern
  // unchanged.
  EXPECT_EQ(dateTimeFormat(c), c.dateTimeFormat(QLocale::ShortFormat));
}

TEST(ChineseTexts, DatePickerCalendarNamesDaysAndMonthsInChinese) {
  ASSERT_TRUE(installTranslations(*qApp));
  QWidget window;
  auto* picker = new DatePicker(&window);
  picker->setValue(QDate(2026, 12, 12));
  window.show();
  picker->openCalendar();
  QCalendarWidget* calendar = picker->calendar();
  ASSERT_NE(calendar, nullptr);
  QStringList texts;
  auto* table = calendar->findChild<QTableView*>();
  ASSERT_NE(table, nullptr);
  // Row 0 of the calendar's table holds the weekday headers, where "週六" is expected.
  for (int c = 0; c < table->model()->columnCount(); ++c)
    texts << table->model()->index(0, c).data().toString();
  for (auto* b : calendar->findChildren<QAbstractButton*>()) texts << b->text();
  // The calendar is closed before the checks run, so the popup does not stay open if one of them
  // fails.
  picker->closeCalendar();
  EXPECT_TRUE(texts.contains(QStringLiteral("12月"))) << texts.join(" ").toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("週六"))) << texts.join(" ").toStdString();
  EXPECT_EQ(englishIn(texts), QStringList());
}

// Three modals are shown one after another: each whenModalShown is registered just before the call
// it serves, because each call blocks until its window closes.
TEST(ChineseTexts, StandardButtonsReadInChineseAndNumbersKeepThePoint) {
  ASSERT_TRUE(installTranslations(*qApp));
  QtDialogs qt;
  QStringList buttons;
  whenModalShown([&](QWidget* w) {
    // The message box and the input box give their buttons in findChildren order, OK then Cancel,
    // and that order is what the expected list holds.
    for (auto* b : w->findChildren<QAbstractButton*>()) buttons << b->text();
    qobject_cast<QMessageBox*>(w)->button(QMessageBox::Cancel)->click();
  });
  qt.messageBox("q", Buttons::OKCancel, Icon::None, DefaultButton::First, {});
  whenModalShown([&](QWidget* w) {
    for (auto* b : w->findChildren<QAbstractButton*>()) buttons << b->text();
    qobject_cast<QDialog*>(w)->reject();
  });
  qt.inputBox("q", {}, {});
  FileDialogRequest request;
  request.folder = tavo::test::programFolder();
  whenModalShown([&](QWidget* w) {
    // Only the save dialog's accept button is taken; its text keeps the "(&S)" mnemonic.
    buttons << w->findChild<QDialogButtonBox*>()->buttons().value(0)->text();
    qobject_cast<QDialog*>(w)->reject();
  });
  qt.saveFile(request);
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("確定"), QStringLiteral("取消"), QStringLiteral("確定"),
                                  QStringLiteral("取消"), QStringLiteral("儲存(&S)")}));

  // The locale names days and months; numbers are read and written with "." and without grouping.
  const QLocale locale;
  // A default-constructed QLocale is the application's default locale, which is expected to be
  // zh_TW at this point.
  EXPECT_EQ(locale.name(), "zh_TW");
  // Two fixed decimals with no group separators: 1234567.25 comes out as it was written.
  EXPECT_EQ(locale.toString(1234567.25, 'f', 2), "1234567.25");
  bool ok = true;
  // A comma used as a thousands separator is refused, so ok comes back false.
  locale.toDouble("1,234.5", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(locale.toDouble("1234.5"), 1234.5);
}

}  // namespace
