/*
 * Checks how an update is scheduled in VERSOESCAB and how users are warned shortly before it
 * starts. The fixture supplies a test database with one VERSOESCAB row, a session user and a
 * recorder of notices. A test stores a schedule, through GravaAgendamentoAtualizacao or directly
 * with agenda, then hands PVerificaAgendamento a moment of its choosing and looks at
 * avisos.registros. Passing the moment in keeps most results independent of the real clock; only
 * the test of ignored errors uses the current time, because ThreadAtualizador::Execute takes none.
 */
#include "update/core/agendamento.h"

#include "base/erro.h"
#include "data/sessao.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "update/core/avisosgravados.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class AgendamentoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The VERSOESCAB row is needed by all that follows: schedules are stored with UPDATE,
        // which changes nothing in an empty table.
        banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO) VALUES ('JOAO');"
                                     "INSERT INTO VERSOESCAB (USAATUALIZADORONLINE) VALUES ('S')"));
        TSessao::getInstancia().setUsuarioLogado(QStringLiteral("JOAO"));
    }
    // The session is a single instance that outlives the test, so the user is put back to
    // "<ninguém>", the value treated as nobody logged in.
    void TearDown() override { TSessao::getInstancia().setUsuarioLogado(QStringLiteral("<ninguém>")); }

    // Gives an empty list when there is no row, but three empty strings when the row exists with
    // its columns null, so the two situations can be told apart.
    QStringList linha() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT DT_AGENDAMENTO, HR_AGENDAMENTO, USUARIOAGENDOUATUALIZACAO FROM VERSOESCAB"));
        if (!q.next()) return {};
        return {q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")), q.value(1).toString(), q.value(2).toString()};
    }
    // Writes the hour exactly as given, without the adjustment of HoraAgendamentoParaGravar, so a
    // test can store a null or unreadable hour. The ASSERT leaves only this helper; the calling
    // test goes on, marked as failed.
    void agenda(const QDate& data, const QString& hora, const QString& usuario = QStringLiteral("JOAO")) {
        QSqlQuery q(banco.db());
        q.prepare(QStringLiteral("UPDATE VERSOESCAB SET DT_AGENDAMENTO = ?, HR_AGENDAMENTO = ?, USUARIOAGENDOUATUALIZACAO = ?"));
        q.addBindValue(data);
        q.addBindValue(hora);
        q.addBindValue(usuario);
        ASSERT_TRUE(q.exec());
    }

    // conexao is built from banco, so banco must be declared first; it is then also destroyed
    // after it.
    BancoTeste banco;
    ConexaoPrograma conexao{banco};
    AvisosGravados avisos;
};

}  // namespace

TEST(Agendamento, HoraGravada) {
    // 00:15 is stored a minute later, while 00:14 and the same minute of another hour, 01:15, stay
    // as they are.
    EXPECT_EQ(HoraAgendamentoParaGravar(QStringLiteral("00:15")), QStringLiteral("00:16"));
    EXPECT_EQ(HoraAgendamentoParaGravar(QStringLiteral("00:14")), QStringLiteral("00:14"));
    EXPECT_EQ(HoraAgendamentoParaGravar(QStringLiteral("01:15")), QStringLiteral("01:15"));
}

TEST_F(AgendamentoTest, GravaDiaHoraEUsuarioDaSessaoEmTodasAsLinhas) {
    // A second row, with the updater switched off, shows that the schedule is written to it as
    // well: the count below must be 2.
    banco.executa(QStringLiteral("INSERT INTO VERSOESCAB (USAATUALIZADORONLINE) VALUES ('N')"));
    EXPECT_TRUE(GravaAgendamentoAtualizacao(QDate(2024, 6, 3), QStringLiteral("00:15")));
    QSqlQuery q(banco.db());
    q.exec(QStringLiteral("SELECT COUNT(*) FROM VERSOESCAB WHERE DT_AGENDAMENTO = '2024-06-03' AND "
                          "HR_AGENDAMENTO = '00:16' AND USUARIOAGENDOUATUALIZACAO = 'JOAO'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);

    banco.executa(QStringLiteral("DELETE FROM VERSOESCAB"));
    EXPECT_FALSE(GravaAgendamentoAtualizacao(QDate(2024, 6, 3), QStringLiteral("10:00")));  // no row changed
}

TEST_F(AgendamentoTest, SemUsuarioNaSessaoNadaEGravado) {
    TSessao::getInstancia().setUsuarioLogado(QStringLiteral("<ninguém>"));
    try {
        GravaAgendamentoAtualizacao(QDate(2024, 6, 3), QStringLiteral("10:00"));
        FAIL() << "esperava erro";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Erro ao agendar atualização.\rMotivo: Usuário logado não definido."));
    }
    // Nothing was stored before the error: the row is still there and its three columns are still
    // null.
    EXPECT_EQ(linha(), (QStringList{QString(), QString(), QString()}));
}

TEST(Agendamento, AvisoDevidoDeUmACincoMinutosAntes) {
    // The notice is due from exactly five minutes before until just before the scheduled moment.
    // For 10:00, 9:55:00 is in, 9:54:59 (five minutes and one second before) is out, 9:59:30 is in
    // and 10:00:00 is out.
    const QDateTime agendado(QDate(2024, 6, 3), QTime(10, 0));
    struct Caso {
        QDateTime agora;
        bool devido;
    };
    const Caso casos[] = {
        {QDateTime(QDate(2024, 6, 3), QTime(9, 55, 0)), true},
        {QDateTime(QDate(2024, 6, 3), QTime(9, 55, 59)), true},
        {QDateTime(QDate(2024, 6, 3), QTime(9, 54, 59)), false},
        {QDateTime(QDate(2024, 6, 3), QTime(9, 57, 10)), true},  // a check skipped: still warned
        {QDateTime(QDate(2024, 6, 3), QTime(9, 59, 30)), true},
        {QDateTime(QDate(2024, 6, 3), QTime(10, 0, 0)), false},
        {QDateTime(QDate(2024, 6, 3), QTime(11, 0, 0)), false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TVerificadorAgendamento::AvisoDevido(agendado, c.agora), c.devido) << c.agora.toString().toStdString();
    // Across midnight: 00:02 is warned of at 23:57 the day before.
    EXPECT_TRUE(TVerificadorAgendamento::AvisoDevido(QDateTime(QDate(2024, 6, 4), QTime(0, 2)),
                                                     QDateTime(QDate(2024, 6, 3), QTime(23, 57))));
}

TEST_F(AgendamentoTest, AvisoUmaVezPorAgendamento) {
    const QDate dia(2024, 6, 3);
    // The schedule belongs to MARIA while JOAO is logged in, so the text must take the name from
    // the row and not from the session.
    agenda(dia, QStringLiteral("10:00"), QStringLiteral("MARIA"));
    TVerificadorAgendamento v;
    v.PVerificaAgendamento(avisos, QDateTime(dia, QTime(9, 54)));
    EXPECT_TRUE(avisos.registros.empty());
    v.PVerificaAgendamento(avisos, QDateTime(dia, QTime(9, 56, 20)));  // the 9:55 check was skipped
    // ASSERT, because the next lines read registros[0], which must exist.
    ASSERT_EQ(avisos.registros.size(), 1u);
    EXPECT_EQ(avisos.registros[0].tipo, "informacao");
    EXPECT_EQ(avisos.registros[0].texto,
              QStringLiteral("Atenção\rConforme agendado pelo usuário MARIA,\ras 10h00m será iniciado a atualização "
                             "automática do sistema Veltrax.\rVocê tem apenas 5 minutos para fechar todo o sistema."));
    // The same checker one minute later, still inside the window, stays silent. Once the hour
    // becomes 10:30, the check at 10:26 warns again, since that is another schedule.
    v.PVerificaAgendamento(avisos, QDateTime(dia, QTime(9, 57, 20)));
    EXPECT_EQ(avisos.registros.size(), 1u);

    agenda(dia, QStringLiteral("10:30"), QStringLiteral("MARIA"));  // scheduled again
    v.PVerificaAgendamento(avisos, QDateTime(dia, QTime(10, 26)));
    EXPECT_EQ(avisos.registros.size(), 2u);
}

TEST_F(AgendamentoTest, AvisoNaVesperaDeUmAgendamentoLogoAposAMeiaNoite) {
    // The stored day is 4 June and the check runs on 3 June, so looking only for schedules of the
    // current day would miss it.
    agenda(QDate(2024, 6, 4), QStringLiteral("00:02"));
    TVerificadorAgendamento v;
    v.PVerificaAgendamento(avisos, QDateTime(QDate(2024, 6, 3), QTime(23, 57)));
    EXPECT_EQ(avisos.registros.size(), 1u);
}

TEST_F(AgendamentoTest, SemHoraOuSemLinhaNaoHaAviso) {
    agenda(QDate(2024, 6, 3), QString());
    TVerificadorAgendamento v;
    v.PVerificaAgendamento(avisos, QDateTime(QDate(2024, 6, 3), QTime(9, 55)));
    banco.executa(QStringLiteral("DELETE FROM VERSOESCAB"));
    v.PVerificaAgendamento(avisos, QDateTime(QDate(2024, 6, 3), QTime(9, 55)));
    EXPECT_TRUE(avisos.registros.empty());
}

TEST_F(AgendamentoTest, ErrosDaVerificacaoSaoIgnorados) {
    // "xx:yy" cannot be read as an hour. Called directly, the check throws Erro; called through
    // Execute, the error ends there.
    agenda(QDate::currentDate(), QStringLiteral("xx:yy"));
    TVerificadorAgendamento v;
    EXPECT_THROW(v.PVerificaAgendamento(avisos, QDateTime::currentDateTime()), Erro);
    EXPECT_NO_THROW(ThreadAtualizador::Execute(avisos));
    // The program's connection is let go before the table is dropped. The second Execute then
    // meets a failing query instead of a bad hour.
    ConexaoPrograma::descarta();
    banco.executa(QStringLiteral("DROP TABLE VERSOESCAB"));
    EXPECT_NO_THROW(ThreadAtualizador::Execute(avisos));
    EXPECT_TRUE(avisos.registros.empty());
}
