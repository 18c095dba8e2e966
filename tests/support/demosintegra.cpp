#include "support/demosintegra.h"

#include "data/firebird.h"

#include <QFile>
#include <QProcess>

namespace {

QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program of the build; empty when it ends with code 0.
QString executa(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(QStringLiteral(PELVANTORI_BINARY_DIR "/") + programa, argumentos);
    if (!p.waitForFinished(600000)) return programa + QStringLiteral(" não terminou: ") + p.errorString();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 terminou com código %2: %3")
            .arg(programa)
            .arg(p.exitCode())
            .arg(QString::fromUtf8(p.readAllStandardError()));
    return QString();
}

}   // namespace

const std::vector<GeracaoDemo>& GeracoesDoReadme() {
    static const std::vector<GeracaoDemo> geracoes = [] {
        const QStringList comuns = {"--opcao", "ckECF",   "--opcao", "ckNfSaidC", "--opcao", "ckNfEntrC",
                                    "--opcao", "Gera60D", "--opcao", "Gera60I",   "--opcao", "ConverterUnidadeNF"};
        return std::vector<GeracaoDemo>{
            {"fevereiro", "01", "01/02/2024", "29/02/2024",
             comuns + QStringList{"--opcao", "MostraMensagens", "--opcao", "GNRE", "--opcao",
                                  "ConsideraNotasInutilizadas=S", "--opcao", "GeraInventario", "--opcao", "reg88EAN",
                                  "--opcao", "reg88DV", "--opcao", "reg88STETSTITNF"}},
            {"SAPI e GAM-57", "01", "01/02/2024", "29/02/2024",
             comuns + QStringList{"--opcao", "GeraInventario", "--opcao", "GeraSAPI", "--opcao", "CkSAPIEst", "--opcao",
                                  "DataInventarioSapi=31/01/2024", "--opcao", "GeraGAM"}},
            {"março", "01", "01/03/2024", "31/03/2024",
             comuns + QStringList{"--opcao", "reg88SME", "--opcao", "reg88SMS"}},
            {"decreto MG", "02", "01/02/2024", "29/02/2024",
             comuns + QStringList{"--opcao", "GeraDecreto47547", "--opcao", "reg88STETSTITNF"}},
        };
    }();
    return geracoes;
}

QString CriaMesDemo(const QString& banco, int tamanho) {
    try {
        firebird::criaBancoComScripts({banco, QStringLiteral("SYSDBA"), QString()},
                                      {QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql"))),
                                       QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql")))});
    } catch (const std::exception& e) {
        return QStringLiteral("banco da demonstração: ") + QString::fromUtf8(e.what());
    }
    return executa(QStringLiteral("gerademo"), {"--semente", "17", "--tamanho", QString::number(tamanho), banco});
}

QString GeraArquivoDemo(const QString& banco, const GeracaoDemo& g, const QString& saida) {
    return executa(QStringLiteral("gerasintegra"), QStringList{"--banco", banco, "--filial", g.filial, "--inicio",
                                                               g.inicio, "--fim", g.fim, "--saida", saida} +
                                                       g.opcoes);
}
