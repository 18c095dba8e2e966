// The whole generation, from a company's database to the file, through the
// command-line tool: the file must be, byte for byte, the one kept in
// tests/dados/sintegra/esperado.txt. The window writes the same file from
// the same database (see the window's tests).

#include "data/firebird.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Opened without QIODevice::Text, so line ends and encoding reach the caller untranslated. A file
// that cannot be opened comes back as an empty array, the same as an empty file.
QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SintegraPontaAPonta, FerramentaGeraOArquivoEsperado) {
    // The database and the written file both live here; the directory and its contents go when the
    // test ends.
    QTemporaryDir pasta;
    const QString banco = pasta.filePath(QStringLiteral("empresa.fdb"));
    firebird::criaBancoComScripts(
        {banco, QStringLiteral("SYSDBA"), QString()},
        {QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql"))),
         QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/tests/dados/sintegra/empresa.sql")))});
    const QString saida = pasta.filePath(QStringLiteral("Lerme.TXT"));

    QProcess ferramenta;
    // The arguments go as a list, with no shell between, so a path with spaces or the accented
    // contact name stays one argument. An option that takes a value carries it after '=' inside
    // the same argument, as in ConsideraNotasInutilizadas=S. The period is the whole of February
    // in a leap year.
    ferramenta.start(QStringLiteral(PELVANTORI_BINARY_DIR "/gerasintegra"),
                     {"--banco", banco, "--filial", "001", "--inicio", "01/02/2024", "--fim", "29/02/2024",
                      "--saida", saida, "--opcao", "ckECF", "--opcao", "ckNfSaidC", "--opcao", "ckNfEntrC",
                      "--opcao", "MostraMensagens", "--opcao", "GeraInventario", "--opcao", "Gera60D", "--opcao", "Gera60I", "--opcao", "ConverterUnidadeNF",
                      "--opcao", "GNRE", "--opcao", "ConsideraNotasInutilizadas=S",
                      "--opcao", "reg88SME", "--opcao", "reg88SMS", "--opcao", "reg88EAN", "--opcao", "reg88DV",
                      "--opcao", "reg88STETSTITNF", "--contato", QStringLiteral("MARIA DA CONCEIÇÃO"),
                      "--telefone", "1133334444", "--fax", "1133335555", "--numero", "120"});
    // False also when the tool could not start, so the assertion stops the test before an exit
    // code that would mean nothing is read.
    ASSERT_TRUE(ferramenta.waitForFinished(120000));
    EXPECT_EQ(ferramenta.exitCode(), 0) << ferramenta.readAllStandardError().toStdString();
    EXPECT_EQ(ferramenta.readAllStandardOutput(), QByteArray());   // no divergence
    // Compared as raw bytes: a change of encoding, padding or line end fails just as a wrong value
    // does.
    EXPECT_EQ(le(saida), le(QStringLiteral(PELVANTORI_SOURCE_DIR "/tests/dados/sintegra/esperado.txt")));
}

TEST(SintegraPontaAPonta, FerramentaRecusaAnoDeDoisAlgarismos) {
    // "01/02/24" would be the year 24: the tool asks for the year in four
    // digits, before it opens anything.
    struct Caso {
        // The part that varies, appended to the common arguments in base.
        QStringList argumentos;
        QString erro;
    };
    // Neither path is meant to exist. A tool that tried the database before checking the dates
    // would report another error, and the first line compared below would differ.
    const QStringList base = {"--banco", "/nao/existe.fdb", "--filial", "001", "--saida", "/nao/existe.txt"};
    // Each case has a single bad date, so the message must name the right option. The third has
    // five digits, "02024": a year that is too long is refused like one that is too short. The
    // last two put the date inside --opcao, where the message quotes the whole option.
    const Caso casos[] = {
        {{"--inicio", "01/02/24", "--fim", "29/02/2024"},
         "Data inválida em --inicio: \"01/02/24\" (escreva dd/mm/aaaa, com o ano em quatro algarismos)."},
        {{"--inicio", "01/02/2024", "--fim", "29/02/24"},
         "Data inválida em --fim: \"29/02/24\" (escreva dd/mm/aaaa, com o ano em quatro algarismos)."},
        {{"--inicio", "01/02/2024", "--fim", "29/02/02024"},
         "Data inválida em --fim: \"29/02/02024\" (escreva dd/mm/aaaa, com o ano em quatro algarismos)."},
        {{"--inicio", "01/02/2024", "--fim", "29/02/2024", "--opcao", "DataEstoque=31/01/24"},
         "Opção inválida: DataEstoque=31/01/24"},
        {{"--inicio", "01/02/2024", "--fim", "29/02/2024", "--opcao", "dataMudancaST=1/1/1"},
         "Opção inválida: dataMudancaST=1/1/1"},
    };
    for (const Caso& c : casos) {
        QProcess ferramenta;
        ferramenta.start(QStringLiteral(PELVANTORI_BINARY_DIR "/gerasintegra"), base + c.argumentos);
        ASSERT_TRUE(ferramenta.waitForFinished(60000));
        EXPECT_EQ(ferramenta.exitCode(), 3) << c.erro.toStdString();
        // Just the first line of the error output is compared, so text after it may change freely.
        EXPECT_EQ(QString::fromUtf8(ferramenta.readAllStandardError()).section(QLatin1Char('\n'), 0, 0),
                  QStringLiteral("gerasintegra: ") + c.erro);
    }
}
