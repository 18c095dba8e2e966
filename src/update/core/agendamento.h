#pragma once
// The scheduled update: a user who refused an offered update picks the day
// and time at which the suite's update server is to run it; the choice goes
// into VERSOESCAB, where the server reads it. Every running copy of the
// program checks once a minute and warns its user when the scheduled minute
// is at most five minutes away, once per schedule (also when the schedule
// lies just after midnight or a check was skipped).

#include "update/core/avisosatualizacao.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The hour as stored: "00:15" becomes "00:16", any other stays as it is.
QString HoraAgendamentoParaGravar(const QString& hora);

// Writes day, hour and the session's logged user into every row of
// VERSOESCAB on the program's connection, in a transaction. True when a row
// changed. Raises Erro "Erro ao agendar atualização.\rMotivo: ..." after a
// rollback.
bool GravaAgendamentoAtualizacao(const QDate& data, const QString& hora);

// The text of the warning.
QString TextoAvisoAgendamento(const QString& usuario, const QString& hora);

class TVerificadorAgendamento {
public:
    // True when the scheduled minute lies one to five minutes after the
    // current minute.
    static bool AvisoDevido(const QDateTime& agendado, const QDateTime& agora);

    // Reads the schedule on a connection of its own and warns when it is due
    // and was not warned of yet. Errors reach the caller.
    void PVerificaAgendamento(IAvisosAtualizacao& avisos, const QDateTime& agora);

private:
    QString m_avisado;  // the schedule last warned of
};

// The minute check of the main window's timer. It runs on the main thread
// (it shows a message box) with a database connection of its own; any error
// is ignored, the next minute tries again.
class ThreadAtualizador {
public:
    static void Execute(IAvisosAtualizacao& avisos);
};
