#include "print/portasimpressao.h"

#include "platform/inifile.h"
#include "platform/pastaprograma.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

QString arquivoDoMapa() { return platform::arquivoNaPastaPrograma(QStringLiteral("Pelvantori.ini")); }

// The default printer without an entry of its own: CUPS's default
// destination, when there is one.
std::optional<TDestinoPorta> padraoDoSistema(const QString& porta) {
    if (!porta.trimmed().isEmpty() || DestinoPadraoCups().isEmpty()) return std::nullopt;
    TDestinoPorta d;
    d.tipo = TDestinoPorta::Tipo::Fila;
    d.porta = porta;
    return d;
}

}  // namespace

QString DestinoPadraoCups() {
    QProcess lpstat;
    lpstat.setProgram(QStringLiteral("lpstat"));
    lpstat.setArguments({QStringLiteral("-d")});
    lpstat.setProcessChannelMode(QProcess::SeparateChannels);
    lpstat.start();
    if (!lpstat.waitForStarted(5000)) return QString();
    if (!lpstat.waitForFinished(10000)) {
        lpstat.kill();
        lpstat.waitForFinished();
        return QString();
    }
    if (lpstat.exitStatus() != QProcess::NormalExit || lpstat.exitCode() != 0) return QString();
    // "system default destination: Epson" (or "no system default destination")
    const QString saida = QString::fromLocal8Bit(lpstat.readAllStandardOutput()).trimmed();
    const qsizetype doisPontos = saida.indexOf(QLatin1Char(':'));
    if (doisPontos < 0 || saida.startsWith(QLatin1String("no "), Qt::CaseInsensitive)) return QString();
    return saida.mid(doisPontos + 1).trimmed();
}

QString ComoConfigurarPorta(const QString& porta) {
    const QString nome = porta.trimmed();
    const QString chave = nome.isEmpty() ? QString::fromLatin1(ChavePortaPadrao) : nome;
    QString texto = nome.isEmpty()
                        ? QStringLiteral("Não há impressora padrão do sistema (CUPS) neste computador.")
                        : QStringLiteral("A porta \"%1\" não está configurada neste computador.").arg(nome);
    texto += QStringLiteral("\rInforme-a na seção [%1] do arquivo \"%2\", por exemplo:\r%3=cups:NomeDaFila\r"
                            "ou, para um dispositivo, %3=/dev/usb/lp0")
                 .arg(QString::fromLatin1(SecaoPortasImpressao), QDir::toNativeSeparators(arquivoDoMapa()), chave);
    return texto;
}

std::optional<TDestinoPorta> DestinoDaPorta(const QString& porta) {
    const QString arquivo = arquivoDoMapa();
    if (!QFileInfo(arquivo).isFile()) return padraoDoSistema(porta);
    const platform::IniFile ini(arquivo);
    const QString secao = QString::fromLatin1(SecaoPortasImpressao);
    QString chave = porta.trimmed();
    if (chave.isEmpty()) chave = QString::fromLatin1(ChavePortaPadrao);
    if (!ini.valueExists(secao, chave)) return padraoDoSistema(porta);
    const QString valor = ini.readString(secao, chave).trimmed();

    TDestinoPorta d;
    d.porta = porta;
    static const QString prefixoFila = QStringLiteral("cups:");
    if (valor.startsWith(prefixoFila, Qt::CaseInsensitive)) {
        d.tipo = TDestinoPorta::Tipo::Fila;
        d.fila = valor.mid(prefixoFila.size()).trimmed();
        return d;
    }
    if (valor.isEmpty() || !QDir::isAbsolutePath(valor)) return std::nullopt;
    d.tipo = TDestinoPorta::Tipo::Dispositivo;
    d.caminho = QDir::cleanPath(valor);
    return d;
}

namespace {

bool copiaParaDispositivo(const QString& dispositivo, const QString& arquivo, QString* erro) {
    QFile origem(arquivo);
    if (!origem.open(QIODevice::ReadOnly)) {
        if (erro) *erro = origem.errorString();
        return false;
    }
    QFile destino(dispositivo);
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (erro) *erro = destino.errorString();
        return false;
    }
    while (!origem.atEnd()) {
        const QByteArray bloco = origem.read(64 * 1024);
        if (bloco.isEmpty() && origem.error() != QFileDevice::NoError) {
            if (erro) *erro = origem.errorString();
            return false;
        }
        if (destino.write(bloco) != bloco.size()) {
            if (erro) *erro = destino.errorString();
            return false;
        }
    }
    return true;
}

bool enviaParaFila(const QString& fila, const QString& arquivo, QString* erro) {
    QStringList argumentos;
    if (!fila.isEmpty()) argumentos << QStringLiteral("-d") << fila;
    argumentos << QStringLiteral("-o") << QStringLiteral("raw") << QDir::toNativeSeparators(arquivo);
    QProcess lp;
    lp.setProgram(QStringLiteral("lp"));
    lp.setArguments(argumentos);
    lp.setProcessChannelMode(QProcess::SeparateChannels);
    lp.start();
    if (!lp.waitForStarted()) {
        if (erro) *erro = QStringLiteral("O programa \"lp\" (pacote cups-client) não pôde ser executado: %1").arg(lp.errorString());
        return false;
    }
    // lp returns once the print system holds a copy of the file.
    if (!lp.waitForFinished(5 * 60 * 1000)) {
        lp.kill();
        lp.waitForFinished();
        if (erro) *erro = QStringLiteral("O programa \"lp\" não terminou.");
        return false;
    }
    if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
        QString motivo = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
        if (motivo.isEmpty()) motivo = QStringLiteral("o programa \"lp\" terminou com o código %1.").arg(lp.exitCode());
        if (erro) *erro = motivo;
        return false;
    }
    return true;
}

}  // namespace

bool EnviaArquivoParaPorta(const TDestinoPorta& destino, const QString& arquivo, QString* erro) {
    if (destino.tipo == TDestinoPorta::Tipo::Fila) return enviaParaFila(destino.fila, arquivo, erro);
    return copiaParaDispositivo(destino.caminho, arquivo, erro);
}
