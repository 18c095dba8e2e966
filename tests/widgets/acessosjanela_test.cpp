/*
 * Checks the access level a window gets and the warning given when the internet cannot be reached.
 * The level tests put rows in a static table keyed by form name, give widgets those names and ask
 * for the level. The answer also depends on the logged login and the offline restriction, and
 * asking can disable the buttons of an MDI child. Both level tests register a local MDI area in a
 * static holder and must clear it before that area is destroyed.
 */
#include "base/globais.h"
#include "data/funcoesbd.h"
#include "data/tratamentooffline.h"
#include "support/gravadormensagens.h"
#include "support/sessaoteste.h"
#include "widgets/acessosjanela.h"
#include "widgets/areamdi.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

using Sessao = SessaoTeste;

}  // namespace

TEST(AcessosJanela, NiveisDeAcesso) {
    Sessao sessao(QStringLiteral("JOAO"));
    TabelaAcessos::limpa();
    TabelaAcessos::adiciona(QStringLiteral("fGeraSintegra"), QStringLiteral("3"));
    TabelaAcessos::adiciona(QStringLiteral("FPDVNFISC"), QStringLiteral("3"));
    TabelaAcessos::adiciona(QStringLiteral("FCONSULTA"), QStringLiteral("1"));

    QMdiArea area;
    area.show();
    TAreaMdi::setAreaMdi(&area);
    auto* gera = new QWidget;
    gera->setObjectName(QStringLiteral("fGeraSintegra"));
    new QPushButton(gera);
    area.addSubWindow(gera)->show();
    auto* semAcesso = new QWidget;
    semAcesso->setObjectName(QStringLiteral("FNaoListado"));
    auto* botao = new QPushButton(semAcesso);
    area.addSubWindow(semAcesso)->show();
    QDialog dialogo;
    dialogo.setObjectName(QStringLiteral("FOutroDialogo"));
    auto* botaoDialogo = new QPushButton(&dialogo);
    auto* pdv = new QWidget;
    pdv->setObjectName(QStringLiteral("FPDVNFISC"));
    area.addSubWindow(pdv);

    // The row was added as fGeraSintegra, so finding it in lower case shows that the lookup
    // ignores case.
    EXPECT_EQ(getNivelForm(QStringLiteral("fgerasintegra")), QStringLiteral("3"));
    EXPECT_EQ(NivelAcesso(gera), QStringLiteral("3"));
    // FNaoListado has no row, so its level is 0, and this same call disables the button checked
    // next.
    EXPECT_EQ(NivelAcesso(semAcesso), QStringLiteral("0"));
    EXPECT_FALSE(botao->isEnabled());              // an MDI child without access
    EXPECT_EQ(NivelAcesso(&dialogo), QStringLiteral("0"));
    EXPECT_TRUE(botaoDialogo->isEnabled());        // not an MDI child: nothing disabled

    TTratamentoOffline::setRestricaoOffline(true);
    EXPECT_EQ(NivelAcesso(gera), QStringLiteral("1"));
    EXPECT_EQ(NivelAcesso(pdv), QStringLiteral("3"));  // the one form the restriction spares

    struct Caso { const char* login; bool restrito; const char* nivel; };
    // The window asked about has no row and gave 0 for JOAO, so the 3 comes from the login alone;
    // the restriction lowers these logins to 1 as well.
    const Caso mestres[] = {{"ADMIN", false, "3"}, {"MESTRE", false, "3"}, {"MESTRE", true, "1"}, {"ADMIN", true, "1"}};
    for (const Caso& c : mestres) {
        UsuarioLogadoLogin.set(QString::fromUtf8(c.login));
        TTratamentoOffline::setRestricaoOffline(c.restrito);
        EXPECT_EQ(NivelAcesso(semAcesso), QString::fromUtf8(c.nivel)) << c.login << c.restrito;
    }
    TAreaMdi::setAreaMdi(nullptr);
}

// Without an argument the level is that of the active MDI child, whose name FAtiva matches the row
// FATIVA.
TEST(AcessosJanela, NivelAcessoSemFormUsaAFilhaAtiva) {
    Sessao sessao(QStringLiteral("JOAO"));
    TabelaAcessos::adiciona(QStringLiteral("FATIVA"), QStringLiteral("2"));
    QMdiArea area;
    area.show();
    TAreaMdi::setAreaMdi(&area);
    auto* ativa = new QWidget;
    ativa->setObjectName(QStringLiteral("FAtiva"));
    QMdiSubWindow* sub = area.addSubWindow(ativa);
    sub->show();
    area.setActiveSubWindow(sub);
    EXPECT_EQ(NivelAcesso(), QStringLiteral("2"));
    TAreaMdi::setAreaMdi(nullptr);
}

TEST(AcessosJanela, VerificaInternetAvisa) {
    GravadorMensagens msgs;
    // Listening without a port number makes the system pick a free one. Once the server is closed
    // nothing listens there, so the check fails without depending on a real network.
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    const quint16 porta = servidor.serverPort();
    servidor.close();
    qputenv("PELVANTORI_HOSTINTERNET", QByteArray("127.0.0.1:") + QByteArray::number(porta));
    EXPECT_FALSE(VerificaInternet(false));
    EXPECT_TRUE(msgs.registros.empty());
    EXPECT_FALSE(VerificaInternet(true));
    ASSERT_EQ(msgs.registros.size(), 1u);
    EXPECT_EQ(msgs.registros[0].tipo, TipoMensagem::Alerta);
    EXPECT_TRUE(msgs.registros[0].texto.startsWith(QStringLiteral("Não foi encontrada conexão com a internet!           \r")));
    // The variable belongs to the whole process, so later tests would otherwise inherit the closed
    // port.
    qunsetenv("PELVANTORI_HOSTINTERNET");
}
