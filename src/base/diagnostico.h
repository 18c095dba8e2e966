#pragma once
// Developer diagnostics: what the program passes over quietly (a parameter
// that could not be read, a list left empty) told through Qt's logging
// categories. Off by default; a developer turns them on with
//   QT_LOGGING_RULES="pelvantori.*.debug=true" Pelvantori
// (or one category, e.g. "pelvantori.usuarios.debug=true"). Never for the
// user: messages for the user go to a dialog or to the file log.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUsuarios)  // "pelvantori.usuarios": user registration
Q_DECLARE_LOGGING_CATEGORY(lcSintegra)  // "pelvantori.sintegra": the SINTEGRA generation and its printouts
