#pragma once
// The chooser of areas and work types: the multi-select list beside the tree from which the tree menu's
// add and insert entries take the names of new nodes, with its pop-up menu 確定 / 取消. This class runs the
// list; the window fills it (names from the library) and acts on 確定.
#include <QObject>
#include <QRect>
#include <QStringList>

#include "quotation/modelNames.h"

class QAction;
class QListWidget;
class QMenu;

namespace tavo::quotation {

class frmChooser : public QObject {
  Q_OBJECT
 public:
  // The window's list lstAK and its menu mADAK with 確定 (mADakO) and 取消 (mADakC).
  frmChooser(QListWidget* lstAK, QMenu* mADAK, QAction* mADakO, QAction* mADakC, QObject* parent = nullptr);

  // Clears the list, fills it with `entries`, places it at `place` (in the list's parent's pixels), shows
  // it and gives it the focus. It stays until 確定, 取消 or Escape.
  void fill(const QStringList& entries, const QRect& place);
  // The selected entries, in list order.
  QStringList selectedNames() const;
  void hide();
  bool isShown() const;

 signals:
  // 確定 was chosen with at least one entry selected.
  void confirmed();
  // The list was shown and has been put away (確定, 取消 or Escape).
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void popUpMenu(const QPoint& globalPos);
  // While on, keys meant for any other widget of the list's window go to the list. On from the show
  // until the chooser is put away, the focus leaves the list or a mouse button is pressed.
  void holdKeys(bool hold);

  QListWidget* lstAK_;
  QMenu* mADAK_;
  QAction* ok_;
  QAction* cancel_;
  bool closing_ = false;
  bool holdingKeys_ = false;
  bool forwarding_ = false;
};

}  // namespace tavo::quotation
