// The XML side file for Tron: the accumulator that fills its table, the
// file's exact text, its name, and the gathering that feeds it while the
// option is ticked.

#include "base/erro.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/tron.h"
#include "support/modulosintegra.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload stands in the global
// namespace, beside QString, and not in the unnamed namespace below, where the lookup would miss
// it. A failed comparison then shows the text in quotes, which also makes blanks at its ends
// visible.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Reads raw bytes, without text mode, so the CRLF line ends and Latin-1 bytes reach the comparison
// unchanged. A file that can't be opened reads as empty; the callers compare with content that is
// not empty, so a missing file still fails them.
QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A data module on an empty database (only its tables are used here).
using Modulo = ModuloSintegra;

// The input row that parceiro() and nota() describe as output: whatever changes in one has to
// change in the others. The CNPJ is given as bare digits so that the tests can see AdicionaTron
// punctuate it.
TRegistroTron documento(const QString& chave, const QString& numero, const QString& nome = QStringLiteral("Auto Peças Silva"),
                        const QString& cnpj = QStringLiteral("12345678000195")) {
    // Designated initializers must follow the order in which TRegistroTron declares its fields; a
    // field moved there has to move here too.
    return TRegistroTron{.EmitentesDestinatar = chave,
                         .CNPJ = cnpj,
                         .Descricao = nome,
                         .Endereco = QStringLiteral("Rua das Flores, 10"),
                         .Bairro = QStringLiteral("Centro"),
                         .Cidade = QStringLiteral("São Paulo"),
                         .UF = QStringLiteral("SP"),
                         .Fone = QStringLiteral("1133334444"),
                         .Fax = QStringLiteral("1133335555"),
                         .Inscricao = QStringLiteral("110042490114"),
                         .Especie = QStringLiteral("NF"),
                         .Serie = QStringLiteral("1"),
                         .Numero = numero,
                         .Tipo = QStringLiteral("E"),
                         .CEP = QStringLiteral("01001-000")};
}

// The expected opening of one partner's block, left open inside NOTAS so that nota() blocks can
// follow and kFimParceiro can close it. Both arguments go in as they are, so the caller passes the
// document already punctuated and the name already escaped and in Latin-1 (\xe3 is "ã"). PAIS is a
// fixed text and INSMUN is empty: documento() sets nothing for either.
QByteArray parceiro(const QByteArray& insemp, const QByteArray& descricao) {
    return " <EMITENTESDESTINATAR>\r\n"
           "   <INSEMP>" + insemp + "</INSEMP>\r\n"
           "   <DESCRICAO>" + descricao + "</DESCRICAO>\r\n"
           "   <ENDERECO>Rua das Flores, 10</ENDERECO>\r\n"
           "   <BAIRRO>Centro</BAIRRO>\r\n"
           "   <CEP>01001-000</CEP>\r\n"
           "   <CIDADE>S\xe3o Paulo</CIDADE>\r\n"
           "   <PAIS>BRASIL</PAIS>\r\n"
           "   <UF>SP</UF>\r\n"
           "   <FONE>1133334444</FONE>\r\n"
           "   <FAX>1133335555</FAX>\r\n"
           "   <INSEST>110042490114</INSEST>\r\n"
           "   <INSMUN></INSMUN>\r\n"
           "   <NOTAS>\r\n";
}

// Only the number varies; kind, series and type repeat what documento() puts in each row.
QByteArray nota(const QByteArray& numero) {
    return "      <NOTA>\r\n"
           "         <ESPECIE>NF</ESPECIE>\r\n"
           "         <SERIE>1</SERIE>\r\n"
           "         <NUMERO>" + numero + "</NUMERO>\r\n"
           "         <TIPO>E</TIPO>\r\n"
           "      </NOTA>\r\n";
}

// A whole expected file is kInicio, then for each partner parceiro(), its nota() blocks and
// kFimParceiro, and kFim once at the end.
const QByteArray kInicio = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<CADEMIDES>\r\n";
const QByteArray kFimParceiro = "   </NOTAS>\r\n </EMITENTESDESTINATAR>\r\n";
const QByteArray kFim = "</CADEMIDES>\r\n";

}  // namespace

TEST(TronAcumulador, SoComAOpcaoEComOsValoresArrumados) {
    // With the option off the row is dropped on entry, so the table holds nothing until the calls
    // below pass true.
    Modulo m;
    m->AdicionaTron(documento(QStringLiteral("F1"), QStringLiteral("10")), false);
    EXPECT_TRUE(m->Tron.Vazia());

    // Blanks around each value must go, and the ampersand is escaped here, when the row is stored,
    // not when the file is written. The CPF comes punctuated already and must come out the same.
    TRegistroTron d = documento(QStringLiteral(" F1 "), QStringLiteral(" 10 "), QStringLiteral(" Silva & Filhos "),
                                QStringLiteral("123.456.789-01"));
    d.Serie = QStringLiteral(" 1 ");
    d.Fone = QStringLiteral(" 1133334444 ");
    m->AdicionaTron(d, true);
    m->AdicionaTron(documento(QStringLiteral("F2"), QStringLiteral("11"), QStringLiteral("B"),
                                QStringLiteral("12345678000195")), true);
    m->AdicionaTron(documento(QStringLiteral("F3"), QStringLiteral("12"), QStringLiteral("C"), QStringLiteral("123")), true);
    ASSERT_EQ(m->Tron.Quantidade(), 3);
    // Read in insertion order, so that the indexes follow the calls whatever the sort key is.
    // Index 0 is the row with the blanks, since the call with false stored nothing. The second row
    // shows the mask for 14 digits: 12345678000195 becomes 12.345.678/0001-95.
    const auto& linhas = m->Tron.OrdemInsercao();
    EXPECT_EQ(linhas[0].EmitentesDestinatar, "F1");
    EXPECT_EQ(linhas[0].CNPJ, "123.456.789-01");
    EXPECT_EQ(linhas[0].Descricao, "Silva &amp; Filhos");
    EXPECT_EQ(linhas[0].Numero, "10");
    EXPECT_EQ(linhas[0].Serie, "1");
    EXPECT_EQ(linhas[0].Fone, "1133334444");
    EXPECT_EQ(linhas[1].CNPJ, "12.345.678/0001-95");
    EXPECT_EQ(linhas[2].CNPJ, "123");  // not a document: as its digits
}

TEST(TronArquivo, UmParceiroComTresNotas) {
    Modulo m;
    // The invoices go in as 12, 10, 11 and are expected as 10, 11, 12: the file follows the
    // table's sort order. The shared partner key gives a single partner block around the three.
    for (const char* n : {"12", "10", "11"}) m->AdicionaTron(documento(QStringLiteral("F1"), QLatin1String(n)), true);
    // The literal is split after \xe7 because a hex escape takes in every hex digit that follows:
    // unsplit, the "a" of "as" would become part of the character code.
    EXPECT_EQ(MontaXMLTron(m->Tron),
              kInicio + parceiro("12.345.678/0001-95", "Auto Pe\xe7" "as Silva") + nota("10") + nota("11") + nota("12") +
                  kFimParceiro + kFim);
}

TEST(TronArquivo, DoisParceirosEValoresEscapadosUmaVez) {
    Modulo m;
    // F2 goes in first but C1 comes first in the file, since partners are sorted by key. F2
    // appears once, with the name from its invoice 7; the other name that comes with invoice 8 is
    // not written. As the rows are stored already escaped, the writer must not escape again, or
    // "&amp;" would become "&amp;amp;".
    m->AdicionaTron(documento(QStringLiteral("F2"), QStringLiteral("7"), QStringLiteral("Irmãos <Souza> & Cia")), true);
    m->AdicionaTron(documento(QStringLiteral("C1"), QStringLiteral("5"), QStringLiteral("Ana & Bia"),
                                QStringLiteral("12345678901")),
                      true);
    m->AdicionaTron(documento(QStringLiteral("F2"), QStringLiteral("8"), QStringLiteral("Outro nome")), true);
    EXPECT_EQ(MontaXMLTron(m->Tron),
              kInicio + parceiro("123.456.789-01", "Ana &amp; Bia") + nota("5") + kFimParceiro +
                  parceiro("12.345.678/0001-95", "Irm\xe3os &lt;Souza&gt; &amp; Cia") + nota("7") + nota("8") +
                  kFimParceiro + kFim);
}

TEST(TronArquivo, CaracteresForaDoLatin1ViramReferencias) {
    Modulo m;
    // "é" exists in Latin-1 and is written as the single byte E9. The euro sign (U+20AC, decimal
    // 8364) and the curly quotes (8220 and 8221) do not, so they become numeric references, whose
    // own ampersand must stay unescaped.
    TRegistroTron d = documento(QStringLiteral("F1"), QStringLiteral("1"), QStringLiteral("Café € “Aspas”"));
    // XML 1.0 does not allow the control character U+0001, even as a reference, so a blank is
    // expected in its place. The literal is split because "B" is also a hex digit and would join
    // the escape.
    d.Endereco = QStringLiteral("Rua A\x01" "B");
    m->AdicionaTron(d, true);
    const QByteArray xml = MontaXMLTron(m->Tron);
    EXPECT_TRUE(xml.contains("<DESCRICAO>Caf\xe9 &#8364; &#8220;Aspas&#8221;</DESCRICAO>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<ENDERECO>Rua A B</ENDERECO>"));
}

TEST(TronArquivo, NomeAoLadoDoArquivoEGravacao) {
    // Only the extension changes, and it is lower case whatever the case of the original.
    // Backslashes and blanks in the path stay as they are.
    EXPECT_EQ(NomeArquivoXMLTron(QStringLiteral("C:\\Fiscal\\Lerme.TXT")), QStringLiteral("C:\\Fiscal\\Lerme.xml"));
    EXPECT_EQ(NomeArquivoXMLTron(QStringLiteral("/dados/sintegra 02-2024.txt")),
              QStringLiteral("/dados/sintegra 02-2024.xml"));

    Modulo m;
    QTemporaryDir pasta;
    const QString sintegra = pasta.filePath(QStringLiteral("Lerme.TXT"));
    const QString xml = pasta.filePath(QStringLiteral("Lerme.xml"));
    {
        // The inner scope destroys the QFile, which flushes and closes it, before GeraXMLTron and
        // le() touch the same path.
        QFile antigo(xml);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
    }
    // Nothing to write: the file of that name stays as it was.
    GeraXMLTron(*m.dm, sintegra);
    EXPECT_EQ(le(xml), QByteArray("antigo"));

    // One row is enough to have the old content replaced in full. It stays in the table for the
    // two failing calls below, which therefore have something to write and can't end early as the
    // call with an empty table did.
    m->AdicionaTron(documento(QStringLiteral("F1"), QStringLiteral("1")), true);
    GeraXMLTron(*m.dm, sintegra);
    EXPECT_EQ(le(xml), MontaXMLTron(m->Tron));

    // A SINTEGRA file ending in "xml" would be overwritten by its side file.
    EXPECT_THROW(GeraXMLTron(*m.dm, pasta.filePath(QStringLiteral("Lerme.XML"))), Erro);
    // A folder that does not exist.
    EXPECT_THROW(GeraXMLTron(*m.dm, pasta.filePath(QStringLiteral("nao/existe/Lerme.TXT"))), Erro);
}

// The end-to-end company: its incoming invoices, freight bills and issued
// invoices feed the table only while the option is on.
TEST(TronColeta, NotasEConhecimentosDoPeriodoComAOpcao) {
    BancoTeste banco;
    // The path is built from the source folder given by the build, so the test does not depend on
    // the folder it is run from.
    QFile empresa(QStringLiteral(PELVANTORI_SOURCE_DIR "/tests/dados/sintegra/empresa.sql"));
    ASSERT_TRUE(empresa.open(QIODevice::ReadOnly));
    banco.executa(QString::fromUtf8(empresa.readAll()));
    // Each partner table gets its own telephone, so the checks below can tell from which table a
    // row's data was read.
    banco.executa(QStringLiteral("UPDATE CLIENTE SET ENDERECO = 'Rua do Cliente, 5', BAIRRO = 'Vila', CEP = '20000-000',"
                                 " FONE = '2122224444', FAX = '2122223333';"
                                 "UPDATE FORNECE SET FONE = '(11) 3030-4040';"
                                 "UPDATE TRANSPT SET FONE = '(21) 2525-3535'"));
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("001"));
    TOpcoesGeracao o;
    o.DataInicial = QStringLiteral("01/02/2024");
    o.DataFinal = QStringLiteral("29/02/2024");
    o.ckNfSaidC = o.ckNfEntrC = true;
    o.ConverterUnidadeNF = true;
    ASSERT_TRUE(dm.GeraRegistros(o));
    // The same module and period run twice, with only the option changed, so the rows found later
    // come from the option alone.
    EXPECT_TRUE(dm.Tron.Vazia());

    o.GeraIntegTron = true;
    ASSERT_TRUE(dm.GeraRegistros(o));
    ASSERT_FALSE(dm.Tron.Vazia());
    // The counters make sure that each branch of the loop ran: without them a kind of document
    // that went missing would pass unnoticed.
    int entradas = 0, saidas = 0, conhecimentos = 0;
    for (const TRegistroTron& r : dm.Tron) {
        SCOPED_TRACE((r.EmitentesDestinatar + QLatin1Char(' ') + r.Numero).toStdString());
        EXPECT_FALSE(r.Numero.isEmpty());
        EXPECT_FALSE(r.Descricao.isEmpty());
        // Each partner with its telephone: the carrier's, the customer's,
        // the supplier's.
        if (r.Especie == QLatin1String("CTR")) {
            // Freight bills are picked out by their kind first, because they also have type "E"
            // and would otherwise fall into the suppliers' branch and fail on its key and
            // telephone.
            ++conhecimentos;
            EXPECT_EQ(r.Tipo, "E");
            EXPECT_EQ(r.Fone, "(21) 2525-3535");
        } else if (r.Tipo == QLatin1String("S")) {
            ++saidas;
            EXPECT_TRUE(r.EmitentesDestinatar.startsWith(QLatin1Char('C')));
            EXPECT_EQ(r.Endereco, "Rua do Cliente, 5");
            EXPECT_EQ(r.Fone, "2122224444");
            EXPECT_EQ(r.Fax, "2122223333");
        } else {
            ++entradas;
            EXPECT_EQ(r.Tipo, "E");
            EXPECT_TRUE(r.EmitentesDestinatar.startsWith(QLatin1Char('F')));
            EXPECT_EQ(r.Fone, "(11) 3030-4040");
        }
    }
    EXPECT_GT(entradas, 0);
    EXPECT_GT(saidas, 0);
    EXPECT_GT(conhecimentos, 0);

    // The two carriers' bills numbered 7781, each under its own carrier.
    QStringList transportadoras;
    // Two documents with the same number must remain two rows, told apart by the partner key. The
    // list is compared in order, and the sorted table puts T33444555000160 before T44555666000170.
    for (const TRegistroTron& r : dm.Tron)
        if (r.Especie == QLatin1String("CTR") && r.Numero == QLatin1String("7781"))
            transportadoras << r.EmitentesDestinatar + QLatin1Char(' ') + r.Descricao + QLatin1Char(' ') + r.CNPJ +
                                   QLatin1Char(' ') + r.Cidade;
    EXPECT_EQ(transportadoras,
              (QStringList{QStringLiteral("T33444555000160 Transportes Guanabara Ltda 33.444.555/0001-60 Rio de Janeiro"),
                           QStringLiteral("T44555666000170 Expresso Bandeirante Ltda 44.555.666/0001-70 São Paulo")}));
}

// The customer's address and telephone are read for the side file only: a
// database whose customer table lacks those columns generates the issued
// invoices as before, and with the side file asked for its customers go
// without them.
TEST(TronColeta, ColunasDoClienteSoParaOArquivoDoTron) {
    BancoTeste banco;
    QFile empresa(QStringLiteral(PELVANTORI_SOURCE_DIR "/tests/dados/sintegra/empresa.sql"));
    ASSERT_TRUE(empresa.open(QIODevice::ReadOnly));
    banco.executa(QString::fromUtf8(empresa.readAll()));
    TOpcoesGeracao o;
    o.DataInicial = QStringLiteral("01/02/2024");
    o.DataFinal = QStringLiteral("29/02/2024");
    o.ckNfSaidC = true;
    o.ConverterUnidadeNF = true;
    // Reduces the register 50 rows to texts of number, CFOP and total with two decimals, so that
    // runs before and after the columns are dropped can be compared as plain lists.
    const auto linhas50 = [&](TDMSintegra& dm) {
        QStringList r;
        for (const TRegistro50& l : dm.Tipo50)
            r << QStringLiteral("%1 %2 %3").arg(l.Numero).arg(l.CFOP.Texto()).arg(l.ValorTotal, 0, 'f', 2);
        return r;
    };
    QStringList comColunas;
    {
        // The reference run, on the complete customer table. It must not be empty, or the
        // comparisons below would hold between two empty lists.
        TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("001"));
        ASSERT_TRUE(dm.GeraRegistros(o));
        comColunas = linhas50(dm);
        ASSERT_FALSE(comColunas.isEmpty());
    }
    banco.executa(QStringLiteral("ALTER TABLE CLIENTE DROP ENDERECO; ALTER TABLE CLIENTE DROP BAIRRO;"
                                 "ALTER TABLE CLIENTE DROP CEP; ALTER TABLE CLIENTE DROP FONE;"
                                 "ALTER TABLE CLIENTE DROP FAX"));
    // A new module, so that nothing kept from the run with the full table can hide a missing
    // column. Both runs below use it, first with the side file off and then on.
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("001"));
    ASSERT_TRUE(dm.GeraRegistros(o));
    EXPECT_EQ(linhas50(dm), comColunas);
    EXPECT_TRUE(dm.Tron.Vazia());

    o.GeraIntegTron = true;
    ASSERT_TRUE(dm.GeraRegistros(o));
    EXPECT_EQ(linhas50(dm), comColunas);
    int clientes = 0;
    for (const TRegistroTron& r : dm.Tron) {
        // Only outgoing documents belong to customers, whose columns were dropped.
        if (r.Tipo != QLatin1String("S")) continue;
        ++clientes;
        EXPECT_FALSE(r.Descricao.isEmpty());
        // The five texts are joined so that one check covers them all: the sum is empty only if
        // each of them is. The name, whose column was not dropped, must still be there.
        EXPECT_TRUE((r.Endereco + r.Bairro + r.CEP + r.Fone + r.Fax).isEmpty()) << r.Descricao.toStdString();
    }
    EXPECT_GT(clientes, 0);
}
