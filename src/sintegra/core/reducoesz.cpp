// Z-reduction utilities of the fiscal-printer gathering: the reduction
// counter of a printer's day, and the 60M rows made from the Z-reduction
// table for the days the sales left without one.

#include "sintegra/core/dmsintegra.h"

#include "base/datas.h"
#include "base/funcoes.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>

using namespace sintegra;

namespace {

// A counter kept as text ("000123"); empty is 0.
qint64 contador(const QString& texto, qint64 seVazio = 0) {
    return Apara(texto).isEmpty() ? seVazio : NumeroDocumento(texto);
}

}  // namespace

int TDMSintegra::ContadorReducoes(const QString& numSerie, const QDate& data) {
    if (Apara(numSerie).isEmpty() || !data.isValid()) return 0;
    if (!m_qReducaoZc) {
        m_qReducaoZc = std::make_unique<QSqlQuery>(Prepara(m_cnVeltrax, QStringLiteral(
            "SELECT CONTADORREDUCOES FROM REDUCAOZ_C WHERE NUMSERIE = :PNumSerie AND DATAREDUCAO = :PData")));
    }
    QSqlQuery& q = *m_qReducaoZc;
    q.bindValue(QStringLiteral(":PNumSerie"), numSerie);
    q.bindValue(QStringLiteral(":PData"), data);
    Executa(q);
    const QString texto = q.next() ? Texto(q, QStringLiteral("CONTADORREDUCOES")) : QString();
    q.finish();
    return static_cast<int>(contador(texto));
}

bool TDMSintegra::Existe60M(const QString& numSerie, const QDate& data) const {
    return !Tipo60M.Faixa(std::make_tuple(data, numSerie)).empty();
}

void TDMSintegra::Gera60MReducaoZ() {
    QSqlQuery q = Prepara(m_cnVeltrax, QStringLiteral(
        "SELECT R.NUMSERIE, R.DATAREDUCAO, R.MAQUINA, R.COOINICIAL, R.COOFINAL, R.MAPARESUMO, "
        "R.REINICIOOPERACAO, R.VENDABRUTA, R.TOTALIZADORGERAL FROM REDUCAOZ_C R "
        "INNER JOIN PDVFISC P ON P.NUMSERIEDESCRIPTOGRAFADO = R.NUMSERIE "
        "WHERE R.DATAREDUCAO BETWEEN :PDataIni AND :PDataFim%1 ORDER BY R.DATAREDUCAO, R.NUMSERIE")
                              .arg(FiltroEmpresa(*this, QStringLiteral("PDVFISC"), QStringLiteral("P."))));
    LigaPeriodo(q, *this);
    LigaEmpresa(q, *this);
    Executa(q);
    while (q.next()) {
        TRegistro60M l;
        l.DataEmissao = Data(q, QStringLiteral("DATAREDUCAO"));
        l.NumSerie = Texto(q, QStringLiteral("NUMSERIE"));
        if (Existe60M(l.NumSerie, l.DataEmissao)) continue;
        l.maquina = Texto(q, QStringLiteral("MAQUINA"));
        l.Modelo = QStringLiteral("2D");
        l.CupomInicial = contador(Texto(q, QStringLiteral("COOINICIAL")), 1);
        l.CupomFinal = contador(Texto(q, QStringLiteral("COOFINAL")), 1);
        l.ReducaoZ = ContadorReducoes(l.NumSerie, l.DataEmissao);
        l.MapaResumo = Valor(q, QStringLiteral("MAPARESUMO")).toInt();
        l.ReinicioOperacao = contador(Texto(q, QStringLiteral("REINICIOOPERACAO")));
        l.VendaBruta = Numero(q, QStringLiteral("VENDABRUTA"));
        if (!Valor(q, QStringLiteral("VENDABRUTA")).isNull()) l.VendaBrutaReducao = l.VendaBruta;
        l.TotalizadorGeral = Numero(q, QStringLiteral("TOTALIZADORGERAL"));
        l.ECFGeral = true;
        Tipo60M.Adiciona(std::move(l));
    }
}
