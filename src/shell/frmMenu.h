#pragma once
#include <QWidget>

class QPushButton;

namespace tavo::shell {

// The toolbar: a topmost strip of buttons at the top of the screen from which every window opens.
class frmMenu : public QWidget {
  Q_OBJECT
 public:
  explicit frmMenu(QWidget* parent = nullptr);

  static constexpr int kFullHeight = 615;
  static constexpr int kStripHeight = 10;
  static constexpr int kWidth = 5265;
  int heightTwips() const { return heightTwips_; }

  void Command1_Click();
  void Command2_Click();
  // Places the toolbar at the top, its right edge 900 twips left of the screen's right edge.
  void placeAtAnchor();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHeightTwips(int h);

  QPushButton* cmdQ = nullptr;
  QPushButton* cmdC = nullptr;
  QPushButton* cmdP = nullptr;
  QPushButton* cmdSt = nullptr;
  QPushButton* cmdSa = nullptr;
  QPushButton* cmdPws = nullptr;
  QPushButton* Command1 = nullptr;  // 結束
  QPushButton* Command2 = nullptr;  // 隱藏
  int heightTwips_ = kFullHeight;
  bool exiting_ = false;
};

}  // namespace tavo::shell
