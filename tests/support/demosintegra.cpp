/*
 * Prepares a demonstration database and generates files from it by running the build's own
 * programs as child processes. CriaMesDemo has to come first, since GeraArquivoDemo reads the
 * database it creates; the entries of GeracoesDoReadme supply the branch, period and options for
 * the latter. Both report through their return value, where an empty string means success and
 * other text describes the failure.
 */
#include "support/demosintegra.h"

#include "data/firebird.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QRegularExpression>

namespace {

// A file that cannot be opened reads as empty, the same as an empty file; the statement count
// below relies on this to notice a missing report.
QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a program of the build; empty when it ends with code 0. erros, when
// given, receives what it wrote to its standard error; ambiente, when given,
// is the program's environment.
QString executa(const QString& programa, const QStringList& argumentos, QString* erros = nullptr,
                const QProcessEnvironment* ambiente = nullptr) {
    QProcess p;
    if (ambiente) p.setProcessEnvironment(*ambiente);
    p.start(QStringLiteral(PELVANTORI_BINARY_DIR "/") + programa, argumentos);
    // The limit is ten minutes. A program that could not be started also ends up here, and erros
    // is then left untouched. On a timeout the QProcess destructor kills the child.
    if (!p.waitForFinished(600000)) return programa + QStringLiteral(" não terminou: ") + p.errorString();
    const QString saidaErros = QString::fromUtf8(p.readAllStandardError());
    if (erros) *erros = saidaErros;
    // The exit status is tested as well because the exit code is not meaningful after a crash.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 terminou com código %2: %3")
            .arg(programa)
            .arg(p.exitCode())
            .arg(saidaErros);
    return QString();
}

}   // namespace

const std::vector<GeracaoDemo>& GeracoesDoReadme() {
    // Built once, on the first call, and shared afterwards, so the returned reference stays valid.
    // An option is either a bare name or name=value, and each one needs its own "--opcao" before
    // it.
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

QString CriaMesDemo(const QString& banco, int tamanho, quint64 semente) {
    try {
        // The schema is listed before the demonstration data because the data needs its tables.
        // The gerademo program then works on the same file, with the seed and size given by the
        // caller.
        firebird::criaBancoComScripts({banco, QStringLiteral("SYSDBA"), QString()},
                                      {QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql"))),
                                       QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql")))});
    } catch (const std::exception& e) {
        return QStringLiteral("banco da demonstração: ") + QString::fromUtf8(e.what());
    }
    return executa(QStringLiteral("gerademo"),
                   {"--semente", QString::number(semente), "--tamanho", QString::number(tamanho), banco});
}

QString GeraArquivoDemo(const QString& banco, const GeracaoDemo& g, const QString& saida, qint64* comandos) {
    QString erros;
    // The statements through Qt's driver are counted by a library loaded
    // before fbclient; those of the bulk reader the tool reports itself.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // This folder is deleted when the function returns, so the count has to be read from it before
    // then.
    QTemporaryDir pasta;
    const QString contagem = pasta.filePath(QStringLiteral("comandos.txt"));
    // Without a request for the count the tool runs in the plain system environment, with nothing
    // preloaded.
    if (comandos) {
        ambiente.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PELVANTORI_BINARY_DIR "/tests/libcontacomandos.so"));
        ambiente.insert(QStringLiteral("CONTACOMANDOS_ARQUIVO"), contagem);
    }
    const QString r = executa(QStringLiteral("gerasintegra"),
                              QStringList{"--banco", banco, "--filial", g.filial, "--inicio", g.inicio, "--fim", g.fim,
                                          "--saida", saida} +
                                  g.opcoes,
                              &erros, &ambiente);
    if (comandos) {
        // "Arquivo gravado: N linhas em M ms (L comandos de leitura em lote)."
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("(\\d+) comandos de leitura em lote")).match(erros);
        // Stays false when the count file is missing or holds no number, for instance when the
        // tool crashed before writing it. Both sources must be present: 12 bulk reads in the
        // message and "345" in the file give 357, while lacking either gives -1 rather than a
        // partial sum.
        bool ok = false;
        const qint64 qt = le(contagem).trimmed().toLongLong(&ok);
        *comandos = m.hasMatch() && ok ? m.captured(1).toLongLong() + qt : -1;
    }
    // The tool's result is returned independently of the count, so a successful run can still
    // leave -1 in comandos.
    return r;
}
