#pragma once
// What the rest of the program uses of the engineering library: its window, the save of its lookup lists
// when the program ends, and the hook the library prints attach to.
#include <QWidget>
#include <functional>

class QMenu;

namespace tavo::library {

// A new library window (frmEng), loaded: it opens the main database again, fills its lists and shows
// the lookup-lists tab. It deletes itself when closed. Register it with the toolbar.
QWidget* makeLibraryWindow();

// For the program's exit: when a library window is open, closes it as the user would, asking about
// lists with edits not yet applied (Yes applies, No drops them) and saving the lookup lists. False when
// the user cancelled a question or a save failed (its error was shown): the window stays open and the
// exit should stop. True when no window is open.
bool saveOpenLibraryLists();

// The four "列印" buttons of the library window. They call printLibraryList, which runs the handler
// registered here; while none is registered the buttons are disabled.
enum class LibraryPrint {
  LookupLists,  // cmdPo: the lookup lists, one per column           -> Pother/其他詞庫.xlsx
  Categories,   // cmdPrK: categories with their areas (Pk2a)        -> Pother/工程類別.xlsx
  WorkTypes,    // cmdPrt: work types with their works (Pt2w)        -> Pother/工程種類.xlsx
  SubItems,     // cmdPrd: works with their sub-items (Pt2w2d)       -> Pother/細項加成.xlsx
};
using LibraryPrintHandler = std::function<void(LibraryPrint)>;
void setLibraryPrintHandler(LibraryPrintHandler handler);
bool hasLibraryPrintHandler();
void printLibraryList(LibraryPrint kind);

// Pop-up menus of the library grids open through this runner (default: the menu at the mouse pointer,
// waiting for a choice). Tests install their own so no menu waits for a person. Returns the previous one.
using PopupRunner = std::function<void(QMenu*)>;
PopupRunner setPopupRunner(PopupRunner runner);
void runPopup(QMenu* menu);

}  // namespace tavo::library
