#include "update/core/agendamento.h"

#include "base/erro.h"
#include "data/conexao.h"
#include "data/querybdedbexpress.h"
#include "data/sessao.h"

#include <QTime>

QString HoraAgendamentoParaGravar(const QString& hora) {
    if (hora.mid(0, 2) == QLatin1String("00") && hora.mid(3, 2) == QLatin1String("15")) return QStringLiteral("00:16");
    return hora;
}

bool GravaAgendamentoAtualizacao(const QDate& data, const QString& hora) {
    TConexao& conexao = TConexao::getInstancia();
    try {
        const QString usuario = TSessao::getInstancia().getUsuarioLogado()->Usuario();
        conexao.iniciaTransacao(1);
        int linhas = 0;
        {
            TQueryBdeDbExpress q(conexao.getConexao());
            q.SQL() << QStringLiteral("UPDATE VERSOESCAB")
                    << QStringLiteral("   SET VERSOESCAB.DT_AGENDAMENTO = :DATA,")
                    << QStringLiteral("       VERSOESCAB.HR_AGENDAMENTO = :HORA,")
                    << QStringLiteral("       VERSOESCAB.USUARIOAGENDOUATUALIZACAO = :USUARIO ");
            q.ParamByName(QStringLiteral("DATA")) = data;
            q.ParamByName(QStringLiteral("HORA")) = HoraAgendamentoParaGravar(hora);
            q.ParamByName(QStringLiteral("USUARIO")) = usuario;
            linhas = q.ExecSQL();
        }
        conexao.confirmaTransacao(1);
        return linhas > 0;
    } catch (const std::exception& e) {
        try {
            conexao.cancelaTransacao(1);
        } catch (const std::exception&) {
        }
        throw Erro(QStringLiteral("Erro ao agendar atualização.\rMotivo: ") + mensagemDe(e));
    }
}

QString TextoAvisoAgendamento(const QString& usuario, const QString& hora) {
    return QStringLiteral("Atenção\rConforme agendado pelo usuário ") + usuario + QStringLiteral(",") +
           QStringLiteral("\r") + QStringLiteral("as ") + hora.mid(0, 2) + QStringLiteral("h") + hora.mid(3, 2) +
           QStringLiteral("m ") + QStringLiteral("será iniciado a atualização automática do sistema Veltrax.") +
           QStringLiteral("\r") + QStringLiteral("Você tem apenas 5 minutos para fechar todo o sistema.");
}

bool TVerificadorAgendamento::AvisoDevido(const QDateTime& agendado, const QDateTime& agora) {
    if (!agendado.isValid() || !agora.isValid()) return false;
    const QDateTime minutoAtual(agora.date(), QTime(agora.time().hour(), agora.time().minute()));
    const qint64 minutos = minutoAtual.secsTo(agendado) / 60;
    return minutos >= 1 && minutos <= 5;
}

void TVerificadorAgendamento::PVerificaAgendamento(IAvisosAtualizacao& avisos, const QDateTime& agora) {
    QDate data;
    QString hora, usuario;
    QSqlDatabase conexao = TConexao::getInstancia().criaConexao();
    try {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << QStringLiteral("SELECT *") << QStringLiteral("  FROM VERSOESCAB ");
        q.Open();
        if (!q.Eof()) {
            data = q.FieldByName(QStringLiteral("DT_AGENDAMENTO")).toDate();
            hora = q.FieldByName(QStringLiteral("HR_AGENDAMENTO")).toString();
            usuario = q.FieldByName(QStringLiteral("USUARIOAGENDOUATUALIZACAO")).toString().trimmed();
        }
    } catch (...) {
        TConexao::liberaConexao(conexao);
        throw;
    }
    TConexao::liberaConexao(conexao);

    if (!data.isValid() || hora.trimmed().isEmpty()) return;
    QTime horario = QTime::fromString(hora.trimmed(), QStringLiteral("HH:mm"));
    if (!horario.isValid()) horario = QTime::fromString(hora.trimmed(), QStringLiteral("H:mm"));
    if (!horario.isValid()) throw Erro(QStringLiteral("Hora de agendamento inválida: ") + hora);
    if (!AvisoDevido(QDateTime(data, horario), agora)) return;

    const QString chave = data.toString(Qt::ISODate) + QLatin1Char(' ') + horario.toString(QStringLiteral("HH:mm")) +
                          QLatin1Char(' ') + usuario;
    if (chave == m_avisado) return;
    m_avisado = chave;
    avisos.informacao(TextoAvisoAgendamento(usuario, hora));
}

void ThreadAtualizador::Execute(IAvisosAtualizacao& avisos) {
    static TVerificadorAgendamento verificador;  // remembers the schedule warned of, for the process
    try {
        verificador.PVerificaAgendamento(avisos, QDateTime::currentDateTime());
    } catch (...) {
    }
}
