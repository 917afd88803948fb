#pragma once
// Counts the mouse events the application delivers while it lives, to prove a keyboard path used none.
// A context-menu event counts only when a mouse raised it.
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QObject>

namespace tavo::test {

class MouseWatch : public QObject {
 public:
  MouseWatch() { qApp->installEventFilter(this); }
  ~MouseWatch() override { qApp->removeEventFilter(this); }
  int events = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        ++events;
        break;
      case QEvent::ContextMenu:
        if (static_cast<QContextMenuEvent*>(e)->reason() == QContextMenuEvent::Mouse) ++events;
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace tavo::test
