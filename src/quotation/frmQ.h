#pragma once
#include <optional>

#include "platform/db/db.h"
// The quotation window frmQ: the one window in which a quotation is built, saved and printed.
//
// The quotation itself lives in a QuotationDocument (model with tree, line store, view, clipboard and
// undo; header; page end with its figures; file path); the window is a view of it: the tree widget `tv`
// shows the model's tree, the line grid `hfgQ` the model's view, the header boxes and the page-end panel
// the document's header and page end. The document is the truth. Every edit goes through it, and the
// window shows again what the document says changed (linesChanged, viewChanged, headerChanged,
// pageEndChanged); whoever changes the tree calls rebuildTreeWidget or adds the nodes to tv.
//
// The window exists once per run (the toolbar shows it, closing deletes it). What must outlive a close
// (the document with its row clipboard and undo snapshot, the print flags, OpenRecent) lives in the
// QuotationWorkspace the program made and hands to the window.
//
// The window is split over several files: frmQ.cpp (controls, menus, opening, closing, view mirror,
// calculation-mode entries, splitter drag), frmQ_layout.cpp (LayoutPanes, FormatLineGrid,
// ApplyColumnRights), frmQ_header.cpp (header and customer pick), frmQ_lists.cpp (the pick lists with
// LoadAreaList, LoadWorkList, LoadDescriptionList and hasw), frmQ_file.cpp (new, open, save, autosave,
// recent files), frmQ_pageEnd.cpp (page-end panel), and the editing half (frmQ_edit*.cpp: tree menus,
// chooser, grid mouse, in-cell editors, work pick, adjustments), attached by attachEditing().
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "excelprint/printframe.h"
#include "platform/ui/windows.h"
#include "quotation/modelNames.h"

namespace tavo::db {
class Database;
}
namespace tavo::ui {
class FlexGrid;
class QuoteTree;
class DatePicker;
class DragFrame;
}  // namespace tavo::ui
namespace tavo::quotefile {
class Autosave;
class TickSource;
class RecentFiles;
struct QuotationFileData;
}  // namespace tavo::quotefile

namespace tavo::quotation {

class frmCal;
using tavo::ui::placeTwips;

class frmQ : public QMainWindow {
  Q_OBJECT
 public:
  // Builds the controls and runs the opening steps: pick lists, recent files, print ranges, sta.mdb,
  // a new quotation with the root "Ｑ", today's date and number. Whatever could not be loaded is said
  // once, in one message, and the window opens all the same.
  explicit frmQ(QuotationWorkspace& workspace, QWidget* parent = nullptr);
  ~frmQ() override;

  // ----- Test and start-up seams -----
  // Today's date as the window sees it (tests fix it).
  static void setToday(std::function<QDate()> today);
  static QDate today();
  // The autosave timer's tick source (tests drive it by hand); nullptr: a real 40-second timer.
  static void setTickSourceFactory(std::function<std::unique_ptr<quotefile::TickSource>()> factory);

  // ===== Members (shared state read and set by the subsystems) =====
  QuotationWorkspace& workspace() { return workspace_; }
  QuotationDocument& document() { return workspace_.document; }
  const QuotationDocument& document() const { return workspace_.document; }
  // The lines and the tree, read only: edits go through document().
  const QuotationModel& model() const { return workspace_.document.model(); }

  // The node shown has no child (the model's).
  bool AtLeaf() const { return model().AtLeaf(); }
  bool NoAreaLevel() const { return model().NoAreaLevel; }
  // Sets the model's flag and disables (true) or enables (false) the eight area print entries.
  void setNoAreaLevel(bool on);

  // The open quotation file, empty while unsaved (the document's).
  const QString& CurrentFilePath() const { return document().filePath(); }
  // sta.mdb of the program folder, opened with the window; null when it did not open, and then why.
  tavo::db::Database* StatDb() const { return statDb_.get(); }
  const std::optional<tavo::db::DbError>& StatDbError() const { return statDbError_; }
  // The statistics, report and print commands start here: without sta.mdb they refuse with the error
  // its opening met (number and description) and return false; the window stays as it is.
  bool RequireStatDb();
  // The user may not see prices, costs (the model's, set from the rights when the window opens).
  bool PricesHidden() const { return model().PricesHidden; }
  bool CostsHidden() const { return model().CostsHidden; }
  bool LoadingFile() const { return document().LoadingFile(); }
  bool OpenRecent() const { return workspace_.OpenRecent; }
  // The print flags as the last print entry left them; each print gets a copy.
  PrintOptions& printOptions() { return workspace_.printOptions; }

  // Autosave tick counter (AutosaveTicks) and whether the timer runs.
  int AutosaveTicks() const;
  bool autosaveRunning() const;
  quotefile::Autosave& autosave() { return *autosave_; }
  quotefile::RecentFiles& recentFiles() { return *recent_; }

  // ===== View mirror (frmQ.cpp) =====
  // SwitchNodeView: hides the editors and lets the document store the leaf left and build the node's
  // view, which the window then shows with the totals, the grid format and lbPath. The tree's selection
  // is not changed: callers that pass the root select it themselves (selectRoot).
  bool SwitchNodeView(const QString& key);
  // Shows the root and marks it selected: what every save, open, new, statistics and print starts with.
  void selectRoot();
  // Rebuilds tv from the model's tree; the node shown is selected and its ancestors expanded.
  void rebuildTreeWidget();
  // Shows the model's view in hfgQ (rows 1..n, read from the view itself; cell 1 as the model has it)
  // and formats it: the window's answer to viewChanged.
  void showView();
  // The model's totals into lbSumT, lbCsumT, lbProT, lbScT with their visibility.
  void showLineTotals();
  // UpdateLineTotals: recomputes the model's totals and shows them.
  void UpdateLineTotals();
  // GTxM / SetLineCell: a cell of the view, through the document.
  QString GTxM(int row, int col) const;
  void SetLineCell(int row, int col, const QString& value);
  // A typed value in a cell and what follows it under the calculation modes; grid row and totals shown.
  void setCellAndRecalc(int row, int col, const QString& text);

  // ===== Layout (frmQ_layout.cpp) =====
  void Form_Resize();
  // The status row: each figure whole in a box as wide as it needs (the path label giving way), or,
  // where the row cannot hold them, elided within the box's share; the tool tip shows the whole figure.
  void layoutStatusRow();
  void LayoutPanes();
  void FormatLineGrid(bool leafView);
  void ApplyColumnRights();
  // The path column of an inner node's view as wide as its longest path, as far as the grid has room
  // beside the other columns; never narrower than designed.
  void fitPathColumn();
  // Twips helpers for controls on the client area.
  static int leftTwips(const QWidget* w);
  static int topTwips(const QWidget* w);
  static int widthTwips(const QWidget* w);
  static int heightTwips(const QWidget* w);
  static void setLeftTwips(QWidget* w, int left);
  static void setTopTwips(QWidget* w, int top);
  static void setWidthTwips(QWidget* w, int width);
  static void setHeightTwips(QWidget* w, int height);
  // The window's outer width and height in twips.
  int outerWidthTwips() const;
  int outerHeightTwips() const;
  // W and H of the layout: the outer width, and the height of the client area with the design's title
  // and menu bars (the status bar has its own strip below it), each less what a scroll bar of the client
  // area takes, never less than the least size the layout works at.
  int layoutWidthTwips() const;
  int layoutHeightTwips() const;
  // The least H: the grid down to a few lines below the header and the status row.
  int leastLayoutHeightTwips() const;
  // The heights LayoutPanes gives the tree and the grid at a layout height H.
  int treeHeightTwips(int H) const;
  int gridHeightTwips(int H) const;
  // The least height of the client area's page: down to the bottoms of the panes at the least H, or of
  // the page-end panel where it is open and lower.
  int leastClientHeightPx() const;
  // Whether the client area's page shows its scroll bar that way at the window's size now.
  bool clientScrolls(Qt::Orientation orientation) const;
  int scrollBarExtent() const;

  // ===== Header (frmQ_header.cpp) =====
  void PickCustomer();  // cmdC_Click
  void cbEcn_Click(int index);
  void DTP_CloseUp();
  // Today's date in "ee/mm/dd" and the number made of its digits and "_".
  static QString quoteDateText(const QDate& date);
  static QString quoteNumberFor(const QString& dateText);

  // ===== Pick lists (frmQ_lists.cpp) =====
  void LoadCategoryList();
  void LoadAreaList();
  void LoadStaffList();
  void LoadCaseWordList();
  void LoadUnitList();
  void LoadRatioAndTaxLists();
  void LoadLineNoteList();
  void LoadPageEndNoteLists();
  void LoadWorkList();
  void LoadDescriptionList();
  // hasw: the work type holds a work of that name (Latin case and width ignored, as in the library).
  bool hasw(const QString& work, const QString& type);

  // ===== Files (frmQ_file.cpp) =====
  void NewQuotation();
  void OpenQuotationFile();
  void OpenRecentFile(int index);
  // Save as / save: false when nothing was written (dialog cancelled or the save failed, after the
  // message), so a caller that asked "save?" can stop. Save as starts in the save folder with no name,
  // or with `startAtOpenFile` at the open file's folder and name (a new quotation's as ever).
  bool SaveQuotationAs(bool startAtOpenFile = false);
  bool SaveQuotation();
  void WriteAutosave();
  // Shows in the window's status bar why the autosave is paused; an empty text hides it.
  void showAutosaveStatus(const QString& text);
  // Puts the path on top of the recent-file entries and writes them to Of.ini at once, so a crash loses
  // none of them; a list that cannot be written is said, and the entries stay in the menu.
  void PushRecentFile(const QString& path);
  void writeRecentFiles();
  // Shows the recent-file entries of recentFiles() in mRF.
  void showRecentEntries();
  // The quotation as the file stores it: the document's, with the root shown and selected first.
  quotefile::QuotationFileData fileData();
  // The customer look-up after an open: telephone, fax and contact from 客戶 by the name.
  void lookUpCustomer();
  // Closes the window as mClose and mExit do.
  void CloseQuotationWindow();

  // ===== Header (frmQ_header.cpp) and page end (frmQ_pageEnd.cpp): the document's, shown =====
  void showHeader();
  void showPageEnd();
  void TogglePageEndPanel();
  // Hides every control of the panel but the notes while prices are hidden (PricesHidden).
  void ApplyPageEndRights();

  // ===== Report prints (frmQ_report.cpp) =====
  // PrepareReportData (the menu 列印(&R) about to show): GroupMode by the area level, the page-end totals,
  // the root shown, then the cover and the detail data written into pt.mdb. A writer that fails shows its
  // error, and its item refuses with the same message until a later opening writes its data.
  void PrepareReportData();
  // The cover (fp.rpt) and the detail (pb.rpt) report over pt.mdb, in the report's preview window.
  void PrintCoverReport();
  void PrintDetailReport();
  // The printer look-up of the report previews; nullptr: the system's (tests give their own).
  static void setReportPrinterLookup(std::function<QString()> lookup);

  // ===== Spreadsheet prints (frmQ_print.cpp) =====
  // One entry of 列印(Excel)(&P): its flags into printOptions(), the empty test, the preset and the print.
  void RunPrintEntry(excelprint::PrintEntry entry);
  // The menu action of an entry (found by the entry's object name), and every entry of the menu.
  QAction* printEntryAction(excelprint::PrintEntry entry) const;
  QList<QAction*> printEntryActions() const;
  // Every entry enabled, except those that need an area level while the quotation has none.
  void enablePrintEntries();
  // The print the entries start (tests record it); nullptr: the real frame with this window as host.
  using PrintFrame = std::function<excelprint::PrintResult(
      excelprint::PrintProcedure, excelprint::PrintInput&, const excelprint::PrintPreset&)>;
  static void setPrintFrame(PrintFrame frame);

  // ===== Editing half (frmQ_edit*.cpp) =====
  // Called once at the end of the opening, after the root is shown: connects the tree's and the grid's
  // mouse, the in-cell editors, the pop-up menus, the chooser and the calculation-mode entries.
  void attachEditing();
  // HideCellEditors: hides every in-cell editor and drop-down list of the grid.
  void HideCellEditors();

  // ===== Statistics (frmQ_statistics.cpp) =====
  // 依區域... and 依工種...: the root shown, table 統計 rebuilt, and the statistics window shown modally
  // with the view; from the open window's buttons the window shows the other view in place.
  void mCalA_Click();
  void mCalT_Click();
  // The statistics window while it is open, else null.
  frmCal* statisticsWindow() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  // Moves the focus from the grid to the next (or the previous) stop of the Tab ring outside it.
  void leaveGrid(bool forward);
  // The height of the area between the menu bar and the status bar, in pixels.
  int clientHeightPx() const;
  bool saveChosenFile(const QString& chosen);
  void buildControls();
  void buildHeader();
  void buildStatusRow();
  void buildPanes();
  void buildEditors();
  void buildPageEnd();
  void buildMenus();
  void connectHandlers();
  void connectPageEnd();
  void connectReportMenu();
  void printReport(const std::optional<QString>& dataFailure, const QString& reportFile);
  // Creates the entries of 列印(Excel)(&P) from the print entry table and connects each to its print.
  void buildPrintEntries();
  void runOpening();
  // Adds a problem of the opening; all of them are shown in one message at its end.
  void openingProblem(const QString& what);
  // Reads a pick list from the main database into `items`; false (and a problem noted) on error.
  bool fillList(const QString& what, const std::function<QStringList(tavo::db::Database&)>& read,
                QStringList& items);
  void connectDocument();
  void connectHeader();
  // The header boxes into the document (the customer's telephone, fax and contact kept).
  void headerFromBoxes();
  // Shows view rows first..last and the totals row: the window's answer to linesChanged.
  void showLines(int first, int last);
  // A new, empty quotation with today's date and number, without the save question: what the opening
  // and NewQuotation share.
  void resetToNewQuotation();
  void showStatisticsView(bool byWorkType);

  // ===== Controls =====
  // Private: tests find them by object name (each is named as its member), the editing half gets the ones
  // it works on through EditingControls and builds the pop-up menus and the chooser it alone uses.
  QWidget* client = nullptr;  // the client area; every control below is placed on it in twips

  // Header row 1
  QPushButton* cmdC = nullptr;  // 客戶名稱:
  QLineEdit* txtCn = nullptr;
  QLabel* lbCN = nullptr;  // 工程案名:
  QComboBox* cbEcn = nullptr;
  QLabel* l10 = nullptr;  // 聯絡人:
  QLabel* lbConn = nullptr;
  QLabel* lbSal = nullptr;  // 負責業務:
  QComboBox* cbSal = nullptr;
  // Header row 2
  QPushButton* cmdK = nullptr;  // 工程類別:
  QComboBox* cbK = nullptr;
  QLabel* lbNo = nullptr;  // 單號:
  QLineEdit* txtNo = nullptr;
  QLabel* lbAddr = nullptr;  // 工程地址:
  QLineEdit* txtAddr = nullptr;
  QLabel* l11 = nullptr;  // 電話:
  QLabel* lbCtel = nullptr;
  QLabel* lbQd = nullptr;  // 報價日期:
  QLineEdit* txtQD = nullptr;
  tavo::ui::DatePicker* DTP = nullptr;
  QFrame* Line1 = nullptr;

  // Status row
  QLabel* lbPath = nullptr;  // full path of the node shown; its change reloads the work list
  QLabel* lbSum = nullptr;   // 合計:
  QLabel* lbSumT = nullptr;
  QLabel* lbCsum = nullptr;  // 成本:
  QLabel* lbCsumT = nullptr;
  QLabel* lbPro = nullptr;  // 毛利:
  QLabel* lbProT = nullptr;
  QLabel* lbSc = nullptr;  // 比例:
  QLabel* lbScT = nullptr;

  // Panes
  tavo::ui::QuoteTree* tv = nullptr;
  tavo::ui::DragFrame* fme = nullptr;  // the splitter
  tavo::ui::FlexGrid* hfgQ = nullptr;  // the line grid: the model's view

  // In-cell editors (hidden until placed on a cell) and their lists
  QLineEdit* T = nullptr;
  QPushButton* c = nullptr;    // ▼ opens Ls
  QPushButton* ca = nullptr;   // ▼ opens LsA
  QListWidget* Ls = nullptr;   // works of the leaf's work type
  QListWidget* LsA = nullptr;  // areas of the category
  QComboBox* cbD = nullptr;    // 規格
  QComboBox* cbU = nullptr;    // 單位
  QComboBox* cbS = nullptr;    // 比例
  QComboBox* cbPs = nullptr;   // 備註
  QLineEdit* txt = nullptr;    // 數量, 單價, 成本

  // Page end
  QPushButton* cmdPe = nullptr;  // 頁尾備註 >>
  QGroupBox* frmPe = nullptr;    // 頁尾備註 設計 監工費
  std::array<QComboBox*, 5> cbPe{};
  QCheckBox* ckD = nullptr;
  QLineEdit* tD = nullptr;       // 設計費
  QRadioButton* Dop1 = nullptr;  // 依總價
  QRadioButton* Dop2 = nullptr;  // 依坪數
  QLineEdit* txtDp = nullptr;
  QLabel* lbd = nullptr;  // 元 / 坪
  QLineEdit* txtdx = nullptr;
  QLabel* txtDt = nullptr;  // the design fee (a label)
  QCheckBox* ckL = nullptr;
  QLineEdit* tL = nullptr;  // 監工費
  QRadioButton* Lop1 = nullptr;
  QRadioButton* Lop2 = nullptr;
  QLineEdit* txtLp = nullptr;
  QLabel* lbl = nullptr;
  QLineEdit* txtlx = nullptr;
  QLabel* txtLt = nullptr;
  QLabel* lbNtax = nullptr;
  QCheckBox* ckTax = nullptr;
  QComboBox* cbTax = nullptr;
  QLabel* lbTax = nullptr;
  QLabel* lbHtax = nullptr;
  QLineEdit* txtOff = nullptr;
  QLabel* lbApr = nullptr;

  // Menu bar
  QMenu* mFile = nullptr;  // 檔案(&F)
  QAction* mNew = nullptr;
  QAction* mOpen = nullptr;
  QAction* mSaveF = nullptr;
  QAction* mSaveAs = nullptr;
  std::array<QAction*, 5> mRF{};
  QAction* mExit = nullptr;
  QAction* mPxlset = nullptr;  // 列印設定(&U)
  QMenu* mPxls = nullptr;      // 列印(Excel)(&P): its entries come from the print entry table
  QMenu* mP = nullptr;         // 列印(&R)
  QAction* mPfp = nullptr;
  QAction* mPdt = nullptr;
  QMenu* mCalset = nullptr;  // 計算設定(&C)
  QAction* mEpCr = nullptr;
  QAction* mEpCc = nullptr;
  QAction* mEcCp = nullptr;
  QAction* mEcCr = nullptr;
  QAction* mErCp = nullptr;
  QAction* mErCc = nullptr;
  QAction* mPagend = nullptr;  // 頁尾備註
  QAction* mClose = nullptr;   // 關閉(&E)

  QuotationWorkspace& workspace_;
  // The window writes the document into its controls: their change handlers write nothing back.
  int showingDocument_ = 0;
  std::unique_ptr<quotefile::Autosave> autosave_;
  QLabel* lbAutosaveStatus = nullptr;  // made when the autosave first pauses
  std::unique_ptr<quotefile::RecentFiles> recent_;
  QStringList openingProblems_;
  bool opening_ = false;
  QString recentPath_;  // the entry's path while a recent-file open runs
  // Why the last opening of the report menu wrote no cover or detail data; empty when it did.
  std::optional<QString> coverFailure_;
  std::optional<QString> detailFailure_;
  QPointer<frmCal> statisticsWindow_;
  std::shared_ptr<tavo::db::Database> statDb_;
  std::optional<tavo::db::DbError> statDbError_;
};

// A page-end check box as the document counts it: 0 clear, 1 ticked, 2 grayed.
int checkValue(const QCheckBox* box);

// The quotation window as the toolbar makes it: a new frmQ on the program's workspace, deleted when it
// closes, shown maximised.
QWidget* makeQuotationWindow(QuotationWorkspace& workspace);

}  // namespace tavo::quotation
