#include "widgets/enderecoweb.h"

#include "base/erro.h"

#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

int esperaNavegadorMs = 1000;

const QString kSemNavegador = QStringLiteral("Nenhum navegador de internet pôde ser aberto neste computador.");

bool falhou(const QProcess& processo) {
    return processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0;
}

}  // namespace

void DefineEsperaNavegadorMs(int ms) { esperaNavegadorMs = ms; }

void AbreEnderecoWeb(const QString& endereco, std::function<void(const QString&)> falhaTardia) {
    if (endereco.trimmed().isEmpty()) throw Erro(QStringLiteral("Nenhum endereço foi configurado para este link."));
    const QUrl url(endereco.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || url.host().isEmpty())
        throw Erro(QStringLiteral("O endereço \"%1\" não é um endereço de internet válido.").arg(endereco));

    const QString programa = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (programa.isEmpty())
        throw Erro(kSemNavegador + QStringLiteral("\rInstale o pacote xdg-utils e um navegador de internet."));
    auto processo = std::make_unique<QProcess>();
    processo->setProgram(programa);
    processo->setArguments({url.toString(QUrl::FullyEncoded)});
    processo->setProcessChannelMode(QProcess::ForwardedChannels);
    processo->setStandardInputFile(QProcess::nullDevice());
    processo->start();
    if (!processo->waitForStarted()) throw Erro(kSemNavegador + QLatin1Char('\r') + processo->errorString());

    // xdg-open ends at once when it hands the address over, or with a failure
    // when there is no browser; one that keeps running may be the browser
    // itself, and is watched from then on without holding the window.
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    QObject::connect(processo.get(), &QProcess::finished, &laco, &QEventLoop::quit);
    limite.start(esperaNavegadorMs);
    if (qApp) QApplication::setOverrideCursor(Qt::BusyCursor);
    if (processo->state() != QProcess::NotRunning) laco.exec(QEventLoop::ExcludeUserInputEvents);
    if (qApp) QApplication::restoreOverrideCursor();
    if (processo->state() != QProcess::NotRunning) {
        QProcess* p = processo.release();
        QObject::connect(p, &QProcess::finished, p, [p, falhaTardia] {
            p->deleteLater();
            if (falhaTardia && falhou(*p)) falhaTardia(kSemNavegador);
        });
        return;
    }
    if (falhou(*processo)) throw Erro(kSemNavegador);
}
