// The supervisor authorisation window: typed login and password, Esc, and
// the fingerprint road over a simulated reader, on a real database.

#include "base/criptografia.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "signon/core/zkfingerprint.h"
#include "signon/ui/leitorlogin.h"
#include "signon/ui/senhaalcada.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"
#include "support/motoresbiometricos.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Three users sharing one password cover the outcomes: GER is an active manager, INA an inactive
// manager and VEN an active user who is no manager. Each has three templates, so any refusal comes
// from the checks and not from an incomplete enrolment.
class SenhaAlcadaTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString s = CodificaSenha(QStringLiteral("S3NHA"), 8);
        // arg() replaces every %1 at once, so a single encoded password serves all three rows.
        banco.executa(QStringLiteral(
            "INSERT INTO PARACAD (ANOBASE, MODELOLEITORDIGITAL) VALUES (50, '0');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, DIGITAL1, DIGITAL2, DIGITAL3) "
            "  VALUES ('GER', '%1', 'S', 'S', 'SIMFP:GER:1', 'SIMFP:GER:2', 'SIMFP:GER:3');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, DIGITAL1, DIGITAL2, DIGITAL3) "
            "  VALUES ('INA', '%1', 'N', 'S', 'SIMFP:INA:1', 'SIMFP:INA:2', 'SIMFP:INA:3');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, GERENTE, DIGITAL1, DIGITAL2, DIGITAL3) "
            "  VALUES ('VEN', '%1', 'S', 'N', 'SIMFP:VEN:1', 'SIMFP:VEN:2', 'SIMFP:VEN:3')")
                          .arg(s));
        auto m = std::make_unique<MotorZKSimulado>();
        // The pointer has to be taken before the move, which leaves m empty; the reader then owns
        // the engine.
        zk = m.get();
        // The reader is put in place here, before any authorisation window exists; a test without
        // one resets it first.
        LeitorBiometrico = std::make_unique<TZKFingerPrint>(std::move(m));
        LeitorBiometrico->Dialogo = std::make_shared<TDialogoLeitorMensagens>();
    }
    void TearDown() override {
        // The window goes before the reader, because while open it has its capture handlers set on
        // it.
        janela.reset();
        LeitorBiometrico.reset();
        // The parameters instance and the cached catalogue outlive a test; dropping them makes the
        // next one read its own database.
        TParametrosBO::DestroyInstancia();
        LimpaCacheCatalogo();
    }
    TFSenhaAlcada& abre() {
        // A test that needs special settings creates the window itself and sets them before
        // calling this; such a window is kept and merely shown.
        if (!janela) janela = std::make_unique<TFSenhaAlcada>();
        janela->show();
        // Lets the events pending from show() run before the test looks at the window.
        QCoreApplication::processEvents();
        return *janela;
    }
    // Needs a window, so abre() or an explicit creation must come first.
    QString rotulo() const { return janela->lbMensagemSenhaBiometrica->text(); }

    GravadorMensagens mensagens;
    BancoTeste banco;
    // Built from banco, so it must be declared after it: members are initialised in declaration
    // order and destroyed in reverse.
    ConexaoPrograma programa{banco};
    // Borrowed from LeitorBiometrico and invalid as soon as that is reset.
    MotorZKSimulado* zk = nullptr;
    std::unique_ptr<TFSenhaAlcada> janela;
};

TEST_F(SenhaAlcadaTest, GerenteDigitaSuaSenha) {
    TFSenhaAlcada& j = abre();
    EXPECT_EQ(j.windowTitle(), QStringLiteral("Senha Alçada"));
    j.EdUsuario->setText(QStringLiteral("GER"));
    j.EdSenha->setText(QStringLiteral("S3NHA"));
    j.BtOk->click();
    EXPECT_TRUE(j.Autorizado);
    EXPECT_EQ(j.UsuarioLiberacao, QStringLiteral("GER"));
    EXPECT_FALSE(j.isVisible());
    EXPECT_EQ(j.result(), QDialog::Accepted);
}

// VEN's password is right, so the refusal is about the role and the message points at the user
// field. The wrong password for GER is refused afterwards in the same open window.
TEST_F(SenhaAlcadaTest, RecusaDeixaAJanelaAberta) {
    TFSenhaAlcada& j = abre();
    j.EdUsuario->setText(QStringLiteral("VEN"));
    j.EdSenha->setText(QStringLiteral("S3NHA"));
    j.BtOk->click();
    EXPECT_FALSE(j.Autorizado);
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("O usuário não é um gerente!")});
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Informacao);
    EXPECT_EQ(mensagens.registros[0].controle, j.EdUsuario);
    j.EdUsuario->setText(QStringLiteral("GER"));
    j.EdSenha->setText(QStringLiteral("ERRADA"));
    j.BtOk->click();
    EXPECT_EQ(mensagens.textos().last(), QStringLiteral("Senha inválida!"));
    // A wrong password is cleared but the user name stays, so just the password has to be typed
    // again.
    EXPECT_TRUE(j.EdSenha->text().isEmpty());
    EXPECT_EQ(j.EdUsuario->text(), QStringLiteral("GER"));
}

TEST_F(SenhaAlcadaTest, EscLimpaDepoisFecha) {
    TFSenhaAlcada& j = abre();
    j.EdSenha->setText(QStringLiteral("X"));
    // The key goes to the user field while the text is in the password field: the first Esc clears
    // the other field too and keeps the window open.
    QTest::keyClick(j.EdUsuario, Qt::Key_Escape);
    EXPECT_TRUE(j.EdSenha->text().isEmpty());
    EXPECT_TRUE(j.isVisible());
    // With nothing left to clear, the second Esc closes the window without authorising.
    QTest::keyClick(j.EdUsuario, Qt::Key_Escape);
    EXPECT_FALSE(j.isVisible());
    EXPECT_FALSE(j.Autorizado);
}

TEST_F(SenhaAlcadaTest, DigitalDoGerenteAutorizaSemSenha) {
    TFSenhaAlcada& j = abre();
    EXPECT_TRUE(j.PanelBiometria->isVisible());
    EXPECT_EQ(rotulo(), QStringLiteral("Leitor biométrico ativado."));
    EXPECT_EQ(LeitorBiometrico->Modo, 3);
    ASSERT_NE(j.Candidatos(), nullptr);
    EXPECT_EQ(j.Candidatos()->Count(), 3) << "inactive users too: the check refuses them";

    // Placing the finger runs the whole path before returning: match, user check, authorisation,
    // closing of the window and release of the reader.
    zk->poeDedo(QStringLiteral("GER"));

    EXPECT_TRUE(j.Autorizado);
    EXPECT_EQ(j.UsuarioLiberacao, QStringLiteral("GER"));
    EXPECT_TRUE(j.EdSenha->text().isEmpty()) << "the stored password is never decoded into the field";
    EXPECT_EQ(rotulo(), QStringLiteral("Leitura biomêtrica feita com sucesso."));
    EXPECT_FALSE(j.isVisible());
    EXPECT_EQ(LeitorBiometrico->Modo, 0);
    // Both handlers must be gone after closing, or the reader, which outlives the window, would
    // call into it.
    EXPECT_FALSE(LeitorBiometrico->OnAposCaptura);
    EXPECT_FALSE(LeitorBiometrico->OnAntesCaptura);
    EXPECT_TRUE(mensagens.registros.empty());
}

// INA is a candidate and is recognised; the user check that follows refuses him. The window stays
// open and the reader returns to reading without F2.
TEST_F(SenhaAlcadaTest, DigitalDeInativoERecusada) {
    TFSenhaAlcada& j = abre();
    zk->poeDedo(QStringLiteral("INA"));
    EXPECT_FALSE(j.Autorizado);
    EXPECT_TRUE(j.isVisible());
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Usuário informado não está ativo.")});
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Alerta);
    EXPECT_EQ(rotulo(), QStringLiteral("Não foi possível validar usuário."));
    EXPECT_EQ(LeitorBiometrico->Modo, 3) << "ready for the next finger";
}

TEST_F(SenhaAlcadaTest, DigitalDesconhecida) {
    TFSenhaAlcada& j = abre();
    // No template belongs to ZE, so there is no user to check: the message differs from that of a
    // recognised but refused user, and the label ends up empty.
    zk->poeDedo(QStringLiteral("ZE"));
    EXPECT_FALSE(j.Autorizado);
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Permissão não concedida.")});
    EXPECT_TRUE(rotulo().isEmpty());
}

TEST_F(SenhaAlcadaTest, DigitalPassaPelaVerificacaoPedida) {
    // The caller asked for a permission: a manager's finger without it is refused.
    janela = std::make_unique<TFSenhaAlcada>();
    // Set before the window is shown; abre() then uses this window instead of making its own.
    janela->PermissaoEspecifica = QStringLiteral("ESTORNAPAGTODIGITAL");
    TFSenhaAlcada& j = abre();
    zk->poeDedo(QStringLiteral("GER"));
    EXPECT_FALSE(j.Autorizado);
    EXPECT_EQ(mensagens.textos(),
              QStringList{QStringLiteral("Usuário não autorizado a realizar estorno de pagamento digital!")});
    EXPECT_EQ(rotulo(), QStringLiteral("Não foi possível validar usuário."));
    // Granted while the window is already open, so the permission is read when the finger is
    // checked. VEN is no manager and still passes: the requested permission takes the place of the
    // manager check.
    banco.executa(QStringLiteral("UPDATE CADUSUA SET ESTORNAPAGTODIGITAL = 1 WHERE USUARIO = 'VEN'"));
    zk->poeDedo(QStringLiteral("VEN"));
    EXPECT_TRUE(j.Autorizado);
    EXPECT_EQ(j.UsuarioLiberacao, QStringLiteral("VEN"));
}

TEST_F(SenhaAlcadaTest, SomenteGerentesComoCandidatos) {
    janela = std::make_unique<TFSenhaAlcada>();
    // Filters by role when the candidates are loaded. VEN drops out, but INA stays, since being
    // active is not part of this filter.
    janela->SomenteGerentes = true;
    TFSenhaAlcada& j = abre();
    ASSERT_NE(j.Candidatos(), nullptr);
    ASSERT_EQ(j.Candidatos()->Count(), 2);
    EXPECT_EQ(j.Candidatos()->Items(0)->Nome, QStringLiteral("GER"));
    EXPECT_EQ(j.Candidatos()->Items(1)->Nome, QStringLiteral("INA"));
}

TEST_F(SenhaAlcadaTest, LeitorQueNaoAtivaEF2) {
    // A non-zero start code makes the activation fail; the panel still shows, because the label
    // there tells the user about F2.
    zk->codigoInicio = 4;
    TFSenhaAlcada& j = abre();
    EXPECT_TRUE(j.PanelBiometria->isVisible());
    EXPECT_EQ(rotulo(), QStringLiteral("Não foi possível ativar o leitor(Tecle F2 para tentar novamente.)"));
    EXPECT_EQ(LeitorBiometrico->Modo, 0);
    // The engine can start again, so F2 goes through and ends in the same state as a first
    // successful opening.
    zk->codigoInicio = 0;
    QTest::keyClick(j.EdUsuario, Qt::Key_F2);
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Reativação feita com sucesso.")});
    EXPECT_EQ(rotulo(), QStringLiteral("Leitor biométrico ativado."));
    EXPECT_EQ(LeitorBiometrico->Modo, 3);
    // Once the retry is over, the button can be used again and the waiting label is hidden.
    EXPECT_TRUE(j.BtReativarLeitor->isEnabled());
    EXPECT_TRUE(j.LbAguardaLeitor->isHidden());
}

TEST_F(SenhaAlcadaTest, SemLeitorSoSenha) {
    // Must happen before abre(), since the window decides about the panel when it is shown.
    LeitorBiometrico.reset();
    TFSenhaAlcada& j = abre();
    EXPECT_FALSE(j.PanelBiometria->isVisible());
    QTest::keyClick(j.EdUsuario, Qt::Key_F2);
    EXPECT_TRUE(mensagens.registros.empty()) << "F2 only with the panel shown";
}

TEST_F(SenhaAlcadaTest, ModeloVazioSoSenha) {
    // Two blanks count as no model: the panel stays hidden and the reader idle, although a working
    // reader object exists.
    banco.executa(QStringLiteral("UPDATE PARACAD SET MODELOLEITORDIGITAL = '  '"));
    TFSenhaAlcada& j = abre();
    EXPECT_FALSE(j.PanelBiometria->isVisible());
    EXPECT_EQ(LeitorBiometrico->Modo, 0);
}

// The notice's release asks through this window: a manager's password gives
// the release in his name; closing the window gives none.
TEST_F(SenhaAlcadaTest, LiberacaoDoSupervisorPelaJanela) {
    const auto responde = [](const QString& usuario, bool confirma) {
        // The release call blocks in its modal window, so the answer is queued beforehand and runs
        // inside that window's event loop. Capturing by value keeps its own copy of usuario, whose
        // original may be a temporary gone before the timer fires.
        QTimer::singleShot(0, [=] {
            auto* j = qobject_cast<TFSenhaAlcada*>(QApplication::activeModalWidget());
            ASSERT_NE(j, nullptr);
            if (!confirma) return j->BtCancelar->click();
            j->EdUsuario->setText(usuario);
            j->EdSenha->setText(QStringLiteral("S3NHA"));
            j->BtOk->click();
        });
    };
    // Has to be queued before the blocking call on the next line, or nothing would answer the
    // window.
    responde(QStringLiteral("GER"), true);
    const TLiberacaoSupervisor dada = LiberacaoPorSenhaAlcada(nullptr);
    EXPECT_TRUE(dada.Liberado);
    EXPECT_EQ(dada.Usuario, QStringLiteral("GER"));

    // The user name is irrelevant here, as the answer presses Cancel; the result then carries no
    // name either.
    responde(QString(), false);
    const TLiberacaoSupervisor negada = LiberacaoPorSenhaAlcada(nullptr);
    EXPECT_FALSE(negada.Liberado);
    EXPECT_TRUE(negada.Usuario.isEmpty());
}

}  // namespace
