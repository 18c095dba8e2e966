#pragma once
// How the main window logs a user in. The login window and its core are
// plugged in here; the main window only decides which road to take.

#include "base/parametrosmenu.h"

class QWidget;

class ILoginPrograma {
public:
    virtual ~ILoginPrograma() = default;
    // Silent login with the values handed over by the suite's menu program.
    virtual bool loginAutomatico(const TColParametros& parametros) = 0;
    // Shows the login window modally; false when the user gave up.
    virtual bool loginJanela(QWidget* pai) = 0;
};
