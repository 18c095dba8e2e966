/*
 * Exercises the dialog that schedules a version update, from its two masked boxes to the row it
 * saves. The fixture seeds a database, logs a user in and builds the dialog; tests then fill the
 * boxes and either call the checks directly or go through the buttons and the keyboard. Results
 * are read in two places: the messages caught by the recorder and the scheduling columns of
 * VERSOESCAB. Dates and hours are taken from the real clock, so expectations are written relative
 * to today.
 */
#include "app/agendaratualizacaoview.h"

#include "data/parametrosbo.h"
#include "data/sessao.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/caixasmascaradas.h"
#include "support/gravadormensagens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Text as the date box holds it, offset in days from the current date: hoje(-1) is yesterday and
// hoje(3) three days ahead, whatever day the tests run.
QString hoje(int dias = 0) { return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy")); }

// Builds a fresh database and dialog for each test. The dialog is held by a QPointer because
// closing it frees it, and the pointer then turns null by itself.
class AgendarAtualizacaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO) VALUES ('JOAO');"
                                     "INSERT INTO VERSOESCAB (USAATUALIZADORONLINE) VALUES ('S');"
                                     "INSERT INTO PARACAD (ANOBASE) VALUES (50)"));
        TSessao::getInstancia().setUsuarioLogado(QStringLiteral("JOAO"));
        frmAgendarAtualizacao = new TfrmAgendarAtualizacao();
        dialogo = frmAgendarAtualizacao;
        data = dialogo->findChild<QLineEdit*>(QStringLiteral("edtDataAgendamento"));
        hora = dialogo->findChild<QLineEdit*>(QStringLiteral("edtHoraAgendamento"));
        // A fatal failure in SetUp keeps the test body from running, so the tests use both boxes
        // without checking them again.
        ASSERT_TRUE(data && hora);
    }
    void TearDown() override {
        // Tests that closed the dialog leave a null pointer here, and deleting null does nothing.
        delete dialogo.data();
        TSessao::getInstancia().setUsuarioLogado(QStringLiteral("<ninguém>"));
        TParametrosBO::DestroyInstancia();
    }
    // Sets how many days ahead an update may be scheduled. The row goes in after SetUp has built
    // the dialog, so the tests rely on the limit being read when the date is checked.
    void diasPermitidos(int dias) {
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('DIASPARAATUALIZAR', 'I', ?)"));
        q.addBindValue(dias);
        ASSERT_TRUE(q.exec());
    }
    // Reads back date, hour and user. Columns still null come out as three empty strings, while a
    // missing row or a failed query gives an empty list, so the two cases stay distinct.
    QStringList gravado() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT DT_AGENDAMENTO, HR_AGENDAMENTO, USUARIOAGENDOUATUALIZACAO FROM VERSOESCAB"));
        if (!q.next()) return {};
        return {q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")), q.value(1).toString(), q.value(2).toString()};
    }

    // Declared before the connection that takes it, so it is built first and destroyed last.
    BancoTeste banco;
    ConexaoPrograma conexao{banco};
    GravadorMensagens mensagens;
    QPointer<TfrmAgendarAtualizacao> dialogo;
    QLineEdit* data = nullptr;
    QLineEdit* hora = nullptr;
};

}  // namespace

TEST_F(AgendarAtualizacaoTest, Componentes) {
    EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Agendar atualização de versão"));
    // displayText keeps the mask's blanks and separators, which is how an empty box looks to the
    // user.
    EXPECT_EQ(data->displayText(), QStringLiteral("  /  /    "));
    EXPECT_EQ(hora->displayText(), QStringLiteral("  :  "));
    for (const char* nome : {"lblMsg", "lblDataAgendamento", "lblHoraAgendamento", "btnAgendar", "btnCancelar"})
        EXPECT_TRUE(dialogo->findChild<QWidget*>(QString::fromLatin1(nome))) << nome;
}

// An empty date is accepted, not refused: the check fills in today and shows no message.
TEST_F(AgendarAtualizacaoTest, DataVaziaRecebeHoje) {
    EXPECT_TRUE(dialogo->FValidaDataAgendamento());
    EXPECT_EQ(data->text(), hoje());
    EXPECT_TRUE(mensagens.registros.empty());
}

TEST_F(AgendarAtualizacaoTest, ChecagensDaData) {
    // With 3 days allowed the limit is inclusive: today + 3 passes and today + 4 is refused with
    // the 3 in its message.
    diasPermitidos(3);
    struct Caso {
        QString texto;
        bool aceita;
        QString mensagem;
    };
    const Caso casos[] = {
        {hoje(), true, {}},
        {hoje(3), true, {}},
        {hoje(4), false, QStringLiteral("A data de agendamento não pode ter mais de 3 dia(s) a partir da data atual!")},
        {hoje(-1), false, QStringLiteral("A data de agendamento não pode ser menor que a data atual!")},
        {QStringLiteral("31/02/2024"), false, QStringLiteral("A data de agendamento 31/02/2024 não existe no calendário.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        // The recorder accumulates, so it is emptied for each case to compare that case's messages
        // alone.
        mensagens.registros.clear();
        data->setText(c.texto);
        EXPECT_EQ(dialogo->FValidaDataAgendamento(), c.aceita);
        EXPECT_EQ(mensagens.textos(), c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem});
        if (!c.aceita) {
            // The message must carry the date box as its control, not just the right text.
            EXPECT_EQ(mensagens.registros[0].controle, data);
        }
    }
}

// Without a DIASPARAATUALIZAR row the limit counts as 0 days, so even tomorrow is refused.
TEST_F(AgendarAtualizacaoTest, SemDiasParaAtualizarSoHoje) {
    data->setText(hoje(1));
    EXPECT_FALSE(dialogo->FValidaDataAgendamento());
    EXPECT_EQ(mensagens.textos(),
              QStringList{"A data de agendamento não pode ter mais de 0 dia(s) a partir da data atual!"});
}

TEST_F(AgendarAtualizacaoTest, ChecagensDaHora) {
    // Tomorrow's date keeps the comparison with the current time out of these cases; 08:30 passes
    // at any time of day.
    data->setText(hoje(1));
    struct Caso {
        const char* texto;
        const char* mensagem;
    };
    // An impossible hour and an incomplete one give texts that differ only by the exclamation
    // mark. An empty message marks the accepted case.
    const Caso casos[] = {
        {"", "Informe a hora de agendamento para atualização da versão."},
        {"25:61", "Hora inválida"},
        {"10:5", "Hora inválida!"},
        {"08:30", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        mensagens.registros.clear();
        hora->setText(QString::fromLatin1(c.texto));
        EXPECT_EQ(dialogo->FValidaHoraAgendamento(), !*c.mensagem);
        EXPECT_EQ(mensagens.textos(), *c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList());
    }
}

TEST_F(AgendarAtualizacaoTest, HojeAceitaOMinutoAtualENaoOAnterior) {
    data->setText(hoje());
    const QTime agora = QTime::currentTime();
    hora->setText(agora.toString(QStringLiteral("HH:mm")));
    EXPECT_TRUE(dialogo->FValidaHoraAgendamento());
    // At 00:00 going back 60 seconds wraps to 23:59, which is later today and not a past minute,
    // so the second half would prove nothing.
    if (agora.hour() == 0 && agora.minute() == 0) GTEST_SKIP() << "meia-noite: não há minuto anterior hoje";
    hora->setText(agora.addSecs(-60).toString(QStringLiteral("HH:mm")));
    EXPECT_FALSE(dialogo->FValidaHoraAgendamento());
    // One message in all: the current minute, checked first, was accepted silently.
    EXPECT_EQ(mensagens.textos(), QStringList{"A hora deve ser superior a hora atual."});
}

TEST_F(AgendarAtualizacaoTest, AgendarGravaInformaEFecha) {
    diasPermitidos(2);
    data->setText(hoje(1));
    hora->setText(QStringLiteral("00:15"));
    dialogo->show();
    dialogo->findChild<QPushButton*>(QStringLiteral("btnAgendar"))->click();
    // The hour is saved one minute after the one typed: 00:15 becomes 00:16.
    EXPECT_EQ(gravado(), (QStringList{hoje(1), "00:16", "JOAO"}));
    EXPECT_EQ(mensagens.textos(),
              QStringList{"Agendamento realizado com sucesso.\rNão desligue o servidor!\r\rCaso o sistema esteja em "
                          "execução na data e hora agendadas, o mesmo será fechado."});
    // Deferred deletions wait for an event loop, which the test does not run; sending them by hand
    // lets the dialog go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogo.isNull());  // it frees itself
    EXPECT_TRUE(frmAgendarAtualizacao.isNull());
}

TEST_F(AgendarAtualizacaoTest, FalhaNasChecagensOuAoGravarMantemODialogoAberto) {
    data->setText(QStringLiteral("31/02/2024"));
    hora->setText(QStringLiteral("10:00"));
    dialogo->show();
    auto* agendar = dialogo->findChild<QPushButton*>(QStringLiteral("btnAgendar"));
    agendar->click();
    EXPECT_TRUE(dialogo->isVisible());
    // The date was refused before anything was written, so the row still has its null columns.
    EXPECT_EQ(gravado(), (QStringList{"", "", ""}));

    mensagens.registros.clear();
    data->setText(hoje());
    // Both checks must pass for the save to be reached: today fits the limit of 0 days, and 23:59
    // is never before the current minute. The dropped table then makes the save itself fail.
    hora->setText(QStringLiteral("23:59"));
    ConexaoPrograma::descarta();
    banco.executa(QStringLiteral("DROP TABLE VERSOESCAB"));
    agendar->click();
    EXPECT_TRUE(dialogo->isVisible());
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_TRUE(mensagens.registros[0].texto.startsWith(QStringLiteral("Erro ao agendar atualização.\rMotivo: ")));
}

TEST_F(AgendarAtualizacaoTest, EnterPassaAoProximoEChecaADataAoSair) {
    dialogo->show();
    // A widget gets keyboard focus only in the active window, so the window is activated before
    // the box is focused.
    QApplication::setActiveWindow(dialogo);
    data->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return data->hasFocus(); }));
    data->setText(hoje(-1));
    // Return tries to leave the box, and that alone sets off the date check; no button is pressed.
    QTest::keyClick(data, Qt::Key_Return);
    EXPECT_EQ(mensagens.textos(), QStringList{"A data de agendamento não pode ser menor que a data atual!"});

    mensagens.registros.clear();
    data->setText(hoje());
    data->setFocus();
    QTest::keyClick(data, Qt::Key_Return);
    EXPECT_TRUE(hora->hasFocus());
    EXPECT_TRUE(mensagens.registros.empty());
}

// After a refused date the date comes back selected: the date typed then
// replaces it. Empty, the date and the hour take typing from their first
// position wherever they were clicked.
TEST_F(AgendarAtualizacaoTest, DataRecusadaVoltaSelecionadaECaixasVaziasDigitamDoInicio) {
    diasPermitidos(3);
    dialogo->show();
    QApplication::setActiveWindow(dialogo);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialogo));
    data->setFocus();
    data->setText(hoje(-1));
    // Puts the cursor after the ten characters of the date, with nothing selected, so the
    // selection found later comes from the refusal.
    data->setCursorPosition(10);
    QTest::keyClick(data, Qt::Key_Return);
    EXPECT_EQ(mensagens.textos(), QStringList{"A data de agendamento não pode ser menor que a data atual!"});
    ASSERT_TRUE(data->hasFocus());
    EXPECT_EQ(data->selectedText(), hoje(-1));
    // Only the eight digits are typed, as the mask supplies the slashes: 05/03/2030 is typed as
    // 05032030.
    QTest::keyClicks(data, QString(hoje(1)).remove(QLatin1Char('/')));
    EXPECT_EQ(data->text(), hoje(1));

    ConfereCaixasMascaradas(dialogo, 2);
}

TEST_F(AgendarAtualizacaoTest, CancelarFecha) {
    dialogo->show();
    dialogo->findChild<QPushButton*>(QStringLiteral("btnCancelar"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogo.isNull());
    // The hour column stays empty, so cancelling saved no schedule.
    EXPECT_TRUE(gravado().value(1).isEmpty());
}
