#pragma once
#include <QWidget>

namespace tavo::shell {

// A window that stands in for one whose subsystem is not in this build yet: its name, caption and size,
// and a line saying it is not available.
QWidget* makePlaceholderWindow(const QString& objectName, const QString& caption, int widthTwips,
                               int heightTwips);

}  // namespace tavo::shell
