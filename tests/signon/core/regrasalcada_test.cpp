// The supervisor authorisation's checks against a real database: the
// caller's inputs against users who are managers or not, active or not, with
// and without limits and permissions.

#include "base/criptografia.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "signon/core/regrasalcada.h"
#include "signon/core/usuariosbiometricos.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

const QString kSenha = QStringLiteral("S3NHA");

class AlcadaBase : public ::testing::Test {
protected:
    void SetUp() override {
        const QString s = CodificaSenha(kSenha, 8);
        banco.executa(QStringLiteral(
            "INSERT INTO PARACAD (ANOBASE, PRAZOMEDIOORC) VALUES (50, 30);"
            // a manager: 10% (20% on the credit card), no term of his own
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, PERCDESCMAX, PERCDESCMAXCART, PRAZOMEDIOMAX, "
            "  LIBERATROCA) VALUES ('GER', '%1', 'S', 'S', 10, 20, 0, 'S');"
            // a salesman: 5%, no exchanges
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, PERCDESCMAX, LIBERATROCA) "
            "  VALUES ('VEN', '%1', 'S', 'N', 5, 'N');"
            // an inactive manager
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, PERCDESCMAX) VALUES ('INA', '%1', 'N', 'S', 50);"
            // releases exchanges, no discount limit, 60 days
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, PERCDESCMAX, LIBERATROCA, PRAZOMEDIOMAX) "
            "  VALUES ('TRO', '%1', 'S', 'N', 0, 'S', 60);"
            // releases return invoices with a financial difference
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, LIBERANFDEVOLUCAOCOMDIFERENCA) "
            "  VALUES ('DEV', '%1', 'S', 'N', 1);"
            // special permissions
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, CANCELAFATURAMENTOAPOSPRAZO, ESTORNAPAGTODIGITAL) "
            "  VALUES ('PERM', '%1', 'S', 'N', 1, 0);"
            "INSERT INTO PARAMDAV (CODEMPRESA) VALUES ('01');"
            "INSERT INTO USUARIOALTERAPRECODAV (CODEMPRESA, USUARIO) VALUES ('01', 'GER')")
                          .arg(s));
        paracad = LeParaCadAlcada(banco.db());
    }
    void TearDown() override {
        TParametrosBO::DestroyInstancia();
        LimpaCacheCatalogo();
    }

    BancoTeste banco;
    TParaCadAlcada paracad;
};

struct CasoAlcada {
    const char* nome;
    std::function<void(TEntradasAlcada&)> entradas;
    const char* usuario;
    QString senha;          // ignored when by fingerprint
    bool porDigital;
    QString mensagem;       // empty: authorised
    bool limpaUsuario = false;
    bool limpaSenha = false;
    bool alerta = false;
};

void PrintTo(const CasoAlcada& c, std::ostream* os) { *os << c.nome; }

class AlcadaTest : public AlcadaBase, public ::testing::WithParamInterface<CasoAlcada> {};

TEST_P(AlcadaTest, Matriz) {
    const CasoAlcada& c = GetParam();
    TEntradasAlcada e;
    if (c.entradas) c.entradas(e);
    const TCredencialAlcada credencial{QString::fromLatin1(c.usuario), c.senha, c.porDigital};
    const TRespostaAlcada r = e.PermissaoEspecifica.trimmed().isEmpty()
                                  ? ValidaLimitesAlcada(banco.db(), e, paracad, credencial, QStringLiteral("01"))
                                  : ValidaPermissaoAlcada(banco.db(), e, credencial);
    EXPECT_EQ(r.Mensagem, c.mensagem);
    EXPECT_EQ(r.Autorizado, c.mensagem.isEmpty());
    if (!r.Autorizado) {
        EXPECT_EQ(r.LimpaUsuario, c.limpaUsuario);
        EXPECT_EQ(r.LimpaSenha, c.limpaSenha);
        EXPECT_EQ(r.Alerta, c.alerta);
    }
}

const QString kNaoGerente = QStringLiteral("O usuário não é um gerente!");
const QString kAcimaExclamacao =
    QStringLiteral("O percentual de total de descontos é maior que o percentual máximo de descontos do usuário!");
const QString kAcimaPonto =
    QStringLiteral("O percentual de total de descontos é maior que o percentual máximo de descontos do usuário.");
const QString kInativo = QStringLiteral("Usuário informado não está ativo.");

auto venda(double total, double desconto, double jaDado = 0) {
    return [=](TEntradasAlcada& e) {
        e.TipoLiberacao = QStringLiteral("V");
        e.ValorTotal = total;
        e.ValorDesconto = desconto;
        e.PercDesconto = jaDado;
    };
}

template <class F>
auto com(F base, std::function<void(TEntradasAlcada&)> mais) {
    return [=](TEntradasAlcada& e) {
        base(e);
        mais(e);
    };
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Entradas, AlcadaTest, ::testing::Values(
    // Every input at its default (the notice window): an active manager.
    CasoAlcada{"PadraoGerente", {}, "GER", kSenha, false, {}},
    CasoAlcada{"PadraoSenhaComBrancos", {}, "GER", QStringLiteral(" S3NHA "), false, {}},
    CasoAlcada{"PadraoNaoGerente", {}, "VEN", kSenha, false, kNaoGerente},
    CasoAlcada{"PadraoSomenteGerentesNaoDispensaGerente", [](TEntradasAlcada& e) { e.SomenteGerentes = true; },
               "VEN", kSenha, false, kNaoGerente},
    CasoAlcada{"SenhaErrada", {}, "GER", QStringLiteral("OUTRA"), false, QStringLiteral("Senha inválida!"), false, true},
    CasoAlcada{"NaoCadastrado", {}, "NINGUEM", kSenha, false, QStringLiteral("Usuário não cadastrado!"), true},
    CasoAlcada{"Inativo", {}, "INA", kSenha, false, kInativo, true, true, true},
    CasoAlcada{"InativoPorDigital", {}, "INA", {}, true, kInativo, true, true, true},
    CasoAlcada{"DigitalDispensaSenha", {}, "GER", {}, true, {}},
    CasoAlcada{"DigitalDeNaoGerente", {}, "VEN", {}, true, kNaoGerente},
    // Discount ("V"): the limit of the user, the card limit, the total percentage.
    CasoAlcada{"VendaDentroDoLimite", venda(100, 10), "GER", kSenha, false, {}},
    CasoAlcada{"VendaAcimaDoLimite", venda(100, 10.01), "GER", kSenha, false, kAcimaExclamacao},
    CasoAlcada{"VendaSomaOJaDado", venda(100, 6, 5), "GER", kSenha, false, kAcimaExclamacao},
    CasoAlcada{"VendaCartao", com(venda(100, 15), [](TEntradasAlcada& e) {
                   e.FormaPagamento = QStringLiteral("CARTÃO DE CRÉDITO"); }), "GER", kSenha, false, {}},
    CasoAlcada{"VendaCartaoSemAcento", com(venda(100, 15), [](TEntradasAlcada& e) {
                   e.FormaPagamento = QStringLiteral("CARTAO DE CREDITO"); }), "GER", kSenha, false, {}},
    CasoAlcada{"VendaCartaoMinusculas", com(venda(100, 15), [](TEntradasAlcada& e) {
                   e.FormaPagamento = QStringLiteral("cartão de crédito"); }), "GER", kSenha, false, kAcimaExclamacao},
    CasoAlcada{"VendaTotalZeroSoContaOJaDado", venda(0, 0, 10), "GER", kSenha, false, {}},
    CasoAlcada{"VendaTotalZeroJaDadoAcima", venda(0, 0, 10.5), "GER", kSenha, false, kAcimaExclamacao},
    CasoAlcada{"VendaLimiteZeroSemExigirGerente", venda(100, 50), "TRO", kSenha, false, {}},
    CasoAlcada{"VendaLimiteZeroExigindoGerente", com(venda(100, 0.01), [](TEntradasAlcada& e) {
                   e.ExigeGerente = true; }), "TRO", kSenha, false, kAcimaPonto},
    CasoAlcada{"VendaExigeGerente", com(venda(100, 1), [](TEntradasAlcada& e) { e.ExigeGerente = true; }),
               "VEN", kSenha, false, QStringLiteral("O usuário não é um gerente.")},
    CasoAlcada{"VendaNemGerenteNemTroca", venda(100, 1), "VEN", kSenha, false,
               QStringLiteral("O usuário não é um gerente nem possui acesso de liberação de trocas!")},
    // Payment term: the installation's default, or the user's own.
    CasoAlcada{"PrazoDaInstalacao", com(venda(100, 0), [](TEntradasAlcada& e) { e.PrazoMedio = 31; }),
               "GER", kSenha, false, QStringLiteral("O prazo médio é superior ao autorizado para este usuário!")},
    CasoAlcada{"PrazoDentro", com(venda(100, 0), [](TEntradasAlcada& e) { e.PrazoMedio = 30; }), "GER", kSenha, false,
               {}},
    CasoAlcada{"PrazoDoUsuario", com(venda(100, 0), [](TEntradasAlcada& e) { e.PrazoMedio = 45; }), "TRO", kSenha,
               false, {}},
    // Exchanges.
    CasoAlcada{"TrocaVendaSemLiberaTroca", com(venda(100, 1), [](TEntradasAlcada& e) {
                   e.Troca = QStringLiteral("S"); e.ValidaDescontoTroca = true; }), "VEN", kSenha, false,
               QStringLiteral("Esse usuário não tem permissão para liberação de desconto de troca!")},
    CasoAlcada{"TrocaVendaAcimaDoLimite", com(venda(100, 20), [](TEntradasAlcada& e) { e.Troca = QStringLiteral("S"); }),
               "GER", kSenha, false, kAcimaExclamacao},
    CasoAlcada{"TrocaOutroTipo", [](TEntradasAlcada& e) { e.Troca = QStringLiteral("S"); }, "VEN", kSenha, false,
               QStringLiteral("Esse usuário não tem permissão para liberação de desconto de troca!")},
    CasoAlcada{"TipoT", [](TEntradasAlcada& e) { e.TipoLiberacao = QStringLiteral("T"); }, "VEN", kSenha, false,
               QStringLiteral("O usuário não tem permissão para liberar troca.\rVerifique as configurações de usuário.")},
    // Return invoices with a financial difference.
    CasoAlcada{"DevolucaoComPermissao", [](TEntradasAlcada& e) { e.ValidaDevolucaoDiferenca = true; }, "DEV", kSenha,
               false, {}},
    CasoAlcada{"DevolucaoSemPermissao", [](TEntradasAlcada& e) { e.ValidaDevolucaoDiferenca = true; }, "VEN", kSenha,
               false, QStringLiteral("O usuário não é um gerente nem possui acesso a liberação de notas fiscais de "
                                     "devolução com diferença no financeiro.")},
    // Price changes: the branch's list.
    CasoAlcada{"AlteraPrecoNaLista", [](TEntradasAlcada& e) { e.ValidaAlteraPreco = true; }, "GER", kSenha, false, {}},
    CasoAlcada{"AlteraPrecoForaDaLista", [](TEntradasAlcada& e) {
                   e.ValidaAlteraPreco = true; e.ValidaDevolucaoDiferenca = true; }, "DEV", kSenha, false,
               QStringLiteral("Usuário não autorizado a alterar preço de produto!"), true, true},
    // Permission columns.
    CasoAlcada{"PermissaoCancelamento", [](TEntradasAlcada& e) {
                   e.PermissaoEspecifica = QStringLiteral(" CancelaFaturamentoAposPrazo "); }, "PERM", kSenha, false, {}},
    CasoAlcada{"PermissaoCancelamentoNegada", [](TEntradasAlcada& e) {
                   e.PermissaoEspecifica = QStringLiteral("CANCELAFATURAMENTOAPOSPRAZO"); }, "GER", kSenha, false,
               QStringLiteral("Usuário não autorizado a realizar cancelamento fora do prazo!"), true, true},
    CasoAlcada{"PermissaoEstornoNegada", [](TEntradasAlcada& e) {
                   e.PermissaoEspecifica = QStringLiteral("ESTORNAPAGTODIGITAL"); }, "PERM", kSenha, false,
               QStringLiteral("Usuário não autorizado a realizar estorno de pagamento digital!"), true, true},
    CasoAlcada{"PermissaoOutraColuna", [](TEntradasAlcada& e) {
                   e.PermissaoEspecifica = QStringLiteral("QUALQUERCOISA"); }, "VEN", kSenha, false, {}},
    CasoAlcada{"PermissaoSenhaErrada", [](TEntradasAlcada& e) {
                   e.PermissaoEspecifica = QStringLiteral("QUALQUERCOISA"); }, "VEN", QStringLiteral("X"), false,
               QStringLiteral("Senha inválida!"), false, true},
    CasoAlcada{"PermissaoInativo", [](TEntradasAlcada& e) {
                   e.PermissaoEspecifica = QStringLiteral("QUALQUERCOISA"); }, "INA", kSenha, false, kInativo, true, true,
               true},
    CasoAlcada{"PermissaoNaoCadastrado", [](TEntradasAlcada& e) {
                   e.PermissaoEspecifica = QStringLiteral("ESTORNAPAGTODIGITAL"); }, "NINGUEM", kSenha, false,
               QStringLiteral("Usuário não cadastrado!"), true},
    CasoAlcada{"PermissaoPorDigital", [](TEntradasAlcada& e) {
                   e.PermissaoEspecifica = QStringLiteral("CANCELAFATURAMENTOAPOSPRAZO"); }, "PERM", {}, true, {}}),
    [](const ::testing::TestParamInfo<CasoAlcada>& i) { return std::string(i.param.nome); });
// clang-format on

TEST_F(AlcadaBase, ParaCadDaAutorizacao) {
    EXPECT_EQ(paracad.PrazoMedioOrc, 30.0);
    ASSERT_TRUE(paracad.ModeloLeitorDigital);
    EXPECT_TRUE(paracad.ModeloLeitorDigital->isEmpty());
}

TEST_F(AlcadaBase, CandidatosPorDigital) {
    banco.executa(QStringLiteral(
        "UPDATE CADUSUA SET DIGITAL1 = 'a', DIGITAL2 = 'b', DIGITAL3 = 'c' WHERE USUARIO IN ('GER', 'VEN', 'INA');"
        "UPDATE CADUSUA SET DIGITAL1 = 'a', DIGITAL2 = '', DIGITAL3 = 'c' WHERE USUARIO = 'TRO';"
        "UPDATE CADUSUA SET GERENTE = 's' WHERE USUARIO = 'INA'"));
    auto nomes = [](const TColecaoUsuarioBiometrico& c) {
        QStringList r;
        for (int i = 0; i < c.Count(); ++i) {
            r << c.Items(i)->Nome;
            EXPECT_TRUE(c.Items(i)->Codigo.isEmpty());
        }
        return r;
    };
    EXPECT_EQ(nomes(*CarregaUsuariosBiometricos(banco.db())),
              (QStringList{QStringLiteral("GER"), QStringLiteral("INA"), QStringLiteral("VEN")}));
    TFiltroUsuariosBiometricos gerentes;
    gerentes.SomenteGerentes = true;
    EXPECT_EQ(nomes(*CarregaUsuariosBiometricos(banco.db(), gerentes)),
              (QStringList{QStringLiteral("GER"), QStringLiteral("INA")}));
    TFiltroUsuariosBiometricos exceto;
    exceto.ExcetoUsuario = QStringLiteral("GER");
    EXPECT_EQ(nomes(*CarregaUsuariosBiometricos(banco.db(), exceto)),
              (QStringList{QStringLiteral("INA"), QStringLiteral("VEN")}));
    const auto todos = CarregaUsuariosBiometricos(banco.db());
    EXPECT_EQ(todos->Items(0)->Digitais, (TDigitais{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

TEST_F(AlcadaBase, ModeloLeitorDigital) {
    EXPECT_EQ(ModeloLeitorDigital(banco.db()), QString());
    banco.executa(QStringLiteral("UPDATE PARACAD SET MODELOLEITORDIGITAL = ' 1 '"));
    EXPECT_EQ(ModeloLeitorDigital(banco.db()), QStringLiteral("1"));
    EXPECT_EQ(ModeloLeitorDigital(QSqlDatabase()), std::nullopt);
}

}  // namespace
