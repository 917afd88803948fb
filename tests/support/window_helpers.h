#pragma once
// Helpers shared by the quotation window tests: the editor open over the window's current cell and an
// autosave tick source the test fires itself. Header only: each test target links the libraries these
// types come from.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <functional>

#include "grid_helpers.h"
#include "platform/ui/quotetree.h"
#include "quotation/frmQ.h"
#include "quotation_page.h"
#include "quotefile/autosave.h"

namespace tavo::test {

// The text box of the editor of the quotation window's current column, where an open editor stands.
inline QLineEdit* editorBox(quotation::frmQ& w) {
  using namespace quotation;
  switch (pageOf(w).hfgQ()->col()) {
    case ColName:
      return pageOf(w).T();
    case ColSpec:
      return pageOf(w).cbD()->lineEdit();
    case ColUnit:
      return pageOf(w).cbU()->lineEdit();
    case ColRatio:
      return pageOf(w).cbS()->lineEdit();
    case ColNote:
      return pageOf(w).cbPs()->lineEdit();
    default:
      return pageOf(w).txt();
  }
}

// The tree widget inside the quotation window's tree.
inline QTreeWidget* treeWidget(quotation::frmQ& w) { return pageOf(w).tv()->findChild<QTreeWidget*>(); }

// The tree row of the node with the full path `key`; nullptr when there is none.
inline QTreeWidgetItem* treeItem(quotation::frmQ& w, const QString& key) {
  for (QTreeWidgetItemIterator it(treeWidget(w)); *it; ++it) {
    QStringList path;
    for (QTreeWidgetItem* p = *it; p; p = p->parent()) path.prepend(p->text(0));
    if (path.join(quotemodel::QuoteTree::PathSeparator) == key) return *it;
  }
  return nullptr;
}

// A click of the mouse on the node's row of the tree.
inline void clickNode(quotation::frmQ& w, const QString& key, Qt::MouseButton button = Qt::LeftButton) {
  QTreeWidget* tw = treeWidget(w);
  QTreeWidgetItem* i = treeItem(w, key);
  ASSERT_NE(i, nullptr) << key.toStdString();
  tw->scrollToItem(i);
  QTest::mouseClick(tw->viewport(), button, {}, tw->visualItemRect(i).center());
}

// The tree menu of the node shown, then one of its entries.
inline void treeMenu(quotation::frmQ& w, QAction* entry) {
  clickNode(w, w.model().NodeKey(), Qt::RightButton);
  ASSERT_TRUE(pageOf(w).mTV()->isVisible());
  pageOf(w).mTV()->hide();
  ASSERT_TRUE(entry->isEnabled()) << entry->text().toStdString();
  entry->trigger();
}

// Replaces the text of the open editor, as typing over its selected text does.
inline void typeIntoEditor(quotation::frmQ& w, const QString& text) {
  QLineEdit* e = editorBox(w);
  ASSERT_TRUE(e->isVisible());
  e->selectAll();
  e->insert(text);
}

// Types `text` into a text box key by key, as a person does (full-width characters as an input method
// sends them: a key event that carries the character); an empty text deletes what is selected.
inline void typeKeys(QLineEdit* box, const QString& text) {
  if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
  for (const QChar c : text) {
    if (c.unicode() < 0x80)
      QTest::keyClick(box, char(c.unicode()));
    else
      QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

// Types `text` over the whole text of a focused text box key by key (typeKeys), then leaves the box
// with Tab. The box's window must be active.
inline void typeAndTab(QLineEdit* box, const QString& text) {
  box->setFocus();
  ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
  box->selectAll();
  typeKeys(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_FALSE(box->hasFocus()) << "Tab left " << box->objectName().toStdString();
}

// A menu entry of a window, found by its object name; fails the test when the window has none.
inline QAction* actionNamed(const QObject& window, const char* name) {
  auto* action = window.findChild<QAction*>(QLatin1String(name));
  EXPECT_NE(action, nullptr) << "no action " << name;
  return action;
}

// The spreadsheet print entries that need an area level: off while the quotation has none.
inline const QStringList kAreaPrintEntries{"mPa", "mAs", "mPnw", "mPac", "mPas", "mPwaS", "mPwa", "mPwac"};
inline bool needsAreaLevel(const QAction* entry) { return kAreaPrintEntries.contains(entry->objectName()); }
inline QList<QAction*> areaPrintEntries(const QObject& window) {
  QList<QAction*> entries;
  for (const QString& name : kAreaPrintEntries) entries << actionNamed(window, name.toLatin1().constData());
  return entries;
}

// The autosave's tick source, fired by the test instead of a 40-second timer.
struct FakeTicks : quotefile::TickSource {
  static inline FakeTicks* last = nullptr;
  bool active = false;
  std::function<void()> onTick;
  FakeTicks() { last = this; }
  ~FakeTicks() override {
    if (last == this) last = nullptr;
  }
  void start(std::chrono::milliseconds, std::function<void()> f) override {
    active = true;
    onTick = std::move(f);
  }
  void stop() override { active = false; }
  bool isActive() const override { return active; }
  void fire(int times = 1) {
    for (int i = 0; i < times; ++i)
      if (active && onTick) onTick();
  }
};

}  // namespace tavo::test
