#pragma once
// What the windows ask of the access levels and of the internet test: the
// logged user's level on a window, and the internet test with its warning.

#include <QString>

class QWidget;

// The logged user's level for a form (none: the active MDI child, else the
// active window; none at all: "0"), by NivelAcessoDoForm. A level "0"
// disables the push buttons of an MDI child.
QString NivelAcesso(QWidget* form = nullptr);

// The internet test, with the warning box when asked.
bool VerificaInternet(bool mostraMensagem);
