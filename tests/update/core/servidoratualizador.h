#pragma once
// A stand-in for the suite's update server on the loopback interface: it
// records the client's commands and answers them from the test's script.
// Messages leave as given (Windows-1252), possibly in pieces that arrive
// in separate reads, and the server can drop the connection.

#include "data/funcoesbd.h"
#include "platform/win1252.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

class ServidorAtualizador : public QObject {
public:
    ServidorAtualizador() {
        m_servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_servidor, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_servidor.nextPendingConnection()) {
                m_socket = s;
                ++conexoes;
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { le(s); });
                if (aoConectar) aoConectar(conexoes);
            }
        });
    }

    quint16 porta() const { return m_servidor.serverPort(); }

    // Sends text now, on the latest connection.
    void envia(const QString& texto) {
        if (!m_socket) return;
        m_socket->write(platform::paraWin1252(texto));
        m_socket->flush();
    }
    // Sends the pieces one by one, each after the previous one has gone out
    // and some time has passed, so that they arrive in separate reads.
    void enviaEmPartes(const QStringList& partes, int intervaloMs = 30) {
        int atraso = 0;
        for (const QString& p : partes) {
            QTimer::singleShot(atraso, this, [this, p] { envia(p); });
            atraso += intervaloMs;
        }
    }
    void derruba() {
        if (m_socket) m_socket->disconnectFromHost();
    }

    // The commands received, without the ":" and computer name behind each.
    QStringList comandos;
    int conexoes = 0;
    std::function<void(const QString& comando)> aoReceber;
    std::function<void(int conexao)> aoConectar;

private:
    void le(QTcpSocket* s) {
        m_recebido += platform::deWin1252(s->readAll());
        const QString fim = QLatin1Char(':') + getNomeComputador();
        for (qsizetype i; (i = m_recebido.indexOf(fim)) >= 0;) {
            const QString comando = m_recebido.left(i);
            m_recebido.remove(0, i + fim.size());
            comandos << comando;
            if (aoReceber) aoReceber(comando);
        }
    }

    QTcpServer m_servidor;
    QPointer<QTcpSocket> m_socket;
    QString m_recebido;
};

// Runs the event loop until the condition holds (at most ms milliseconds).
inline bool EsperaAte(const std::function<bool()>& condicao, int ms = 10000) {
    QDeadlineTimer prazo(ms);
    while (!condicao()) {
        if (prazo.hasExpired()) return false;
        QEventLoop laco;
        QTimer::singleShot(5, &laco, &QEventLoop::quit);
        laco.exec();
    }
    return true;
}
