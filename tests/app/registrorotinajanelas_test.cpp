// The windows of mail and update report their opening to the usage service,
// by their caption, as every window does.

#include "app/agendaratualizacaoview.h"
#include "app/atlcliente.h"
#include "data/conexoesmenu.h"
#include "data/parametrosbo.h"
#include "data/sessao.h"
#include "mail/ui/fenviaremail.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"
#include "widgets/registrorotina.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

TEST(RegistroRotinaJanelas, AberturaDasJanelasDeEmailEAtualizacao) {
    BancoTeste banco;
    banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO) VALUES ('JOAO');"
                                 "INSERT INTO VERSOESCAB (USAATUALIZADORONLINE) VALUES ('S');"
                                 "INSERT INTO PARACAD (ANOBASE) VALUES (50)"));
    ConexaoPrograma conexao{banco};
    TMenuPrinConexoes::setCnVeltrax(banco.db());
    TSessao::getInstancia().setUsuarioLogado(QStringLiteral("JOAO"));
    GravadorMensagens mensagens;
    QStringList rotinas;
    DefineRegistroRotina([&](const QString& r) { rotinas << r; });
    const auto fim = qScopeGuard([] {
        DefineRegistroRotina({});
        TMenuPrinConexoes::limpa();
        TSessao::getInstancia().setUsuarioLogado(QStringLiteral("<ninguém>"));
        TParametrosBO::DestroyInstancia();
    });

    struct Caso {
        const char* caption;
        std::function<QWidget*()> cria;
    } casos[] = {
        {"Formulário de Configuração e Envio de E-mails", [&] { return new TfEnviarEmail(banco.db()); }},
        {"Atualizador", [] { return new TAtlCliente(); }},
        {"Agendar atualização de versão", [] { return new TfrmAgendarAtualizacao(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caption);
        rotinas.clear();
        std::unique_ptr<QWidget> janela(c.cria());
        EXPECT_TRUE(rotinas.isEmpty());  // at showing, not at creation
        janela->show();
        EXPECT_EQ(rotinas, QStringList{QString::fromUtf8(c.caption)});
        janela->hide();
    }
}
