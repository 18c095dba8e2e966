#include "mail/ui/esperaenvio.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <memory>

TResultadoSMTP EnviaSemTravar(const QString& servidor, const IAvisosEmail::TEnvio& envio) {
    std::atomic<bool> cancelar{false};
    TResultadoSMTP resultado;
    std::unique_ptr<QThread> trabalho(QThread::create([&] { resultado = envio(cancelar); }));
    QEventLoop espera;
    QObject::connect(trabalho.get(), &QThread::finished, &espera, &QEventLoop::quit, Qt::QueuedConnection);

    // Shown at once and modal: while the server is reached nothing else of
    // the program takes a click or a key, and everything keeps repainting.
    QProgressDialog janela(QApplication::activeWindow());
    janela.setObjectName(QStringLiteral("EsperaEnvioEmail"));
    janela.setWindowTitle(QStringLiteral("Enviando e-mail"));
    janela.setLabelText(QStringLiteral("Aguarde... enviando e-mail pelo servidor \"%1\".").arg(servidor));
    janela.setCancelButtonText(QStringLiteral("&Cancelar"));
    janela.setRange(0, 0);
    janela.setAutoClose(false);
    janela.setAutoReset(false);
    janela.setMinimumDuration(0);
    janela.setWindowModality(Qt::ApplicationModal);
    QObject::connect(&janela, &QProgressDialog::canceled, &janela, [&cancelar] { cancelar = true; });

    QApplication::setOverrideCursor(Qt::BusyCursor);
    trabalho->start();
    janela.show();
    if (!trabalho->isFinished()) espera.exec();
    // The loop also ends when the program is asked to end: the exchange is
    // then cancelled (it stops within about a second) and waited for.
    if (!trabalho->isFinished()) {
        cancelar = true;
        trabalho->wait();
    }
    janela.hide();
    QApplication::restoreOverrideCursor();
    return resultado;
}
