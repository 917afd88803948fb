#include "platform/ui/fitpage.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "platform/ui/frames.h"

namespace tavo::ui {
namespace {

const char* const kScrollName = "windowScroll";

// The scroll area a window's controls were moved into once it could not hold them; null before.
QScrollArea* windowScroll(const QWidget* window) {
  for (QObject* o : window->children())
    if (auto* area = qobject_cast<QScrollArea*>(o); area && area->objectName() == QLatin1String(kScrollName))
      return area;
  return nullptr;
}

// Keeps the scroll area over the whole client area of its window.
class ScrollAreaFitter : public QObject {
 public:
  ScrollAreaFitter(QWidget* window, QScrollArea* area) : QObject(area), area_(area) {
    window->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Resize) area_->setGeometry(static_cast<QWidget*>(watched)->rect());
    return false;
  }

 private:
  QScrollArea* area_;
};

// Moves `controls` onto `content`, each keeping its place and whether it shows. Within one window the
// move keeps the focus chain, so the Tab ring stays the window's own.
void moveControls(const QList<QWidget*>& controls, QWidget* content, const QWidget* window) {
  for (QWidget* w : controls) {
    const bool shown = w->isVisibleTo(window);
    const QRect place = w->geometry();
    w->setParent(content);
    w->setGeometry(place);
    w->setVisible(shown);
  }
}

// The window's controls: its child widgets that are not windows, less `except`.
QList<QWidget*> controlsOf(const QWidget* host, const QWidget* except = nullptr) {
  QList<QWidget*> out;
  for (QObject* o : host->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && w != except && !w->isWindow()) out << w;
  return out;
}

// A page that scrolls a window's controls, and the widget that holds them (`content`). It only scrolls:
// the keys go to the controls on it, and a control the focus moves to is scrolled into view.
QScrollArea* newWindowPage(QWidget* parent, QWidget*& content) {
  auto* area = new QScrollArea(parent);
  area->setObjectName(QLatin1String(kScrollName));
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setFocusPolicy(Qt::NoFocus);
  content = new QWidget;
  content->setObjectName(QStringLiteral("windowPage"));
  return area;
}

// Puts every control of `window` on a page that scrolls over its whole client area. The focus stays
// where it was and the Tab ring keeps its order; the page has the window's background.
QScrollArea* scrollControls(QWidget* window) {
  QWidget* focus = window->focusWidget();
  QWidget* content = nullptr;
  QScrollArea* area = newWindowPage(window, content);
  area->setWidget(content);
  area->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  area->setGeometry(window->rect());
  area->lower();
  area->show();
  moveControls(controlsOf(window, area), content, window);
  new ScrollAreaFitter(window, area);
  if (focus && window->isVisible()) focus->setFocus(Qt::OtherFocusReason);
  return area;
}

// The size `host`'s visible controls need: past their right and bottom edges by the margin they keep
// from its left and top edges. Empty when it shows none.
QSize neededSize(const QWidget* host) {
  QRect extent;
  int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
  for (const QWidget* w : controlsOf(host)) {
    if (!w->isVisibleTo(host) || w->geometry().isEmpty()) continue;
    const QRect g = w->geometry();
    extent |= g;
    left = std::min(left, std::max(0, g.left()));
    top = std::min(top, std::max(0, g.top()));
  }
  if (extent.isEmpty()) return {};
  return QSize(extent.right() + 1 + left, extent.bottom() + 1 + top);
}

// What the client area of `window` may take at a client width of `width`: its screen's available area less
// the frame, and less the toolbar's strip where the window is too wide to stand beside the toolbar, so
// that keepClear can put it below the strip.
QSize clientRoom(const QWidget* window, int width) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const QRect available = screen ? workArea(screen) : screenRect();
  const QMargins frame = frameOf(window);
  QRect room = available;
  const QRect reserved = reservedScreenArea().intersected(available);
  if (!reserved.isEmpty() && width + frame.left() + frame.right() > reserved.left() - available.left())
    room.setTop(reserved.bottom() + 1);
  return room.size().shrunkBy(frame);
}

// Grows (`grow`) or only limits a window so that it holds its controls within its screen (holdControls).
// A window its layout sizes whose least size is larger than its screen's room (系統設定 below the
// toolbar on a 1366x768 screen at 150 %) gets its layout onto a page that scrolls over its client area;
// growing (`grow`), it takes as much of the room as its layout asks for.
void scrollLayoutWhereTooLarge(QWidget* window, bool grow) {
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  QScrollArea* area = windowScroll(window);
  QLayout* layout = area ? area->widget()->layout() : window->layout();
  if (!layout) return;
  const QSize least = layout->totalMinimumSize();
  const QSize room = clientRoom(window, least.width());
  if (!area) {
    if (least.width() <= room.width() && least.height() <= room.height()) return;
    QWidget* content = nullptr;
    area = newWindowPage(nullptr, content);
    content->setLayout(layout);  // taken from the window, its controls with it
    area->setWidget(content);
    auto* holder = new QVBoxLayout(window);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(area);
    window->setMinimumSize(0, 0);
    grow = true;
  }
  if (!grow) return;
  const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  const QSize wanted(least.width() + (least.height() > room.height() ? bar : 0),
                     least.height() + (least.width() > room.width() ? bar : 0));
  const QSize target = window->size().expandedTo(wanted).boundedTo(room);
  if (target != window->size()) window->resize(target);
}

}  // namespace

void fitControls(QWidget* window, bool grow) {
  if (window->isWindow() && window->layout() && !window->windowFlags().testFlag(Qt::FramelessWindowHint))
    scrollLayoutWhereTooLarge(window, grow);
  if (!window->isWindow() || window->layout() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
    return;
  QScrollArea* area = windowScroll(window);
  // Controls made on the window after its controls began to scroll join them.
  if (area) moveControls(controlsOf(window, area), area->widget(), window);
  const QSize needed = neededSize(area ? area->widget() : window);
  if (needed.isEmpty()) return;
  const QSize size = window->size();
  const bool given = window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  const QSize room = clientRoom(window, grow ? std::max(size.width(), needed.width()) : size.width());
  QSize target = given ? size : (grow ? size.expandedTo(needed) : size).boundedTo(room);
  const bool scrolls = needed.width() > target.width() || needed.height() > target.height();
  if (!scrolls && area && !given) {
    // The window holds its controls again (it grew, or a size given while it was shown no longer
    // stands): they leave the page, which would otherwise keep scroll bars for a pixel or two.
    QWidget* focus = window->focusWidget();
    moveControls(controlsOf(area->widget()), window, window);
    delete area;
    area = nullptr;
    if (focus && window->isVisible()) focus->setFocus(Qt::OtherFocusReason);
  }
  if (scrolls) {
    if (!area) area = scrollControls(window);
    // The scroll bar takes its room beside the controls where the screen has it.
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    if (!given && needed.height() > target.height())
      target.setWidth(std::min(room.width(), std::max(target.width(), needed.width() + bar)));
    if (!given && needed.width() > target.width())
      target.setHeight(std::min(room.height(), std::max(target.height(), needed.height() + bar)));
  }
  if (area) area->widget()->setMinimumSize(needed);
  if (given || target == size) return;
  if (window->minimumSize() == window->maximumSize()) {
    window->setFixedSize(target);
  } else {
    window->setMinimumSize(window->minimumSize().boundedTo(target));
    window->setMaximumSize(window->maximumSize().expandedTo(target));
    window->resize(target);
  }
}

void holdControls(QWidget* window) { fitControls(window, true); }

}  // namespace tavo::ui
