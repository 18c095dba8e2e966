/*
 * Checks how users and their access rights are read, saved, copied, imported and deleted, and
 * which operator may do so, against a test database. Most tests insert rows directly through the
 * fixture's helpers, build a save with gravacao, pass it to GravaUsuario and then read the tables
 * with plain SQL. Rights come from three places that have to agree: a marker in CADUSUA.ALFA, one
 * row per module in ACESSOMODULO, and one level per menu option in ACESSOS. The permission checks
 * answer with the text of the refusal, and an empty text means allowed.
 */
#include "usuarios/core/cadastrousuario.h"

#include "base/criptografia.h"
#include "base/erro.h"
#include "base/globais.h"
#include "data/querybdedbexpress.h"
#include "support/bancoteste.h"
#include "usuarios/core/acessosusuario.h"
#include "usuarios/core/importacaoacessos.h"

#include <gtest/gtest.h>

namespace {

const QString STG = QStringLiteral("STG");

// Returns the first column of the first row, trimmed. No row gives "<nenhuma>", while an empty or
// null column gives an empty text, so tests can tell a missing row from an empty value.
QString valor(QSqlDatabase db, const QString& sql) {
    TQueryBdeDbExpress q(db);
    q.SQL() << sql;
    q.Open();
    return q.IsEmpty() ? QStringLiteral("<nenhuma>") : q.registro().value(0).toString().trimmed();
}
int conta(QSqlDatabase db, const QString& sql) { return valor(db, sql).toInt(); }

TItemMenu item(const char* nome, const char* legenda, const char* dica, std::vector<TItemMenu> filhos = {}) {
    TItemMenu i;
    i.Nome = QString::fromUtf8(nome);
    i.Legenda = QString::fromUtf8(legenda);
    i.Dica = QString::fromUtf8(dica);
    i.Filhos = std::move(filhos);
    return i;
}

TItemMenu marcado(TItemMenu i) {
    i.Tag = -1;
    return i;
}

// Tests address the grid built from this menu by position: row 0 is SINTEGRA and row 3 is SAIR1.
// Adding or moving items here shifts those indexes and changes the number of rows expected.
TItemMenu menu() {
    TItemMenu raiz;
    // The favourites menu and its items carry the tag -1.
    raiz.Filhos.push_back(marcado(item("MeuMenu", "Meu Menu", "MeuMeu", {marcado(item("Configu", "Configuração", "Configuracao"))})));
    raiz.Filhos.push_back(item("Arquivo1", "&Arquivo", "",
                               {item("Sintegra", "Gerar &Sintegra", "FGeraSintegra"),
                                item("DadosZ", "&Dados da Redução Z", "FDadRedZ"),
                                item("cadusu", "Cadastro de Usuários", "CadUsuarios"),
                                item("N1", "-", ""), item("Prevenda", "Pré-venda", "DAV"),
                                marcado(item("Favorit", "Favorito", "FGeraSintegra")),
                                item("Sair1", "Sai&r", "Exit"), item("Sair2", "S&air", "Exit")}));
    return raiz;
}

class CadastroUsuario : public ::testing::Test {
protected:
    BancoTeste banco;
    QSqlDatabase db = banco.db();

    // Writes the row without going through GravaUsuario, so the starting state does not depend on
    // the code under test. The password is "123" in coded form, which
    // GravarSemMudarNaoAmpliaOsDireitos compares later. An alfa of "86413" is the marker for total
    // access.
    void usuario(const char* login, const char* alfa = "", const char* ativo = "S") {
        banco.executa(QStringLiteral("insert into CADUSUA (USUARIO, SENHA, ALFA, ATIVO) values ('%1', '%2', '%3', '%4')")
                          .arg(QString::fromUtf8(login), CodificaSenha(QStringLiteral("123"), 8), QString::fromUtf8(alfa),
                               QString::fromUtf8(ativo)));
    }
    // The insert names no columns, so the values have to follow the table's order: login, module,
    // type.
    void modulo(const char* login, int tipo, const char* sistema = "STG") {
        banco.executa(QStringLiteral("insert into ACESSOMODULO values ('%1', '%2', %3)").arg(QString::fromUtf8(login), QString::fromUtf8(sistema)).arg(tipo));
    }
    // The option is used twice, as the code and inside the menu path: "SINTEGRA" is stored with
    // the path "Arquivo ->SINTEGRA". A test that needs another path has to write its own insert.
    void acesso(const char* login, const char* opcao, const char* nivel, const char* sistema = "STG") {
        banco.executa(QStringLiteral("insert into ACESSOS values ('%1', '%2', '%3', '%4', 'Arquivo ->%3')")
                          .arg(QString::fromUtf8(login), QString::fromUtf8(sistema), QString::fromUtf8(opcao), QString::fromUtf8(nivel)));
    }

    // A save as the window makes it: an alteration starts from the stored row.
    TGravacaoUsuario gravacao(QChar modo, const char* login, int tipo) {
        // Only prepares the save and writes nothing. The stored user and the grid are read at this
        // moment, so the rows a test needs have to be inserted before the call. An inclusion
        // carries the password "ABC" and an alteration an empty one, which keeps the stored
        // password.
        TGravacaoUsuario g;
        g.Modo = modo;
        if (modo == QLatin1Char('A'))
            if (const auto u = LeUsuarioCadastro(db, QString::fromUtf8(login))) g.Usuario = *u;
        // Set again because a login with no row, such as ADMIN in OkVerificaPermissoes, leaves the
        // record at its defaults.
        g.Usuario.Usuario = QString::fromUtf8(login);
        g.Usuario.Senha = modo == QLatin1Char('I') ? QStringLiteral("ABC") : QString();
        g.TipoAcesso = tipo;
        g.Grade = MontaGradeAcessos(db, menu(), g.Usuario.Usuario, STG, tipo);
        return g;
    }
};

// The marker wins whatever the module row says. Without it only type 1 means total access to the
// module; 0, 2 and a missing row all give AcessoPersonalizado, so an unclear state never widens
// the rights.
TEST_F(CadastroUsuario, LeTipoAcessoComoOLogin) {
    struct Caso {
        const char* nome;
        const char* alfa;
        std::optional<int> linha;
        int esperado;
    } casos[] = {
        {"marcador sem linha", "86413", std::nullopt, AcessoTotal},
        {"marcador e linha 2", "86413", 2, AcessoTotal},
        {"linha 1", "", 1, AcessoTotalModulo},
        {"linha 0 sem marcador", "", 0, AcessoPersonalizado},
        {"linha 2", "", 2, AcessoPersonalizado},
        {"sem linha", "", std::nullopt, AcessoPersonalizado},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A login of its own for each case, U1 to U6, keeps the rows of one case out of the next.
        const QByteArray login = "U" + QByteArray::number(++n);
        usuario(login.constData(), c.alfa);
        if (c.linha) modulo(login.constData(), *c.linha);
        EXPECT_EQ(LeTipoAcesso(db, QString::fromLatin1(login), STG), c.esperado);
    }
}

TEST_F(CadastroUsuario, GradeSegueOMenuEOsNiveis) {
    usuario("ANA");
    acesso("ANA", "SINTEGRA", "2");
    acesso("ANA", "DADOSZ", "X");  // not a number: no level
    const auto g = MontaGradeAcessos(db, menu(), QStringLiteral("ANA"), STG, AcessoPersonalizado);
    ASSERT_EQ(g.size(), 4u);  // separator, tag -1, "DAV" and "S&air" have no row; "Sai&r" has
    // The path loses the "&" of the caption, and the option code is the item's name in capitals:
    // "Sintegra" becomes "SINTEGRA".
    EXPECT_EQ(g[0].Extenso, QStringLiteral("Arquivo ->Gerar Sintegra"));
    EXPECT_EQ(g[0].OpcaoMenu, QStringLiteral("SINTEGRA"));
    // The stored level "2" reads as NaoExclui, and the "X" of DADOSZ falls back to no access
    // instead of raising an error.
    EXPECT_TRUE(g[0].NaoExclui);
    EXPECT_TRUE(g[1].SemAcesso);
    EXPECT_EQ(g[3].OpcaoMenu, QStringLiteral("SAIR1"));
    // With total access to the module the stored levels no longer count: ANA still has "2" and
    // "X", yet each row shows total access.
    const auto t = MontaGradeAcessos(db, menu(), QStringLiteral("ANA"), STG, AcessoTotalModulo);
    for (const auto& l : t) EXPECT_TRUE(l.AcessoTotal);
}

// Total is stored as the marker alone, Total ao Módulo as a module row of type 1, and
// Personalizado as a row of type 2 plus the levels of the grid.
TEST_F(CadastroUsuario, GravacaoPorTipoDeAcesso) {
    struct Caso {
        const char* nome;
        int tipo;
        const char* alfa;
        int linhasModulo;
        const char* tipoModulo;
        int acessos;
    } casos[] = {
        {"Total", AcessoTotal, "86413", 0, "<nenhuma>", 0},
        {"Total ao Módulo", AcessoTotalModulo, "", 1, "1", 0},
        {"Personalizado", AcessoPersonalizado, "", 1, "2", 1},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray login = "N" + QByteArray::number(++n);
        TGravacaoUsuario g = gravacao(QLatin1Char('I'), login.constData(), c.tipo);
        // One of the four grid rows gets a level and one row is expected in ACESSOS: options
        // without access are not stored.
        if (c.tipo == AcessoPersonalizado) g.Grade[0].defineNivel(3);
        GravaUsuario(db, g, STG);
        const QString w = QStringLiteral(" where USUARIO = '%1'").arg(QString::fromLatin1(login));
        EXPECT_EQ(valor(db, QStringLiteral("select ALFA from CADUSUA") + w), QString::fromUtf8(c.alfa));
        EXPECT_EQ(conta(db, QStringLiteral("select count(*) from ACESSOMODULO") + w), c.linhasModulo);
        EXPECT_EQ(valor(db, QStringLiteral("select TIPOACESSO from ACESSOMODULO") + w), QString::fromUtf8(c.tipoModulo));
        EXPECT_EQ(conta(db, QStringLiteral("select count(*) from ACESSOS") + w), c.acessos);
        EXPECT_EQ(valor(db, QStringLiteral("select PERMISSAOABAPRECO from CADUSUA") + w), QStringLiteral("1"));
        // Reading the type back shows that what the save writes is what LeTipoAcesso understands.
        EXPECT_EQ(LeTipoAcesso(db, QString::fromLatin1(login), STG), c.tipo);
    }
}

TEST_F(CadastroUsuario, GravarSemMudarNaoAmpliaOsDireitos) {
    usuario("ANA");
    modulo("ANA", 0);
    acesso("ANA", "SINTEGRA", "1");
    const auto u = LeUsuarioCadastro(db, QStringLiteral("ANA"));
    ASSERT_TRUE(u);
    // The type comes from LeTipoAcesso, as if the user were opened and saved unchanged. The 0 in
    // the module row must not turn into total access on the way.
    TGravacaoUsuario g = gravacao(QLatin1Char('A'), "ANA", LeTipoAcesso(db, QStringLiteral("ANA"), STG));
    g.Usuario = *u;
    GravaUsuario(db, g, STG);
    EXPECT_EQ(LeTipoAcesso(db, QStringLiteral("ANA"), STG), AcessoPersonalizado);
    EXPECT_EQ(valor(db, QStringLiteral("select NIVELACESS from ACESSOS where USUARIO = 'ANA' and OPCAOMENU = 'SINTEGRA'")),
              QStringLiteral("1"));
    // An empty password in an alteration keeps the stored one.
    EXPECT_EQ(valor(db, QStringLiteral("select SENHA from CADUSUA where USUARIO = 'ANA'")), CodificaSenha(QStringLiteral("123"), 8));
}

TEST_F(CadastroUsuario, ValoresDoRegistro) {
    TGravacaoUsuario g = gravacao(QLatin1Char('I'), "BIA", AcessoTotalModulo);
    g.Usuario.Tipo51 = true;
    // The fraction is cut off and not rounded: 12.9 is stored as 12.
    g.Usuario.PrazoMedioMax = 12.9;
    g.Usuario.AutorizaDireta = true;  // without "Autoriza Solicitação": "N"
    g.Usuario.Ativo = true;
    GravaUsuario(db, g, STG);
    EXPECT_EQ(valor(db, QStringLiteral("select TIPOSPEDIDOCANCELA from CADUSUA")), QStringLiteral("51/"));
    EXPECT_EQ(valor(db, QStringLiteral("select PRAZOMEDIOMAX from CADUSUA")), QStringLiteral("12"));
    EXPECT_EQ(valor(db, QStringLiteral("select AUTORIZADIRETA from CADUSUA")), QStringLiteral("N"));
    EXPECT_EQ(valor(db, QStringLiteral("select SENHA from CADUSUA")), CodificaSenha(QStringLiteral("ABC"), 8));
    // Now the other direction: a null ATIVO counts as active, and "55/" sets Tipo55 while clearing
    // Tipo51.
    banco.executa(QStringLiteral("update CADUSUA set ATIVO = null, TIPOSPEDIDOCANCELA = '55/'"));
    const auto u = LeUsuarioCadastro(db, QStringLiteral("BIA"));
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->Ativo);
    EXPECT_FALSE(u->Tipo51);
    EXPECT_TRUE(u->Tipo55);
    EXPECT_TRUE(u->TemSenha);
    EXPECT_TRUE(u->Senha.isEmpty());  // never decoded
}

TEST_F(CadastroUsuario, FalhaDesfazTudo) {
    TGravacaoUsuario g = gravacao(QLatin1Char('I'), "CIA", AcessoPersonalizado);
    g.Grade[0].defineNivel(3);
    g.TiposOperacao = QStringList{QStringLiteral("5"), QStringLiteral("5")};  // the second insert fails
    // A save is all or nothing. No other user exists in this test, so counts of zero over the
    // whole tables show that neither the user, the level nor the module row stayed behind.
    EXPECT_THROW(GravaUsuario(db, g, STG), std::exception);
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from CADUSUA")), 0);
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from ACESSOS")), 0);
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from ACESSOMODULO")), 0);
}

TEST_F(CadastroUsuario, TiposDeOperacaoNaMesmaGravacao) {
    banco.executa(QStringLiteral("insert into CDOPERC (CODOPER, ATIVO) values (5, 'S')"));
    TGravacaoUsuario g = gravacao(QLatin1Char('I'), "DUDA", AcessoTotalModulo);
    g.TiposOperacao = QStringList{QStringLiteral("5")};
    GravaUsuario(db, g, STG);
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from CDOPERC_CADUSUA where USUARIO = 'DUDA'")), 1);
    g.Modo = QLatin1Char('A');
    // In an alteration the given list replaces the stored one. "XXX" leaves no row of its own, so
    // the count falls from 1 to 0.
    g.TiposOperacao = QStringList{QStringLiteral("XXX")};
    GravaUsuario(db, g, STG);
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from CDOPERC_CADUSUA where USUARIO = 'DUDA'")), 0);
}

// BIA starts with more rights than ANA and has to end with exactly ANA's: the marker goes, the old
// level goes and the module row becomes type 2. CIA is not in Replicar and gets nothing.
TEST_F(CadastroUsuario, ReplicaParaOsMarcados) {
    usuario("ANA");
    usuario("BIA", "86413");
    usuario("CIA");
    acesso("BIA", "DADOSZ", "3");
    TGravacaoUsuario g = gravacao(QLatin1Char('A'), "ANA", AcessoPersonalizado);
    g.Grade[0].defineNivel(2);
    g.Replicar = {QStringLiteral("BIA")};
    GravaUsuario(db, g, STG);
    EXPECT_EQ(valor(db, QStringLiteral("select ALFA from CADUSUA where USUARIO = 'BIA'")), QString());
    // list() joins the rows into one text, so a leftover "DADOSZ3" would show up next to
    // "SINTEGRA2".
    EXPECT_EQ(valor(db, QStringLiteral("select list(OPCAOMENU || NIVELACESS) from ACESSOS where USUARIO = 'BIA'")),
              QStringLiteral("SINTEGRA2"));
    EXPECT_EQ(valor(db, QStringLiteral("select TIPOACESSO from ACESSOMODULO where USUARIO = 'BIA'")), QStringLiteral("2"));
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from ACESSOS where USUARIO = 'CIA'")), 0);
}

TEST_F(CadastroUsuario, ImportacaoSoNaGravacao) {
    usuario("ANA");
    usuario("BIA");
    acesso("BIA", "SINTEGRA", "3");
    acesso("BIA", "CLI", "2", "FAT");
    modulo("BIA", 2, "FAT");
    acesso("ANA", "PED", "1", "FAT");
    // The dialog only chose: nothing is written until the save (Cancelar
    // leaves the target as it was).
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from ACESSOS where USUARIO = 'ANA'")), 1);

    TGravacaoUsuario g = gravacao(QLatin1Char('A'), "ANA", AcessoPersonalizado);
    // With false only the current module is imported, so ANA keeps her own PED level in FAT. With
    // true, further down, the other modules are replaced as well: FAT then holds BIA's CLI and PED
    // is gone.
    g.Importacao = TImportacaoAcessos{QStringLiteral("BIA"), false};
    g.Grade = MontaGradeAcessos(db, menu(), QStringLiteral("BIA"), STG, AcessoPersonalizado);
    GravaUsuario(db, g, STG);
    // The inner select sorts by module so that list() joins FAT before STG and the text can be
    // compared.
    EXPECT_EQ(valor(db, QStringLiteral("select list(SISTEMAC || OPCAOMENU || NIVELACESS) from (select * from ACESSOS where USUARIO = 'ANA' order by SISTEMAC)")),
              QStringLiteral("FATPED1,STGSINTEGRA3"));

    g.Importacao = TImportacaoAcessos{QStringLiteral("BIA"), true};
    GravaUsuario(db, g, STG);
    EXPECT_EQ(valor(db, QStringLiteral("select list(SISTEMAC || OPCAOMENU || NIVELACESS) from (select * from ACESSOS where USUARIO = 'ANA' order by SISTEMAC)")),
              QStringLiteral("FATCLI2,STGSINTEGRA3"));
    // ANA is left out of her own list of sources.
    EXPECT_EQ(UsuariosParaImportacao(db, QStringLiteral("ANA")), QStringList{QStringLiteral("BIA")});
}

TEST_F(CadastroUsuario, ExclusaoApagaTambemOAcessoAoModulo) {
    usuario("ANA");
    modulo("ANA", 1);
    modulo("ANA", 2, "FAT");
    acesso("ANA", "SINTEGRA", "3");
    // AvaliaExclusao only gives a verdict; the rows go with ApagaUsuario, in both modules and not
    // just the current one.
    EXPECT_EQ(AvaliaExclusao(db, QStringLiteral("ANA")), TResultadoExclusao::Confirmar);
    ApagaUsuario(db, QStringLiteral("ANA"));
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from CADUSUA")), 0);
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from ACESSOS")), 0);
    EXPECT_EQ(conta(db, QStringLiteral("select count(*) from ACESSOMODULO")), 0);
    // A later user of the same login inherits nothing.
    usuario("ANA");
    EXPECT_EQ(LeTipoAcesso(db, QStringLiteral("ANA"), STG), AcessoPersonalizado);
}

TEST_F(CadastroUsuario, QuemNaoPodeSerExcluido) {
    usuario("ADMIN");
    usuario("OPE");
    usuario("MOV");
    banco.executa(QStringLiteral("insert into OPERADOR (OPERADOR, USUARIO) values ('01', 'OPE')"));
    banco.executa(QStringLiteral("insert into MOVLOG (USUARIO) values ('MOV')"));
    EXPECT_EQ(AvaliaExclusao(db, QStringLiteral("ADMIN")), TResultadoExclusao::Recusada);
    // MESTRE has no row in this database and is still refused, so the rule goes by the login.
    EXPECT_EQ(AvaliaExclusao(db, QStringLiteral("MESTRE")), TResultadoExclusao::Recusada);
    EXPECT_EQ(AvaliaExclusao(db, QStringLiteral("OPE")), TResultadoExclusao::Operador);
    EXPECT_EQ(AvaliaExclusao(db, QStringLiteral("MOV")), TResultadoExclusao::TemMovimento);
    // The deletion refuses by itself, so a caller that skips AvaliaExclusao still cannot remove
    // ADMIN.
    EXPECT_THROW(ApagaUsuario(db, QStringLiteral("ADMIN")), Erro);
    // For a user with movements the row is kept and only ATIVO changes.
    DesativaUsuario(db, QStringLiteral("MOV"));
    EXPECT_EQ(valor(db, QStringLiteral("select ATIVO from CADUSUA where USUARIO = 'MOV'")), QStringLiteral("N"));
}

// An operator can give at most what he has. PERS holds level 2 on SINTEGRA, so he may give 2 but
// not 3, and not even 1 on DADOSZ, where he has no level. ADMIN and MESTRE have no rows here and
// may still give total access.
TEST_F(CadastroUsuario, QuemPodeConcederOQue) {
    usuario("MARC", "86413");
    usuario("MODT");
    modulo("MODT", 1);
    usuario("PERS");
    acesso("PERS", "SINTEGRA", "2");
    usuario("ZERO");
    modulo("ZERO", 0);  // a 0 row without the marker is not total
    const std::vector<TNivelOpcao> sintegra3 = {{QStringLiteral("SINTEGRA"), QStringLiteral("3"), QStringLiteral("Arquivo ->Gerar Sintegra")}};
    const std::vector<TNivelOpcao> sintegra2 = {{QStringLiteral("SINTEGRA"), QStringLiteral("2"), QStringLiteral("Arquivo ->Gerar Sintegra")}};
    const std::vector<TNivelOpcao> dadosz1 = {{QStringLiteral("DADOSZ"), QStringLiteral("1"), QString()}};
    struct Caso {
        const char* operador;
        int tipo;
        std::vector<TNivelOpcao> niveis;
        bool pode;
    } casos[] = {
        {"ADMIN", AcessoTotal, {}, true},
        {"MESTRE", AcessoTotalModulo, {}, true},
        {"MARC", AcessoTotal, {}, true},
        {"MODT", AcessoTotalModulo, sintegra3, true},
        {"PERS", AcessoTotal, {}, false},
        {"PERS", AcessoTotalModulo, {}, false},
        {"PERS", AcessoPersonalizado, sintegra2, true},
        {"PERS", AcessoPersonalizado, sintegra3, false},
        {"PERS", AcessoPersonalizado, dadosz1, false},
        {"ZERO", AcessoTotalModulo, {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.operador) + " tipo " + std::to_string(c.tipo));
        EXPECT_EQ(VerificaConcessao(db, QString::fromUtf8(c.operador), STG, c.tipo, c.niveis).isEmpty(), c.pode);
    }
    // What a new user starts with: the widest type the operator may give.
    for (const auto& [operador, tipo] : {std::pair{"ADMIN", AcessoTotal}, std::pair{"MESTRE", AcessoTotal},
                                          std::pair{"MARC", AcessoTotal}, std::pair{"MODT", AcessoTotalModulo},
                                          std::pair{"PERS", AcessoPersonalizado}, std::pair{"ZERO", AcessoPersonalizado}}) {
        SCOPED_TRACE(operador);
        const int maisAmplo = TipoAcessoMaisAmplo(db, QString::fromUtf8(operador), STG);
        EXPECT_EQ(maisAmplo, tipo);
        // The type suggested has to pass the check itself, or a new user would start with one that
        // the operator cannot save.
        EXPECT_EQ(VerificaConcessao(db, QString::fromUtf8(operador), STG, maisAmplo, {}), QString());
    }
}

// The refusals name what the operator reads on the screen (the option's menu
// path, this module or another one), never the codes behind them.
TEST_F(CadastroUsuario, RecusasNomeiamOQueOOperadorVe) {
    // The current module is global state. It has to match STG for the messages to say "deste
    // módulo" here and "outro módulo" for FAT.
    CodigoSistemaAtual.set(STG);
    usuario("PERS");
    acesso("PERS", "SINTEGRA", "2");
    const std::vector<TNivelOpcao> sintegra3 = {{QStringLiteral("SINTEGRA"), QStringLiteral("3"), QStringLiteral("Arquivo ->Gerar Sintegra")}};
    EXPECT_EQ(VerificaConcessao(db, QStringLiteral("PERS"), STG, AcessoPersonalizado, sintegra3),
              QStringLiteral("Você não pode conceder à opção \"Arquivo ->Gerar Sintegra\" deste módulo um nível de acesso "
                             "acima do seu."));
    EXPECT_EQ(VerificaConcessao(db, QStringLiteral("PERS"), STG, AcessoTotalModulo, {}),
              QStringLiteral("Você não tem acesso total a este módulo e não pode conceder os tipos de acesso Total ou Total "
                             "ao Módulo."));
    // A copy of another module's rights (an import) names the option by its path.
    usuario("ORIG");
    // Written by hand because acesso would store "Arquivo ->NOTAS" as the path, and the message
    // has to show the real one.
    banco.executa(QStringLiteral("insert into ACESSOS values ('ORIG', 'FAT', 'NOTAS', '1', 'Movimento ->Notas Fiscais')"));
    std::vector<TNivelOpcao> fat;
    for (const TModuloCopiado& m : AcessosACopiar(db, QStringLiteral("ORIG"), std::nullopt))
        if (m.Sistema == QLatin1String("FAT")) fat = m.Niveis;
    EXPECT_EQ(VerificaConcessao(db, QStringLiteral("PERS"), QStringLiteral("FAT"), AcessoPersonalizado, fat),
              QStringLiteral("Você não pode conceder à opção \"Movimento ->Notas Fiscais\" de outro módulo do sistema um "
                             "nível de acesso acima do seu."));
    for (const QString& m : {VerificaConcessao(db, QStringLiteral("PERS"), STG, AcessoPersonalizado, sintegra3),
                             VerificaConcessao(db, QStringLiteral("PERS"), QStringLiteral("FAT"), AcessoTotalModulo, {})}) {
        EXPECT_FALSE(m.contains(QStringLiteral("STG")) || m.contains(QStringLiteral("FAT")) ||
                     m.contains(QStringLiteral("SINTEGRA")))
            << m.toStdString();
    }
    // Clears the global again so that it does not reach the tests that run afterwards.
    CodigoSistemaAtual.limpa();
}

TEST_F(CadastroUsuario, OkVerificaPermissoes) {
    usuario("PERS");
    acesso("PERS", "SINTEGRA", "2");
    acesso("PERS", "CADUSU", "2");
    usuario("ANA");
    TOperadorCadastro pers{QStringLiteral("PERS"), QStringLiteral("2"), false};
    TOperadorCadastro admin{QStringLiteral("ADMIN"), QStringLiteral("3"), false};

    TGravacaoUsuario g = gravacao(QLatin1Char('A'), "ANA", AcessoPersonalizado);
    g.Grade[0].defineNivel(2);
    EXPECT_EQ(VerificaPermissaoGravacao(db, pers, g, STG), QString());
    // One above the level 2 that PERS himself has on this option.
    g.Grade[0].defineNivel(3);
    EXPECT_FALSE(VerificaPermissaoGravacao(db, pers, g, STG).isEmpty());
    // Himself included.
    TGravacaoUsuario proprio = gravacao(QLatin1Char('A'), "PERS", AcessoTotalModulo);
    // Otherwise an operator with custom rights could raise his own account to total access.
    EXPECT_FALSE(VerificaPermissaoGravacao(db, pers, proprio, STG).isEmpty());
    // By import from a user with more.
    usuario("RICO", "");
    // RICO has total access only in FAT, where PERS has nothing. The grid of this save asks for
    // nothing new, so the refusal has to come from following the import into the other modules.
    modulo("RICO", 1, "FAT");
    TGravacaoUsuario imp = gravacao(QLatin1Char('A'), "ANA", AcessoPersonalizado);
    imp.Importacao = TImportacaoAcessos{QStringLiteral("RICO"), true};
    EXPECT_FALSE(VerificaPermissaoGravacao(db, pers, imp, STG).isEmpty());
    EXPECT_EQ(VerificaPermissaoGravacao(db, admin, imp, STG), QString());

    // Levels, the offline rule, ADMIN and the branch code.
    TGravacaoUsuario simples = gravacao(QLatin1Char('A'), "ANA", AcessoPersonalizado);
    // Both refusals apply even to ADMIN, so they rest on the level and the flag passed for the
    // operator and not on his login.
    EXPECT_FALSE(VerificaPermissaoGravacao(db, {QStringLiteral("ADMIN"), QStringLiteral("1"), false}, simples, STG).isEmpty());
    EXPECT_FALSE(VerificaPermissaoGravacao(db, {QStringLiteral("ADMIN"), QStringLiteral("3"), true}, simples, STG).isEmpty());
    TGravacaoUsuario adm = gravacao(QLatin1Char('A'), "ADMIN", AcessoTotal);
    EXPECT_EQ(VerificaPermissaoGravacao(db, admin, adm, STG), QStringLiteral("Usuário ADMIN não pode ser alterado/excluido."));
    simples.Usuario.CodEmpresa = QStringLiteral("01");
    // The same save without a company code is within what PERS may do; the code alone brings this
    // refusal.
    EXPECT_EQ(VerificaPermissaoGravacao(db, pers, simples, STG),
              QStringLiteral("Somente os usuários ADMIN e MESTRE podem definir a empresa do usuário."));
    EXPECT_EQ(VerificaPermissaoGravacao(db, admin, simples, STG), QString());

    // Level "2" is not enough to delete ANA, while ADMIN with "3" may. MESTRE cannot be deleted
    // even by ADMIN.
    EXPECT_FALSE(VerificaPermissaoExclusao(pers, QStringLiteral("ANA")).isEmpty());
    EXPECT_EQ(VerificaPermissaoExclusao(admin, QStringLiteral("ANA")), QString());
    EXPECT_EQ(VerificaPermissaoExclusao(admin, QStringLiteral("MESTRE")), QStringLiteral("Este usuário não pode ser apagado."));
}

TEST(LimitesUsuario, NegativoNoOk) {
    TUsuarioCadastro u;
    EXPECT_EQ(LimiteNegativo(u), QString());
    u.TempoOcioso = -1;
    // The answer is the name of the field that holds the negative value; a user with default
    // values gives an empty text.
    EXPECT_EQ(LimiteNegativo(u), QStringLiteral("TempoOcioso"));
}

TEST(SenhaUnica, SoDuasEmpresas) {
    // Small letters and outer spaces do not matter when the company name is compared.
    EXPECT_TRUE(EmpresaExigeSenhaUnica(QStringLiteral(" dorvela ferro e aco ")));
    EXPECT_FALSE(EmpresaExigeSenhaUnica(QStringLiteral("OUTRA")));
}

}  // namespace
