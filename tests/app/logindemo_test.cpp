#include "app/menuprin.h"
#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "data/sessao.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"
#include "signon/core/globaislogin.h"
#include "signon/ui/logintelasenha.h"
#include "signon/ui/telasenha.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// The demo company of the README's run command, with the real login.
class LoginDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile demo(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        banco.executa(QString::fromUtf8(demo.readAll()));
        QFile dir(QDir(banco.pasta()).filePath(QStringLiteral("Caminho.Dir")));
        ASSERT_TRUE(dir.open(QIODevice::WriteOnly));
        dir.write(platform::paraWin1252(banco.caminho() + QStringLiteral("\r\n")));
    }
    void TearDown() override {
        janela.reset();
        LimpaGlobais();
        LimpaGlobaisLogin();
        TabelaAcessos::limpa();
        TParametrosBO::DestroyInstancia();
    }
    void cria(const QStringList& argumentos) {
        janela = std::make_unique<TMenuPrin>(std::make_unique<TLoginTelaSenha>(), argumentos);
        ASSERT_TRUE(janela->criadaComSucesso()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    }
    void confereLogado() {
        EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("DEMO"));
        EXPECT_EQ(CodEmpresaLogada.get(), QStringLiteral("01"));
        EXPECT_EQ(TSessao::getInstancia().getFilialLogada()->Codempresa(), QStringLiteral("01"));
        EXPECT_TRUE(janela->findChild<QAction*>(QStringLiteral("Sintegra"))->isEnabled());
        EXPECT_TRUE(janela->findChild<QToolBar*>(QStringLiteral("ToolBar1"))
                        ->findChild<QAction*>(QStringLiteral("SBSintegra"))->isEnabled());
        EXPECT_EQ(janela->findChild<QLabel*>(QStringLiteral("Painel1"))->text(), QStringLiteral("DEMO"));
        EXPECT_TRUE(TelaSenha && !TelaSenha->isVisible());
    }

    GravadorMensagens mensagens;
    BancoTeste banco;
    ConexaoPrograma programa{banco};
    std::unique_ptr<TMenuPrin> janela;
};

}  // namespace

TEST_F(LoginDemoTest, SemPassagemAJanelaEntraComOUsuarioDemo) {
    cria({QStringLiteral("Pelvantori")});
    bool janelaMostrada = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(TelaSenha);
        janelaMostrada = TelaSenha->isVisible();
        TelaSenha->Timer1Timer();
        QTest::keyClicks(TelaSenha->Usuario(), QStringLiteral("demo"));
        TelaSenha->Senha()->setText(QStringLiteral("123"));
        // DEMO may enter either branch: the first.
        TelaSenha->findChild<QLineEdit*>(QStringLiteral("CodEmpresa"))->setText(QStringLiteral("01"));
        TelaSenha->BtOkClick();
        if (TelaSenha->isVisible()) TelaSenha->defineFinalizador([] {}), TelaSenha->PFinalizaSistema();
    });
    janela->FormActivate();
    EXPECT_TRUE(janelaMostrada);
    confereLogado();
}

TEST_F(LoginDemoTest, PelaPassagemDoMenuEntraSemJanela) {
    const QString data = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    cria({QStringLiteral("Pelvantori"),
          TParametrosMenu::montaParametro({QStringLiteral("DEMO"), QStringLiteral("123"), QStringLiteral("01"), data})});
    janela->FormActivate();
    confereLogado();
    EXPECT_EQ(DataMovimentoTexto.get(), data);
}

// An invalid cipher setting met by the hand-over does not escape the main
// window's activation: it is shown, and the program ends.
TEST_F(LoginDemoTest, CifraInvalidaNaPassagemNaoEscapaDaAtivacao) {
    const QString data = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    cria({QStringLiteral("Pelvantori"),
          TParametrosMenu::montaParametro({QStringLiteral("DEMO"), QStringLiteral("123"), QStringLiteral("01"), data})});
    qputenv("PELVANTORI_MODULOESTADO", "0");
    const auto volta = qScopeGuard([] { qunsetenv("PELVANTORI_MODULOESTADO"); });
    EXPECT_NO_THROW(janela->FormActivate());
    EXPECT_EQ(mensagens.textos(),
              QStringList{QStringLiteral("Não foi possível entrar no sistema.\rMotivo: A configuração ModuloEstado é "
                                         "inválida: deve ser um número inteiro entre 1 e 65536.")});
    EXPECT_TRUE(UsuarioLogadoLogin.get().isEmpty());
    // The ending asked of the event loop runs here and is done with.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}
