// Until the editing half is attached, the window shows quotations without editing them.
#include "quotation/frmQ.h"

namespace tavo::quotation {

void frmQ::attachEditing() {}

}  // namespace tavo::quotation
