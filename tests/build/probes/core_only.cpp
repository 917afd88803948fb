// Core only, and a header of the shell's core: what a widget-free library may use.
#include <QString>

#include "shell/core/session.h"

QString probeCoreOnly() { return tavo::shell::session().folders.database; }
