#pragma once
// The main window's MDI area, for the window helpers that centre a window on
// it or look for the active child. The main window sets it when it is
// created. Main thread only.

class QMdiArea;
class QWidget;

class TAreaMdi {
public:
    // The area (none until the main window exists, or after it went away).
    static QMdiArea* areaMdi();
    static void setAreaMdi(QMdiArea* area);
    // The widget of the active MDI child, or none.
    static QWidget* filhaAtiva();
};
