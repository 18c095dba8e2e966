// What the user registration window reads through the core, on a real
// database: the rows of a multi-selection, the users that may receive a copy
// of the rights, the users report's rows and the server-only parameter.

#include "base/erro.h"
#include "support/bancoteste.h"
#include "usuarios/core/acessosusuario.h"
#include "usuarios/core/consultascadastro.h"
#include "usuarios/core/selecoes.h"

#include <gtest/gtest.h>

namespace {

// Each test builds its own BancoTeste, inserts the few rows it needs by SQL, then calls one core
// query through banco.db() and compares what comes back. The rows are picked so that a missing
// filter, order or conversion changes the result. Expected values are the literals written beside
// the inserts, so a change to an insert has to be matched in the checks below it.
TEST(ConsultasJanelaUsuarios, ItensDaSelecaoDeTiposDeVendaELancamentos) {
    BancoTeste banco;
    // Code 3 is inactive and must be dropped by CondicaoTiposVenda(); codes 2 and 1 go in out of
    // order.
    banco.executa(
        QStringLiteral("INSERT INTO TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) VALUES (2, 'A prazo', 1);"
                       "INSERT INTO TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) VALUES (1, 'À vista', 1);"
                       "INSERT INTO TIPOVENDA (CODTVENDA, DESCRICAO, ATIVO) VALUES (3, 'Inativo', 0);"
                       "INSERT INTO TIPOLAN (CODIGO, DESCRICAO, TIPO) VALUES ('7', 'Tarifa', 'D')"));
    std::vector<std::pair<QString, QString>> vendas;
    for (const TItemSelecao& i :
         ItensSelecao(banco.db(), MontaSqlSelecao(QStringLiteral("TipoVenda"), QStringLiteral("CodTVenda"),
                                                  QStringLiteral("Descricao"), CondicaoTiposVenda())))
        vendas.emplace_back(i.Codigo, i.Descricao);
    // Sorting by code, then description, keeps the check independent of the order in which
    // ItensSelecao returns the rows.
    std::sort(vendas.begin(), vendas.end());
    EXPECT_EQ(vendas, (std::vector<std::pair<QString, QString>>{{"1", QStringLiteral("À vista")}, {"2", "A prazo"}}));

    // The condition 1 = 1 holds for every row, so nothing is filtered. The type also reaches the
    // text: 'Tarifa' stored with TIPO 'D' is expected as "Tarifa - DÉBITO".
    const auto lancamentos =
        ItensSelecao(banco.db(), MontaSqlSelecao(QStringLiteral("TIPOLAN"), QStringLiteral("Codigo"),
                                                 QStringLiteral("Descricao"), QStringLiteral("1 = 1")));
    ASSERT_EQ(lancamentos.size(), 1u);
    EXPECT_EQ(lancamentos[0].Codigo, QStringLiteral("7"));
    EXPECT_EQ(lancamentos[0].Descricao, QStringLiteral("Tarifa - DÉBITO"));
}

TEST(ConsultasJanelaUsuarios, UsuariosDaReplicacaoAtivosSemAdminEMestre) {
    BancoTeste banco;
    // ZECA is inserted before ANA, BETO is inactive, and ADMIN and MESTRE are active, so those two
    // can only be left out by their login.
    banco.executa(
        QStringLiteral("INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('ZECA', '1', 'S');"
                       "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('ANA', '1', 'S');"
                       "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('BETO', '1', 'N');"
                       "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('ADMIN', '1', 'S');"
                       "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('MESTRE', '1', 'S')"));
    QStringList logins;
    for (const TUsuarioReplicacao& u : UsuariosReplicacao(banco.db())) {
        logins << u.Usuario;
        EXPECT_TRUE(u.Marcador.isEmpty());
    }
    // The list is not sorted here: ANA before ZECA has to come from the query itself.
    EXPECT_EQ(logins, (QStringList{"ANA", "ZECA"}));
}

TEST(ConsultasJanelaUsuarios, AcessosDoRelatorioComoGravados) {
    BancoTeste banco;
    banco.executa(
        QStringLiteral("INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS, EXTENSO) VALUES ('ANA', 'STG', "
                       "'Sintegra', '4', "
                       "'Arquivo > Gerar Sintegra ')"));
    const auto linhas = AcessosDoRelatorio(banco.db());
    // ASSERT stops the test on a wrong count, before linhas[0] could be read from an empty result.
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].Usuario, QStringLiteral("ANA"));
    EXPECT_EQ(linhas[0].Sistema, QStringLiteral("STG"));
    EXPECT_EQ(linhas[0].Opcao, QStringLiteral("Sintegra"));
    EXPECT_EQ(linhas[0].Nivel, QStringLiteral("4"));
    EXPECT_EQ(linhas[0].Extenso, QStringLiteral("Arquivo > Gerar Sintegra "));  // not trimmed
}

TEST(ConsultasJanelaUsuarios, CadastroSomenteServidor) {
    // No row counts as false, and blanks around the S are ignored.
    struct Caso {
        const char* valor;  // nullptr: no PARACAD row
        bool somenteServidor;
    } casos[] = {{nullptr, false}, {"S", true}, {" S ", true}, {"N", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor ? c.valor : "<sem linha>");
        // Built inside the loop, so the PARACAD row of one case is not there for the next.
        BancoTeste banco;
        if (c.valor)
            banco.executa(QStringLiteral("INSERT INTO PARACAD (ACESSACADUSUARIOSOMENTESERVIDOR) VALUES ('%1')")
                              .arg(QString::fromLatin1(c.valor)));
        EXPECT_EQ(CadastroSomenteServidor(banco.db()), c.somenteServidor);
    }
    // A database without the column: the window says the parameter is missing.
    BancoTeste banco;
    banco.executa(QStringLiteral("ALTER TABLE PARACAD DROP ACESSACADUSUARIOSOMENTESERVIDOR"));
    // A missing column must throw, unlike a missing row, which gives false.
    EXPECT_THROW(CadastroSomenteServidor(banco.db()), std::exception);
}

}  // namespace
