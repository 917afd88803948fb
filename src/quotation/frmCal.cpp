#include "quotation/frmCal.h"

#include <QPushButton>

#include "platform/db/db.h"
#include "platform/text/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/conventions.h"
#include "platform/ui/flexgrid.h"
#include "platform/ui/windows.h"
#include "platform/workbook/workbook.h"
#include "shell/core/helpers.h"
#include "shell/printMessages.h"

namespace tavo::quotation {

namespace {

using tavo::ui::placeTwips;

const QColor kLightRed(255, 192, 192);

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QColor& back, bool bold,
                    int left, int top, int width, int height) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  QFont font(QStringLiteral("新細明體"));
  font.setPointSizeF(11.25);
  font.setBold(bold);
  b->setFont(font);
  // A flat coloured face: the native style ignores a palette's button colour.
  // The focus shows as a darker, thicker border: the face's own colour leaves no room for the style's.
  b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }"
                                  "QPushButton:focus { border: 2px solid #000080; }"
                                  "QPushButton:disabled { color: #a0a0a0; }")
                       .arg(back.name()));
  placeTwips(b, left, top, width, height);
  // The blanks of the captions are wider in the fonts we have than in the original's.
  ui::shrinkTextToFit(b);
  return b;
}

}  // namespace

frmCal::frmCal(QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setObjectName(QStringLiteral("frmCal"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setWindowTitle(QStringLiteral("統計"));
  ui::closeOnEscape(this);

  hfgC = new ui::FlexGrid(this);
  hfgC->setObjectName(QStringLiteral("hfgC"));
  placeTwips(hfgC, 75, 75, 9615, 5340);
  hfgC->setRows(2);
  hfgC->setCols(quotereports::kStatisticsColumns);
  hfgC->setFixedRows(1);
  hfgC->setFixedCols(1);
  // The grid is one stop of the Tab ring: Tab goes on to the buttons, the arrows walk the cells.
  hfgC->setTabWalksCells(false);

  Command3 =
      button(this, "Command3", QStringLiteral("列  印"), QColor(255, 255, 128), false, 90, 5535, 990, 390);
  Command2 = button(this, "Command2", QStringLiteral("依 區 域"), QColor(192, 255, 192), true, 1350, 5535,
                    2700, 390);
  Command1 = button(this, "Command1", QStringLiteral("依 工 種"), QColor(192, 255, 192), true, 4275, 5535,
                    2700, 390);
  cmdExit = button(this, "cmdExit", QStringLiteral("離        開"), kLightRed, false, 8475, 5550, 1215, 390);

  connect(Command3, &QPushButton::clicked, this, [this] { PrintStatistics(); });
  connect(Command2, &QPushButton::clicked, this, [this] {
    if (byArea) byArea();
  });
  connect(Command1, &QPushButton::clicked, this, [this] {
    if (byWorkType) byWorkType();
  });
  connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

  // The client area holds the grid and the button row with the grid's margin around them, whatever the
  // title bar and frame of the desktop take.
  const int margin = ui::twipsToPixelsX(75);
  const QRect content = childrenRect();
  setFixedSize(content.right() + 1 + margin, content.bottom() + 1 + margin);
  ui::centerWindow(this);
}

void frmCal::showStatistics(const quotereports::StatisticsView& view) {
  view_ = view;
  hfgC->clear();
  hfgC->setRows(2);
  hfgC->setRows(std::max<int>(2, static_cast<int>(view.rows.size())));
  static constexpr int kWidths[] = {500, 3000, 1200, 1200, 1200, 1100};
  for (int c = 0; c < quotereports::kStatisticsColumns; ++c) {
    if (c < static_cast<int>(std::size(kWidths))) hfgC->setColWidth(c, kWidths[c]);
    if (c > 0 && !view.visible[c]) hfgC->setColWidth(c, 0);
  }
  for (int r = 0; r < static_cast<int>(view.rows.size()); ++r)
    for (int c = 1; c < quotereports::kStatisticsColumns; ++c) hfgC->setTextMatrix(r, c, view.rows[r][c]);
  if (view.hasTotalRow) {
    hfgC->setRow(hfgC->rows() - 1);
    for (int c = 1; c < quotereports::kStatisticsColumns; ++c) {
      hfgC->setCol(c);
      hfgC->setCellBackColor(kLightRed);
    }
    hfgC->setRow(1);
    hfgC->setCol(1);
  }
  if (view.areaViewDisabled) Command2->setEnabled(false);
}

QString frmCal::PrintStatistics() {
  if (!shell::spreadsheetProgramPresent()) return {};
  const QString templatePath = text::programFolder() + QLatin1Char('/') + quotereports::statisticsTemplate();
  QString saved;
  shell::runTemplatePrint(
      templatePath,
      [&](const std::function<void(int, int)>&) {
        auto book = workbook::Workbook::open(templatePath);
        quotereports::fillStatisticsSheet(book.worksheet(1), view_);
        return book;
      },
      &saved);
  return saved;
}

}  // namespace tavo::quotation
