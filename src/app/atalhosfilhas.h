#pragma once
// The Alt letters (mnemonics) of the active MDI child window win over the
// main window's menu: Alt+A on a window with "&Alteração" presses that button
// instead of opening "&Arquivo". A letter that no visible, enabled control of
// the active child carries still opens the menu.

#include <QObject>
#include <QPointer>

class QMdiArea;

class TAtalhosFilhas : public QObject {
    Q_OBJECT
public:
    // Watches the application's keys for the windows of the area.
    explicit TAtalhosFilhas(QMdiArea* area);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool aciona(int tecla);

    QPointer<QMdiArea> m_area;
    int m_teclaTratada = 0;  // the key press that follows an Alt letter handled here
};
