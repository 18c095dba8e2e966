/*
 * Checks the database functions of the program against Firebird: transactions, catalogue lookups,
 * access levels, fiscal settings, field reads, the e-mail text and connection setup. Many of these
 * functions take part of their input from state shared by the whole process, such as
 * CodEmpresaLogada, TabelaAcessos, the menu connection or the program folder, so a test sets that
 * state before the call and clears it afterwards. Catalogue answers are also kept between calls: a
 * table created after it was asked about is seen only once the cache is cleared or the connection
 * is opened again.
 */
#include "data/conexoesmenu.h"
#include "base/globais.h"
#include "base/criptografia.h"
#include "base/erro.h"
#include "platform/inifile.h"
#include "data/funcoesbd.h"
#include "data/tratamentooffline.h"
#include "data/conexao.h"
#include "platform/pastaprograma.h"
#include "data/firebird.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/sessaoteste.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Creates a table the user and branch models may already have added to the
// schema: only when missing, with the columns used here.
void garanteTabela(BancoTeste& banco, const QString& tabela, const QString& colunas) {
    // When the table already exists, colunas is ignored, so callers name their columns in each
    // INSERT and do not depend on the column order.
    if (!TFuncoesBD::ExisteTabela(banco.db(), tabela))
        banco.executa(QStringLiteral("CREATE TABLE %1 (%2)").arg(tabela, colunas));
    // Catalogue answers are kept, so one taken before the CREATE could go on saying that the table
    // is missing.
    LimpaCacheCatalogo();
}

using Sessao = SessaoTeste;

}  // namespace

TEST(FuncoesBD, TransacoesComIdentificador) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    QSqlDatabase db = banco.db();
    // Confirming or cancelling with no transaction open must neither throw nor leave one open, or
    // the start below would fail.
    ConfirmaTransacao(db, 1);  // without a transaction: nothing
    CancelaTransacao(db, 1);

    IniciaTransacao(db, 1);
    IniciaTransacao(db, 1);  // joins
    EXPECT_TRUE(TConexao::getInstancia().emTransacao(&db));
    EXPECT_THROW(IniciaTransacao(db, 2), Erro);       // no nesting
    EXPECT_THROW(IniciaTransacao(db, -1), Erro);      // a negative id never joins
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    // Id 1 is open, yet a cancel with id 2 ends it: cancelling does not depend on the id. One
    // cancel is also enough after two starts, so joins are not counted.
    CancelaTransacao(db, 2);
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));

    IniciaTransacao(db, 1);
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO T VALUES (2)"));
    ConfirmaTransacao(db, 1);
    QSqlQuery q(db);
    // LIST joins all the IDs into one string, so a single "2" proves both halves: row 1 was rolled
    // back and row 2 was committed. Had row 1 survived, the result would hold both numbers.
    q.exec(QStringLiteral("SELECT LIST(ID) FROM T"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2"));
    // The id is still 1 after the commit, so it cannot tell whether a transaction is open;
    // emTransacao answers that.
    EXPECT_EQ(IdTransacaoAtual(), 1);
}

TEST(FuncoesBD, CatalogoComCache) {
    BancoTeste banco;
    QSqlDatabase db = banco.db();
    struct Caso { const char* tabela; const char* campo; bool tabelaExiste; bool campoExiste; };
    // Names are matched without regard to case or outer blanks: " PARAWEB " and "paraweb" are the
    // same table. A quote is just one more character of the name, so the fourth case finds
    // nothing. Asking for a column of a missing table gives false, not an error.
    const Caso casos[] = {
        {"paraweb", " clienteservidor ", true, true},
        {" PARAWEB ", "NAO_HA", true, false},
        {"NAO_HA", "X", false, false},
        {"PARAWEB' OR '1'='1", "X", false, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ExisteTabela(db, QString::fromUtf8(c.tabela)), c.tabelaExiste) << c.tabela;
        EXPECT_EQ(ExisteCampo(db, QString::fromUtf8(c.tabela), QString::fromUtf8(c.campo)), c.campoExiste) << c.campo;
    }
    // The two functions share a name but not a rule: the TFuncoesBD one leaves system tables out,
    // the free one finds them.
    EXPECT_TRUE(TFuncoesBD::ExisteTabela(db, QStringLiteral("paraweb")));
    EXPECT_FALSE(TFuncoesBD::ExisteTabela(db, QStringLiteral("RDB$RELATIONS")));  // a system table
    EXPECT_TRUE(ExisteTabela(db, QStringLiteral("RDB$RELATIONS")));

    // The answers are kept until the cache is cleared.
    EXPECT_FALSE(ExisteTabela(db, QStringLiteral("NOVA")));
    // NOVA was asked about before it existed, so the stored answer is a negative one; "missing" is
    // kept just as "found" is.
    banco.executa(QStringLiteral("CREATE TABLE NOVA (A INTEGER)"));
    EXPECT_FALSE(ExisteTabela(db, QStringLiteral("NOVA")));
    LimpaCacheCatalogo(db);
    EXPECT_TRUE(ExisteTabela(db, QStringLiteral("NOVA")));
    LimpaCacheCatalogo();
}

// The cached answers belong to one opening of a connection: closing and
// opening it again, pointing it at another database or adding the same name
// anew makes the server be asked again. Each step acts on the connection and
// then reads table NOVA and its column ID.
TEST(FuncoesBD, CacheDoCatalogoSegueAAberturaDaConexao) {
    BancoTeste a, b;  // b has NOVA from the start; a gets it along the way
    b.executa(QStringLiteral("CREATE TABLE NOVA (ID INTEGER)"));
    const QString nome = firebird::novoNomeConexao(QStringLiteral("catalogo"));
    // The test owns this connection, so it can close, repoint and remove it while a and b keep
    // their own connections for creating and dropping NOVA.
    QSqlDatabase db = firebird::configura(nome, {a.caminho(), QStringLiteral("SYSDBA"), QString()});
    ASSERT_TRUE(db.open());

    // Keeps the connection name and changes only the opening, so a cache that went by name alone
    // would give the old answer. The close comes first because Qt applies a new database name only
    // when the connection is next opened.
    auto reabre = [&](const QString& caminho) {
        db.close();
        db.setDatabaseName(caminho);
        ASSERT_TRUE(db.open());
    };
    auto recria = [&](const QString& caminho) {
        db.close();
        // Qt wants no QSqlDatabase object to hold a connection when it is removed, so the handle
        // is emptied before removeDatabase.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        db = firebird::configura(nome, {caminho, QStringLiteral("SYSDBA"), QString()});
        ASSERT_TRUE(db.open());
    };
    // One step: acao changes the connection or the table, and existe is the answer expected
    // afterwards, which can differ from what the database holds at that moment.
    struct Passo {
        const char* descricao;
        std::function<void()> acao;
        bool existe;
    };
    // The steps build on each other and cannot be reordered. In the second, a already has NOVA but
    // the stored false still holds; the reopening turns it into true. In the fourth, NOVA is gone
    // but true still holds, until the connection is created anew on the same file and gives false.
    const Passo passos[] = {
        {"primeira leitura em a", [] {}, false},
        {"NOVA criada em a por outra conexão: a resposta guardada vale enquanto aberta",
         [&] { a.executa(QStringLiteral("CREATE TABLE NOVA (ID INTEGER)")); }, false},
        {"fechada e reaberta no mesmo arquivo", [&] { reabre(a.caminho()); }, true},
        {"NOVA removida de a; conexão ainda aberta", [&] { a.executa(QStringLiteral("DROP TABLE NOVA")); }, true},
        {"mesmo nome removido e criado de novo sobre o mesmo arquivo", [&] { recria(a.caminho()); }, false},
        {"reaberta em b", [&] { reabre(b.caminho()); }, true},
        {"reaberta em a", [&] { reabre(a.caminho()); }, false},
        {"mesmo nome criado de novo sobre b", [&] { recria(b.caminho()); }, true},
    };
    for (const Passo& p : passos) {
        p.acao();
        // A failed ASSERT inside reabre or recria leaves only the lambda, not the test, so the
        // open state is checked again here.
        ASSERT_TRUE(db.isOpen()) << p.descricao;
        EXPECT_EQ(ExisteTabela(db, QStringLiteral("NOVA")), p.existe) << p.descricao;
        EXPECT_EQ(ExisteCampo(db, QStringLiteral("nova"), QStringLiteral("id")), p.existe) << p.descricao;
    }

    // A closed connection is never answered from the cache.
    db.close();
    EXPECT_THROW(ExisteTabela(db, QStringLiteral("NOVA")), Erro);
    EXPECT_THROW(ExisteCampo(db, QStringLiteral("NOVA"), QStringLiteral("ID")), Erro);

    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome);
}

// The program's own connection: closing it (fechaConexao) or dropping it
// (descartaConexao) leaves nothing behind for the next opening.
TEST(FuncoesBD, CacheDoCatalogoNaConexaoDoPrograma) {
    BancoTeste a, b;
    b.executa(QStringLiteral("CREATE TABLE NOVA (ID INTEGER)"));
    {
        // programa ends with this block, before the next one is made for b, so the program's
        // connection is not carried from one database to the other.
        ConexaoPrograma programa(a);
        QSqlDatabase db = TConexao::getInstancia().getConexao();
        const QString nome = db.connectionName();
        EXPECT_FALSE(ExisteTabela(db, QStringLiteral("NOVA")));
        a.executa(QStringLiteral("CREATE TABLE NOVA (ID INTEGER)"));
        EXPECT_FALSE(ExisteTabela(db, QStringLiteral("NOVA")));

        // The stored answer is false although a now has NOVA, so a true after the reopening can
        // only come from asking the server again.
        TConexao::getInstancia().fechaConexao();
        db = TConexao::getInstancia().getConexao();  // the same connection, opened again
        EXPECT_EQ(db.connectionName(), nome);
        EXPECT_TRUE(ExisteTabela(db, QStringLiteral("NOVA")));
        EXPECT_TRUE(ExisteCampo(db, QStringLiteral("NOVA"), QStringLiteral("ID")));

        // Closed behind the program's back and opened on another database.
        db.close();
        // Dropped while the connection is closed: the true stored above must not outlive the
        // reopening, even though TConexao took no part in the close.
        a.executa(QStringLiteral("DROP TABLE NOVA"));
        ASSERT_TRUE(db.open());
        EXPECT_FALSE(ExisteTabela(db, QStringLiteral("NOVA")));
    }
    {
        // a was left without NOVA and b has it, so an answer left over from the first block would
        // show up as false.
        ConexaoPrograma programa(b);
        QSqlDatabase db = TConexao::getInstancia().getConexao();
        EXPECT_TRUE(ExisteTabela(db, QStringLiteral("NOVA")));
        // A second connection beside the program's own; whoever calls criaConexao hands it back
        // through liberaConexao.
        QSqlDatabase trabalho = TConexao::getInstancia().criaConexao();
        EXPECT_TRUE(ExisteCampo(trabalho, QStringLiteral("NOVA"), QStringLiteral("ID")));
        TConexao::liberaConexao(trabalho);
    }
}

TEST(FuncoesBD, ExisteProcedure) {
    BancoTeste banco;
    QSqlDatabase db = banco.db();
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("CREATE PROCEDURE P_TESTE AS BEGIN END")));
    // Firebird stores unquoted names in upper case, so the lower-case name is found only because
    // the lookup ignores case.
    EXPECT_TRUE(ExisteProcedure(QStringLiteral("p_teste"), db));
    EXPECT_FALSE(ExisteProcedure(QStringLiteral("P_OUTRA"), db));
}

TEST(FuncoesBD, AlteraNiveisAcessoPoupaExcecoes) {
    Sessao sessao(QStringLiteral("JOAO"));
    for (const char* f : {"FA", "FB", "FC"}) TabelaAcessos::adiciona(QString::fromLatin1(f), QStringLiteral("3"));
    // The exception is given in lower case and still spares FB, which stays at 3 while FA and FC
    // drop to 1.
    AlteraNiveisAcesso(QStringLiteral("1"), {QStringLiteral("fb")});
    EXPECT_EQ(getNivelForm(QStringLiteral("FA")), QStringLiteral("1"));
    EXPECT_EQ(getNivelForm(QStringLiteral("FB")), QStringLiteral("3"));
    EXPECT_EQ(getNivelForm(QStringLiteral("FC")), QStringLiteral("1"));
    // Exceptions hold for one call only: without a list, FB changes as well.
    AlteraNiveisAcesso(QStringLiteral("2"));
    EXPECT_EQ(getNivelForm(QStringLiteral("FB")), QStringLiteral("2"));
    // FD was never added, and a form without an entry reads as level "0".
    EXPECT_EQ(getNivelForm(QStringLiteral("FD")), QStringLiteral("0"));
}

TEST(FuncoesBD, CarregaAcessosAbreAsConsultas) {
    BancoTeste banco;
    garanteTabela(banco, QStringLiteral("CADUSUA"), QStringLiteral("USUARIO VARCHAR(20), GERENTE CHAR(1)"));
    banco.executa(QStringLiteral("INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('JOAO', 'STG', 'GERA', '3')"));
    // An entry left over from before, which CarregaAcessos must throw away. The row of ACESSOS
    // does not take its place in TabelaAcessos; it is read through ConsultaAcessos.
    TabelaAcessos::adiciona(QStringLiteral("VELHO"), QStringLiteral("3"));
    CarregaAcessos(banco.db());
    EXPECT_TRUE(TabelaAcessos::linhas().empty());
    ASSERT_TRUE(ConsultaAcessos());
    EXPECT_EQ(ConsultaAcessos()->FieldByName(QStringLiteral("OPCAOMENU")).toString(), QStringLiteral("GERA"));
    ASSERT_TRUE(ConsultaUsuarios());
    EXPECT_TRUE(ConsultaUsuarios()->Active());
    // Both queries outlive the call that opened them and read from banco, so they are released
    // before banco is destroyed at the end of the test.
    LiberaAcessos();
}

TEST(FuncoesBD, AmbienteFiscalDaFilialLogada) {
    BancoTeste banco;
    QSqlDatabase db = banco.db();
    // A branch uses a document type when its row has a TIPOAMBIENTE: '01' has 2 and 1 and counts
    // for both, '02' has a null and does not, and '09' has no row at all. PARASAT has a row for
    // '01' alone, yet UtilizaSAT is expected to be true for all three, so it does not look at the
    // branch.
    banco.executa(QStringLiteral("INSERT INTO PARANFE (CODEMPRESA, TIPOAMBIENTE) VALUES ('01', 2);"
                                 "INSERT INTO PARANFE (CODEMPRESA, TIPOAMBIENTE) VALUES ('02', NULL);"
                                 "INSERT INTO PARANFCE (CODEMPRESA, TIPOAMBIENTE) VALUES ('01', 1);"
                                 "INSERT INTO PARASAT (CODEMPRESA) VALUES ('01')"));
    struct Caso { const char* filial; bool nfe; bool nfce; bool nfse; };
    const Caso casos[] = {{"01", true, true, false}, {"02", false, false, false}, {"09", false, false, false}};
    for (const Caso& c : casos) {
        // The branch reaches the functions through this global, not as an argument, so it is set
        // before each group of calls and cleared after the loop.
        CodEmpresaLogada.set(QString::fromUtf8(c.filial));
        EXPECT_EQ(UtilizaNFe(db), c.nfe) << c.filial;
        EXPECT_EQ(UtilizaNFCe(db), c.nfce) << c.filial;
        EXPECT_EQ(UtilizaNFSe(db), c.nfse) << c.filial;
        EXPECT_TRUE(UtilizaSAT(db));
    }
    LimpaGlobais();
}

TEST(FuncoesBD, AmbienteFiscalSemTabelaOuSemColuna) {
    BancoTeste banco;
    // Two ways of lacking data: PARANFE and PARASAT are gone, while PARANFCE exists without the
    // column that tells branches apart. Each must give false instead of a database error.
    banco.executa(QStringLiteral("DROP TABLE PARANFE; DROP TABLE PARASAT; DROP TABLE PARANFCE;"
                                 "CREATE TABLE PARANFCE (TIPOAMBIENTE INTEGER)"));
    QSqlDatabase db = banco.db();
    EXPECT_FALSE(UtilizaNFe(db));
    EXPECT_FALSE(UtilizaSAT(db));
    EXPECT_FALSE(UtilizaNFCe(db));  // no CODEMPRESA column
}

TEST(FuncoesBD, RetornaValorCampo) {
    BancoTeste banco;
    QSqlDatabase db = banco.db();
    banco.executa(QStringLiteral("INSERT INTO VIDEOS_TREINAMENTO VALUES ('CADUSUA', 'https://videos/cadusua');"
                                 "INSERT INTO VIDEOS_TREINAMENTO VALUES ('O''BRIEN', NULL)"));
    // An empty condition leaves out the WHERE altogether, where a bare WHERE would be a syntax
    // error.
    EXPECT_EQ(MontaSelect(QStringLiteral("A"), QStringLiteral("T"), QString()), QStringLiteral("SELECT A FROM T"));
    EXPECT_EQ(MontaSelect(QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("B = 1")),
              QStringLiteral("SELECT A FROM T WHERE B = 1"));

    // The starting text shows whether the function writes to valor: with no row found it must be
    // emptied, not left at "antes".
    QString valor = QStringLiteral("antes");
    // The condition holds only the placeholder :F and the value travels apart from it, so O'BRIEN
    // below needs no doubled quote, unlike in the INSERT script above.
    RetornaValorCampo(QStringLiteral("videos_treinamento"), QStringLiteral("url_video"), db, valor,
                      QStringLiteral("NOME_FORM = :F"), {{QStringLiteral("F"), QStringLiteral("CADUSUA")}});
    EXPECT_EQ(valor, QStringLiteral("https://videos/cadusua"));
    RetornaValorCampo(QStringLiteral("VIDEOS_TREINAMENTO"), QStringLiteral("URL_VIDEO"), db, valor,
                      QStringLiteral("NOME_FORM = :F"), {{QStringLiteral("F"), QStringLiteral("O'BRIEN")}});
    EXPECT_TRUE(valor.isEmpty());  // null
    valor = QStringLiteral("antes");
    RetornaValorCampo(QStringLiteral("VIDEOS_TREINAMENTO"), QStringLiteral("URL_VIDEO"), db, valor,
                      QStringLiteral("NOME_FORM = :F"), {{QStringLiteral("F"), QStringLiteral("NENHUM")}});
    EXPECT_TRUE(valor.isEmpty());  // no row

    // Names that are not in the catalogue never reach a statement.
    EXPECT_THROW(RetornaValorCampo(QStringLiteral("VIDEOS_TREINAMENTO"), QStringLiteral("URL_VIDEO FROM RDB$DATABASE --"),
                                   db, valor),
                 Erro);
    // A missing table is an error here, whereas ExisteTabela and ExisteCampo just answer false.
    EXPECT_THROW(RetornaValorCampo(QStringLiteral("NAO_HA"), QStringLiteral("X"), db, valor), Erro);
    EXPECT_EQ(getUrlVideoTreinamento(db, QStringLiteral("CADUSUA")), QStringLiteral("https://videos/cadusua"));
    // A form without a video gives an empty text, so callers need not handle an exception.
    EXPECT_TRUE(getUrlVideoTreinamento(db, QStringLiteral("OUTRO")).isEmpty());
}

TEST(FuncoesBD, UsuarioGerenteEOperacao) {
    BancoTeste banco;
    garanteTabela(banco, QStringLiteral("CADUSUA"), QStringLiteral("USUARIO VARCHAR(20), GERENTE CHAR(1)"));
    banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO, GERENTE) VALUES ('ANA', 'S');"
                                 "INSERT INTO CADUSUA (USUARIO, GERENTE) VALUES ('BIA', 'N');"
                                 "INSERT INTO CDOPERC (CODOPER) VALUES (5)"));
    QSqlDatabase db = banco.db();
    struct Caso { const char* login; bool gerente; };
    // ADMIN and MESTRE count as managers although this test inserts no row for them, while
    // NINGUEM, equally without a row, does not. The last login is compared whole, as one name, and
    // matches no user.
    const Caso casos[] = {{"ANA", true}, {"BIA", false}, {"ADMIN", true}, {"MESTRE", true}, {"NINGUEM", false},
                          {"x' OR GERENTE = 'S", false}};
    for (const Caso& c : casos) EXPECT_EQ(UsuarioGerente(db, QString::fromUtf8(c.login)), c.gerente) << c.login;

    auto op = getOperacao(db, 5);
    EXPECT_FALSE(op->IsEmpty());
    EXPECT_EQ(op->FieldByName(QStringLiteral("CODOPER")).toInt(), 5);
    // An unknown code still gives a dataset that can be asked, so callers test IsEmpty and not the
    // pointer.
    EXPECT_TRUE(getOperacao(db, 6)->IsEmpty());
}

TEST(FuncoesBD, DataHoraDoServidor) {
    BancoTeste banco;
    // A minute of slack on each side allows for a server clock that differs a little from the
    // local one: 30 seconds behind passes, 90 seconds fails.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-60);
    const QDateTime agora = getDataHoraServidor(banco.db());
    EXPECT_TRUE(agora.isValid());
    EXPECT_GE(agora, antes);
    EXPECT_LE(agora, QDateTime::currentDateTime().addSecs(60));
}

TEST(FuncoesBD, AlteraContextoNoBancoDoMenu) {
    BancoTeste banco;
    QSqlDatabase db = banco.db();
    banco.executa(QStringLiteral("CREATE TABLE CONTEXTO (USUARIO VARCHAR(20), EMPRESA VARCHAR(10), TITULO VARCHAR(60))"));
    // Sent as one statement because the body has a semicolon of its own, the sign that separates
    // statements in the scripts given to executa.
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral(
        "CREATE PROCEDURE PALTERA_CONTEXTO (U VARCHAR(20), E VARCHAR(10), T VARCHAR(60)) AS "
        "BEGIN INSERT INTO CONTEXTO VALUES (:U, :E, :T); END")));
    // AlteraContexto takes no connection and uses the one set here. It is cleared right after the
    // call, so the menu does not keep a connection of a database that goes away with the test.
    TMenuPrinConexoes::setCnVeltrax(db);
    AlteraContexto(QStringLiteral("D'AVILA"), QStringLiteral("01"), QStringLiteral("Pelvantori - Sintegra"));
    TMenuPrinConexoes::limpa();
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT USUARIO, EMPRESA, TITULO FROM CONTEXTO"));
    ASSERT_TRUE(q.next());
    // The apostrophe must arrive in the table as it was given, neither doubled nor cut off.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("D'AVILA"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("Pelvantori - Sintegra"));
}

TEST(FuncoesBD, CorpoEmailEnvioNotas) {
    BancoTeste banco;
    garanteTabela(banco, QStringLiteral("FILIAIS"),
                  QStringLiteral("CODEMPRESA VARCHAR(10), CGC VARCHAR(20), RAZAOSOCIAL VARCHAR(60)"));
    // The length of CGC picks the mask: the 14 digits of '01' become 12.345.678/0001-95 and the 11
    // digits of '02' become 123.456.789-01. The label in the text is CNPJ in both cases.
    banco.executa(QStringLiteral("INSERT INTO FILIAIS (CODEMPRESA, CGC, RAZAOSOCIAL) VALUES ('01', '12345678000195', 'Loja Ação Ltda');"
                                 "INSERT INTO FILIAIS (CODEMPRESA, CGC, RAZAOSOCIAL) VALUES ('02', '12345678901', 'Ana')"));
    const QString texto = CorpoEmailEnvioNotas(banco.db(), QStringLiteral("01"), QStringLiteral("03/2024"));
    const QStringList linhas = texto.split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 14);  // 13 lines, each ended by CR LF
    EXPECT_EQ(linhas[0], QStringLiteral("Sr(a),"));
    EXPECT_EQ(linhas[3], QStringLiteral("Segue anexo as notas fiscais eletrônicas emitidas pela empresa Loja Ação Ltda, "
                                        "CNPJ 12.345.678/0001-95, no período de 03/2024."));
    EXPECT_EQ(linhas[12], QStringLiteral("Loja Ação Ltda"));
    EXPECT_TRUE(linhas[13].isEmpty());
    EXPECT_TRUE(CorpoEmailEnvioNotas(banco.db(), QStringLiteral("02"), QStringLiteral("x")).contains(QStringLiteral("CNPJ 123.456.789-01,")));
}

TEST(FuncoesBD, ConfiguraConexaoDbExpress) {
    QTemporaryDir pasta;
    // The folder is new and empty, so the first call below finds no alias file and has to fall
    // back to the default name.
    platform::definePastaPrograma(pasta.path());
    // addDatabase only registers a connection; neither one is opened here, so the test compares
    // settings and needs no server.
    QSqlDatabase origem = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("origem-teste"));
    QSqlDatabase destino = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("destino-teste"));
    origem.setUserName(QStringLiteral("SYSDBA"));
    origem.setPassword(QStringLiteral("segredo"));

    // No server name and no alias: the default file.
    ConfiguraConexaoDbExpress(destino, origem);
    EXPECT_EQ(destino.databaseName(), QStringLiteral("Veltrax.gdb"));
    EXPECT_EQ(destino.userName(), QStringLiteral("SYSDBA"));
    EXPECT_EQ(destino.password(), QStringLiteral("segredo"));

    QFile alias(pasta.filePath(QStringLiteral("Veltrax.alias")));
    ASSERT_TRUE(alias.open(QIODevice::WriteOnly));
    // The path in the alias gives the folder C:\Dados, and the expected name is Veltrax.gdb inside
    // it.
    alias.write("[Veltrax]\r\nSERVER PATH=C:\\Dados\\Veltrax.gdb\r\nUSER NAME=SYSDBA\r\n");
    alias.close();
    ConfiguraConexaoDbExpress(destino, origem);  // alias without a server name: folder of its first line
    EXPECT_EQ(destino.databaseName(), QStringLiteral("C:\\Dados\\Veltrax.gdb"));

    // The alias file is still there, so this shows the order of choice: the name set in origem
    // comes first, then the alias, then the default.
    origem.setDatabaseName(QStringLiteral("servidor:/dados/v.fdb"));
    ConfiguraConexaoDbExpress(destino, origem);
    EXPECT_EQ(destino.databaseName(), QStringLiteral("servidor:/dados/v.fdb"));

    // Both handles are emptied first, as Qt requires before the connections are removed.
    origem = destino = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("origem-teste"));
    QSqlDatabase::removeDatabase(QStringLiteral("destino-teste"));
    // The temporary folder is deleted when the test ends, so the program folder must not go on
    // pointing to it.
    platform::definePastaPrograma(QString());
}

TEST(FuncoesBD, ConfiguraLoginBDE) {
    QTemporaryDir pasta;
    platform::definePastaPrograma(pasta.path());
    {
        // db lives in this inner block so that it is gone before removeDatabase is called on its
        // name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("login-teste"));
        db.setUserName(QStringLiteral("ANTES"));
        db.setPassword(QStringLiteral("antes"));
        ConfiguraLoginBDE(db);  // no file: untouched
        EXPECT_EQ(db.userName(), QStringLiteral("ANTES"));

        platform::IniFile ini(pasta.filePath(QStringLiteral("veltrax.ini")));
        // The user name is written in ciphered form and expected back in plain text, so the
        // arguments of Cifra have to stay in step with the way ConfiguraLoginBDE deciphers it.
        ini.writeString(QStringLiteral("Conexao"), QStringLiteral("Usuario"), Cifra(QStringLiteral("OPERADOR"), 20));
        ini.writeString(QStringLiteral("Conexao"), QStringLiteral("Senha"), QStringLiteral("  "));
        // ConfiguraLoginBDE is given only db and finds the values in the file, so they have to be
        // written out before the call.
        ini.updateFile();
        ConfiguraLoginBDE(db);
        EXPECT_EQ(db.userName(), QStringLiteral("OPERADOR"));
        EXPECT_EQ(db.password(), QStringLiteral("antes"));  // a blank value leaves it
    }
    QSqlDatabase::removeDatabase(QStringLiteral("login-teste"));
    platform::definePastaPrograma(QString());
}
