// The fingerprint enrolment window over a simulated reader and a real
// database of users: enrolment, test, the duplicate check and what the
// caller gets back.

#include "data/conexoesmenu.h"
#include "signon/core/nitgenfingerprint.h"
#include "signon/core/zkfingerprint.h"
#include "signon/ui/caddigital.h"
#include "signon/ui/leitorlogin.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"
#include "support/motoresbiometricos.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

namespace {

// Three templates of one finger, as held by a user who enrolled before. Tests pass them in to see
// whether the same three come back.
TDigitais digitaisDe(const QString& dedo) {
    return TDigitais{simulacao::modelo(dedo), simulacao::modelo(dedo), simulacao::modelo(dedo)};
}

// Puts a simulated engine behind the global LeitorBiometrico and keeps a plain pointer to it.
// Tests open the window with cadastra() and use that pointer to lay fingers on the reader while
// the window is up.
class CadDigitaisTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ANA, BIA and O'NEIL have templates and so can collide with a new enrolment; DUDA has
        // none and is usually the one enrolled. The quote in O'NEIL would break any query that
        // pasted the login into its text. Of the two customers, only 000123 has templates.
        banco.executa(QStringLiteral(
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, DIGITAL1, DIGITAL2, DIGITAL3) "
            "  VALUES ('ANA', '1', 'S', 'SIMFP:ANA:801', 'SIMFP:ANA:802', 'SIMFP:ANA:803');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, DIGITAL1, DIGITAL2, DIGITAL3) "
            "  VALUES ('BIA', '1', 'S', 'SIMFP:BIA:811', 'SIMFP:BIA:812', 'SIMFP:BIA:813');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO, DIGITAL1, DIGITAL2, DIGITAL3) "
            "  VALUES ('O''NEIL', '1', 'S', 'SIMFP:ONEIL:821', 'SIMFP:ONEIL:822', 'SIMFP:ONEIL:823');"
            "INSERT INTO CADUSUA (USUARIO, SENHA, ATIVO) VALUES ('DUDA', '1', 'S');"
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, DIGITAL1, DIGITAL2, DIGITAL3) "
            "  VALUES ('000123', 'Mercearia Boa Vista', 'SIMFP:CLI:831', 'SIMFP:CLI:832', 'SIMFP:CLI:833');"
            "INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('000124', 'Sem Digitais')"));
        TMenuPrinConexoes::setCnVeltrax(banco.db());
        usaZK();
    }
    void TearDown() override {
        // The reader owns the engine, so zk and nitgen point to nothing from here on.
        LeitorBiometrico.reset();
        TMenuPrinConexoes::limpa();
    }
    void usaZK() {
        auto m = std::make_unique<MotorZKSimulado>();
        // Taken before the move, after which m is empty. The pointer is valid as long as this
        // reader is the installed one.
        zk = m.get();
        LeitorBiometrico = std::make_unique<TZKFingerPrint>(std::move(m));
        LeitorBiometrico->Dialogo = std::make_shared<TDialogoLeitorMensagens>();
        ASSERT_TRUE(LeitorBiometrico->Ativar());
    }
    void usaNitgen() {
        auto m = std::make_unique<MotorNitgenSimulado>();
        nitgen = m.get();
        LeitorBiometrico = std::make_unique<TClassNitgenFingerPrint>(std::move(m));
        LeitorBiometrico->Dialogo = std::make_shared<TDialogoLeitorMensagens>();
        // Assigning the new reader above destroyed the previous one together with its ZK engine,
        // so the old pointer must not be used again. Unlike usaZK(), this does not activate the
        // reader.
        zk = nullptr;
    }

    // Opens the window for the user, runs the actions while it is shown,
    // closes it with "&Sair"; what the caller gets back.
    TDigitais cadastra(const TDigitais& entrada, const QString& usuario,
                       const std::function<void(TCadDigitais&)>& acoes, int tipo = 0) {
        TCadDigitais janela;
        janela.TipoCadastro = tipo;
        TDigitais resultado;
        bool rodou = false;
        // Queued before CadastrarDigitais because that call does not return until the window
        // closes; the timer fires inside the window's own event loop.
        QTimer::singleShot(0, &janela, [&] {
            rodou = true;
            EXPECT_TRUE(janela.isVisible());
            acoes(janela);
            // Reached even when an ASSERT inside acoes fails, as that leaves only the inner
            // lambda. Without this click the window would stay open and the test would hang.
            janela.BtnOK->click();
        });
        janela.CadastrarDigitais(entrada, usuario, resultado);
        // Catches a window that was never shown, in which case none of the checks in acoes would
        // have run.
        EXPECT_TRUE(rodou);
        return resultado;
    }
    QStringList nomesOutros(const TCadDigitais& j) {
        QStringList r;
        // A list that does not exist yet counts as empty.
        for (int i = 0; j.Outros() && i < j.Outros()->Count(); ++i) r << j.Outros()->Items(i)->Nome;
        return r;
    }

    GravadorMensagens mensagens;
    BancoTeste banco;
    MotorZKSimulado* zk = nullptr;
    MotorNitgenSimulado* nitgen = nullptr;
};

// With nothing changed, the caller gets its own templates back. The button's caption follows the
// input: "&Alteração" when templates came in, "&Inclusão" when they were empty.
TEST_F(CadDigitaisTest, AbrirEFecharDevolveOQueRecebeu) {
    const TDigitais antigas = digitaisDe(QStringLiteral("DUDA"));
    const TDigitais r = cadastra(antigas, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        EXPECT_EQ(j.BtnCadastrar->text(), QStringLiteral("&Alteração"));
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Dispositivo pronto."));
        EXPECT_TRUE(j.BtnCadastrar->isEnabled());
        EXPECT_TRUE(j.BtnTestar->isEnabled());
        EXPECT_EQ(j.LbNumLeitores->text(), QStringLiteral("1"));
        EXPECT_EQ(j.LbLeitorAtual->text(), QStringLiteral("0"));
        EXPECT_EQ(j.MeNumSerie->toPlainText(), QStringLiteral("ZKSIM-0001"));
        EXPECT_EQ(j.windowTitle(), QStringLiteral("Cadastro de Digitais"));
    });
    EXPECT_EQ(r, antigas);
    cadastra(TDigitais{}, QStringLiteral("DUDA"),
             [](TCadDigitais& j) { EXPECT_EQ(j.BtnCadastrar->text(), QStringLiteral("&Inclusão")); });
}

TEST_F(CadDigitaisTest, CadastroCompleto) {
    const TDigitais r = cadastra(TDigitais{}, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        j.BtnCadastrar->click();
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Posicione o dedo 3 vezes."));
        // Both buttons stay off while captures are pending and come back after the third, so a
        // second operation cannot start in the middle of an enrolment.
        EXPECT_FALSE(j.BtnCadastrar->isEnabled());
        EXPECT_FALSE(j.BtnTestar->isEnabled());
        zk->poeDedo(QStringLiteral("DUDA"));
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Posicione o dedo mais 2 vezes."));
        // The count runs 3, then 2 after the first finger, and these two complete it.
        zk->poeDedos({QStringLiteral("DUDA"), QStringLiteral("DUDA")});
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Captura realizada com sucesso."));
        EXPECT_TRUE(j.BtnCadastrar->isEnabled());
        EXPECT_TRUE(j.BtnTestar->isEnabled());
    });
    EXPECT_EQ(simulacao::dedos(r), QStringLiteral("DUDA,DUDA,DUDA"));
    EXPECT_TRUE(mensagens.registros.empty());
}

TEST_F(CadDigitaisTest, DigitalDeOutroUsuarioERecusada) {
    const TDigitais antigas = digitaisDe(QStringLiteral("DUDA"));
    const TDigitais r = cadastra(antigas, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        j.BtnCadastrar->click();
        // The two captures of BIA's finger bring one message and empty the templates.
        zk->poeDedos({QStringLiteral("BIA"), QStringLiteral("BIA")});
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Informe outra digital no leitor biométrico."));
        EXPECT_TRUE(LeitorBiometrico->Digitais.Vazias());
        // The enrolment starts again from the first capture.
        zk->poeDedo(QStringLiteral("DUDA"));
        // Two more are asked for, so BIA's captures no longer count; had they counted, this finger
        // would have been the third and ended the enrolment.
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Posicione o dedo mais 2 vezes."));
    });
    // The window was closed with one capture out of three, and an unfinished enrolment must not
    // replace what the caller had.
    EXPECT_EQ(r, antigas);
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_EQ(mensagens.registros[0].texto, QStringLiteral("Digital já cadastrada na base de dados."));
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Informacao);
}

TEST_F(CadDigitaisTest, DuplicataRecusadaNaoApagaAsDigitaisDoChamador) {
    // The call-driven reader takes all three captures when enrolment starts;
    // the duplicate check after them empties the templates: the caller must
    // get its own back, not three empty ones.
    usaNitgen();
    const TDigitais antigas = digitaisDe(QStringLiteral("DUDA"));
    const TDigitais r = cadastra(antigas, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        // The fingers are queued before the click because this reader takes its captures inside
        // it; afterwards would be too late.
        for (int i = 0; i < 3; ++i) nitgen->dedos.push_back(QStringLiteral("BIA"));
        j.BtnCadastrar->click();
        EXPECT_TRUE(LeitorBiometrico->Digitais.Vazias());
        EXPECT_EQ(LeitorBiometrico->Resultado, 0);
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Informe outra digital no leitor biométrico."));
    });
    EXPECT_EQ(r, antigas);
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Digital já cadastrada na base de dados.")});
}

// The success of the test must not pass for a finished enrolment. The later click has already
// emptied the reader's templates when the window closes, so the caller has to get back the ones it
// passed in.
TEST_F(CadDigitaisTest, TesteBemSucedidoSeguidoDeInclusaoInterrompida) {
    const TDigitais antigas = digitaisDe(QStringLiteral("DUDA"));
    const TDigitais r = cadastra(antigas, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        j.BtnTestar->click();
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Posicione o dedo para testar digitais."));
        zk->poeDedo(QStringLiteral("DUDA"));
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Digitais comparadas com sucesso."));
        j.BtnCadastrar->click();  // templates emptied, no finger yet
    });
    EXPECT_EQ(r, antigas);
}

// A test only compares: the finger laid on the reader must not end up among the templates
// returned.
TEST_F(CadDigitaisTest, TesteBemSucedidoDevolveAsMesmas) {
    const TDigitais antigas = digitaisDe(QStringLiteral("DUDA"));
    const TDigitais r2 = cadastra(antigas, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        j.BtnTestar->click();
        zk->poeDedo(QStringLiteral("DUDA"));
    });
    EXPECT_EQ(r2, antigas);
}

// ANA's stored templates are left out of the list of others, so enrolling the same finger again is
// accepted. DUDA's login would have been refused with it.
TEST_F(CadDigitaisTest, ProprioUsuarioNaoEDuplicataDeSiMesmo) {
    const TDigitais r = cadastra(TDigitais{}, QStringLiteral("ANA"), [&](TCadDigitais& j) {
        EXPECT_EQ(nomesOutros(j), (QStringList{QStringLiteral("BIA"), QStringLiteral("O'NEIL")}));
        j.BtnCadastrar->click();
        zk->poeDedos({QStringLiteral("ANA"), QStringLiteral("ANA"), QStringLiteral("ANA")});
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Captura realizada com sucesso."));
    });
    EXPECT_EQ(simulacao::dedos(r), QStringLiteral("ANA,ANA,ANA"));
    EXPECT_TRUE(mensagens.registros.empty());
}

TEST_F(CadDigitaisTest, ListaDosOutrosSemSenhasEComOLoginComoParametro) {
    cadastra(TDigitais{}, QStringLiteral("O'NEIL"), [&](TCadDigitais& j) {
        EXPECT_EQ(nomesOutros(j), (QStringList{QStringLiteral("ANA"), QStringLiteral("BIA")}));
        // For users Codigo stays empty, while for customers it carries the customer's code, as
        // ModoClientes checks.
        for (int i = 0; i < j.Outros()->Count(); ++i) EXPECT_TRUE(j.Outros()->Items(i)->Codigo.isEmpty());
    });
}

TEST_F(CadDigitaisTest, ModoClientes) {
    // Type 1 compares against customers instead of users and needs no login. The list has one
    // entry because customer 000124 has no templates.
    cadastra(
        TDigitais{}, QString(),
        [&](TCadDigitais& j) {
            ASSERT_EQ(j.Outros()->Count(), 1);
            EXPECT_EQ(j.Outros()->Items(0)->Nome, QStringLiteral("Mercearia Boa Vista"));
            EXPECT_EQ(j.Outros()->Items(0)->Codigo, QStringLiteral("000123"));
        },
        1);
}

TEST_F(CadDigitaisTest, TestarSemDigitais) {
    cadastra(TDigitais{}, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        j.BtnTestar->click();
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Não existem digitais cadastradas."));
        // The reader must not be left waiting for a finger when there is nothing to compare it
        // with; an enrolment under way shows as Modo 1.
        EXPECT_EQ(LeitorBiometrico->Modo, 0);
        EXPECT_TRUE(j.BtnCadastrar->isEnabled());
    });
}

TEST_F(CadDigitaisTest, ReativarMantemAVerificacaoDeDuplicidade) {
    const TDigitais antigas = digitaisDe(QStringLiteral("DUDA"));
    const TDigitais r = cadastra(antigas, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        // Reactivation restarts the reader, and the duplicate check has to survive that. BIA's
        // finger is therefore tried only afterwards, with the enrolment started by the F3 key
        // instead of the button.
        j.BtReativarLeitor->click();
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Reativação feita com sucesso."));
        EXPECT_TRUE(j.BtReativarLeitor->isEnabled());
        QTest::keyClick(&j, Qt::Key_F3);  // "&Alteração"
        EXPECT_EQ(LeitorBiometrico->Modo, 1);
        zk->poeDedos({QStringLiteral("BIA"), QStringLiteral("BIA")});
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Informe outra digital no leitor biométrico."));
        EXPECT_TRUE(LeitorBiometrico->Digitais.Vazias());
    });
    EXPECT_EQ(r, antigas);
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Digital já cadastrada na base de dados.")});
}

TEST_F(CadDigitaisTest, ReativarQueFalha) {
    cadastra(TDigitais{}, QStringLiteral("DUDA"), [&](TCadDigitais& j) {
        // Makes the next start of the simulated engine fail. The window then shows the short text,
        // the message box the longer one, and enrolment stays available.
        zk->codigoInicio = 9;
        j.BtReativarLeitor->click();
        EXPECT_EQ(j.LbMensagem->text(), QStringLiteral("Reativação não realizada."));
        EXPECT_TRUE(j.BtnCadastrar->isEnabled());
    });
    EXPECT_EQ(mensagens.textos(),
              QStringList{QStringLiteral("Reativação não realizada.\rVerifique se o leitor esta instalado corretamente.")});
}

TEST_F(CadDigitaisTest, ErroAoLerOsOutrosNaoMostraAJanela) {
    // Without a connection the list of others cannot be read. The error has to come before the
    // window is shown: no timer closes it here, so a shown window would block the test.
    TMenuPrinConexoes::limpa();
    TCadDigitais janela;
    TDigitais r;
    EXPECT_THROW(janela.CadastrarDigitais(TDigitais{}, QStringLiteral("DUDA"), r), std::exception);
    EXPECT_FALSE(janela.isVisible());
}

}  // namespace
