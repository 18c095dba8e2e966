/*
 * Exercises the favourites window and the "M&eu Menu" it builds, against a small main menu and
 * stored favourites. monta() puts that menu on the bar; executa() opens the window, acts on it
 * from a timer and returns once it is closed. The tests then compare three things that must agree:
 * the MEUMENU rows, the sort flag in CADUSUA and the captions on the bar.
 */
#include "base/erro.h"
#include "data/conexao.h"
#include "data/funcoesbd.h"
#include "signon/ui/configurameumenu.h"
#include "signon/ui/menudireitos.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"

#include <QCheckBox>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSqlQuery>
#include <QTimer>
#include <gtest/gtest.h>

// Lets googletest print a QString as text in its failures. It has to stand outside the unnamed
// namespace, because the lookup searches the namespace of QString, the global one.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A main menu with a sub-menu, a hidden item, a disabled item and the window list.
class JanelaMenu : public QMainWindow {
public:
    // Yields four options that can be chosen, in this order: Gerar Sintegra, Dados da Redução Z,
    // Sair and Livro Fiscal. These are rows 0 to 3 of the check list, the numbers the tests pass
    // to marca().
    JanelaMenu() {
        QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
        item(arquivo, "Sintegra", "Gerar &Sintegra", "FGeraSintegra");
        // Disabled, but still offered as a favourite, unlike the hidden item further down.
        item(arquivo, "DadosZ", "&Dados da Redução Z", "FDadRedZ")->setEnabled(false);
        arquivo->addSeparator()->setObjectName(QStringLiteral("N1"));
        item(arquivo, "Sair1", "Sai&r", "Exit");
        QAction* lista = arquivo->addSeparator();
        lista->setProperty(PropriedadeListaJanelas, true);
        arquivo->addAction(QStringLiteral("&1 Gerar Sintegra"))->setProperty(PropriedadeListaJanelas, true);
        QMenu* relatorios = menuBar()->addMenu(QStringLiteral("&Relatórios"));
        QMenu* fiscais = relatorios->addMenu(QStringLiteral("&Fiscais"));
        item(fiscais, "Livro", "&Livro Fiscal", "FLivro");
        item(fiscais, "Oculto", "Oculto", "FOculto")->setVisible(false);
    }
    QAction* item(QMenu* menu, const char* nome, const char* texto, const char* dica) {
        QAction* a = menu->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromLatin1(nome));
        a->setProperty("Hint", QString::fromLatin1(dica));
        // The lambda keeps the pointer itself, so nome has to outlive the action; the callers pass
        // string literals, which do.
        connect(a, &QAction::triggered, this, [this, nome] { cliques << QString::fromLatin1(nome); });
        return a;
    }
    // The captions of "M&eu Menu" (first top-level item), or empty.
    QStringList meuMenu() const {
        // Looks at the first position only, so a menu placed elsewhere on the bar gives an empty
        // list just as a missing one does.
        QAction* primeira = menuBar()->actions().value(0);
        if (!primeira || primeira->text() != QLatin1String("M&eu Menu")) return {};
        QStringList r;
        for (QAction* a : primeira->menu()->actions()) r << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return r;
    }
    // Counts every entry of the first menu: 0 is "Configuração", 1 the separator, and the
    // favourites start at 2. The bar's first entry must have a menu.
    QAction* favorito(int indice) const { return menuBar()->actions().value(0)->menu()->actions().value(indice); }
    QStringList cliques;
};

class MeuMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ANA's rows cover the odd cases: SUMIU matches no menu item, OCULTO matches a hidden one,
        // and LIVRO is stored for module LIV although the tests run as STG. BIA's SAIR1 shows
        // whether one user's favourites leak into another's.
        banco.executa(QStringLiteral(
            "INSERT INTO CADUSUA (USUARIO, ATIVO, ORDENAMENU) VALUES ('ANA', 'S', 'N');"
            "INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('ANA', 'STG', 'SINTEGRA', 'Gerar Sintegra');"
            "INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('ANA', 'STG', 'DADOSZ', 'Dados da Redução Z');"
            "INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('ANA', 'STG', 'SUMIU', 'Antiga');"
            "INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('ANA', 'STG', 'OCULTO', 'Oculto');"
            "INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('ANA', 'LIV', 'LIVRO', 'Livro Fiscal');"
            "INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('BIA', 'STG', 'SAIR1', 'Sair')"));
        db = banco.db();
    }
    void TearDown() override { LimpaCacheCatalogo(); }
    // Reads the table and not the menu, so favourites that are stored but not shown appear as
    // well. Rows of other modules are filtered out, ANA's LIV row among them.
    QStringList favoritos(const char* usuario = "ANA") {
        QStringList r;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT OPCAOMENU FROM MEUMENU WHERE USUARIO = '%1' AND SISTEMAC = 'STG' ORDER BY OPCAOMENU")
                   .arg(QLatin1String(usuario)));
        while (q.next()) r << q.value(0).toString();
        return r;
    }
    QString ordenaMenu() {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT ORDENAMENU FROM CADUSUA WHERE USUARIO = 'ANA'"));
        q.next();
        return q.value(0).toString();
    }
    // The window is gone when this returns, so the menu it built has to work without it.
    void monta() {
        TfrmConfiguraMeuMenu janela;
        janela.MontaMeuMenu(db, QStringLiteral("ANA"), principal.menuBar(), QStringLiteral("STG"));
    }
    // Runs Executa, acting on the window while it is shown.
    void executa(const std::function<void(TfrmConfiguraMeuMenu&)>& acao) {
        bool agiu = false;
        // Queued before Executa, which returns only after the window closes. The action must
        // therefore close it itself, through Ok, Sair or reject(), or the test never ends.
        QTimer::singleShot(0, [&] {
            TfrmConfiguraMeuMenu* j = TfrmConfiguraMeuMenu::Aberta();
            ASSERT_TRUE(j);
            agiu = true;
            acao(*j);
        });
        TfrmConfiguraMeuMenu::Executa(db, QStringLiteral("ANA"), QStringLiteral("STG"), principal.menuBar());
        // Fails when the window never opened, where the checks inside acao would have been skipped
        // in silence.
        EXPECT_TRUE(agiu);
    }
    static void marca(TfrmConfiguraMeuMenu& j, int linha, bool marcado) {
        j.OpcaoMenu()->item(linha)->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    }

    GravadorMensagens mensagens;
    BancoTeste banco;
    QSqlDatabase db;
    JanelaMenu principal;
};

}  // namespace

TEST_F(MeuMenuTest, OpcoesDoMenuComOCaminhoEAsMarcas) {
    TfrmConfiguraMeuMenu janela;
    janela.MontaMeuMenu(db, QStringLiteral("ANA"), principal.menuBar(), QStringLiteral("STG"));
    QStringList entradas;
    for (int i = 0; i < janela.OpcaoMenu()->count(); ++i) entradas << janela.OpcaoMenu()->item(i)->text();
    EXPECT_TRUE(entradas.isEmpty());  // building the menu fills no check list
    // Marks come from this user and this module alone. Sair stays unmarked although BIA has it
    // stored, and so does Livro Fiscal, which ANA has only under LIV. The captions lose their "&"
    // and gain the path of menus above them.
    janela.CarregaOpcoes();
    for (int i = 0; i < janela.OpcaoMenu()->count(); ++i)
        entradas << janela.OpcaoMenu()->item(i)->text() +
                        (janela.OpcaoMenu()->item(i)->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QString());
    // Neither the separators, nor the window list, nor the hidden item, nor "M&eu Menu".
    EXPECT_EQ(entradas, (QStringList{"Arquivo->Gerar Sintegra [x]", "Arquivo->Dados da Redução Z [x]", "Arquivo->Sair",
                                     "Relatórios->Fiscais->Livro Fiscal"}));
}

TEST_F(MeuMenuTest, MeuMenuPrimeiroComOsFavoritosPelaOrdemGuardada) {
    monta();
    // Ordered by the stored captions; the vanished and the hidden options are
    // not shown; another module's favourite is not either.
    EXPECT_EQ(principal.meuMenu(), (QStringList{"Configuração", "-", "Dados da Redução Z", "Gerar Sintegra"}));
    QAction* topo = principal.menuBar()->actions().value(0);
    EXPECT_EQ(topo->property("Hint").toString(), QStringLiteral("MeuMeu"));
    EXPECT_EQ(principal.favorito(0)->property("Hint").toString(), QStringLiteral("Configuracao"));
    // Hint, enabled state and click are those of the option.
    QAction* dados = principal.favorito(2);
    EXPECT_EQ(dados->property("Hint").toString(), QStringLiteral("FDadRedZ"));
    EXPECT_FALSE(dados->isEnabled());
    EXPECT_EQ(dados->property("Tag").toInt(), -1);
    // Clicking the favourite has to run the original option, which records its own object name.
    principal.favorito(3)->trigger();
    EXPECT_EQ(principal.cliques, QStringList{QStringLiteral("Sintegra")});
    // Rebuilding replaces the item instead of adding another one.
    monta();
    // Runs deletions postponed with deleteLater(), which otherwise wait for the event loop, so the
    // count below sees only what really remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int meus = 0;
    for (QAction* a : principal.menuBar()->actions())
        if (a->text() == QLatin1String("M&eu Menu")) ++meus;
    EXPECT_EQ(meus, 1);
    EXPECT_TRUE(favoritos().contains(QStringLiteral("SUMIU")));  // stays stored
}

TEST_F(MeuMenuTest, OkGravaSemPerguntarEReconstroiOMenu) {
    monta();
    executa([](TfrmConfiguraMeuMenu& j) {
        EXPECT_FALSE(j.ckOrdenarMenus()->isChecked());
        marca(j, 0, false);  // Gerar Sintegra off
        marca(j, 3, true);   // Livro Fiscal on
        // setChecked() does not emit clicked(), so no notice about the sort order is expected
        // here; the test that uses click() does get one.
        j.ckOrdenarMenus()->setChecked(true);
        j.btOkClick();
    });
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    // From DADOSZ, OCULTO, SINTEGRA and SUMIU, row 0 took out SINTEGRA and row 3 added LIVRO. The
    // two options the window does not offer are left alone.
    EXPECT_EQ(favoritos(), (QStringList{"DADOSZ", "LIVRO", "OCULTO", "SUMIU"}));
    EXPECT_EQ(ordenaMenu(), QStringLiteral("S"));
    EXPECT_EQ(principal.meuMenu(), (QStringList{"Configuração", "-", "Dados da Redução Z", "Livro Fiscal"}));
    // Saving must leave no transaction open on the shared connection.
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
    QSqlQuery q(db);
    // The module filter matters: ANA already had a LIVRO row under LIV, which would satisfy the
    // query without it.
    q.exec(QStringLiteral("SELECT USUARIO, EXTENSO FROM MEUMENU WHERE OPCAOMENU = 'LIVRO' AND SISTEMAC = 'STG'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("Livro Fiscal"));
}

TEST_F(MeuMenuTest, SairComAlteracaoPerguntaENaoDesfazTudo) {
    monta();
    // Kept to compare identity later: a rebuild would put another action in first place, even with
    // the same captions.
    QAction* antes = principal.menuBar()->actions().value(0);
    // The answer is "no", so both the mark and the sort flag changed below must be dropped.
    mensagens.respostas = {false};
    executa([](TfrmConfiguraMeuMenu& j) {
        marca(j, 1, false);
        j.ckOrdenarMenus()->setChecked(true);
        j.btSairClick();
    });
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Confirmacao);
    EXPECT_EQ(mensagens.registros[0].texto, QStringLiteral("Deseja salvar as alterações?"));
    EXPECT_EQ(favoritos(), (QStringList{"DADOSZ", "OCULTO", "SINTEGRA", "SUMIU"}));
    EXPECT_EQ(ordenaMenu(), QStringLiteral("N"));
    EXPECT_EQ(principal.menuBar()->actions().value(0), antes);  // the menu was not rebuilt
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));

    // Emptied so that the count after the second run covers that run alone.
    mensagens.registros.clear();
    mensagens.respostas = {true};
    executa([](TfrmConfiguraMeuMenu& j) {
        marca(j, 1, false);
        // Closing this way has to ask the same question as the button. With "yes" as the answer,
        // row 1, DADOSZ, leaves the table.
        j.reject();  // Esc or the window's close button
    });
    EXPECT_EQ(mensagens.registros.size(), 1u);
    EXPECT_EQ(favoritos(), (QStringList{"OCULTO", "SINTEGRA", "SUMIU"}));
}

TEST_F(MeuMenuTest, DesmarcarTodasEOkTiraTodosOsFavoritosDoUsuarioNoModulo) {
    monta();
    executa([](TfrmConfiguraMeuMenu& j) {
        // With two of the four options marked, this click clears them all; it does not mark the
        // remaining two, as the stored rows show afterwards.
        j.btMarcaClick();
        j.btOkClick();
    });
    EXPECT_TRUE(mensagens.registros.empty());
    // Only the options offered go: the vanished and hidden ones stay stored.
    EXPECT_EQ(favoritos(), (QStringList{"OCULTO", "SUMIU"}));
    EXPECT_EQ(favoritos("BIA"), QStringList{QStringLiteral("SAIR1")});
    EXPECT_EQ(principal.meuMenu(), (QStringList{"Configuração", "-"}));
}

// The sort flag alone does not count as a change worth asking about: it is stored without a
// question. When marks changed too, as in the test with the "no" answer, it is dropped along with
// them.
TEST_F(MeuMenuTest, SairSemAlteracaoNaoPerguntaEGuardaAOrdenacao) {
    monta();
    executa([](TfrmConfiguraMeuMenu& j) {
        j.ckOrdenarMenus()->setChecked(true);
        j.btSairClick();
    });
    EXPECT_TRUE(mensagens.registros.empty());
    EXPECT_EQ(ordenaMenu(), QStringLiteral("S"));
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
}

TEST_F(MeuMenuTest, CancelarVoltaAsMarcasGuardadasEOrdenarAvisa) {
    monta();
    executa([](TfrmConfiguraMeuMenu& j) {
        j.btMarcaClick();
        // Brings back the stored marks after btMarcaClick cleared them. Four rows, not eight, show
        // that the list was refilled and not added to.
        j.BtCancelarClick();
        EXPECT_EQ(j.OpcaoMenu()->count(), 4);
        EXPECT_EQ(j.OpcaoMenu()->item(0)->checkState(), Qt::Checked);
        // A widget gets real keyboard focus only in the active window, so the window is activated
        // before the check box is focused and clicked as a user would.
        QApplication::setActiveWindow(&j);
        j.ckOrdenarMenus()->setFocus();
        j.ckOrdenarMenus()->click();
        j.btOkClick();
    });
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_EQ(mensagens.registros[0].texto,
              QStringLiteral("Somente a partir do próximo acesso ao sistema os menus serão organizados."));
    EXPECT_EQ(favoritos(), (QStringList{"DADOSZ", "OCULTO", "SINTEGRA", "SUMIU"}));
}

TEST_F(MeuMenuTest, OutraTransacaoAbertaNaoEConfirmadaNemDesfeita) {
    monta();
    // Stands for another part of the program that has unsaved work on the same connection. Saving
    // favourites must fail with Erro there, since a commit or rollback of its own would also
    // decide the fate of the other's insert.
    IniciaTransacao(db, 1);
    QSqlQuery(db).exec(QStringLiteral("INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('ZE', 'STG', 'X', 'X')"));
    EXPECT_THROW(executa([](TfrmConfiguraMeuMenu& j) {
                     marca(j, 3, true);
                     j.btOkClick();
                 }),
                 Erro);
    EXPECT_TRUE(TConexao::getInstancia().emTransacao(&db));  // still its owner's
    // Only the owner's cancel may undo the ZE row. Finding it gone shows that the window had not
    // committed it, and LIVRO was not stored either.
    CancelaTransacao(db, 1);
    EXPECT_EQ(favoritos(), (QStringList{"DADOSZ", "OCULTO", "SINTEGRA", "SUMIU"}));
    EXPECT_TRUE(favoritos("ZE").isEmpty());
}

TEST_F(MeuMenuTest, ConfiguracaoLevaOCliqueDoPrimeiroFilho) {
    // The login puts a first "M&eu Menu" with a "Configuração" of its own.
    auto* meu = new QMenu(QStringLiteral("M&eu Menu"), principal.menuBar());
    // Inserted ahead of "&Arquivo", because the first entry of the bar is where the rebuild looks
    // for the menu to replace.
    principal.menuBar()->insertMenu(principal.menuBar()->actions().value(0), meu);
    auto* cfg = new TItemMeuMenu(QStringLiteral("Configuração"), meu);
    int cliques = 0;
    cfg->Clique = [&] { ++cliques; };
    meu->addAction(cfg);
    monta();
    // Really destroys the replaced menu and cfg with it, so the click below works only if the new
    // "Configuração" took over the handler and does not refer to the old item.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    principal.favorito(0)->trigger();
    EXPECT_EQ(cliques, 1);
    // This time the handler comes from an item that a rebuild made, not from the login's own, so
    // it has to be passed on every time.
    monta();  // and the next rebuild again
    principal.favorito(0)->trigger();
    EXPECT_EQ(cliques, 2);
}
