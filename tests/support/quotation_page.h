/*
 * Gives tests one accessor per quotation-window control, grouped by the part of the window it sits
 * in, plus two answers about the chooser's mode that no control shows. Each accessor goes through
 * find, which looks the name up under the window. numbered builds fixed-size arrays of indexed
 * names. editing reaches the window's editing controller for the chooser questions. The free
 * functions in tavo::quotation build a fresh page on each call. choose needs the area and
 * work-type chooser already on screen: it sets the selection, opens the chooser's pop-up menu with
 * a synthetic mouse event and confirms through its 確定 action.
 */
#pragma once
// The quotation window as a test reaches it: each control found by its object name, so tests do not
// depend on how the window holds its controls. A control that is missing fails the test where it is asked
// for and gives null.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <array>

#include "platform/ui/controls.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"
#include "quotation/frmQ.h"
#include "quotation/frmQ_edit.h"

namespace tavo::test {

class QuotationPage {
 public:
  // The page keeps only a reference to the window, so it must not outlive that window; building a
  // page copies nothing and is cheap.
  explicit QuotationPage(const quotation::frmQ& window) : w_(window) {}

  QWidget* client() const { return find<QWidget>(QStringLiteral("client")); }

  // Header row 1
  QPushButton* cmdC() const { return find<QPushButton>(QStringLiteral("cmdC")); }
  QLineEdit* txtCn() const { return find<QLineEdit>(QStringLiteral("txtCn")); }
  QLabel* lbCN() const { return find<QLabel>(QStringLiteral("lbCN")); }
  QComboBox* cbEcn() const { return find<QComboBox>(QStringLiteral("cbEcn")); }
  QLabel* l10() const { return find<QLabel>(QStringLiteral("l10")); }
  QLabel* lbConn() const { return find<QLabel>(QStringLiteral("lbConn")); }
  QLabel* lbSal() const { return find<QLabel>(QStringLiteral("lbSal")); }
  QComboBox* cbSal() const { return find<QComboBox>(QStringLiteral("cbSal")); }

  // Header row 2
  QPushButton* cmdK() const { return find<QPushButton>(QStringLiteral("cmdK")); }
  QComboBox* cbK() const { return find<QComboBox>(QStringLiteral("cbK")); }
  QLabel* lbNo() const { return find<QLabel>(QStringLiteral("lbNo")); }
  QLineEdit* txtNo() const { return find<QLineEdit>(QStringLiteral("txtNo")); }
  QLabel* lbAddr() const { return find<QLabel>(QStringLiteral("lbAddr")); }
  QLineEdit* txtAddr() const { return find<QLineEdit>(QStringLiteral("txtAddr")); }
  QLabel* l11() const { return find<QLabel>(QStringLiteral("l11")); }
  QLabel* lbCtel() const { return find<QLabel>(QStringLiteral("lbCtel")); }
  QLabel* lbQd() const { return find<QLabel>(QStringLiteral("lbQd")); }
  QLineEdit* txtQD() const { return find<QLineEdit>(QStringLiteral("txtQD")); }
  ui::DatePicker* DTP() const { return find<ui::DatePicker>(QStringLiteral("DTP")); }
  QFrame* Line1() const { return find<QFrame>(QStringLiteral("Line1")); }

  // Status row
  QLabel* lbPath() const { return find<QLabel>(QStringLiteral("lbPath")); }
  QLabel* lbSum() const { return find<QLabel>(QStringLiteral("lbSum")); }
  QLabel* lbSumT() const { return find<QLabel>(QStringLiteral("lbSumT")); }
  QLabel* lbCsum() const { return find<QLabel>(QStringLiteral("lbCsum")); }
  QLabel* lbCsumT() const { return find<QLabel>(QStringLiteral("lbCsumT")); }
  QLabel* lbPro() const { return find<QLabel>(QStringLiteral("lbPro")); }
  QLabel* lbProT() const { return find<QLabel>(QStringLiteral("lbProT")); }
  QLabel* lbSc() const { return find<QLabel>(QStringLiteral("lbSc")); }
  QLabel* lbScT() const { return find<QLabel>(QStringLiteral("lbScT")); }

  // Panes
  ui::QuoteTree* tv() const { return find<ui::QuoteTree>(QStringLiteral("tv")); }
  ui::DragFrame* fme() const { return find<ui::DragFrame>(QStringLiteral("fme")); }
  ui::FlexGrid* hfgQ() const { return find<ui::FlexGrid>(QStringLiteral("hfgQ")); }

  // In-cell editors (hidden until placed on a cell) and their lists
  QLineEdit* T() const { return find<QLineEdit>(QStringLiteral("T")); }
  QPushButton* c() const { return find<QPushButton>(QStringLiteral("c")); }
  QPushButton* ca() const { return find<QPushButton>(QStringLiteral("ca")); }
  QListWidget* Ls() const { return find<QListWidget>(QStringLiteral("Ls")); }
  QListWidget* LsA() const { return find<QListWidget>(QStringLiteral("LsA")); }
  QComboBox* cbD() const { return find<QComboBox>(QStringLiteral("cbD")); }
  QComboBox* cbU() const { return find<QComboBox>(QStringLiteral("cbU")); }
  QComboBox* cbS() const { return find<QComboBox>(QStringLiteral("cbS")); }
  QComboBox* cbPs() const { return find<QComboBox>(QStringLiteral("cbPs")); }
  QLineEdit* txt() const { return find<QLineEdit>(QStringLiteral("txt")); }

  // Chooser of areas and work types
  QListWidget* lstAK() const { return find<QListWidget>(QStringLiteral("lstAK")); }
  QMenu* mADAK() const { return find<QMenu>(QStringLiteral("mADAK")); }
  QAction* mADakO() const { return find<QAction>(QStringLiteral("mADakO")); }
  QAction* mADakC() const { return find<QAction>(QStringLiteral("mADakC")); }
  // What the chooser shown offers, which no control shows before 確定: work types as children (else
  // areas), siblings to insert (else children to add).
  bool chooserAddsWorkTypes() const { return editing() && editing()->chooserAddsWorkTypes(); }
  // Same fallback as above: a missing controller yields false, which reads as "adds children" but
  // comes with a recorded test failure.
  bool chooserInserts() const { return editing() && editing()->chooserInserts(); }

  // Page end
  QPushButton* cmdPe() const { return find<QPushButton>(QStringLiteral("cmdPe")); }
  QGroupBox* frmPe() const { return find<QGroupBox>(QStringLiteral("frmPe")); }
  // Five boxes looked up as "cbPe(0)" to "cbPe(4)". Any that is missing stays null in its slot and
  // adds its own failure, so the other slots remain usable.
  std::array<QComboBox*, 5> cbPe() const { return numbered<QComboBox, 5>("cbPe"); }
  QCheckBox* ckD() const { return find<QCheckBox>(QStringLiteral("ckD")); }
  QLineEdit* tD() const { return find<QLineEdit>(QStringLiteral("tD")); }
  QRadioButton* Dop1() const { return find<QRadioButton>(QStringLiteral("Dop1")); }
  QRadioButton* Dop2() const { return find<QRadioButton>(QStringLiteral("Dop2")); }
  QLineEdit* txtDp() const { return find<QLineEdit>(QStringLiteral("txtDp")); }
  QLabel* lbd() const { return find<QLabel>(QStringLiteral("lbd")); }
  QLineEdit* txtdx() const { return find<QLineEdit>(QStringLiteral("txtdx")); }
  QLabel* txtDt() const { return find<QLabel>(QStringLiteral("txtDt")); }
  QCheckBox* ckL() const { return find<QCheckBox>(QStringLiteral("ckL")); }
  QLineEdit* tL() const { return find<QLineEdit>(QStringLiteral("tL")); }
  QRadioButton* Lop1() const { return find<QRadioButton>(QStringLiteral("Lop1")); }
  QRadioButton* Lop2() const { return find<QRadioButton>(QStringLiteral("Lop2")); }
  QLineEdit* txtLp() const { return find<QLineEdit>(QStringLiteral("txtLp")); }
  QLabel* lbl() const { return find<QLabel>(QStringLiteral("lbl")); }
  QLineEdit* txtlx() const { return find<QLineEdit>(QStringLiteral("txtlx")); }
  QLabel* txtLt() const { return find<QLabel>(QStringLiteral("txtLt")); }
  QLabel* lbNtax() const { return find<QLabel>(QStringLiteral("lbNtax")); }
  QCheckBox* ckTax() const { return find<QCheckBox>(QStringLiteral("ckTax")); }
  QComboBox* cbTax() const { return find<QComboBox>(QStringLiteral("cbTax")); }
  QLabel* lbTax() const { return find<QLabel>(QStringLiteral("lbTax")); }
  QLabel* lbHtax() const { return find<QLabel>(QStringLiteral("lbHtax")); }
  QLineEdit* txtOff() const { return find<QLineEdit>(QStringLiteral("txtOff")); }
  QLabel* lbApr() const { return find<QLabel>(QStringLiteral("lbApr")); }

  // Menu bar
  QMenu* mFile() const { return find<QMenu>(QStringLiteral("mFile")); }
  QAction* mNew() const { return find<QAction>(QStringLiteral("mNew")); }
  QAction* mOpen() const { return find<QAction>(QStringLiteral("mOpen")); }
  QAction* mSaveF() const { return find<QAction>(QStringLiteral("mSaveF")); }
  QAction* mSaveAs() const { return find<QAction>(QStringLiteral("mSaveAs")); }
  // The five actions "mRF(0)" to "mRF(4)", found the same way as cbPe, with one failure per
  // missing entry.
  std::array<QAction*, 5> mRF() const { return numbered<QAction, 5>("mRF"); }
  QAction* mExit() const { return find<QAction>(QStringLiteral("mExit")); }
  QAction* mPxlset() const { return find<QAction>(QStringLiteral("mPxlset")); }
  QMenu* mPxls() const { return find<QMenu>(QStringLiteral("mPxls")); }
  QMenu* mP() const { return find<QMenu>(QStringLiteral("mP")); }
  QAction* mPfp() const { return find<QAction>(QStringLiteral("mPfp")); }
  QAction* mPdt() const { return find<QAction>(QStringLiteral("mPdt")); }
  QMenu* mCalset() const { return find<QMenu>(QStringLiteral("mCalset")); }
  QAction* mEpCr() const { return find<QAction>(QStringLiteral("mEpCr")); }
  QAction* mEpCc() const { return find<QAction>(QStringLiteral("mEpCc")); }
  QAction* mEcCp() const { return find<QAction>(QStringLiteral("mEcCp")); }
  QAction* mEcCr() const { return find<QAction>(QStringLiteral("mEcCr")); }
  QAction* mErCp() const { return find<QAction>(QStringLiteral("mErCp")); }
  QAction* mErCc() const { return find<QAction>(QStringLiteral("mErCc")); }
  QAction* mPagend() const { return find<QAction>(QStringLiteral("mPagend")); }
  QAction* mClose() const { return find<QAction>(QStringLiteral("mClose")); }

  // Pop-up menus
  QMenu* mTV() const { return find<QMenu>(QStringLiteral("mTV")); }
  QMenu* mAddN() const { return find<QMenu>(QStringLiteral("mAddN")); }
  QAction* mAddA() const { return find<QAction>(QStringLiteral("mAddA")); }
  QAction* mAddT() const { return find<QAction>(QStringLiteral("mAddT")); }
  QMenu* mInsN() const { return find<QMenu>(QStringLiteral("mInsN")); }
  QAction* mInsA() const { return find<QAction>(QStringLiteral("mInsA")); }
  QAction* mInsT() const { return find<QAction>(QStringLiteral("mInsT")); }
  QAction* mDelN() const { return find<QAction>(QStringLiteral("mDelN")); }
  QMenu* mCal() const { return find<QMenu>(QStringLiteral("mCal")); }
  QAction* mCalT() const { return find<QAction>(QStringLiteral("mCalT")); }
  QAction* mCalA() const { return find<QAction>(QStringLiteral("mCalA")); }
  QMenu* mQ() const { return find<QMenu>(QStringLiteral("mQ")); }
  QAction* mInsQ() const { return find<QAction>(QStringLiteral("mInsQ")); }
  QAction* mInsQcp() const { return find<QAction>(QStringLiteral("mInsQcp")); }
  QAction* mDelQ() const { return find<QAction>(QStringLiteral("mDelQ")); }
  QAction* mCpq() const { return find<QAction>(QStringLiteral("mCpq")); }
  QAction* mPstQ() const { return find<QAction>(QStringLiteral("mPstQ")); }
  QAction* mUndo() const { return find<QAction>(QStringLiteral("mUndo")); }
  QAction* mAdd2W() const { return find<QAction>(QStringLiteral("mAdd2W")); }

 private:
  // One lookup serves widgets, menus and actions alike, since findChild matches any QObject
  // descendant of the given type, not just widgets.
  template <class T>
  T* find(const QString& name) const {
    // findChild searches all descendants recursively, not only direct children. If two objects
    // share a name, the first one found is returned.
    T* found = w_.findChild<T*>(name);
    // ADD_FAILURE is non-fatal: the test keeps running and the caller receives null.
    if (!found) ADD_FAILURE() << "the quotation window has no control " << name.toStdString();
    return found;
  }
  // Controls of one kind numbered as the window names them: "cbPe(0)", "cbPe(1)", ...
  template <class T, std::size_t N>
  std::array<T*, N> numbered(const char* name) const {
    // Value-initialised, so every slot starts as nullptr before the loop fills it.
    std::array<T*, N> all{};
    for (std::size_t k = 0; k < N; ++k)
      all[k] = find<T>(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(k));
    return all;
  }

  // Callers combine the result with && so a null controller answers false rather than being
  // dereferenced; the failure recorded here explains why.
  const quotation::EditingController* editing() const {
    const quotation::EditingController* controller = quotation::EditingController::of(w_);
    if (!controller) ADD_FAILURE() << "the quotation window has no editing half";
    return controller;
  }

  // A reference, not a copy: every accessor reads the live window, so a page sees controls created
  // after it was built.
  const quotation::frmQ& w_;
};

}  // namespace tavo::test

namespace tavo::quotation {
// Beside the window, so that `pageOf(w)`, `chooserEntries(w)` and `choose(w, …)` are found from any
// test's namespace.
inline tavo::test::QuotationPage pageOf(const frmQ& window) { return tavo::test::QuotationPage(window); }

// The chooser's entries, in order.
inline QStringList chooserEntries(const frmQ& w) {
  // Collects the item texts in list order. The result is empty when the chooser holds no items;
  // lstAK is looked up again on each pass.
  QStringList out;
  for (int i = 0; i < pageOf(w).lstAK()->count(); ++i) out << pageOf(w).lstAK()->item(i)->text();
  return out;
}

// The chooser's entries selected by name, then 確定 through its pop-up menu.
inline void choose(frmQ& w, const QStringList& names) {
  QListWidget* list = pageOf(w).lstAK();
  // ASSERT_TRUE in a void function returns at once on failure, so nothing below runs when the
  // chooser is hidden.
  ASSERT_TRUE(list->isVisible());
  // Every item is set, not just the named ones: an item is selected exactly when its text is in
  // names, so any earlier selection is cleared. Names with no matching item are ignored, and
  // several items with the same text are all selected.
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(names.contains(list->item(i)->text()));
  // The reason Mouse plus a local point and its global mapping make the list handle this as a
  // right-click at (5, 5) in its viewport. The event goes to the viewport because that is where
  // the list receives mouse events.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), list->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(list->viewport(), &menu);
  // The list's handler must have shown the menu and returned, so the menu is open without
  // blocking. It is checked and then hidden, and 確定 is reached directly rather than by clicking
  // the menu.
  ASSERT_TRUE(pageOf(w).mADAK()->isVisible());
  pageOf(w).mADAK()->hide();
  // QAction::trigger does nothing on a disabled action, so asserting enabled first turns a silent
  // no-op into a reported failure.
  ASSERT_TRUE(pageOf(w).mADakO()->isEnabled());
  // Runs 確定 as if chosen from the menu; whatever its handler does to the quotation happens before
  // choose returns.
  pageOf(w).mADakO()->trigger();
}
}  // namespace tavo::quotation
