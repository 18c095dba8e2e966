#pragma once
// How the main window logs a user in. The login window and its core are
// plugged in here; the main window only decides which road to take.

#include "base/parametrosmenu.h"

class QWidget;

class ILoginPrograma {
public:
    virtual ~ILoginPrograma() = default;
    // Silent login with the values handed over by the suite's menu program;
    // when they are refused, the login window takes over. principal: the main
    // window (its menu follows the user's rights). False when the user gave
    // up: the program ends.
    virtual bool loginAutomatico(const TColParametros& parametros, QWidget* principal) = 0;
    // Shows the login window modally; false when the user gave up (the
    // program ends).
    virtual bool loginJanela(QWidget* principal) = 0;
};
