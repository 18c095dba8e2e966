/*
 * Gives the computer's short name and tests whether a TCP port accepts a connection, blocking the
 * caller meanwhile.
 */
#include "platform/rede.h"

#include <QSysInfo>
#include <QTcpSocket>

namespace platform {

QString nomeComputador() {
    QString nome = QSysInfo::machineHostName();
    const qsizetype ponto = nome.indexOf(QLatin1Char('.'));
    // "caixa01.loja.lan" becomes "caixa01"; a leading '.' does not cut, as nothing would remain.
    if (ponto > 0) nome.truncate(ponto);
    return nome.left(15);
}

bool alcancavel(const QString& host, quint16 porta, int msTimeout) {
    if (host.isEmpty() || porta == 0) return false;
    QTcpSocket socket;
    socket.connectToHost(host, porta);
    const bool ok = socket.waitForConnected(msTimeout);
    socket.abort();
    return ok;
}

}  // namespace platform
