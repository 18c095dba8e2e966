/*
 * Acts on widgets for the windows: re-sorts a grid through its proxy model, places a form by the
 * size of the area around it, turns wheel events into arrow keys and forwards the period check.
 * The helpers keep no state; the sort direction, for one, is read back from the proxy.
 */
#include "widgets/tfuncoes.h"

#include "widgets/areamdi.h"
#include "widgets/caixasdata.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSortFilterProxyModel>
#include <QWheelEvent>
#include <QWidget>

void TFuncoes::OrdenaGrid(int coluna, QAbstractItemView* grid) {
    auto* proxy = grid ? qobject_cast<QSortFilterProxyModel*>(grid->model()) : nullptr;
    if (!proxy || !proxy->sourceModel() || coluna < 0 || coluna >= proxy->columnCount()) return;
    // Only a column already sorted ascending turns descending; a new column starts ascending.
    const bool descendente = proxy->sortColumn() == coluna && proxy->sortOrder() == Qt::AscendingOrder;
    proxy->sort(coluna, descendente ? Qt::DescendingOrder : Qt::AscendingOrder);
    if (proxy->rowCount() > 0) grid->setCurrentIndex(proxy->index(0, coluna));
}

void TFuncoes::CentralizaForm(QWidget* form) {
    if (!form) return;
    QWidget* alvo = form;
    QSize referencia;
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (form->isWindow() || sub || qobject_cast<QMdiSubWindow*>(form)) {
        QMdiArea* area = TAreaMdi::areaMdi();
        if (!area) return;
        referencia = area->viewport()->size();
        // An MDI child sits inside a subwindow, so the frame is moved; moving the form would shift
        // it within its frame.
        if (sub) alvo = sub;
    } else {
        QWidget* dono = form->parentWidget();
        if (!dono) return;
        referencia = dono->window()->size();
    }
    // An area 1000 wide and a form 400 wide give 500 - 200 = 300; a form wider than the area gets
    // a negative left.
    const int esquerda = referencia.width() / 2 - alvo->width() / 2;
    const int topo = referencia.height() / 2 - alvo->height() / 2;
    alvo->move(esquerda, topo);
}

bool TFuncoes::TrataRodaMouse(QObject* alvo, QEvent* evento) {
    if (!evento || evento->type() != QEvent::Wheel) return false;
    const auto* roda = static_cast<QWheelEvent*>(evento);
    const int tecla = roda->angleDelta().y() <= 0 ? Qt::Key_Down : Qt::Key_Up;
    QObject* destino = QApplication::focusWidget();
    if (!destino) destino = alvo;
    if (!destino) return false;
    QKeyEvent tecla_evento(QEvent::KeyPress, tecla, Qt::NoModifier);
    QCoreApplication::sendEvent(destino, &tecla_evento);
    return true;
}

bool TFiltroRodaMouse::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::Wheel) return TFuncoes::TrataRodaMouse(alvo, evento);
    return QObject::eventFilter(alvo, evento);
}

bool TFuncoes::ValidaPeriodo(QLineEdit* edInicio, QLineEdit* edFim, const QString& nomeInicio, const QString& nomeFim,
                             const QString& campo, const QString& reservado, int anoBase, bool verificaOrdem) {
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::ValidaPeriodo(edInicio, edFim, nomeInicio, nomeFim, campo, reservado, anoBase, verificaOrdem);
}
