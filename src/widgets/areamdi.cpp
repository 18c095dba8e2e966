#include "widgets/areamdi.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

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
