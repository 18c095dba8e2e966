#include "app/iconeprograma.h"

#include <QString>

// The files of instalacao/icones (a blue tile with the suite's "V"), the same
// pictures the installed menu entry shows.
QIcon IconePrograma() {
    static const QIcon icone = [] {
        QIcon i;
        for (int lado : {16, 24, 32, 48, 64, 128, 256})
            i.addFile(QStringLiteral(":/icones/pelvantori-%1.png").arg(lado), QSize(lado, lado));
        return i;
    }();
    return icone;
}
