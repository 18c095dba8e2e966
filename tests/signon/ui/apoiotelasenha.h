/*
 * Prepares the state a login reads, drives the window through its own handlers and clears that
 * state afterwards. SetUp fills the database, sets the module code and builds the main window;
 * tela() creates the login window on demand, abre() shows it, digita() fills it, and entra()
 * chains these and judges the outcome. The connection, globals, rights table and parameters are
 * shared by the whole process, which is why TearDown has to reset each of them.
 */
#pragma once
// What the login window's tests share: a database with branches, users and
// rights, a main window with the module's menu, and the login window on it,
// whose ending of the program is only counted.

#include "base/criptografia.h"
#include "base/globais.h"
#include "base/logarquivo.h"
#include "data/conexoesmenu.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "data/tratamentooffline.h"
#include "signon/core/globaislogin.h"
#include "signon/core/verificacaofirebird.h"
#include "signon/ui/menudireitos.h"
#include "signon/ui/telasenha.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

// The main window as the login sees it: the module's menu (with a window
// list that rights leave alone) and the button "Troca usuário/empresa".
class JanelaPrincipalTeste : public QMainWindow {
public:
    JanelaPrincipalTeste() {
        setWindowTitle(QStringLiteral("Veltrax / Sintegra - v.29.06da0(QZ)"));
        QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
        arquivo->setObjectName(QStringLiteral("Arquivo1"));
        // Each row is object name, caption and hint. In upper case the names are the OPCAOMENU
        // values of the rights rows in TelaSenhaBase: "cadusu" answers to 'CADUSU'.
        const char* const itens[][3] = {
            {"Sintegra", "Gerar &Sintegra", "FGeraSintegra"},
            {"DadosZ", "&Dados da Redução Z", "FDadRedZ"},
            {"cadusu", "Cadastro de Usuários", "CadUsuarios"},
            {"N1", "-", ""},
            {"ChatWeb", "Chat", "Clique aqui para acionar o suporte via chat"},
            {"INFVER", "O que tem de novo no Veltrax", "Clique aqui para acessar o informativo de versão"},
            {"N2", "-", ""},
            {"Sair1", "Sai&r", "Exit"},
        };
        for (const auto& i : itens) adiciona(arquivo, i[0], i[1], i[2]);
        QAction* lista = arquivo->addSeparator();
        lista->setObjectName(QStringLiteral("ListaJanelas"));
        // The separator and the window entry below both carry the mark; habilitados() leaves out
        // whatever has it.
        lista->setProperty(PropriedadeListaJanelas, true);
        QAction* janela = arquivo->addAction(QStringLiteral("&1 Gerar Sintegra"));
        janela->setProperty(PropriedadeListaJanelas, true);
        janela->setObjectName(QStringLiteral("JanelaAberta"));
        auto* botao = new QToolButton(this);
        botao->setObjectName(QStringLiteral("btSenhaIni"));
        // Starts disabled, so finding it enabled later shows that code run after this constructor
        // did it.
        botao->setEnabled(false);
    }
    QAction* adiciona(QMenu* menu, const char* nome, const char* texto, const char* dica) {
        // A caption of "-" gives a separator, which is still named and hinted, so item() finds N1
        // and N2 as well.
        QAction* a = QString::fromUtf8(texto) == QLatin1String("-") ? menu->addSeparator()
                                                                    : menu->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromUtf8(nome));
        a->setProperty("Hint", QString::fromUtf8(dica));
        return a;
    }
    QAction* item(const char* nome) const { return findChild<QAction*>(QString::fromUtf8(nome)); }
    // Reads only the first entry of the menu bar, which must have a menu; anything inserted ahead
    // of "&Arquivo" would be listed in its place. Separators are enabled actions by default, so N1
    // and N2 appear in the result too, in menu order.
    QStringList habilitados() const {
        QStringList r;
        for (QAction* a : menuBar()->actions()[0]->menu()->actions())
            if (a->isEnabled() && !a->property(PropriedadeListaJanelas).toBool()) r << a->objectName();
        return r;
    }
};

// Reports the version it was given, so a test of the version check does not depend on the client
// library installed.
class VersaoLocalFixa : public IVersaoFirebirdLocal {
public:
    explicit VersaoLocalFixa(QString v) : m_v(std::move(v)) {}
    QString Versao() const override { return m_v; }

private:
    QString m_v;
};

class TelaSenhaBase : public ::testing::Test {
protected:
    void SetUp() override {
        const QString s = CodificaSenha(QStringLiteral("S3NHA"), 8);
        // Each user covers one situation: BIA is inactive, CIDA is tied to branch 02 with
        // PODEMEXERDATA 'N', GIL stores a different password text, DUDA has a module-wide row and
        // EDU one row per option with levels 2, 0 and 1. Branch 02 lacks CGC, address and city,
        // while 03 is complete but not active. The single arg() fills every %1.
        banco.executa(QStringLiteral(
            "INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (1, 'Ferragens Teste', 'FT Relatórios');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO, CGC, ENDERECO, CODCIDADE, FILIALATIVA) "
            "  VALUES ('01', 'Matriz', 'SP', '11222333000181', 'Rua A, 1', '3550308', 'S');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO, FILIALATIVA) VALUES ('02', 'Filial Nova', 'RJ', 'S');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO, CGC, ENDERECO, CODCIDADE, FILIALATIVA) "
            "  VALUES ('03', 'Fechada', 'MG', '1', 'Rua B', '1', 'N');"
            "INSERT INTO PARACAD (ANOBASE) VALUES (50);"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, PODEMEXERDATA, TEMPOOCIOSO) VALUES ('ANA', '%1', 'S', 'S', 5);"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('BIA', '%1', 'N');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, PODEMEXERDATA, CODEMPRESA) VALUES ('CIDA', '%1', 'S', 'N', '02');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('GIL', '051050A49', 'S');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('ADMIN', '%1', 'S');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, ALFA) VALUES ('CAIO', '%1', 'S', '86413');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('DUDA', '%1', 'S');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('EDU', '%1', 'S');"
            "INSERT INTO ACESSOMODULO (USUARIO, SISTEMAC, TIPOACESSO) VALUES ('DUDA', 'STG', 1);"
            "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('EDU', 'STG', 'SINTEGRA', '2');"
            "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('EDU', 'STG', 'DADOSZ', '0');"
            "INSERT INTO ACESSOS (USUARIO, SISTEMAC, OPCAOMENU, NIVELACESS) VALUES ('EDU', 'STG', 'CADUSU', '1');"
            "INSERT INTO SENHAINSTALACAO (CODEMPRESA, CODCLIENTE) VALUES ('01', '12345678')")
                          .arg(s));
        TMenuPrinConexoes::setCnVeltrax(banco.db());
        // Must equal the SISTEMAC of the rights rows above, or those of DUDA and EDU would belong
        // to another module.
        CodigoSistemaAtual.set(QStringLiteral("STG"));
        principal = std::make_unique<JanelaPrincipalTeste>();
    }
    void TearDown() override {
        // The windows go first, while the connection and the globals they may use are still in
        // place.
        principal.reset();
        TLogArquivo::aguardaGravacao();
        TMenuPrinConexoes::limpa();
        LimpaGlobais();
        LimpaGlobaisLogin();
        TabelaAcessos::limpa();
        TParametrosBO::DestroyInstancia();
        TTratamentoOffline::setRestricaoOffline(false);
        // Each test has a database of its own, so a catalogue cached from this one must not answer
        // for the next.
        LimpaCacheCatalogo();
    }

    // The login window (created on first call) on the main window.
    TTelaSenha& tela(TServicosLogin servicos = {}, std::shared_ptr<IVersaoFirebirdLocal> versao = {}) {
        // The arguments count only on the call that creates the window; later ones return the
        // existing window and ignore them. A test with its own services or version must therefore
        // call tela(...) before abre(), campo() or entra(), which create it with the defaults.
        if (!t) {
            t = new TTelaSenha(principal.get(), std::move(servicos), std::move(versao));
            t->defineFinalizador([this] { ++finalizacoes; });
        }
        return *t;
    }
    // Shows it as for a login: its activation and its timer.
    void abre() {
        // Zero is QDialog::Rejected, so an Accepted left by an earlier login cannot pass for a new
        // one.
        tela().setResult(0);
        tela().show();
        QCoreApplication::processEvents();
        // The timer's handler is called directly, after the show events were delivered, so the
        // test need not wait for the interval.
        tela().Timer1Timer();
    }
    // Gives null for an unknown object name, and digita() uses the result unchecked.
    QLineEdit* campo(const char* nome) { return tela().findChild<QLineEdit*>(QString::fromLatin1(nome)); }
    void digita(const QString& usuario, const QString& senha, const QString& filial = QStringLiteral("01")) {
        campo("Usuario")->setText(usuario);
        campo("Senha")->setText(senha);
        // The branch is typed only where a user could type it, judged after user and password are
        // set, since those may change the field. isHidden() tells whether the field itself was
        // hidden, even while the window is not on screen.
        if (campo("CodEmpresa")->isEnabled() && !campo("CodEmpresa")->isHidden()) campo("CodEmpresa")->setText(filial);
    }
    // Shows the window, types and clicks "&Ok"; true when the user got in.
    bool entra(const QString& usuario, const QString& senha, const QString& filial = QStringLiteral("01")) {
        // A window still open from a refused attempt is kept as it is, so attempts can follow one
        // another in the same session.
        if (!tela().isVisible()) abre();
        digita(usuario, senha, filial);
        tela().BtOkClick();
        // All three must hold: window closed, result Accepted, global set to this user. The
        // comparison is exact, so the name has to be passed as the login stores it.
        return !tela().isVisible() && tela().result() == QDialog::Accepted && UsuarioLogadoLogin.get() == usuario;
    }

    GravadorMensagens mensagens;
    BancoTeste banco;
    // Built from banco, so it must stay declared after it.
    ConexaoPrograma programa{banco};
    std::unique_ptr<JanelaPrincipalTeste> principal;
    // Becomes null by itself when the window is destroyed, so tela() never returns a dead one.
    QPointer<TTelaSenha> t;
    int finalizacoes = 0;
};
