/*
 * Loads a small branch into a test database, lets TDMSintegra gather its data and checks what
 * TGeradorSintegra leaves on disk, byte for byte for the complete file. The static functions of
 * TEscritorSintegra are also called directly, so fields, continuation lines and divergences can be
 * tried without a file. Registro10 and Registro11 read the branch from the data module, so
 * GeraRegistros has to run before them; Registros90 needs only the two identifiers and the counts.
 * The failure cases expect an empty folder afterwards.
 */
#include "sintegra/dmsintegra.h"
#include "sintegra/escritorsintegra.h"
#include "sintegra/geradorsintegra.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The values need work on their way to the file: the CNPJ starts with a blank where the file has
// 0, the company name is longer than its 35 columns, and accented letters must shrink to one byte.
const QString kFilial = QStringLiteral(
    "INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('10', 'São Paulo');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, RAZAOSOCIAL, CODCIDADE, ESTADO, ENDERECO, BAIRRO,"
    " CEP) VALUES ('01', 'Loja', ' 1234567000190', '110042490114', 'Comércio de Peças Pelvantori Limitada EPP',"
    " '10', 'SP', 'Rua Açores, 120', 'Jardim São João', '01001-000');"
    "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIEDESCRIPTOGRAFADO) VALUES ('01', '001', 'ECF1')");

TOpcoesGeracao opcoes(const QString& ini = QStringLiteral("01/02/2024"),
                      const QString& fim = QStringLiteral("29/02/2024")) {
    TOpcoesGeracao o;
    o.DataIni = ini;
    o.DataFim = fim;
    return o;
}

// DataIni and DataFim are left unset: Gera still writes the period given in the options, but a
// test that calls Registro10 directly has to fill them in.
TDadosArquivoSintegra dados() {
    TDadosArquivoSintegra d;
    d.Fax = QStringLiteral("(11)2345-6789");
    d.Numero = QStringLiteral("120");
    d.Contato = QStringLiteral("JOSÉ ANTÔNIO");
    d.Telefone = QStringLiteral("(11)3333-4444");
    return d;
}

// Blank filler for fixed-width fields. In the last expected line, 30 bytes of type and identifiers
// + 10 + b(85) + 1 give 126.
QByteArray b(int n) { return QByteArray(n, ' '); }

// The file expected for the branch above, February 2024, nothing gathered.
// Accented letters are single Windows-1252 bytes.
const QByteArray kArquivoEsperado =
    QByteArray("10" "01234567000190" "110042490114  " "Com\xe9rcio de Pe\xe7" "as Pelvantori Limita"
               "S\xe3o Paulo") + b(21) + "SP" "1123456789" "20240201" "20240229" "331" "\r\n" +
    "11" "Rua A\xe7ores, 120" + b(19) + "00120" + b(22) + "Jardim S\xe3o Jo\xe3o" "01001000" +
    "JOS\xc9 ANT\xd4NIO" + b(16) + "001133334444" "\r\n" +
    "90" "01234567000190" "110042490114  " "9900000003" + b(85) + "1";

// Hidden files are listed too, so a temporary file left behind by the writer would also show up.
QStringList arquivosEm(const QString& pasta) {
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Opened without text mode, so CR LF reaches the comparison unchanged on Windows as well. A file
// that cannot be opened gives an empty array, which then fails the comparison.
QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(SintegraEscritor, ArquivoCompletoDaFilialComAcentos) {
    BancoTeste banco;
    banco.executa(kFilial);
    QTemporaryDir pasta;
    const QString nome = pasta.filePath(QStringLiteral("Lerme.TXT"));
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    TGeradorSintegra gerador(dm);
    ASSERT_TRUE(gerador.Gera(opcoes(), dados(), nome)) << gerador.MensagemErro().toStdString();
    EXPECT_TRUE(gerador.Divergencias().isEmpty());
    EXPECT_EQ(arquivosEm(pasta.path()), QStringList{"Lerme.TXT"});

    const QByteArray conteudo = le(nome);
    EXPECT_EQ(conteudo, kArquivoEsperado);

    // Every line 126 bytes with CR LF, but the last, which ends the file;
    // 10 first, 11 second, 90 last; "99" counts every line.
    const QList<QByteArray> linhas = conteudo.split('\n');
    ASSERT_EQ(linhas.size(), 3);
    for (int i = 0; i < linhas.size(); ++i) {
        const bool ultima = i + 1 == linhas.size();
        // Splitting at LF leaves the CR in place, hence 126 + 1 = 127 for the lines before the
        // last.
        EXPECT_EQ(linhas[i].size(), ultima ? 126 : 127) << i;
        EXPECT_EQ(linhas[i].endsWith('\r'), !ultima) << i;
    }
    EXPECT_TRUE(linhas[0].startsWith("10"));
    EXPECT_TRUE(linhas[1].startsWith("11"));
    EXPECT_TRUE(linhas[2].startsWith("90"));
    // The search starts past the 2 + 14 + 14 bytes of type and identifiers, so a 99 inside those
    // cannot match. The pair found is 9900000003, whose eight digits give 3.
    const int pos99 = linhas[2].indexOf("99", 30);
    EXPECT_EQ(linhas[2].mid(pos99 + 2, 8).toInt(), linhas.size());
    EXPECT_EQ(gerador.LinhasGravadas(), linhas.size());
    EXPECT_EQ(gerador.CodigoConvenio(), 3);
}

TEST(SintegraEscritor, VariantesDosRegistros10e11) {
    BancoTeste banco;
    banco.executa(kFilial);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));

    struct Caso {
        QString fim;
        int finalidade;
        QString numero;
        QString fax;
        QString final10;       // columns 124-126
        QString numero11;      // columns 37-51
        int divergencias;
    };
    // The first digit follows the end date and the last is Finalidade + 1: 31/12/2003 with 1 gives
    // 232. A number of 0 becomes five zeros followed by SEM NUMERO, while S/N is only padded to
    // 00S/N. The last fax has the digits 011123456789, of which the rightmost ten remain.
    const Caso casos[] = {
        {"31/12/2003", 1, "0", "1123456789", "232", "00000SEM NUMERO", 0},
        {"31/12/2010", 1, "12", "1123456789", "332", "00012          ", 0},
        {"31/12/2002", 0, "S/N", "1123456789", "131", "00S/N          ", 0},
        {"01/01/2003", 0, "12", "(011)12345-6789", "231", "00012          ", 1},  // fax of 12 digits
    };
    for (const Caso& c : casos) {
        TDadosArquivoSintegra d = dados();
        d.DataIni = QStringLiteral("01/01/2002");
        d.DataFim = c.fim;
        d.Finalidade = c.finalidade;
        d.Numero = c.numero;
        d.Fax = c.fax;
        // Both records append to this one list, so it starts empty for each case and its size
        // covers the pair.
        QStringList div;
        const int convenio = TEscritorSintegra::CodigoConvenio(QDate::fromString(c.fim, "dd/MM/yyyy"));
        const QString r10 = TEscritorSintegra::Registro10(dm, d, convenio, &div);
        const QString r11 = TEscritorSintegra::Registro11(dm, d, &div);
        EXPECT_EQ(r10.size(), 126);
        EXPECT_EQ(r11.size(), 126);
        EXPECT_EQ(r10.mid(123), c.final10) << c.fim.toStdString();
        EXPECT_EQ(r11.mid(36, 15), c.numero11) << c.numero.toStdString();
        ASSERT_EQ(div.size(), c.divergencias);
        if (c.divergencias) {
            // Offset 97 is the sum of the fields before the fax: 2 + 14 + 14 + 35 + 30 + 2.
            EXPECT_EQ(r10.mid(97, 10), "1123456789");   // the rightmost digits, and listed
            EXPECT_TRUE(div[0].startsWith("Registro 10: o campo Fax")) << div[0].toStdString();
        }
    }
}

TEST(SintegraEscritor, Registro90ContinuaEmNovasLinhas) {
    const QString inicio = QStringLiteral("90") + "01234567000190" + "110042490114  ";
    // Pads to 125 columns and puts the number of type 90 lines in column 126. Nine pairs end at 30
    // + 90 = 120, so a full line still has five blanks.
    auto linha = [&](const QString& pares, int qtdLinhas) {
        return (inicio + pares).leftJustified(125) + QString::number(qtdLinhas);
    };
    struct Caso {
        const char* nome;
        TContagemSintegra contagem;
        QStringList esperado;
        int divergencias = 0;
    };
    TContagemSintegra so7588;
    so7588.FQtdReg75 = 4;
    so7588.FQtdReg88 = 2;
    TContagemSintegra inutilizadas;
    inutilizadas.FQtdInutilizadas = 3;
    TContagemSintegra todos{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};   // 50 counts 2 (1 + 1 voided)
    TContagemSintegra grande;
    grande.FQtdReg51 = 123456789;
    // The 99 pair adds records 10 and 11 and the 90 lines themselves to the counts: 4 + 2 + 2 + 1
    // = 9 in the second case, 13 + 2 + 3 = 18 with all types. After pairs of types 50 to 74 a new
    // line starts even with room left, so three voided numbers give two lines and 3 + 2 + 2 = 7. A
    // count of nine digits keeps its last eight, and the 99 total (123456789 + 4) overflows with
    // it, hence two divergences.
    const Caso casos[] = {
        {"so cabecalho", {}, {linha("9900000003", 1)}},
        {"75 e 88", so7588, {linha("75000000048800000002" "9900000009", 1)}},
        {"so inutilizadas", inutilizadas, {linha("5000000003", 2), linha("9900000007", 2)}},
        {"todos os tipos",
         todos,
         {linha("5000000002" "5100000001" "5300000001" "5400000001" "5500000001" "6000000001" "6100000001"
                "7000000001" "7100000001", 3),
          linha("7400000001", 3), linha("7500000001" "8800000001" "9900000018", 3)}},
        {"contagem de nove digitos", grande, {linha("5123456789", 2), linha("9923456793", 2)}, 2},
    };
    for (const Caso& c : casos) {
        QStringList div;
        const QStringList r =
            TEscritorSintegra::Registros90("1234567000190", "110042490114", c.contagem, &div);
        EXPECT_EQ(r, c.esperado) << c.nome;
        for (const QString& l : r) EXPECT_EQ(l.size(), 126) << c.nome;
        EXPECT_EQ(div.size(), c.divergencias) << c.nome;
    }
}

TEST(SintegraEscritor, FalhaNaoDeixaArquivo) {
    BancoTeste banco;
    banco.executa(kFilial);
    GravadorMensagens caixas;
    QTemporaryDir pasta;
    const QString nome = pasta.filePath(QStringLiteral("Lerme.TXT"));
    // Puts an older file under the target name, so an empty folder afterwards proves that it was
    // removed, not merely that nothing was written. The QFile closes as the lambda ends, before
    // the generator runs.
    auto antigo = [&] {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("arquivo antigo\r\n");
    };
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    TGeradorSintegra gerador(dm);

    // A character with no Windows-1252 form stops the writing.
    antigo();
    TDadosArquivoSintegra d = dados();
    d.Contato = QStringLiteral("JOSÉ Ω");
    EXPECT_FALSE(gerador.Gera(opcoes(), d, nome));
    EXPECT_TRUE(gerador.MensagemErro().startsWith("Erro ao gerar o Sintegra\rMotivo: Registro 11:"))
        << gerador.MensagemErro().toStdString();
    EXPECT_TRUE(arquivosEm(pasta.path()).isEmpty());

    // A folder that does not exist.
    EXPECT_FALSE(gerador.Gera(opcoes(), dados(), pasta.filePath("nao/existe/Lerme.TXT")));
    EXPECT_TRUE(gerador.MensagemErro().startsWith(TGeradorSintegra::MensagemErroCriacao()));

    // The gathering stops on Z-reductions without their counter: no file.
    antigo();
    banco.executa(QStringLiteral(
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-02', NULL)"));
    EXPECT_FALSE(gerador.Gera(opcoes(), dados(), nome));
    // The same generator has failed twice above, so an empty text also shows that the earlier
    // message was cleared.
    EXPECT_TRUE(gerador.MensagemErro().isEmpty());
    ASSERT_EQ(caixas.registros.size(), 1u);   // the gathering's own warning
    EXPECT_TRUE(arquivosEm(pasta.path()).isEmpty());
}

TEST(SintegraEscritor, PeriodoVerificado) {
    struct Caso {
        QString ini, fim, mensagem;
    };
    // A period of one day is valid. The text with only slashes is a date mask left empty, and it
    // gets a message of its own, apart from dates that do not exist, such as 31/02.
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
    EXPECT_FALSE(gerador.Gera(opcoes("01/02/2024", "31/01/2024"), dados(), pasta.filePath("a.txt")));
    EXPECT_EQ(gerador.MensagemErro(), "Data final não pode ser menor do que a data inicial!");
    EXPECT_TRUE(arquivosEm(pasta.path()).isEmpty());
}
