/*
 * Runs the updater window against a server object living in the test process. The fixture seeds a
 * newer version in the database, points the client at the server's port through an environment
 * variable and answers [STATUS] requests; tests then drive the window by emitting its client's
 * signals or by starting a whole check. They look at the widgets, the commands the server received
 * and the messages recorded. The port variable, the globals, the connections and the logged user
 * belong to the whole process, so TearDown puts them back.
 */
#include "app/atlcliente.h"
#include "app/atualizador.h"

#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "data/sessao.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"
#include "update/core/servidoratualizador.h"
#include "app/agendaratualizacaoview.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AtlClienteTest : public ::testing::Test {
protected:
    void SetUp() override {
        banco.executa(QStringLiteral(
            "INSERT INTO VERSOESCAB (USAATUALIZADORONLINE, NOMESERVIDOR, USUARIOSATUALIZAVERSAO) "
            "VALUES ('S', '127.0.0.1', 'JOAO');"
            "INSERT INTO VERSOESITEM (CODSISTEMA, VERSAO) VALUES ('0015', '2');"
            "INSERT INTO CADUSUA (USUARIO) VALUES ('JOAO')"));
        TMenuPrinConexoes::setCnVeltrax(banco.db());
        // PEDRO is not in USUARIOSATUALIZAVERSAO, so by default no update question comes up; tests
        // that need it switch to JOAO.
        UsuarioLogadoLogin.set(QStringLiteral("PEDRO"));
        qputenv("PELVANTORI_PORTAATUALIZADOR", QByteArray::number(servidor.porta()));
        // Default conversation: only [STATUS] gets an answer. A test that assigns its own handler
        // replaces this one whole.
        servidor.aoReceber = [this](const QString& comando) {
            if (comando == QLatin1String("[STATUS]")) servidor.envia(QStringLiteral("[STATUS]:0|"));
        };
    }
    void TearDown() override {
        // The variable would otherwise send later tests in this process to a port whose server is
        // gone.
        qunsetenv("PELVANTORI_PORTAATUALIZADOR");
        TMenuPrinConexoes::limpa();
        LimpaGlobais();
        TSessao::getInstancia().setUsuarioLogado(QStringLiteral("<ninguém>"));
    }
    template <class T>
    T* filho(QWidget* w, const char* nome) {
        return w->findChild<T*>(QString::fromLatin1(nome));
    }

    BancoTeste banco;
    ConexaoPrograma conexao{banco};
    ServidorAtualizador servidor;
    GravadorMensagens mensagens;
};

}  // namespace

TEST_F(AtlClienteTest, Componentes) {
    TAtlCliente janela;
    EXPECT_EQ(janela.windowTitle(), QStringLiteral("Atualizador"));
    EXPECT_EQ(janela.size(), QSize(343, 178));
    EXPECT_TRUE(janela.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(filho<QLabel>(&janela, "LbMensagem")->text(), QStringLiteral("Buscando atualizações."));
    // The window is not shown here, so isVisible would be false for any child; isHidden tells
    // whether the widget itself was hidden.
    EXPECT_TRUE(filho<QProgressBar>(&janela, "pgrsArquivo")->isHidden());
    EXPECT_TRUE(filho<QLabel>(&janela, "StaticTextLoading")->isHidden());
    EXPECT_FALSE(filho<QTimer>(&janela, "Timer1")->isActive());
    EXPECT_FALSE(filho<QTimer>(&janela, "Timer2")->isActive());
    EXPECT_TRUE(janela.findChild<QObject*>(QStringLiteral("Client")));
    EXPECT_EQ(janela.cliente()->StatusServidor, -1);
    EXPECT_FALSE(janela.cliente()->Aguardando || janela.cliente()->ErroAtualizacao || janela.cliente()->ErroSocket);
}

TEST_F(AtlClienteTest, ProgressoEIndicador) {
    TAtlCliente janela;
    janela.show();
    auto* gauge = filho<QProgressBar>(&janela, "pgrsArquivo");
    auto* indicador = filho<QLabel>(&janela, "StaticTextLoading");
    auto* timer1 = filho<QTimer>(&janela, "Timer1");
    // Emitting the client's own signal drives the window without any server traffic.
    emit janela.cliente()->progresso(40);
    EXPECT_TRUE(gauge->isVisible());
    EXPECT_EQ(gauge->value(), 40);
    emit janela.cliente()->progresso(100);
    EXPECT_FALSE(gauge->isVisible());

    emit janela.cliente()->indicador(true);
    EXPECT_TRUE(indicador->isVisible());
    EXPECT_TRUE(indicador->isEnabled());
    EXPECT_TRUE(timer1->isActive());
    // The ticks are called directly instead of waited for. Over 250 of them the text must stay
    // within 103 characters, so it cannot simply grow with each tick.
    for (int i = 0; i < 250; ++i) {
        janela.Timer1Timer();
        ASSERT_LE(indicador->text().size(), 103);
    }
    emit janela.cliente()->indicador(false);
    EXPECT_FALSE(timer1->isActive());
    EXPECT_TRUE(indicador->isVisible());  // greyed, not hidden
    EXPECT_FALSE(indicador->isEnabled());

    emit janela.cliente()->mensagemStatus(QStringLiteral("Realizando atualização de versão"));
    EXPECT_EQ(filho<QLabel>(&janela, "LbMensagem")->text(), QStringLiteral("Realizando atualização de versão"));
}

TEST_F(AtlClienteTest, NaSaidaBuscaEFechaComOk) {
    QWidget principal;
    FAtualizaNaSaida(&principal);
    EXPECT_TRUE(AtlCliente.isNull());  // freed after the check
    // The command may reach the server after the check has returned, so the test waits for it
    // before comparing the whole list.
    ASSERT_TRUE(EsperaAte([&] { return servidor.comandos.contains(QStringLiteral("[BUSCAR]")); }));
    EXPECT_EQ(servidor.comandos, (QStringList{"[STATUS]", "[BUSCAR]"}));
    EXPECT_TRUE(mensagens.registros.empty());
}

TEST_F(AtlClienteTest, ServidorInalcancavelFechaComCancelarSemMensagem) {
    // Listening on port 0 makes the system pick a free port; leaving the block closes the
    // listener, so a connection to that number finds nobody.
    quint16 fechada;
    {
        QTcpServer outro;
        outro.listen(QHostAddress::LocalHost, 0);
        fechada = outro.serverPort();
    }
    qputenv("PELVANTORI_PORTAATUALIZADOR", QByteArray::number(fechada));
    TAtlCliente janela;
    EXPECT_FALSE(janela.FVerificaAtualizador());
    EXPECT_TRUE(mensagens.registros.empty());
}

TEST_F(AtlClienteTest, RecusaAbreOAgendamento) {
    // Both places holding the user are set: the global decides about the update here, and the
    // scheduling dialog works with the session's user.
    UsuarioLogadoLogin.set(QStringLiteral("JOAO"));
    TSessao::getInstancia().setUsuarioLogado(QStringLiteral("JOAO"));
    // The scripted answer to the update question: no.
    mensagens.respostas = {false};
    bool dialogoVisto = false;
    QTimer vigia;
    // The dialog opens inside FVerificaAtualizador, before it returns, so a timer polling every 20
    // ms presses Cancel from within that call.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (frmAgendarAtualizacao && frmAgendarAtualizacao->isVisible()) {
            dialogoVisto = true;
            frmAgendarAtualizacao->findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
        }
    });
    vigia.start(20);
    TAtlCliente janela;
    // Refusing the update still counts as a completed check, unlike an unreachable server, which
    // gives false.
    EXPECT_TRUE(janela.FVerificaAtualizador());
    EXPECT_TRUE(dialogoVisto);
    EXPECT_EQ(mensagens.textos(), QStringList{"Existem novas versões disponiveis, atualizar agora?"});
    ASSERT_TRUE(EsperaAte([&] { return servidor.comandos.contains(QStringLiteral("[BUSCAR]")); }));
}

TEST_F(AtlClienteTest, AtualizacaoParaOsTimersDaJanelaPrincipalEReinicia) {
    UsuarioLogadoLogin.set(QStringLiteral("JOAO"));
    mensagens.respostas = {true};
    // Replaces the fixture's handler, so it has to answer [STATUS] as well before it reports
    // progress for [ATUALIZAR].
    servidor.aoReceber = [this](const QString& comando) {
        if (comando == QLatin1String("[STATUS]")) servidor.envia(QStringLiteral("[STATUS]:0|"));
        if (comando == QLatin1String("[ATUALIZAR]"))
            servidor.enviaEmPartes({QStringLiteral("[ATUALIZANDO]:3|"), QStringLiteral("[ATUALIZANDO]:7|")});
    };
    QWidget principal;
    auto* timer = new QTimer(&principal);
    // A minute is far longer than the test, so the timer is inactive at the end only if the update
    // stopped it.
    timer->start(60000);
    TAtlCliente janela(&principal);
    QList<bool> encerramentos;
    TAtualizadorCliente::Acoes acoes;
    // Stands in for ending the program, which would take the test process along, and notes each
    // restart flag; exactly one call with true is expected.
    acoes.encerraPrograma = [&](bool reiniciar) { encerramentos << reiniciar; };
    janela.defineAcoes(acoes);
    EXPECT_TRUE(janela.FVerificaAtualizador());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(encerramentos, QList<bool>{true});
    EXPECT_EQ(filho<QLabel>(&janela, "LbMensagem")->text(), QStringLiteral("Realizando atualização de base de dados"));
}

// After an update the program starts again only once it has ended (the new
// one met the database still open in this one): the updater's end of the
// program asks main() for the restart and starts nothing itself.
TEST_F(AtlClienteTest, ReinicioDepoisDaAtualizacaoFicaParaOFimDoPrograma) {
    TAtlCliente janela(nullptr);
    ASSERT_TRUE(janela.cliente()->acoes().encerraPrograma);
    // Checked before the call so that the true found afterwards can only come from it.
    EXPECT_FALSE(ReinicioPedidoAoSair());
    janela.cliente()->acoes().encerraPrograma(true);
    EXPECT_TRUE(ReinicioPedidoAoSair());
}
