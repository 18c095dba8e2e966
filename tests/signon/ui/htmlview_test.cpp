#include "base/globais.h"
#include "data/sessao.h"
#include "signon/ui/htmlview.h"
#include "signon/ui/liberacaosupervisor.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"
#include "widgets/registrorotina.h"

#include <QCheckBox>
#include <QSqlQuery>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

// Googletest finds this through the argument's own namespace, so it stays outside the anonymous
// one. The quotes make an empty string visible in a failure.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

const QString kTitulo = QStringLiteral("NT2019.001 - Código de Benefício Fiscal na NF-e e na NFC-e");

class AvisoHtmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO, ATIVO) VALUES ('ANA', 'S');"
                                     "INSERT INTO CADUSUA (USUARIO, ATIVO) VALUES ('ADMIN', 'S')"));
        CodigoSistemaAtual.set(QStringLiteral("STG"));
        TSessao::getInstancia().setSistema(QStringLiteral("STG"));
    }
    void TearDown() override {
        // The tests install lambdas that hold references to their locals; an empty function
        // replaces them before a later test could call one.
        DefineLiberacaoSupervisor({});
        DefineRegistroRotina({});
        LimpaGlobais();
    }
    void loga(const char* usuario) { TSessao::getInstancia().setUsuarioLogado(QString::fromLatin1(usuario)); }
    // Gives one "NOMETAB|CHAVE|USUARIO|OBSERVACAO" string per row. A failed query also yields an
    // empty list, so emptiness alone does not prove that the table could be read. The query sets
    // no order, which is enough while a test expects at most one row.
    QStringList registros() {
        QStringList r;
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT NOMETAB, CHAVE, USUARIO, OBSERVACAO FROM MOVLOG"));
        while (q.next())
            r << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()}.join(
                     QLatin1Char('|'));
        return r;
    }

    GravadorMensagens mensagens;
    BancoTeste banco;
    // Built from banco, so it must be declared after it; destruction then runs in the reverse
    // order.
    ConexaoPrograma programa{banco};
};

}  // namespace

TEST_F(AvisoHtmlTest, PaginaDosRecursosComALegendaDoTitulo) {
    TfHTMLView janela;
    EXPECT_TRUE(janela.windowTitle().isEmpty());
    ASSERT_TRUE(janela.Navega(TfHTMLView::EnderecoRecurso(QStringLiteral("CODIGOBENEFICIO"))));
    EXPECT_EQ(janela.windowTitle(), kTitulo);
    EXPECT_TRUE(janela.WebBrowser1()->toPlainText().contains(QStringLiteral("cBenef")));
    EXPECT_EQ(janela.chkCiencia()->text(),
              QStringLiteral("Confirmo que estou ciente das informações e não quero que seja apresentada novamente"));
    // An unknown resource is a plain false from Navega but an exception from Exibe, which must
    // also leave no current dialog behind.
    EXPECT_FALSE(janela.Navega(TfHTMLView::EnderecoRecurso(QStringLiteral("NAOEXISTE"))));
    EXPECT_THROW(TfHTMLView::Exibe(QStringLiteral("NAOEXISTE"), true, true), std::exception);
    EXPECT_TRUE(fHTMLView.isNull());
}

TEST_F(AvisoHtmlTest, CienciaPelaLiberacaoDoSupervisor) {
    // The release function may be absent (liberaInstalado false) or may answer with libera and
    // autorizante. Closing and logging are separate outcomes: a release by ADMIN closes the dialog
    // without a row, while one by GERENTE closes it and writes one.
    const struct {
        const char* caso;
        const char* logado;
        bool marca;
        bool liberaInstalado;
        bool libera;
        const char* autorizante;
        bool fecha;
        bool registra;
    } casos[] = {
        {"caixa desmarcada", "ANA", false, true, true, "GERENTE", true, false},
        {"logado ADMIN", "ADMIN", true, true, true, "GERENTE", true, false},
        {"liberação recusada", "ANA", true, true, false, "", false, false},
        {"sem janela de liberação", "ANA", true, false, false, "", false, false},
        {"liberado por ADMIN", "ANA", true, true, true, "ADMIN", true, false},
        {"liberado por GERENTE", "ANA", true, true, true, "GERENTE", true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // All cases share one database, so a row from an earlier case would spoil the next check.
        banco.executa(QStringLiteral("DELETE FROM MOVLOG"));
        loga(c.logado);
        int pedidos = 0;
        if (c.liberaInstalado)
            DefineLiberacaoSupervisor([&](QWidget*) {
                ++pedidos;
                return TLiberacaoSupervisor{c.libera, QString::fromLatin1(c.autorizante)};
            });
        else
            DefineLiberacaoSupervisor({});
        TfHTMLView janela;
        janela.ExigeLiberacao = true;
        ASSERT_TRUE(janela.Navega(TfHTMLView::EnderecoRecurso(QStringLiteral("CODIGOBENEFICIO"))));
        janela.show();
        janela.chkCiencia()->setChecked(c.marca);
        janela.btnOkClick();
        EXPECT_EQ(janela.result() == QDialog::Accepted, c.fecha);
        EXPECT_EQ(janela.isVisible(), !c.fecha);
        // The release is requested once only if the box is ticked, the user is not ADMIN and a
        // function is installed; a refusal still counts as one request.
        EXPECT_EQ(pedidos, c.marca && qstrcmp(c.logado, "ADMIN") != 0 && c.liberaInstalado ? 1 : 0);
        if (c.registra) {
            // The USUARIO column holds the logged user, ANA; the authoriser, GERENTE, appears only
            // in the text.
            EXPECT_EQ(registros(), QStringList{QStringLiteral("NT2019001|X|ANA|Registrado ciência de informação para ") +
                                               kTitulo +
                                               QStringLiteral(" através do login de usuário: ANA e liberação do usuário: GERENTE")});
        } else {
            EXPECT_TRUE(registros().isEmpty());
        }
        janela.hide();
    }
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
}

TEST_F(AvisoHtmlTest, EscFechaSemRegistrarERelataAAberturaPelaLegenda) {
    loga("ANA");
    QStringList rotinas;
    DefineRegistroRotina([&](const QString& r) { rotinas << r; });
    DefineLiberacaoSupervisor([](QWidget*) { return TLiberacaoSupervisor{true, QStringLiteral("GERENTE")}; });
    bool visto = false;
    // Queued before Exibe because that call returns only once the dialog closes; the timer fires
    // inside its event loop. A failed ASSERT here leaves just the lambda, and visto then stays
    // false.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(fHTMLView);
        visto = fHTMLView->isVisible() && fHTMLView->chkCiencia()->isVisible();
        // With the box ticked and a release ready to be granted, an empty log shows that Escape
        // skips the confirmation altogether.
        fHTMLView->chkCiencia()->setChecked(true);
        QTest::keyClick(fHTMLView, Qt::Key_Escape);
    });
    TfHTMLView::Exibe(QStringLiteral("CODIGOBENEFICIO"), true, true);
    EXPECT_TRUE(visto);
    EXPECT_TRUE(fHTMLView.isNull());
    EXPECT_TRUE(registros().isEmpty());
    EXPECT_EQ(rotinas, QStringList{kTitulo});
}

TEST_F(AvisoHtmlTest, FalhaAoGravarOLogApareceEAJanelaFica) {
    loga("ANA");
    DefineLiberacaoSupervisor([](QWidget*) { return TLiberacaoSupervisor{true, QStringLiteral("GERENTE")}; });
    // Without its table the log insert must fail, although the release itself is granted.
    banco.executa(QStringLiteral("DROP TABLE MOVLOG"));
    TfHTMLView janela;
    janela.ExigeLiberacao = true;
    janela.Navega(TfHTMLView::EnderecoRecurso(QStringLiteral("CODIGOBENEFICIO")));
    janela.show();
    janela.chkCiencia()->setChecked(true);
    janela.btnOkClick();
    // Must be fatal, since the next line indexes the first record.
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_TRUE(mensagens.registros[0].texto.startsWith(QStringLiteral("Falha ao registrar Log da movimentação.\r")));
    EXPECT_TRUE(janela.isVisible());
}
