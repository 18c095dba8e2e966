#include "widgets/areamdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {
QPointer<QMdiArea> g_areaMdi;
}  // namespace

QMdiArea* TAreaMdi::areaMdi() { return g_areaMdi.data(); }

void TAreaMdi::setAreaMdi(QMdiArea* area) { g_areaMdi = area; }

QWidget* TAreaMdi::filhaAtiva() {
    if (!g_areaMdi) return nullptr;
    QMdiSubWindow* sub = g_areaMdi->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

void TAreaMdi::marcaBordaFixa(QWidget* janela) { janela->setProperty("BordaFixa", true); }

bool TAreaMdi::bordaFixa(const QWidget* janela) { return janela && janela->property("BordaFixa").toBool(); }

void TAreaMdi::fecha(QWidget* janela) {
    if (!janela) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget())) sub->close();
    else janela->close();
}
