// 列印設定 opened from the quotation window's menu: what it shows, what 套用 writes, what 離開 leaves.
#include "quotation/frmXlSet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "frmq_fixture.h"
#include "layout_check.h"
#include "platform/text/settingsfile.h"
#include "platform/ui/windows.h"
#include "quotation_dialogs_page.h"
#include "shell/core/settings.h"

namespace tavo::quotation::test {
namespace {

using shell::FixedHeader;
using shell::PrintRanges;
using tavo::test::printSettingsPage;
using tavo::test::readFile;
using tavo::test::writeFile;
using tavo::ui::Answer;

// Both files lie in folder(); SetUp writes them before each test opens the window, and TearDown
// removes them.
QString xpIni() { return folder() + "/Xp.ini"; }
QString fastPIni() { return folder() + "/fastP.ini"; }

// Box k shows line k of Xp.ini, so boxes 1 to 32 in order compare directly with the file's lines.
QStringList shown(frmXlSet& x) {
  QStringList out;
  for (int k = 1; k <= 32; ++k) out << printSettingsPage(x).box(k)->text();
  return out;
}

// The 32 lines a user might have: every value different, so a shifted line shows.
QStringList typedLines() {
  QStringList lines;
  // Odd k gives the letter 'A' + k % 26 and even k gives k * 3: k = 1 is "B", k = 2 is "6", k = 32
  // is "96".
  for (int k = 1; k <= 32; ++k) lines << (k % 2 ? QString(QChar(u'A' + k % 26)) : QString::number(k * 3));
  return lines;
}

// Every line ends in CR LF, the last one too, so 32 lines give 32 line ends; Latin-1 suffices
// because each line the tests write is ASCII.
QByteArray fileBytes(const QStringList& lines) { return (lines.join("\r\n") + "\r\n").toLatin1(); }

class FrmXlSetTest : public FrmQTest {
 protected:
  void SetUp() override {
    FrmQTest::SetUp();
    // Written after the base setup but before open(), so the window starts with these 32 ranges
    // and the switch on.
    writeFile(xpIni(), fileBytes(typedLines()));
    writeFile(fastPIni(), "1\r\n");
  }
  void TearDown() override {
    QFile::remove(xpIni());
    QFile::remove(fastPIni());
    FrmQTest::TearDown();
  }

  // Opens 列印設定 from the menu of `w` and lets `drive` work the window; it is closed afterwards if
  // `drive` left it open.
  template <class F>
  void settings(frmQ& w, F drive) {
    bool ran = false;
    // The runner replaces the modal loop: trigger() hands it the window it would show and the test
    // drives the window inside; the previous runner is restored afterwards, and ran catches a menu
    // action that shows nothing. ASSERT_NE returns from the lambda only.
    const ui::ModalRunner previous = ui::setModalRunner([&](QWidget* window) {
      ran = true;
      auto* x = qobject_cast<frmXlSet*>(window);
      ASSERT_NE(x, nullptr);
      EXPECT_EQ(x->windowModality(), Qt::ApplicationModal);
      EXPECT_TRUE(x->isVisible());
      drive(*x);
    });
    pageOf(w).mPxlset()->trigger();
    ui::setModalRunner(previous);
    EXPECT_TRUE(ran) << "列印設定 was not shown";
  }
};

TEST_F(FrmXlSetTest, ShowsWhatTheFilesHoldEvenAfterAnOutsideEdit) {
  frmQ& w = open();
  // open() has already read Xp.ini into the session's shared ranges.
  EXPECT_EQ(session_->printRanges.lines(), typedLines());

  settings(w, [&](frmXlSet& x) {
    const auto page = printSettingsPage(x);
    EXPECT_EQ(x.windowTitle(), QStringLiteral("列印設定"));
    EXPECT_EQ(shown(x), typedLines());
    EXPECT_TRUE(page.ckf()->isChecked());
    EXPECT_EQ(page.box(1)->objectName(), QStringLiteral("t1"));
    EXPECT_EQ(page.box(32)->objectName(), QStringLiteral("t32"));
    EXPECT_EQ(page.box(7)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // Command2 is 離開: the window hides and nothing is written.
    page.Command2()->click();
    EXPECT_FALSE(x.isVisible());
  });

  // Changed outside the program: the next opening shows it and the prints use it, also after 離開.
  QStringList edited = typedLines();
  // Index 26 is line and box 27, which typedLines made "B".
  edited[26] = "Z";
  writeFile(xpIni(), fileBytes(edited));
  writeFile(fastPIni(), "0\r\n");
  settings(w, [&](frmXlSet& x) {
    EXPECT_EQ(shown(x), edited);
    EXPECT_FALSE(printSettingsPage(x).ckf()->isChecked());
    // After leaving, the session holds the files' new contents: the edited line and the switch
    // off.
    x.ClosePrintRanges();
  });
  EXPECT_EQ(session_->printRanges.lines(), edited);
  EXPECT_FALSE(session_->fixedHeader.on);
  EXPECT_EQ(readFile(xpIni()), fileBytes(edited)) << "離開 writes nothing";
}

TEST_F(FrmXlSetTest, MissingOrShortRangesShowTheDeliveredOnes) {
  frmQ& w = open();
  const QStringList delivered = PrintRanges{}.lines();
  EXPECT_EQ(delivered.mid(24, 4), (QStringList{"A", "8", "J", "37"}));
  // A null array means Xp.ini is removed; the other file has 31 lines, one short, and both fall
  // back to every delivered value, not just the missing line.
  for (const QByteArray& content : {QByteArray(), fileBytes(typedLines().mid(0, 31))}) {
    if (content.isNull())
      QFile::remove(xpIni());
    else
      writeFile(xpIni(), content);
    // Without fastP.ini the switch box starts unchecked.
    QFile::remove(fastPIni());
    settings(w, [&](frmXlSet& x) {
      const auto page = printSettingsPage(x);
      EXPECT_EQ(shown(x), delivered);
      EXPECT_FALSE(page.ckf()->isChecked());
      page.Command2()->click();
    });
    EXPECT_EQ(session_->printRanges, PrintRanges{});
    EXPECT_FALSE(QFileInfo::exists(fastPIni())) << "opening and leaving write nothing";
  }
}

TEST_F(FrmXlSetTest, ApplyWritesWhatWasTypedAndKeepsTheWindowOpen) {
  frmQ& w = open();
  QStringList expected = typedLines();
  settings(w, [&](frmXlSet& x) {
    const auto page = printSettingsPage(x);
    // An empty box, blanks, lower case and two letters are stored exactly as typed.
    page.box(3)->clear();
    page.box(10)->setText(" 8");
    page.box(25)->setText("g");
    page.box(27)->setText("AA");
    page.ckf()->setChecked(false);
    expected[2] = "";
    expected[9] = " 8";
    expected[24] = "g";
    expected[26] = "AA";
    // Returns true when the write succeeds; the window stays open for further changes.
    EXPECT_TRUE(x.ApplyPrintRanges());
    EXPECT_TRUE(x.isVisible());
    const QByteArray first = readFile(xpIni());
    EXPECT_EQ(first, fileBytes(expected));
    EXPECT_EQ(first.count("\r\n"), 32);
    EXPECT_EQ(readFile(fastPIni()), QByteArray("0\r\n"));
    // The shared values change at once: the next print runs its placeholder pass again.
    EXPECT_EQ(session_->printRanges.lines(), expected);
    // Box 25 feeds detail.output.left, so the new "g" shows there at once.
    EXPECT_EQ(session_->printRanges.detail.output.left, QStringLiteral("g"));
    EXPECT_FALSE(session_->fixedHeader.on);

    // Command1 applies like ApplyPrintRanges; unchanged boxes rewrite identical bytes.
    page.Command1()->click();  // twice: the same bytes
    EXPECT_EQ(readFile(xpIni()), first);
    EXPECT_EQ(readFile(fastPIni()), QByteArray("0\r\n"));

    // Checking the switch and applying again writes 1 to fastP.ini and turns the shared fixed
    // header on.
    page.ckf()->setChecked(true);
    page.Command1()->click();
    EXPECT_EQ(readFile(fastPIni()), QByteArray("1\r\n"));
    EXPECT_TRUE(session_->fixedHeader.on);
    page.Command2()->click();
  });
  EXPECT_TRUE(dialogs.shown().empty());
  // The window shows what it wrote the next time.
  settings(w, [&](frmXlSet& x) {
    EXPECT_EQ(shown(x), expected);
    x.close();  // the title bar's close box: nothing written
  });
  EXPECT_EQ(readFile(xpIni()), fileBytes(expected));
}

TEST_F(FrmXlSetTest, LeavingWithoutApplyingWritesNothing) {
  frmQ& w = open();
  const QByteArray xp = readFile(xpIni());
  // Both ways out, 離開 and the close box, are tried with the same unapplied edits.
  for (bool byCloseBox : {false, true}) {
    settings(w, [&](frmXlSet& x) {
      const auto page = printSettingsPage(x);
      page.box(1)->setText("Q");
      page.ckf()->setChecked(false);
      if (byCloseBox)
        x.close();
      else
        page.Command2()->click();
    });
    EXPECT_EQ(readFile(xpIni()), xp);
    EXPECT_EQ(readFile(fastPIni()), QByteArray("1\r\n"));
    EXPECT_EQ(session_->printRanges.lines(), typedLines());
    EXPECT_TRUE(session_->fixedHeader.on);
  }
}

// A file that cannot be written stops the apply with its name; each value follows its own file only.
TEST_F(FrmXlSetTest, AFailedWriteShowsTheFileAndChangesNeitherItNorItsValue) {
  frmQ& w = open();
  const QByteArray xp = readFile(xpIni());
  settings(w, [&](frmXlSet& x) {
    const auto page = printSettingsPage(x);
    page.box(2)->setText("5");
    page.ckf()->setChecked(false);
    {
      // The fault names no file; the message names Xp.ini and nothing after it is written,
      // fastP.ini included.
      text::ScopedWriteFault fault({text::WriteFault::Stage::Write, 0, EACCES, {}});
      // The answer is queued before the apply because the message box appears inside it.
      dialogs.answer(Answer::OK);
      EXPECT_FALSE(x.ApplyPrintRanges());
    }
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.last().prompt.startsWith(QStringLiteral("Xp.ini")))
        << dialogs.last().prompt.toStdString();
    EXPECT_EQ(dialogs.last().icon, ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.last().title, ui::kApplicationTitle);
    EXPECT_EQ(readFile(xpIni()), xp);
    EXPECT_EQ(readFile(fastPIni()), QByteArray("1\r\n"));
    EXPECT_EQ(session_->printRanges.lines(), typedLines());
    EXPECT_TRUE(session_->fixedHeader.on);
    EXPECT_TRUE(x.isVisible());
    EXPECT_EQ(page.box(2)->text(), QStringLiteral("5")) << "what was typed stays";

    // Only fastP.ini fails: the ranges are applied, the switch is not.
    {
      // Now only the rename of fastP.ini fails: Xp.ini takes box 2's "5" and so does
      // cover.header.top, while fastP.ini and fixedHeader keep 1 and on.
      text::ScopedWriteFault fault({text::WriteFault::Stage::Rename, 0, EROFS, QStringLiteral("fastP.ini")});
      dialogs.answer(Answer::OK);
      EXPECT_FALSE(x.ApplyPrintRanges());
    }
    EXPECT_TRUE(dialogs.last().prompt.startsWith(QStringLiteral("fastP.ini")))
        << dialogs.last().prompt.toStdString();
    EXPECT_EQ(session_->printRanges.cover.header.top, QStringLiteral("5"));
    EXPECT_EQ(text::readSettingsLines(xpIni()).at(1), QStringLiteral("5"));
    EXPECT_EQ(readFile(fastPIni()), QByteArray("1\r\n"));
    EXPECT_TRUE(session_->fixedHeader.on);
    page.Command2()->click();
  });
}

TEST_F(FrmXlSetTest, BoxesHoldOneLineOfBig5TextAndTheLayoutFits) {
  frmQ& w = open();
  settings(w, [&](frmXlSet& x) {
    const auto page = printSettingsPage(x);
    // The emoji is not in Big5 and is dropped from the insert, leaving B.
    page.box(5)->selectAll();
    page.box(5)->insert(QStringLiteral("B😀"));
    EXPECT_EQ(page.box(5)->text(), QStringLiteral("B"));
    // A pasted line break would split its line of Xp.ini and move every later value.
    page.box(6)->selectAll();
    page.box(6)->insert(QStringLiteral("8\r\n9"));
    EXPECT_EQ(page.box(6)->text(), QStringLiteral("89"));
    // setText is filtered like typing and pasting, so the leading line feed goes.
    page.box(7)->setText(QStringLiteral("\nC"));
    EXPECT_EQ(page.box(7)->text(), QStringLiteral("C"));
    // Equal minimum and maximum sizes keep the dialog fixed.
    EXPECT_EQ(x.minimumSize(), x.maximumSize()) << "a fixed dialog";
    EXPECT_FALSE(x.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(x.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(tavo::test::layoutProblems(&x), QStringList());
    EXPECT_EQ(tavo::test::cutTexts(&x), QStringList());
    const QImage picture = x.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    tavo::test::saveScreenshot(&x, QStringLiteral("frmXlSet"));
    page.Command1()->click();
    page.Command2()->click();
  });
  QStringList expected = typedLines();
  expected[4] = "B";
  expected[5] = "89";
  expected[6] = "C";
  EXPECT_EQ(text::readSettingsLines(xpIni()), expected);
}

}  // namespace
}  // namespace tavo::quotation::test
