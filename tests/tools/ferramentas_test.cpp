// The development tools read their arguments: --help prints the use and
// touches nothing; an unknown option is refused without creating anything;
// a database another process holds is said so in Portuguese.

#include "support/bancoteste.h"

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

// The embedded engine admits one process at a time: with this process holding
// the database, gerasintegra says in Portuguese that another program has it
// open, and writes nothing.
TEST(Ferramentas, GerasintegraComBancoAbertoPorOutroProgramaDizEmPortugues) {
    BancoTeste banco;
    ASSERT_TRUE(banco.db().isOpen());
    const Execucao r = roda("gerasintegra", {QStringLiteral("--banco"), banco.caminho(), QStringLiteral("--filial"),
                                             QStringLiteral("01"), QStringLiteral("--inicio"), QStringLiteral("01/02/2024"),
                                             QStringLiteral("--fim"), QStringLiteral("29/02/2024"), QStringLiteral("--saida"),
                                             QStringLiteral("Lerme.txt")});
    EXPECT_EQ(r.codigo, 2);
    const QString erros = QString::fromUtf8(r.erros);
    EXPECT_TRUE(erros.startsWith(QStringLiteral("Não foi possível abrir o banco: O banco de dados está aberto por outro "
                                                "programa.")))
        << r.erros.toStdString();
    EXPECT_FALSE(erros.contains(QStringLiteral("engine instance"))) << r.erros.toStdString();
    EXPECT_TRUE(r.restos.isEmpty()) << r.restos.join(QLatin1Char(' ')).toStdString();
}
