// The issued invoices of the period as register lines: one invoice per
// route and per rule that changes a line, gathered by a whole run of the
// data module over a fresh database, and the register rows checked.

#include "base/datas.h"
#include "base/globais.h"
#include "support/modulosintegra.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <map>

namespace {

const QString kBase = QStringLiteral(
    "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO) VALUES ('10', 'São Paulo', 'SP');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, RAZAOSOCIAL, CODCIDADE, ESTADO, USARIPI)"
    " VALUES ('01', 'Loja', '12345678000195', '110042490114', 'Loja Ltda', '10', 'SP', 'N');"
    "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('SP', 18);"
    "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('RJ', 12);"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL)"
    " VALUES (1, '1', '1', 'A', 0);"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL)"
    " VALUES (2, '1', '1', 'A', 1);"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL)"
    " VALUES (3, '0', '0', 'A', 0);"
    "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
    " VALUES ('C1', 'Cliente Um', 'J', '98.765.432/0001-98', '123.456.789.110', 'SP', '10');"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, ALIQICMSREG00) VALUES ('100', 'Parafuso', 'UN', 18);"
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, ALIQICMSREG00) VALUES ('200', 'Porca', 'UN', 12)");

using Campos = std::map<QString, QString>;

QString insere(const QString& tabela, Campos campos, const Campos& muda) {
    for (const auto& [c, v] : muda) campos[c] = v;
    QStringList nomes, valores;
    for (const auto& [c, v] : campos) {
        nomes << c;
        valores << v;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(tabela, nomes.join(", "), valores.join(", "));
}

// An invoice of the branch, series "01" (series 1), of 10/02/2024, customer
// C1, operation 1 (CFOP 5102), total 100 with ICMS 18 on 100; values as SQL.
QString nota(const char* numero, const Campos& muda = {}) {
    return insere(QStringLiteral("NFSAIDC"),
                  {{"CODEMPRESA", "'01'"}, {"NUMNF", QStringLiteral("'%1'").arg(numero)}, {"SERIE", "'01'"},
                   {"MODELO", "'01'"}, {"DT_EMISSAO", "'2024-02-10'"}, {"CODOPER", "1"}, {"CODCLIENTE", "'C1'"},
                   {"NOP", "'5102'"}, {"CANCELADO", "'N'"}, {"TOTALNF", "100"}, {"BASEICM", "100"},
                   {"TOTALICM", "18"}},
                  muda);
}

// An item of product 100: 1 x 100.00, ICMS 18 on the whole value.
QString item(const char* numero, const Campos& muda = {}) {
    return insere(QStringLiteral("NFSAIDI"),
                  {{"CODEMPRESA", "'01'"}, {"NUMNF", QStringLiteral("'%1'").arg(numero)}, {"SERIE", "'01'"},
                   {"CODPROD", "'100'"}, {"CFOP", "'5102'"}, {"QUANTIDADE", "1"}, {"PRECOUNIT", "100"},
                   {"TOTALRATEADO", "100"}, {"ALIQICM", "18"}, {"BASEICM", "100"}, {"CODTRIBUT", "'00'"}},
                  muda);
}

struct Modulo : ModuloSintegra {
    TOpcoesGeracao opcoes = opcoesDoPeriodo();

    explicit Modulo(const QString& dados) : ModuloSintegra(kBase + QLatin1Char(';') + dados) {
        opcoes.ckNfSaidC = true;
    }
    void gera() { ASSERT_TRUE(dm->GeraRegistros(opcoes)); }
};

template <class Tabela>
std::vector<typename Tabela::Linha> linhas(const Tabela& t) {
    return {t.begin(), t.end()};
}

template <class Tabela>
std::vector<typename Tabela::Linha> daNota(const Tabela& t, qint64 numero) {
    std::vector<typename Tabela::Linha> r;
    for (const auto& l : t) {
        if constexpr (requires { l.numnf; }) {
            if (l.numnf == numero) r.push_back(l);
        } else {
            if (l.Numero == numero) r.push_back(l);
        }
    }
    return r;
}

// Restores the company name that a rule depends on.
auto comEmpresa(const QString& nome) {
    const QString antes = NomeEmpresaGeral.get();
    NomeEmpresaGeral.set(nome);
    return qScopeGuard([antes] { NomeEmpresaGeral.set(antes); });
}

}  // namespace

TEST(SintegraNotasSaida, CanceladasPuladasESemItens) {
    Modulo m(
        // Cancelled: a line without values under the header's CFOP.
        nota("000101", {{"CANCELADO", "'S'"}, {"NOP", "'5405/5102'"}}) +
        // Cancelled series D: nothing.
        nota("000102", {{"CANCELADO", "'S'"}, {"SERIE", "'D'"}}) +
        // Cancelled NFC-e: its number widens the day's register 61 range.
        nota("000103", {{"CANCELADO", "'S'"}, {"MODELO", "'65'"}, {"SERIE", "'05'"}}) +
        nota("000104", {{"CANCELADO", "'S'"}, {"MODELO", "'65'"}, {"SERIE", "'05'"}}) +
        // An NFS-e not yet numbered, an NF-e in status I: nothing.
        nota("000105") + "INSERT INTO LOTENFSE (CODEMPRESA, SERIENF, NUMNF) VALUES ('01', '01', '000105');" +
        nota("000106") + "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '000106', '01', 'I');" +
        // A DIFAL complement: no line, but its CFOP is still checked.
        nota("000107", {{"CODOPER", "2"}, {"NOP", "''"}}) +
        // Without items: the header's totals, and item 997.
        nota("000108", {{"TOTALNF", "110"}, {"TOTALIPI", "10"}}) +
        // CFOP 5206: no item 997.
        nota("000109", {{"NOP", "'5206'"}}) +
        // Denied (not cancelled): situation 2, nothing moved.
        nota("000110") +
        "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, STATUSPROC) VALUES ('01', '000110', '01', 'A', '302');" +
        // Substitution tax of the header: register 53.
        nota("000111", {{"BASESUBSTRIB", "140"}, {"TOTALICMSSUBSTRIB", "7.2"}}) +
        // Part of the value without base: other, or exempt for books "0".
        nota("000112", {{"BASEICM", "60"}, {"TOTALICM", "10.8"}}) +
        nota("000113", {{"BASEICM", "60"}, {"TOTALICM", "10.8"}, {"CODOPER", "3"}}) +
        // The series "E" of the file is not gathered.
        nota("000114") +
        "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, SERIEARQUIVOELETRONICO)"
        " VALUES ('01', '000114', '01', 'A', 'E');" +
        // Outside the period, another branch: not read.
        nota("000115", {{"DT_EMISSAO", "'2024-03-01'"}}) + nota("000116", {{"CODEMPRESA", "'02'"}}) +
        // A DIFAL complement with items: no line either.
        nota("000117", {{"CODOPER", "2"}}) + item("000117") +
        // A transport document without items: register 70 from the header.
        nota("000118", {{"MODELO", "'57'"}, {"NOP", "'5353'"}}));
    m.gera();

    const auto c101 = daNota(m->Tipo50, 101);
    ASSERT_EQ(c101.size(), 1u);
    EXPECT_EQ(c101[0].CFOP, "5405");
    EXPECT_EQ(c101[0].Situacao, "S");
    EXPECT_EQ(c101[0].Emitente, "P");
    EXPECT_EQ(c101[0].CNPJ, "98765432000198");
    EXPECT_EQ(c101[0].Inscricao, "123456789110");
    EXPECT_EQ(c101[0].UF, "SP");
    EXPECT_EQ(c101[0].Modelo, "01");
    EXPECT_EQ(c101[0].Serie, "1");
    EXPECT_EQ(c101[0].DataEmissao, QDate(2024, 2, 10));
    EXPECT_DOUBLE_EQ(c101[0].ValorTotal + c101[0].BaseICMS + c101[0].ValorICMS + c101[0].AliqICMS, 0);

    const auto r61 = linhas(m->Tipo61);
    ASSERT_EQ(r61.size(), 1u);
    EXPECT_EQ(r61[0].Modelo, "65");
    EXPECT_EQ(r61[0].Serie, "5");
    EXPECT_EQ(r61[0].SubSerie, "");
    EXPECT_EQ(r61[0].NfInic, 103);
    EXPECT_EQ(r61[0].NfFim, 104);
    EXPECT_DOUBLE_EQ(r61[0].ValorTotal, 0);

    for (qint64 n : {102, 105, 106, 107, 114, 115, 116, 117, 118}) {
        EXPECT_TRUE(daNota(m->Tipo50, n).empty()) << n;
        EXPECT_TRUE(daNota(m->Tipo54, n).empty()) << n;
    }
    EXPECT_TRUE(m->Mensagens().contains(QStringLiteral("Atenção!!!\rO CFOP da nota 000107 está em branco.")));

    const auto c108 = daNota(m->Tipo50, 108);
    ASSERT_EQ(c108.size(), 1u);
    EXPECT_EQ(c108[0].CFOP, "5102");
    EXPECT_DOUBLE_EQ(c108[0].ValorTotal, 110);
    EXPECT_DOUBLE_EQ(c108[0].BaseICMS, 100);
    EXPECT_DOUBLE_EQ(c108[0].ValorICMS, 18);
    EXPECT_DOUBLE_EQ(c108[0].Outras, 10);
    EXPECT_DOUBLE_EQ(c108[0].AliqICMS, 18);  // its ICMS on its base
    EXPECT_EQ(c108[0].Situacao, "N");
    const auto i108 = daNota(m->Tipo54, 108);
    ASSERT_EQ(i108.size(), 1u);
    EXPECT_EQ(i108[0].Item, 997);
    EXPECT_EQ(i108[0].CST, "   ");
    EXPECT_EQ(i108[0].CodProd, "");
    EXPECT_DOUBLE_EQ(i108[0].Quantidade, 1);
    EXPECT_DOUBLE_EQ(i108[0].ValorTotal, 100);  // the value less the IPI
    EXPECT_DOUBLE_EQ(i108[0].BaseICMS, 100);
    EXPECT_DOUBLE_EQ(i108[0].ValorIPI, 10);
    EXPECT_DOUBLE_EQ(i108[0].AliqICMS, 18);
    EXPECT_TRUE(m->Tipo51.Vazia());   // the branch does not use IPI

    EXPECT_EQ(daNota(m->Tipo50, 109).size(), 1u);
    EXPECT_TRUE(daNota(m->Tipo54, 109).empty());
    // Denied: situation 2, and like a cancelled one no values and no items.
    const auto c110 = daNota(m->Tipo50, 110);
    ASSERT_EQ(c110.size(), 1u);
    EXPECT_EQ(c110[0].Situacao, "2");
    EXPECT_DOUBLE_EQ(c110[0].ValorTotal + c110[0].BaseICMS + c110[0].ValorICMS + c110[0].Isenta + c110[0].Outras, 0);
    EXPECT_TRUE(daNota(m->Tipo54, 110).empty());

    const auto st = daNota(m->Tipo53, 111);
    ASSERT_EQ(st.size(), 1u);
    EXPECT_DOUBLE_EQ(st[0].BaseST, 140);
    EXPECT_DOUBLE_EQ(st[0].ValorST, 7.2);
    EXPECT_EQ(st[0].Emitente, "P");
    EXPECT_EQ(st[0].CodAntecipacao, " ");
    EXPECT_EQ(m->Tipo53.Quantidade(), 1);

    EXPECT_DOUBLE_EQ(daNota(m->Tipo50, 112).at(0).Outras, 40);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo50, 112).at(0).Isenta, 0);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo50, 113).at(0).Isenta, 40);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo50, 113).at(0).Outras, 0);

    EXPECT_TRUE(daNota(m->Tipo70, 117).empty());
    const auto cte = daNota(m->Tipo70, 118);
    ASSERT_EQ(cte.size(), 1u);
    EXPECT_EQ(cte[0].CFOP, "5353");
    EXPECT_DOUBLE_EQ(cte[0].ValorTotal, 100);
    EXPECT_DOUBLE_EQ(cte[0].BaseICMS, 100);
    EXPECT_DOUBLE_EQ(cte[0].ValorICMS, 18);
    EXPECT_EQ(cte[0].Inscricao, "123456789110");
    EXPECT_EQ(m->Tipo70.Quantidade(), 1);
}

TEST(SintegraNotasSaida, ParceiroESerie) {
    Modulo m(
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, ESTADOENT, CODCIDADE)"
        " VALUES ('EX', 'Importadora', 'J', '1', '999', 'SP', 'EX', '10');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('PF', 'Pessoa', 'F', '123.456.789-09', '110042490114', 'SP', '10');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('PR', 'Produtor', 'F', '123.456.789-09', 'PR-1234', 'RJ', '99');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('NI', 'Sem Inscrição', 'J', '11.111.111/0001-11', 'NAO INSCRITO', 'SP', '10');" +
        nota("000201", {{"CODCLIENTE", "'EX'"}}) + nota("000202", {{"CODCLIENTE", "'PF'"}}) +
        nota("000203", {{"CODCLIENTE", "'PR'"}}) + nota("000204", {{"CODCLIENTE", "'NI'"}}) +
        // An alternate recipient replaces the customer.
        nota("000205") +
        "INSERT INTO COMPLNF (CODEMPRESA, NUMNF, SERIE, NOME, CGCCPF, INSCEST, ESTADO)"
        " VALUES ('01', '000205', '01', 'Outro', '22.222.222/0001-22', '', 'RJ');" +
        // Series: "U" as the branch sets it, "D" and 9x series.
        nota("000206", {{"SERIE", "'U'"}}) + nota("000207", {{"SERIE", "'91'"}}) +
        nota("000208", {{"SERIE", "'123'"}}) + nota("000209", {{"SERIE", "'003'"}}) +
        nota("000210") +
        "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, SERIEARQUIVOELETRONICO)"
        " VALUES ('01', '000210', '01', 'A', ' 7 ');" +
        "UPDATE FILIAIS SET SERIESINTEGRA = ' X ';");
    m.gera();

    const auto ex = daNota(m->Tipo50, 201).at(0);
    EXPECT_EQ(ex.CNPJ, "00000000000000");
    EXPECT_EQ(ex.Inscricao, "ISENTO");
    EXPECT_EQ(ex.UF, "EX");  // the delivery state wins
    const auto pf = daNota(m->Tipo50, 202).at(0);
    EXPECT_EQ(pf.CNPJ, "12345678909");
    EXPECT_EQ(pf.Inscricao, "ISENTO");   // an individual outside the PR rule
    const auto pr = daNota(m->Tipo50, 203).at(0);
    EXPECT_EQ(pr.Inscricao, "PR1234");
    EXPECT_EQ(pr.UF, "RJ");
    EXPECT_EQ(daNota(m->Tipo50, 204).at(0).Inscricao, "ISENTO");
    const auto outro = daNota(m->Tipo50, 205).at(0);
    EXPECT_EQ(outro.CNPJ, "22222222000122");
    EXPECT_EQ(outro.Inscricao, "ISENTO");
    EXPECT_EQ(outro.UF, "RJ");
    EXPECT_TRUE(m->Mensagens().contains(QStringLiteral("Cidade do cliente Produtor não foi encontrada.")));
    // The header route keeps the header's CFOP whatever the partner's state.
    EXPECT_EQ(pr.CFOP, "5102");

    EXPECT_EQ(daNota(m->Tipo50, 206).at(0).Serie, "X");
    EXPECT_EQ(daNota(m->Tipo50, 207).at(0).Serie, "901");
    EXPECT_EQ(daNota(m->Tipo50, 208).at(0).Serie, "123");
    EXPECT_EQ(daNota(m->Tipo50, 209).at(0).Serie, "3");
    EXPECT_EQ(daNota(m->Tipo50, 210).at(0).Serie, "7");
}

TEST(SintegraNotasSaida, SerieUEmBranco) {
    Modulo m(nota("000301", {{"SERIE", "'U'"}}));
    m.opcoes.SerieUEmBranco = true;
    m.gera();
    EXPECT_EQ(daNota(m->Tipo50, 301).at(0).Serie, " ");
}

TEST(SintegraNotasSaida, DocumentosAoConsumidor) {
    Modulo m(
        // Series D with items: register 61 (model 02) and 61R per product.
        nota("000401", {{"SERIE", "'D'"}, {"TOTALNF", "150"}, {"BASEICM", "100"}}) +
        item("000401", {{"SERIE", "'D'"}}) +
        item("000401", {{"SERIE", "'D'"}, {"CODPROD", "'200'"}, {"PRECOUNIT", "50"}, {"TOTALRATEADO", "50"},
                        {"ALIQICM", "0"}, {"BASEICM", "0"}}) +
        nota("000402", {{"SERIE", "'D'"}, {"TOTALNF", "100"}}) + item("000402", {{"SERIE", "'D'"}}) +
        // NFC-e of series 5, authorised: model 65.
        nota("000403", {{"MODELO", "'65'"}, {"SERIE", "'05'"}}) + item("000403", {{"SERIE", "'05'"}}) +
        "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '000403', '05', 'A');" +
        // The same, not authorised: nothing.
        nota("000404", {{"MODELO", "'65'"}, {"SERIE", "'05'"}}) + item("000404", {{"SERIE", "'05'"}}) +
        "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '000404', '05', 'T');" +
        // An NFC-e of series 1 takes the item route: register 50 only.
        nota("000405", {{"MODELO", "'65'"}}) + item("000405"));
    m.gera();

    const auto r61 = linhas(m->Tipo61);
    ASSERT_EQ(r61.size(), 2u);
    const TRegistro61& d = r61[0];
    EXPECT_EQ(d.Modelo, "02");
    EXPECT_EQ(d.Serie, "D");
    EXPECT_EQ(d.SubSerie, "");
    EXPECT_EQ(d.NfInic, 401);
    EXPECT_EQ(d.NfFim, 402);
    EXPECT_DOUBLE_EQ(d.ValorTotal, 250);
    EXPECT_DOUBLE_EQ(d.BaseICMS, 200);
    EXPECT_DOUBLE_EQ(d.ValorICMS, 36);
    EXPECT_DOUBLE_EQ(d.Outras, 50);
    const TRegistro61& nfce = r61[1];
    EXPECT_EQ(nfce.Modelo, "65");
    EXPECT_EQ(nfce.Serie, "5");
    EXPECT_EQ(nfce.NfInic, 403);
    EXPECT_EQ(nfce.NfFim, 403);

    // 61R per month, product and rate: product 100 of 401, 402 and 403.
    const auto r61r = linhas(m->Tipo61R);
    ASSERT_EQ(r61r.size(), 2u);
    EXPECT_EQ(r61r[0].MesAno, "022024");
    EXPECT_EQ(r61r[0].CodProd, "100");
    EXPECT_DOUBLE_EQ(r61r[0].AliqICMS, 18);
    EXPECT_DOUBLE_EQ(r61r[0].ValorBruto, 300);
    EXPECT_DOUBLE_EQ(r61r[0].BaseICMS, 300);
    EXPECT_DOUBLE_EQ(r61r[0].Quantidade, 3);
    EXPECT_EQ(r61r[1].CodProd, "200");
    EXPECT_DOUBLE_EQ(r61r[1].AliqICMS, 0);
    EXPECT_DOUBLE_EQ(r61r[1].BaseICMS, 0);
    EXPECT_DOUBLE_EQ(r61r[1].ValorBruto, 50);

    EXPECT_TRUE(daNota(m->Tipo50, 401).empty());
    EXPECT_TRUE(daNota(m->Tipo50, 404).empty());
    EXPECT_EQ(daNota(m->Tipo50, 405).size(), 1u);
    EXPECT_TRUE(daNota(m->Tipo54, 405).empty());
    EXPECT_TRUE(daNota(m->Tipo70, 405).empty());
    // The products of the items in register 75.
    EXPECT_EQ(m->Tipo75.Quantidade(), 2);
}

TEST(SintegraNotasSaida, FreteSeguroDespesasECupomFiscal) {
    Modulo m(
        "INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL, FRETEINCIDEICMS)"
        " VALUES (4, '1', '1', 'A', 0, 'S');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('RJ', 'Cliente RJ', 'J', '33333333000133', '12345', 'RJ', '10');"
        "INSERT INTO PARALIV (VLRCONTABILNFIMPORTADAECF) VALUES ('S');" +
        // Freight 10 without ICMS: item 991; insurance 5: item 992; other 3: 999.
        nota("000501", {{"FRETE", "10"}, {"SEGURO", "5"}, {"OUTRASDESPESAS", "3"}}) +
        // Freight bearing ICMS by the customer's state (12%).
        nota("000502", {{"FRETE", "10"}, {"CODOPER", "4"}, {"CODCLIENTE", "'RJ'"}, {"NOP", "'6102'"}}) +
        // Other charges of a series D invoice make no 999 line.
        nota("000503", {{"SERIE", "'D'"}, {"OUTRASDESPESAS", "3"}}) +
        // A note for a sale already on a fiscal printer, with items: one line.
        nota("000504", {{"TOTALNF", "80"}, {"CODPEDIDO", "'P1'"}, {"FRETE", "10"}}) + item("000504") +
        "INSERT INTO PEDIDOC (CODEMPRESA, CODPEDIDO, TIPOPEDIDO, CODCLIENTE, TIPOPEDIDOIMPORTADO,"
        " CODPEDIDOIMPORTADO) VALUES ('01', 'P1', '51', 'C1', '56', 'X9');" +
        // ... found through the invoice's orders when it has none of its own.
        nota("000505", {{"TOTALNF", "70"}, {"CODOPER", "4"}, {"FRETE", "10"}}) +
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000505', '01', 'X', '56');");
    m.gera();

    auto item54 = [&](qint64 numero, qint64 item) -> const TRegistro54* {
        for (const TRegistro54& l : m->Tipo54)
            if (l.Numero == numero && l.Item == item) return &l;
        return nullptr;
    };
    ASSERT_NE(item54(501, 991), nullptr);
    EXPECT_DOUBLE_EQ(item54(501, 991)->ValorTotal, 10);
    EXPECT_EQ(item54(501, 991)->CST, "   ");  // layout 3
    EXPECT_DOUBLE_EQ(item54(501, 992)->ValorTotal, 5);
    EXPECT_DOUBLE_EQ(item54(501, 999)->ValorTotal, 3);
    EXPECT_EQ(item54(501, 999)->CFOP, "5102");
    EXPECT_EQ(daNota(m->Tipo50, 501).size(), 1u);

    // The freight's ICMS as a line of its own rate (12% comes before the
    // header's 18%).
    const auto f = daNota(m->Tipo50, 502);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_DOUBLE_EQ(f[0].AliqICMS, 12);
    EXPECT_DOUBLE_EQ(f[0].ValorTotal, 0);
    EXPECT_DOUBLE_EQ(f[0].BaseICMS, 10);
    EXPECT_DOUBLE_EQ(f[0].ValorICMS, 1.2);
    EXPECT_DOUBLE_EQ(f[1].AliqICMS, 18);
    ASSERT_NE(item54(502, 991), nullptr);

    EXPECT_EQ(item54(503, 999), nullptr);

    const auto ecf = daNota(m->Tipo50, 504);
    ASSERT_EQ(ecf.size(), 1u);
    EXPECT_DOUBLE_EQ(ecf[0].ValorTotal, 80);
    EXPECT_DOUBLE_EQ(ecf[0].BaseICMS + ecf[0].ValorICMS + ecf[0].Isenta + ecf[0].Outras, 0);
    EXPECT_TRUE(daNota(m->Tipo54, 504).empty());

    // Without items: the header's line with no values; the freight makes no
    // item line, and its ICMS line goes under 5929 with no values.
    const auto ecf2 = daNota(m->Tipo50, 505);
    ASSERT_EQ(ecf2.size(), 2u);
    EXPECT_DOUBLE_EQ(ecf2[0].ValorTotal, 0);
    EXPECT_EQ(ecf2[1].CFOP, "5929");
    EXPECT_DOUBLE_EQ(ecf2[1].BaseICMS, 0);
    EXPECT_TRUE(daNota(m->Tipo54, 505).empty());
}

TEST(SintegraNotasSaida, CupomFiscalSemValorContabil) {
    Modulo m(nota("000601", {{"CODPEDIDO", "''"}}) + item("000601") +
             "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '000601', '01', 'X', '56');");
    m.gera();
    const auto l = daNota(m->Tipo50, 601);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].ValorTotal, 0);
}

TEST(SintegraNotasSaida, ValoresDosItens) {
    Modulo m(
        "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('40', '0');"
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIBSAIDA) VALUES ('300', 'Óleo', 'S');" +
        // Base 100 at 18: ICMS computed when the item has none.
        nota("000701") + item("000701") +
        // A rate of 0 with an exempt tax code: all exempt.
        nota("000702") + item("000702", {{"ALIQICM", "0"}, {"CODTRIBUT", "'40'"}}) +
        // A discount keeps its full base while the discount does not reduce it.
        nota("000703", {{"TOTALNF", "90"}}) + item("000703", {{"TOTDESCITEM", "10"}}) +
        // Substitution tax from the percentages of the item.
        nota("000704", {{"TOTALNF", "125.2"}, {"TOTALICMSSUBSTRIB", "50"}}) +
        item("000704", {{"PERCBASESUBSTRIBSAIDA", "140"}, {"PERCICMSSUBSTRIBSAIDA", "18"}}) +
        // The item's own CFOP, a warning when it is none of the header's.
        nota("000705", {{"NOP", "'5102/5405'"}}) + item("000705", {{"CFOP", "'5405'"}}) +
        item("000705", {{"CFOP", "'5949'"}, {"CODPROD", "'200'"}}) +
        // A model 57 document: one register 70 line, the first item's.
        nota("000706", {{"MODELO", "'57'"}, {"NOP", "'5353'"}}) + item("000706", {{"CFOP", "'5353'"}}) +
        item("000706", {{"CFOP", "'5353'"}, {"PRECOUNIT", "40"}, {"TOTALRATEADO", "40"}}) +
        // A product missing from the table: P00001.
        nota("000707") + item("000707", {{"CODPROD", "'999'"}}) +
        "INSERT INTO PARAFAT (AVISARNOPERRO) VALUES ('S');"
        "INSERT INTO PARANF (DESCABATEICMS) VALUES ('N');");
    m.gera();

    const auto a = daNota(m->Tipo50, 701).at(0);
    EXPECT_DOUBLE_EQ(a.ValorTotal, 100);
    EXPECT_DOUBLE_EQ(a.BaseICMS, 100);
    EXPECT_DOUBLE_EQ(a.ValorICMS, 18);
    EXPECT_DOUBLE_EQ(a.AliqICMS, 18);
    EXPECT_DOUBLE_EQ(a.Outras, 0);
    const auto i701 = daNota(m->Tipo54, 701).at(0);
    EXPECT_EQ(i701.Item, 1);
    EXPECT_EQ(i701.CodProd, "100");
    EXPECT_EQ(i701.CST, "000");  // the tax code zero-filled to 3
    EXPECT_DOUBLE_EQ(i701.ValorTotal, 100);
    EXPECT_DOUBLE_EQ(i701.BaseICMS, 100);
    EXPECT_DOUBLE_EQ(i701.AliqICMS, 18);

    const auto isento = daNota(m->Tipo50, 702).at(0);
    EXPECT_DOUBLE_EQ(isento.Isenta, 100);
    EXPECT_DOUBLE_EQ(isento.Outras, 0);
    EXPECT_DOUBLE_EQ(isento.AliqICMS, 0);

    const auto desconto = daNota(m->Tipo50, 703).at(0);
    EXPECT_DOUBLE_EQ(desconto.ValorTotal, 90);
    EXPECT_DOUBLE_EQ(desconto.BaseICMS, 100);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo54, 703).at(0).Desconto, 10);

    const auto st = daNota(m->Tipo53, 704);
    ASSERT_EQ(st.size(), 1u);
    EXPECT_DOUBLE_EQ(st[0].BaseST, 140);
    EXPECT_DOUBLE_EQ(st[0].ValorST, 25.2);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo50, 704).at(0).ValorTotal, 125.2);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo54, 704).at(0).BaseST, 140);

    const auto cfops = daNota(m->Tipo50, 705);
    ASSERT_EQ(cfops.size(), 2u);
    EXPECT_EQ(cfops[0].CFOP, "5405");
    EXPECT_EQ(cfops[1].CFOP, "5949");
    EXPECT_TRUE(m->Mensagens().contains(
        QStringLiteral("Nota Fiscal 000705, Serie 1 com natureza de operação dos itens diferente do cabeçalho")));

    EXPECT_TRUE(daNota(m->Tipo50, 706).empty());
    EXPECT_TRUE(daNota(m->Tipo54, 706).empty());
    const auto cte = daNota(m->Tipo70, 706);
    ASSERT_EQ(cte.size(), 1u);
    EXPECT_DOUBLE_EQ(cte[0].ValorTotal, 100);
    EXPECT_EQ(cte[0].Modelo, "57");
    EXPECT_EQ(cte[0].SubSerie, "  ");
    EXPECT_EQ(cte[0].ciffob, "1");
    EXPECT_EQ(cte[0].Situacao, "N");
    EXPECT_EQ(cte[0].DataEntrada, QDate(2024, 2, 10));

    EXPECT_EQ(daNota(m->Tipo54, 707).at(0).CodProd, "P00001");
    EXPECT_TRUE(m->Mensagens().contains(
        QStringLiteral("Produto 999 Não Encontrado !!!\rSera gerado como PRODUTO AVULSO")));
}

TEST(SintegraNotasSaida, RegrasPorEmpresaELivrosSemICMS) {
    const auto empresa = comEmpresa(QStringLiteral("GARVULON COMBUSTIVEIS"));
    Modulo m(
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, SUBSTRIBSAIDA) VALUES ('300', 'Óleo', 'S');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL)"
        " VALUES (5, '3', '1', 'A', 0);" +
        // A product under ST of GARVULON: rate 0, no base.
        nota("000801") + item("000801", {{"CODPROD", "'300'"}}) +
        // Books "3": the base goes to other.
        nota("000802", {{"CODOPER", "5"}}) + item("000802"));
    m.gera();
    const auto st = daNota(m->Tipo50, 801).at(0);
    EXPECT_DOUBLE_EQ(st.AliqICMS, 0);
    EXPECT_DOUBLE_EQ(st.BaseICMS, 0);
    EXPECT_DOUBLE_EQ(st.ValorICMS, 0);
    EXPECT_DOUBLE_EQ(st.Outras, 100);
    const auto livros3 = daNota(m->Tipo50, 802).at(0);
    EXPECT_DOUBLE_EQ(livros3.BaseICMS, 0);
    EXPECT_DOUBLE_EQ(livros3.ValorICMS, 0);
    EXPECT_DOUBLE_EQ(livros3.Outras, 100);
}

TEST(SintegraNotasSaida, FilialNaBahiaComIPI) {
    Modulo m(
        "UPDATE FILIAIS SET ESTADO = 'BA', USARIPI = 'S';"
        "INSERT INTO ESTADOS (ESTADO, ALIQICM) VALUES ('BA', 18);" +
        // 100 of goods with IPI 10 and ST 20 and a base of 50: other = 80 less ST and IPI.
        nota("000901", {{"TOTALNF", "130"}, {"TOTALIPI", "10"}, {"BASEIPI", "100"}}) +
        item("000901", {{"BASEICM", "50"}, {"VALORIPI", "10"}, {"ALIQIPI", "10"}, {"VLRICMSST", "20"},
                        {"VLRBASEICMSST", "120"}}));
    m.gera();
    const auto l = daNota(m->Tipo50, 901).at(0);
    EXPECT_DOUBLE_EQ(l.ValorTotal, 130);
    EXPECT_DOUBLE_EQ(l.BaseICMS, 50);
    EXPECT_DOUBLE_EQ(l.Outras, 50);  // 80 - 20 - 10
    const auto ipi = daNota(m->Tipo51, 901);
    ASSERT_EQ(ipi.size(), 1u);
    EXPECT_DOUBLE_EQ(ipi[0].ValorTotal, 130);
    EXPECT_DOUBLE_EQ(ipi[0].ValorIPI, 10);
    EXPECT_DOUBLE_EQ(ipi[0].Outras, 20);  // the ST bears no IPI
    EXPECT_DOUBLE_EQ(ipi[0].BaseIPI, 100);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo54, 901).at(0).ValorIPI, 10);
}

TEST(SintegraNotasSaida, AjusteDeCentavosNoUltimoItem) {
    // Three items of 33.333 under three CFOPs, so that each shows its own
    // accounting value.
    QString dados = nota("001001", {{"NOP", "'5102/5405'"}, {"NOP2", "'5949'"}});
    for (const char* cfop : {"'5102'", "'5405'", "'5949'"})
        dados += item("001001", {{"CFOP", cfop}, {"PRECOUNIT", "33.333"}, {"TOTALRATEADO", "33.333"}});
    {
        Modulo m(dados);
        m.opcoes.AjustaCentavos = true;
        m.gera();
        const auto l = daNota(m->Tipo50, 1001);
        ASSERT_EQ(l.size(), 3u);
        EXPECT_DOUBLE_EQ(l[0].ValorTotal, 33.33);
        EXPECT_DOUBLE_EQ(l[1].ValorTotal, 33.33);
        EXPECT_DOUBLE_EQ(l[2].ValorTotal, 33.34);
    }
    // The branch without IPI adjusts even without the option.
    Modulo m(dados);
    m.gera();
    EXPECT_DOUBLE_EQ(daNota(m->Tipo50, 1001).at(2).ValorTotal, 33.34);
}

TEST(SintegraNotasSaida, GamESapi) {
    Modulo m(
        "INSERT INTO TANQUES (CODTANQUE, CODPROD, CODTABSEF) VALUES ('T1', '100', '12345');" +
        nota("001101", {{"TOTALNF", "150"}}) + item("001101") +
        item("001101", {{"CODPROD", "'200'"}, {"PRECOUNIT", "50"}, {"TOTALRATEADO", "50"}}));
    m.opcoes.GeraGAM = true;
    m.opcoes.GeraSAPI = true;
    m.gera();
    const auto c = linhas(m->Tipo88CGam);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].CodProd, "100");
    EXPECT_EQ(c[0].Item, 1);
    EXPECT_DOUBLE_EQ(c[0].IcmsStRepassar, 12);
    EXPECT_DOUBLE_EQ(c[0].BaseST, 100);
    EXPECT_EQ(c[0].SubSerie, "  ");
    const auto d = linhas(m->Tipo88DGam);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].Modelo, "01");
    EXPECT_EQ(d[0].DataEntrada, QDate(2024, 2, 10));
    const auto e = linhas(m->Tipo88EGam);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].CodSef, "12345");
    EXPECT_EQ(e[1].CodProd, "200");
    EXPECT_EQ(e[1].CodSef, "00000");
    EXPECT_EQ(e[1].CNPJ, "12345678000195");
    // The GAM code makes the net value the ST base of register 53 and 54.
    EXPECT_DOUBLE_EQ(daNota(m->Tipo53, 1101).at(0).BaseST, 100);

    const auto sp = linhas(m->Tipo88SP03);
    ASSERT_EQ(sp.size(), 2u);   // per rate of the product
    EXPECT_EQ(sp[0].Emitente, "P");
    EXPECT_DOUBLE_EQ(sp[0].AliqInterna, 12);
    EXPECT_DOUBLE_EQ(sp[0].ValorTotal, 50);
    EXPECT_DOUBLE_EQ(sp[1].AliqInterna, 18);
    EXPECT_DOUBLE_EQ(sp[1].BaseICMS, 100);
    EXPECT_DOUBLE_EQ(sp[1].AliqICMS, 18);
}

TEST(SintegraNotasSaida, ImportacaoComBaseDaDeclaracao) {
    Modulo m(
        "INSERT INTO PARANF (CALCBASEICMSIMPORTACAO) VALUES (1);"
        "UPDATE FILIAIS SET USARIPI = 'S';"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL)"
        " VALUES (6, '1', '1', 'A', 0);" +
        // 10 x 10.00 with an import tax of 50 (5 a unit), IPI 10%, ICMS 18%.
        nota("001201", {{"NOP", "'3102'"}, {"CODOPER", "6"}, {"TOTALNF", "201.22"}, {"TOTALIPI", "15"}}) +
        item("001201", {{"CFOP", "'3102'"}, {"QUANTIDADE", "10"}, {"PRECOUNIT", "10"}, {"ALIQIPI", "10"}}) +
        "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, NRODOCIMP) VALUES ('01', '001201', '01', 'A', 'DI1');"
        "INSERT INTO COMPLNFEI (CODEMPRESA, NUMNF, SERIE, CODPROD, VLRII) VALUES ('01', '001201', '01', '100', 50);" +
        // Divisions the import rules leave open: a quantity of 0 with an
        // import tax, and items whose shares sum to 0.
        nota("001202", {{"NOP", "'3102'"}, {"CODOPER", "6"}, {"SEGURO", "10"}}) +
        item("001202", {{"CFOP", "'3102'"}, {"QUANTIDADE", "0"}, {"TOTALRATEADO", "0"}, {"ALIQIPI", "10"}}) +
        "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '001202', '01', 'A');"
        "INSERT INTO COMPLNFEI (CODEMPRESA, NUMNF, SERIE, CODPROD, VLRII) VALUES ('01', '001202', '01', '100', 50);" +
        // An ICMS rate of 100 cannot gross the base up.
        nota("001203", {{"NOP", "'3102'"}, {"CODOPER", "6"}}) +
        item("001203", {{"CFOP", "'3102'"}, {"ALIQICM", "100"}}));
    m.gera();

    const auto l = daNota(m->Tipo50, 1201);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].CFOP, "3102");
    EXPECT_DOUBLE_EQ(l[0].BaseICMS, 201.22);  // (150 + 15) / 0.82
    EXPECT_DOUBLE_EQ(l[0].ValorICMS, 36.22);
    EXPECT_DOUBLE_EQ(l[0].ValorTotal, 201.22);  // 100 + IPI 15 + ICMS 36.22 + import tax 50
    const auto ipi = daNota(m->Tipo51, 1201);
    ASSERT_EQ(ipi.size(), 1u);
    EXPECT_DOUBLE_EQ(ipi[0].ValorIPI, 15);
    EXPECT_DOUBLE_EQ(ipi[0].BaseIPI, 150);
    EXPECT_DOUBLE_EQ(ipi[0].Outras, 36.22);  // V - IPI base - IPI

    ASSERT_EQ(daNota(m->Tipo50, 1202).size(), 1u);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo50, 1202).at(0).BaseICMS, 0);
    ASSERT_EQ(daNota(m->Tipo50, 1203).size(), 1u);
    EXPECT_DOUBLE_EQ(daNota(m->Tipo50, 1203).at(0).BaseICMS, 0);
}

TEST(SintegraNotasSaida, NotaRepetidaPelasJuncoesContaUmaVez) {
    Modulo m(nota("001301") + item("001301") +
             // Complements the suite should keep once, kept twice.
             "INSERT INTO PARANFE (CODEMPRESA, TIPOAMBIENTE) VALUES ('01', 1);"
             "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '001301', '01', 'A');"
             "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '001301', '01', 'A');"
             "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '001301', '01', 'A');"
             "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '001301', '01', 'A');"
             "INSERT INTO LOTENFSE (CODEMPRESA, SERIENF, NUMNF, NUMERONFSE) VALUES ('01', '01', '001301', '1');"
             "INSERT INTO LOTENFSE (CODEMPRESA, SERIENF, NUMNF, NUMERONFSE) VALUES ('01', '01', '001301', '2');"
             "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('00', '1');");
    m.gera();
    const auto l = daNota(m->Tipo50, 1301);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].ValorTotal, 100);
    EXPECT_EQ(l[0].Modelo, "55");
    EXPECT_EQ(daNota(m->Tipo54, 1301).size(), 1u);
}

TEST(SintegraNotasSaida, ComplementoRepetidoValeOPrimeiroEADenegacaoDeQualquerUm) {
    // Two NF-e complements of one invoice: the first gives the status and
    // the file's series, any of them denies it.
    Modulo m(nota("001311") + item("001311") +
             "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, SERIEARQUIVOELETRONICO)"
             " VALUES ('01', '001311', '01', 'A', '7');"
             "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, SERIEARQUIVOELETRONICO)"
             " VALUES ('01', '001311', '01', 'I', 'E');" +
             nota("001312") + item("001312") +
             "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS) VALUES ('01', '001312', '01', 'A');"
             "INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, STATUS, STATUSPROC) VALUES ('01', '001312', '01', 'A', '205');"
             "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS) VALUES ('00', '1');");
    m.gera();
    const auto l311 = daNota(m->Tipo50, 1311);
    ASSERT_EQ(l311.size(), 1u);
    EXPECT_EQ(l311[0].Serie, "7");
    EXPECT_EQ(l311[0].Situacao, "N");
    const auto l312 = daNota(m->Tipo50, 1312);
    ASSERT_EQ(l312.size(), 1u);
    EXPECT_EQ(l312[0].Situacao, "2");
    EXPECT_TRUE(daNota(m->Tipo54, 1312).empty());
}

TEST(SintegraNotasSaida, NumeroQueNaoESoDeAlgarismosParaAGeracao) {
    Modulo m(nota("000001") + nota("12A4"));
    try {
        (void)m->GeraRegistros(m.opcoes);
        FAIL() << "sem erro";
    } catch (const ErroConversao& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("A nota fiscal de saída \"12A4\", série 01, de 10/02/2024, tem um número "
                                               "que não é só de algarismos e não pode ser gravada no arquivo. Corrija "
                                               "o número da nota e gere o arquivo de novo."));
    }
    EXPECT_FALSE(m->EmExecucao());
}

TEST(SintegraNotasSaida, ItensGuardadosComASerieComoEstaNaNota) {
    // The invoice and its items under the series as typed ("1"): the items
    // are found and share the invoice's charges.
    Modulo m(nota("001401", {{"SERIE", "'1'"}, {"SEGURO", "10"}, {"TOTALNF", "160"}}) +
             item("001401", {{"SERIE", "'1'"}}) +
             item("001401", {{"SERIE", "'1'"}, {"CODPROD", "'200'"}, {"PRECOUNIT", "50"}, {"TOTALRATEADO", "50"}}));
    m.gera();
    const auto l = daNota(m->Tipo50, 1401);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_DOUBLE_EQ(l[0].ValorTotal, 160);          // the insurance once, not once per item
    EXPECT_EQ(daNota(m->Tipo54, 1401).size(), 3u);   // two items and the insurance
}

// The register 54 lines of an invoice, with the substitution tax of its
// register 53, add up to its register 50 total (an item's value less its
// discount plus its IPI, the amount of items 991 to 999), within a cent a
// line, and hold its base: an invoice without items takes its charges and
// its substitution tax off its item 997; the freight whose ICMS goes at the
// customer's state's rate carries that base in its item 991.
TEST(SintegraNotasSaida, LinhasDoRegistro54SomamATotalEABaseDoRegistro50) {
    Modulo m(
        "INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL, FRETEINCIDEICMS)"
        " VALUES (4, '1', '1', 'A', 0, 'S');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('RJ', 'Cliente RJ', 'J', '33333333000133', '12345', 'RJ', '10');" +
        // Without items: goods 100, freight 10, insurance 5, other charges 3.
        nota("001501", {{"TOTALNF", "118"}, {"FRETE", "10"}, {"SEGURO", "5"}, {"OUTRASDESPESAS", "3"}}) +
        // The same with IPI 10.
        nota("001502", {{"TOTALNF", "128"}, {"TOTALIPI", "10"}, {"FRETE", "10"}, {"SEGURO", "5"},
                        {"OUTRASDESPESAS", "3"}}) +
        // Without items, to Rio de Janeiro, the freight taxed at 12%.
        nota("001503", {{"TOTALNF", "110"}, {"TOTALICM", "12"}, {"FRETE", "10"}, {"CODOPER", "4"},
                        {"CODCLIENTE", "'RJ'"}, {"NOP", "'6102'"}}) +
        // With an item, the same freight.
        nota("001504", {{"TOTALNF", "110"}, {"TOTALICM", "12"}, {"FRETE", "10"}, {"CODOPER", "4"},
                        {"CODCLIENTE", "'RJ'"}, {"NOP", "'6102'"}, {"TIPOFRETE", "'0'"}}) +
        item("001504", {{"CFOP", "'6102'"}, {"ALIQICM", "12"}, {"VLRRATEIOFRETE", "10"}}) +
        // Two items of a third each of 100.00, the freight on the invoice.
        nota("001505", {{"TOTALNF", "110"}, {"FRETE", "10"}}) +
        item("001505", {{"PRECOUNIT", "33.333"}, {"TOTALRATEADO", "33.333"}, {"VLRRATEIOFRETE", "3.33"}}) +
        item("001505", {{"CODPROD", "'200'"}, {"PRECOUNIT", "66.667"}, {"TOTALRATEADO", "66.667"},
                        {"VLRRATEIOFRETE", "6.67"}}) +
        // Without items, with substitution tax 7.20 (register 53) and freight.
        nota("001506", {{"TOTALNF", "117.2"}, {"FRETE", "10"}, {"BASESUBSTRIB", "140"},
                        {"TOTALICMSSUBSTRIB", "7.2"}}));
    m.gera();

    struct Caso {
        qint64 numero;
        double total, base;
    };
    const Caso casos[] = {{1501, 118, 100}, {1502, 128, 100}, {1503, 110, 110},
                          {1504, 110, 110}, {1505, 110, 100}, {1506, 117.2, 100}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        double total50 = 0, base50 = 0, total54 = 0, base54 = 0;
        for (const TRegistro50& l : daNota(m->Tipo50, c.numero)) {
            total50 += l.ValorTotal;
            base50 += l.BaseICMS;
        }
        const auto itens = daNota(m->Tipo54, c.numero);
        for (const TRegistro54& l : itens) {
            total54 += l.ValorTotal - (l.Item > 990 ? 0 : l.Desconto) + l.ValorIPI;
            base54 += l.BaseICMS;
        }
        // The substitution tax is in register 53, not in the items.
        for (const TRegistro53& l : daNota(m->Tipo53, c.numero)) total54 += l.ValorST;
        EXPECT_NEAR(total50, c.total, 0.001);
        EXPECT_NEAR(base50, c.base, 0.001);
        EXPECT_NEAR(total54, total50, 0.01 * static_cast<double>(itens.size()) + 1e-9);
        EXPECT_NEAR(base54, base50, 0.01 * static_cast<double>(itens.size()) + 1e-9);
    }
    auto item54 = [&](qint64 numero, qint64 item) {
        for (const TRegistro54& l : m->Tipo54)
            if (l.Numero == numero && l.Item == item) return l;
        return TRegistro54{};
    };
    EXPECT_DOUBLE_EQ(item54(1501, 997).ValorTotal, 100);
    EXPECT_DOUBLE_EQ(item54(1502, 997).ValorTotal, 100);
    EXPECT_DOUBLE_EQ(item54(1502, 997).ValorIPI, 10);
    EXPECT_DOUBLE_EQ(item54(1503, 991).BaseICMS, 10);
    EXPECT_DOUBLE_EQ(item54(1503, 991).AliqICMS, 12);
    EXPECT_DOUBLE_EQ(item54(1504, 991).BaseICMS, 10);
    EXPECT_DOUBLE_EQ(item54(1506, 997).ValorTotal, 100);
    EXPECT_DOUBLE_EQ(item54(1506, 997).BaseST, 140);
}

// An invoice kept under the series "1" (not "01"): the customer state's
// rule on discounts and the fiscal-printer order are its own, and its items
// are read once. The rule is the state's of the invoice's own customer
// (ESTADOS.DESCABATEICMS = 1 takes the discount off the base), whatever
// form of the series the invoice keeps.
TEST(SintegraNotasSaida, SerieUmComoANotaGuarda) {
    Modulo m(
        "INSERT INTO ESTADOS (ESTADO, ALIQICM, DESCABATEICMS) VALUES ('PR', 12, 1);"
        "UPDATE ESTADOS SET DESCABATEICMS = 1 WHERE ESTADO = 'RJ';"
        "UPDATE ESTADOS SET DESCABATEICMS = 0 WHERE ESTADO = 'SP';"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('PR', 'Cliente PR', 'J', '44444444000144', '1234', 'PR', '10');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('RJ', 'Cliente RJ', 'J', '33333333000133', '12345', 'RJ', '10');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('BA', 'Cliente BA', 'J', '55555555000155', '6789', 'BA', '10');" +
        // A discount of 10 on an item of 100: base 90 where the state takes
        // the discount off, else 100.
        nota("001601", {{"SERIE", "'1'"}, {"TOTALNF", "90"}, {"CODCLIENTE", "'PR'"}, {"NOP", "'6102'"}}) +
        item("001601", {{"SERIE", "'1'"}, {"CFOP", "'6102'"}, {"ALIQICM", "12"}, {"TOTDESCITEM", "10"}}) +
        nota("001603", {{"SERIE", "'1'"}, {"TOTALNF", "90"}, {"CODCLIENTE", "'RJ'"}, {"NOP", "'6102'"}}) +
        item("001603", {{"SERIE", "'1'"}, {"CFOP", "'6102'"}, {"ALIQICM", "12"}, {"TOTDESCITEM", "10"}}) +
        nota("001606", {{"TOTALNF", "90"}}) + item("001606", {{"TOTDESCITEM", "10"}}) +
        nota("001604", {{"TOTALNF", "90"}, {"CODCLIENTE", "'RJ'"}, {"NOP", "'6102'"}}) +
        item("001604", {{"CFOP", "'6102'"}, {"ALIQICM", "12"}, {"TOTDESCITEM", "10"}}) +
        // A state without its row: no such rule.
        nota("001605", {{"TOTALNF", "90"}, {"CODCLIENTE", "'BA'"}, {"NOP", "'6102'"}}) +
        item("001605", {{"CFOP", "'6102'"}, {"ALIQICM", "12"}, {"TOTDESCITEM", "10"}}) +
        // A note for a sale already on a fiscal printer, through its order.
        nota("001602", {{"SERIE", "'1'"}}) + item("001602", {{"SERIE", "'1'"}}) +
        "INSERT INTO NFEPEDI (CODEMPRESA, NUMNF, SERIE, CODPEDIDO, TIPOPEDIDO) VALUES ('01', '001602', '1', 'X', '56');");
    m.gera();
    struct Caso {
        qint64 numero;   // series "1": 1601, 1603; "01": the others
        double base, icms;
    };
    const Caso casos[] = {{1601, 90, 10.8}, {1603, 90, 10.8}, {1604, 90, 10.8}, {1605, 100, 12}, {1606, 100, 18}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        const auto linhas = daNota(m->Tipo50, c.numero);
        ASSERT_EQ(linhas.size(), 1u);
        EXPECT_DOUBLE_EQ(linhas[0].BaseICMS, c.base);
        EXPECT_DOUBLE_EQ(linhas[0].ValorICMS, c.icms);
    }
    const auto cupom = daNota(m->Tipo50, 1602);
    ASSERT_EQ(cupom.size(), 1u);
    EXPECT_DOUBLE_EQ(cupom[0].ValorTotal + cupom[0].BaseICMS + cupom[0].ValorICMS, 0);
    EXPECT_TRUE(daNota(m->Tipo54, 1602).empty());
}

// With "Converter qtde. NF p/unidade padrão" an item goes in the product's
// standard unit: 12 units of a box of 6 are 2 boxes; without it, 12 units.
TEST(SintegraNotasSaida, QuantidadeNaUnidadePadrao) {
    const QString dados = nota("001901", {{"TOTALNF", "18"}, {"BASEICM", "18"}, {"TOTALICM", "3.24"}}) +
                          item("001901", {{"QUANTIDADE", "12"}, {"PRECOUNIT", "1.5"}, {"QTDEUNIDPADRAO", "2"},
                                          {"TOTALRATEADO", "18"}});
    for (const bool converte : {false, true}) {
        SCOPED_TRACE(converte);
        Modulo m(dados);
        m.opcoes.ConverterUnidadeNF = converte;
        m.gera();
        const auto l = daNota(m->Tipo54, 1901);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_DOUBLE_EQ(l[0].Quantidade, converte ? 2 : 12);
        EXPECT_DOUBLE_EQ(l[0].ValorTotal, 18);
    }
}

// A branch of the Simples Nacional reports the items' CSOSN as their CST,
// as three digits: a CSOSN kept with the goods' origin in front ("0102") is
// 102, with nothing listed as not fitting the file.
TEST(SintegraNotasSaida, CsosnDeQuatroPosicoes) {
    Modulo m(
        "UPDATE FILIAIS SET REGIMETRIBUTARIO = 'S';" + nota("001701", {{"TOTALNF", "300"}}) +
        item("001701", {{"CODCSOSN", "'0102'"}}) + item("001701", {{"CODPROD", "'200'"}, {"CODCSOSN", "'101'"}}) +
        item("001701", {{"CODCSOSN", "''"}}));
    m.gera();
    QStringList csts;
    for (const TRegistro54& l : daNota(m->Tipo54, 1701)) csts << l.CST;
    EXPECT_EQ(csts, (QStringList{"102", "101", "000"}));
    const ArquivoSintegra a = m.grava();
    QStringList doArquivo;
    for (const QString& l : a.doTipo("54")) doArquivo << l.mid(31, 3);
    EXPECT_EQ(doArquivo, (QStringList{"102", "101", "000"}));
    EXPECT_TRUE(a.divergencias.isEmpty()) << a.divergencias.join('\n').toStdString();
}

// A transport document issued by a branch that pays IPI goes to register 70
// only: no register 51 line of IPI for it.
TEST(SintegraNotasSaida, DocumentoDeTransporteSemRegistro51) {
    Modulo m("UPDATE FILIAIS SET USARIPI = 'S';" + nota("001801", {{"MODELO", "'57'"}, {"NOP", "'5353'"}}) +
             item("001801", {{"CFOP", "'5353'"}}) + nota("001802") + item("001802"));
    m.gera();
    EXPECT_EQ(daNota(m->Tipo70, 1801).size(), 1u);
    EXPECT_TRUE(daNota(m->Tipo51, 1801).empty());
    EXPECT_EQ(daNota(m->Tipo51, 1802).size(), 1u);
}

// A consumer document (series D, NFC-e) with freight, insurance and other
// charges is register 61 and its items' 61R only, whatever the freight's
// ICMS: no register 50 line and no items 991, 992 or 999 under its number.
// Its 61 line carries its total, charges included, and its items' 61R
// lines their share of the charges in cents (what rounding leaves over on
// the item of the greatest value), so that they add up to the 61 line.
TEST(SintegraNotasSaida, DocumentoAoConsumidorComDespesas) {
    Modulo m(
        "INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL, FRETEINCIDEICMS)"
        " VALUES (4, '1', '1', 'A', 0, 'S');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL, FRETEINCIDEICMS)"
        " VALUES (5, '1', '1', 'A', 0, 'N');" +
        // Series D: items of 100.00 and 50.00, freight 10, insurance 5 and
        // other charges 3, the freight bearing ICMS at the state's rate.
        nota("000451", {{"SERIE", "'D'"}, {"CODOPER", "4"}, {"TOTALNF", "168"}, {"BASEICM", "150"},
                        {"TOTALICM", "27"}, {"FRETE", "10"}, {"SEGURO", "5"}, {"OUTRASDESPESAS", "3"}}) +
        item("000451", {{"SERIE", "'D'"}}) +
        item("000451", {{"SERIE", "'D'"}, {"CODPROD", "'200'"}, {"PRECOUNIT", "50"}, {"TOTALRATEADO", "50"}}) +
        // NFC-e: three items of 10.00 and freight of 1.00 without ICMS.
        nota("000452", {{"MODELO", "'65'"}, {"SERIE", "'05'"}, {"CODOPER", "5"}, {"TOTALNF", "31"},
                        {"BASEICM", "30"}, {"TOTALICM", "5.4"}, {"FRETE", "1"}}) +
        "INSERT INTO COMPLNFCE (CODEMPRESA, NUMNFCE, SERIE, STATUS) VALUES ('01', '000452', '05', 'A');" +
        item("000452", {{"SERIE", "'05'"}, {"PRECOUNIT", "10"}, {"TOTALRATEADO", "10"}}) +
        item("000452", {{"SERIE", "'05'"}, {"PRECOUNIT", "10"}, {"TOTALRATEADO", "10"}}) +
        item("000452", {{"SERIE", "'05'"}, {"PRECOUNIT", "10"}, {"TOTALRATEADO", "10"}}));
    m.gera();

    for (qint64 n : {451, 452}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(daNota(m->Tipo50, n).empty());
        EXPECT_TRUE(daNota(m->Tipo54, n).empty());
    }
    const auto r61 = linhas(m->Tipo61);
    ASSERT_EQ(r61.size(), 2u);
    EXPECT_DOUBLE_EQ(r61[0].ValorTotal, 168);
    EXPECT_DOUBLE_EQ(r61[0].BaseICMS, 150);
    EXPECT_DOUBLE_EQ(r61[0].Outras, 18);
    EXPECT_DOUBLE_EQ(r61[1].ValorTotal, 31);
    QStringList r61r;
    for (const TRegistro61R& l : m->Tipo61R)
        r61r << QStringLiteral("%1 q%2 %3 base %4").arg(l.CodProd).arg(l.Quantidade).arg(l.ValorBruto, 0, 'f', 2)
                    .arg(l.BaseICMS, 0, 'f', 2);
    // 18.00 of charges: 12.00 and 6.00; 1.00: 0.34 to the first of the
    // three equal items, 0.33 to each other.
    EXPECT_EQ(r61r, (QStringList{"100 q4 143.00 base 130.00", "200 q1 56.00 base 50.00"}));
    double valor61R = 0;
    for (const TRegistro61R& l : m->Tipo61R) valor61R += l.ValorBruto;
    EXPECT_NEAR(valor61R, r61[0].ValorTotal + r61[1].ValorTotal, 1e-9);
}

// An invoice without items: its register 50 line takes the rate of its ICMS
// on its base (as its item 997 does); the freight that makes a line of its
// own at the customer's state's rate leaves the part of the value without
// base (other values, or exempt with books "0"), so that its lines' base,
// exempt and other values make its total once.
TEST(SintegraNotasSaida, SemItensAliquotaDoCabecalhoEFreteComLinhaPropria) {
    Modulo m(
        "INSERT INTO PARATLM (ICMSFRETEESTADO) VALUES ('S');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL, FRETEINCIDEICMS)"
        " VALUES (4, '1', '1', 'A', 0, 'S');"
        "INSERT INTO CDOPERC (CODOPER, GERALIVROS, GERALIVROIPI, TPOPERACAO, NOTACOMPLEMENTODIFAL, FRETEINCIDEICMS)"
        " VALUES (6, '0', '1', 'A', 0, 'S');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('RJ', 'Cliente RJ', 'J', '33333333000133', '12345', 'RJ', '10');" +
        nota("000601", {{"TOTALNF", "120"}, {"BASEICM", "100"}, {"TOTALICM", "18"}}) +
        nota("000602", {{"TOTALNF", "130"}, {"BASEICM", "100"}, {"TOTALICM", "12"}, {"FRETE", "10"},
                        {"CODOPER", "4"}, {"CODCLIENTE", "'RJ'"}, {"NOP", "'6102'"}}) +
        nota("000603", {{"TOTALNF", "130"}, {"BASEICM", "100"}, {"TOTALICM", "12"}, {"FRETE", "10"},
                        {"CODOPER", "6"}, {"CODCLIENTE", "'RJ'"}, {"NOP", "'6102'"}}) +
        nota("000604", {{"TOTALNF", "50"}, {"BASEICM", "0"}, {"TOTALICM", "0"}}));
    m.gera();

    struct Caso {
        qint64 numero;
        QStringList linhas50;   // rate | total base ICMS exempt other
        double aliquota997;
    };
    const Caso casos[] = {
        {601, {"18.00 | 120.00 100.00 18.00 0.00 20.00"}, 18},
        // Its rate and the freight's (12%) are one: the lines fold.
        {602, {"12.00 | 130.00 110.00 13.20 0.00 20.00"}, 12},
        {603, {"12.00 | 130.00 110.00 13.20 20.00 0.00"}, 12},
        {604, {"0.00 | 50.00 0.00 0.00 0.00 50.00"}, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        QStringList r;
        for (const TRegistro50& l : daNota(m->Tipo50, c.numero))
            r << QStringLiteral("%1 | %2 %3 %4 %5 %6")
                     .arg(l.AliqICMS, 0, 'f', 2)
                     .arg(l.ValorTotal, 0, 'f', 2)
                     .arg(l.BaseICMS, 0, 'f', 2)
                     .arg(l.ValorICMS, 0, 'f', 2)
                     .arg(l.Isenta, 0, 'f', 2)
                     .arg(l.Outras, 0, 'f', 2);
        EXPECT_EQ(r, c.linhas50);
        for (const TRegistro54& l : daNota(m->Tipo54, c.numero))
            if (l.Item == 997) {
                EXPECT_DOUBLE_EQ(l.AliqICMS, c.aliquota997);
            }
    }
}

// The CFOP of an issued invoice says where the operation takes place (1 and
// 5 inside the branch's state, 2 and 6 in another, 3 and 7 abroad): one that
// does not match the partner's state is listed, once per invoice, and kept
// as the invoice has it.
TEST(SintegraNotasSaida, CfopContraOEstadoDoParceiroListado) {
    Modulo m(
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('RJ', 'Cliente RJ', 'J', '33333333000133', '12345', 'RJ', '10');"
        "INSERT INTO CLIENTE (CODCLIENTE, NOME, PESSOA_FJ, CGCCPF, INSCEST, ESTADO, CODCIDADE)"
        " VALUES ('EX', 'Importadora', 'J', '', '', 'EX', '10');" +
        nota("000701", {{"NOP", "'6102'"}}) + nota("000702", {{"CODCLIENTE", "'RJ'"}}) +
        nota("000703", {{"CODCLIENTE", "'EX'"}, {"NOP", "'6102'"}}) + nota("000704", {{"NOP", "'2202'"}}) +
        // Sound: inside, another state, abroad, an entry from inside.
        nota("000705") + nota("000706", {{"CODCLIENTE", "'RJ'"}, {"NOP", "'6102'"}}) +
        nota("000707", {{"CODCLIENTE", "'EX'"}, {"NOP", "'7102'"}}) + nota("000708", {{"NOP", "'1202'"}}) +
        // By its items: the item's CFOP counts, each invoice listed once.
        nota("000709") + item("000709", {{"CFOP", "'6102'"}}) + item("000709", {{"CFOP", "'6102'"}}) +
        // Cancelled: its line carries the header's CFOP.
        nota("000710", {{"CANCELADO", "'S'"}, {"CODCLIENTE", "'RJ'"}}));
    m.opcoes.MostraMensagens = true;
    m.gera();
    const auto lista = [](const char* numero, const char* cfop, const char* operacao, const char* quem,
                          const char* lugar, const char* uf) {
        return QStringLiteral("Nota Fiscal %1, Serie 1: o CFOP %2 é de operação %3, mas o %4 %5 (%6); o CFOP foi "
                              "mantido como está na nota.")
            .arg(QLatin1String(numero), QLatin1String(cfop), QString::fromUtf8(operacao), QString::fromUtf8(quem),
                 QString::fromUtf8(lugar), QLatin1String(uf));
    };
    QStringList cfops;
    for (const QString& msg : m->Mensagens())
        if (msg.contains(QLatin1String(" o CFOP "))) cfops << msg;
    EXPECT_EQ(cfops, (QStringList{lista("000701", "6102", "fora do estado", "destinatário", "é do estado", "SP"),
                                  lista("000702", "5102", "dentro do estado", "destinatário", "é de outro estado", "RJ"),
                                  lista("000703", "6102", "fora do estado", "destinatário", "é do exterior", "EX"),
                                  lista("000704", "2202", "fora do estado", "remetente", "é do estado", "SP"),
                                  lista("000709", "6102", "fora do estado", "destinatário", "é do estado", "SP"),
                                  lista("000710", "5102", "dentro do estado", "destinatário", "é de outro estado",
                                        "RJ")}))
        << cfops.join('\n').toStdString();
    EXPECT_EQ(daNota(m->Tipo50, 701).at(0).CFOP, "6102");
    EXPECT_EQ(daNota(m->Tipo50, 709).at(0).CFOP, "6102");
}
