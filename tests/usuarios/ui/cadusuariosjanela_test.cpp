// The user registration window on a real database: the buttons and states of
// each operation by the operator's level, a save through "&Ok", the code
// look-ups and their messages, the boxes shown at creation, the keys, the
// menu items left out of the rights grid, the training video and the two
// explanations.

#include "base/criptografia.h"
#include "base/globais.h"
#include "base/textoutf8.h"
#include "data/conexoesmenu.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "data/querybdedbexpress.h"
#include "data/sessao.h"
#include "signon/ui/menudireitos.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"
#include "support/sessaoteste.h"
#include "usuarios/ui/cadusuarios.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// SetUp prepares the data but does not open the window: rights, parameters and company names have
// to be in place beforehand, so each test sets them and then calls abre(). Tests that open several
// windows reset j between them, and each window starts from the data of its own case.
class CadUsuariosJanela : public ::testing::Test {
protected:
    void SetUp() override {
        // Codes are stored padded with zeros to the width of their own kind: four digits for the
        // seller and the delivery profile, three for the buyer, two for the branch. The tests type
        // them short, as 7, 12 or 1, to check that they are completed. ANA's password is stored
        // encoded so that an alteration can be shown to leave it untouched.
        banco.executa(P("INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'Matriz', 'SP');"
                        "INSERT INTO VENDEND (CODVENDEDOR, NOME) VALUES ('0007', 'Vera');"
                        "INSERT INTO COMPRADOR (CODCOMPRADOR, NOME) VALUES ('012', 'Carlos');"
                        "INSERT INTO PERFILCE (CODPERFIL, DESCRICAO) VALUES ('0003', 'Entrega rápida');"
                        "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, NOME) VALUES ('ANA', '") +
                      CodificaSenha(P("SEGREDO"), 8) +
                      P("', 'S', 'Ana Maria');"
                        "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('ADMIN', '1', 'S');"
                        "INSERT INTO PARAWEB (CLIENTESERVIDOR) VALUES ('SERVIDOR')"));
        // The window's constructor takes no connection, so the program-wide one has to point to
        // the test database before abre().
        TMenuPrinConexoes::setCnVeltrax(banco.db());
        CodigoSistemaAtual.set(P("STG"));
    }
    // The window goes first, while the connection is still set. The rest is process-wide: a
    // parameter object, a cached catalogue or an environment variable left behind would reach the
    // next test.
    void TearDown() override {
        j.reset();
        TMenuPrinConexoes::limpa();
        TParametrosBO::DestroyInstancia();
        LimpaCacheCatalogo();
        qunsetenv("PELVANTORI_NOMEEMPRESAFABRICANTE");
    }

    // The smallest menu that gives the rights grid a row: a nameless root, one top menu and one
    // item in it. The grid then has exactly one line, which the tests address as row 0.
    static TItemMenu menuSimples() {
        TItemMenu raiz;
        TItemMenu arquivo;
        arquivo.Nome = P("Arquivo1");
        arquivo.Legenda = P("&Arquivo");
        TItemMenu sintegra;
        sintegra.Nome = P("Sintegra");
        sintegra.Legenda = P("Gerar &Sintegra");
        sintegra.Dica = P("FGeraSintegra");
        arquivo.Filhos.push_back(sintegra);
        raiz.Filhos.push_back(arquivo);
        return raiz;
    }

    // The window, shown and active, its dialogs answered by the test.
    TCadUsuarios& abre() {
        // The new window is built before the assignment destroys the old one, which is why loops
        // call j.reset() first: two windows are then not alive together.
        j = std::make_unique<TCadUsuarios>();
        j->MenuPrincipal = [] { return menuSimples(); };
        // The lambdas read the fixture's members when they are called, so a test can still change
        // pesquisado or abreUrl after the window is open.
        j->Dialogos.Pesquisa = [this] { return pesquisado; };
        j->Dialogos.AbreUrl = [this](const QUrl& u) {
            abertos << u.toString();
            return abreUrl;
        };
        j->show();
        // focusWidget() answers only for the active window. Without the activation and a round of
        // events, the checks on foco() would see null.
        QApplication::setActiveWindow(j.get());
        QCoreApplication::processEvents();
        return *j;
    }

    // Controls are found by object name and type in the current window. A wrong name gives null,
    // and the pointers die with the window, so they must be fetched again after each abre().
    QPushButton* botao(const char* n) { return j->findChild<QPushButton*>(P(n)); }
    QLineEdit* campo(const char* n) { return j->findChild<QLineEdit*>(P(n)); }
    QComboBox* lista(const char* n) { return j->findChild<QComboBox*>(P(n)); }
    QCheckBox* caixa(const char* n) { return j->findChild<QCheckBox*>(P(n)); }
    std::string status() { return j->findChild<QStatusBar*>(P("BarraStatus"))->currentMessage().toStdString(); }
    QWidget* foco() { return QApplication::focusWidget(); }

    // Which of the buttons are enabled, as a string of 0 and 1.
    std::string habilitados(std::initializer_list<const char*> nomes) {
        std::string r;
        for (const char* n : nomes) r += botao(n)->isEnabled() ? '1' : '0';
        return r;
    }
    // The order here is the one of the expected strings: "11111100" has all but BtOk and
    // BtCancelar enabled, "00000011" only those two.
    std::string botoes() { return habilitados({"BtInc", "BtAlt", "BtExc", "BtLista", "BtPesq", "btnConsultar", "BtOk", "BtCancelar"}); }

    // Goes through real key events, so that whatever the window does with each key and with Enter
    // takes place; setText would skip it. The field is cleared first, and an empty text sends just
    // the Enter.
    void digita(const char* n, const QString& texto) {
        QLineEdit* e = campo(n);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Return);
    }

    // Gives the first column of the first row. "<nenhuma>" tells a missing row from a null or
    // blank value, which both come back as an empty string.
    QString valor(const QString& sql) {
        TQueryBdeDbExpress q(banco.db());
        q.SQL() << sql;
        q.Open();
        return q.IsEmpty() ? P("<nenhuma>") : q.registro().value(0).toString().trimmed();
    }

    // Members are destroyed in reverse order of declaration, so a window still open goes before
    // the database and the message recorder.
    GravadorMensagens mensagens;
    BancoTeste banco;
    std::unique_ptr<TCadUsuarios> j;
    QString pesquisado;
    QStringList abertos;
    bool abreUrl = true;
};

// Each level adds buttons: 1 gives Pesq and Consultar, 2 adds Inc, Alt and Lista, 3 adds Exc, and
// 0 leaves everything off. With CLIENTE, levels 2 and 3 come out equal: Inc, Alt and Exc are off
// whatever the level, while Lista, Pesq and Consultar stay on.
TEST_F(CadUsuariosJanela, BotoesPorNivelEmRepouso) {
    struct Caso {
        const char* nivel;
        const char* maquina;  // PARAWEB.CLIENTESERVIDOR under the offline handling
        const char* botoes;   // Inc Alt Exc Lista Pesq Consultar Ok Cancelar
    } casos[] = {{"3", "SERVIDOR", "11111100"}, {"2", "SERVIDOR", "11011100"}, {"1", "SERVIDOR", "00001100"},
                 {"0", "SERVIDOR", "00000000"}, {"3", "CLIENTE", "00011100"}, {"2", "CLIENTE", "00011100"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nivel) + " " + c.maquina);
        banco.executa(P("UPDATE PARAWEB SET CLIENTESERVIDOR = '%1'").arg(P(c.maquina)));
        SessaoTeste sessao(P("ANA"));
        TabelaAcessos::adiciona(P("CadUsuarios"), P(c.nivel));
        abre();
        EXPECT_EQ(botoes(), c.botoes);
        // Closed before sessao leaves its scope, so that the window does not outlive the session
        // it was opened under.
        j.reset();
    }
    // Checked once for all the cases: opening the window shows no message, not even at level 0.
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(P(" | ")).toStdString();
}

TEST_F(CadUsuariosJanela, EstadoDeCadaOperacao) {
    struct Caso {
        const char* operacao;
        // A pointer to the click handler, so that the four operations go through the same steps.
        void (TCadUsuarios::*inicia)();
        const char* modo;
        const char* status;
        const char* botoes;  // Inc Alt Exc Lista Pesq Consultar Ok Cancelar
        bool senha;          // the password can be typed
    } casos[] = {
        {"Inclusão", &TCadUsuarios::BtIncClick, "I", "Inclusão", "00000011", true},
        {"Alteração", &TCadUsuarios::BtAltClick, "A", "Alteração", "00000001", false},
        {"Exclusão", &TCadUsuarios::BtExcClick, "E", "Exclusão", "00000011", false},
        {"Consulta", &TCadUsuarios::btnConsultarClick, "C", "", "00000001", false},
    };
    // MESTRE has no level registered for the window and still gets every button, so his idle state
    // is "11111100".
    SessaoTeste sessao(P("MESTRE"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao);
        abre();
        (j.get()->*c.inicia)();
        EXPECT_EQ(j->ModoOperacao, P(c.modo));
        EXPECT_EQ(status(), c.status);
        // Inclusão and Exclusão have Ok on from the start. Alteração has it off until a user is
        // loaded; in the next test it becomes "00000011" once ANA is there.
        EXPECT_EQ(botoes(), c.botoes);
        EXPECT_TRUE(campo("Usuario")->isEnabled());
        EXPECT_EQ(campo("Senha")->isEnabled(), c.senha);
        EXPECT_EQ(foco(), campo("Usuario"));
        // Cancelar goes back to idle (Inclusão and Alteração ask first).
        mensagens.registros.clear();
        // No answer was queued in the recorder, and the question counts as accepted: the operation
        // is abandoned.
        j->BtCancelarClick();
        EXPECT_EQ(j->ModoOperacao, QString());
        EXPECT_EQ(botoes(), "11111100");
        const bool pergunta = P(c.modo) == QLatin1String("I") || P(c.modo) == QLatin1String("A");
        EXPECT_EQ(mensagens.textos(), pergunta ? QStringList{P("Deseja realmente abortar esta operação?")} : QStringList{});
        if (pergunta) {
            EXPECT_TRUE(mensagens.registros[0].padraoNao);  // Enter keeps the operation
        }
        j.reset();
    }
}

TEST_F(CadUsuariosJanela, ConsultaMostraOUsuarioEAlteracaoGravaPeloOk) {
    SessaoTeste sessao(P("MESTRE"));
    abre();
    j->btnConsultarClick();
    digita("Usuario", P("ANA"));
    // Consultar waits in mode C for a login; finding one moves it to P, where the data is shown
    // but locked. From there Alteração and Exclusão can start on the user already loaded, hence
    // "01100001".
    EXPECT_EQ(j->ModoOperacao, P("P"));
    EXPECT_TRUE(j->UsuarioSelecionado);
    EXPECT_EQ(campo("Nome")->text(), P("Ana Maria"));
    EXPECT_FALSE(campo("Nome")->isEnabled());
    EXPECT_EQ(botoes(), "01100001");

    // Starting from a shown user skips the login step: the name can be edited at once, and the
    // login is locked because it identifies the row to be updated.
    j->BtAltClick();
    EXPECT_EQ(j->ModoOperacao, P("A"));
    EXPECT_FALSE(campo("Usuario")->isEnabled());
    EXPECT_TRUE(campo("Nome")->isEnabled());
    EXPECT_EQ(botoes(), "00000011");
    campo("Nome")->setText(P("Ana Souza"));
    digita("CodComprador", P("12"));
    // click() does nothing on a disabled button, so this also depends on Ok being enabled, which
    // calling the handler directly would not check.
    botao("BtOk")->click();
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(P(" | ")).toStdString();
    EXPECT_EQ(valor(P("SELECT NOME FROM CADUSUA WHERE USUARIO = 'ANA'")), P("Ana Souza"));
    // The buyer was typed as 12; what reaches the table is the completed code, 012.
    EXPECT_EQ(valor(P("SELECT CODCOMPRADOR FROM CADUSUA WHERE USUARIO = 'ANA'")), P("012"));
    // The stored password is kept.
    EXPECT_EQ(valor(P("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'ANA'")), CodificaSenha(P("SEGREDO"), 8));
    EXPECT_EQ(j->ModoOperacao, QString());
    EXPECT_EQ(botoes(), "11111100");
}

TEST_F(CadUsuariosJanela, InclusaoPeloTecladoGravaPeloOk) {
    SessaoTeste sessao(P("MESTRE"));
    abre();
    QTest::keyClick(j.get(), Qt::Key_F2);
    ASSERT_EQ(j->ModoOperacao, P("I"));
    // Typed in lower case, the login is turned into capitals, and a login not yet registered lets
    // Enter go on to the password.
    digita("Usuario", P("novo"));
    EXPECT_EQ(campo("Usuario")->text(), P("NOVO"));
    EXPECT_EQ(foco(), campo("Senha"));
    digita("Senha", P("abc"));
    EXPECT_EQ(foco(), campo("ReSenha"));
    // The retype differs from the password only in case. The two are accepted as equal, and ABC in
    // capitals is what gets encoded.
    digita("ReSenha", P("ABC"));
    campo("Nome")->setText(P("Novo Usuário"));
    digita("CodVendedor", P("7"));
    digita("CodEmpresa", P("1"));
    botao("BtOk")->click();
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(P(" | ")).toStdString();
    // In SQL one null operand makes the whole concatenation null, so this comparison also shows
    // that none of the four columns was left null.
    EXPECT_EQ(valor(P("SELECT NOME || '|' || CODVENDEDOR || '|' || CODEMPRESA || '|' || ALFA FROM CADUSUA WHERE USUARIO = 'NOVO'")),
              P("Novo Usuário|0007|01|86413"));
    EXPECT_EQ(valor(P("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'NOVO'")), CodificaSenha(P("ABC"), 8));
    EXPECT_EQ(j->ModoOperacao, QString());
}

// An operator with level 2 on the window, not ADMIN or MESTRE, touches
// neither of them: typed in Inclusão or Alteração, or shown and altered.
TEST_F(CadUsuariosJanela, NivelDoisNaoIncluiNemAlteraMestre) {
    // SetUp registers ADMIN but not MESTRE. With this row the refusal on Alteração cannot be
    // confused with a login that does not exist.
    banco.executa(P("INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('MESTRE', '1', 'S')"));
    const QString recusa = P("Somente os usuários ADMIN e MESTRE podem incluir, alterar ou excluir os usuários ADMIN e MESTRE.");
    SessaoTeste sessao(P("ANA"));
    TabelaAcessos::adiciona(P("CadUsuarios"), P("2"));
    struct Caso {
        void (TCadUsuarios::*inicia)();
        const char* login;
    } casos[] = {{&TCadUsuarios::BtIncClick, "mestre"}, {&TCadUsuarios::BtIncClick, "ADMIN"},
                 {&TCadUsuarios::BtAltClick, "MESTRE"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.login);
        abre();
        mensagens.registros.clear();
        (j.get()->*c.inicia)();
        digita("Usuario", P(c.login));
        // The refusal comes as soon as the login is entered, also for "mestre" in lower case.
        // value(0) gives an empty string when no message was recorded, so the check fails without
        // reading past the end of the list.
        EXPECT_EQ(mensagens.textos().value(0), recusa);
        EXPECT_TRUE(campo("Usuario")->text().isEmpty());
        EXPECT_TRUE(campo("Usuario")->isEnabled());  // still asking for a login
        j.reset();
    }
    // Shown by the search, then Alteração.
    abre();
    mensagens.registros.clear();
    pesquisado = P("MESTRE");
    // Showing MESTRE is allowed at level 2; the refusal comes only when the alteration starts, and
    // the mode must not reach A.
    j->BtPesqClick();
    ASSERT_TRUE(j->UsuarioSelecionado);
    j->BtAltClick();
    EXPECT_EQ(mensagens.textos(), QStringList{recusa});
    EXPECT_NE(j->ModoOperacao, P("A"));
    EXPECT_EQ(valor(P("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'MESTRE'")), P("1"));
}

// A new user starts with the widest access type the operator may give, and a
// delegated administrator (level 2, rights of his own, no total access, none
// of the boxes the window ticks for a new user) saves him as the window
// starts him.
TEST_F(CadUsuariosJanela, NovoUsuarioComOAcessoMaisAmploQueOOperadorDa) {
    // Each operator gets his reach in another way: TOT by his ALFA, MOD by a module row of type 1,
    // SUP by rights rows of his own. SUP also has both boxes at 'N' and the limits 10 and 30, so
    // that what he gives can be told from what he has.
    banco.executa(P("INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, ALFA) VALUES ('TOT', '1', 'S', '86413');"
                    "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('MOD', '1', 'S');"
                    "INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('MOD', 'STG', 1);"
                    "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, PERCDESCMAX, PRAZOMEDIOMAX, ALTERADESCPRODORC,"
                    " IMPRIMEVENDAAPRAZO) VALUES ('SUP', '1', 'S', 'S', 10, 30, 'N', 'N');"
                    "INSERT INTO ACESSOS VALUES ('SUP', 'STG', 'SINTEGRA', '2', 'Arquivo ->Gerar Sintegra');"
                    "INSERT INTO ACESSOS VALUES ('SUP', 'STG', 'CADUSU', '2', 'Arquivo ->Cadastro de Usuários')"));
    // Type 0 is total access, 1 total to the module and 2 personalised. ADMIN needs no ALFA to
    // start at 0.
    for (const auto& [operador, tipo] : {std::pair{"ADMIN", 0}, std::pair{"TOT", 0}, std::pair{"MOD", 1}, std::pair{"SUP", 2}}) {
        SCOPED_TRACE(operador);
        SessaoTeste sessao(P(operador));
        CodigoSistemaAtual.set(P("STG"));
        TabelaAcessos::adiciona(P("CadUsuarios"), P("2"));
        abre();
        j->BtIncClick();
        EXPECT_EQ(j->tipoAcesso(), tipo);
        EXPECT_EQ(j->grdAcessos->isVisible(), tipo != 0);
        EXPECT_EQ(foco(), campo("Usuario"));
        j.reset();
    }
    SessaoTeste sessao(P("SUP"));
    CodigoSistemaAtual.set(P("STG"));
    TabelaAcessos::adiciona(P("CadUsuarios"), P("2"));
    abre();
    j->BtIncClick();
    digita("Usuario", P("NOVO"));
    digita("Senha", P("ABC"));
    digita("ReSenha", P("ABC"));
    mensagens.registros.clear();
    botao("BtOk")->click();
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(P(" | ")).toStdString();
    // Both boxes are saved as 'S' although SUP's own are 'N', with no message. The limits below
    // start at 0 and are not copied from his 10 and 30.
    EXPECT_EQ(valor(P("SELECT ALTERADESCPRODORC || IMPRIMEVENDAAPRAZO FROM CADUSUA WHERE USUARIO = 'NOVO'")), P("SS"));
    EXPECT_EQ(valor(P("SELECT PERCDESCMAX FROM CADUSUA WHERE USUARIO = 'NOVO'")), P("0"));
    EXPECT_EQ(valor(P("SELECT PRAZOMEDIOMAX FROM CADUSUA WHERE USUARIO = 'NOVO'")), P("0"));
    EXPECT_EQ(valor(P("SELECT TIPOACESSO FROM ACESSOMODULO WHERE USUARIO = 'NOVO'")), P("2"));
}

// One click on a box of the rights grid ticks it (and clears the other
// three), another clears it; a double click is one click; Space and Enter
// toggle the current cell's box. Rows keep the grid's default height.
TEST_F(CadUsuariosJanela, CaixasDaGradeComUmCliqueOuEspaco) {
    SessaoTeste sessao(P("MESTRE"));
    abre();
    j->BtIncClick();
    j->setTipoAcesso(2);
    QTableView* grade = j->grdAcessos;
    ASSERT_EQ(j->Grade->Linhas.size(), 1u);
    EXPECT_EQ(grade->rowHeight(0), grade->verticalHeader()->defaultSectionSize());
    // A reference, so that each check sees the row as the last click left it. The access type is
    // set before it is taken, because refilling Linhas afterwards could leave it dangling.
    const TLinhaGrade& linha = j->Grade->Linhas[0];
    const auto clica = [&](int coluna, bool duplo = false) {
        // The index comes from Filtro, the model the view shows, and visualRect answers in
        // viewport coordinates; that is why the events below go to the viewport and not to the
        // table itself.
        const QPoint ponto = grade->visualRect(j->Filtro->index(0, coluna)).center();
        if (!duplo) {
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
            return;
        }
        // What a widget receives of a double click: press, release, double
        // click, release.
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            // On a release Qt names the left button as the one that changed but no longer counts
            // it among those held down, so the made-up events do the same.
            const bool solta = tipo == QEvent::MouseButtonRelease;
            QMouseEvent e(tipo, QPointF(ponto), grade->viewport()->mapToGlobal(QPointF(ponto)), Qt::LeftButton,
                          solta ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grade->viewport(), &e);
        }
    };
    // Columns 2, 3 and 4 are Consulta, NaoExclui and AcessoTotal.
    clica(3);
    EXPECT_TRUE(linha.NaoExclui);
    clica(4);
    EXPECT_TRUE(linha.AcessoTotal);
    EXPECT_FALSE(linha.NaoExclui);
    clica(4);
    EXPECT_FALSE(linha.AcessoTotal);
    clica(0);  // the option's path: nothing
    EXPECT_EQ(linha.Nivel(), QString());
    // If both presses of the double click toggled the box, it would end cleared again; a ticked
    // box means that only one counted.
    clica(2, true);
    EXPECT_TRUE(linha.Consulta);
    grade->setFocus();
    grade->setCurrentIndex(j->Filtro->index(0, 3));
    QTest::keyClick(grade, Qt::Key_Space);
    EXPECT_TRUE(linha.NaoExclui);
    EXPECT_FALSE(linha.Consulta);
    QTest::keyClick(grade, Qt::Key_Space);
    EXPECT_FALSE(linha.NaoExclui);
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_TRUE(linha.NaoExclui);
}

TEST_F(CadUsuariosJanela, ConsultasDeCodigo) {
    // Has to come before abre(): the profile field is shown or hidden at creation, and a hidden
    // one could not be tested below.
    banco.executa(P("INSERT INTO PARAFAT (UTILIZACONTROLEENTREGA) VALUES ('S')"));
    // A short code is completed and a full one taken as it is: 7 and 0007 both end as 0007. The
    // quote in "7'" must not break the query; it gives the same message as any unknown code.
    struct Caso {
        const char* campo;
        const char* digitado;
        const char* fica;         // the code after Enter
        const char* mensagem;     // empty: none
        // Not looked at when mensagem is empty; the value in those rows only fills the place.
        TipoMensagem tipo;
        const char* lista;        // the look-up box's text
        const char* focoDepois;   // the control focused afterwards
    } casos[] = {
        {"CodVendedor", "7", "0007", "", TipoMensagem::Alerta, "Vera", "MostraVendedor"},
        {"CodVendedor", "0007", "0007", "", TipoMensagem::Alerta, "Vera", "MostraVendedor"},
        {"CodVendedor", "9", "", "Código Vendedor não cadastrado.", TipoMensagem::Alerta, "", "CodVendedor"},
        {"CodVendedor", "7'", "", "Código Vendedor não cadastrado.", TipoMensagem::Alerta, "", "CodVendedor"},
        {"CodEmpresa", "1", "01", "", TipoMensagem::Alerta, "Matriz", "MostraEmpresa"},
        {"CodEmpresa", "5", "", "Filial não cadastrada.", TipoMensagem::Informacao, "", "CodEmpresa"},
        {"CodComprador", "12", "012", "", TipoMensagem::Alerta, "Carlos - 012", "MostraComprador"},
        {"CodComprador", "99", "", "Comprador não cadastrado.", TipoMensagem::Alerta, "", "CodComprador"},
        {"CodPerfilCE", "3", "0003", "", TipoMensagem::Alerta, "Entrega rápida", "MostraPerfilCE"},
        {"CodPerfilCE", "8", "", "Perfil de controle de entregas não cadastrado.", TipoMensagem::Informacao, "", "CodPerfilCE"},
    };
    SessaoTeste sessao(P("MESTRE"));
    abre();
    j->BtIncClick();
    ASSERT_FALSE(campo("CodPerfilCE")->isHidden());
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado);
        mensagens.registros.clear();
        digita(c.campo, P(c.digitado));
        EXPECT_EQ(campo(c.campo)->text(), P(c.fica));
        if (*c.mensagem) {
            ASSERT_EQ(mensagens.registros.size(), 1u);
            EXPECT_EQ(mensagens.registros[0].texto, P(c.mensagem));
            EXPECT_EQ(mensagens.registros[0].tipo, c.tipo);
        } else {
            EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(P(" | ")).toStdString();
        }
        // The box is named after its field: CodVendedor gives MostraVendedor.
        QComboBox* cb = j->findChild<QComboBox*>(P(c.campo).replace(P("Cod"), P("Mostra")).replace(P("Empresa"), P("Empresa")));
        ASSERT_NE(cb, nullptr);
        if (*c.lista) {
            EXPECT_EQ(cb->currentText(), P(c.lista));
        }
        // A code that is found sends the focus to its look-up box. A refused one is erased and the
        // focus stays in the field, ready for another try.
        EXPECT_EQ(foco()->objectName(), P(c.focoDepois));
        // A list left open is closed, so that the next case starts from the same state.
        if (cb->view()->isVisible()) cb->hidePopup();
    }
    // Choosing in a look-up box writes its code; a blank code is accepted
    // and clears the buyer's box.
    QComboBox* vendedor = lista("MostraVendedor");
    vendedor->setFocus();
    vendedor->setCurrentIndex(vendedor->findData(P("0007")));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it to stand for that choice.
    emit vendedor->activated(vendedor->currentIndex());
    EXPECT_EQ(campo("CodVendedor")->text(), P("0007"));
    mensagens.registros.clear();
    digita("CodComprador", QString());
    EXPECT_EQ(lista("MostraComprador")->currentIndex(), -1);
    EXPECT_TRUE(mensagens.registros.empty());
}

TEST_F(CadUsuariosJanela, CaixasMostradasNaCriacao) {
    // The company's name is compared with the manufacturer's over the first 15 characters. The
    // fourth case differs only from the 16th on and still counts as equal; the fifth differs at
    // the 12th and does not. The serial and profile boxes depend just on an 'S' in their own
    // tables, and a missing row counts as no.
    struct Caso {
        const char* nome;
        const char* fabricante;   // the setting NomeEmpresaFabricante; null: unset
        const char* empresa;      // the company's name
        const char* rastreaSerie; // PARAVEN2.RASTREASERIE; null: no row
        const char* entrega;      // PARAFAT.UTILIZACONTROLEENTREGA; null: no row
        bool pipedrive, serial, perfil;
    } casos[] = {
        {"sem nada", nullptr, "PELVANTORI SISTEMAS LTDA", nullptr, nullptr, false, false, false},
        {"fabricante", "PELVANTORI SISTEMAS", "PELVANTORI SISTEMAS LTDA", "S", "S", true, true, true},
        {"outra empresa", "PELVANTORI SISTEMAS", "COMERCIAL BOA VISTA", "N", "N", false, false, false},
        {"difere depois de 15", "PELVANTORI SISTXXX", "PELVANTORI SISTEMAS LTDA", "S", "N", true, true, false},
        {"difere antes de 15", "PELVANTORI XISTEMAS", "PELVANTORI SISTEMAS LTDA", nullptr, "S", false, false, true},
    };
    SessaoTeste sessao(P("MESTRE"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Emptied on each turn because a table without a row is itself one of the cases.
        banco.executa(P("DELETE FROM PARAVEN2; DELETE FROM PARAFAT"));
        if (c.rastreaSerie) banco.executa(P("INSERT INTO PARAVEN2 (RASTREASERIE) VALUES ('%1')").arg(P(c.rastreaSerie)));
        if (c.entrega) banco.executa(P("INSERT INTO PARAFAT (UTILIZACONTROLEENTREGA) VALUES ('%1')").arg(P(c.entrega)));
        if (c.fabricante) qputenv("PELVANTORI_NOMEEMPRESAFABRICANTE", c.fabricante);
        else qunsetenv("PELVANTORI_NOMEEMPRESAFABRICANTE");
        NomeEmpresaGeral.set(P(c.empresa));
        abre();
        // isHidden() tells whether the control itself was hidden. isVisible() would also be false
        // for a control on a tab page that is not in front.
        EXPECT_EQ(!caixa("chkUtilizaPipedrive")->isHidden(), c.pipedrive);
        EXPECT_EQ(!caixa("chkAlteraVoid")->isHidden(), c.serial);
        EXPECT_EQ(!campo("CodPerfilCE")->isHidden(), c.perfil);
        EXPECT_EQ(!lista("MostraPerfilCE")->isHidden(), c.perfil);
        j.reset();
    }
}

TEST_F(CadUsuariosJanela, LegendasDaPreVenda) {
    // The pre-sale captions need UTILIZADAV at 1 and UTILIZAPAFECF other than 'S'. A missing
    // PARAMECF row counts as no, so the first case has them; a missing UTILIZADAV counts as off,
    // so the last has not.
    struct Caso {
        const char* pafEcf;  // PARAMECF.UTILIZAPAFECF of the branch; null: no row
        int utilizaDav;      // PARADIVEMP "UTILIZADAV" of the branch; -1: no row
        bool preVenda;
    } casos[] = {{nullptr, 1, true}, {"N", 1, true}, {"S", 1, false}, {"N", 0, false}, {nullptr, -1, false}};
    ConexaoPrograma programa(banco);
    SessaoTeste sessao(P("MESTRE"));
    // The rows below belong to branch 01, so both the global and the session have to say 01 for
    // them to be found.
    CodEmpresaLogada.set(P("01"));
    TSessao::get().setFilialLogada(P("01"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.pafEcf ? c.pafEcf : "-") + " " + std::to_string(c.utilizaDav));
        banco.executa(P("DELETE FROM PARAMECF; DELETE FROM PARADIVEMP"));
        if (c.pafEcf) banco.executa(P("INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF) VALUES ('01', '%1')").arg(P(c.pafEcf)));
        if (c.utilizaDav >= 0)
            banco.executa(P("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', 'UTILIZADAV', 'I', %1)")
                              .arg(c.utilizaDav));
        // The parameters live in one shared object. Destroying it before the window opens makes
        // this case read its own rows and not values kept from the previous one.
        TParametrosBO::DestroyInstancia();
        abre();
        EXPECT_EQ(caixa("Tipo55")->text(), c.preVenda ? P("55- Pré-Venda") : P("55- PDV"));
        EXPECT_EQ(caixa("ckAlteraDescProd")->text(), c.preVenda ? P("Altera descrição do produto no Orçamento/Pré-venda/NF")
                                                                : P("Altera Descrição Produto no Orçamento/NF"));
        j.reset();
    }
}

TEST_F(CadUsuariosJanela, Teclas) {
    SessaoTeste sessao(P("MESTRE"));
    abre();
    // F-keys press only enabled buttons.
    QTest::keyClick(botao("BtSair"), Qt::Key_F2);
    ASSERT_EQ(j->ModoOperacao, P("I"));
    // During Inclusão the other operation buttons are off, so this key must leave the mode as it
    // is.
    QTest::keyClick(campo("Usuario"), Qt::Key_F3);
    EXPECT_EQ(j->ModoOperacao, P("I"));

    // Up arrow goes back one control (the hidden retype is skipped).
    digita("Usuario", P("ZECA"));
    ASSERT_EQ(foco(), campo("Senha"));
    QTest::keyClick(campo("Senha"), Qt::Key_Up);
    EXPECT_EQ(foco(), campo("Usuario"));

    // Enter on the access type goes to the name; in the grid Up stays there.
    auto* personalizado = j->findChild<QRadioButton*>(P("TipoAcesso2"));
    personalizado->setFocus();
    personalizado->click();
    QTest::keyClick(personalizado, Qt::Key_Return);
    EXPECT_EQ(foco(), campo("Nome"));
    j->grdAcessos->setFocus();
    // The grid has one row, so the current cell has nowhere to go; if the key went on to the
    // window, the focus would move.
    QTest::keyClick(j->grdAcessos, Qt::Key_Up);
    EXPECT_EQ(foco(), j->grdAcessos);

    // "Tipos de Operação" and the buyer's box send Enter to the grid.
    QTest::keyClick(lista("MostraComprador"), Qt::Key_Return);
    EXPECT_EQ(foco(), j->grdAcessos);
    QTest::keyClick(botao("BtAtivaTpOperUsua"), Qt::Key_Return);
    EXPECT_EQ(foco(), j->grdAcessos);
    // The idle time goes to the operation types of the pre-sale.
    QTest::keyClick(campo("TempoOcioso"), Qt::Key_Return);
    EXPECT_EQ(foco(), botao("btCodOpercAutorizados"));

    // Esc during an operation asks; No keeps it, Yes goes back to idle.
    mensagens.registros.clear();
    // Answers are used in order: the first Esc gets No, the second Yes.
    mensagens.respostas = {false, true};
    QTest::keyClick(campo("Nome"), Qt::Key_Escape);
    EXPECT_EQ(j->ModoOperacao, P("I"));
    QTest::keyClick(campo("Nome"), Qt::Key_Escape);
    EXPECT_EQ(j->ModoOperacao, QString());
    // Abandoning the operation takes that Esc; the window stays open until another one is pressed
    // with nothing in progress.
    EXPECT_TRUE(j->isVisible());
    EXPECT_EQ(mensagens.textos(), (QStringList{P("Deseja realmente abortar esta operação?"), P("Deseja realmente abortar esta operação?")}));
    // Esc with nothing in progress closes the window.
    QTest::keyClick(botao("BtInc"), Qt::Key_Escape);
    EXPECT_FALSE(j->isVisible());
}

TEST_F(CadUsuariosJanela, GradeDeixaForaOsItensMarcados) {
    QMenuBar barra;
    QMenu* arquivo = barra.addMenu(P("&Arquivo"));
    arquivo->setObjectName(P("Arquivo1"));
    QMenu* meu = arquivo->addMenu(P("Meu Menu"));
    // In its parent menu a submenu is represented by its menuAction(), so the mark goes there and
    // not on the QMenu.
    meu->menuAction()->setProperty("Tag", -1);
    meu->addAction(P("Configuração"))->setObjectName(P("Configu"));
    QAction* sintegra = arquivo->addAction(P("Gerar &Sintegra"));
    sintegra->setObjectName(P("Sintegra"));
    sintegra->setProperty("Hint", P("FGeraSintegra"));
    QAction* favorito = arquivo->addAction(P("Favorito"));
    favorito->setObjectName(P("Favorit"));
    favorito->setProperty("Tag", -1);

    const TItemMenu arvore = ArvoreDoMenu(&barra);
    // Marked items are still in the tree, with their Tag of -1, and an action without the property
    // reads as 0. Leaving them out is up to the grid, checked at the end.
    ASSERT_EQ(arvore.Filhos.size(), 1u);
    ASSERT_EQ(arvore.Filhos[0].Filhos.size(), 3u);
    EXPECT_EQ(arvore.Filhos[0].Filhos[0].Tag, -1);
    EXPECT_EQ(arvore.Filhos[0].Filhos[1].Tag, 0);
    EXPECT_EQ(arvore.Filhos[0].Filhos[2].Tag, -1);

    SessaoTeste sessao(P("MESTRE"));
    abre();
    // The function is replaced after the window was opened and still takes effect, because the
    // menu is asked for when the grid is filled.
    j->MenuPrincipal = [&barra] { return ArvoreDoMenu(&barra); };
    j->BtIncClick();
    j->findChild<QRadioButton*>(P("TipoAcesso2"))->click();
    // One row remains: Favorito is left out by its own mark, and Configuração, which has none, by
    // that of the submenu holding it.
    ASSERT_EQ(j->Grade->Linhas.size(), 1u);
    // The path joins the captions with " ->" and drops the ampersands that mark the shortcut
    // letters.
    EXPECT_EQ(j->Grade->Linhas[0].Extenso, P("Arquivo ->Gerar Sintegra"));
}

TEST_F(CadUsuariosJanela, VideoDeTreinamento) {
    struct Caso {
        const char* nome;
        const char* url;  // null: no row
        bool abre;        // the browser manages to open it
        const char* aberto;
        const char* motivo;  // empty: no message
    } casos[] = {
        {"endereço da web", "https://videos.exemplo.com.br/cadusua", true, "https://videos.exemplo.com.br/cadusua", ""},
        {"sem vídeo", nullptr, true, "", "Nenhum vídeo de treinamento cadastrado para esta rotina."},
        {"arquivo local", "file:///bin/sh", true, "", "O endereço cadastrado não é um endereço da web: file:///bin/sh"},
        {"caminho", "/usr/bin/xterm", true, "", "O endereço cadastrado não é um endereço da web: /usr/bin/xterm"},
        {"navegador falha", "http://videos.exemplo.com.br/x", false, "http://videos.exemplo.com.br/x", "O navegador não pôde ser aberto."},
    };
    SessaoTeste sessao(P("MESTRE"));
    abre();
    // Only http and https addresses reach the browser: for a file address or a plain path nothing
    // is opened and the message shows the address. A browser that fails has still been given the
    // address, so aberto is filled in the last case.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco.executa(P("DELETE FROM VIDEOS_TREINAMENTO"));
        if (c.url) banco.executa(P("INSERT INTO VIDEOS_TREINAMENTO (NOME_FORM, URL_VIDEO) VALUES ('CADUSUA', '%1')").arg(P(c.url)));
        mensagens.registros.clear();
        abertos.clear();
        // Read by the AbreUrl lambda at the moment of the click, so one window serves all the
        // cases.
        abreUrl = c.abre;
        botao("btnVideoTrei")->click();
        EXPECT_EQ(abertos, *c.aberto ? QStringList{P(c.aberto)} : QStringList{});
        if (*c.motivo) {
            ASSERT_EQ(mensagens.registros.size(), 1u);
            EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Alerta);
            EXPECT_EQ(mensagens.registros[0].texto, P("Ocorreu um erro ao tentar abrir a URL do vídeo\r") + P(c.motivo));
        } else {
            EXPECT_TRUE(mensagens.registros.empty());
        }
    }
    EXPECT_EQ(botao("btnVideoTrei")->toolTip(), P("Conheça o funcionamento desta rotina"));
}

TEST_F(CadUsuariosJanela, Explicacoes) {
    SessaoTeste sessao(P("MESTRE"));
    abre();
    EXPECT_FALSE(botao("btnInfoCancFatAposPrazo")->isEnabled());
    EXPECT_FALSE(botao("btnInfImpOutrasFiliais")->isEnabled());
    // While idle both buttons are off and click() would do nothing, so an operation has to be
    // started first.
    j->BtIncClick();
    botao("btnInfoCancFatAposPrazo")->click();
    botao("btnInfImpOutrasFiliais")->click();
    // Stops the test here when a message is missing, since the lines below index the list
    // directly.
    ASSERT_EQ(mensagens.registros.size(), 2u);
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Informacao);
    // Line breaks in these texts are a carriage return, and the comparison is exact, so changing
    // them to a newline would fail here.
    EXPECT_EQ(mensagens.registros[0].texto,
              P("Quindor e Pembrin:\rPrazo definido em \"Cadastro > Parâmetros > Faturamento > aba Outros\".\r\r"
                "ERP Faturamento (Brenomix):\rPrazo definido em \"Cadastro > Parâmetros > Locais > aba Outros\"."));
    EXPECT_EQ(mensagens.registros[1].tipo, TipoMensagem::Informacao);
    EXPECT_EQ(mensagens.registros[1].texto,
              P("Com esse parâmetro marcado, o usuário poderá gerar relatórios de outras filiais nas seguintes rotinas:\r"
                "- Relatório de Vendas Por Produto Analítico\r- Relatório de Vendas Por Grupo\r"
                "- Relatório de Curva ABC de Produtos por Vendas\r- Relatório de Totalização de Vendas Por Horário."));
}

}  // namespace
