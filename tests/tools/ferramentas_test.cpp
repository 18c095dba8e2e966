// The development tools read their arguments with Qt's parser: --help and
// --version answer and touch nothing; an unknown option is refused without
// creating anything; a database another process holds is said so in
// Portuguese.

#include "support/bancoteste.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The initial -1 differs from every status the tests expect (0, 2 or 3), so a run that never ended
// cannot pass for a good one.
struct Execucao {
    int codigo = -1;
    QByteArray saida, erros;
    QStringList restos;  // what was left in the working folder
};

// Each run gets a new temporary folder as its working folder, so whatever a tool creates under a
// relative name shows up in restos. The folder is deleted on return, which is why its listing is
// taken into the result first.
Execucao roda(const char* ferramenta, const QStringList& argumentos) {
    QTemporaryDir pasta;
    QProcess p;
    p.setWorkingDirectory(pasta.path());
    // The arguments go to the program as a list, with no shell between, so blanks and accents need
    // no quoting.
    p.start(QStringLiteral(PELVANTORI_BINARY_DIR "/") + QString::fromLatin1(ferramenta), argumentos);
    Execucao r;
    // A tool that does not finish within 60 seconds yields the untouched result: codigo -1 and
    // everything else empty. An empty restos alone therefore proves nothing; the tests compare
    // codigo as well.
    if (!p.waitForFinished(60000)) return r;
    // QProcess defines exitCode() only for a normal exit, so a crash is turned into -1.
    r.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.saida = p.readAllStandardOutput();
    r.erros = p.readAllStandardError();
    // Hidden entries are listed too, so a leftover dot file also counts as something created.
    r.restos = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return r;
}

}  // namespace

TEST(Ferramentas, AjudaEVersaoRespondemENaoCriamNada) {
    for (const char* ferramenta : {"criabanco", "parametromenu", "gerasintegra", "gerademo", "benchsintegra"}) {
        SCOPED_TRACE(ferramenta);
        for (const char* ajuda : {"--help", "-h"}) {
            // Whatever else the line holds, even an unknown option.
            const Execucao r = roda(ferramenta, {QStringLiteral("--desconhecida"), QString::fromLatin1(ajuda)});
            EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
            // The comparison is made on raw bytes, so the accents in the tool's output must have
            // the same encoding as this source.
            EXPECT_TRUE(r.saida.startsWith("Uso: " + QByteArray(ferramenta) + " [opções]")) << r.saida.toStdString();
            EXPECT_TRUE(r.saida.contains("\nOpções:\n  -h, --help")) << r.saida.toStdString();
            EXPECT_TRUE(r.saida.contains("Código de saída: 0 ")) << r.saida.toStdString();
            EXPECT_TRUE(r.erros.isEmpty()) << r.erros.toStdString();
            EXPECT_TRUE(r.restos.isEmpty()) << r.restos.join(QLatin1Char(' ')).toStdString();
        }
        for (const char* versao : {"--version", "-v"}) {
            const Execucao r = roda(ferramenta, {QString::fromLatin1(versao)});
            EXPECT_EQ(r.codigo, 0);
            // Equality, not a prefix: the version line with its one line feed must be the whole
            // output.
            EXPECT_EQ(r.saida, QByteArray(ferramenta) + " v.29.06da0(QZ)\n");
            EXPECT_TRUE(r.restos.isEmpty());
        }
    }
}

// Every tool refuses an unknown option, a missing value or a stray argument
// with its own status for a bad command line, the reason and the use line,
// and makes nothing.
TEST(Ferramentas, LinhaDeComandoRecusadaComASituacaoDeCadaFerramenta) {
    // For a bad command line criabanco and parametromenu end with 2, the other three tools with 3.
    // The field erro holds only the reason; the tool's name before it and the use line after it
    // are added in the loop.
    struct Caso {
        const char* ferramenta;
        QStringList argumentos;
        int codigo;
        const char* erro;
    } casos[] = {
        {"criabanco", {QStringLiteral("-x")}, 2, "Opção desconhecida 'x'."},
        {"criabanco", {QStringLiteral("--substitui"), QStringLiteral("x.fdb")}, 2, "Opção desconhecida 'substitui'."},
        {"criabanco", {QStringLiteral("--substituir")}, 2, "Falta o arquivo do banco."},
        {"parametromenu", {QStringLiteral("DEMO"), QStringLiteral("123")}, 2,
         "São quatro argumentos: usuário, senha, filial e data (2 dados)."},
        {"parametromenu", {QStringLiteral("--senha"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4")},
         2, "Opção desconhecida 'senha'."},
        {"gerademo", {QStringLiteral("--tamanho")}, 3, "Faltando valor após '--tamanho'."},
        {"gerademo", {QStringLiteral("--tamanho"), QStringLiteral("0"), QStringLiteral("x.fdb")}, 3,
         "Argumento inválido: --tamanho 0"},
        {"gerademo", {QStringLiteral("a.fdb"), QStringLiteral("b.fdb")}, 3, "Argumento inválido: b.fdb"},
        {"gerademo", {}, 3, "Falta o arquivo do banco."},
        {"gerasintegra", {QStringLiteral("--banco"), QStringLiteral("x.fdb"), QStringLiteral("--cor"),
                          QStringLiteral("azul")},
         3, "Opção desconhecida 'cor'."},
        {"gerasintegra", {QStringLiteral("--opcao"), QStringLiteral("NaoExiste")}, 3, "Opção inválida: NaoExiste"},
        {"gerasintegra", {QStringLiteral("--banco"), QStringLiteral("x.fdb")}, 3, "Falta --filial."},
        {"gerasintegra", {QStringLiteral("x.fdb")}, 3, "Argumento inválido: x.fdb"},
        {"benchsintegra", {QStringLiteral("--tamanhos"), QStringLiteral("4")}, 3, "Opção desconhecida 'tamanhos'."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ferramenta) + " " + c.argumentos.join(QLatin1Char(' ')).toStdString());
        const Execucao r = roda(c.ferramenta, c.argumentos);
        EXPECT_EQ(r.codigo, c.codigo);
        // For the first case this gives "criabanco: Opção desconhecida 'x'." and, on the next
        // line, "Uso: criabanco [opções]". Only the start of the error output is compared, so
        // further text after it is free.
        const QByteArray esperado =
            QByteArray(c.ferramenta) + ": " + c.erro + "\nUso: " + QByteArray(c.ferramenta) + " [opções]";
        EXPECT_TRUE(r.erros.startsWith(esperado)) << r.erros.toStdString();
        EXPECT_TRUE(r.saida.isEmpty()) << r.saida.toStdString();
        EXPECT_TRUE(r.restos.isEmpty()) << r.restos.join(QLatin1Char(' ')).toStdString();
    }
}

// The embedded engine admits one process at a time: with this process holding
// the database, gerasintegra says in Portuguese that another program has it
// open, and writes nothing.
TEST(Ferramentas, GerasintegraComBancoAbertoPorOutroProgramaDizEmPortugues) {
    BancoTeste banco;
    // If the database were not open here, the tool would find it free and the rest of the test
    // would mean nothing, so the test stops.
    ASSERT_TRUE(banco.db().isOpen());
    // The command line is complete, so the refusal comes from opening the database and not from
    // the arguments. The output name is relative: a file written despite the error would land in
    // the temporary folder and appear in restos.
    const Execucao r = roda("gerasintegra", {QStringLiteral("--banco"), banco.caminho(), QStringLiteral("--filial"),
                                             QStringLiteral("01"), QStringLiteral("--inicio"), QStringLiteral("01/02/2024"),
                                             QStringLiteral("--fim"), QStringLiteral("29/02/2024"), QStringLiteral("--saida"),
                                             QStringLiteral("Lerme.txt")});
    // Differs from the 3 this same tool gives for a bad command line.
    EXPECT_EQ(r.codigo, 2);
    const QString erros = QString::fromUtf8(r.erros);
    EXPECT_TRUE(erros.startsWith(QStringLiteral("Não foi possível abrir o banco: O banco de dados está aberto por outro "
                                                "programa.")))
        << r.erros.toStdString();
    // The engine's own English wording must not come through after the Portuguese sentence either.
    EXPECT_FALSE(erros.contains(QStringLiteral("engine instance"))) << r.erros.toStdString();
    EXPECT_TRUE(r.restos.isEmpty()) << r.restos.join(QLatin1Char(' ')).toStdString();
}
