/*
 * Builds the 列印設定 window in twips: two coloured bands, cover then detail, each over four framed
 * ranges of four boxes, then the fixed-header check box and the 套用 and 離開 buttons. The constructor
 * names and stores the 32 boxes in the order the print-range lines use, then fills them through
 * ShowPrintRanges, which reloads the settings into the session first. 套用 rebuilds the ranges from
 * the typed boxes and writes the ranges file, then the fixed-header file, updating each session
 * value only after its own file was written. ShowPrintSettings runs one window modally and drops
 * it when the dialog ends.
 */
#include "quotation/frmXlSet.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "platform/ui/conventions.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/windows.h"
#include "shell/core/session.h"
#include "shell/core/sessionSettings.h"
#include "shell/core/settings.h"

namespace tavo::quotation {

using shell::FixedHeader;
using shell::PrintRanges;
using shell::session;
using ui::placeTwips;

namespace {

// Sizes in twips.
constexpr int kMargin = 120;
constexpr int kBandHeight = 300;
constexpr int kFrameWidth = 2040;
constexpr int kFrameHeight = 1380;
constexpr int kFrameGap = 90;
// Two margins, four frames and the three gaps between them: 240 + 8160 + 270 = 8670 twips.
constexpr int kWidth = 2 * kMargin + 4 * kFrameWidth + 3 * kFrameGap;
// Both sections take margin, band, 60 and a frame: 2 * 1860 + 150 = 3870, just below 3840, where
// the second section's loop leaves top.
constexpr int kBottomRow = 2 * (kMargin + kBandHeight + 60 + kFrameHeight) + 150;
// The 420-twip button row plus a bottom margin: 3870 + 420 + 120 = 4410.
constexpr int kHeight = kBottomRow + 420 + kMargin;

const QColor kHeaderColour(0, 0, 255);
const QColor kPlaceholderColour(0, 128, 0);
const QColor kOutputColour(255, 0, 0);
const QColor kFooterColour(255, 0, 255);
const QColor kCoverColour(0, 0, 255);
const QColor kDetailColour(255, 128, 0);

void setTextColour(QWidget* w, const QColor& c) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, c);
  w->setPalette(p);
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
  auto* l = new QLabel(text, parent);
  l->setAlignment(alignment);
  placeTwips(l, left, top, width, height);
  return l;
}

// A band across the window: the sheet's caption, white on its colour.
void band(QWidget* window, const QString& caption, const QColor& colour, int top) {
  // Spans the inner width, 8670 - 240 = 8430 twips.
  QLabel* l = label(window, caption, kMargin, top, kWidth - 2 * kMargin, kBandHeight);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::WindowText, Qt::white);
  l->setPalette(p);
  // Without an auto-filled background the label is transparent and the Window colour is never
  // painted.
  l->setAutoFillBackground(true);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->setIndent(6);
}

// A box is one line of Xp.ini: a line break pasted into it would split that line and move every value
// after it, so line breaks are dropped. Nothing else is checked.
class OneLineValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Walks from the end, so a removal never shifts a character not yet checked.
  State validate(QString& input, int& pos) const override {
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
      const QChar c = input.at(i);
      // The Unicode line and paragraph separators split a line too, so they go with CR and LF.
      if (c != u'\r' && c != u'\n' && c != QChar(0x2028) && c != QChar(0x2029)) continue;
      input.remove(i, 1);
      // Keeps the cursor on the same character: "ab\ncd" with pos 5 becomes "abcd" with pos 4.
      if (i < pos) --pos;
    }
    return Acceptable;
  }
};

}  // namespace

frmXlSet::frmXlSet(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("frmXlSet"));
  setWindowTitle(QStringLiteral("列印設定"));
  ui::closeOnEscape(this);
  QFont font(QStringLiteral("新細明體"));
  font.setPointSize(9);
  setFont(font);

  struct Kind {
    const char* caption;
    QColor colour;
  };
  // Indexed by the frame number, the same four kinds under both bands.
  const Kind kinds[] = {{"表頭範圍", kHeaderColour},
                        {"變數範圍", kPlaceholderColour},
                        {"輸出範圍", kOutputColour},
                        {"頁尾範圍", kFooterColour}};
  // Runs 0 to 31 across both sections, giving the names t1 to t32 and the slots of t_.
  int k = 0;
  int top = kMargin;
  for (const auto& [caption, colour] :
       {std::pair{"首頁設定", kCoverColour}, std::pair{"明細設定", kDetailColour}}) {
    band(this, QString::fromUtf8(caption), colour, top);
    top += kBandHeight + 60;
    for (int f = 0; f < 4; ++f) {
      auto* frame = new QFrame(this);
      frame->setFrameShape(QFrame::Box);
      frame->setFrameShadow(QFrame::Sunken);
      // Frame f starts at 120 + f * 2130; the third, f = 2, at 4380.
      placeTwips(frame, kMargin + f * (kFrameWidth + kFrameGap), top, kFrameWidth, kFrameHeight);
      setTextColour(label(frame, QString::fromUtf8(kinds[f].caption), 90, 60, kFrameWidth - 180, 240),
                    kinds[f].colour);
      label(frame, QStringLiteral("行"), 720, 330, 570, 240, Qt::AlignCenter);
      label(frame, QStringLiteral("列"), 1350, 330, 570, 240, Qt::AlignCenter);
      label(frame, QStringLiteral("左上:"), 90, 630, 600, 270);
      label(frame, QStringLiteral("右下:"), 90, 1000, 600, 270);
      // First box top-left/行, second top-left/列, third bottom-right/行, fourth bottom-right/列.
      for (int i = 0; i < 4; ++i) {
        auto* t = new QLineEdit(frame);
        t->setObjectName(QStringLiteral("t%1").arg(k + 1));
        t->setAlignment(Qt::AlignCenter);
        t->setValidator(new OneLineValidator(t));
        // Even i goes under 行 (720), odd under 列 (1350); i 0 and 1 sit on the 左上 row (600), 2 and
        // 3 on the 右下 row (970).
        placeTwips(t, i % 2 == 0 ? 720 : 1350, i < 2 ? 600 : 970, 570, 315);
        t_[k++] = t;
      }
    }
    top += kFrameHeight + 120;
  }

  ckf = new QCheckBox(QStringLiteral("固定表頭"), this);
  ckf->setObjectName(QStringLiteral("ckf"));
  placeTwips(ckf, kMargin, kBottomRow + 60, 1500, 300);
  Command1 = new QPushButton(QStringLiteral("套用"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  // Left at 8670 - 2640 - 600 = 5430, ending 720 twips before 離開, which starts at 8670 - 120 -
  // 1200 = 7350.
  placeTwips(Command1, kWidth - 2 * (kMargin + 1200) - 600, kBottomRow, 1200, 420);
  Command2 = new QPushButton(QStringLiteral("離開"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  placeTwips(Command2, kWidth - kMargin - 1200, kBottomRow, 1200, 420);

  ui::applyFieldConventions(this);
  connect(Command1, &QPushButton::clicked, this, [this] { ApplyPrintRanges(); });
  connect(Command2, &QPushButton::clicked, this, &frmXlSet::ClosePrintRanges);

  setFixedSize(ui::twipsToPixelsX(kWidth), ui::twipsToPixelsY(kHeight));
  ui::centerWindow(this);
  // Runs last, once every box and the check box exist.
  ShowPrintRanges();
}

void frmXlSet::ShowPrintRanges() {
  tavo::shell::LoadPrintRanges();
  const QStringList values = session().printRanges.lines();
  // Line k goes to box t(k+1), the same order ApplyPrintRanges reads them back in.
  for (int k = 0; k < PrintRanges::kLineCount; ++k) t_[k]->setText(values.at(k));
  ckf->setChecked(session().fixedHeader.on);
}

bool frmXlSet::ApplyPrintRanges() {
  // Each value follows its own file only: a failed write leaves that value and all after it as they were.
  auto write = [](const char* fileName, const auto& value) {
    try {
      value.write(shell::settingsPath(fileName));
      return true;
    } catch (const std::exception& e) {
      ui::msgBox(
          QStringLiteral("%1 無法寫入\r\n%2").arg(QString::fromLatin1(fileName), QString::fromUtf8(e.what())),
          ui::Buttons::OK, ui::Icon::Exclamation, ui::kApplicationTitle);
      return false;
    }
  };
  QStringList typed;
  for (const QLineEdit* t : t_) typed << t->text();
  const PrintRanges ranges = PrintRanges::fromLines(typed);
  if (!write(PrintRanges::kFileName, ranges)) return false;
  // Set only after the file is written, so the session never holds ranges the file lacks.
  session().printRanges = ranges;
  const FixedHeader fixed{ckf->isChecked()};
  // A failure here leaves the ranges already written to their file and in the session.
  if (!write(FixedHeader::kFileName, fixed)) return false;
  session().fixedHeader = fixed;
  return true;
}

void frmXlSet::ClosePrintRanges() { close(); }

void ShowPrintSettings(QWidget* parent) {
  // Lives on the stack, so it is destroyed when this function returns.
  frmXlSet window(parent);
  ui::showModal(&window);
}

}  // namespace tavo::quotation
