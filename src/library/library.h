#pragma once
// Library `library_ui` (library/): the library's windows and the running of its prints, above the
// widget-free data in library/data/.
//
// What the rest of the program uses of the engineering library: its window, the save of its lookup lists
// when the program ends, and the hook the library prints attach to.
#include <QWidget>
#include <functional>

#include "library/data/listprints.h"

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

// The four "列印" buttons of the library window (LibraryPrint, library/data/listprints.h). They call
// printLibraryList, which runs the handler registered here; while none is registered the buttons are
// disabled.
using LibraryPrintHandler = std::function<void(LibraryPrint)>;
void setLibraryPrintHandler(LibraryPrintHandler handler);
bool hasLibraryPrintHandler();
void printLibraryList(LibraryPrint kind);

// Pop-up menus of the library grids open through this runner (default: the menu at popupPosition(),
// waiting for a choice). Tests install their own so no menu waits for a person. Returns the previous one.
using PopupRunner = std::function<void(QMenu*)>;
PopupRunner setPopupRunner(PopupRunner runner);
// Runs a grid's pop-up menu at `globalPos`: the mouse pointer for a right click, the current item for the
// Menu key or Shift+F10.
void runPopup(QMenu* menu, QPoint globalPos);
// Where the pop-up being run (or the last one run) opens, in global pixels.
QPoint popupPosition();

}  // namespace tavo::library
