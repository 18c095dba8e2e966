#include "app/iconeprograma.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

// A blue tile with the suite's "V", drawn at the usual icon sizes.
QIcon IconePrograma() {
    static const QIcon icone = [] {
        QIcon i;
        for (int lado : {16, 24, 32, 48, 64}) {
            QPixmap p(lado, lado);
            p.fill(Qt::transparent);
            QPainter pintor(&p);
            pintor.setRenderHint(QPainter::Antialiasing);
            pintor.setPen(Qt::NoPen);
            pintor.setBrush(QColor(0x1f, 0x4e, 0x79));
            pintor.drawRoundedRect(QRectF(0, 0, lado, lado), lado / 6.0, lado / 6.0);
            QFont fonte;
            fonte.setBold(true);
            fonte.setPixelSize(qRound(lado * 0.75));
            pintor.setFont(fonte);
            pintor.setPen(Qt::white);
            pintor.drawText(QRect(0, 0, lado, lado), Qt::AlignCenter, QStringLiteral("V"));
            pintor.end();
            i.addPixmap(p);
        }
        return i;
    }();
    return icone;
}
