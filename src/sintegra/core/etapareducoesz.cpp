// Stage: Z-reductions of the period without their counter stop the run.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

#include "sintegra/core/consultas.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace sintegra;

namespace {

// A date column as the suite shows it: the day, and the time when it has one.
QString textoData(const QVariant& v) {
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // Midnight counts as a day without a time: 05/03/2024 00:00:00 gives "05/03/2024", while
        // 14:30 on that day gives "05/03/2024 14:30:00".
        if (dt.time() == QTime(0, 0)) return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return v.toString().trimmed();
}

// The days of the period whose Z-reductions in the table have no counter.
bool leReducoesSemContador(TDMSintegra& dm, const QString& tabela, const QString& colunaData, const QString& filtro,
                           const QDate& inicio, const QDate& fim, QStringList* datas) {
    // Any table other than REDUCAOZ_C is read by CRZ, so a further table needs its counter column
    // chosen here.
    const QString colunaContador =
        tabela == QLatin1String("REDUCAOZ_C") ? QStringLiteral("CONTADORREDUCOES") : QStringLiteral("CRZ");
    // The parentheses keep the period and the branch filter applying to both counter tests. The
    // filter is appended as it stands, so it must be empty or begin with " AND". Rows are not made
    // distinct: two such reductions on one day list it twice.
    QSqlQuery q = Prepara(dm.CnVeltrax(), QStringLiteral(
        "SELECT %1 FROM %2 WHERE %1 BETWEEN :PDataIni AND :PDataFim "
        "AND (%3 IS NULL OR TRIM(%3) = '')%4 ORDER BY %1").arg(colunaData, tabela, colunaContador, filtro));
    q.bindValue(QStringLiteral(":PDataIni"), inicio);
    q.bindValue(QStringLiteral(":PDataFim"), fim);
    LigaEmpresa(q, dm);
    Executa(q);
    while (q.next()) datas->append(textoData(q.value(0)));
    // The list is appended to and not cleared, so the result is right only if the caller passes it
    // empty.
    return !datas->isEmpty();
}

}  // namespace

// Returns true to let the run go on. REDUCOESZ is queried only when REDUCAOZ_C yields no row,
// which also leaves the shared list empty for it, so the message names a single table.
bool TDMSintegra::VerificaCRZZerado(const QString& dataIni, const QString& dataFim) {
    const QDate inicio = DataDoTexto(dataIni);
    const QDate fim = DataDoTexto(dataFim);

    // Only the reductions of this branch: by the table's own branch column,
    // else through the printers registered for the branch.
    const QString pdvFisc = QStringLiteral("PDVFISC");
    // Stays empty when neither way to the branch exists; the reductions of all branches then
    // count.
    QString filtroZ;
    if (ExisteCampo(CnVeltrax(), QStringLiteral("REDUCAOZ_C"), QStringLiteral("CODEMPRESA")))
        filtroZ = QStringLiteral(" AND CODEMPRESA = :PCodEmpresa");
    else if (ExisteCampo(CnVeltrax(), pdvFisc, QStringLiteral("CODEMPRESA")) &&
             ExisteCampo(CnVeltrax(), pdvFisc, QStringLiteral("NUMSERIEDESCRIPTOGRAFADO")))
        filtroZ = QStringLiteral(" AND NUMSERIE IN (SELECT P.NUMSERIEDESCRIPTOGRAFADO FROM PDVFISC P "
                                 "WHERE P.CODEMPRESA = :PCodEmpresa)");
    const QString filtroRz = FiltroEmpresa(*this, QStringLiteral("REDUCOESZ"));

    QStringList datas;
    QString tabela;
    if (leReducoesSemContador(*this, QStringLiteral("REDUCAOZ_C"), QStringLiteral("DATAREDUCAO"), filtroZ, inicio, fim, &datas))
        tabela = QStringLiteral("REDUCAOZ_C");
    else if (leReducoesSemContador(*this, QStringLiteral("REDUCOESZ"), QStringLiteral("DATAMOVIMENTO"), filtroRz, inicio,
                                   fim, &datas))
        tabela = QStringLiteral("REDUCOESZ");
    else
        return true;

    QString mensagem = QStringLiteral("Existem registros na tabela %1 com o CRZ zerado na(s) data(s):\r\n").arg(tabela);
    for (int i = 0; i < datas.size(); ++i) {
        mensagem += QLatin1Char(' ') + datas[i];
        // Breaks after each third date: of four dates, the fourth starts a second line.
        if ((i + 1) % 3 == 0) mensagem += QStringLiteral("\r\n");
    }
    mensagem += QStringLiteral(".\r\nProcure a central de antendimentos.");
    // Set only on this failing path; a true result leaves the earlier reason untouched.
    m_dados->motivoInterrupcao = mensagem;
    return false;
}

