/*
 * Checks the writing of the Sintegra file at two levels: the writer alone, over a memory buffer,
 * and the generator, over real files. The writer tests gather rows into a TDMSintegra, or add them
 * to its tables by hand, then run a TEscritorSintegra and compare its lines and the divergences it
 * lists with literal text. The generator tests call Gera and judge the returned situation and
 * reason, together with what is left in the folder. In the generator the checks of period, branch
 * and target come before the gathering, so a refused run leaves an existing file as it was, while
 * one that stops later removes it.
 */
#include "base/erro.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/geradorsintegra.h"
#include "support/bancoteste.h"
#include "support/modulosintegra.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The CGC is stored as a blank and 13 digits; the expected file has it as 14 digits,
// 01234567000190, so this row also covers the zero put in front. The CEP loses its hyphen the same
// way, 01001-000 becoming 01001000.
const QString kFilial = QStringLiteral(
    "INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('10', 'São Paulo');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, RAZAOSOCIAL, CODCIDADE, ESTADO, ENDERECO, BAIRRO,"
    " CEP) VALUES ('01', 'Loja', ' 1234567000190', '110042490114', 'Comércio de Peças Pelvantori Ltda',"
    " '10', 'SP', 'Rua Açores, 120', 'Jardim São João', '01001-000');"
    "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIEDESCRIPTOGRAFADO) VALUES ('01', '001', 'ECF1')");

// The period here drives the gathering, while the one in dados() goes into the header lines. They
// are set apart, so a test that needs both to agree must change both.
TOpcoesGeracao opcoes(const QString& ini = QStringLiteral("01/02/2024"),
                      const QString& fim = QStringLiteral("29/02/2024")) {
    TOpcoesGeracao o;
    o.DataInicial = ini;
    o.DataFinal = fim;
    return o;
}

// The brackets and hyphens of the phone numbers are dropped without a divergence, as the first
// test shows with its empty list; a blank inside the number, by contrast, is listed.
TDadosArquivoSintegra dados() {
    TDadosArquivoSintegra d;
    d.DataIni = QStringLiteral("01/02/2024");
    d.DataFim = QStringLiteral("29/02/2024");
    d.Fax = QStringLiteral("(11)2345-6789");
    d.Numero = QStringLiteral("120");
    d.Contato = QStringLiteral("JOSÉ ANTÔNIO");
    d.Telefone = QStringLiteral("(11)3333-4444");
    return d;
}

// Blank filler for the expected bytes below. The literals there are broken right after an escape
// such as \xe7 when a letter from a to f follows, since the compiler would otherwise read that
// letter as one more hex digit.
QByteArray b(int n) { return QByteArray(n, ' '); }

// The file expected for the branch above, February 2024, nothing gathered.
// Accented letters are single Windows-1252 bytes.
const QByteArray kArquivoEsperado =
    QByteArray("10" "01234567000190" "110042490114  " "Com\xe9rcio de Pe\xe7" "as Pelvantori Ltda") + b(2) +
    "S\xe3o Paulo" + b(21) + "SP" "1123456789" "20240201" "20240229" "331" "\r\n" +
    "11" "Rua A\xe7ores, 120" + b(19) + "00120" + b(22) + "Jardim S\xe3o Jo\xe3o" "01001000" +
    "JOS\xc9 ANT\xd4NIO" + b(16) + "001133334444" "\r\n" +
    "90" "01234567000190" "110042490114  " "9900000003" + b(85) + "1";

// Hidden files are included so that a temporary file left beside the target is seen as well.
// FIFOs, devices and folders are not listed by this filter.
QStringList arquivosEm(const QString& pasta) {
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A file that is missing or cannot be opened gives the same empty result as an empty one, so
// compare against non-empty content when existence matters.
QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines a writer run gives, without line ends.
struct Gravacao {
    QStringList linhas;
    QStringList divergencias;
};

// Writes the whole file to memory from rows the caller has already gathered; nothing is gathered
// here. The file has no line end after its last record, so splitting at LF gives exactly one entry
// per record. Reading as Latin-1 keeps one character per byte, which lets callers use byte columns
// as string positions; it matches Windows-1252 for the accented letters used here, though not for
// bytes 0x80 to 0x9F.
Gravacao grava(const TDMSintegra& dm, const TDadosArquivoSintegra& d) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TDivergenciasSintegra div;
    TEscritorSintegra e(buffer, dm, d, div);
    e.GravaArquivo();
    Gravacao g;
    for (const QByteArray& l : bytes.split('\n')) g.linhas << QString::fromLatin1(l).remove(QLatin1Char('\r'));
    g.divergencias = div.Lista();
    return g;
}

}  // namespace

// Runs the generator from start to finish with nothing to gather in the period, so only the header
// pair and the closing register 90 come out, and compares the file byte by byte.
TEST(SintegraEscritor, ArquivoCompletoDaFilialComAcentos) {
    BancoTeste banco;
    banco.executa(kFilial);
    QTemporaryDir pasta;
    const QString nome = pasta.filePath(QStringLiteral("Lerme.TXT"));
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    TGeradorSintegra gerador(dm);
    const TResultadoGeracao r = gerador.Gera(opcoes(), dados(), nome);
    ASSERT_TRUE(r.gravado()) << r.motivo.toStdString();
    EXPECT_TRUE(r.divergencias.isEmpty()) << r.divergencias.join('\n').toStdString();
    // The target is the only entry, hidden ones included: whatever the generator wrote beside it
    // while working is gone by the time Gera returns.
    EXPECT_EQ(arquivosEm(pasta.path()), QStringList{"Lerme.TXT"});

    const QByteArray conteudo = le(nome);
    EXPECT_EQ(conteudo, kArquivoEsperado);

    // Every line 126 bytes with CR LF, but the last, which ends the file;
    // "99" counts every line.
    const QList<QByteArray> linhas = conteudo.split('\n');
    // Three records and no empty fourth piece, because there is no CR LF after the last one.
    ASSERT_EQ(linhas.size(), 3);
    for (int i = 0; i < linhas.size(); ++i) {
        const bool ultima = i + 1 == linhas.size();
        // Splitting at LF leaves the CR on the line, hence 126 + 1 = 127 for every line but the
        // last.
        EXPECT_EQ(linhas[i].size(), ultima ? 126 : 127) << i;
        EXPECT_EQ(linhas[i].endsWith('\r'), !ultima) << i;
    }
    // The count includes the register 90 line itself, in agreement with the total 3 under "99" in
    // the expected file.
    EXPECT_EQ(r.linhasGravadas, linhas.size());
    // This is the first of the three closing digits of register 10, "331" for a period that ends
    // in February 2024.
    EXPECT_EQ(r.codigoConvenio, 3);
    EXPECT_EQ(r.contagem, (QMap<QString, qint64>{{"10", 1}, {"11", 1}, {"90", 1}}));
}

// The rows are gathered once, since the cases differ only in the header data handed to the writer.
// Each case writes the file anew and looks at fixed columns of its first two lines.
TEST(SintegraEscritor, VariantesDosRegistros10e11) {
    BancoTeste banco;
    banco.executa(kFilial);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));

    struct Caso {
        // The end date decides the first digit of final10: 31/12/2002 gives 1, both 01/01/2003 and
        // 31/12/2003 give 2, and 31/12/2010 gives 3.
        QString fim;
        // Written one higher, as the last digit of final10: 0 becomes 1 and 1 becomes 2. With the
        // end date 31/12/2003 and purpose 1 the three digits are "232".
        int finalidade;
        QString numero;
        QString fax;
        QString telefone;
        QString final10;       // columns 124-126
        QString fax10;         // columns 98-107
        QString numero11;      // columns 37-51
        QString telefone11;    // columns 115-126
        QStringList divergencias;
    };
    // A number of "0" and one without digits both end as "00000SEM NUMERO", but only the second is
    // listed. The fax (011)12345-6789 has the digits 011123456789; the first two go and 1123456789
    // stays. The phone field has 12 places, so ten digits get two zeros in front.
    const Caso casos[] = {
        {"31/12/2003", 1, "0", "1123456789", "1133334444", "232", "1123456789", "00000SEM NUMERO", "001133334444", {}},
        {"31/12/2010", 1, "12", "1123456789", "1133334444", "332", "1123456789", "00012          ", "001133334444", {}},
        // The number is numeric: "S/N" has no digit, so the address has none.
        {"31/12/2002", 0, "S/N", "1123456789", "1133334444", "131", "1123456789", "00000SEM NUMERO", "001133334444",
         {"Registro 11, filial 01: o campo Número (\"S/N\") deveria ter só algarismos; foram gravados os algarismos "
          "\"\"."}},
        // A fax of 12 digits keeps its rightmost ten, and is listed.
        {"01/01/2003", 0, "12", "(011)12345-6789", "1133334444", "231", "1123456789", "00012          ",
         "001133334444",
         {"Registro 10, filial 01: o campo Fax (011123456789) não cabe em 10 posições; foram gravadas as últimas 10."}},
        // A blank inside a number is no digit: dropped, and listed.
        {"29/02/2024", 0, "12", "1123456789", "(11) 3333-4444", "331", "1123456789", "00012          ",
         "001133334444",
         {"Registro 11, filial 01: o campo Telefone (\"11 33334444\") deveria ter só algarismos; foram gravados os "
          "algarismos \"1133334444\"."}},
    };
    for (const Caso& c : casos) {
        TDadosArquivoSintegra d = dados();
        // Early enough to come before each end date in the table, the earliest being 31/12/2002.
        d.DataIni = QStringLiteral("01/01/2002");
        d.DataFim = c.fim;
        d.Finalidade = c.finalidade;
        d.Numero = c.numero;
        d.Fax = c.fax;
        d.Telefone = c.telefone;
        const Gravacao g = grava(dm, d);
        ASSERT_EQ(g.linhas.size(), 3);
        for (const QString& l : g.linhas) EXPECT_EQ(l.size(), 126) << c.fim.toStdString();
        // The columns named in the table count from 1 and mid counts from 0, so column 124 is
        // position 123.
        EXPECT_EQ(g.linhas[0].mid(123), c.final10) << c.fim.toStdString();
        EXPECT_EQ(g.linhas[0].mid(97, 10), c.fax10) << c.fax.toStdString();
        EXPECT_EQ(g.linhas[1].mid(36, 15), c.numero11) << c.numero.toStdString();
        EXPECT_EQ(g.linhas[1].mid(114), c.telefone11) << c.telefone.toStdString();
        EXPECT_EQ(g.divergencias, c.divergencias);
    }
}

// Values too long or holding control characters must still fill exactly their own columns. One cut
// or replaced wrongly would shift the fields after it or split the record in two.
TEST(SintegraEscritor, TextosLongosEQuebrasDeLinhaNaoPassamDoRegistro) {
    BancoTeste banco;
    banco.executa(kFilial);
    // The address gets a real CR LF from the database. Each control character turns into one
    // blank, so "Rua A" and "Fundos" end up two blanks apart.
    banco.executa(QStringLiteral(
        "UPDATE FILIAIS SET RAZAOSOCIAL = 'Comércio de Peças Pelvantori Limitada EPP', ENDERECO = 'Rua A'||ASCII_CHAR(13)||ASCII_CHAR(10)||'Fundos'"));
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));
    TDadosArquivoSintegra d = dados();
    d.Contato = QStringLiteral("ANA\tMARIA");
    const Gravacao g = grava(dm, d);
    // Still three records: the line break in the address does not split one.
    ASSERT_EQ(g.linhas.size(), 3);
    // The company name is cut at 35 characters, in the middle of "Limitada". The cut is not
    // silent: the divergence gives the full value and the text written.
    EXPECT_EQ(g.linhas[0].mid(30, 35), QStringLiteral("Comércio de Peças Pelvantori Limita"));
    EXPECT_EQ(g.linhas[1].mid(2, 34), QStringLiteral("Rua A  Fundos").leftJustified(34));
    EXPECT_EQ(g.linhas[1].mid(86, 28), QStringLiteral("ANA MARIA").leftJustified(28));
    EXPECT_EQ(g.divergencias,
              (QStringList{"Registro 10, filial 01: o campo Razão Social (\"Comércio de Peças Pelvantori Limitada EPP\") "
                           "passa de 35 posições; foi gravado \"Comércio de Peças Pelvantori Limita\".",
                           "Registro 11, filial 01: o campo Logradouro tem quebra de linha, tabulação ou outro caractere "
                           "de controle; foi gravado com espaços no lugar deles.",
                           "Registro 11, filial 01: o campo Contato tem quebra de linha, tabulação ou outro caractere de "
                           "controle; foi gravado com espaços no lugar deles."}));
}

// Register 90 is built from what the writer has already put out, so each case writes the headers
// and a few blank records first and then compares the closing lines. The total under "99" takes in
// the two headers and the register 90 lines themselves: with three of type 50 it is 2 + 3 + 2 = 7.
TEST(SintegraEscritor, Registro90ContaOQueFoiGravado) {
    BancoTeste banco;
    banco.executa(kFilial);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));
    // These 30 characters open every register 90 line; the pairs of type and count follow from
    // column 31.
    const QString inicio = QStringLiteral("90") + "01234567000190" + "110042490114  ";
    // A pair has 10 characters, a type of two and a count of eight, so nine pairs reach column 120
    // and blanks fill up to 125. Column 126 holds how many register 90 lines there are, and the
    // total of 126 holds only while that is a single digit.
    auto linha = [&](const QString& pares, int qtdLinhas) {
        return (inicio + pares).leftJustified(125) + QString::number(qtdLinhas);
    };
    struct Caso {
        const char* nome;
        // The map is walked in key order, so "60A" lines are written before "60M" whatever the
        // order in the table. Register 90 puts such sub-types together under their first two
        // characters: 60M once and 60A twice give 60 with a count of 3.
        QMap<QString, int> tipos;   // lines written per register before 90
        QStringList esperado;
    };
    // The expected lines show where register 90 breaks. Types 50 to 71 share a line, 74 stands
    // alone, and 75, 88 and the total under "99" go together on the last line, which carries the
    // total even when neither 75 nor 88 was written.
    const Caso casos[] = {
        {"so cabecalho", {}, {linha("9900000003", 1)}},
        {"75 e 88", {{"75", 4}, {"88SME", 1}, {"88EAN", 1}}, {linha("75000000048800000002" "9900000009", 1)}},
        {"so 50", {{"50", 3}}, {linha("5000000003", 2), linha("9900000007", 2)}},
        {"todos os tipos",
         {{"50", 2}, {"51", 1}, {"53", 1}, {"54", 1}, {"55", 1}, {"60M", 1}, {"61", 1}, {"70", 1}, {"71", 1},
          {"74", 1}, {"75", 1}, {"88SP02", 1}},
         {linha("5000000002" "5100000001" "5300000001" "5400000001" "5500000001" "6000000001" "6100000001"
                "7000000001" "7100000001", 3),
          linha("7400000001", 3), linha("7500000001" "8800000001" "9900000018", 3)}},
        {"sub-tipos contam juntos", {{"60M", 1}, {"60A", 2}, {"61", 1}, {"61R", 3}},
         {linha("6000000003" "6100000004", 2), linha("9900000011", 2)}},
    };
    for (const Caso& c : casos) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TDivergenciasSintegra div;
        TEscritorSintegra e(buffer, dm, dados(), div);
        // The headers go through the same writer because the total counts them; without these two
        // lines every expected "99" would be off by two.
        GravaRegistro10e11(e);
        for (auto it = c.tipos.begin(); it != c.tipos.end(); ++it)
            for (int i = 0; i < it.value(); ++i) {
                // The new line already holds its type, so the blanks make up the rest: 124 after
                // "50", but 121 after "88SME".
                TLinhaSintegra l = e.NovaLinha(it.key());
                e.Grava(l.Brancos(126 - it.key().size()));
            }
        GravaRegistro90(e);
        QStringList linhas;
        for (const QByteArray& l : bytes.split('\n')) linhas << QString::fromLatin1(l).remove(QLatin1Char('\r'));
        // Only the closing lines are compared, as the blank records before them say nothing about
        // the counts.
        EXPECT_EQ(linhas.mid(linhas.size() - c.esperado.size()), c.esperado) << c.nome;
        EXPECT_TRUE(bytes.endsWith(c.esperado.last().toLatin1())) << c.nome;   // no line end after the last
        EXPECT_TRUE(div.Vazia()) << c.nome;
    }
}

// The total under "99" is compared with the lines really written, and a mismatch throws instead of
// closing the file with a wrong count.
TEST(SintegraEscritor, Registro90ConfereOTotalComAsLinhasGravadas) {
    BancoTeste banco;
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TDivergenciasSintegra div;
    TEscritorSintegra e(buffer, dm, dados(), div);
    GravaRegistro10e11(e);
    GravaRegistro10e11(e);   // a header written twice: the "99" total would be wrong
    EXPECT_THROW(GravaRegistro90(e), Erro);

    // A record of a type the file does not have, or of the wrong length, is refused.
    TLinhaSintegra desconhecido = e.NovaLinha(QStringLiteral("76"));
    // "76" and 124 blanks make the right length of 126, so the type alone causes the refusal.
    EXPECT_THROW(e.Grava(desconhecido.Brancos(124)), Erro);
    TLinhaSintegra curto = e.NovaLinha(QStringLiteral("50"));
    // Here the type is a known one and the length is wrong: 2 + 100 = 102 characters instead of
    // 126.
    EXPECT_THROW(e.Grava(curto.Brancos(100)), Erro);
}

// Rows gathered into a table that no writer in the file order covers would silently be left out of
// the file. The writer looks for such tables before its first line and fails with the register and
// the number of rows.
TEST(SintegraEscritor, TabelaComLinhasSemGravadorFalhaAGeracao) {
    BancoTeste banco;
    banco.executa(kFilial);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));
    // A file order that lacks the writer of register 71, as when a stage
    // gathers into a table whose writer does not exist yet.
    std::vector<TGravadorRegistro> semO71;
    // Each entry of the file order names the tables it writes, so leaving out the one that has
    // Tipo71 is enough to orphan that table.
    for (const TGravadorRegistro& g : OrdemDoArquivo())
        if (!g.Tabelas.contains(QStringLiteral("Tipo71"))) semO71.push_back(g);
    // Two rows, to be found again as "71 (2 linha(s))" in the message. The row added to Tipo55
    // next has a writer and must not be named.
    for (int dia : {15, 16}) dm.Tipo71.Adiciona(TRegistro71{.DataEmissao = QDate(2024, 2, dia), .Numero = 1});
    dm.Tipo55.Adiciona(TRegistro55{.NUMEROGNRE = "A"});

    // Tables with a writer pass; any other is named, and nothing is written.
    EXPECT_NO_THROW(TEscritorSintegra::VerificaGravadores(dm));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TDivergenciasSintegra div;
    TEscritorSintegra e(buffer, dm, dados(), div);
    // The shortened order belongs to this writer only and has to be set before GravaArquivo, which
    // checks the tables against it.
    e.DefineOrdem(semO71);
    try {
        e.GravaArquivo();
        // Reached only if nothing was thrown; without it the test would pass when the check in the
        // catch block never ran.
        ADD_FAILURE() << "sem erro";
    } catch (const Erro& erro) {
        EXPECT_EQ(erro.mensagem(), "Foram reunidas linhas de registros que esta versão do programa não grava: "
                                   "71 (2 linha(s)). O arquivo não foi gerado.");
    }
    // Not even the headers were written, so the check comes before any output.
    EXPECT_TRUE(bytes.isEmpty());
}

// Covers a run that cannot create its file and a run whose gathering stops halfway. The first
// gives Falhou and the second Interrompido, each with its reason.
TEST(SintegraEscritor, FalhaOuInterrupcaoNaoDeixaArquivo) {
    BancoTeste banco;
    banco.executa(kFilial);
    QTemporaryDir pasta;
    const QString nome = pasta.filePath(QStringLiteral("Lerme.TXT"));
    // The file object closes at the end of the lambda, so the old content is on disk before the
    // generator runs. A failed ASSERT in here leaves only the lambda, not the test.
    auto antigo = [&] {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo antigo\r\n");
    };
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    TGeradorSintegra gerador(dm);

    // A folder that does not exist.
    TResultadoGeracao r = gerador.Gera(opcoes(), dados(), pasta.filePath("nao/existe/Lerme.TXT"));
    EXPECT_EQ(r.situacao, TResultadoGeracao::Situacao::Falhou);
    EXPECT_TRUE(r.motivo.startsWith(TGeradorSintegra::MensagemErroCriacao()));

    // The gathering stops on Z-reductions without their counter: no file,
    // and the reason comes back.
    antigo();
    // The reduction is dated inside the period and belongs to the printer ECF1 registered for the
    // branch, with a null counter.
    banco.executa(QStringLiteral(
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-02', NULL)"));
    r = gerador.Gera(opcoes(), dados(), nome);
    EXPECT_EQ(r.situacao, TResultadoGeracao::Situacao::Interrompido);
    EXPECT_TRUE(r.motivo.startsWith("Existem registros na tabela REDUCAOZ_C com o CRZ zerado")) << r.motivo.toStdString();
    // The old file is gone too: once the gathering has begun, a run that stops leaves nothing at
    // the target that could be taken for its result.
    EXPECT_TRUE(arquivosEm(pasta.path()).isEmpty());
}

// When the callback reports contingency invoices, the dialog is asked before the target is
// touched. With "no" the old file must survive, and with "yes" the same call replaces it.
TEST(SintegraEscritor, ContingenciaPerguntaAntesDeTocarNoArquivo) {
    BancoTeste banco;
    banco.executa(kFilial);
    QTemporaryDir pasta;
    const QString nome = pasta.filePath(QStringLiteral("Lerme.TXT"));
    {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo antigo\r\n");
    }
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    TGeradorSintegra gerador(dm);
    QStringList perguntas;
    // Stands in for the look-up and records its arguments, so the test can check that it gets the
    // period as typed, an empty list of companies and the branch code. Returning true is what
    // brings up the question.
    gerador.ExisteNfceContingencia = [&](const QString& ini, const QString& fim, const QString& empresas,
                                         const QString& codEmpresa) {
        perguntas << ini + " " + fim + " [" + empresas + "] " + codEmpresa;
        return true;
    };
    TDialogoNulo nao(false);
    TResultadoGeracao r = gerador.Gera(opcoes(), dados(), nome, nullptr, &nao);
    EXPECT_EQ(r.situacao, TResultadoGeracao::Situacao::Interrompido);
    // No reason comes back here, unlike an interruption by the gathering: the run stopped on the
    // answer given in the dialog.
    EXPECT_TRUE(r.motivo.isEmpty());
    EXPECT_EQ(le(nome), QByteArray("arquivo antigo\r\n"));
    // Checked before the second run, which would add an entry of its own; a single entry shows the
    // look-up was made once.
    EXPECT_EQ(perguntas, QStringList{"01/02/2024 29/02/2024 [] 01"});

    TDialogoNulo sim(true);
    r = gerador.Gera(opcoes(), dados(), nome, nullptr, &sim);
    EXPECT_TRUE(r.gravado());
    EXPECT_EQ(le(nome), kArquivoEsperado);
}

TEST(SintegraEscritor, PeriodoVerificado) {
    struct Caso {
        QString ini, fim, mensagem;
    };
    // A period of one day is valid. An empty date mask is told as blank, not as an invalid date,
    // and a day that does not exist, such as 31/02/2024, is told as invalid rather than compared
    // with the other date.
    const Caso casos[] = {
        {"01/02/2024", "29/02/2024", ""},
        {"01/02/2024", "01/02/2024", ""},
        {"01/02/2024", "31/01/2024", "Data final não pode ser menor do que a data inicial!"},
        {"01/02/2024", "31/02/2024", "Data Final inválida."},
        {"01/02/2024", "  /  /    ", "Data final não pode ficar em branco!"},
        {"  /  /    ", "29/02/2024", "Data inicial não pode ficar em branco!"},
        {"30/02/2024", "29/02/2024", "Data Inicial inválida."},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TGeradorSintegra::VerificaPeriodo(c.ini, c.fim), c.mensagem) << c.fim.toStdString();

    // The driver refuses such a period before touching any file.
    BancoTeste banco;
    QTemporaryDir pasta;
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    TGeradorSintegra gerador(dm);
    const TResultadoGeracao r = gerador.Gera(opcoes("01/02/2024", "31/01/2024"), dados(), pasta.filePath("a.txt"));
    EXPECT_EQ(r.situacao, TResultadoGeracao::Situacao::Falhou);
    // The bare message of VerificaPeriodo comes back, without the "Motivo" prefix that a refused
    // branch or target gets. No branch row was inserted in this test, yet the reason given is the
    // period.
    EXPECT_EQ(r.motivo, "Data final não pode ser menor do que a data inicial!");
    EXPECT_TRUE(arquivosEm(pasta.path()).isEmpty());
}

// Data the file cannot hold does not stop the run: the record is written whole with a substitute
// and the divergence is listed. Only what gets past the field forms is refused with an exception,
// as the last part shows.
TEST(SintegraEscritor, LinhasHostisSaoGravadasEListadas) {
    BancoTeste banco;
    banco.executa(kFilial);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    // The gathering runs first and the rows are then added straight to the tables, so they reach
    // the writer without passing through the rules of the gathering.
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));
    // Rows as the gathering hands them, holding what a database column or a
    // typed field may hold: letters no code page of the file has, a CNPJ of
    // letters, states that are none, control characters in numbers.
    dm.Tipo50.Adiciona(TRegistro50{.CNPJ = "ABCDEFGHIJKLMN",
                                   .Inscricao = "ISENTO",
                                   .DataEmissao = QDate(2024, 2, 10),
                                   .UF = "sp",
                                   .Modelo = "55",
                                   .Serie = "1",
                                   .Numero = 10,
                                   .CFOP = "5102",
                                   .Emitente = "P",
                                   .ValorTotal = 100,
                                   .Situacao = "N"});
    // The emoji is two UTF-16 units but one character, so it becomes one "?" and the field still
    // has 14 places: "ISENTO?" and seven blanks. The CR in the model and the tab in the CFOP drop
    // out as non-digits, leaving 55 and 5102.
    dm.Tipo50.Adiciona(TRegistro50{.CNPJ = "12345678000195",
                                   .Inscricao = QStringLiteral("ISENTO😀"),
                                   .DataEmissao = QDate(2024, 2, 11),
                                   .UF = "ZZ",
                                   .Modelo = "5\r5",
                                   .Serie = "1",
                                   .Numero = 11,
                                   .CFOP = "51\t02",
                                   .Emitente = "P",
                                   .ValorTotal = 50,
                                   .Situacao = "N"});
    dm.Tipo55.Adiciona(TRegistro55{.NUMEROGNRE = QStringLiteral("G😀1"),
                                   .CNPJ = "12345678000195",
                                   .Inscricao = "ISENTO",
                                   .DT_PAGAMENTO = QDate(2024, 2, 15),
                                   .UF_SUBS = "SP",
                                   .UF_FAVOR = "ZZ",
                                   .CODBANCO = "1",
                                   .CODAGENCIA = "1",
                                   .VLRGNRE = 1,
                                   .DT_VENCIMENTO = QDate(2024, 2, 20),
                                   .MESANOREF = "022024",
                                   .CONVENIO = "X"});
    dm.Tipo75.Adiciona(TRegistro75{.DtInic = QDate(2024, 2, 1),
                                   .DtFim = QDate(2024, 2, 29),
                                   .CodProd = QStringLiteral("Ł1"),
                                   .CodNCM = "8471\r3012",
                                   .Descricao = textoCadastro("Łódź 中文 😀"),
                                   .Unidade = "UN",
                                   .CST = "000"});
    TDadosArquivoSintegra d = dados();
    d.Contato = QStringLiteral("JOSÉ Ω 😀");
    d.Numero = QStringLiteral("1\r2");

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TDivergenciasSintegra div;
    TEscritorSintegra e(buffer, dm, d, div);
    ASSERT_NO_THROW(e.GravaArquivo());

    // Every record whole, in single bytes: "?" where a character was.
    const QList<QByteArray> linhas = bytes.split('\n');
    // Two headers, two of type 50, one 55, one 75 and two of register 90, since the total goes on
    // a line of its own after the counts of 50 and 55.
    ASSERT_EQ(linhas.size(), 8);
    for (qsizetype i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(linhas[i].size(), i + 1 < linhas.size() ? 127 : 126) << i;
    EXPECT_EQ(linhas[1].mid(36, 15), "00012          ");                       // number, no "SEM NUMERO"
    EXPECT_EQ(linhas[1].mid(86, 28), QByteArray("JOS\xc9 ? ?").leftJustified(28));
    EXPECT_EQ(linhas[2].mid(2, 14), "00000000000000");                        // CNPJ of letters
    EXPECT_EQ(linhas[2].mid(38, 4), "sp55");                                  // state as it came
    EXPECT_EQ(linhas[3].mid(16, 14), "ISENTO?       ");
    EXPECT_EQ(linhas[3].mid(38, 4), "ZZ55");                                  // model's digits
    EXPECT_EQ(linhas[3].mid(51, 4), "5102");
    EXPECT_EQ(linhas[4].mid(30, 12), "20240215SPZZ");
    EXPECT_TRUE(linhas[4].contains("G?1                 ")) << linhas[4].toStdString();
    // The 81 columns are the code in 14, the NCM in 8, the description in 53 and the unit in 6. Of
    // the first word of the description only ó and d have a place in Windows-1252, so it reads
    // "?ód?".
    EXPECT_EQ(linhas[5].mid(18, 81), QByteArray("?1").leftJustified(14) + "84713012" +
                                         QByteArray("?\xf3" "d? ?? ?").leftJustified(53) + "UN    ");

    const QString nf10 = QStringLiteral("Registro 50, NF 10 série 1 de ABCDEFGHIJKLMN: ");
    const QString nf11 = QStringLiteral("Registro 50, NF 11 série 1 de 12345678000195: ");
    const QString fora = QStringLiteral("tem caractere que o arquivo (Windows-1252) não comporta: ");
    // The order counts as well as the text. Each unsupported character is named with its code
    // point, and the state "sp" is listed although it was written as it came.
    EXPECT_EQ(div.Lista(),
              (QStringList{
                  "Registro 11, filial 01: o campo Número (\"1 2\") deveria ter só algarismos; foram gravados os "
                  "algarismos \"12\".",
                  "Registro 11, filial 01: o campo Contato " + fora +
                      "\"Ω\" (U+03A9), \"😀\" (U+1F600); foi gravado \"?\" no lugar.",
                  nf10 + "o campo CNPJ (\"ABCDEFGHIJKLMN\") deveria ter só algarismos; foram gravados os algarismos "
                         "\"\".",
                  nf10 + "o campo UF (\"sp\") não é a sigla de um estado nem \"EX\".",
                  nf11 + "o campo Inscrição Estadual " + fora + "\"😀\" (U+1F600); foi gravado \"?\" no lugar.",
                  nf11 + "o campo UF (\"ZZ\") não é a sigla de um estado nem \"EX\".",
                  nf11 + "o campo Modelo (\"5 5\") deveria ter só algarismos; foram gravados os algarismos \"55\".",
                  nf11 + "o campo CFOP (\"51 02\") deveria ter só algarismos; foram gravados os algarismos \"5102\".",
                  "Registro 55, GNRE G😀1 paga em 15/02/2024: o campo UF favorecida (\"ZZ\") não é a sigla de um "
                  "estado nem \"EX\".",
                  "Registro 55, GNRE G😀1 paga em 15/02/2024: o campo Número da GNRE " + fora +
                      "\"😀\" (U+1F600); foi gravado \"?\" no lugar.",
                  "Registro 75, produto Ł1: o campo Código do produto " + fora +
                      "\"Ł\" (U+0141); foi gravado \"?\" no lugar.",
                  "Registro 75, produto Ł1: o campo Código NCM (\"8471 3012\") deveria ter só algarismos; foram "
                  "gravados os algarismos \"84713012\".",
                  "Registro 75, produto Ł1: o campo Descrição " + fora +
                      "\"Ł\" (U+0141), \"ź\" (U+017A), \"中\" (U+4E2D), \"文\" (U+6587), \"😀\" (U+1F600); foi "
                      "gravado \"?\" no lugar."}));

    // The last guard, for what no field form wrote: the whole character is
    // named, not half of its pair.
    TLinhaSintegra constante = e.NovaLinha(QStringLiteral("50"));
    // The emoji takes two positions, so 2 + 2 + 122 = 126 and the length passes; only the
    // character itself can cause the refusal. It sits at position 3, right after the type.
    constante.Constante(QStringLiteral("😀")).Brancos(122);
    try {
        TEscritorSintegra outro(buffer, dm, d, div);
        outro.Grava(constante);
        ADD_FAILURE() << "sem erro";
    } catch (const Erro& erro) {
        EXPECT_EQ(erro.mensagem(), "Registro 50: o caractere \"😀\" (posição 3) não pode ser gravado no arquivo.");
    }
}

namespace {

// What is at a name, by its kind, to see that a refused target is left as
// it was ("" when nothing is there).
QString tipoNo(const QString& nome) {
    // lstat looks at the name itself and does not follow a link, so a target replaced by a link
    // would show up as a change. For a regular file the content is part of the answer, so
    // rewritten content is noticed too.
    struct stat s;
    if (lstat(QFile::encodeName(nome).constData(), &s) != 0) return QString();
    if (S_ISFIFO(s.st_mode)) return QStringLiteral("fifo");
    if (S_ISCHR(s.st_mode))
        return QStringLiteral("dispositivo %1,%2").arg(major(s.st_rdev)).arg(minor(s.st_rdev));
    if (S_ISDIR(s.st_mode)) return QStringLiteral("pasta");
    if (S_ISREG(s.st_mode)) return QStringLiteral("arquivo ") + QString::fromLatin1(le(nome));
    return QStringLiteral("outro");
}

// As root every file may be written: a protected file is tried as an
// ordinary user ("nobody"), the way any user but root meets it. Root comes
// back at the end (its id is kept as the saved one).
class ComoUsuarioComum {
public:
    // Does nothing when the tests do not run as root, since file permissions already apply then.
    // The group is changed before the user because an ordinary user may no longer switch to a new
    // group. The zero in third place keeps root as the saved id, without which there would be no
    // way back.
    ComoUsuarioComum() {
        if (geteuid() != 0) return;
        m_trocou = setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
    }
    ~ComoUsuarioComum() {
        if (!m_trocou) return;
        EXPECT_EQ(setresuid(0, 0, 0), 0);
        EXPECT_EQ(setresgid(0, 0, 0), 0);
    }
    bool trocou() const { return m_trocou; }

private:
    // Stays false when no switch took place, and the destructor then leaves the ids alone.
    bool m_trocou = false;
};

// Counts the progress texts of a run. Zero after Gera is how the tests know that it was refused
// before the gathering.
class ProgressoContado : public TProgressoNulo {
public:
    int textos = 0;
    void texto(int, const QString&) override { ++textos; }
};

}  // namespace

// Each target that is not a replaceable regular file must be refused before the gathering, with
// its own reason, and be left exactly as it was. A generator that simply removed the target and
// put its file there would destroy a device or FIFO when run as root.
TEST(SintegraEscritor, DestinoQueNaoPodeSerSubstituidoERecusado) {
    BancoTeste banco;
    banco.executa(kFilial);
    QTemporaryDir pasta;
    // Open to the ordinary user of the protected case, who could remove a
    // file here.
    ASSERT_EQ(chmod(QFile::encodeName(pasta.path()).constData(), 0777), 0);
    const QString fifo = pasta.filePath(QStringLiteral("fifo.txt"));
    // A plain blocking open of a FIFO for writing waits until a reader appears, so a run that
    // opened this target instead of looking at its kind could hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0666), 0);
    const QString subpasta = pasta.filePath(QStringLiteral("pasta.txt"));
    ASSERT_TRUE(QDir().mkdir(subpasta));
    const QString protegido = pasta.filePath(QStringLiteral("protegido.txt"));
    {
        QFile f(protegido);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo protegido\r\n");
    }
    // Read-only for everyone, but in a folder open to all: removing the file and writing another
    // would work, so the refusal has to rest on the permission of the file itself.
    ASSERT_EQ(chmod(QFile::encodeName(protegido).constData(), 0444), 0);
    // A device of our own (the numbers of /dev/full) where the system lets
    // us make one; and, as root, the system's own device.
    const QString dispositivo = pasta.filePath(QStringLiteral("full.txt"));
    // Making a device needs privileges, so a failure here only leaves out the extra case added
    // below.
    const bool temDispositivo = mknod(QFile::encodeName(dispositivo).constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;

    struct Caso {
        QString nome;
        QString alvo;
        QString motivo;   // after the creation message and "\rMotivo: "; empty: the system's
    };
    // Each folder name has 200 characters, well within the limit for a single name, so only the
    // path as a whole is too long. The folders do not exist, and the reason must still be the
    // length.
    QString caminhoLongo = pasta.path();
    while (caminhoLongo.size() < 4200) caminhoLongo += QLatin1Char('/') + QString(200, QLatin1Char('p'));
    caminhoLongo += QStringLiteral("/nome.txt");
    // The limits count bytes. 245 letters and ".txt" make 249, one more than the 248 allowed; 123
    // letters ç take two bytes each in UTF-8, so that name has 250 bytes with only 127 characters.
    std::vector<Caso> casos = {
        {"FIFO", fifo, "\"" + fifo + "\" não é um arquivo comum (é um dispositivo, FIFO ou socket)."},
        {"pasta", subpasta, "\"" + subpasta + "\" é uma pasta."},
        {"arquivo protegido", protegido, ""},
        {"nome vazio", "", "nenhum nome de arquivo foi informado."},
        {"nome em branco", "   ", "nenhum nome de arquivo foi informado."},
        {"/dev/full", "/dev/full", "\"/dev/full\" não é um arquivo comum (é um dispositivo, FIFO ou socket)."},
        // Longer than the system takes (255 bytes here, with room kept for
        // the file written beside it): refused before the gathering, not
        // when the file is put in place.
        {"nome longo demais", pasta.filePath(QString(245, QLatin1Char('x')) + QStringLiteral(".txt")),
         "o nome do arquivo é longo demais: use um nome de até 248 caracteres (letras acentuadas contam como dois)."},
        {"nome longo demais com acentos", pasta.filePath(QString(123, QChar(0xE7)) + QStringLiteral(".txt")),
         "o nome do arquivo é longo demais: use um nome de até 248 caracteres (letras acentuadas contam como dois)."},
        {"caminho longo demais", caminhoLongo,
         "o caminho do arquivo é longo demais: use uma pasta e um nome de até 4088 caracteres ao todo "
         "(letras acentuadas contam como dois)."},
    };
    if (temDispositivo)
        casos.push_back(
            {"dispositivo", dispositivo, "\"" + dispositivo + "\" não é um arquivo comum (é um dispositivo, FIFO ou socket)."});
    // Taken after all the targets have been made, so any difference after a run is something the
    // run left or removed.
    const QStringList naPasta = arquivosEm(pasta.path());
    const QString devFull = tipoNo(QStringLiteral("/dev/full"));
    ASSERT_EQ(devFull, QStringLiteral("dispositivo 1,7"));

    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        const QString antes = tipoNo(c.alvo);
        TGeradorSintegra gerador(dm);
        ProgressoContado progresso;
        TResultadoGeracao r;
        {
            // The switch lasts only for the call to Gera: the inner block ends it, and the checks
            // that follow run as the original user again. The other cases stay as root, if the
            // tests run so, which is where a device would be at risk.
            std::optional<ComoUsuarioComum> usuario;
            if (c.nome == QLatin1String("arquivo protegido")) usuario.emplace();
            r = gerador.Gera(opcoes(), dados(), c.alvo, &progresso);
        }
        EXPECT_EQ(r.situacao, TResultadoGeracao::Situacao::Falhou);
        const QString inicio = TGeradorSintegra::MensagemErroCriacao() + QStringLiteral("\rMotivo: ");
        EXPECT_TRUE(r.motivo.startsWith(inicio)) << r.motivo.toStdString();
        // For the protected file the text after the prefix comes from the system, so only the
        // prefix is checked.
        if (!c.motivo.isEmpty()) {
            EXPECT_EQ(r.motivo, inicio + c.motivo);
        }
        EXPECT_EQ(progresso.textos, 0) << "nada foi reunido";
        // The target is left as it was, and nothing is left beside it.
        EXPECT_EQ(tipoNo(c.alvo), antes);
        EXPECT_EQ(arquivosEm(pasta.path()), naPasta);
    }
    EXPECT_EQ(tipoNo(protegido), QStringLiteral("arquivo arquivo protegido\r\n"));
    EXPECT_EQ(tipoNo(QStringLiteral("/dev/full")), devFull);
    // Looks in the system's own folder for a temporary file left beside the device; only the
    // device may match the pattern.
    EXPECT_EQ(QDir(QStringLiteral("/dev")).entryList({QStringLiteral("full*")}, QDir::System | QDir::AllEntries),
              QStringList{"full"});
}

// A name at the limit is written, and written again over itself.
TEST(SintegraEscritor, NomeNoLimiteEGravadoESubstituido) {
    BancoTeste banco;
    banco.executa(kFilial);
    QTemporaryDir pasta;
    // 244 letters and ".txt" make 248 bytes, the longest name accepted; one letter more is refused
    // in the test above.
    const QString nome = pasta.filePath(QString(244, QLatin1Char('x')) + QStringLiteral(".txt"));
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    // The second pass finds the file of the first in place, so it covers replacing a file whose
    // name leaves no room to spare.
    for (int vez = 0; vez < 2; ++vez) {
        TGeradorSintegra gerador(dm);
        const TResultadoGeracao r = gerador.Gera(opcoes(), dados(), nome);
        EXPECT_EQ(r.situacao, TResultadoGeracao::Situacao::Gravado) << r.motivo.toStdString();
    }
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{QFileInfo(nome).fileName()});
}

// An unknown or empty branch code is refused by VerificaFilial before anything is gathered or the
// target is touched, so the old file keeps its content through all the cases.
TEST(SintegraEscritor, FilialSemCadastroERecusadaSemTocarNoArquivo) {
    BancoTeste banco;
    banco.executa(kFilial);
    QTemporaryDir pasta;
    const QString nome = pasta.filePath(QStringLiteral("Lerme.TXT"));
    {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo antigo\r\n");
    }
    struct Caso {
        QString codigo;
        QString motivo;
    };
    // The code with quotes is looked for as it stands, quotes included, so it must not find branch
    // 01. An empty code has a message of its own.
    const Caso casos[] = {
        {"99", "A filial \"99\" não está cadastrada na tabela Filiais."},
        {"'01'", "A filial \"'01'\" não está cadastrada na tabela Filiais."},
        {"", "Nenhuma filial foi informada para a geração do Sintegra."},
    };
    for (const Caso& c : casos) {
        TDMSintegra dm(banco.db(), banco.db(), c.codigo);
        EXPECT_EQ(dm.VerificaFilial(), c.motivo) << c.codigo.toStdString();
        TGeradorSintegra gerador(dm);
        ProgressoContado progresso;
        const TResultadoGeracao r = gerador.Gera(opcoes(), dados(), nome, &progresso);
        EXPECT_EQ(r.situacao, TResultadoGeracao::Situacao::Falhou) << c.codigo.toStdString();
        EXPECT_EQ(r.motivo, "Erro ao gerar o Sintegra\rMotivo: " + c.motivo);
        EXPECT_EQ(progresso.textos, 0) << "nada foi reunido";
        EXPECT_EQ(le(nome), QByteArray("arquivo antigo\r\n"));
        EXPECT_EQ(arquivosEm(pasta.path()), QStringList{"Lerme.TXT"});
    }
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    // An empty string means the branch was found; any other text is the reason for refusing it.
    EXPECT_EQ(dm.VerificaFilial(), QString());
}

// When the disk fills up, the run must fail with the system's own reason and leave no partial
// file. One case meets the full disk with a few lines that fit in memory, the other in the middle
// of a large file.
TEST(SintegraEscritor, DiscoCheioDizOMotivoDoSistema) {
    // A small file system of its own, filled up: only root may mount one.
    QTemporaryDir pasta;
    const QString ponto = pasta.filePath(QStringLiteral("pequeno"));
    ASSERT_TRUE(QDir().mkdir(ponto));
    if (geteuid() != 0 || mount("tmpfs", QFile::encodeName(ponto).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "sem como montar um sistema de arquivos pequeno: " << std::strerror(errno);
    // Declared after the temporary folder, so it runs before that folder is removed and the mount
    // is already gone by then. The detached form works even if a file on the disk is still open.
    const auto desmonta = qScopeGuard([&] { umount2(QFile::encodeName(ponto).constData(), MNT_DETACH); });

    BancoTeste banco;
    banco.executa(kFilial);
    // 1,500 GNRE payments: a file far larger than what the writer keeps in
    // memory before it writes.
    QSqlDatabase db = banco.db();
    ASSERT_TRUE(db.transaction());
    QSqlQuery q(db);
    // A record takes 126 bytes and CR LF, so 1,500 of them come to 192,000 bytes, while the whole
    // disk has 64k.
    ASSERT_TRUE(q.exec(
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1500) DO BEGIN "
                       "INSERT INTO CADGNRE (NUMEROGNRE, DT_PAGAMENTO, DT_VENCIMENTO, VLRGNRE, UF_SUBS, UF_FAVOR) "
                       "VALUES (:I, '2024-02-15', '2024-02-20', 1, 'SP', 'SP'); I = I + 1; END END")))
        << q.lastError().text().toStdString();
    q.finish();
    ASSERT_TRUE(db.commit());
    const QString nome = QDir(ponto).filePath(QStringLiteral("Lerme.TXT"));
    const QString enchimento = QDir(ponto).filePath(QStringLiteral("enchimento"));
    struct Caso {
        const char* nome;
        // Given back after the disk has been filled to the end: 0 leaves it full, while 8192 lets
        // the first lines through before the space runs out.
        qint64 livres;   // bytes left free on the disk
        bool gnre;
    };
    const Caso casos[] = {
        // Three lines, still in memory when the disk refuses them: the file
        // was put in place empty and the run told as written.
        {"arquivo pequeno, disco cheio", 0, false},
        // The disk fills while the lines are written: the reason was
        // "Unknown error".
        {"arquivo grande, disco enchendo", 8192, true},
    };
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            // Written while there is still room; once the filler has taken the disk, this content
            // would not fit.
            QFile f(nome);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("arquivo antigo\r\n");
        }
        {
            QFile f(enchimento);
            // Unbuffered, so that a write the disk refuses is seen at once and the size used below
            // is what the disk really holds.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray bloco(4096, 'x');
            // Ends at the first block that is refused or only partly written, which is the sign
            // that the disk is full.
            while (f.write(bloco) == bloco.size()) {
            }
            ASSERT_TRUE(f.resize(qMax<qint64>(0, f.size() - c.livres)));
        }
        TOpcoesGeracao o = opcoes();
        o.GNRE = c.gnre;
        TGeradorSintegra gerador(dm);
        const TResultadoGeracao r = gerador.Gera(o, dados(), nome);
        EXPECT_EQ(r.situacao, TResultadoGeracao::Situacao::Falhou);
        EXPECT_TRUE(r.motivo.startsWith(QStringLiteral("Erro ao gerar o Sintegra\rMotivo: "))) << r.motivo.toStdString();
        // Compared with the system's text for this error rather than a fixed one, so the check
        // holds in any language. A cause lost on the way, replaced by a general message, would
        // fail here.
        EXPECT_TRUE(r.motivo.endsWith(qt_error_string(ENOSPC))) << r.motivo.toStdString();
        // Nothing that looks like a finished file: the old one, which the
        // user chose to replace, is gone with the new one.
        EXPECT_EQ(arquivosEm(ponto), QStringList{"enchimento"});
        // Frees the disk so that the next case can write its old file and fill the space from the
        // start.
        QFile::remove(enchimento);
    }
}
