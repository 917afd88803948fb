#pragma once
// Layout checks for a shown window on the screen it is on: the whole window (frame included) lies in the
// screen's available area, and no two visible controls overlap. A control is a leaf the user reads or
// works (button, label, text box, combo box, list, grid, tab bar, ...); what it holds inside (a combo
// box's text box, a grid's own view) belongs to it and is not compared. Header only.
//
// Use: show the window in a test process started on the screen to check (layout tests run on a 1366x768
// screen at 100%, on 1920x1080 and on 1366x768 at 150%, see tests/layout), bring the part to check into
// view (a tab, a panel), then EXPECT_EQ(tavo::test::layoutProblems(window), QStringList()); the problems
// name the controls. saveScreenshot keeps a picture when TAVO3_SCREENSHOT_DIR is set.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QWidget>

#include "platform/ui/controls.h"
#include "platform/ui/windows.h"

namespace tavo::test {

namespace layout_detail {

inline bool isContainer(const QWidget* w) {
  // A scroll area holds controls of its own; other scroll areas (lists, text boxes, grids) are controls.
  if (qobject_cast<const QScrollArea*>(w)) return true;
  if (qobject_cast<const QAbstractScrollArea*>(w)) return false;
  for (const char* leaf :
       {"QAbstractButton", "QLabel", "QLineEdit", "QComboBox", "QAbstractSpinBox", "QTabBar",
        "QAbstractSlider", "QProgressBar", "tavo::ui::FlexGrid", "tavo::ui::QuoteTree", "QCalendarWidget"})
    if (w->inherits(leaf)) return false;
  return true;
}

inline QString nameOf(const QWidget* w) {
  QString text;
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
  QString name =
      w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  if (!text.isEmpty()) name += QStringLiteral(" \"%1\"").arg(text.simplified());
  return name;
}

// A label without text or picture shows nothing that could be covered.
inline bool showsNothing(const QWidget* w) {
  auto* l = qobject_cast<const QLabel*>(w);
  return l && l->text().trimmed().isEmpty() && l->pixmap().isNull();
}

struct Control {
  const QWidget* widget;
  QRect rect;  // in the window's coordinates, clipped to what its parents show: empty when it shows nowhere
};

inline void collect(const QWidget* window, const QWidget* parent, const QRect& clip, QList<Control>& out) {
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<const QWidget*>(o);
    if (!w || w->isWindow() || !w->isVisibleTo(window) || w->size().isEmpty()) continue;
    const QRect rect = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersected(clip);
    if (isContainer(w))
      collect(window, w, rect, out);
    else if (!showsNothing(w))
      out.append({w, rect});
  }
}

// Scrolls `area` by the least that shows the whole of `w` (as much as fits, from its top left): what
// the user does with the scroll bars. (QScrollArea::ensureWidgetVisible shows a text box's cursor only.)
inline void scrollTo(QScrollArea* area, const QWidget* w) {
  if (!area->widget() || !area->widget()->isAncestorOf(w)) return;
  const QRect r(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
  const QSize view = area->viewport()->size();
  const auto follow = [](QScrollBar* bar, int first, int last, int shown) {
    const int at = bar->value();
    if (last - first + 1 > shown || first < at)
      bar->setValue(first);
    else if (last >= at + shown)
      bar->setValue(last - shown + 1);
  };
  follow(area->horizontalScrollBar(), r.left(), r.right(), view.width());
  follow(area->verticalScrollBar(), r.top(), r.bottom(), view.height());
}

}  // namespace layout_detail

// Where `window` stands wrongly; empty when nothing is. The window's frame is what a desktop draws
// (ui::outerRect: a real window manager's title bar and borders as a fixed allowance where the
// platform's own frame is thinner, as offscreen's is); it must lie in the screen's available area and
// clear of the toolbar (the reserved screen area and any window that stays on top of the others), the
// title bar's place in either reading of a window's position.
inline QStringList placementProblems(const QWidget* window) {
  QStringList problems;
  const QScreen* screen = window->screen();
  const QRect available = screen->availableGeometry();
  const QRect frame = ui::outerRect(window);
  // A maximised window is the desktop's to fit to the screen, frame and all.
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return problems;
  if (frame.width() > available.width() || frame.height() > available.height())
    problems << QStringLiteral("%1: %2x%3 larger than the screen's %4x%5")
                    .arg(layout_detail::nameOf(window))
                    .arg(frame.width())
                    .arg(frame.height())
                    .arg(available.width())
                    .arg(available.height());
  else if (!available.contains(frame))
    problems << QStringLiteral("%1: at (%2,%3) %4x%5, partly off the screen's %6x%7")
                    .arg(layout_detail::nameOf(window))
                    .arg(frame.x())
                    .arg(frame.y())
                    .arg(frame.width())
                    .arg(frame.height())
                    .arg(available.width())
                    .arg(available.height());
  // Clear of the toolbar also for a desktop that keeps the client area where it was asked and draws the
  // title bar above it.
  QRect covered = frame;
  if (window->isWindow() && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
    covered |= window->geometry().marginsAdded(QMargins(0, ui::desktopFrameAllowance().top(), 0, 0));
  QList<QRect> toolbars;
  if (!ui::reservedScreenArea().isEmpty()) toolbars << ui::reservedScreenArea();
  for (const QWidget* other : QApplication::topLevelWidgets())
    if (other != window && other->isVisible() && other->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
      toolbars << other->frameGeometry();
  // A window too large to stand either below or beside the toolbar (the quotation window restored from
  // maximised) cannot clear it; one with room to clear it only as the desktop draws it clears it so.
  const auto roomFor = [&](const QRect& area, const QRect& toolbar) {
    return area.height() <= available.bottom() - toolbar.bottom() ||
           (area.width() <= toolbar.left() - available.left() && area.height() <= available.height());
  };
  if (!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
      !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    for (const QRect& toolbar : toolbars)
      if (roomFor(frame, toolbar) && (roomFor(covered, toolbar) ? covered : frame).intersects(toolbar)) {
        problems << QStringLiteral("%1: frame at (%2,%3) %4x%5 under the toolbar at (%6,%7) %8x%9")
                        .arg(layout_detail::nameOf(window))
                        .arg(frame.x())
                        .arg(frame.y())
                        .arg(frame.width())
                        .arg(frame.height())
                        .arg(toolbar.x())
                        .arg(toolbar.y())
                        .arg(toolbar.width())
                        .arg(toolbar.height());
        break;
      }
  return problems;
}

// What is wrong with the layout of `window` as shown now; empty when nothing is: its placement (above),
// and two controls over each other. Controls in `except` (one laid over others on purpose) are left out.
// Overlaps of a single pixel row or column, where two edges placed in twips round onto the same pixel,
// are not counted.
inline QStringList layoutProblems(const QWidget* window, const QList<const QWidget*>& except = {}) {
  QStringList problems = placementProblems(window);
  QList<layout_detail::Control> controls;
  layout_detail::collect(window, window, window->rect(), controls);
  for (qsizetype i = 0; i < controls.size(); ++i) {
    if (except.contains(controls[i].widget)) continue;
    for (qsizetype j = i + 1; j < controls.size(); ++j) {
      if (except.contains(controls[j].widget)) continue;
      const QRect both = controls[i].rect.intersected(controls[j].rect);
      if (both.width() > 1 && both.height() > 1)
        problems << QStringLiteral("%1 and %2 overlap (%3x%4 at %5,%6)")
                        .arg(layout_detail::nameOf(controls[i].widget),
                             layout_detail::nameOf(controls[j].widget))
                        .arg(both.width())
                        .arg(both.height())
                        .arg(both.x())
                        .arg(both.y());
    }
  }
  return problems;
}

// The labels and buttons of `window` whose text is wider or taller than the control shows it (a text cut
// at an edge), as "name: text needs WxH in WxH".
inline QStringList cutTexts(const QWidget* window) {
  QList<layout_detail::Control> controls;
  layout_detail::collect(window, window, window->rect(), controls);
  QStringList cut;
  for (const auto& c : controls) {
    const auto* label = qobject_cast<const QLabel*>(c.widget);
    if (label ? label->wordWrap() || label->textFormat() == Qt::RichText
              : !qobject_cast<const QPushButton*>(c.widget))
      continue;
    const QString text = ui::shownText(c.widget);
    if (text.trimmed().isEmpty()) continue;
    const QSize room = ui::textRoom(c.widget).size();
    const QSize needed = c.widget->fontMetrics().size(0, text);
    if (needed.width() > room.width() || needed.height() > room.height())
      cut << QStringLiteral("%1: text needs %2x%3 in %4x%5")
                 .arg(layout_detail::nameOf(c.widget))
                 .arg(needed.width())
                 .arg(needed.height())
                 .arg(room.width())
                 .arg(room.height());
  }
  return cut;
}

// The controls of `window` that do not show whole: a control its client area cuts at an edge or leaves
// out altogether (a button row below the window's bottom), or one its frame or panel cuts. Controls in a
// scroll area are left out, as it shows the rest by scrolling.
inline QStringList cutByWindow(const QWidget* window) {
  QList<layout_detail::Control> controls;
  layout_detail::collect(window, window, window->rect(), controls);
  QStringList cut;
  for (const auto& c : controls) {
    bool scrolls = false;
    const QWidget* cutter = nullptr;
    for (const QWidget* p = c.widget->parentWidget(); p; p = p->parentWidget()) {
      scrolls = scrolls || qobject_cast<const QScrollArea*>(p);
      if (!cutter && !p->rect().contains(QRect(c.widget->mapTo(p, QPoint(0, 0)), c.widget->size())))
        cutter = p;
      if (p == window) break;
    }
    if (scrolls || !cutter) continue;
    const QRect whole(c.widget->mapTo(window, QPoint(0, 0)), c.widget->size());
    cut << QStringLiteral("%1: %2x%3 at %4,%5 outside %6's %7x%8")
               .arg(layout_detail::nameOf(c.widget))
               .arg(whole.width())
               .arg(whole.height())
               .arg(whole.x())
               .arg(whole.y())
               .arg(cutter == window ? QStringLiteral("the window") : layout_detail::nameOf(cutter))
               .arg(cutter->width())
               .arg(cutter->height());
  }
  return cut;
}

// The controls of `window` that cannot be brought into view: each control is scrolled to by every scroll
// area it lies in (as the focus moving to it scrolls them), then it must show whole, or, where it is
// larger than what its parents show of it, fill that much. Also a window larger than the screen's
// available area, maximised or not. The scroll areas are left where the last control put them.
inline QStringList unreachable(QWidget* window) {
  QStringList problems;
  const QRect available = window->screen()->availableGeometry();
  if (window->width() > available.width() || window->height() > available.height())
    problems << QStringLiteral("%1: client area %2x%3 larger than the screen's %4x%5")
                    .arg(layout_detail::nameOf(window))
                    .arg(window->width())
                    .arg(window->height())
                    .arg(available.width())
                    .arg(available.height());
  QList<layout_detail::Control> controls;
  layout_detail::collect(window, window, QRect(QPoint(-1000000, -1000000), QSize(2000000, 2000000)),
                         controls);
  for (const auto& c : controls) {
    auto* w = const_cast<QWidget*>(c.widget);
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) layout_detail::scrollTo(area, w);
    const QRect whole(w->mapTo(window, QPoint(0, 0)), w->size());
    QRect clip = window->rect();
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
      clip &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    const QRect shown = whole & clip;
    const bool wide = whole.width() > clip.width(), tall = whole.height() > clip.height();
    if (shown.width() == (wide ? clip.width() : whole.width()) &&
        shown.height() == (tall ? clip.height() : whole.height()))
      continue;
    problems << QStringLiteral("%1: %2x%3 at %4,%5 shows %6x%7 of it")
                    .arg(layout_detail::nameOf(w))
                    .arg(whole.width())
                    .arg(whole.height())
                    .arg(whole.x())
                    .arg(whole.y())
                    .arg(shown.width())
                    .arg(shown.height());
  }
  return problems;
}

// The entries of `box` wider than the field it shows its choice in.
inline QStringList cutEntries(const QComboBox* box) {
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = box->isEditable();
  const QRect field =
      box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
  const int room = field.width() - 4;  // a text box's own margin, two pixels a side
  QStringList cut;
  for (int i = 0; i < box->count(); ++i) {
    const int needed = box->fontMetrics().horizontalAdvance(box->itemText(i));
    if (needed > room)
      cut << QStringLiteral("%1 \"%2\": needs %3 in %4")
                 .arg(layout_detail::nameOf(box), box->itemText(i))
                 .arg(needed)
                 .arg(room);
  }
  return cut;
}

// Writes a picture of `window` as <TAVO3_SCREENSHOT_DIR>/<name>.png when that variable is set.
inline void saveScreenshot(QWidget* window, const QString& name) {
  const QString dir = qEnvironmentVariable("TAVO3_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  window->grab().save(dir + "/" + name + ".png");
}

}  // namespace tavo::test
