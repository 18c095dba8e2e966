/*
 * Checks how a user's rights become an enabled or disabled menu and a list of access levels per
 * form. CarregaDireitos reads the rights from the database, AplicaDireitos walks the menu tree,
 * switching items and collecting form and level pairs, and RegistraAcessos makes those pairs
 * available to getNivelForm and the session. A badly drawn item that the user may use stops the
 * walk with a message and an empty result. Some tests fill TDireitosUsuario by hand, so that only
 * the walk is under test. The access table and the session levels outlive a test, so the fixture
 * clears them.
 */
#include "signon/core/direitosmenu.h"

#include "base/globais.h"
#include "data/funcoesbd.h"
#include "data/sessao.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <gtest/gtest.h>

namespace {

// Texts are read as UTF-8 because captions such as Redução carry accents. Habilitado is not set,
// so it starts with the type's own default.
TItemMenu item(const char* nome, const char* legenda, const char* dica, std::vector<TItemMenu> filhos = {}) {
    TItemMenu i;
    i.Nome = QString::fromUtf8(nome);
    i.Legenda = QString::fromUtf8(legenda);
    i.Dica = QString::fromUtf8(dica);
    i.Filhos = std::move(filhos);
    return i;
}

// The module's menu, with a sub-menu holding a pre-sale item.
TItemMenu menu() {
    // Names are in mixed case while the rights are stored in upper case, so the walk has to match
    // them regardless of case. A hint can hold several forms parted by a semicolon, as in
    // PREVENDA, and a caption of a single hyphen marks a separator.
    TItemMenu raiz;
    raiz.Filhos.push_back(item("Arquivo1", "&Arquivo", "",
                               {item("Sintegra", "Gerar &Sintegra", "FGeraSintegra"),
                                item("DadosZ", "&Dados da Redução Z", "FDadRedZ"),
                                item("cadusu", "Cadastro de Usuários", "CadUsuarios"),
                                item("N1", "-", ""),
                                item("ChatWeb", "Chat", "Clique aqui para acionar o suporte via chat"),
                                item("Vendas", "Vendas", "", {item("PREVENDA", "Pré-venda", "FPreVenda;FSintegraX")}),
                                item("N2", "-", ""),
                                item("Sair1", "Sai&r", "Exit")}));
    return raiz;
}

// Depth-first search that includes the root. It matches the exact name, returns null when there is
// none, and otherwise points into the given tree, so the result lives only as long as that tree.
const TItemMenu* acha(const TItemMenu& raiz, const QString& nome) {
    if (raiz.Nome == nome) return &raiz;
    for (const TItemMenu& f : raiz.Filhos)
        if (const TItemMenu* r = acha(f, nome)) return r;
    return nullptr;
}

// Lists enabled items in menu order, parent before children, leaving out the root. Children of a
// disabled parent are visited too, so an item wrongly left on still shows up.
QStringList habilitados(const TItemMenu& raiz) {
    QStringList r;
    for (const TItemMenu& f : raiz.Filhos) {
        if (f.Habilitado) r << f.Nome;
        r << habilitados(f);
    }
    return r;
}

class DireitosMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last two ACESSOS rows are near misses for ANA: one gives CADUSU in another module,
        // the other to a lower-case login. Either would switch the item on if module or login were
        // matched loosely. DADOSZ has a row too, but with level 0.
        banco.executa(QStringLiteral(
            "INSERT INTO CADUSUA (USUARIO, ALFA) VALUES ('ANA', NULL);"
            "INSERT INTO CADUSUA (USUARIO, ALFA) VALUES ('CAIO', '86413');"
            "INSERT INTO CADUSUA (USUARIO, ALFA) VALUES ('DUDA', NULL);"
            "INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('DUDA', 'STG', 1);"
            "INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('ANA', 'FAT', 1);"
            "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('ANA', 'STG', 'SINTEGRA', '2');"
            "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('ANA', 'STG', 'DADOSZ', '0');"
            "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('ANA', 'STG', 'DAV', '3');"
            "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('ANA', 'FAT', 'CADUSU', '3');"
            "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('ana', 'STG', 'CADUSU', '3')"));
        TabelaAcessos::limpa();
    }
    void TearDown() override {
        TabelaAcessos::limpa();
        TSessao::getInstancia().limpaNiveisAcesso();
    }
    TDireitosUsuario direitos(const char* login) {
        return CarregaDireitos(banco.db(), QString::fromLatin1(login), QStringLiteral("STG"));
    }
    BancoTeste banco;
    ConexaoPrograma programa{banco};
};

}  // namespace

TEST_F(DireitosMenuTest, AcessoTotalHabilitaTudoQueTemHint) {
    // Four ways to total access: ADMIN and MESTRE by login alone, with no row of their own here,
    // CAIO through his ALFA value and DUDA through type 1 in ACESSOMODULO for this module.
    for (const char* login : {"ADMIN", "MESTRE", "CAIO", "DUDA"}) {
        const TDireitosUsuario d = direitos(login);
        EXPECT_TRUE(d.Total) << login;
        TItemMenu m = menu();
        int registros = 0;
        const TResultadoDireitos r = AplicaDireitos(m, d, {}, [&] { ++registros; });
        ASSERT_FALSE(r.Interrompido) << login;
        EXPECT_TRUE(r.RaizHabilitada);
        // N1 and N2 are absent because separators stay off even with total access. Arquivo1 and
        // Vendas have no hint of their own and are on because they contain enabled items.
        EXPECT_EQ(habilitados(m), (QStringList{"Arquivo1", "Sintegra", "DadosZ", "cadusu", "ChatWeb", "Vendas", "PREVENDA", "Sair1"}))
            << login;
        // Six calls against seven recorded forms: the count matches the items that have a hint,
        // and PREVENDA carries two forms in one.
        EXPECT_EQ(registros, 6);
        // Sentences in hints are registered as forms too, in upper case.
        const std::vector<std::pair<QString, QString>> esperado = {
            {"FGERASINTEGRA", "3"}, {"FDADREDZ", "3"}, {"CADUSUARIOS", "3"},
            {"CLIQUE AQUI PARA ACIONAR O SUPORTE VIA CHAT", "3"}, {"FPREVENDA", "3"}, {"FSINTEGRAX", "3"}, {"EXIT", "3"}};
        EXPECT_EQ(r.Acessos, esperado) << login;
    }
}

TEST_F(DireitosMenuTest, PersonalizadoPelasLinhasDoModulo) {
    const TDireitosUsuario d = direitos("ANA");
    EXPECT_FALSE(d.Total);  // total access to another module does not count
    TItemMenu m = menu();
    const TResultadoDireitos r = AplicaDireitos(m, d);
    ASSERT_FALSE(r.Interrompido);
    // DADOSZ "0", no row for CADUSU in this module (exact login), nor for the
    // chat or Sair1 ("Exit" is not the exit hint "Sair"); DAV gives PREVENDA.
    EXPECT_EQ(habilitados(m), (QStringList{"Arquivo1", "Sintegra", "Vendas", "PREVENDA"}));
    // The level belongs to the item and goes to each form in its hint, so FSINTEGRAX gets the same
    // 3 as FPREVENDA.
    const std::vector<std::pair<QString, QString>> esperado = {
        {"FGERASINTEGRA", "2"}, {"FPREVENDA", "3"}, {"FSINTEGRAX", "3"}};
    EXPECT_EQ(r.Acessos, esperado);

    // getNivelForm and the session answer from what is registered here, so this comes before the
    // lookups.
    RegistraAcessos(r);
    // The form was recorded as FGERASINTEGRA, so the lookup ignores case.
    EXPECT_EQ(getNivelForm(QStringLiteral("FGeraSintegra")), QStringLiteral("2"));
    // A form that was not recorded reads as level 0, the same as one without access.
    EXPECT_EQ(getNivelForm(QStringLiteral("FDadRedZ")), QStringLiteral("0"));
    EXPECT_EQ(TSessao::getInstancia().getNiveisAcesso().busca(QStringLiteral("FPREVENDA")).Nivel, 3);
}

TEST_F(DireitosMenuTest, UmFormJaRegistradoGuardaONivelDoPrimeiro) {
    TDireitosUsuario d;
    d.Login = QStringLiteral("ANA");
    d.Niveis = {{"A1", "1"}, {"A2", "3"}};
    TItemMenu m;
    m.Filhos = {item("A1", "Um", "FComum"), item("A2", "Dois", "FOutro;FComum")};
    const TResultadoDireitos r = AplicaDireitos(m, d);
    // A1 records FCOMUM at level 1. A2 names it again at level 3, but the first entry stands and
    // only FOUTRO is added, so the order of the menu items decides the level.
    const std::vector<std::pair<QString, QString>> esperado = {{"FCOMUM", "1"}, {"FOUTRO", "3"}};
    EXPECT_EQ(r.Acessos, esperado);
    // A form already in the access table is not recorded again as the last piece.
    TItemMenu m2;
    m2.Filhos = {item("A1", "Um", "FComum")};
    // The name is passed in lower case and still matches FCOMUM.
    EXPECT_TRUE(AplicaDireitos(m2, d, {QStringLiteral("fcomum")}).Acessos.empty());
}

TEST_F(DireitosMenuTest, ItemSemNomeSoPorOpcaoVazia) {
    TItemMenu m;
    m.Filhos = {item("", "Favorito", "FGeraSintegra")};
    TDireitosUsuario comum;
    // With a single item in the menu, RaizHabilitada shows whether that item was switched on.
    EXPECT_FALSE(AplicaDireitos(m, comum).RaizHabilitada);
    // An item without a name is looked up under the empty option, so only a row with that key, or
    // total access, turns it on.
    comum.Niveis = {{"", "1"}};
    EXPECT_TRUE(AplicaDireitos(m, comum).RaizHabilitada);
    TDireitosUsuario total;
    total.Total = true;
    EXPECT_TRUE(AplicaDireitos(m, total).RaizHabilitada);
}

TEST_F(DireitosMenuTest, MenuMalDesenhadoParaQuemPodeUsarInterrompe) {
    struct Caso {
        TItemMenu item;
        const char* mensagem;
    };
    // ItemLongo9 has 10 characters, while names of exactly 8 such as Sintegra and Arquivo1 pass.
    // SemDica is short enough but has neither a hint nor children; Vendas, which has no hint but
    // has children, is accepted.
    const Caso casos[] = {
        {item("ItemLongo9", "Longo", "FLongo"),
         "O item de menu ITEMLONGO9: Longo possui mais de 8 caracteres.\rAltere esse item para iniciar o sistema."},
        {item("SemDica", "Sem dica", ""),
         "O item de menu SEMDICA: Sem dica Está sem o hint definido.\r Preencha o campo hint com o nome do form."},
    };
    for (const Caso& c : casos) {
        TItemMenu m = menu();
        m.Filhos[0].Filhos.push_back(c.item);
        // Every item was on for the previous user.
        std::function<void(TItemMenu&)> liga = [&](TItemMenu& i) {
            i.Habilitado = true;
            // The lambda reaches itself through the std::function that holds it, hence the capture
            // by reference.
            for (TItemMenu& f : i.Filhos) liga(f);
        };
        liga(m);
        TDireitosUsuario total;
        total.Total = true;
        const TResultadoDireitos r = AplicaDireitos(m, total);
        EXPECT_TRUE(r.Interrompido);
        EXPECT_EQ(r.Mensagem, QString::fromUtf8(c.mensagem));
        // The bad item comes last in Arquivo1, after items that do have forms, so an empty list
        // shows that nothing collected before the stop is handed over.
        EXPECT_TRUE(r.Acessos.empty());
        EXPECT_TRUE(habilitados(m).isEmpty()) << habilitados(m).join(QLatin1Char(',')).toStdString();
        EXPECT_FALSE(m.Habilitado);

        // A user without a right to the item logs in normally.
        TItemMenu m2 = menu();
        m2.Filhos[0].Filhos.push_back(c.item);
        TDireitosUsuario comum;
        // Only SINTEGRA is granted, so the bad item stays off and its name and hint do not matter.
        comum.Niveis = {{"SINTEGRA", "1"}};
        const TResultadoDireitos r2 = AplicaDireitos(m2, comum);
        EXPECT_FALSE(r2.Interrompido);
        EXPECT_EQ(habilitados(m2), (QStringList{"Arquivo1", "Sintegra"}));
    }
}

TEST_F(DireitosMenuTest, SeparadorESaidaPelaDica) {
    TDireitosUsuario d;
    // The separator gets a level of its own, to show that a matching row does not switch it on.
    d.Niveis = {{"N1", "3"}};
    TItemMenu m;
    m.Filhos = {item("N1", "-", ""), item("Fim", "Fechar", "Sair")};
    const TResultadoDireitos r = AplicaDireitos(m, d);
    EXPECT_FALSE(r.Interrompido);
    EXPECT_FALSE(acha(m, QStringLiteral("N1"))->Habilitado);  // a separator stays off
    EXPECT_TRUE(acha(m, QStringLiteral("Fim"))->Habilitado);  // the exit hint is always on
    // The exit item is enabled without being recorded: Sair is a mark and not a form, whereas Exit
    // in the tests above counts as a form name.
    EXPECT_TRUE(r.Acessos.empty());
}
