// Stage: GNRE payments of the period (register 55).

#include "sintegra/core/dmsintegra.h"

#include "sintegra/core/consultas.h"

using namespace sintegra;

// Turns each CadGNRE row paid within the period into one register 55 line, copying the columns
// unchanged and adding the lines to Tipo55 in payment-date order.
void TDMSintegra::GeraRegistro55() {
    QSqlQuery q = Prepara(CnVeltrax(), QStringLiteral(
        "Select * From CadGNRE Where DT_PAGAMENTO Between :PDataIni And :PDataFim Order By DT_PAGAMENTO"));
    // Must come between Prepara and Executa, as nothing else here binds :PDataIni and :PDataFim.
    // Between includes both end dates and drops rows whose DT_PAGAMENTO is null.
    LigaPeriodo(q, *this);
    Executa(q);
    while (q.next()) {
        TRegistro55 l;
        l.NUMEROGNRE = Texto(q, QStringLiteral("NUMEROGNRE"));
        l.CNPJ = Texto(q, QStringLiteral("CGCCPF"));
        l.Inscricao = Texto(q, QStringLiteral("INSCEST"));
        l.DT_PAGAMENTO = Data(q, QStringLiteral("DT_PAGAMENTO"));
        l.UF_SUBS = Texto(q, QStringLiteral("UF_SUBS"));
        l.UF_FAVOR = Texto(q, QStringLiteral("UF_FAVOR"));
        l.CODBANCO = Texto(q, QStringLiteral("CODBANCO"));
        l.CODAGENCIA = Texto(q, QStringLiteral("CODAGENCIA"));
        l.VLRGNRE = Numero(q, QStringLiteral("VLRGNRE"));
        l.DT_VENCIMENTO = Data(q, QStringLiteral("DT_VENCIMENTO"));
        l.MESANOREF = Texto(q, QStringLiteral("MESANOREF"));
        l.CONVENIO = Texto(q, QStringLiteral("CONVENIO"));
        // The move is fine because l is built anew for each row.
        Tipo55.Adiciona(std::move(l));
    }
}
