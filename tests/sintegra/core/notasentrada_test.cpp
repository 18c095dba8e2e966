// The incoming invoices of a period, gathered from a real database: one small
// invoice per route and per rule that changes a line, checked by the register
// rows they leave, amounts to the cent.

#include "base/globais.h"
#include "sintegra/core/dmsintegra.h"
#include "support/bancoteste.h"
#include "support/modulosintegra.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Campos = std::vector<std::pair<QString, QString>>;

// An INSERT of the default columns, with the given ones replacing or joining them.
QString insere(const QString& tabela, Campos campos, const Campos& valores) {
    for (const auto& [nome, valor] : valores) {
        auto it = std::find_if(campos.begin(), campos.end(), [&](const auto& c) { return c.first == nome; });
        if (it != campos.end()) it->second = valor;
        else campos.emplace_back(nome, valor);
    }
    QStringList nomes, valoresSql;
    for (const auto& [nome, valor] : campos) {
        nomes << nome;
        valoresSql << valor;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(tabela, nomes.join(", "), valoresSql.join(", "));
}

const Campos kCabecalho = {{"CODEMPRESA", "'01'"}, {"CODFORNEC", "'SP1'"}, {"SERIE", "'1'"}, {"MODELO", "'55'"},
                           {"DT_ENTRADA", "'2024-02-10'"}, {"DT_EMISSAO", "'2024-02-09'"}, {"CODOPER", "1"},
                           {"NOP", "'1102'"}};

QString nfEntrC(const Campos& v) {
    Campos c = kCabecalho;
    c.emplace_back("IMPOSTOSCALCULADO", "1");
    return insere("NFENTRC", c, v);
}
QString nfEntrCMat(const Campos& v) { return insere("NFENTRCMAT", kCabecalho, v); }

QString nfEntrI(const Campos& v) {
    return insere("NFENTRI",
                  {{"CODEMPRESA", "'01'"}, {"CODFORNEC", "'SP1'"}, {"ID_ITEM", "1"}, {"CODPROD", "'A1'"},
                   {"QUANTIDADE", "1"}, {"PRECONF", "100"}, {"DESCVLR", "0"}, {"DESCPERC", "0"}, {"CFOP", "'1102'"},
                   {"CODTRIBUT", "'000'"}, {"TIPOFISC", "'0'"}, {"BASEICM", "100"}, {"ALIQICM", "18"},
                   {"ALIQIPI", "0"}, {"NAOGERACREDITOICMS", "'N'"}, {"SUBSTRIB", "'N'"}},
                  v);
}

// The branch in São Paulo, its suppliers, operations, tax codes and products.
const QString kCadastros = QStringLiteral(
    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('3550308', 'São Paulo', 'SP');"
    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('3304557', 'Rio de Janeiro', 'RJ');"
    "INSERT INTO FILIAIS (CODEMPRESA, CGC, INSCEST, ESTADO, CODCIDADE, USARIPI, REGIMETRIBUTARIO)"
    " VALUES ('01', '12345678000195', '110042490114', 'SP', '3550308', 'S', 'N');"
    "INSERT INTO FILIAIS (CODEMPRESA, CGC, INSCEST, ESTADO, USARIPI) VALUES ('02', '12345678000276', '0623079040081', 'MG', 'N');"
    "INSERT INTO FILIAIS (CODEMPRESA, CGC, INSCEST, ESTADO, USARIPI) VALUES ('03', '12345678000357', '12345678', 'BA', 'N');"
    "INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
    " VALUES ('SP1', 'Metalúrgica Paulista', '11.111.111/0001-11', '111.222.333.444', 'SP', '3550308');"
    "INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
    " VALUES ('RJ1', 'Distribuidora Carioca', '22.222.222/0001-22', '', 'RJ', '3304557');"
    "INSERT INTO FORNECE (CODFORNEC, NOME, CGCCPF, INSCEST, ESTADO) VALUES ('SC1', 'Sem Cidade', '33333333000133', '333', 'SP');"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, FRETEINCIDEICMS, OUTRASDESPESASTRIBUTADAS,"
    " IPIINCIDEFRETE, DEVVENDA) VALUES (1, '1', '1', 'N', 'S', 'S', 'N', 'N');"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO) VALUES (2, '1', '1', 'D');"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO) VALUES (3, '2', '1', 'N');"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, FRETEINCIDEICMS) VALUES (4, '3', '1', 'N', 'S');"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO) VALUES (5, '1', '2', 'N');"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, FRETEINCIDEICMS, OUTRASDESPESASTRIBUTADAS)"
    " VALUES (6, '1', '1', 'N', 'N', 'N');"
    "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('000', '0');"
    "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('060', '1');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, ALIQICMSREG00, SUBSTRIB) VALUES ('A1', 'Parafuso', 'UN', 18, 'N');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, ALIQICMSREG00, SUBSTRIB) VALUES ('A2', 'Óleo', 'LT', 18, 'S');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, ALIQICMSREG00, SUBSTRIB) VALUES ('A3', 'Porca', 'UN', 12, 'N');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, ALIQICMSREG00, SUBSTRIB) VALUES ('A4', 'Aditivo', 'LT', 18, 'S');"
    "INSERT INTO MATERIAIS (CODMAT, DESCRICAO, UNIDADESAIDA, SUBSTRIB) VALUES ('000123', 'Caixa', 'CX', 'S');"
    "INSERT INTO TANQUES (CODTANQUE, CODPROD, CODTABSEF) VALUES ('T1', 'A2', '08512');");

QString v(double valor) { return QString::number(valor, 'f', 2); }

// The register rows of one invoice number, one text each.
QStringList r50(const TDMSintegra& dm, qint64 numero) {
    QStringList r;
    for (const TRegistro50& l : dm.Tipo50)
        if (l.Numero == numero)
            r << QStringLiteral("%1 %2 %3 %4 | %5 %6 %7 %8 %9")
                     .arg(l.DataEmissao.toString("dd/MM"), l.CFOP, v(l.AliqICMS), l.Modelo, v(l.ValorTotal),
                          v(l.BaseICMS), v(l.ValorICMS), v(l.Isenta), v(l.Outras));
    return r;
}
QStringList r51(const TDMSintegra& dm, qint64 numero) {
    QStringList r;
    for (const TRegistro51& l : dm.Tipo51)
        if (l.Numero == numero)
            r << QStringLiteral("%1 | %2 %3 %4 %5")
                     .arg(l.CFOP, v(l.ValorTotal), v(l.ValorIPI), v(l.Isenta), v(l.Outras));
    return r;
}
QStringList r53(const TDMSintegra& dm, qint64 numero) {
    QStringList r;
    for (const TRegistro53& l : dm.Tipo53)
        if (l.Numero == numero)
            r << QStringLiteral("%1 [%2] | %3 %4").arg(l.CFOP, l.CodAntecipacao, v(l.BaseST), v(l.ValorST));
    return r;
}
QStringList r54(const TDMSintegra& dm, qint64 numero) {
    QStringList r;
    for (const TRegistro54& l : dm.Tipo54)
        if (l.Numero == numero)
            r << QStringLiteral("%1 %2 %3 [%4] %5 | %6 %7 %8 %9 %10 %11")
                     .arg(QString::number(l.Item), l.CodProd, l.CFOP, l.CST, v(l.AliqICMS), v(l.Quantidade),
                          v(l.ValorTotal), v(l.Desconto), v(l.BaseICMS), v(l.BaseST), v(l.ValorIPI));
    return r;
}

// A run over February 2024 with the incoming invoices on.
struct Geracao {
    BancoTeste banco;
    std::unique_ptr<TDMSintegra> dm;
    explicit Geracao(const QString& dados, const QString& filial = QStringLiteral("01")) {
        LimpaGlobais();
        banco.executa(kCadastros);
        banco.executa(dados);
        dm = std::make_unique<TDMSintegra>(banco.db(), banco.db(), filial);
    }
    ~Geracao() { LimpaGlobais(); }
    void gera(const std::function<void(TOpcoesGeracao&)>& muda = {}) {
        TOpcoesGeracao o;
        o.DataInicial = QStringLiteral("01/02/2024");
        o.DataFinal = QStringLiteral("29/02/2024");
        o.ckNfEntrC = true;
        o.MostraMensagens = true;
        if (muda) muda(o);
        ASSERT_TRUE(dm->GeraRegistros(o));
    }
    const TDMSintegra& operator*() const { return *dm; }
    TDMSintegra* operator->() { return dm.get(); }
};

}  // namespace

// ---- Header route --------------------------------------------------------------------

TEST(SintegraNotasEntrada, PeloTotalDaNota) {
    Geracao g(
        // Without items, from another state: the CFOP crosses the border.
        nfEntrC({{"NUMERONF", "'12345678'"}, {"CODFORNEC", "'RJ1'"}, {"DT_ENTRADA", "'2024-02-05'"},
                 {"NOP", "'5102'"}, {"TOTALNF", "1000"}, {"BASEICM", "1000"}, {"TOTALICM", "120"},
                 {"ISENTOICM", "0"}, {"OUTRASICM", "0"}}) +
        // A return whose IPI is its whole value, with substitution tax.
        nfEntrC({{"NUMERONF", "'77'"}, {"SERIE", "'2'"}, {"MODELO", "NULL"}, {"DT_ENTRADA", "'2024-02-06'"},
                 {"CODOPER", "2"}, {"NOP", "'5202'"}, {"TOTALNF", "100"}, {"TOTALIPI", "100"}, {"ICMSUBSTIT", "15"}}) +
        // A freight document: register 70 by its issue date.
        nfEntrC({{"NUMERONF", "'5501'"}, {"CODFORNEC", "'RJ1'"}, {"MODELO", "'57'"}, {"DT_EMISSAO", "'2024-01-28'"},
                 {"DT_ENTRADA", "'2024-02-07'"}, {"NOP", "'2353'"}, {"TOTALNF", "300"}, {"BASEICM", "300"},
                 {"TOTALICM", "36"}, {"CIFFOB", "'C'"}}) +
        // A supplier without a city.
        nfEntrC({{"NUMERONF", "'9'"}, {"CODFORNEC", "'SC1'"}, {"DT_ENTRADA", "'2024-02-09'"}, {"TOTALNF", "10"},
                 {"ISENTOICM", "10"}}) +
        // Never read: series A, an operation outside the books, one outside
        // the IPI books (the branch uses IPI), another month, another branch.
        nfEntrC({{"NUMERONF", "'90'"}, {"SERIE", "'A'"}, {"TOTALNF", "1"}}) +
        nfEntrC({{"NUMERONF", "'91'"}, {"CODOPER", "3"}, {"TOTALNF", "1"}}) +
        nfEntrC({{"NUMERONF", "'92'"}, {"CODOPER", "5"}, {"TOTALNF", "1"}}) +
        nfEntrC({{"NUMERONF", "'93'"}, {"DT_ENTRADA", "'2024-03-01'"}, {"TOTALNF", "1"}}) +
        nfEntrC({{"NUMERONF", "'94'"}, {"CODEMPRESA", "'02'"}, {"TOTALNF", "1"}}) +
        // A materials invoice with the number and supplier of a goods one.
        nfEntrCMat({{"NUMERONF", "'77'"}, {"SERIE", "'2'"}, {"MODELO", "'1'"}, {"DT_ENTRADA", "'2024-02-08'"},
                    {"CODOPER", "2"}, {"NOP", "'1202'"}, {"TOTALNF", "50"}, {"BASEICMSST", "40"},
                    {"ICMSUBSTIT", "7.2"}}));
    g.gera([](TOpcoesGeracao& o) { o.GeraSAPI = true; });
    const TDMSintegra& dm = *g;

    EXPECT_EQ(r50(dm, 345678), QStringList{"05/02 2102 12.00 55 | 1000.00 1000.00 120.00 0.00 0.00"});
    EXPECT_EQ(r50(dm, 77), (QStringList{"06/02 1202 0.00 01 | 0.00 0.00 0.00 0.00 0.00",
                                        "08/02 1202 0.00 01 | 50.00 0.00 0.00 0.00 50.00"}));
    EXPECT_EQ(r51(dm, 77), QStringList{"1202 | 0.00 100.00 0.00 0.00"});
    EXPECT_EQ(r53(dm, 77), (QStringList{"1202 [ ] | 0.00 15.00", "1202 [ ] | 40.00 7.20"}));
    EXPECT_EQ(r50(dm, 9), QStringList{"09/02 1102 0.00 55 | 10.00 0.00 0.00 10.00 0.00"});
    for (qint64 fora : {90, 91, 92, 93, 94}) EXPECT_TRUE(r50(dm, fora).isEmpty()) << fora;
    EXPECT_EQ(dm.Tipo50.Quantidade(), 4);
    // Without items, their goods as item 997, so that the document has its
    // register 54 lines; the materials invoice's withheld ICMS stays in its
    // register 53 line, the return worth only its IPI has nothing to list.
    EXPECT_EQ(r54(dm, 345678), QStringList{"997  2102 [] 12.00 | 1.00 1000.00 0.00 1000.00 0.00 0.00"});
    EXPECT_EQ(r54(dm, 9), QStringList{"997  1102 [] 0.00 | 1.00 10.00 0.00 0.00 0.00 0.00"});
    EXPECT_EQ(r54(dm, 77), QStringList{"997  1202 [] 0.00 | 1.00 42.80 0.00 0.00 40.00 0.00"});
    EXPECT_EQ(dm.Tipo54.Quantidade(), 3);

    const TRegistro50 nota = *dm.Tipo50.begin();   // a copy: the walk gives its row only while it lasts
    EXPECT_EQ(nota.CNPJ, "22222222000122");
    EXPECT_EQ(nota.Inscricao, "ISENTO");
    EXPECT_EQ(nota.UF, "RJ");
    EXPECT_EQ(nota.Serie, "1");
    EXPECT_EQ(nota.Emitente, "T");
    EXPECT_EQ(nota.Situacao, "N");

    ASSERT_EQ(dm.Tipo70.Quantidade(), 1);
    const TRegistro70& frete = *dm.Tipo70.begin();
    EXPECT_EQ(frete.CNPJ, "22222222000122");
    EXPECT_EQ(frete.Inscricao, "ISENTO");
    EXPECT_EQ(frete.DataEmissao, QDate(2024, 1, 28));
    EXPECT_EQ(frete.DataEntrada, QDate(2024, 2, 7));
    EXPECT_EQ(frete.Modelo, "57");
    EXPECT_EQ(frete.Numero, 5501);
    EXPECT_EQ(frete.CFOP, "2353");
    EXPECT_EQ(frete.ciffob, "1");   // paid by the sender
    EXPECT_DOUBLE_EQ(frete.ValorTotal, 300);
    EXPECT_DOUBLE_EQ(frete.BaseICMS, 300);
    EXPECT_DOUBLE_EQ(frete.ValorICMS, 36);
    ASSERT_EQ(dm.Tipo88SP04.Quantidade(), 1);
    EXPECT_EQ(dm.Tipo88SP04.begin()->DataEmissao, QDate(2024, 2, 7));
    EXPECT_EQ(dm.Tipo88SP04.begin()->MicroEmp, "2");

    // SAPI: one 88SP03 per document of the 50 lines.
    EXPECT_EQ(dm.Tipo88SP03.Quantidade(), 4);
    const TRegistro88SP03& sapi = *dm.Tipo88SP03.begin();
    EXPECT_EQ(sapi.Numero, 345678);
    EXPECT_DOUBLE_EQ(sapi.AliqICMS, 12);
    EXPECT_DOUBLE_EQ(sapi.ValorICMS, 120);

    EXPECT_EQ(dm.Mensagens(),
              (QStringList{"Nota Fiscal 345678, Serie 1 com natureza de operação dentro do estado para fornecedor fora "
                           "do estado",
                           "Cidade do fornecedor Sem Cidade não foi encontrada!!!"}));
}

TEST(SintegraNotasEntrada, RegrasDeEmpresasEDeEstados) {
    const QString notas =
        nfEntrC({{"NUMERONF", "'5501'"}, {"CODFORNEC", "'RJ1'"}, {"MODELO", "'57'"}, {"NOP", "'2353'"},
                 {"TOTALNF", "300"}, {"CIFFOB", "'C'"}}) +
        // An asset purchase with its item.
        nfEntrC({{"NUMERONF", "'1008'"}, {"NOP", "'1551'"}, {"TOTALNF", "500"}, {"BASEICM", "500"}, {"TOTALICM", "60"},
                 {"ISENTOICM", "0"}, {"OUTRASICM", "0"}}) +
        nfEntrI({{"NUMERONF", "'1008'"}, {"PRECONF", "500"}, {"CFOP", "'1551'"}, {"ALIQICM", "12"}}) +
        // Bahia: other values less the substitution tax and the IPI.
        nfEntrC({{"CODEMPRESA", "'03'"}, {"NUMERONF", "'3003'"}, {"CODFORNEC", "'RJ1'"}, {"NOP", "'2102'"},
                 {"TOTALNF", "200"}, {"BASEICM", "100"}, {"TOTALICM", "12"}, {"ISENTOICM", "0"}, {"OUTRASICM", "100"},
                 {"ICMSUBSTIT", "10"}, {"TOTALIPI", "5"}});
    {
        Geracao g(notas);
        g.gera();
        EXPECT_EQ(g->Tipo70.begin()->ciffob, "1");
        // By the items.
        EXPECT_EQ(r54(*g, 1008), QStringList{"1 A1 1551 [000] 12.00 | 1.00 500.00 0.00 500.00 0.00 0.00"});
    }
    {
        Geracao g(notas);
        NomeEmpresaGeral.set(QStringLiteral(" dorvela ferro e aco "));
        g.gera();
        EXPECT_EQ(g->Tipo70.begin()->ciffob, "2");
        EXPECT_EQ(r54(*g, 1008).size(), 1);
    }
    {
        Geracao g(notas);
        NomeEmpresaGeral.set(QStringLiteral("BELCORINO Móveis e Decorações Ltda"));
        g.gera();
        EXPECT_EQ(g->Tipo70.begin()->ciffob, "1");
        // By the totals: its goods as item 997, as an invoice without items.
        EXPECT_EQ(r50(*g, 1008), QStringList{"10/02 1551 12.00 55 | 500.00 500.00 60.00 0.00 0.00"});
        EXPECT_EQ(r54(*g, 1008), QStringList{"997  1551 [] 12.00 | 1.00 500.00 0.00 500.00 0.00 0.00"});
    }
    {
        Geracao g(notas, QStringLiteral("03"));
        g.gera();
        EXPECT_EQ(r50(*g, 3003), QStringList{"10/02 2102 12.00 55 | 200.00 100.00 12.00 0.00 85.00"});
    }
}

// Without items, with freight: the freight's item 991 and the goods as item
// 997 (the invoice less its IPI, its substitution tax of register 53 and the
// freight), so that the register 54 lines with register 53 add up to the
// register 50 total and hold its base. An invoice without items that goes
// by its items (model 65) makes no register 50 line, and so no item line
// either.
TEST(SintegraNotasEntrada, SemItensComFreteOSRegistros54SomamONota) {
    Geracao g(nfEntrC({{"NUMERONF", "'4101'"}, {"TOTALNF", "60"}, {"BASEICM", "50"}, {"TOTALICM", "9"},
                       {"FRETENF", "10"}}) +
              nfEntrC({{"NUMERONF", "'4102'"}, {"TOTALNF", "65"}, {"BASEICM", "50"}, {"TOTALICM", "9"},
                       {"FRETENF", "10"}, {"TOTALIPI", "5"}}) +
              nfEntrCMat({{"NUMERONF", "'4103'"}, {"TOTALNF", "1230"}, {"OUTRASICM", "1230"}, {"FRETENF", "30"}}) +
              // A return with substitution tax (register 53) and freight.
              nfEntrC({{"NUMERONF", "'4105'"}, {"CODOPER", "2"}, {"NOP", "'1202'"}, {"TOTALNF", "75"},
                       {"BASEICM", "50"}, {"TOTALICM", "9"}, {"ICMSUBSTIT", "15"}, {"FRETENF", "10"}}) +
              nfEntrC({{"NUMERONF", "'4104'"}, {"MODELO", "'65'"}, {"TOTALNF", "60"}, {"FRETENF", "10"}}));
    g.gera();
    const TDMSintegra& dm = *g;
    EXPECT_EQ(r54(dm, 4101), (QStringList{"991  1102 [] 18.00 | 1.00 10.00 0.00 0.00 0.00 0.00",
                                          "997  1102 [] 18.00 | 1.00 50.00 0.00 50.00 0.00 0.00"}));
    EXPECT_EQ(r54(dm, 4102), (QStringList{"991  1102 [] 18.00 | 1.00 10.00 0.00 0.00 0.00 0.00",
                                          "997  1102 [] 18.00 | 1.00 50.00 0.00 50.00 0.00 5.00"}));
    EXPECT_EQ(r54(dm, 4103), (QStringList{"991  1102 [] 0.00 | 1.00 30.00 0.00 0.00 0.00 0.00",
                                          "997  1102 [] 0.00 | 1.00 1200.00 0.00 0.00 0.00 0.00"}));
    EXPECT_EQ(r54(dm, 4105), (QStringList{"991  1202 [] 18.00 | 1.00 10.00 0.00 0.00 0.00 0.00",
                                          "997  1202 [] 18.00 | 1.00 50.00 0.00 50.00 0.00 0.00"}));
    for (qint64 numero : {4101, 4102, 4103, 4105}) {
        SCOPED_TRACE(numero);
        double total50 = 0, base50 = 0, total54 = 0, base54 = 0;
        for (const TRegistro50& l : dm.Tipo50)
            if (l.Numero == numero) total50 += l.ValorTotal, base50 += l.BaseICMS;
        for (const TRegistro54& l : dm.Tipo54)
            if (l.Numero == numero) total54 += l.ValorTotal + l.ValorIPI, base54 += l.BaseICMS;
        // The substitution tax is in register 53, not in the items.
        for (const TRegistro53& l : dm.Tipo53)
            if (l.Numero == numero) total54 += l.ValorST;
        EXPECT_DOUBLE_EQ(total54, total50);
        EXPECT_DOUBLE_EQ(base54, base50);
    }
    EXPECT_TRUE(r50(dm, 4104).isEmpty());
    EXPECT_TRUE(r54(dm, 4104).isEmpty());
}

// The number the supplier gave an invoice goes with the lines of that
// invoice only. The supplier is also a customer (the same CNPJ, kept with its
// punctuation): the branch's own invoice 004001 to it keeps its number,
// though the supplier sent an invoice 4001 with a number of its own.
TEST(SintegraNotasEntrada, NumeroDoFornecedorSoNasNotasRecebidas) {
    ModuloSintegra m(
        kCadastros +
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('C1', 'Metalúrgica Paulista', 'J', '11111111000111', '111222333444', 'SP', '3550308');"
        "INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, MODELO, DT_EMISSAO, CODOPER, CODCLIENTE, NOP, CANCELADO,"
        " TOTALNF, BASEICM, TOTALICM) VALUES ('01', '004001', '1', '55', '2024-02-20', 1, 'C1', '5102', 'N', 100, 100,"
        " 18);" +
        // Received in January with a number of its own.
        nfEntrC({{"NUMERONF", "'4001'"}, {"DT_ENTRADA", "'2024-01-10'"}, {"NUMERONFORIGINAL", "'555'"},
                 {"TOTALNF", "10"}}) +
        // Received in February: by its items with freight, by its totals with
        // freight, and without a number of its own.
        nfEntrC({{"NUMERONF", "'4002'"}, {"NUMERONFORIGINAL", "'000098765'"}, {"TOTALNF", "110"}, {"BASEICM", "100"},
                 {"TOTALICM", "18"}, {"FRETENF", "10"}}) +
        nfEntrI({{"NUMERONF", "'4002'"}}) +
        nfEntrC({{"NUMERONF", "'4003'"}, {"NUMERONFORIGINAL", "'1234567'"}, {"TOTALNF", "60"}, {"BASEICM", "50"},
                 {"TOTALICM", "9"}, {"FRETENF", "10"}}) +
        nfEntrC({{"NUMERONF", "'4004'"}, {"TOTALNF", "5"}, {"ISENTOICM", "5"}}));
    TOpcoesGeracao o = opcoesDoPeriodo();
    o.ckNfSaidC = o.ckNfEntrC = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    const ArquivoSintegra a = m.grava();
    QStringList r;
    for (const QString& l : a.doTipo("50")) r << "50 " + l.mid(45, 6) + l.mid(55, 1);
    for (const QString& l : a.doTipo("51")) r << "51 " + l.mid(43, 6);
    for (const QString& l : a.doTipo("54")) r << "54 " + l.mid(21, 6) + " " + l.mid(34, 3);
    EXPECT_EQ(r, (QStringList{"50 098765T", "50 234567T", "50 004004T", "50 004001P", "51 098765",
                              "54 004001 997", "54 004004 997", "54 098765 001", "54 098765 991",
                              "54 234567 991", "54 234567 997"}));
    EXPECT_TRUE(a.divergencias.isEmpty()) << a.divergencias.join('\n').toStdString();
}

// ---- Item route ------------------------------------------------------------------------

namespace {

// Two items with freight: the freight spread over them, the taxed part of
// each on its own rate, and one 991 line for the invoice. The invoice 1005
// marks its freight as not taxed while its operation taxes freight.
const QString kFrete =
    nfEntrC({{"NUMERONF", "'1001'"}, {"TOTALNF", "330"}, {"BASEICM", "300"}, {"FRETENF", "30"}, {"BASEICMFRETENF", "30"},
             {"FRETEINCIDEICMS", "1"}, {"DESCONTOABATEICMS", "'N'"}}) +
    nfEntrI({{"NUMERONF", "'1001'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A3'"}, {"QUANTIDADE", "20"}, {"PRECONF", "10"},
             {"ALIQICM", "12"}}) +
    nfEntrI({{"NUMERONF", "'1001'"}, {"ID_ITEM", "1"}, {"QUANTIDADE", "10"}, {"PRECONF", "10"}}) +
    nfEntrC({{"NUMERONF", "'1005'"}, {"DT_ENTRADA", "'2024-02-11'"}, {"TOTALNF", "110"}, {"FRETENF", "10"},
             {"FRETEINCIDEICMS", "0"}, {"ENCARGOSINCIDEMICMS", "1"}}) +
    nfEntrI({{"NUMERONF", "'1005'"}});

}  // namespace

TEST(SintegraNotasEntrada, ItensComFreteComESemAsMarcasDaNota) {
    for (const bool semMarcas : {false, true}) {
        SCOPED_TRACE(semMarcas ? "banco sem as marcas da nota" : "banco com as marcas da nota");
        Geracao g(kFrete);
        if (semMarcas)
            g.banco.executa(QStringLiteral(
                "ALTER TABLE NFENTRC DROP FRETEINCIDEICMS; ALTER TABLE NFENTRC DROP ENCARGOSINCIDEMICMS"));
        g.gera();
        const TDMSintegra& dm = *g;

        EXPECT_EQ(r50(dm, 1001), (QStringList{"10/02 1102 12.00 55 | 220.00 220.00 26.40 0.00 0.00",
                                              "10/02 1102 18.00 55 | 110.00 110.00 19.80 0.00 0.00"}));
        EXPECT_EQ(r51(dm, 1001), QStringList{"1102 | 300.00 0.00 0.00 300.00"});
        EXPECT_TRUE(r53(dm, 1001).isEmpty());
        EXPECT_EQ(r54(dm, 1001), (QStringList{"1 A1 1102 [000] 18.00 | 10.00 100.00 0.00 100.00 0.00 0.00",
                                              "2 A3 1102 [000] 12.00 | 20.00 200.00 0.00 200.00 0.00 0.00",
                                              "991  1102 [] 12.00 | 1.00 30.00 0.00 30.00 0.00 0.00"}));

        if (semMarcas) {
            // The operation taxes the freight.
            EXPECT_EQ(r50(dm, 1005), QStringList{"11/02 1102 18.00 55 | 110.00 110.00 19.80 0.00 0.00"});
            EXPECT_EQ(r54(dm, 1005).last(), "991  1102 [] 18.00 | 1.00 10.00 0.00 10.00 0.00 0.00");
        } else {
            // The invoice says its freight is not taxed.
            EXPECT_EQ(r50(dm, 1005), (QStringList{"11/02 1102 0.00 55 | 10.00 0.00 0.00 0.00 10.00",
                                                  "11/02 1102 18.00 55 | 100.00 100.00 18.00 0.00 0.00"}));
            EXPECT_EQ(r54(dm, 1005).last(), "991  1102 [] 0.00 | 1.00 10.00 0.00 0.00 0.00 0.00");
        }
        EXPECT_TRUE(dm.Mensagens().isEmpty()) << dm.Mensagens().join('\n').toStdString();
        // The products of the items in register 75.
        EXPECT_EQ(dm.Tipo75.Quantidade(), 2);
    }
}

TEST(SintegraNotasEntrada, DescontosDosItensEDaNota) {
    Geracao g(
        // 10 units at 20.00, 1.00 off each, 10% off the invoice: net 171.00.
        nfEntrC({{"NUMERONF", "'1002'"}, {"DESCPERC", "10"}, {"DESCONTOABATEICMS", "'S'"}, {"TOTALNF", "171"},
                 {"BASEICM", "171"}}) +
        nfEntrI({{"NUMERONF", "'1002'"}, {"QUANTIDADE", "10"}, {"PRECONF", "20"}, {"DESCVLR", "1"},
                 {"VLRRATEIODESC", "5"}}) +
        // The invoice's discount spread over items without discounts.
        nfEntrC({{"NUMERONF", "'1003'"}, {"TOTALNF", "270"}, {"BASEICM", "300"}, {"DESCVLRNF", "30"},
                 {"DESCONTOABATEICMS", "'S'"}}) +
        nfEntrI({{"NUMERONF", "'1003'"}, {"VLRRATEIODESC", "10"}}) +
        nfEntrI({{"NUMERONF", "'1003'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A3'"}, {"PRECONF", "200"},
                 {"VLRRATEIODESC", "20"}}));
    g.gera();
    const TDMSintegra& dm = *g;
    EXPECT_EQ(r50(dm, 1002), QStringList{"10/02 1102 18.00 55 | 171.00 171.00 30.78 0.00 0.00"});
    EXPECT_EQ(r54(dm, 1002), QStringList{"1 A1 1102 [000] 18.00 | 10.00 200.00 29.00 171.00 0.00 0.00"});
    // The base stays on the gross value: the header's base exceeds its
    // total with a discount on it.
    EXPECT_EQ(r50(dm, 1003), QStringList{"10/02 1102 18.00 55 | 270.00 300.00 54.00 0.00 0.00"});
    EXPECT_EQ(r54(dm, 1003), (QStringList{"1 A1 1102 [000] 18.00 | 1.00 100.00 10.00 100.00 0.00 0.00",
                                          "2 A3 1102 [000] 18.00 | 1.00 200.00 20.00 200.00 0.00 0.00"}));
}

TEST(SintegraNotasEntrada, CfopDoItemForaDoCabecalhoAvisado) {
    // The header's CFOPs are four places of five characters; blanks around
    // them do not count, an item without a CFOP takes the first.
    Geracao g(nfEntrC({{"NUMERONF", "'1101'"}, {"NOP", "'1102 2102 '"}, {"TOTALNF", "200"}}) +
              nfEntrI({{"NUMERONF", "'1101'"}, {"CFOP", "'2102 '"}}) +
              nfEntrI({{"NUMERONF", "'1101'"}, {"ID_ITEM", "2"}, {"CFOP", "NULL"}}) +
              nfEntrC({{"NUMERONF", "'1102'"}, {"NOP", "'1102 2102'"}}) +
              nfEntrI({{"NUMERONF", "'1102'"}, {"CFOP", "'1403'"}}));
    g.gera();
    const auto aviso = [](const char* numero) {
        return QStringLiteral("Nota Fiscal de entrada %1, Serie 1 com natureza de operação dos itens diferente do "
                              "cabeçalho").arg(QLatin1String(numero));
    };
    EXPECT_FALSE(g->Mensagens().contains(aviso("001101")));
    EXPECT_TRUE(g->Mensagens().contains(aviso("001102")));
}

TEST(SintegraNotasEntrada, SubstituicaoTributariaNaNota) {
    Geracao g(
        // ST of 90.00 over ST items of 300.00, spread by value; the margin of
        // 30% and the whole base when nothing says otherwise.
        nfEntrC({{"NUMERONF", "'1004'"}, {"NOP", "'1403'"}, {"ICMSUBSTIT", "90"}, {"TOTALNF", "440"}}) +
        nfEntrI({{"NUMERONF", "'1004'"}, {"CODPROD", "'A2'"}, {"CFOP", "'1403'"}, {"CODTRIBUT", "'060'"},
                 {"SUBSTRIB", "'S'"}}) +
        nfEntrI({{"NUMERONF", "'1004'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A4'"}, {"QUANTIDADE", "2"},
                 {"CFOP", "'1403'"}, {"CODTRIBUT", "'060'"}, {"SUBSTRIB", "'S'"}}) +
        nfEntrI({{"NUMERONF", "'1004'"}, {"ID_ITEM", "3"}, {"PRECONF", "50"}, {"CFOP", "'1403'"}}) +
        // Stored values: the base as kept, the amount of the item, its FCP;
        // a vehicle sold directly keeps its ST out of its value.
        nfEntrC({{"NUMERONF", "'1006'"}, {"NOP", "'1403'"}, {"ICMSUBSTIT", "16"}, {"IMPOSTOSCALCULADO", "0"}}) +
        nfEntrI({{"NUMERONF", "'1006'"}, {"CODPROD", "'A2'"}, {"CFOP", "'1403'"}, {"CODTRIBUT", "'060'"},
                 {"SUBSTRIB", "'S'"}, {"BASESTVALOR", "77"}, {"VALORSUBSTRIB", "11"}, {"VALORFCPST", "2"},
                 {"LUCROSUBSTRIB", "50"}}) +
        nfEntrI({{"NUMERONF", "'1006'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A4'"}, {"CFOP", "'1403'"},
                 {"CODTRIBUT", "'060'"}, {"SUBSTRIB", "'S'"}, {"BASESTVALOR", "50"}, {"VALORSUBSTRIB", "5"},
                 {"FATURAMENTODIRETOVEICULOS", "1"}}));
    g.gera([](TOpcoesGeracao& o) { o.GeraGAM = o.GeraSAPI = true; });
    const TDMSintegra& dm = *g;

    EXPECT_EQ(r50(dm, 1004), (QStringList{"10/02 1403 0.00 55 | 390.00 0.00 0.00 0.00 390.00",
                                          "10/02 1403 18.00 55 | 50.00 50.00 9.00 0.00 0.00"}));
    EXPECT_EQ(r51(dm, 1004), QStringList{"1403 | 440.00 0.00 0.00 440.00"});
    EXPECT_EQ(r53(dm, 1004), QStringList{"1403 [4] | 390.00 90.00"});
    EXPECT_EQ(r54(dm, 1004), (QStringList{"1 A2 1403 [060] 0.00 | 1.00 100.00 0.00 0.00 130.00 0.00",
                                          "2 A4 1403 [060] 0.00 | 2.00 200.00 0.00 0.00 260.00 0.00",
                                          "3 A1 1403 [000] 18.00 | 1.00 50.00 0.00 50.00 0.00 0.00"}));

    EXPECT_EQ(r50(dm, 1006), QStringList{"10/02 1403 0.00 55 | 213.00 0.00 0.00 0.00 213.00"});
    EXPECT_EQ(r53(dm, 1006), QStringList{"1403 [ ] | 127.00 16.00"});

    // GAM-57: the ST item with a tank; every product of the items.
    ASSERT_EQ(dm.Tipo88CGam.Quantidade(), 2);
    const TRegistro88CGam& gam = *dm.Tipo88CGam.begin();
    EXPECT_EQ(gam.CodProd, "A2");
    EXPECT_EQ(gam.Item, 1);
    EXPECT_EQ(gam.Numero, 1004);
    EXPECT_DOUBLE_EQ(gam.BaseST, 130);
    EXPECT_EQ(dm.Tipo88DGam.Quantidade(), 2);
    QStringList produtos;
    for (const TRegistro88EGam& e : dm.Tipo88EGam) produtos << e.CodProd + '=' + e.CodSef + '/' + e.CNPJ;
    EXPECT_EQ(produtos, (QStringList{"A1=00000/12345678000195", "A2=08512/12345678000195", "A4=00000/12345678000195"}));
    // SAPI: the product's internal rate.
    QStringList internas;
    for (const TRegistro88SP03& s : dm.Tipo88SP03)
        if (s.Numero == 1004) internas << v(s.AliqICMS) + '/' + v(s.AliqInterna);
    EXPECT_EQ(internas, (QStringList{"0.00/18.00", "18.00/18.00"}));
}

TEST(SintegraNotasEntrada, SubstituicaoPagaForaDaNotaContaUmaVezPorItem) {
    // The item has two rows of tax paid outside the invoice: it is still one
    // item, with its amount once.
    Geracao g(nfEntrC({{"NUMERONF", "'1007'"}, {"TOTALNF", "100"}}) + nfEntrI({{"NUMERONF", "'1007'"}}) +
              QStringLiteral(
                  "INSERT INTO NFENTRIICMSST (CODEMPRESA, NUMERONF, CODFORNEC, CODPROD, ID_ITEM, LUCROSTFORANF,"
                  " BASESTFORANF, VALORSTFORANF) VALUES ('01', '1007', 'SP1', 'A1', 1, 40, 0, 12);"
                  "INSERT INTO NFENTRIICMSST (CODEMPRESA, NUMERONF, CODFORNEC, CODPROD, ID_ITEM, LUCROSTFORANF,"
                  " BASESTFORANF, VALORSTFORANF) VALUES ('01', '1007', 'SP1', 'A1', 1, 40, 0, 12);"));
    g.gera();
    const TDMSintegra& dm = *g;
    EXPECT_EQ(r50(dm, 1007), QStringList{"10/02 1102 0.00 55 | 100.00 0.00 0.00 100.00 0.00"});
    EXPECT_EQ(r51(dm, 1007), QStringList{"1102 | 100.00 0.00 0.00 100.00"});
    EXPECT_EQ(r53(dm, 1007), QStringList{"1102 [4] | 140.00 12.00"});
    EXPECT_EQ(r54(dm, 1007), QStringList{"1 A1 1102 [000] 0.00 | 1.00 100.00 0.00 0.00 140.00 0.00"});
}

TEST(SintegraNotasEntrada, MateriaisLivrosECodigosDeTributacao) {
    Geracao g(
        // Materials: code "M" + code, never an ST item; a goods invoice of
        // the same number and supplier is another document.
        nfEntrCMat({{"NUMERONF", "'3001'"}, {"DT_ENTRADA", "'2024-02-15'"}, {"NOP", "'1556'"}, {"ICMSUBSTIT", "10"},
                    {"TOTALNF", "50"}}) +
        QStringLiteral("INSERT INTO NFENTRIMAT (CODEMPRESA, NUMERONF, CODFORNEC, CODMAT, QUANTIDADE, PRECONF, TOTAL,"
                       " BASEICM, ALIQICM, ALIQIPI, CFOP, CODTRIBUT, TIPOFISC) VALUES ('01', '3001', 'SP1', '000123',"
                       " 2, 25, 50, 100, 18, 0, '1556', '000', '0');") +
        nfEntrC({{"NUMERONF", "'3001'"}, {"DT_ENTRADA", "'2024-02-16'"}, {"TOTALNF", "7"}, {"ISENTOICM", "7"}}) +
        // Outside the ICMS books ("3"); the simple-taxation codes.
        nfEntrC({{"NUMERONF", "'1010'"}, {"CODOPER", "4"}, {"TOTALNF", "200"}}) +
        nfEntrI({{"NUMERONF", "'1010'"}, {"CODCSOSN", "'0101'"}}) +
        nfEntrI({{"NUMERONF", "'1010'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A3'"}}));
    g.banco.executa(QStringLiteral("UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S' WHERE CODEMPRESA = '01'"));
    g.gera();
    const TDMSintegra& dm = *g;
    EXPECT_EQ(r50(dm, 3001), (QStringList{"15/02 1556 18.00 55 | 50.00 50.00 9.00 0.00 0.00",
                                          "16/02 1102 0.00 55 | 7.00 0.00 0.00 7.00 0.00"}));
    EXPECT_TRUE(r53(dm, 3001).isEmpty());
    EXPECT_EQ(r54(dm, 3001), (QStringList{"1 M000123 1556 [000] 18.00 | 2.00 50.00 0.00 50.00 0.00 0.00",
                                          "997  1102 [] 0.00 | 1.00 7.00 0.00 0.00 0.00 0.00"}));
    const std::optional<TRegistro75> caixa = linha75(dm.Tipo75, QStringLiteral("M000123"));
    ASSERT_TRUE(caixa);
    EXPECT_EQ(caixa->Descricao, "Caixa");

    EXPECT_EQ(r50(dm, 1010), QStringList{"10/02 1102 0.00 55 | 200.00 0.00 0.00 0.00 200.00"});
    EXPECT_EQ(r54(dm, 1010), (QStringList{"1 A1 1102 [101] 0.00 | 1.00 100.00 0.00 0.00 0.00 0.00",
                                          "2 A3 1102 [000] 0.00 | 1.00 100.00 0.00 0.00 0.00 0.00"}));
}

TEST(SintegraNotasEntrada, EncargosPorItemOuUmaLinhaEmMinas) {
    // Charges not taxed, over two items of different CFOPs.
    auto nota = [](const char* filial) {
        return nfEntrC({{"CODEMPRESA", QStringLiteral("'%1'").arg(filial)}, {"NUMERONF", "'2001'"},
                        {"CODFORNEC", "'RJ1'"}, {"CODOPER", "6"}, {"NOP", "'2102/2403'"}, {"ENCARGOS", "10"},
                        {"TOTALNF", "110"}}) +
               nfEntrI({{"CODEMPRESA", QStringLiteral("'%1'").arg(filial)}, {"NUMERONF", "'2001'"},
                        {"CODFORNEC", "'RJ1'"}, {"PRECONF", "40"}, {"CFOP", "'2102'"}, {"ALIQICM", "0"},
                        {"BASEICM", "0"}, {"VLRRATEIOENCARGOS", "4"}}) +
               nfEntrI({{"CODEMPRESA", QStringLiteral("'%1'").arg(filial)}, {"NUMERONF", "'2001'"},
                        {"CODFORNEC", "'RJ1'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A3'"}, {"PRECONF", "60"},
                        {"CFOP", "'2403'"}, {"ALIQICM", "0"}, {"BASEICM", "0"}, {"VLRRATEIOENCARGOS", "6"}});
    };
    const QString notas = nota("01") + nota("02");
    {
        Geracao g(notas);
        g.gera();
        EXPECT_EQ(r50(*g, 2001), (QStringList{"10/02 2102 0.00 55 | 44.00 0.00 0.00 44.00 0.00",
                                              "10/02 2403 0.00 55 | 66.00 0.00 0.00 66.00 0.00"}));
        const QStringList itens = r54(*g, 2001);
        ASSERT_EQ(itens.size(), 4);
        EXPECT_EQ(itens.mid(2), (QStringList{"999  2102 [] 0.00 | 1.00 4.00 0.00 0.00 0.00 0.00",
                                             "999  2403 [] 0.00 | 1.00 6.00 0.00 0.00 0.00 0.00"}));
    }
    {
        Geracao g(notas, QStringLiteral("02"));
        g.gera();
        const QStringList itens = r54(*g, 2001);
        ASSERT_EQ(itens.size(), 3);
        // One line for the invoice, under the CFOP that carries most.
        EXPECT_EQ(itens.last(), "999  2403 [] 0.00 | 1.00 10.00 0.00 0.00 0.00 0.00");
    }
}

TEST(SintegraNotasEntrada, EncargosIPIENumeracaoDosItens) {
    QString dezItens;
    for (int i = 1; i <= 10; ++i)
        dezItens += nfEntrI({{"NUMERONF", "'1013'"}, {"ID_ITEM", QString::number(i)}, {"PRECONF", "10"},
                             {"CFOP", i == 10 ? QStringLiteral("'1403'") : QStringLiteral("'1102'")}});
    Geracao g(
        // Charges that bear ICMS, an IPI that enters the ICMS base (fiscal
        // type 1), a reduced base.
        nfEntrC({{"NUMERONF", "'1011'"}, {"ENCARGOS", "20"}, {"TOTALNF", "230"}}) +
        nfEntrI({{"NUMERONF", "'1011'"}, {"ALIQIPI", "10"}, {"TIPOFISC", "'1'"}}) +
        nfEntrI({{"NUMERONF", "'1011'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A3'"}, {"ALIQICM", "12"}, {"BASEICM", "50"}}) +
        // No ICMS credit; IPI on the freight, outside the IPI books ("3");
        // exempt in the ICMS books ("0").
        QStringLiteral("INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, IPIINCIDEFRETE,"
                       " FRETEINCIDEICMS) VALUES (7, '0', '3', 'N', 'S', 'N');") +
        nfEntrC({{"NUMERONF", "'1012'"}, {"CODOPER", "7"}, {"FRETENF", "10"}, {"TOTALNF", "121"}}) +
        nfEntrI({{"NUMERONF", "'1012'"}, {"BASEICM", "0"}, {"NAOGERACREDITOICMS", "'S'"}, {"ALIQIPI", "10"}}) +
        // Ten items, one with a CFOP the header does not have; the next
        // invoice numbers its items from 1 again, with relieved ICMS taken off.
        nfEntrC({{"NUMERONF", "'1013'"}, {"TOTALNF", "100"}}) + dezItens +
        nfEntrC({{"NUMERONF", "'1014'"}, {"TOTALNF", "95"}, {"ABATEICMSDESONERADO", "'1'"}}) +
        nfEntrI({{"NUMERONF", "'1014'"}, {"VLRICMSDESONERADO", "5"}}));
    g.gera();
    const TDMSintegra& dm = *g;

    EXPECT_EQ(r50(dm, 1011), (QStringList{"10/02 1102 12.00 55 | 110.00 55.00 6.60 50.00 5.00",
                                          "10/02 1102 18.00 55 | 120.00 120.00 21.60 0.00 0.00"}));
    EXPECT_EQ(r51(dm, 1011), QStringList{"1102 | 210.00 10.00 0.00 100.00"});
    EXPECT_EQ(r54(dm, 1011), (QStringList{"1 A1 1102 [000] 18.00 | 1.00 100.00 0.00 120.00 0.00 10.00",
                                          "2 A3 1102 [000] 12.00 | 1.00 100.00 0.00 55.00 0.00 0.00",
                                          "999  1102 [] 0.00 | 1.00 20.00 0.00 0.00 0.00 0.00"}));

    EXPECT_EQ(r50(dm, 1012), QStringList{"10/02 1102 0.00 55 | 121.00 0.00 0.00 121.00 0.00"});
    EXPECT_EQ(r51(dm, 1012), QStringList{"1102 | 111.00 0.00 0.00 121.00"});
    EXPECT_EQ(r54(dm, 1012), (QStringList{"1 A1 1102 [000] 0.00 | 1.00 100.00 0.00 0.00 0.00 0.00",
                                          "991  1102 [] 0.00 | 1.00 10.00 0.00 0.00 0.00 0.00"}));

    QStringList numeros;
    for (const QString& l : r54(dm, 1013)) numeros << l.section(' ', 0, 0);
    EXPECT_EQ(numeros, (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(r54(dm, 1014).first().section(' ', 0, 0), "1");
    EXPECT_EQ(r50(dm, 1014), QStringList{"10/02 1102 18.00 55 | 95.00 100.00 18.00 0.00 0.00"});
    EXPECT_EQ(dm.Mensagens(),
              QStringList{"Nota Fiscal de entrada 001013, Serie 1 com natureza de operação dos itens diferente do "
                          "cabeçalho"});
}

// ---- Freight bills -------------------------------------------------------------------------

namespace {

const QString kConhecimentos =
    QStringLiteral(
        "INSERT INTO TRANSPT (CODTRANSPT, NOME, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('T1', 'Transportes Rio', '44.444.444/0001-44', '444.555.666', 'RJ', '3304557');"
        "INSERT INTO TRANSPT (CODTRANSPT, NOME, CGCCPF, INSCEST, ESTADO) VALUES ('T2', 'Expresso Sul',"
        " '55.555.555/0001-55', '', 'SP');") +
    // Bill 123 of T1, paid by the receiver, and the same bill again with
    // another invoice of the supplier.
    nfEntrC({{"NUMERONF", "'4001'"}, {"CODTRANSPT", "'T1'"}, {"FRETECONHEC", "100"}, {"BASEICMCONHEC", "100"},
             {"ICMCONHEC", "12"}, {"NOPFRETECONHEC", "'5353 - Aquisição de serviço de transporte'"},
             {"CIFFOB", "'F'"}, {"SITFRETECONHEC", "'1'"}, {"NUMEROCONHEC", "'123'"}, {"SERIEFRETECONHEC", "'U'"},
             {"ESPECIECONHEC", "'CTE'"}}) +
    nfEntrC({{"NUMERONF", "'4002'"}, {"CODTRANSPT", "'T1'"}, {"FRETECONHEC", "100"}, {"BASEICMCONHEC", "100"},
             {"ICMCONHEC", "12"}, {"NOPFRETECONHEC", "'5353'"}, {"CIFFOB", "'F'"}, {"SITFRETECONHEC", "'1'"},
             {"NUMEROCONHEC", "'123'"}, {"SERIEFRETECONHEC", "'U'"}, {"ESPECIECONHEC", "'CTE'"}}) +
    // Another carrier's bill with the same date and number, for a supplier
    // in another state, exempt in part.
    nfEntrC({{"NUMERONF", "'4003'"}, {"CODFORNEC", "'RJ1'"}, {"CODTRANSPT", "'T2'"}, {"FRETECONHEC", "80"},
             {"BASEICMCONHEC", "50"}, {"ICMCONHEC", "6"}, {"NOPFRETECONHEC", "'1353'"}, {"CIFFOB", "'F'"},
             {"SITFRETECONHEC", "'2'"}, {"NUMEROCONHEC", "'123'"}, {"ESPECIECONHEC", "'CTR'"}}) +
    // Paid by the sender.
    nfEntrC({{"NUMERONF", "'4004'"}, {"DT_ENTRADA", "'2024-02-11'"}, {"CODTRANSPT", "'T1'"}, {"FRETECONHEC", "50"},
             {"BASEICMCONHEC", "50"}, {"ICMCONHEC", "6"}, {"NOPFRETECONHEC", "'1353'"}, {"CIFFOB", "'C'"},
             {"SITFRETECONHEC", "'1'"}, {"NUMEROCONHEC", "'200'"}, {"SERIEFRETECONHEC", "'U'"},
             {"ESPECIECONHEC", "'CTE'"}}) +
    // A bill of a materials invoice, without its CFOP.
    nfEntrCMat({{"NUMERONF", "'4005'"}, {"DT_ENTRADA", "'2024-02-12'"}, {"CODTRANSPT", "'T1'"}, {"FRETECONHEC", "40"},
                {"BASEICMCONHEC", "40"}, {"ICMCONHEC", "4.8"}, {"NOPFRETECONHEC", "''"}, {"CIFFOB", "'F'"},
                {"NUMEROCONHEC", "'777'"}}) +
    // Series other than U; an outgoing CFOP for a supplier in another state.
    nfEntrC({{"NUMERONF", "'4006'"}, {"DT_ENTRADA", "'2024-02-13'"}, {"CODTRANSPT", "'T1'"}, {"FRETECONHEC", "10"},
             {"NOPFRETECONHEC", "'1353'"}, {"CIFFOB", "'F'"}, {"SITFRETECONHEC", "'1'"}, {"NUMEROCONHEC", "'300'"},
             {"SERIEFRETECONHEC", "'B'"}, {"ESPECIECONHEC", "'CTA'"}}) +
    nfEntrC({{"NUMERONF", "'4009'"}, {"CODFORNEC", "'RJ1'"}, {"DT_ENTRADA", "'2024-02-14'"}, {"CODTRANSPT", "'T1'"},
             {"FRETECONHEC", "10"}, {"NOPFRETECONHEC", "'5353'"}, {"CIFFOB", "'F'"}, {"SITFRETECONHEC", "'1'"},
             {"NUMEROCONHEC", "'1234567'"}, {"SERIEFRETECONHEC", "'U'"}, {"ESPECIECONHEC", "'CTE'"}}) +
    // Left out: an operation outside the books, no freight value.
    nfEntrC({{"NUMERONF", "'4007'"}, {"CODOPER", "3"}, {"CODTRANSPT", "'T1'"}, {"FRETECONHEC", "10"},
             {"CIFFOB", "'F'"}, {"NUMEROCONHEC", "'500'"}}) +
    nfEntrC({{"NUMERONF", "'4008'"}, {"CODTRANSPT", "'T1'"}, {"FRETECONHEC", "0"}, {"CIFFOB", "'F'"},
             {"NUMEROCONHEC", "'501'"}});

QStringList r70(const TDMSintegra& dm) {
    QStringList r;
    for (const TRegistro70& l : dm.Tipo70)
        r << QStringLiteral("%1 %2 %3 %4 %5 %6 [%7] %8 %9 %10 | %11 %12 %13 %14 %15")
                 .arg(l.DataEmissao.toString("dd/MM"), QString::number(l.Numero), l.CNPJ, l.Inscricao, l.UF, l.Modelo,
                      l.Serie, l.CFOP, l.ciffob)
                 .arg(l.Situacao, v(l.ValorTotal), v(l.BaseICMS), v(l.ValorICMS), v(l.Isenta), v(l.Outras));
    return r;
}

}  // namespace

TEST(SintegraConhecimentosFrete, UmaLinhaPorConhecimentoDeCadaTransportadora) {
    Geracao g(kConhecimentos);
    g.gera([](TOpcoesGeracao& o) { o.GeraSAPI = true; });
    const TDMSintegra& dm = *g;
    EXPECT_EQ(r70(dm),
              (QStringList{"10/02 123 44444444000144 444555666 RJ 57 [U] 1353 2 N | 100.00 100.00 12.00 0.00 0.00",
                           "10/02 123 55555555000155 ISENTO SP 08 [] 2353 2 N | 80.00 50.00 6.00 30.00 0.00",
                           "12/02 777 44444444000144 444555666 RJ 08 []  2 N | 40.00 40.00 4.80 0.00 0.00",
                           "13/02 300 44444444000144 444555666 RJ 10 [B] 1353 2 N | 10.00 0.00 0.00 0.00 10.00",
                           "14/02 234567 44444444000144 444555666 RJ 57 [U] 2353 2 N | 10.00 0.00 0.00 0.00 10.00"}));
    const QStringList avisos = dm.Mensagens();
    for (const char* aviso :
         {"Cidade do cliente Expresso Sul não foi encontrada!!!",
          "Conhecimento 000123, Serie  com natureza de operação dentro do estado para fornecedor fora do estado",
          "Atenção!!!\rO CFOP da nota 000777 está em branco.",
          "A nota 4006, fornecedor SP1, está com a série do frete diferente de \"U\"."})
        EXPECT_TRUE(avisos.contains(QString::fromUtf8(aviso))) << aviso;
    // SAPI: the carrier's state against the branch's.
    ASSERT_FALSE(dm.Tipo88SP04.Vazia());
    for (const TRegistro88SP04& s : dm.Tipo88SP04) {
        EXPECT_EQ(s.MicroEmp, s.UF == QLatin1String("SP") ? "0" : "2");
        EXPECT_EQ(s.Situacao, "N");
    }
}

TEST(SintegraConhecimentosFrete, PagosPeloRemetenteSoQuandoPedidos) {
    Geracao g(kConhecimentos);
    g.banco.executa(QStringLiteral("INSERT INTO PARALIV (FRETECIFNOSINTEGRA) VALUES ('S')"));
    g->RecarregaParaLiv();
    g.gera();
    EXPECT_TRUE(r70(*g).contains("11/02 200 44444444000144 444555666 RJ 57 [U] 1353 0 N | 50.00 0.00 0.00 0.00 50.00"));
    EXPECT_EQ(g->Tipo70.Quantidade(), 6);

    // An older database without the setting: left out.
    Geracao antigo(kConhecimentos);
    antigo.banco.executa(QStringLiteral("ALTER TABLE PARALIV DROP FRETECIFNOSINTEGRA"));
    antigo->RecarregaParaLiv();
    antigo.gera();
    EXPECT_EQ(antigo->Tipo70.Quantidade(), 5);
}

// The asset purchase that one firm's rule takes by its totals, with items and
// freight: its register 50 line is its total, the freight within it (no
// freight lines of its items on top), and its register 54 lines are the
// freight's item 991 beside the goods' item 997, as for an invoice without
// items; they add up to the register 50 line.
TEST(SintegraNotasEntrada, PeloTotalPelaRegraDaEmpresaComFrete) {
    Geracao g(nfEntrC({{"NUMERONF", "'1009'"}, {"NOP", "'1551'"}, {"TOTALNF", "520"}, {"BASEICM", "520"},
                       {"TOTALICM", "62.4"}, {"ISENTOICM", "0"}, {"OUTRASICM", "0"}, {"FRETENF", "20"},
                       {"BASEICMFRETENF", "20"}, {"FRETEINCIDEICMS", "1"}}) +
              nfEntrI({{"NUMERONF", "'1009'"}, {"PRECONF", "300"}, {"CFOP", "'1551'"}, {"ALIQICM", "12"}}) +
              nfEntrI({{"NUMERONF", "'1009'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A3'"}, {"PRECONF", "200"},
                       {"CFOP", "'1551'"}, {"ALIQICM", "12"}}));
    NomeEmpresaGeral.set(QStringLiteral("BELCORINO Móveis e Decorações Ltda"));
    g.gera();
    const TDMSintegra& dm = *g;
    EXPECT_EQ(r50(dm, 1009), QStringList{"10/02 1551 12.00 55 | 520.00 520.00 62.40 0.00 0.00"});
    EXPECT_EQ(r54(dm, 1009), (QStringList{"991  1551 [] 12.00 | 1.00 20.00 0.00 0.00 0.00 0.00",
                                          "997  1551 [] 12.00 | 1.00 500.00 0.00 520.00 0.00 0.00"}));
}

// Freight that bears ICMS, shared over an invoice's items: each item's share
// in cents (what rounding leaves over on the item of the greatest value), so
// that the freight in register 50 is the freight of item 991, with its ICMS
// when the ICMS the item keeps does not hold the freight's already (its kept
// base has no freight in it) and without it when it does. Each register 50
// line's ICMS is its base at its rate.
TEST(SintegraNotasEntrada, FreteComOIcmsGuardadoDoItem) {
    const auto item = [](const char* numero, int id, const char* base, const char* icms) {
        return nfEntrI({{"NUMERONF", QStringLiteral("'%1'").arg(QLatin1String(numero))},
                        {"ID_ITEM", QString::number(id)}, {"VLRBASEICMS", QLatin1String(base)},
                        {"VLRICMS", QLatin1String(icms)}});
    };
    const auto nota = [](const char* numero, const char* total) {
        return nfEntrC({{"NUMERONF", QStringLiteral("'%1'").arg(QLatin1String(numero))},
                        {"TOTALNF", QLatin1String(total)}, {"BASEICM", QLatin1String(total)}, {"FRETENF", "10"},
                        {"BASEICMFRETENF", "10"}, {"FRETEINCIDEICMS", "1"}});
    };
    Geracao g(
        // Three items of 100.00 whose kept ICMS is on their value alone.
        nota("1101", "310") + item("1101", 1, "100", "18") + item("1101", 2, "100", "18") +
        item("1101", 3, "100", "18") +
        // One item whose kept base and ICMS hold the freight.
        nota("1102", "110") + item("1102", 1, "110", "19.8") +
        // One item without kept ICMS: worked out on the base.
        nota("1103", "110") + item("1103", 1, "0", "0"));
    g.gera();
    const TDMSintegra& dm = *g;
    struct Caso {
        qint64 numero;
        QString linha50;
    };
    const Caso casos[] = {{1101, "10/02 1102 18.00 55 | 310.00 310.00 55.80 0.00 0.00"},
                          {1102, "10/02 1102 18.00 55 | 110.00 110.00 19.80 0.00 0.00"},
                          {1103, "10/02 1102 18.00 55 | 110.00 110.00 19.80 0.00 0.00"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(r50(dm, c.numero), QStringList{c.linha50});
        EXPECT_EQ(r54(dm, c.numero).last(), "991  1102 [] 18.00 | 1.00 10.00 0.00 10.00 0.00 0.00");
        double total50 = 0, base50 = 0, total54 = 0, base54 = 0;
        for (const TRegistro50& l : dm.Tipo50)
            if (l.Numero == c.numero) total50 += l.ValorTotal, base50 += l.BaseICMS;
        for (const TRegistro54& l : dm.Tipo54)
            if (l.Numero == c.numero) total54 += l.ValorTotal - (l.Item > 990 ? 0 : l.Desconto), base54 += l.BaseICMS;
        EXPECT_NEAR(total54, total50, 1e-9);
        EXPECT_NEAR(base54, base50, 1e-9);
    }
}

// Register 54 in the order of the numbers the file writes: a goods invoice
// written under its supplier's own number and a materials invoice of the
// same supplier with the same stored number are two documents, whose lines
// do not mix.
TEST(SintegraNotasEntrada, Registro54PeloNumeroGravado) {
    ModuloSintegra m(
        kCadastros +
        nfEntrCMat({{"NUMERONF", "'889'"}, {"NOP", "'1556'"}, {"TOTALNF", "80"}}) +
        QStringLiteral("INSERT INTO NFENTRIMAT (CODEMPRESA, NUMERONF, CODFORNEC, CODMAT, QUANTIDADE, PRECONF, TOTAL,"
                       " BASEICM, ALIQICM, ALIQIPI, CFOP, CODTRIBUT, TIPOFISC) VALUES ('01', '889', 'SP1', '000123',"
                       " 2, 20, 40, 100, 18, 0, '1556', '000', '0');"
                       "INSERT INTO NFENTRIMAT (CODEMPRESA, NUMERONF, CODFORNEC, CODMAT, QUANTIDADE, PRECONF, TOTAL,"
                       " BASEICM, ALIQICM, ALIQIPI, CFOP, CODTRIBUT, TIPOFISC) VALUES ('01', '889', 'SP1', '000123',"
                       " 1, 40, 40, 100, 18, 0, '1556', '000', '0');") +
        nfEntrC({{"NUMERONF", "'889'"}, {"NUMERONFORIGINAL", "'4551'"}, {"TOTALNF", "200"}, {"BASEICM", "200"},
                 {"TOTALICM", "36"}}) +
        nfEntrI({{"NUMERONF", "'889'"}}) + nfEntrI({{"NUMERONF", "'889'"}, {"ID_ITEM", "2"}, {"CODPROD", "'A3'"}}));
    TOpcoesGeracao o = opcoesDoPeriodo();
    o.ckNfEntrC = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    const ArquivoSintegra a = m.grava();
    QStringList r;
    for (const QString& l : a.doTipo("54")) r << l.mid(21, 6) + " " + l.mid(34, 3) + " " + l.mid(37, 7).trimmed();
    EXPECT_EQ(r, (QStringList{"000889 001 M000123", "000889 002 M000123", "004551 001 A1", "004551 002 A3"}));
}
