/*
 * Calls the selection helpers, the user search and the Code 128 encoder with literal input and
 * compares exact results. The text helpers and the encoder run without a database; the two tests
 * that query create their own BancoTeste, insert rows and read them back through the functions
 * under test. Nothing is shared between tests, so they can run in any order. Lists are compared
 * element by element, which makes the order of codes and rows part of the result.
 */
#include "usuarios/core/selecoes.h"

#include "data/querybdedbexpress.h"
#include "support/bancoteste.h"
#include "usuarios/core/code128.h"
#include "usuarios/core/pesquisausuarios.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <numeric>
#include <set>

namespace {

TEST(Selecoes, TextosDeCodigos) {
    EXPECT_EQ(CodigosDaSelecao(QString()), QStringList());
    EXPECT_EQ(CodigosDaSelecao(QStringLiteral("1/3/7")), (QStringList{"1", "3", "7"}));
    QStringList m = CodigosDaSelecao(QStringLiteral("1/3/7"));
    // The list is changed in place: 3 is present and so is taken out, 9 is absent and so goes to
    // the end, giving 1/7/9.
    AlternaCodigo(m, QStringLiteral("3"));
    AlternaCodigo(m, QStringLiteral("9"));
    EXPECT_EQ(TextoDaSelecao(m), QStringLiteral("1/7/9"));
    EXPECT_EQ(TextoDaSelecao({}), QString());
}

TEST(Selecoes, Precos) {
    struct Caso {
        const char* entrada;
        std::vector<bool> marcados;
        const char* normal;
    } casos[] = {
        {"C", {false, false, false, false, true}, "C"},
        {"12", {true, true, false, false, false}, "1/2/"},
        {"1/3/C", {true, false, true, false, true}, "1/3/C"},
        {"2/", {false, true, false, false, false}, "2/"},
        {"", {false, false, false, false, false}, ""},
    };
    // Reading accepts more forms than writing produces: "12" sets the first two flags just as
    // "1/2/" would, and is written back as "1/2/". A digit keeps its slash even at the end, while
    // C, the fifth flag, comes last without one.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(PrecosDaSelecao(QString::fromLatin1(c.entrada)), c.marcados);
        EXPECT_EQ(SelecaoDePrecos(c.marcados), QString::fromLatin1(c.normal));
    }
}

TEST(Selecoes, SqlDeLancamentosEStatus) {
    const QString tipolan = MontaSqlSelecao(QStringLiteral("TIPOLAN"), QStringLiteral("Codigo"), QStringLiteral("Descricao"), QStringLiteral("1 = 1"));
    EXPECT_TRUE(tipolan.contains(QStringLiteral("WHEN TIPO = 'D' THEN 'DÉBITO'")));
    EXPECT_TRUE(tipolan.endsWith(QStringLiteral("Where 1 = 1")));
    const QString status = MontaSqlSelecao(QStringLiteral("STATUSPREVENDA"), QStringLiteral("C"), QStringLiteral("D"), QString());
    // RDB$DATABASE is Firebird's one-row system table, used to select a constant as a row. With an
    // empty condition the text has to end there, with no Where after it.
    EXPECT_TRUE(status.endsWith(QStringLiteral("'Sem Status' as Descricao FROM RDB$DATABASE")));
    EXPECT_FALSE(status.contains(QStringLiteral("Where")));
}

TEST(Selecoes, TiposDeOperacaoComAtivoNuloAgrupado) {
    BancoTeste banco;
    // Rows 3 and 4 have a null ATIVO on purpose: null is accepted (row 2), but an OR on ATIVO
    // without parentheses would also let in the sales return and type 9. Row 5 fails only by its
    // 'N'.
    banco.executa(QStringLiteral(
        "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, ATIVO) values (1, 'VENDA', '1', 'N', 'N', 'S');"
        "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, ATIVO) values (2, 'NULO OK', '2', 'N', 'N', null);"
        "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, ATIVO) values (3, 'DEVOLUCAO', '1', 'S', 'N', null);"
        "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, ATIVO) values (4, 'COMPRA', '9', 'N', 'N', null);"
        "insert into CDOPERC (CODOPER, DESCRICAO, TPOPERACAO, DEVVENDA, DEVCMP, ATIVO) values (5, 'INATIVA', '1', 'N', 'N', 'N')"));
    TQueryBdeDbExpress q(banco.db());
    q.SQL() << MontaSqlSelecao(QStringLiteral("CdOperc"), QStringLiteral("CodOper"), QStringLiteral("Descricao"), CondicaoTiposOperacao())
            << QStringLiteral("order by 2");
    q.Open();
    QStringList codigos;
    for (; !q.Eof(); q.Next()) codigos << q.FieldByName(QStringLiteral("CODIGO")).toString();
    EXPECT_EQ(codigos, (QStringList{"1", "2"}));

    banco.executa(QStringLiteral("insert into CDOPERC_CADUSUA values (5, 'ANA'); insert into CDOPERC_CADUSUA values (1, 'ANA')"));
    // This load is stricter than the condition above: operation 2, with a null ATIVO, is left out
    // too, and 5 stays out although ANA is linked to it.
    const auto tipos = CarregaTiposOperacao(banco.db(), QStringLiteral("ANA"));
    ASSERT_EQ(tipos.size(), 1u);  // Ativo "S" only
    EXPECT_EQ(tipos[0].Codigo, QStringLiteral("1"));
    EXPECT_TRUE(tipos[0].Marcado);
}

TEST(Pesquisa, StatusTipoEPrefixoLiteral) {
    BancoTeste banco;
    banco.executa(QStringLiteral(
        "insert into CADUSUA (USUARIO, ATIVO, ALFA) values ('ANA', null, null);"
        "insert into CADUSUA (USUARIO, ATIVO, ALFA) values ('ANABEL', 'N', '86413');"
        "insert into CADUSUA (USUARIO, ATIVO, ALFA) values ('A%B', 'S', '');"
        "insert into CADUSUA (USUARIO, ATIVO, ALFA) values ('AXB', 'S', '');"
        "insert into ACESSOMODULO values ('ANA', 'STG', 1);"
        "insert into ACESSOMODULO values ('ANA', 'FAT', 2);"
        "insert into ACESSOMODULO values ('ANABEL', 'STG', 2);"
        "insert into ACESSOMODULO values ('AXB', 'STG', 0)"));
    // Joins each user found as login:status:access, so that a whole result compares as one list.
    // Zero in status or acesso filters nothing.
    auto pesquisa = [&](const char* usuario, int status, int acesso) {
        QStringList r;
        for (const auto& u : PesquisaUsuarios(banco.db(), {QString::fromUtf8(usuario), status, acesso}, QStringLiteral("STG")))
            r << u.Usuario + QLatin1Char(':') + u.StatusAtivo + QLatin1Char(':') + u.NomeAcesso;
        return r;
    };
    // A null ATIVO counts as active. ANABEL is TOTAL through her ALFA although her STG row holds
    // 2, and ANA's FAT row has no effect on a search for STG.
    EXPECT_EQ(pesquisa("", 0, 0), (QStringList{"A%B:ATIVO:PERSONALIZADO", "ANA:ATIVO:TOTAL AO MÓDULO",
                                             "ANABEL:INATIVO:TOTAL", "AXB:ATIVO:PERSONALIZADO"}));
    EXPECT_EQ(pesquisa("ANA", 0, 0).size(), 2);
    // The typed text is a literal prefix. As a LIKE wildcard, "A%" would bring all four users and
    // "A_B" both A%B and AXB.
    EXPECT_EQ(pesquisa("A%", 0, 0), QStringList{"A%B:ATIVO:PERSONALIZADO"});
    EXPECT_EQ(pesquisa("A_B", 0, 0), QStringList());
    EXPECT_EQ(pesquisa("", 1, 2), QStringList{"ANA:ATIVO:TOTAL AO MÓDULO"});
    EXPECT_EQ(pesquisa("", 2, 0), QStringList{"ANABEL:INATIVO:TOTAL"});
    EXPECT_EQ(pesquisa("", 0, 3).size(), 2);
    EXPECT_EQ(TextoContadorUsuarios(1), QStringLiteral("1 usuário encontrado."));
    EXPECT_EQ(TextoContadorUsuarios(4), QStringLiteral("4 usuários encontrados."));
}

TEST(Code128, DigitoVerificadorEPadroes) {
    // "PJJ123C": 104 + 48 + 2*42 + 3*42 + 4*17 + 5*18 + 6*19 + 7*35 = 879; 879 mod 103 = 55.
    const auto v = ValoresCode128B(QStringLiteral("PJJ123C"));
    ASSERT_TRUE(v);
    // Ten values: the start 104, seven characters, the check digit at index 8 and the stop 106.
    ASSERT_EQ(v->size(), 10u);
    EXPECT_EQ(v->front(), 104);
    EXPECT_EQ((*v)[8], 55);
    EXPECT_EQ(v->back(), 106);
    EXPECT_FALSE(ValoresCode128B(QStringLiteral("Ç")));
    std::set<QString> vistos;
    // The stop symbol, 106, is left out because it is 13 modules wide instead of 11. The set
    // catches two values sharing one pattern.
    for (int i = 0; i < 106; ++i) {
        const QString p = PadraoCode128(i);
        int soma = 0;
        for (QChar c : p) soma += c.digitValue();
        EXPECT_EQ(soma, 11) << i;
        EXPECT_TRUE(vistos.insert(p).second) << i;
    }
    const auto m = ModulosCode128B(QStringLiteral("PJJ123C"));
    // Nine symbols of 11 modules (start, seven characters, check digit) plus the stop of 13 make
    // 112.
    EXPECT_EQ(std::accumulate(m.begin(), m.end(), 0), 11 * 9 + 13);
}

TEST(Code128, CodigoDoCartao) {
    // The text is the Base64 of "01$ANA": the number padded to two digits, a dollar sign and the
    // login.
    EXPECT_EQ(CodigoCartaoIdentificacao(1, QStringLiteral("ANA")), QStringLiteral("MDEkQU5B"));
    EXPECT_EQ(QByteArray::fromBase64(CodigoCartaoIdentificacao(5, QStringLiteral("JOAO")).toLatin1()), QByteArray("05$JOAO"));
    // The draw is random, so it is repeated; a single one could avoid the current number by
    // chance. The limit of 99 keeps the number within two digits.
    for (int i = 0; i < 50; ++i) {
        const int n = SorteiaNumeroCartao(5);
        EXPECT_NE(n, 5);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 99);
    }
}

}  // namespace
