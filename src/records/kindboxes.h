#pragma once
// The vendor kind 廠商性質 held in two check boxes, ck0 "施工廠商" (provides crews) and ck1 "材料供應"
// (supplies materials), read and written as the stored text: "0" neither, "1" the first, "2" the
// second, "3" both. A stored kind outside 0 to 3, or none, shows both boxes clear, so a save then stores
// 0. The boxes have two states only: every save stores one of the four kinds.
#include <QCheckBox>
#include <QWidget>

namespace tavo::records {

class KindBoxes : public QWidget {
  Q_OBJECT
  // The stored kind, through which the record editor shows and stores the field.
  Q_PROPERTY(QString text READ text WRITE setText USER true)
 public:
  // The boxes sit side by side at twips (0, 0) and (gap, 0) of the holder.
  KindBoxes(QWidget* parent, int firstWidth, int gap, int secondWidth, int height);
  QCheckBox* box(int index) const { return boxes_[index]; }
  QString text() const;
  // Sets the boxes without a click: nothing that reacts to the user's toggles runs.
  void setText(const QString& stored);

 private:
  QCheckBox* boxes_[2];
};

}  // namespace tavo::records
