// The program as the README's run command opens it: the demo company
// (db/schema.sql, db/demo.sql and gerademo's month, as scripts/run-demo.sh
// builds it), a main window of an office screen (1366 x 768) and the user
// DEMO logged in through the suite menu's hand-over. Each module window must
// fit the window's MDI area in every state of its options, its Alt letters
// must press its own buttons rather than open the main menu, and the demo
// must take its user to every window and both branches.

#include "app/iconeprograma.h"
#include "app/menuprin.h"
#include "app/servicosprograma.h"
#include "base/globais.h"
#include "base/parametrosmenu.h"
#include "base/textoutf8.h"
#include "data/conexao.h"
#include "data/conexoesmenu.h"
#include "data/firebird.h"
#include "data/funcoesbd.h"
#include "data/paradiv.h"
#include "data/parametrosbo.h"
#include "data/chatkestro.h"
#include "data/sessao.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"
#include "print/ui/respostasimpressao.h"
#include "print/ui/instalaimpressao.h"
#include "print/ui/telaimp.h"
#include "services/transmiteversao.h"
#include "signon/core/globaislogin.h"
#include "signon/ui/logintelasenha.h"
#include "signon/ui/telasenha.h"
#include "sintegra/ui/fdadredz.h"
#include "sintegra/ui/fgerasintegra.h"
#include "support/gravadormensagens.h"
#include "usuarios/ui/cadusuarios.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The main window of a 1366 x 768 screen: the screen less the window's
// title bar and a desktop panel.
const QSize kJanelaPrincipal(1366, 768 - 68);

QByteArray le(const QString& nome) {
    QFile f(nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The demo's database, made once for the tests of this file.
class BancoDemo {
public:
    static const QString& caminho() {
        static BancoDemo banco;
        return banco.m_caminho;
    }

private:
    BancoDemo() {
        m_caminho = m_pasta.filePath(QStringLiteral("veltrax.fdb"));
        firebird::criaBancoComScripts({m_caminho, QStringLiteral("SYSDBA"), QString()},
                                      {QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql"))),
                                       QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql")))});
        QProcess demo;
        demo.start(QStringLiteral(PELVANTORI_BINARY_DIR "/gerademo"), {"--semente", "17", "--tamanho", "4", m_caminho});
        if (!demo.waitForFinished(240000) || demo.exitCode() != 0)
            ADD_FAILURE() << "gerademo: " << demo.readAllStandardError().toStdString();
    }
    QTemporaryDir m_pasta;
    QString m_caminho;
};

class JanelasDemo : public ::testing::Test {
protected:
    void SetUp() override {
        // A copy of the demo for each test: what one test saves, the next
        // does not see.
        QFile::copy(BancoDemo::caminho(), pasta.filePath(QStringLiteral("veltrax.fdb")));
        QFile::setPermissions(pasta.filePath(QStringLiteral("veltrax.fdb")), QFile::ReadOwner | QFile::WriteOwner);
        QFile dir(pasta.filePath(QStringLiteral("Caminho.Dir")));
        ASSERT_TRUE(dir.open(QIODevice::WriteOnly));
        dir.write(platform::paraWin1252(pasta.filePath(QStringLiteral("veltrax.fdb")) + QStringLiteral("\r\n")));
        dir.close();
        platform::definePastaPrograma(pasta.path());
        qputenv("CAMINHOBANCOVELTRAX", pasta.filePath(QStringLiteral("veltrax.fdb")).toUtf8());
        qputenv("USUARIOBANCOVELTRAX", "SYSDBA");
        TConexao::getInstancia().descartaConexao();
        InstalaImpressaoJanelas();  // the preview and the page printer, as main() does
        CriaTelaImp();

        janela = std::make_unique<TMenuPrin>(
            std::make_unique<TLoginTelaSenha>(ServicosLoginPrograma()), QStringList{QStringLiteral("Pelvantori"),
                                                             TParametrosMenu::montaParametro({P("DEMO"), P("123"), P("01"),
                                                                                              QDate::currentDate().toString(P("dd/MM/yyyy"))})});
        ASSERT_TRUE(janela->criadaComSucesso()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
        janela->defineFabrica(P("Sintegra"), [] { return new TFGeraSintegra(); });
        janela->defineFabrica(P("cadusu"), [] { return new TCadUsuarios(); });
        janela->defineFabrica(P("DadosZ"), [] { return new TFDadRedZ(); });
        janela->resize(kJanelaPrincipal);
        janela->show();
        janela->FormActivate();
        ASSERT_EQ(UsuarioLogadoLogin.get(), P("DEMO")) << mensagens.textos().join(QLatin1Char('|')).toStdString();
        janela->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(janela.get()));
        mensagens.registros.clear();
    }
    void TearDown() override {
        janela.reset();
        delete TelaSenha.data();
        EXPECT_TRUE(AguardaRelatoriosVersao(30000));
        TTransmiteVersaoCliente::Instancia().Linha.Reinicia();
        TTransmiteIdBanco::Instancia().Linha.Reinicia();
        LiberaTelaImp();
        DesinstalaImpressaoJanelas();
        LimpaGlobais();
        LimpaGlobaisLogin();
        TabelaAcessos::limpa();
        TParametrosBO::DestroyInstancia();
        TConexao::getInstancia().descartaConexao();
        LimpaCacheCatalogo();
        platform::definePastaPrograma(QString());
        qunsetenv("CAMINHOBANCOVELTRAX");
        qunsetenv("USUARIOBANCOVELTRAX");
    }

    QMdiArea* area() const { return janela->areaMdi(); }
    QAction* item(const char* nome) const { return janela->findChild<QAction*>(QString::fromLatin1(nome)); }

    // Opens a module window through its menu item; its MDI frame.
    QMdiSubWindow* abre(const char* itemMenu) {
        item(itemMenu)->trigger();
        QCoreApplication::processEvents();
        QMdiSubWindow* sub = area()->activeSubWindow();
        EXPECT_TRUE(sub);
        return sub;
    }
    static void assenta() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // "Troca usuário/empresa": types the login into the login window; true
    // when that window was shown.
    bool trocaUsuario(const QString& usuario, const QString& senha, const QString& filial) {
        bool janelaLogin = false;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(TelaSenha);
            janelaLogin = TelaSenha->isVisible();
            TelaSenha->Timer1Timer();
            QTest::keyClicks(TelaSenha->Usuario(), usuario);
            TelaSenha->Senha()->setText(senha);
            TelaSenha->findChild<QLineEdit*>(P("CodEmpresa"))->setText(filial);
            TelaSenha->BtOkClick();
            if (TelaSenha->isVisible()) TelaSenha->defineFinalizador([] {}), TelaSenha->PFinalizaSistema();
        });
        janela->btSenhaIniClick();
        assenta();
        return janelaLogin;
    }

    QTemporaryDir pasta;
    GravadorMensagens mensagens;
    std::unique_ptr<TMenuPrin> janela;
};

// The states of a window's options that show controls.
struct Estado {
    const char* nome;
    std::function<void(QWidget*)> aplica;
};

QCheckBox* caixa(QWidget* w, const char* nome) { return w->findChild<QCheckBox*>(QString::fromLatin1(nome)); }

void marca(QWidget* w, std::initializer_list<const char*> nomes) {
    for (const char* n : nomes) caixa(w, n)->setChecked(true);
}

void escolhe(QWidget* w, const char* grupo, int indice) {
    auto* g = w->findChild<QButtonGroup*>(QString::fromLatin1(grupo));
    g->button(indice)->setChecked(true);
}

const std::map<std::string, std::vector<Estado>>& estados() {
    static const std::map<std::string, std::vector<Estado>> e = {
        {"Sintegra",
         {
             {"ao abrir", [](QWidget*) {}},
             {"inventário", [](QWidget* w) { marca(w, {"GeraInventario"}); }},
             {"inventário a custo do dia em data",
              [](QWidget* w) {
                  marca(w, {"GeraInventario"});
                  escolhe(w, "rgPrecoInventario", 1);
                  escolhe(w, "EstAtualOuEmData", 1);
              }},
             {"SAPI com inventário",
              [](QWidget* w) { marca(w, {"CkSAPI", "CkSAPIEst"}); }},
             {"mudança de tributação", [](QWidget* w) { marca(w, {"reg88STESMudancaST"}); }},
             {"barra de progresso",
              [](QWidget* w) { w->findChild<QProgressBar*>(P("Status"))->show(); }},
             {"tudo junto",
              [](QWidget* w) {
                  marca(w, {"GeraInventario", "CkSAPI", "CkSAPIEst", "reg88STESMudancaST", "ckNfSaidC", "ckECF"});
                  escolhe(w, "rgPrecoInventario", 1);
                  escolhe(w, "EstAtualOuEmData", 1);
                  w->findChild<QProgressBar*>(P("Status"))->show();
              }},
         }},
        {"DadosZ",
         {
             {"ao abrir", [](QWidget*) {}},
             {"inclusão", [](QWidget* w) { static_cast<TFDadRedZ*>(w)->BtIncClick(); }},
             {"pesquisa", [](QWidget* w) { static_cast<TFDadRedZ*>(w)->BtPesqClick(); }},
         }},
        {"cadusu",
         {
             {"ao abrir", [](QWidget*) {}},
             {"inclusão personalizada",
              [](QWidget* w) {
                  auto* c = static_cast<TCadUsuarios*>(w);
                  c->BtIncClick();
                  c->setTipoAcesso(2);
                  marca(w, {"CBAutorizaSolicitacao"});
                  w->findChild<QLineEdit*>(P("ReSenha"))->show();
              }},
             {"todos os campos opcionais",
              [](QWidget* w) {
                  auto* c = static_cast<TCadUsuarios*>(w);
                  c->BtIncClick();
                  c->setTipoAcesso(2);
                  marca(w, {"CBAutorizaSolicitacao"});
                  for (const char* n : {"chkAlteraVoid", "chkUtilizaPipedrive", "CBAutorizacaoDireta"})
                      caixa(w, n)->show();
                  for (const char* n : {"CodPerfilCE", "MostraPerfilCE", "lblCodPerfilCE", "ReSenha"})
                      w->findChild<QWidget*>(QString::fromLatin1(n))->show();
              }},
         }},
    };
    return e;
}

// Every visible control at least the size it needs: no group squeezed to
// its title, no caption cut.
void confereControles(QWidget* janela, const std::string& onde) {
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisible() || qobject_cast<QScrollBar*>(w) || w->inherits("QAbstractScrollArea") ||
            w->parentWidget()->inherits("QAbstractScrollArea") || w->inherits("QStatusBar"))
            continue;
        // A minimum set by the window (a small fixed button) stands instead.
        QSize minimo = w->minimumSizeHint();
        if (!minimo.isValid()) continue;
        if (w->minimumWidth() > 0) minimo.setWidth(w->minimumWidth());
        if (w->minimumHeight() > 0) minimo.setHeight(w->minimumHeight());
        EXPECT_GE(w->width(), minimo.width())
            << onde << ": " << w->metaObject()->className() << " " << w->objectName().toStdString();
        EXPECT_GE(w->height(), minimo.height())
            << onde << ": " << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
}

}  // namespace

TEST_F(JanelasDemo, CadaJanelaCabeNaAreaDeUmaTelaDe1366x768) {
    const QSize areaUtil = area()->viewport()->size();
    ASSERT_GT(areaUtil.height(), 500);  // the main window's bars leave room
    for (const auto& [itemMenu, lista] : estados()) {
        for (const Estado& e : lista) {
            const std::string onde = itemMenu + " (" + e.nome + ")";
            SCOPED_TRACE(onde);
            QMdiSubWindow* sub = abre(itemMenu.c_str());
            ASSERT_TRUE(sub);
            e.aplica(sub->widget());
            assenta();
            EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
            EXPECT_LE(sub->width(), areaUtil.width());
            EXPECT_LE(sub->height(), areaUtil.height());
            EXPECT_GE(sub->widget()->width(), sub->widget()->minimumSizeHint().width());
            EXPECT_GE(sub->widget()->height(), sub->widget()->minimumSizeHint().height());
            confereControles(sub->widget(), onde);
            // Placed inside the area, nothing beyond its edges.
            EXPECT_GE(sub->x(), 0);
            EXPECT_GE(sub->y(), 0);
            EXPECT_LE(sub->geometry().right(), areaUtil.width());
            EXPECT_LE(sub->geometry().bottom(), areaUtil.height());
            mensagens.respostas = {true, true};
            sub->close();
            assenta();
        }
    }
}

// The user registration on an office screen: with the rights grid shown the
// window takes the area's height and the grid the room the other controls
// leave (many rows of the default height, not two and a half); without the
// grid the window keeps the size its controls need.
TEST_F(JanelasDemo, GradeDeDireitosOcupaAAlturaLivre) {
    const QSize areaUtil = area()->viewport()->size();
    QMdiSubWindow* sub = abre("cadusu");
    ASSERT_TRUE(sub);
    auto* c = static_cast<TCadUsuarios*>(sub->widget());
    c->BtIncClick();
    c->setTipoAcesso(0);
    assenta();
    const int semGrade = sub->height();
    c->setTipoAcesso(2);
    assenta();
    QTableView* grade = c->grdAcessos;
    ASSERT_TRUE(grade->isVisible());
    EXPECT_GE(sub->height(), areaUtil.height() - 2);
    EXPECT_LE(sub->geometry().bottom(), areaUtil.height());
    EXPECT_GE(sub->y(), 0);
    ASSERT_FALSE(c->Grade->Linhas.empty());
    EXPECT_EQ(grade->rowHeight(0), grade->verticalHeader()->defaultSectionSize());
    // The grid reaches down to the buttons' row: the free height is its.
    const int fimDaGrade = grade->mapTo(c, QPoint(0, grade->height())).y();
    const int botoes = c->findChild<QPushButton*>(P("BtOk"))->mapTo(c, QPoint(0, 0)).y();
    EXPECT_GE(fimDaGrade, botoes - 16);
    EXPECT_GE(grade->viewport()->height() / grade->rowHeight(0), 3);
    c->setTipoAcesso(0);
    assenta();
    EXPECT_EQ(sub->height(), semGrade);
    mensagens.respostas = {true, true};
    sub->close();
    assenta();
}

namespace {

// The main menu's letters: a popup open or a title active means the menu took the key.
bool menuAberto(QMainWindow* janela) { return QApplication::activePopupWidget() || janela->menuBar()->activeAction(); }

int letraDe(const QString& texto) {
    const QKeySequence s = QKeySequence::mnemonic(texto);
    return s.isEmpty() ? 0 : s[0].key();
}

}  // namespace

// Alt with a letter of a button of the active window presses that button
// (or, when the window has several with the letter, moves the focus among
// them); it never opens the main menu ("&Arquivo", "M&eu Menu") instead.
TEST_F(JanelasDemo, LetrasAltDasJanelasNaoAbremOMenu) {
    // A Z-reduction of the demo, to consult (which enables "&Alteração").
    QSqlQuery q(TMenuPrinConexoes::CnVeltrax());
    ASSERT_TRUE(q.exec(P("SELECT FIRST 1 PDV, DTULTRED FROM ECFGERAL WHERE CODEMPRESA = '01'")) && q.next());
    const QString ecf = q.value(0).toString(), dia = q.value(1).toDate().toString(P("dd/MM/yyyy"));
    q.finish();
    const QStringList letrasDoMenu = [&] {
        QStringList r;
        for (QAction* a : janela->menuBar()->actions()) r << QKeySequence(letraDe(a->text())).toString();
        return r;
    }();
    ASSERT_TRUE(letrasDoMenu.contains(P("A")));

    struct Caso {
        const char* itemMenu;
        const char* estado;
        std::function<void(QWidget*)> prepara;
    };
    const Caso casos[] = {
        {"Sintegra", "ao abrir", [](QWidget*) {}},
        {"DadosZ", "ao abrir", [](QWidget*) {}},
        {"DadosZ", "consulta",
         [&](QWidget* w) {
             auto* z = static_cast<TFDadRedZ*>(w);
             z->BtConsClick();
             z->ECF->setText(ecf);
             z->DtUltRed->setText(dia);
             QTest::keyClick(z->DtUltRed, Qt::Key_Return);
         }},
        {"cadusu", "ao abrir", [](QWidget*) {}},
        {"cadusu", "inclusão", [](QWidget* w) { static_cast<TCadUsuarios*>(w)->BtIncClick(); }},
    };
    int conferidas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.itemMenu) + " (" + c.estado + ")");
        QMdiSubWindow* sub = abre(c.itemMenu);
        ASSERT_TRUE(sub);
        c.prepara(sub->widget());
        assenta();
        // The window's buttons with a letter, by letter; they only count
        // presses here.
        std::map<int, std::vector<QAbstractButton*>> porLetra;
        for (QAbstractButton* b : sub->widget()->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || !b->isEnabled()) continue;
            const int letra = letraDe(b->text());
            if (letra < Qt::Key_A || letra > Qt::Key_Z) continue;
            QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
            QObject::disconnect(b, &QAbstractButton::toggled, nullptr, nullptr);
            porLetra[letra].push_back(b);
        }
        if (std::string(c.estado) == "consulta") {
            ASSERT_TRUE(porLetra.count(Qt::Key_A)) << "Alteração habilitada";
        }
        for (const auto& [letra, botoes] : porLetra) {
            SCOPED_TRACE(QKeySequence(letra).toString().toStdString());
            std::vector<std::unique_ptr<QSignalSpy>> cliques;
            for (QAbstractButton* b : botoes) cliques.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
            // The keys go to the window's focused control (its first one
            // when the focus is elsewhere).
            QWidget* foco = QApplication::focusWidget();
            if (!foco || !sub->isAncestorOf(foco)) {
                for (QWidget* w : sub->widget()->findChildren<QWidget*>())
                    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                        w->setFocus();
                        break;
                    }
                foco = QApplication::focusWidget();
            }
            ASSERT_TRUE(foco && sub->isAncestorOf(foco));
            QTest::keyClick(foco, static_cast<Qt::Key>(letra), Qt::AltModifier);
            EXPECT_FALSE(menuAberto(janela.get()));
            if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
            if (botoes.size() == 1) {
                EXPECT_TRUE(cliques[0]->count() == 1 || cliques[0]->wait(1000)) << botoes[0]->objectName().toStdString();
            } else {
                EXPECT_NE(std::find(botoes.begin(), botoes.end(), QApplication::focusWidget()), botoes.end());
            }
            ++conferidas;
        }
        mensagens.respostas = {true, true};
        sub->close();
        assenta();
    }
    EXPECT_GT(conferidas, 20);
    // A letter no control of the active window carries still opens the menu.
    QMdiSubWindow* sub = abre("Sintegra");
    ASSERT_TRUE(sub);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(menuAberto(janela.get()));
    if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
}

// The program's icon on its windows and on "Menu Veltrax", not the
// toolkit's logo; the menu's hints (form names) never in the status bar.
TEST_F(JanelasDemo, IconeDoProgramaEDicasForaDaBarraDeStatus) {
    const QImage logoQt = janela->style()->standardIcon(QStyle::SP_TitleBarMenuButton).pixmap(16).toImage();
    const QImage icone = IconePrograma().pixmap(16).toImage();
    ASSERT_NE(icone, logoQt);
    EXPECT_EQ(janela->windowIcon().pixmap(16).toImage(), icone);
    for (const char* itemMenu : {"Sintegra", "DadosZ", "cadusu"}) {
        QMdiSubWindow* sub = abre(itemMenu);
        ASSERT_TRUE(sub);
        EXPECT_EQ(sub->windowIcon().pixmap(16).toImage(), icone) << itemMenu;
    }
    auto* btMenu = janela->findChild<QToolButton*>(P("btMenu"));
    EXPECT_NE(btMenu->icon().pixmap(16).toImage(), logoQt);

    auto* arquivo = janela->findChild<QMenu*>(P("Arquivo1"));
    ASSERT_TRUE(arquivo);
    arquivo->popup(janela->mapToGlobal(QPoint(10, 10)));
    assenta();
    for (QAction* a : arquivo->actions()) {
        if (a->isSeparator()) continue;
        arquivo->setActiveAction(a);
        EXPECT_TRUE(janela->statusBar()->currentMessage().isEmpty()) << a->text().toStdString();
    }
    arquivo->close();
    // The caption carries the demo's customer code, not a bare "-".
    EXPECT_TRUE(janela->windowTitle().startsWith(P("00004321-Veltrax / Sintegra - "))) << janela->windowTitle().toStdString();
}

// "Troca usuário/empresa" with the user registration open: the window keeps
// its controls, and DEMO may take the second branch.
TEST_F(JanelasDemo, TrocaDeUsuarioEFilialMantemAsJanelasAbertas) {
    QMdiSubWindow* sub = abre("cadusu");
    ASSERT_TRUE(sub);
    QStringList visiveis;
    for (QWidget* w : sub->widget()->findChildren<QWidget*>())
        if (w->isVisible() && !w->objectName().isEmpty()) visiveis << w->objectName();
    ASSERT_TRUE(visiveis.contains(P("BtInc")));
    EXPECT_TRUE(trocaUsuario(P("demo"), P("123"), P("02")));
    EXPECT_EQ(CodEmpresaLogada.get(), P("02")) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TSessao::getInstancia().getFilialLogada()->Codempresa(), P("02"));
    ASSERT_EQ(area()->subWindowList().size(), 1);
    EXPECT_TRUE(sub->isVisible());
    QStringList depois;
    for (QWidget* w : sub->widget()->findChildren<QWidget*>())
        if (w->isVisible() && !w->objectName().isEmpty()) depois << w->objectName();
    EXPECT_EQ(depois, visiveis);
}

// What the README promises of the demo: user administration that may
// include, alter and delete; the reports through the print dialog and its
// preview without "Relatório não configurado"; the support chat.
TEST_F(JanelasDemo, ODemoLevaATodasAsJanelas) {
    QMdiSubWindow* sub = abre("cadusu");
    ASSERT_TRUE(sub);
    auto* cad = static_cast<TCadUsuarios*>(sub->widget());
    for (const char* b : {"BtInc", "BtAlt", "BtExc", "BtLista", "BtPesq", "btnConsultar"})
        EXPECT_TRUE(cad->findChild<QPushButton*>(QString::fromLatin1(b))->isEnabled()) << b;
    {
        RespostasImpressao respostas({P("BtVisualizar")});
        cad->BtListaClick();
        EXPECT_EQ(respostas.respondidas, 1);
        EXPECT_EQ(respostas.visualizacoes, 1);
    }
    QMdiSubWindow* z = abre("DadosZ");
    ASSERT_TRUE(z);
    {
        RespostasImpressao respostas({P("BtVisualizar")});
        static_cast<TFDadRedZ*>(z->widget())->BtListaClick();
        EXPECT_EQ(respostas.respondidas, 1);
        EXPECT_EQ(respostas.visualizacoes, 1);
    }
    // The generation's printouts use the option "SINTEGRA": configured too.
    {
        RespostasImpressao respostas({P("BtCancelar")});
        TelaImp().OpcaoMenu = P("SINTEGRA");
        TelaImp().exec();
        EXPECT_EQ(respostas.respondidas, 1);
    }
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();

    // The chat's address, with the user's name and the customer code.
    const QString chat = TChatKestroBO::getInstancia().getLink();
    EXPECT_TRUE(chat.startsWith(P("https://www.example.com/atendimento?nome="))) << chat.toStdString();
    EXPECT_TRUE(chat.endsWith(P("&cliente=00004321"))) << chat.toStdString();
    EXPECT_TRUE(QUrl(chat, QUrl::StrictMode).isValid());
}

// The ID card can be tried on the demo: the manager GERENTE, logged in to
// branch "01" (which uses the checkout), may make the card of a manager in
// the user registration; the card's label has its sizes.
TEST_F(JanelasDemo, OGerenteDoDemoFazOCartaoDeIdentificacao) {
    trocaUsuario(P("gerente"), P("123"), P("01"));
    ASSERT_EQ(UsuarioLogadoLogin.get(), P("GERENTE")) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(CodEmpresaLogada.get(), P("01"));

    QMdiSubWindow* sub = abre("cadusu");
    ASSERT_TRUE(sub);
    auto* cad = static_cast<TCadUsuarios*>(sub->widget());
    auto* cartao = cad->findChild<QPushButton*>(P("btnCartaoIdentificacao"));
    ASSERT_TRUE(cartao);
    cad->btnConsultarClick();
    auto* usuario = cad->findChild<QLineEdit*>(P("Usuario"));
    usuario->setFocus();
    QTest::keyClicks(usuario, P("GERENTE"));
    QTest::keyClick(usuario, Qt::Key_Return);
    ASSERT_TRUE(cad->UsuarioSelecionado) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    cad->BtAltClick();
    EXPECT_EQ(cad->ModoOperacao, P("A")) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cartao->isEnabled());
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    for (const char* chave : {"CONFIGCARTAOIDENT_LARGURA", "CONFIGCARTAOIDENT_ALTURA"})
        EXPECT_GT(TParametrosBO::getInstancia()->getParaDiv(QString::fromLatin1(chave))->CampoFloat, 0) << chave;
}

// A module window that closes itself (Esc or "Sair" with nothing in
// progress) leaves the main window: no empty frame stays in the window list.
TEST_F(JanelasDemo, JanelaQueSeFechaSaiDaListaDeJanelas) {
    struct Caso {
        const char* itemMenu;
        const char* como;
        std::function<void(QWidget*)> fecha;
    };
    const Caso casos[] = {
        {"cadusu", "Esc", [](QWidget* w) { QTest::keyClick(w->findChild<QPushButton*>(P("BtInc")), Qt::Key_Escape); }},
        {"cadusu", "Sair", [](QWidget* w) { w->findChild<QPushButton*>(P("BtSair"))->click(); }},
        {"DadosZ", "Sair", [](QWidget* w) { w->findChild<QPushButton*>(P("BtSair"))->click(); }},
        {"Sintegra", "Sair", [](QWidget* w) { w->findChild<QPushButton*>(P("BtSair"))->click(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.itemMenu) + " " + c.como);
        QMdiSubWindow* sub = abre(c.itemMenu);
        ASSERT_TRUE(sub);
        QPointer<QMdiSubWindow> ref(sub);
        c.fecha(sub->widget());
        assenta();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(area()->subWindowList().isEmpty());
        EXPECT_FALSE(ref);
    }
}
