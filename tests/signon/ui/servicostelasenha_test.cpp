/*
 * Logs users in through the login window with its real services and checks what a successful login
 * sets off: the cash period, the favourites menu and menu order, a notice to acknowledge and the
 * NF-e files. The fixture fills the services once, and each login hands them to the window before
 * typing. Results are read back from the database, the main window's menu bar and the recorded
 * messages. Notices that open during a login are answered from a timer while the login call is
 * still running. The extraction of bank logos is tested directly, without a login.
 */
#include "signon/ui/apoiotelasenha.h"

#include "data/logbo.h"
#include "platform/pastaprograma.h"
#include "signon/ui/configurameumenu.h"
#include "signon/ui/htmlview.h"
#include "signon/ui/liberacaosupervisor.h"
#include "signon/ui/servicostelasenha.h"

#include <QCheckBox>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Answers every notice window that shows up while it lives.
class RespondeAvisos {
public:
    // Polls every 5 ms for an open notice, because the code that opened it is waiting for an
    // answer and the test cannot act in between.
    explicit RespondeAvisos(std::function<void(TfHTMLView&)> resposta) : m_resposta(std::move(resposta)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Each window is answered once. m_ultimo is a QPointer and turns null when its window
            // is destroyed, so a new notice at the same address is not mistaken for the old one.
            if (!fHTMLView || !fHTMLView->isVisible() || fHTMLView == m_ultimo) return;
            // Remembered, counted and its title read before the answer runs, since the answer may
            // close the window.
            m_ultimo = fHTMLView;
            ++vezes;
            legenda = fHTMLView->windowTitle();
            m_resposta(*fHTMLView);
        });
        m_timer.start();
    }
    int vezes = 0;
    QString legenda;

private:
    std::function<void(TfHTMLView&)> m_resposta;
    QPointer<TfHTMLView> m_ultimo;
    // Declared last and so destroyed first, which ends the ticks before the members the lambda
    // uses disappear.
    QTimer m_timer;
};

class ServicosTelaSenhaTest : public TelaSenhaBase {
protected:
    void SetUp() override {
        TelaSenhaBase::SetUp();
        PreencheServicosTelaSenha(servicos);
    }
    void TearDown() override {
        DefineLiberacaoSupervisor({});
        TelaSenhaBase::TearDown();
    }
    bool entraComServicos(const char* usuario) {
        // Handed over at each login, so a test can log several users in one after another.
        tela(servicos);
        return entra(QString::fromLatin1(usuario), QStringLiteral("S3NHA"));
    }
    QStringList meuMenu() {
        QAction* primeira = principal->menuBar()->actions().value(0);
        // An empty result means that the favourites menu is missing or is not the first on the
        // bar.
        if (!primeira || primeira->text() != QLatin1String("M&eu Menu")) return {};
        QStringList r;
        for (QAction* a : primeira->menu()->actions()) r << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return r;
    }
    QStringList arquivo() {
        for (QAction* a : principal->menuBar()->actions())
            if (a->text() == QLatin1String("&Arquivo")) {
                QStringList r;
                // Lists object names instead of captions, which also gives the separators an
                // identity (N1, N2). The window list is skipped, as it is not part of the design.
                for (QAction* i : a->menu()->actions())
                    if (!i->property(PropriedadeListaJanelas).toBool()) r << i->objectName();
                return r;
            }
        return {};
    }
    int contagem(const QString& sql) {
        QSqlQuery q(banco.db());
        q.exec(sql);
        // The result starts before its first row; value(0) can be read only after this step.
        q.next();
        return q.value(0).toInt();
    }

    TServicosLogin servicos;
};

}  // namespace

TEST_F(ServicosTelaSenhaTest, PeriodoDeCaixaDoLoginComAvisoDeSaldo) {
    // One login creates two period rows in all for branches 01 and 02. The missing balance brings
    // a warning but does not stop the login.
    banco.executa(QStringLiteral("INSERT INTO PARACXA (PERLANCAUT, DIASANTERIORES, DIASPOSTERIORES) VALUES ('S', 1, 2)"));
    ASSERT_TRUE(entraComServicos("ANA"));
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral(
                                      "Atenção!!! O saldo de caixa desta filial não foi encontrado. Efetuar seu cadastramento.")});
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM PERICXA WHERE CODEMPRESA IN ('01', '02')")), 2);
}

TEST_F(ServicosTelaSenhaTest, MeuMenuEOrdemDoUsuarioACadaLogin) {
    banco.executa(QStringLiteral(
        "UPDATE CADUSUA SET ORDENAMENU = 'S' WHERE USUARIO = 'CAIO';"
        "INSERT INTO MEUMENU (USUARIO, SISTEMAC, OPCAOMENU, EXTENSO) VALUES ('CAIO', 'STG', 'SINTEGRA', 'Gerar Sintegra')"));
    // The design order, written as object names; the last login in this test must bring it back.
    const QStringList desenho = {"Sintegra", "DadosZ", "cadusu", "N1", "ChatWeb", "INFVER", "N2", "Sair1"};
    ASSERT_TRUE(entraComServicos("CAIO"));
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    // Sorted, the favourites menu included; the top level keeps its order.
    EXPECT_EQ(meuMenu(), (QStringList{"-", "Configuração", "Gerar Sintegra"}));
    EXPECT_EQ(arquivo(), (QStringList{"N1", "N2", "cadusu", "ChatWeb", "DadosZ", "Sintegra", "INFVER", "Sair1"}));
    EXPECT_EQ(principal->menuBar()->actions().value(1)->text(), QStringLiteral("&Arquivo"));

    // "Configuração" opens the favourites window.
    bool abriu = false;
    // Queued before the menu item is triggered, because the favourites window holds trigger()
    // until it is closed. Aberta() gives null if no window opened, and abriu then stays false.
    QTimer::singleShot(0, [&] {
        if (TfrmConfiguraMeuMenu* j = TfrmConfiguraMeuMenu::Aberta()) {
            abriu = true;
            j->btSairClick();
        }
    });
    for (QAction* a : principal->menuBar()->actions().value(0)->menu()->actions())
        if (a->text() == QStringLiteral("Configuração")) {
            auto* item = qobject_cast<TItemMeuMenu*>(a);
            ASSERT_TRUE(item);
            EXPECT_TRUE(item->isEnabled());
            EXPECT_TRUE(static_cast<bool>(item->Clique));
            a->trigger();
        }
    EXPECT_TRUE(abriu);
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    // Objects passed to deleteLater() remain until deferred deletions are handled; this does it
    // here, before the next login.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Another user: the design order back, one favourites menu of his own.
    ASSERT_TRUE(entraComServicos("DUDA"));
    // Clears what this login discarded before the menus are read and counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(arquivo(), desenho);
    // DUDA has no favourites, and the menu stays unsorted: the separator is after "Configuração",
    // where CAIO's sorting had put it first.
    EXPECT_EQ(meuMenu(), (QStringList{"Configuração", "-"}));
    int meus = 0;
    for (QAction* a : principal->menuBar()->actions())
        if (a->text() == QLatin1String("M&eu Menu")) ++meus;
    // The menu of the previous user must be gone, not merely pushed aside by the new one.
    EXPECT_EQ(meus, 1);
}

TEST_F(ServicosTelaSenhaTest, AvisoDoCodigoDeBeneficioAteACiencia) {
    // Lists the states for which the notice is required, separated by commas.
    banco.executa(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_OBRIGA_CBENEF', 'S', 'RJ,SP')"));
    {
        // Closes the notice without acknowledging it. The braces end this responder before the
        // next begins, so two timers do not answer the same window.
        RespondeAvisos fecha([](TfHTMLView& v) { v.reject(); });
        ASSERT_TRUE(entraComServicos("ANA"));
        EXPECT_EQ(fecha.vezes, 1);
        EXPECT_EQ(fecha.legenda, QStringLiteral("NT2019.001 - Código de Benefício Fiscal na NF-e e na NFC-e"));
        ASSERT_TRUE(entraComServicos("ANA"));  // not acknowledged: shown again
        EXPECT_EQ(fecha.vezes, 2);
    }
    // Replaces the supervisor's password window with an immediate release in CAIO's name.
    DefineLiberacaoSupervisor([](QWidget*) { return TLiberacaoSupervisor{true, QStringLiteral("CAIO")}; });
    {
        RespondeAvisos ciente([](TfHTMLView& v) {
            // The box is ticked before OK, since it is the acknowledgement that ends the repeated
            // showing.
            v.chkCiencia()->setChecked(true);
            v.btnOkClick();
        });
        ASSERT_TRUE(entraComServicos("ANA"));
        EXPECT_EQ(ciente.vezes, 1);
    }
    // The acknowledgement is logged once, under ANA who logged in and not under CAIO who released
    // it.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM MOVLOG WHERE NOMETAB = 'NT2019001' AND USUARIO = 'ANA'")), 1);
    {
        // No notice is expected, but one appearing by mistake would be closed and counted instead
        // of blocking the test.
        RespondeAvisos nenhum([](TfHTMLView& v) { v.reject(); });
        ASSERT_TRUE(entraComServicos("ANA"));
        EXPECT_EQ(nenhum.vezes, 0);
    }
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
}

TEST_F(ServicosTelaSenhaTest, FilialSemEstadoNuncaVeOAviso) {
    banco.executa(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('UF_OBRIGA_CBENEF', 'S', 'SP');"
                                 "UPDATE FILIAIS SET ESTADO = NULL WHERE CODEMPRESA = '01'"));
    RespondeAvisos fecha([](TfHTMLView& v) { v.reject(); });
    ASSERT_TRUE(entraComServicos("ANA"));
    EXPECT_EQ(fecha.vezes, 0);
    // A branch without a state gives an empty string, which is not pending. With 'SP' as the whole
    // list, SP is pending and MG is not.
    EXPECT_FALSE(AvisoCodigoBeneficioPendente(QString()));
    EXPECT_TRUE(AvisoCodigoBeneficioPendente(QStringLiteral("SP")));
    EXPECT_FALSE(AvisoCodigoBeneficioPendente(QStringLiteral("MG")));
}

TEST_F(ServicosTelaSenhaTest, SemOsRecursosDaNFeOLoginNaoEscreveNemMarca) {
    QTemporaryDir pasta;
    banco.executa(QStringLiteral("INSERT INTO VERSAOEXEKESTRO (VERSAOEXENFE) VALUES ('1');"
                                 "INSERT INTO PARANFE (CODEMPRESA, DIRETORIOXSD, ATUALIZOUXSD) VALUES ('01', '%1', 'N')")
                      .arg(pasta.path()));
    ASSERT_TRUE(entraComServicos("ANA"));
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    // With nothing to write, the branch must not be marked as updated: ATUALIZOUXSD stays 'N' and
    // the folder stays empty.
    EXPECT_EQ(contagem(QStringLiteral("SELECT COUNT(*) FROM PARANFE WHERE ATUALIZOUXSD = 'S'")), 0);
    EXPECT_TRUE(QDir(pasta.path()).isEmpty());
}

TEST_F(ServicosTelaSenhaTest, ErroDaNFeApareceEOLoginSegue) {
    QTemporaryDir pasta;
    banco.executa(QStringLiteral("INSERT INTO PARANFE (CODEMPRESA, DIRETORIOXSD, ATUALIZOUXSD) VALUES ('01', '%1', 'N')")
                      .arg(pasta.path()));
    // A table the writer reads is broken: the error is shown, the user is in.
    banco.executa(QStringLiteral("ALTER TABLE PARANFE DROP DIRETORIOXSD"));
    // The table has just changed its shape, so catalogue data cached earlier must not be used for
    // it.
    LimpaCacheCatalogo();
    ASSERT_TRUE(entraComServicos("ANA"));
    // Exactly one message, whatever its text, and the login still completes.
    ASSERT_EQ(mensagens.registros.size(), 1u) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("ANA"));
}

TEST_F(ServicosTelaSenhaTest, LogosDosBancosNaPastaDoPrograma) {
    const QString logos = platform::pastaPrograma() + QStringLiteral("Logos");
    PExtraiLogosBancos();  // this build carries no logos: nothing at all
    // Without logos not even the folder is created.
    EXPECT_FALSE(QFileInfo::exists(logos));

    QTemporaryDir recursos;
    // An RCDATA folder takes the place of the built-in resources. Each file contains its own
    // resource name, so the copies show which one they came from.
    QDir(recursos.path()).mkpath(QStringLiteral("RCDATA"));
    for (const char* r : {"CREDISISBMP", "BBBMP"}) {
        QFile f(recursos.path() + QStringLiteral("/RCDATA/") + QLatin1String(r));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(r);
    }
    QDir().mkpath(logos);
    {
        // 001.bmp is the target of BBBMP; giving it other content beforehand shows whether the
        // extraction overwrites it.
        QFile f(logos + QStringLiteral("/001.bmp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("meu");
    }
    // CREDISISBMP becomes 097.bmp because that file is missing, while 001.bmp is already there and
    // keeps "meu".
    PExtraiLogosBancos(recursos.path());
    QFile credisis(logos + QStringLiteral("/097.bmp")), bb(logos + QStringLiteral("/001.bmp"));
    ASSERT_TRUE(credisis.open(QIODevice::ReadOnly));
    ASSERT_TRUE(bb.open(QIODevice::ReadOnly));
    EXPECT_EQ(credisis.readAll(), "CREDISISBMP");
    EXPECT_EQ(bb.readAll(), "meu");  // an existing file is kept
}
