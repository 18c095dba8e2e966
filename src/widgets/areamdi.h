#pragma once
// The main window's MDI area, for the window helpers that centre a window on
// it or look for the active child. The main window sets it when it is
// created. Main thread only.

#include <Qt>

class QMdiArea;
class QWidget;

class TAreaMdi {
public:
    // The area (none until the main window exists, or after it went away).
    static QMdiArea* areaMdi();
    static void setAreaMdi(QMdiArea* area);
    // The widget of the active MDI child, or none.
    static QWidget* filhaAtiva();

    // A module window with a fixed border: it keeps the size its controls
    // need (growing and shrinking as they show and hide), with a title bar,
    // the system menu, minimise and close, and no maximise.
    static void marcaBordaFixa(QWidget* janela);
    // Closes a module window: its MDI frame when it has one (closing only the
    // window inside would leave an empty frame in the window list), else the
    // window itself. The window's own close checks still run.
    static void fecha(QWidget* janela);
    static bool bordaFixa(const QWidget* janela);
    static constexpr Qt::WindowFlags FlagsBordaFixa =
        Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
        Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
};
