// The quotation window's file dialogs: the file types in Chinese, and a save as over an existing quotation
// that asks first whatever file type is chosen, through Qt's own dialog.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "frmq_fixture.h"
#include "modal_helpers.h"
#include "platform/ui/conventions.h"

namespace tavo::quotation::test {
namespace {

using tavo::test::whenModalShown;
using tavo::ui::Answer;

TEST_F(FrmQTest, FileDialogsListTheFileTypesInChinese) {
  frmQ& w = open();
  dialogs.cancelFile().answer(Answer::OK);
  w.OpenQuotationFile();
  dialogs.cancelFile().answer(Answer::OK);
  w.SaveQuotationAs();
  for (const auto& shown : dialogs.shown()) {
    if (shown.kind == tavo::ui::ScriptedDialogs::Kind::MessageBox) continue;
    QStringList types;
    for (const tavo::ui::FileFilter& f : shown.request.filters) types << f.description;
    EXPECT_EQ(types, (QStringList{"所有檔案 (*.*)", "禾嵐工坊 檔案(*.tvo)", "文字檔(*.txt)"}));
    EXPECT_EQ(shown.request.filterIndex, 2);
    EXPECT_EQ(shown.request.defaultSuffix, "tvo");
  }
}

// 另存新檔 with 所有檔案 chosen and a name typed without its extension: the dialog asks before the existing
// quotation is replaced; No keeps it and the dialog, Yes saves over it.
TEST_F(FrmQTest, SaveAsOverAnExistingQuotationAsksWhateverTheFileType) {
  ASSERT_TRUE(tavo::ui::installTranslations(*qApp));
  const QString dir = folder() + QStringLiteral("/另存");
  QDir().mkpath(dir);
  const QString existing = dir + QStringLiteral("/舊.tvo");
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("old");
  }
  frmQ& w = open();
  tavo::ui::QtDialogs qt;
  tavo::ui::Dialogs* scripted = tavo::ui::setDialogs(&qt);

  for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    QStringList questions;
    bool saved = false;
    whenModalShown([&](QWidget* shown) {
      auto* dialog = qobject_cast<QFileDialog*>(shown);
      ASSERT_NE(dialog, nullptr);
      dialog->setDirectory(dir);
      dialog->selectNameFilter(dialog->nameFilters().first());
      ASSERT_EQ(dialog->selectedNameFilter(), QStringLiteral("所有檔案 (*.*)"));
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QStringLiteral("舊"));
      whenModalShown(
          [&](QWidget* q) {
            auto* box = qobject_cast<QMessageBox*>(q);
            ASSERT_NE(box, nullptr);
            questions << box->text();
            box->button(answer)->click();
          },
          dialog);
      dialog->findChild<QDialogButtonBox*>()->buttons().value(0)->click();
      if (!dialog->isVisible()) return;
      // No kept the dialog open: cancelled then, which the window says.
      whenModalShown(
          [](QWidget* box) {
            ASSERT_NE(qobject_cast<QMessageBox*>(box), nullptr);
            qobject_cast<QMessageBox*>(box)->accept();
          },
          dialog);
      dialog->reject();
    });
    saved = w.SaveQuotationAs();
    EXPECT_EQ(questions, QStringList{QStringLiteral("舊.tvo 已存在。\n是否取代？")});
    EXPECT_EQ(saved, answer == QMessageBox::Yes);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll() == "old", answer == QMessageBox::No);
  }
  tavo::ui::setDialogs(scripted);
  EXPECT_EQ(w.CurrentFilePath(), existing);
}

}  // namespace
}  // namespace tavo::quotation::test
