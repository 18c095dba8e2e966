#include "base/diagnostico.h"

// Warnings and above only unless a rule asks for more: debug is off.
Q_LOGGING_CATEGORY(lcUsuarios, "pelvantori.usuarios", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSintegra, "pelvantori.sintegra", QtWarningMsg)
