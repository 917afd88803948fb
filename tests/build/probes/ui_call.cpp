// A Core-only header of the UI layer, from a library linked like the spreadsheet prints: it compiles, and
// the call would only fail when something links the library.
#include "platform/ui/dialogs.h"

void probeUiCall() { tavo::ui::msgBox(QStringLiteral("probe")); }
