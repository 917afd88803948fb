// A small window with a grid and a tree holding Chinese text, grabbed offscreen: the text must be drawn
// in AR PL UMing, the font the program maps 新細明體 to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTreeWidget>

#include "platform/ui/flexgrid.h"
#include "platform/ui/quotetree.h"

using namespace tavo::ui;

namespace {

// The width of the inked pixels (darker than mid grey) inside `area` of `image`.
int inkWidth(const QImage& image, const QRect& area) {
  int left = area.right() + 1, right = area.left() - 1;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right >= left ? right - left + 1 : 0;
}

// The same text drawn alone in the given font.
int referenceInkWidth(const QString& text, const QFont& font) {
  QImage image(400, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QRect(10, 0, 380, 60), Qt::AlignLeft | Qt::AlignVCenter, text);
  p.end();
  return inkWidth(image, image.rect());
}

TEST(Screenshot, GridAndTreeDrawChineseInArPlUMing) {
  // The same mapping the program installs at start-up.
  QFont::insertSubstitutions(QStringLiteral("新細明體"),
                             {"AR PL UMing TW", "AR PL UMing TW MBE", "AR PL UMing"});
  QFont font(QStringLiteral("新細明體"));
  font.setPointSizeF(9.75);

  QWidget window;
  window.setFont(font);
  window.resize(640, 240);
  auto* layout = new QHBoxLayout(&window);
  auto* tree = new QuoteTree(&window);
  tree->setPathSeparator(QStringLiteral("‧"));
  auto* grid = new FlexGrid(&window);
  layout->addWidget(tree, 1);
  layout->addWidget(grid, 3);

  const TreeNode root = tree->add(QStringLiteral("Ｑ"), QStringLiteral("Ｑ"));
  const TreeNode area =
      tree->add(root, QuoteTree::Relationship::Child, QStringLiteral("Ｑ‧客廳"), QStringLiteral("客廳"));
  tree->add(area, QuoteTree::Relationship::Child, QStringLiteral("Ｑ‧客廳‧木作工程"),
            QStringLiteral("木作工程"));
  root.child().setExpanded(true);
  root.child().child().setSelected(true);
  tree->node(1).setExpanded(true);

  grid->setCols(5);
  grid->setRows(4);
  const QStringList headers = {"", QStringLiteral("   品      名 "), QStringLiteral("單位"),
                               QStringLiteral("數量"), QStringLiteral("單 價")};
  for (int c = 0; c < headers.size(); ++c) grid->setTextMatrix(0, c, headers[c]);
  grid->setColWidth(0, 300);
  grid->setColWidth(1, 3000);
  grid->setTextMatrix(1, 1, QStringLiteral("天花板矽酸鈣板"));
  grid->setTextMatrix(1, 2, QStringLiteral("坪"));
  grid->setTextMatrix(1, 3, "12");
  grid->setTextMatrix(1, 4, "3500");
  grid->setTextMatrix(2, 1, QStringLiteral("木作工程"));

  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();

  for (QWidget* w : std::initializer_list<QWidget*>{grid, tree}) {
    const QFontInfo info(w->font());
    EXPECT_TRUE(info.family().startsWith("AR PL UMing")) << info.family().toStdString();
  }
  const QRawFont raw = QRawFont::fromFont(grid->font());
  for (QChar ch : QStringLiteral("天花板矽酸鈣板木作工程客廳品名單位數量價"))
    EXPECT_TRUE(raw.supportsCharacter(ch)) << QString(ch).toStdString();

  const QImage shot = window.grab().toImage();
  shot.save("ui_screenshot.png");

  // The text in the cell takes exactly the width that AR PL UMing gives it.
  QFont uming(QStringLiteral("AR PL UMing TW"));
  uming.setPointSizeF(9.75);
  const QRect cell = grid->cellRect(1, 1, &window).adjusted(1, 1, -2, -2);
  const int drawn = inkWidth(shot, cell);
  EXPECT_GT(drawn, 0);
  EXPECT_NEAR(drawn, referenceInkWidth(QStringLiteral("天花板矽酸鈣板"), uming), 1);

  // The tree draws its nodes in the same font.
  auto* view = tree->findChild<QTreeWidget*>();
  ASSERT_NE(view, nullptr);
  QRect item = view->visualItemRect(view->topLevelItem(0)->child(0));
  item.moveTopLeft(view->viewport()->mapTo(&window, item.topLeft()));
  EXPECT_NEAR(inkWidth(shot, item), referenceInkWidth(QStringLiteral("客廳"), uming), 1);
}

}  // namespace
