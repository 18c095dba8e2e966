// The development tools read their arguments: --help prints the use and
// touches nothing; an unknown option is refused without creating anything.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Execucao {
    int codigo = -1;
    QByteArray saida, erros;
    QStringList restos;  // what was left in the working folder
};

Execucao roda(const char* ferramenta, const QStringList& argumentos) {
    QTemporaryDir pasta;
    QProcess p;
    p.setWorkingDirectory(pasta.path());
    p.start(QStringLiteral(PELVANTORI_BINARY_DIR "/") + QString::fromLatin1(ferramenta), argumentos);
    Execucao r;
    if (!p.waitForFinished(60000)) return r;
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = p.readAllStandardOutput();
    r.erros = p.readAllStandardError();
    r.restos = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return r;
}

}  // namespace

TEST(Ferramentas, AjudaMostraOUsoENaoCriaNada) {
    for (const char* ferramenta : {"criabanco", "parametromenu", "gerasintegra", "gerademo", "benchsintegra"}) {
        SCOPED_TRACE(ferramenta);
        const Execucao r = roda(ferramenta, {QStringLiteral("--help")});
        EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
        EXPECT_TRUE(r.saida.startsWith("uso: " + QByteArray(ferramenta))) << r.saida.toStdString();
        EXPECT_TRUE(r.erros.isEmpty()) << r.erros.toStdString();
        EXPECT_TRUE(r.restos.isEmpty()) << r.restos.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(Ferramentas, CriaBancoRecusaOpcaoDesconhecida) {
    struct Caso {
        QStringList argumentos;
        const char* erro;
    } casos[] = {
        {{QStringLiteral("-h")}, "Argumento inválido: -h"},
        {{QStringLiteral("--substitui"), QStringLiteral("x.fdb")}, "Argumento inválido: --substitui"},
        {{QStringLiteral("--substituir")}, "Falta o arquivo do banco."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos.join(QLatin1Char(' ')).toStdString());
        const Execucao r = roda("criabanco", c.argumentos);
        EXPECT_EQ(r.codigo, 2);
        EXPECT_TRUE(r.erros.startsWith(QByteArray(c.erro) + "\nuso: criabanco")) << r.erros.toStdString();
        EXPECT_TRUE(r.restos.isEmpty()) << r.restos.join(QLatin1Char(' ')).toStdString();
    }
}
