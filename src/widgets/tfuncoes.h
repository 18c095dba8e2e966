#pragma once
// The class functions the windows use: every general service of
// TFuncoesGerais, and the helpers that work on widgets (grid sorting, window
// centring, the mouse wheel, the period check of two date boxes).

#include "data/funcoesgerais.h"

#include <QObject>

class QAbstractItemView;
class QEvent;
class QLineEdit;
class QWidget;

class TFuncoes : public TFuncoesGerais {
public:
    // Sorts the grid's sort proxy (a QSortFilterProxyModel as the view's
    // model) by the clicked column: ascending, then descending on a second
    // click of the same column, and so on; the current row goes to the first.
    static void OrdenaGrid(int coluna, QAbstractItemView* grid);

    // Centres an MDI child (or window) on the main window's MDI area, or a
    // control on its window; coordinates relative to that area.
    static void CentralizaForm(QWidget* form);

    // Turns a wheel event into a Down (delta <= 0) or Up arrow key press sent
    // to the focused widget; true when it did (the wheel event is consumed).
    static bool TrataRodaMouse(QObject* alvo, QEvent* evento);

    // The period check of widgets/caixasdata.h in its class-function form.
    static bool ValidaPeriodo(QLineEdit* edInicio, QLineEdit* edFim, const QString& nomeInicio, const QString& nomeFim,
                              const QString& campo, const QString& reservado, int anoBase, bool verificaOrdem);
};

// Event filter that applies TFuncoes::TrataRodaMouse; a window installs it on
// the application while it is open.
class TFiltroRodaMouse : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
};
