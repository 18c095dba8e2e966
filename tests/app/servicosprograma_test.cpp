#include "app/menuprin.h"
#include "app/servicosprograma.h"
#include "base/globais.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "platform/win1252.h"
#include "services/transmiteversao.h"
#include "signon/core/globaislogin.h"
#include "signon/ui/logintelasenha.h"
#include "signon/ui/telasenha.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The demo company logged in through the window with every service of the
// program around the login.
class ServicosProgramaTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFile demo(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/demo.sql"));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        banco.executa(QString::fromUtf8(demo.readAll()));
        QFile dir(QDir(banco.pasta()).filePath(QStringLiteral("Caminho.Dir")));
        ASSERT_TRUE(dir.open(QIODevice::WriteOnly));
        dir.write(platform::paraWin1252(banco.caminho() + QStringLiteral("\r\n")));
        TextoVersao.set(QStringLiteral("1.0.0"));
    }
    void TearDown() override {
        janela.reset();
        EXPECT_TRUE(AguardaRelatoriosVersao(30000));
        TTransmiteVersaoCliente::Instancia().Linha.Reinicia();
        TTransmiteIdBanco::Instancia().Linha.Reinicia();
        LimpaGlobais();
        LimpaGlobaisLogin();
        TabelaAcessos::limpa();
        TParametrosBO::DestroyInstancia();
    }
    int contagem(const char* sql) {
        QSqlQuery q(banco.db());
        q.exec(QString::fromLatin1(sql));
        q.next();
        return q.value(0).toInt();
    }

    GravadorMensagens mensagens;
    BancoTeste banco;
    ConexaoPrograma programa{banco};
    std::unique_ptr<TMenuPrin> janela;
};

}  // namespace

TEST_F(ServicosProgramaTest, LoginDaDemoComTodosOsServicos) {
    janela = std::make_unique<TMenuPrin>(std::make_unique<TLoginTelaSenha>(ServicosLoginPrograma()),
                                         QStringList{QStringLiteral("Pelvantori")});
    ASSERT_TRUE(janela->criadaComSucesso());
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(TelaSenha);
        TelaSenha->Timer1Timer();
        QTest::keyClicks(TelaSenha->Usuario(), QStringLiteral("demo"));
        TelaSenha->Senha()->setText(QStringLiteral("123"));
        // DEMO may enter either branch: the first.
        TelaSenha->findChild<QLineEdit*>(QStringLiteral("CodEmpresa"))->setText(QStringLiteral("01"));
        TelaSenha->BtOkClick();
        if (TelaSenha->isVisible()) TelaSenha->defineFinalizador([] {}), TelaSenha->PFinalizaSistema();
    });
    janela->FormActivate();
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("DEMO"));
    // The favourites menu first; the identity and the version recorded.
    EXPECT_EQ(janela->menuBar()->actions().value(0)->text(), QStringLiteral("M&eu Menu"));
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM ID_BANCODADOS WHERE CODCLIENTE = '00004321'"), 1);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM VERSAO_SISTEMA WHERE VERSAO = '1.0.0' AND SISTEMA = 'STG'"),
              contagem("SELECT COUNT(*) FROM VERSAO_SISTEMA"));
    // No service address in PARALOGIN: no report started.
    EXPECT_FALSE(TTransmiteIdBanco::Instancia().Linha.Iniciada());
}
