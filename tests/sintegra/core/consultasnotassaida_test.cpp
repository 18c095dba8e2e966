// Look-ups of the outgoing invoice stage: the period's invoices with their
// items under either form of the series, the IPI base check, product and
// state answers kept for the run, the series code of electronic invoices,
// the blank CFOP warning.

#include "base/erro.h"
#include "sintegra/core/converteserie.h"
#include "sintegra/core/etapanotassaida.h"
#include "support/modulosintegra.h"

#include <QDir>
#include <QSqlQuery>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

namespace {

struct Modulo : ModuloSintegra {
    explicit Modulo(const QString& dados = QString()) : ModuloSintegra(dados, {.mostraMensagens = true}) {}
};

// The files the process holds open in a folder (a file of the run has no
// name there, yet it is open until it is removed).
int abertosEm(const QString& pasta) {
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget().startsWith(pasta + QLatin1Char('/'))) ++n;
    return n;
}

// Points the system's temporary folder to a folder of the test while it lives.
class PastaTemporaria {
public:
    PastaTemporaria() : m_antes(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_pasta.path().toUtf8()); }
    ~PastaTemporaria() {
        if (m_antes.isNull()) qunsetenv("TMPDIR");
        else qputenv("TMPDIR", m_antes);
    }
    QString Caminho() const { return QDir(m_pasta.path()).canonicalPath(); }

private:
    QTemporaryDir m_pasta;
    QByteArray m_antes;
};

}  // namespace

TEST(SintegraConsultasSaida, BaseDeIPIConfere) {
    Modulo m;
    m->UsarIPI = true;
    // Total 230 = goods 200 + IPI 20 + freight 10 (no IPI on the freight).
    const QSqlRecord nota = registro({{"GERALIVROIPI", "1"}, {"TOTALIPI", 20.0}, {"TOTALNF", 230.0},
                                      {"TOTALICMSSUBSTRIB", 0.0}, {"OUTRASDESPESAS", 0.0},
                                      {"OUTRASDESPESASTRIBUTADAS", "N"}, {"FRETE", 10.0}, {"IPIINCIDEFRETE", "N"},
                                      {"BASEIPI", 200.0}});
    const QSqlRecord comDesconto = registro({{"TOTDESC", 5.0}});
    EXPECT_TRUE(m->BaseIPIConfere(nota, comDesconto));
    QSqlRecord maior = nota;
    maior.setValue("BASEIPI", 200.01);
    EXPECT_FALSE(m->BaseIPIConfere(maior, comDesconto));
    EXPECT_TRUE(m->BaseIPIConfere(maior, registro({{"TOTDESC", 0.0}})));
    QSqlRecord semLivro = maior;
    semLivro.setValue("GERALIVROIPI", "2");
    EXPECT_TRUE(m->BaseIPIConfere(semLivro, comDesconto));
    m->UsarIPI = false;
    EXPECT_TRUE(m->BaseIPIConfere(maior, comDesconto));
}

TEST(SintegraConsultasSaida, ProdutosEEstadosGuardadosNaExecucao) {
    Modulo m(QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD, ALIQICMSREG00, SUBSTRIBSAIDA, SUBSTRIB, LUCROSUBSTRIB)"
        " VALUES ('100', 18, 'S', 'N', 30);"
        "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('40', '0');"
        "INSERT INTO TANQUES (CODTANQUE, CODPROD, CODTABSEF) VALUES ('T1', '100', '00123');"
        "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('RJ', 12);"
        "INSERT INTO ESTADOS (ESTADO) VALUES ('MG');"
        "INSERT INTO PARANF (CALCBASEICMSIMPORTACAO) VALUES (NULL);"
        "INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S')"));
    EXPECT_EQ(m->VerificaProduto("100"), "100");
    EXPECT_EQ(m->VerificaProduto("x'1"), "P00001");
    EXPECT_EQ(m->Mensagens(), QStringList{"Produto x'1 Não Encontrado !!!\rSera gerado como PRODUTO AVULSO"});
    EXPECT_EQ(m->CodigoTabSef("100"), "00123");
    EXPECT_EQ(m->CodigoTabSef("200"), "");
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("100"), 18);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("200"), 0);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("RJ"), 12);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("MG"), 0);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("  "), 0);
    EXPECT_EQ(m->CalcBaseICMSImportacao(), 0);
    EXPECT_TRUE(m->UsaICMSFreteEstado());
    // What the items take from their product and tax code.
    const sintegra::TProdutoCadastro* p = m->Cadastros().Produto(QStringLiteral("100"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->SubsTribSaida, "S");
    EXPECT_EQ(p->Substrib, "N");
    EXPECT_DOUBLE_EQ(p->LucroSubstrib, 30);
    ASSERT_NE(m->Cadastros().Cst(QStringLiteral("40")), nullptr);
    EXPECT_EQ(m->Cadastros().Cst(QStringLiteral("40"))->IsentoOutras, "0");
    EXPECT_EQ(m->Cadastros().Cst(QStringLiteral("41")), nullptr);

    // Asked again in the run: from what was kept, not from the database.
    m.banco.executa(QStringLiteral("DELETE FROM TANQUES; DELETE FROM PRODUTO; DELETE FROM ESTADOS"));
    EXPECT_EQ(m->VerificaProduto("100"), "100");
    EXPECT_EQ(m->CodigoTabSef("100"), "00123");
    EXPECT_DOUBLE_EQ(m->AliquotaICMSProduto("100"), 18);
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("RJ"), 12);
    // A new run asks anew.
    m->LimpaTabelas();
    EXPECT_EQ(m->VerificaProduto("100"), "P00001");
    EXPECT_EQ(m->CodigoTabSef("100"), "");
    EXPECT_DOUBLE_EQ(m->AliquotaICMSEstado("RJ"), 0);
}

// The stage reads the period's invoices once and takes each invoice's items,
// orders, relieved ICMS and alternate recipient by number and series, with
// the rules of the look-ups of one invoice above.
TEST(SintegraConsultasSaida, NotasDoPeriodoPelaSerieComoANotaGuarda) {
    Modulo m(QStringLiteral(
        "INSERT INTO CDOPERC (CODOPER) VALUES (1);"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C1', 'RJ');"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C2', 'SP');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000005', '1', 'C1', 1, '2024-02-10');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000005', '01', 'C2', 1, '2024-02-10');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000005', '1', 1, 'A', 1, 5, 1, 2);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000005', '01', 1, 'B', 1, 7, 1, 3);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('01', '000005', '01', 2, 'C', 1, 7);"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000005', '1', 'A', '56');"
        "INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, CGCCPF, INSCEST, ESTADO)"
        " VALUES ('01', '000005', '01', 'Outro', '1', 'ISENTO', 'MG');"
        // Items and order kept under the normal form "01" of series "1".
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000006', '1', 'C1', 1, '2024-02-11');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, ICMSDESONERADO,"
        " VLRICMSDESONERADO) VALUES ('01', '000006', '01', 1, 'D', 1, 9, 1, 4);"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000006', '01', 'B', '56');"
        // An order of another type, and items of another branch.
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000007', '01', 'C2', 1, '2024-02-12');"
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000007', '01', 'C', '51');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('02', '000007', '01', 1, 'E', 1, 5);"
        // Invoice 000008 of series "1" whose items are kept under "01": their
        // amounts as the statement gives them.
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000008', '1', 'C1', 1, '2024-02-13');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, CODTRIBUT, QUANTIDADE, PRECOUNIT,"
        " QTDEUNIDPADRAO, DESCONTOVLR, DESCRATEADO) VALUES ('01', '000008', '01', 1, '100', '40', 12, 1.5, 2, 0.1, 0.3);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT, TOTDESCITEM)"
        " VALUES ('01', '000008', '01', 2, '999', 2, 10, 4);"
        // Invoice 000009 of series "A": relieved ICMS of the items flagged
        // and above 0; under the letter form "A0" of series 910 more.
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000009', 'A', 'C1', 1, '2024-02-14');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, ICMSDESONERADO, VLRICMSDESONERADO)"
        " VALUES ('01', '000009', 'A', 1, 'F', 1, 10.5);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, ICMSDESONERADO, VLRICMSDESONERADO)"
        " VALUES ('01', '000009', 'A', 2, 'G', 1, 2.25);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, ICMSDESONERADO, VLRICMSDESONERADO)"
        " VALUES ('01', '000009', 'A', 3, 'H', 0, 100);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, ICMSDESONERADO, VLRICMSDESONERADO)"
        " VALUES ('01', '000009', 'A', 4, 'I', 1, -3);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, ICMSDESONERADO, VLRICMSDESONERADO)"
        " VALUES ('02', '000009', 'A', 1, 'J', 1, 50);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, ICMSDESONERADO, VLRICMSDESONERADO)"
        " VALUES ('01', '000009', 'A0', 1, 'K', 1, 4)"));
    m->DataInicial = QStringLiteral("01/02/2024");
    m->DataFinal = QStringLiteral("29/02/2024");
    sintegra::TNotasSaidaPeriodo notas;
    notas.Le(*m.dm);
    ASSERT_EQ(notas.Quantidade(), 6u);
    struct Caso {
        const char *numero, *serie;
        QStringList produtos;
        bool temItens, pedido;
        double desonerado;
        const char* complemento;
    };
    const Caso casos[] = {
        {"000005", "1", {"A"}, true, true, 2, nullptr},
        {"000005", "01", {"B", "C"}, true, false, 3, "MG"},
        {"000006", "1", {"D"}, false, true, 4, nullptr},
        {"000007", "01", {}, false, false, 0, nullptr},
        {"000008", "1", {"100", "999"}, false, false, 0, nullptr},
        {"000008", "01", {"100", "999"}, true, false, 0, nullptr},
        {"000009", "A", {"F", "G", "H", "I"}, true, false, 12.75, nullptr},
        {"000009", "910", {"K"}, false, false, 4, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.numero) + " " + c.serie);
        const auto itens = notas.Itens(c.numero, c.serie);
        QStringList produtos;
        for (const sintegra::TItemNotaSaida* i : itens) produtos << i->CodProd;
        produtos.sort();
        EXPECT_EQ(produtos, c.produtos);
        EXPECT_EQ(notas.TemItens(c.numero, c.serie), c.temItens);   // as stored only
        EXPECT_EQ(notas.PedidoImportacao(c.numero, c.serie), c.pedido);
        EXPECT_DOUBLE_EQ(sintegra::TNotasSaidaPeriodo::IcmsDesonerado(itens), c.desonerado);
        const sintegra::TComplementoNotaSaida* complemento = notas.Complemento(c.numero, c.serie);
        if (c.complemento) {
            ASSERT_NE(complemento, nullptr);
            EXPECT_EQ(complemento->Estado, c.complemento);
            EXPECT_EQ(complemento->Nome, "Outro");
        } else {
            EXPECT_EQ(complemento, nullptr);
        }
    }
    // Series "1" with the order under "01": also found as "01".
    EXPECT_TRUE(notas.PedidoImportacao("000006", "01"));

    // The amounts of the items: the total, the price in the standard unit
    // (the price itself when no standard quantity is kept) and the discount
    // (the item's own total discount, else the unit discount times the
    // quantity and the share of the invoice's discount); their tax code.
    struct Item {
        const char* produto;
        double quantidade, preco, qtdePadrao, precoPadrao, total, desconto;
        bool semTributacao;
    };
    const Item itens[] = {{"100", 12, 1.5, 2, 9, 18, 1.5, false}, {"999", 2, 10, 0, 10, 20, 4, true}};
    const auto lidos = notas.Itens("000008", "1");
    ASSERT_EQ(lidos.size(), 2u);
    for (const Item& c : itens) {
        SCOPED_TRACE(c.produto);
        const auto achado = std::find_if(lidos.begin(), lidos.end(), [&](const sintegra::TItemNotaSaida* i) {
            return i->CodProd == QLatin1String(c.produto);
        });
        ASSERT_NE(achado, lidos.end());
        const sintegra::TItemNotaSaida* i = *achado;
        EXPECT_DOUBLE_EQ(i->Quantidade, c.quantidade);
        EXPECT_DOUBLE_EQ(i->PrecoUnit, c.preco);
        EXPECT_DOUBLE_EQ(i->QtdeUnidPadrao, c.qtdePadrao);
        EXPECT_DOUBLE_EQ(i->PrecoUnidPadrao, c.precoPadrao);
        EXPECT_DOUBLE_EQ(i->Total, c.total);
        EXPECT_DOUBLE_EQ(i->TotDesc, c.desconto);
        EXPECT_EQ(i->CodTributNulo, c.semTributacao);
    }
    for (const sintegra::TItemNotaSaida* i : lidos)
        if (i->CodProd == QLatin1String("100")) {
            EXPECT_EQ(i->CodTribut, "40");
        }

    // A database error stops the reading.
    Modulo semTabela(QStringLiteral("DROP TABLE NFSAIDI"));
    semTabela->DataInicial = QStringLiteral("01/02/2024");
    semTabela->DataFinal = QStringLiteral("29/02/2024");
    sintegra::TNotasSaidaPeriodo nenhuma;
    EXPECT_THROW(nenhuma.Le(*semTabela.dm), std::exception);
}

// The headers come in number order, and series order within a number, as
// the database sorts them (the engine's ORDER BY is the reference), however
// the table gives them; each with its own customer's and operation's values.
TEST(SintegraConsultasSaida, CabecalhosNaOrdemDaBase) {
    QString dados = QStringLiteral(
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS) VALUES (1, '0');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS) VALUES (2, '1');"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C1', 'RJ');"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C2', 'SP');");
    const char* notas[][2] = {{"9", "1"},  {"10", "01"}, {"5", "1"},      {"10", "1"}, {"5", "01"},
                              {"Š1", "1"}, {"ß1", "1"},  {"000005", "2"}, {"5A", "1"}};
    int n = 0;
    for (const auto& [numero, serie] : notas) {
        dados += QStringLiteral(
                     "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
                     " VALUES ('01', '%1', '%2', 'C%3', %4, '2024-02-10');")
                     .arg(QString::fromUtf8(numero), QLatin1String(serie))
                     .arg(n % 2 + 1)
                     .arg(n % 3 == 0 ? 2 : 1);
        ++n;
    }
    Modulo m(dados);
    m->DataInicial = QStringLiteral("01/02/2024");
    m->DataFinal = QStringLiteral("29/02/2024");
    sintegra::TNotasSaidaPeriodo periodo;
    periodo.Le(*m.dm);
    QStringList lidas, daBase;
    for (std::size_t i = 0; i < periodo.Quantidade(); ++i) {
        const sintegra::TCabecalhoNotaSaida c = periodo.Cabecalho(i);
        lidas << c.NumNf + QLatin1Char('/') + c.Serie + QLatin1Char('/') + c.Estado + QLatin1Char('/') + c.GeraLivros;
    }
    QSqlQuery q(m->CnVeltrax());
    ASSERT_TRUE(
        q.exec(QStringLiteral("SELECT C.NUMNF, C.SERIE, CL.ESTADO, O.GERALIVROS FROM NFSAIDC C "
                              "JOIN CLIENTE CL ON CL.CODCLIENTE = C.CODCLIENTE "
                              "JOIN CDOPERC O ON O.CODOPER = C.CODOPER ORDER BY C.NUMNF, C.SERIE")));
    while (q.next())
        daBase << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('/') +
                      q.value(2).toString() + QLatin1Char('/') + q.value(3).toString().trimmed();
    EXPECT_EQ(lidas, daBase);
    EXPECT_EQ(lidas.size(), 9);
}

// The period's items wait in a temporary file: an invoice's items come back
// whole, each with its own values, however often and in whatever order the
// invoices ask (more items than the file is written in at a time); the
// file is there only while the period's invoices are, also when their
// reading fails.
TEST(SintegraConsultasSaida, ItensDoPeriodoVoltamDoArquivo) {
    Modulo m(QStringLiteral(
        "INSERT INTO CDOPERC (CODOPER) VALUES (1);"
        "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C1', 'RJ');"
        // Invoice 000010 of series "1" with 1600 items kept under "01".
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000010', '1', 'C1', 1, '2024-02-10');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
        " WITH RECURSIVE A AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM A WHERE I < 40)"
        " SELECT '01', '000010', '01', (A1.I - 1) * 40 + A2.I, 'P' || ((A1.I - 1) * 40 + A2.I),"
        " (A1.I - 1) * 40 + A2.I, 2 FROM A A1 CROSS JOIN A A2;"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
        " VALUES ('01', '000011', '2', 'C1', 1, '2024-02-11');"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('01', '000011', '2', 1, 'Q1', 1, 3);"
        "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
        " VALUES ('01', '000011', '2', 2, 'Q2', 2, 3)"));
    m->DataInicial = QStringLiteral("01/02/2024");
    m->DataFinal = QStringLiteral("29/02/2024");
    // The alternate recipients fail after the items were read.
    Modulo semComplementos(
        QStringLiteral("INSERT INTO CDOPERC (CODOPER) VALUES (1);"
                       "INSERT INTO CLIENTE (CODCLIENTE, ESTADO) VALUES ('C1', 'RJ');"
                       "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, CODCLIENTE, CODOPER, DT_EMISSAO)"
                       " VALUES ('01', '000011', '2', 'C1', 1, '2024-02-11');"
                       "INSERT INTO NFSAIDI (CODEMPRESA, NUMNF, SERIE, ITEM, CODPROD, QUANTIDADE, PRECOUNIT)"
                       " VALUES ('01', '000011', '2', 1, 'Q1', 1, 3);"
                       "DROP TABLE COMPLNF"));
    semComplementos->DataInicial = QStringLiteral("01/02/2024");
    semComplementos->DataFinal = QStringLiteral("29/02/2024");
    PastaTemporaria pasta;
    {
        sintegra::TNotasSaidaPeriodo notas;
        notas.Le(*m.dm);
        EXPECT_EQ(abertosEm(pasta.Caminho()), 1);
        EXPECT_FALSE(notas.TemItens("000010", "1"));
        EXPECT_TRUE(notas.TemItens("000010", "01"));
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            for (const char* serie : {"1", "01"}) {
                const auto itens = notas.Itens("000010", serie);
                ASSERT_EQ(itens.size(), 1600u);
                std::set<int> vistos;
                for (const sintegra::TItemNotaSaida* i : itens) {
                    const int numero = QStringView(i->CodProd.Texto()).mid(1).toInt();
                    EXPECT_DOUBLE_EQ(i->Quantidade, numero);
                    EXPECT_DOUBLE_EQ(i->Total, 2.0 * numero);
                    vistos.insert(numero);
                }
                EXPECT_EQ(vistos.size(), 1600u);
                EXPECT_EQ(*vistos.begin(), 1);
                EXPECT_EQ(*vistos.rbegin(), 1600);
            }
            const auto outra = notas.Itens("000011", "2");
            ASSERT_EQ(outra.size(), 2u);
            EXPECT_DOUBLE_EQ(outra[0]->Total + outra[1]->Total, 9);
            EXPECT_TRUE(notas.Itens("000012", "1").empty());
        }
    }
    EXPECT_EQ(abertosEm(pasta.Caminho()), 0);

    {
        sintegra::TNotasSaidaPeriodo notas;
        EXPECT_THROW(notas.Le(*semComplementos.dm), std::exception);
    }
    EXPECT_EQ(abertosEm(pasta.Caminho()), 0);
}

TEST(SintegraConsultasSaida, SerieDaNotaEletronica) {
    const std::pair<const char*, const char*> casos[] = {
        {"91", "901"}, {"95", "905"}, {"910", "901"}, {"1", ""}, {"12", ""}, {"", ""}, {"9", ""}};
    for (const auto& [serie, esperado] : casos)
        EXPECT_EQ(TClassGerarXmlNfe::ConverteSerie(serie), QString::fromLatin1(esperado)) << serie;
}

TEST(SintegraConsultasSaida, CfopEmBranco) {
    Modulo m;
    for (const char* cfop : {"5102", "5102/", "", " / ", "/"}) m->VerificaCFOPNota(cfop, "000123");
    EXPECT_EQ(m->Mensagens(), QStringList{"Atenção!!!\rO CFOP da nota 000123 está em branco."});
}
