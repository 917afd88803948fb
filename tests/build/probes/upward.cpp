// A header of the engines above the quotation model, from a library linked as the model is: the include
// points up a floor, though it would compile.
#include "quotereports/statistics.h"

int probeUpward() { return static_cast<int>(sizeof(tavo::quotereports::StatisticsTotals)); }
