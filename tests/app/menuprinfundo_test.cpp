// The main window's background picture and its popup menu, and the usage
// report that opening a window posts.
#include "app/imagemfundo.h"
#include "app/imagemtela.h"
#include "app/menuprin.h"
#include "base/globais.h"
#include "data/funcoesbd.h"
#include "data/sessao.h"
#include "platform/win1252.h"
#include "services/threaddataanalyticsrest.h"
#include "sintegra/ui/fgerasintegra.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"
#include "support/servidorhttpteste.h"
#include "widgets/registrorotina.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Logs ANA in at branch 01, as a login would leave the program-wide values.
struct LoginAna : ILoginPrograma {
    bool loginAutomatico(const TColParametros&, QWidget*) override { return entra(); }
    bool loginJanela(QWidget*) override { return entra(); }
    static bool entra() {
        UsuarioLogadoLogin.set(QStringLiteral("ANA"));
        CodEmpresaLogada.set(QStringLiteral("01"));
        return true;
    }
};

QByteArray jpeg(QColor cor, int largura, int altura) {
    QImage img(largura, altura, QImage::Format_RGB32);
    img.fill(cor);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG");
    return b;
}

class MenuPrinFundoTest : public ::testing::Test {
protected:
    void SetUp() override {
        banco.executa(QStringLiteral("INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (1, 'Empresa', 'Empresa');"
                                     "INSERT INTO PARACAD (ANOBASE) VALUES (50);"
                                     "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC) VALUES ('01', 'Loja', '12345678000195')"));
        QFile f(QDir(banco.pasta()).filePath(QStringLiteral("Caminho.Dir")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(platform::paraWin1252(banco.caminho() + QStringLiteral("\r\n")));
    }
    void TearDown() override {
        EXPECT_TRUE(TThreadDataAnalyticsRest::AguardaTermino(30000));
        DefineRegistroRotina(nullptr);
        TSessao::get().setFilialLogada(QStringLiteral("ZZ"));
        LimpaCacheCatalogo(banco.db());
        LimpaGlobais();
    }
    void insere(const char* usuario, const QByteArray& imagem) {
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("INSERT INTO IMAGEMFUNDO (USUARIO, CODEMPRESA, IMAGEM) VALUES (?, '01', ?)"));
        q.addBindValue(QString::fromLatin1(usuario));
        q.addBindValue(imagem);
        ASSERT_TRUE(q.exec());
    }
    QStringList usuariosNoBanco() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT USUARIO FROM IMAGEMFUNDO ORDER BY USUARIO"));
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    }
    std::unique_ptr<TMenuPrin> cria() {
        auto janela = std::make_unique<TMenuPrin>(std::make_unique<LoginAna>(), QStringList{QStringLiteral("Pelvantori")});
        EXPECT_TRUE(janela->criadaComSucesso()) << mensagens.textos().join('|').toStdString();
        return janela;
    }
    QAction* acao(TMenuPrin& j, const char* nome) { return j.findChild<QAction*>(QString::fromLatin1(nome)); }

    BancoTeste banco;
    ConexaoPrograma conexao{banco};
    GravadorMensagens mensagens;
};

}  // namespace

TEST_F(MenuPrinFundoTest, MenuDaImagemGravaAmpliaELimpa) {
    insere("ALL", jpeg(Qt::blue, 64, 48));
    auto janela = cria();
    QMenu* popup = janela->findChild<QMenu*>(QStringLiteral("PImagem"));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->actions().size(), 3);
    EXPECT_EQ(popup->actions()[0]->objectName(), "GravaImagem");
    EXPECT_EQ(popup->actions()[0]->text(), "Gravar Imagem no fundo de tela");
    EXPECT_EQ(popup->actions()[1]->text(), "&Limpar Imagem do fundo de tela");
    EXPECT_EQ(popup->actions()[2]->text(), "Ampliar Imagem");
    EXPECT_EQ(static_cast<TAreaMdiFundo*>(janela->areaMdi())->menuFundo(), popup);
    EXPECT_EQ(janela->AbreImagem().Filter, "Imagens(JPEG, BMP)|*.bmp;*.jpg;*.jpeg");

    // Before the login nothing is stored for the window: the default picture, items off.
    EXPECT_FALSE(acao(*janela, "LimpaImagem")->isEnabled());
    EXPECT_TRUE(janela->Image()->Picture().isNull());

    janela->FormActivate();  // logs in, then loads the picture of "ALL"
    EXPECT_EQ(janela->Image()->Picture().size(), QSize(64, 48));
    EXPECT_TRUE(acao(*janela, "LimpaImagem")->isEnabled());
    EXPECT_TRUE(acao(*janela, "Ampliar1")->isEnabled());
    EXPECT_FALSE(janela->Image()->Proportional());
    EXPECT_FALSE(janela->Image()->Stretch());

    acao(*janela, "Ampliar1")->trigger();
    EXPECT_TRUE(acao(*janela, "Ampliar1")->isChecked());
    EXPECT_TRUE(janela->Image()->Stretch());
    acao(*janela, "Ampliar1")->trigger();
    EXPECT_FALSE(acao(*janela, "Ampliar1")->isChecked());
    EXPECT_FALSE(janela->Image()->Stretch());

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("minha.jpg"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg(Qt::red, 32, 16));
    f.close();
    janela->AbreImagem().Escolhe = [&](QWidget*, const QString&) { return arquivo; };
    acao(*janela, "GravaImagem")->trigger();
    EXPECT_EQ(usuariosNoBanco(), (QStringList{"ALL", "ANA"}));
    EXPECT_EQ(janela->Image()->Picture().size(), QSize(32, 16));
    janela->FormActivate();  // the next activation shows her own picture
    EXPECT_EQ(janela->Image()->Picture().size(), QSize(32, 16));

    acao(*janela, "LimpaImagem")->trigger();
    EXPECT_EQ(usuariosNoBanco(), QStringList{"ALL"});
    EXPECT_TRUE(janela->Image()->Picture().isNull());
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join('|').toStdString();
}

TEST_F(MenuPrinFundoTest, ImagemGravadaIlegivelAvisaUmaVez) {
    insere("ANA", QByteArray("lixo"));
    auto janela = cria();
    janela->FormActivate();
    janela->FormActivate();
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Alerta);
}

TEST_F(MenuPrinFundoTest, AbrirJanelasPostaORelatorioDeUso) {
    ServidorHttpTeste servidor;
    UrlDataAnalytics.set(servidor.url(QStringLiteral("/uso")));
    TokenDataAnalytics.set(QStringLiteral("tk"));
    DefineRegistroRotina(&TThreadDataAnalyticsRest::RegistraRotina);  // as the program's start-up does
    TSessao::get().setFilialLogada(QStringLiteral("01"));

    TFGeraSintegra geracao(banco.db(), banco.db(), QStringLiteral("01"));
    geracao.show();
    ASSERT_TRUE(servidor.aguardaRequisicoes(1));
    auto janela = cria();
    janela->show();
    ASSERT_TRUE(servidor.aguardaRequisicoes(2));
    ASSERT_TRUE(TThreadDataAnalyticsRest::AguardaTermino(30000));

    QStringList rotinas;
    for (const auto& r : servidor.requisicoes()) {
        EXPECT_EQ(QString::fromLatin1(r.alvo), "/uso/rotina");
        EXPECT_EQ(QString::fromLatin1(r.cabecalho("Authorization")), "Bearer tk");
        const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
        EXPECT_EQ(o.value("cnpj").toString(), "12.345.678/0001-95");
        rotinas << o.value("rotina").toString();
    }
    EXPECT_EQ(rotinas, (QStringList{geracao.windowTitle(), janela->windowTitle()}));
    EXPECT_EQ(rotinas.first(), "Gerador Sintegra");
}
