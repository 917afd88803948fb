/*
 * Builds an unparented window with the given object name and caption, one centered label as its
 * only content, sized in twips and centered on screen.
 */
#include "shell/placeholderWindow.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/ui/conventions.h"
#include "platform/ui/windows.h"

namespace tavo::shell {

QWidget* makePlaceholderWindow(const QString& objectName, const QString& caption, int widthTwips,
                               int heightTwips) {
  auto* w = new QWidget();
  w->setObjectName(objectName);
  w->setWindowTitle(caption);
  // Closing deletes the window, so the returned pointer dangles after a close.
  w->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(w);
  auto* label = new QLabel(QStringLiteral("此功能尚未提供。"), w);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  ui::resizeWindowTwips(w, widthTwips, heightTwips);
  ui::centerWindow(w);
  return w;
}

}  // namespace tavo::shell
