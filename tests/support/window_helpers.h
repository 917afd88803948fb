#pragma once
// Helpers shared by the quotation window tests: the editor open over the window's current cell and an
// autosave tick source the test fires itself. Header only: each test target links the libraries these
// types come from.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <chrono>
#include <functional>

#include "grid_helpers.h"
#include "quotation/frmQ.h"
#include "quotefile/format/autosave.h"

namespace tavo::test {

// The text box of the editor open over the quotation window's cell EditCol.
inline QLineEdit* editorBox(quotation::frmQ& w) {
  using namespace quotation;
  switch (w.EditCol) {
    case ColName:
      return w.T;
    case ColSpec:
      return w.cbD->lineEdit();
    case ColUnit:
      return w.cbU->lineEdit();
    case ColRatio:
      return w.cbS->lineEdit();
    case ColNote:
      return w.cbPs->lineEdit();
    default:
      return w.txt;
  }
}

// Replaces the text of the open editor, as typing over its selected text does.
inline void typeIntoEditor(quotation::frmQ& w, const QString& text) {
  QLineEdit* e = editorBox(w);
  ASSERT_TRUE(e->isVisible());
  e->selectAll();
  e->insert(text);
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
