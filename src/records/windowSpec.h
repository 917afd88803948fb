#pragma once
// What differs between the three record books' windows: captions, places and heights in twips, the
// list's header, the right that gates editing and printing, what the shared commands do their own way
// and the book that fills the window. One row per book; the books' own controls are the books'.
#include <QString>
#include <memory>

#include "platform/ui/dialogs.h"
#include "records/core/recordstore.h"
#include "shell/core/rights.h"

namespace tavo::records {

class BookHost;
class RecordBook;

struct Rect {
  int left, top, width, height;
};

struct WindowSpec {
  const char* objectName;
  const char* labelName;  // of the strip's caption 搜尋條件:
  QString caption;
  QString showAllCaption;
  QString printCaption;  // of the book's print windows
  int width, simpleHeight, pageHeight;
  // The strip, the list and the button row; a Combo2 of no width is absent.
  Rect label1, combo1, combo2, cmdPp, hfg, cmdAdd, cmdDel, lbf, command1, command3, command2, frame1;
  int headerWidths[7];
  QString headers[7];
  ui::Icon noRowsIcon;
  // The edit right: without it the book neither adds, edits, deletes nor prints, since its prints show
  // every field (the staff list its 身分字號 and 薪水).
  shell::Gate editGate;
  bool headerResetsRow;  // setting the list's header moves the cursor to the header row
  bool mailingLabels;    // the book prints mailing labels
  // What the shared commands do differently.
  QString saveRefusal;               // number, name or short name missing (staff: its own save)
  bool editModeResetByCancel;        // 取消 empties EditMode
  bool numberingRemembersPrefix;     // numbering a new record sets RememberedPrefix to its prefix
  bool opensRememberingFirstPrefix;  // opening sets RememberedPrefix to the first prefix listed
  bool showAllListsRemembered;       // 全部顯示 lists from RememberedPrefix rather than from the start
  // The book that builds its controls into the window and answers where the books differ.
  std::unique_ptr<RecordBook> (*makeBook)(BookHost& host);
};

const WindowSpec& windowSpec(Book book);

}  // namespace tavo::records
