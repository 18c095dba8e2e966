#include "usuarios/ui/pintorcode128.h"

#include "usuarios/core/code128.h"

#include <QPainter>
#include <numeric>

bool PintaCode128B(QPainter& pintor, const QRectF& area, const QString& texto) {
    const std::vector<int> modulos = ModulosCode128B(texto);
    if (modulos.empty()) return false;
    const int total = std::accumulate(modulos.begin(), modulos.end(), 0);
    const qreal largura = area.width() / total;
    qreal x = area.left();
    pintor.save();
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(Qt::black);
    for (size_t i = 0; i < modulos.size(); ++i) {
        const qreal w = modulos[i] * largura;
        if (i % 2 == 0) pintor.drawRect(QRectF(x, area.top(), w, area.height()));
        x += w;
    }
    pintor.restore();
    return true;
}
