/*
 * Loads the alert's settings, users and log of generated months into plain records, and works out
 * which month is due on a day. The look-ups test that their table exists before they query it, so
 * a database without the alert's tables gives empty answers. The two log writes make no such test
 * and turn a database failure into an Erro. The date rule reads no table: it takes the start day
 * and month as values, and its MesAno gives the text form that the log's MESANO is matched with.
 */
#include "sintegra/core/alertafiscal.h"

#include "base/erro.h"
#include "data/conexao.h"
#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"

#include <QRegularExpression>
#include <algorithm>
#include <QTime>

namespace {

QString texto(const TQueryBdeDbExpress& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).toString();
}

int inteiro(const TQueryBdeDbExpress& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).toInt();
}

// The day of that month, or its last day when the month is shorter.
QDate diaNoMes(int ano, int mes, int dia) {
    // The first exists in every month, so it can be asked for the month's length; 31 April is an
    // invalid date, whose length is 0.
    const QDate primeiro(ano, mes, 1);
    // Day 31 in February 2023 gives min(31, 28), the 28th. A day below 1 is not raised, so callers
    // must refuse it first.
    return QDate(ano, mes, std::min(dia, primeiro.daysInMonth()));
}

}  // namespace

// ---- Configuration ------------------------------------------------------------------------------

std::optional<TConfiguraalertafiscal> TConfiguraalertafiscalDAO::Busca(const QString& codEmpresa) {
    if (!TFuncoesBD::ExisteTabela(m_conexao, QStringLiteral("CONFIGURAALERTAFISCAL"))) return std::nullopt;
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral(
                   "SELECT ID, CODEMPRESA, ATIVO, ALERTASINTEGRA, DIAINICIOALERTA, MESANOINICIOALERTA, OPCAOENVIO, "
                   "NOMEREMETENTE, EMAILORIGEM, SERVIDORSMTP, AUTENTICADO, USUARIOEMAIL, SENHAEMAIL, CRIPTOGRAFIASSL")
            << QStringLiteral("FROM CONFIGURAALERTAFISCAL")
            << QStringLiteral("WHERE CODEMPRESA = :CODEMPRESA")
            << QStringLiteral("ORDER BY ID");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
    q.Open();
    // Leaves before a field is read from an empty result. Otherwise the row read is the first one,
    // which ORDER BY ID makes the lowest.
    if (q.IsEmpty()) return std::nullopt;
    TConfiguraalertafiscal c;
    c.Id = inteiro(q, "ID");
    c.Codempresa = texto(q, "CODEMPRESA");
    c.Ativo = inteiro(q, "ATIVO");
    c.Alertasintegra = inteiro(q, "ALERTASINTEGRA");
    c.Diainicioalerta = inteiro(q, "DIAINICIOALERTA");
    c.Mesanoinicioalerta = texto(q, "MESANOINICIOALERTA");
    c.Opcaoenvio = inteiro(q, "OPCAOENVIO");
    c.Nomeremetente = texto(q, "NOMEREMETENTE");
    c.Emailorigem = texto(q, "EMAILORIGEM");
    c.Servidorsmtp = texto(q, "SERVIDORSMTP");
    c.Autenticado = inteiro(q, "AUTENTICADO");
    c.Usuarioemail = texto(q, "USUARIOEMAIL");
    c.Senhaemail = texto(q, "SENHAEMAIL");
    c.Criptografiassl = inteiro(q, "CRIPTOGRAFIASSL");
    q.Close();
    return c;
}

// ---- Users --------------------------------------------------------------------------------------

TColUsuarioalertafiscal TUsuarioalertafiscalDAO::Busca(int idConfiguracao) { return le(true, idConfiguracao); }

// The 0 is a filler: le looks at the ID only when its first argument is true.
TColUsuarioalertafiscal TUsuarioalertafiscalDAO::BuscaTodos() { return le(false, 0); }

TColUsuarioalertafiscal TUsuarioalertafiscalDAO::le(bool porConfiguracao, int idConfiguracao) {
    TColUsuarioalertafiscal lista;
    if (!TFuncoesBD::ExisteTabela(m_conexao, QStringLiteral("USUARIOALERTAFISCAL"))) return lista;
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("SELECT ID, ID_CONFIGURAALERTAFISCAL, USUARIO FROM USUARIOALERTAFISCAL");
    // The statement grows in pieces, so the WHERE must be added between the SELECT and the ORDER
    // BY. The parameter is bound here because the unfiltered statement has none of that name.
    if (porConfiguracao) {
        q.SQL() << QStringLiteral("WHERE ID_CONFIGURAALERTAFISCAL = :ID_CONFIGURAALERTAFISCAL");
        q.ParamByName(QStringLiteral("ID_CONFIGURAALERTAFISCAL")) = idConfiguracao;
    }
    q.SQL() << QStringLiteral("ORDER BY ID");
    q.Open();
    // With no rows the loop does not run, and the caller gets the same empty list as for a missing
    // table.
    for (; !q.Eof(); q.Next()) {
        TUsuarioalertafiscal u;
        u.Id = inteiro(q, "ID");
        u.Id_configuraalertafiscal = inteiro(q, "ID_CONFIGURAALERTAFISCAL");
        u.Usuario = texto(q, "USUARIO");
        lista.push_back(u);
    }
    q.Close();
    return lista;
}

// ---- Log of the months generated --------------------------------------------------------------------

std::optional<TLogalertafiscal> TLogalertafiscalDAO::Busca(const QString& codEmpresa, const QString& mesAno) {
    if (!TFuncoesBD::ExisteTabela(m_conexao, QStringLiteral("LOGALERTAFISCAL"))) return std::nullopt;
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral(
                   "SELECT ID, CODEMPRESA, MESANO, USUARIO, DATAHORA, ENVIOUEMAIL, ALERTASINTEGRA FROM LOGALERTAFISCAL")
            << QStringLiteral("WHERE CODEMPRESA = :CODEMPRESA AND MESANO = :MESANO")
            << QStringLiteral("ORDER BY ID");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
    // Bound as the text given, so the month must be written as it was stored: "03/2024", the form
    // MesAno builds, and not "3/2024".
    q.ParamByName(QStringLiteral("MESANO")) = mesAno;
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    TLogalertafiscal l;
    l.Id = inteiro(q, "ID");
    l.Codempresa = texto(q, "CODEMPRESA");
    l.Mesano = texto(q, "MESANO");
    l.Usuario = texto(q, "USUARIO");
    l.Datahora = q.FieldByName(QStringLiteral("DATAHORA")).toDateTime();
    l.Enviouemail = inteiro(q, "ENVIOUEMAIL");
    l.Alertasintegra = inteiro(q, "ALERTASINTEGRA");
    q.Close();
    return l;
}

// Success is the only value returned: a failure leaves by the exception.
bool TLogalertafiscalDAO::Insere(const TLogalertafiscal& log) {
    try {
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral(
                       "INSERT INTO LOGALERTAFISCAL (ID, CODEMPRESA, MESANO, USUARIO, DATAHORA, ENVIOUEMAIL, ALERTASINTEGRA)")
                << QStringLiteral(
                       "VALUES (:ID, :CODEMPRESA, :MESANO, :USUARIO, :DATAHORA, :ENVIOUEMAIL, :ALERTASINTEGRA)");
        q.ParamByName(QStringLiteral("ID")) = log.Id;
        q.ParamByName(QStringLiteral("CODEMPRESA")) = log.Codempresa;
        q.ParamByName(QStringLiteral("MESANO")) = log.Mesano;
        q.ParamByName(QStringLiteral("USUARIO")) = log.Usuario;
        // To the minute, as the suite has always stored it.
        const QTime hora = log.Datahora.time();
        // Rebuilding the time from hour and minute zeroes the seconds and milliseconds: 14:35:52
        // is stored as 14:35:00.
        q.ParamByName(QStringLiteral("DATAHORA")) =
            QDateTime(log.Datahora.date(), QTime(hora.hour(), hora.minute()));
        q.ParamByName(QStringLiteral("ENVIOUEMAIL")) = log.Enviouemail;
        q.ParamByName(QStringLiteral("ALERTASINTEGRA")) = log.Alertasintegra;
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Ocorreu um erro ao tentar inserir os dados da TLogalertafiscalDAO.\rMotivo: ") +
                   TraduzErroBanco(e));
    }
    return true;
}

void TLogalertafiscalDAO::MarcaEnviado(const QString& codEmpresa, const QString& mesAno) {
    try {
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral("UPDATE LOGALERTAFISCAL SET ENVIOUEMAIL = 1")
                << QStringLiteral("WHERE CODEMPRESA = :CODEMPRESA AND MESANO = :MESANO");
        q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
        q.ParamByName(QStringLiteral("MESANO")) = mesAno;
        // An UPDATE that matches no row is no error and changes nothing, so the month's row must
        // already have been inserted for the mark to be kept.
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Ocorreu um erro ao tentar alterar os dados da TLogalertafiscalDAO.\rMotivo: ") +
                   TraduzErroBanco(e));
    }
}

// ---- Dates of the reminder ------------------------------------------------------------------------

QString TAlertaMensal::MesAno() const { return Referencia.toString(QStringLiteral("MM/yyyy")); }

std::optional<TAlertaMensal> CalculaAlertaMensal(int diaInicio, const QString& mesAnoInicio, const QDate& hoje) {
    // Static, so the pattern is built once. It takes one or two digits for the month: "3/2024" and
    // "03/2024" are the same start.
    static const QRegularExpression formato(QStringLiteral("^(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = formato.match(mesAnoInicio.trimmed());
    // These tests come before any date is built, since diaNoMes needs a day of at least 1 and the
    // comparisons below need a valid hoje.
    if (diaInicio < 1 || !m.hasMatch() || !hoje.isValid()) return std::nullopt;
    const int mesInicio = m.captured(1).toInt();
    const int anoInicio = m.captured(2).toInt();
    // The pattern checks digits only; "13/2024", "00/2024" and year "0000" get through it and are
    // turned away here.
    if (mesInicio < 1 || mesInicio > 12 || anoInicio < 1) return std::nullopt;
    // With start day 31 and start month "02/2023" the first day is 28 February 2023: the 27th
    // gives nothing, the 28th gives January.
    if (hoje < diaNoMes(anoInicio, mesInicio, diaInicio)) return std::nullopt;

    // The start day in this month.
    const QDate diaDoMes = diaNoMes(hoje.year(), hoje.month(), diaInicio);
    TAlertaMensal a;
    // Compared with the shortened day, not with diaInicio: for start day 31, 30 April already
    // opens a new reminder, which a comparison with 31 would miss.
    if (hoje.day() < diaDoMes.day()) {
        const QDate anterior = hoje.addMonths(-1);
        // With start day 10, 5 January 2025 gives a Referencia in November 2024 and an Inicio of
        // 10 December 2024. addMonths carries the year over and shortens the day where needed,
        // which is harmless as Referencia only stands for its month.
        a.Referencia = hoje.addMonths(-2);
        // Only the year and month of anterior are used; its day comes from today, so the start day
        // is applied afresh.
        a.Inicio = diaNoMes(anterior.year(), anterior.month(), diaInicio);
    } else {
        a.Referencia = hoje.addMonths(-1);
        a.Inicio = diaDoMes;
    }
    // The month is added first and the day taken off after: 10 December 2024 becomes 10 January,
    // then 9 January 2025.
    a.Fim = a.Inicio.addMonths(1).addDays(-1);
    return a;
}
