// The login window with a fingerprint reader: the reader the installation
// names is created at the first showing and reads fingers while the window
// is open; a recognised finger logs its user in without any password.

#include "apoiotelasenha.h"
#include "signon/core/senhabiometrica.h"
#include "signon/ui/leitorlogin.h"
#include "support/motoresbiometricos.h"

namespace {

// Counts engine shutdowns in an int owned by the fixture, so the total can still be read after the
// engine itself has been destroyed.
class MotorContado : public MotorZKSimulado {
public:
    explicit MotorContado(int* contador) : m_fins(contador) {}
    void EndEngine() override {
        // The count goes up before the simulated shutdown runs, and the base call still has to
        // follow so that the engine really ends.
        ++*m_fins;
        MotorZKSimulado::EndEngine();
    }

private:
    int* m_fins;
};

class LeitorLoginTest : public TelaSenhaBase {
protected:
    void SetUp() override {
        TelaSenhaBase::SetUp();
        // ANA's stored password does not even decode: only her finger gets her in.
        banco.executa(QStringLiteral(
            "UPDATE PARACAD SET MODELOLEITORDIGITAL = '0';"
            "UPDATE CADUSUA SET SENHA = 'XYZ', DIGITAL1 = 'SIMFP:ANA:901', DIGITAL2 = 'SIMFP:ANA:902', "
            "  DIGITAL3 = 'SIMFP:ANA:903' WHERE USUARIO = 'ANA';"
            "UPDATE CADUSUA SET DIGITAL1 = 'SIMFP:BIA:911', DIGITAL2 = 'SIMFP:BIA:912', DIGITAL3 = 'SIMFP:BIA:913' "
            "  WHERE USUARIO = 'BIA';"
            "UPDATE CADUSUA SET DIGITAL1 = 'SIMFP:CIDA:921', DIGITAL2 = '', DIGITAL3 = 'SIMFP:CIDA:923' "
            "  WHERE USUARIO = 'CIDA'"));
        // The factory runs when a reader is created, so it must be in place before the window
        // first shows. Ownership of the engine goes to the caller; the fixture keeps a borrowed
        // pointer for placing fingers and changing start codes.
        DefineMotorZKFinger([this] {
            auto m = std::make_unique<MotorContado>(&fins);
            motor = m.get();
            return m;
        });
        // Shared between the fixture and the services, so the tests can look at the candidate list
        // the window is using.
        leitor = std::make_shared<TLeitorLoginBiometrico>();
        servicos.Leitor = leitor;
        tela(servicos);
    }
    void TearDown() override {
        // The window goes first, while the reader it may still be listening to exists; the global
        // reader follows, and the factories last.
        delete t.data();
        LeitorBiometrico.reset();
        // The installed factory captures this fixture; left in place, it would hold a dangling
        // pointer once the test object is gone.
        DefineMotorZKFinger({});
        DefineMotorNitgen({});
        TelaSenhaBase::TearDown();
    }
    QPushButton* botaoLeitor() { return tela().findChild<QPushButton*>(QStringLiteral("BtReativarLeitor")); }
    // Leaves user and password empty, so a login that follows can come from the finger alone.
    void abreNaFilial() {
        abre();
        digita(QString(), QString());
    }

    TServicosLogin servicos;
    std::shared_ptr<TLeitorLoginBiometrico> leitor;
    // Borrowed from the reader that owns the engine; it dangles once that reader is destroyed.
    MotorZKSimulado* motor = nullptr;
    int fins = 0;
};

TEST_F(LeitorLoginTest, DigitalReconhecidaEntraSemSenha) {
    abreNaFilial();
    ASSERT_TRUE(LeitorBiometrico);
    EXPECT_FALSE(botaoLeitor()->isHidden());
    // Modo 3 is the reading state and 0 the idle one throughout these tests.
    EXPECT_EQ(LeitorBiometrico->Modo, 3);
    ASSERT_NE(leitor->UsuariosBiometricos(), nullptr);
    ASSERT_EQ(leitor->UsuariosBiometricos()->Count(), 2) << "ANA and BIA have three templates";
    EXPECT_TRUE(leitor->UsuariosBiometricos()->Items(0)->Codigo.isEmpty()) << "no stored password is read";

    // The whole login has happened by the time this call returns: the finger is matched, the user
    // checked and the window closed.
    motor->poeDedo(QStringLiteral("ANA"));

    EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("ANA"));
    EXPECT_FALSE(tela().isVisible());
    EXPECT_EQ(tela().result(), QDialog::Accepted);
    EXPECT_TRUE(campo("Senha")->text().isEmpty());
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    // Closing the window hands the reader back idle and without our events.
    EXPECT_EQ(LeitorBiometrico->Modo, 0);
    EXPECT_FALSE(LeitorBiometrico->OnAposCaptura);
    EXPECT_EQ(leitor->UsuariosBiometricos(), nullptr);
}

// A recognised finger replaces the password and nothing else: BIA is matched, then refused as
// deactivated, and the refusal counts as one login attempt.
TEST_F(LeitorLoginTest, DigitalNaoDispensaAsOutrasVerificacoes) {
    abreNaFilial();
    motor->poeDedo(QStringLiteral("BIA"));
    EXPECT_TRUE(tela().isVisible());
    EXPECT_TRUE(UsuarioLogadoLogin.get().isEmpty());
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Usuário desativado!")});
    EXPECT_EQ(tela().TentativasLogin(), 1);
    // A typed login with the password of somebody recognised earlier needs it.
    digita(QStringLiteral("ANA"), QStringLiteral("QUALQUER"));
    // ANA's stored 'XYZ' cannot match the typed text, so this login would succeed only if an
    // earlier recognition let it skip the password.
    tela().PValidaLogin();
    EXPECT_TRUE(UsuarioLogadoLogin.get().isEmpty());
}

TEST_F(LeitorLoginTest, DigitalDesconhecida) {
    abreNaFilial();
    motor->poeDedo(QStringLiteral("CIDA"));  // her templates are incomplete: not a candidate
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Permissão não concedida.")});
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Alerta);
    EXPECT_EQ(LeitorBiometrico->Modo, 3) << "still reading";
}

// Clearing one template of three is enough to drop a user, so nobody is left to match. The reader
// is created and active but stays idle, and the button remains available.
TEST_F(LeitorLoginTest, NinguemComDigitaisNaoPoeParaLer) {
    banco.executa(QStringLiteral("UPDATE CADUSUA SET DIGITAL1 = NULL"));
    abreNaFilial();
    ASSERT_TRUE(LeitorBiometrico);
    EXPECT_TRUE(LeitorBiometrico->Ativo());
    EXPECT_EQ(LeitorBiometrico->Modo, 0);
    EXPECT_FALSE(leitor->CapturaDigitalAtiva());
    EXPECT_FALSE(botaoLeitor()->isHidden());
    // Somebody enrolled meanwhile: the next showing reads again.
    tela().hide();
    // ANA's other two templates were not cleared, so restoring DIGITAL1 makes her complete again;
    // the candidates are loaded anew at this showing.
    banco.executa(QStringLiteral("UPDATE CADUSUA SET DIGITAL1 = 'SIMFP:ANA:901' WHERE USUARIO = 'ANA'"));
    abreNaFilial();
    EXPECT_EQ(LeitorBiometrico->Modo, 3);
}

TEST_F(LeitorLoginTest, ReativarLeitor) {
    abreNaFilial();
    botaoLeitor()->click();
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Reativação feita com sucesso.")});
    // Reactivating shuts the engine down once and starts it again, after which reading resumes.
    EXPECT_EQ(fins, 1);
    EXPECT_EQ(LeitorBiometrico->Modo, 3);
    // A non-zero start code makes the engine refuse to start, so the second click takes the
    // failure message.
    motor->codigoInicio = 5;
    botaoLeitor()->click();
    EXPECT_EQ(mensagens.textos().last(),
              QStringLiteral("Reativação não realizada.\rVerifique se o leitor está instalado corretamente."));
}

TEST_F(LeitorLoginTest, DestruirAJanelaDesligaOLeitor) {
    abreNaFilial();
    delete t.data();
    EXPECT_EQ(fins, 1);
    EXPECT_FALSE(LeitorBiometrico);
}

// The vendors' engines do not exist on this platform: the installation's
// model finds no reader, and the login works on passwords.
class LeitorLoginSemMotorTest : public LeitorLoginTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LeitorLoginSemMotorTest, SemLeitor) {
    // Removes the simulated engine installed by SetUp; it has to happen before the first showing,
    // when the reader would be created.
    DefineMotorZKFinger({});
    banco.executa(QStringLiteral("UPDATE PARACAD SET MODELOLEITORDIGITAL = '%1'").arg(QString::fromLatin1(GetParam())));
    abreNaFilial();
    EXPECT_FALSE(LeitorBiometrico);
    EXPECT_TRUE(botaoLeitor()->isHidden());
    EXPECT_TRUE(mensagens.registros.empty());
    // Replaces the undecodable 'XYZ' with a properly encoded password, since ANA now has to type
    // it.
    banco.executa(QStringLiteral("UPDATE CADUSUA SET SENHA = '%1' WHERE USUARIO = 'ANA'")
                      .arg(CodificaSenha(QStringLiteral("S3NHA"), 8)));
    EXPECT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA")));
}

// "0" is the model SetUp pairs with the simulated engine, here without it; " 1 " has blanks around
// it and "" names no model. All four must end in a plain password login.
INSTANTIATE_TEST_SUITE_P(Modelos, LeitorLoginSemMotorTest, ::testing::Values("0", " 1 ", "2", ""));

}  // namespace
