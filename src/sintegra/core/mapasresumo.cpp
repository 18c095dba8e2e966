// Register 60A from the Z-reduction: when the branch keeps its fiscal books
// from the printers' daily summary (the mapa-resumo), a printer's day is
// written with the totalizers its Z-reduction recorded instead of its sales.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/ecf.h"

#include <QSqlQuery>

using namespace sintegra;

bool TDMSintegra::MapaResumoReducaoZ(const QString& numSerie, const QDate& dia) {
    if (Apara(Texto(ParaLiv, QStringLiteral("EmiteMapaResumo"))) != QLatin1String("S")) return false;

    // One reading per printer and day: every sale of the day asks.
    const auto chave = std::make_pair(numSerie, dia);
    if (const auto it = m_reducoesComTotalizadores.find(chave); it != m_reducoesComTotalizadores.end())
        return it->second;

    QSqlQuery q = Prepara(m_cnVeltrax, QStringLiteral(
        "SELECT C.NUMSERIE, C.DATAREDUCAO, I.ICMS, I.VALORICMS FROM REDUCAOZ_C C "
        "INNER JOIN REDUCAOZ_I I ON I.NUMSERIE = C.NUMSERIE AND I.DATAREDUCAO = C.DATAREDUCAO "
        "WHERE C.DATAREDUCAO = :PData AND C.NUMSERIE = :PNumSerie"));
    q.bindValue(QStringLiteral(":PData"), dia);
    q.bindValue(QStringLiteral(":PNumSerie"), numSerie);
    Executa(q);
    struct Totalizador {
        QDate dia;
        QString icms;
        double valor;
    };
    std::vector<Totalizador> totalizadores;
    while (q.next())
        totalizadores.push_back({Data(q, QStringLiteral("DATAREDUCAO")), Texto(q, QStringLiteral("ICMS")),
                                 Numero(q, QStringLiteral("VALORICMS"))});
    const bool temTotalizadores = !totalizadores.empty();
    m_reducoesComTotalizadores[chave] = temTotalizadores;
    if (!temTotalizadores) return false;

    // The day already has its lines (kept in the database): nothing added.
    if (!Tipo60A.Faixa(std::make_tuple(dia, numSerie)).empty()) return true;
    for (const Totalizador& t : totalizadores) {
        const QString codigo = CodigoTotalizador60(t.icms);
        if (codigo.isEmpty()) continue;
        TRegistro60A modelo;
        modelo.DataEmissao = t.dia;
        modelo.NumSerie = numSerie;
        modelo.AliqICMS = codigo;
        auto [linha, nova] = Tipo60A.LocalizaOuAdiciona(modelo);
        linha->ValorTotal += t.valor;
    }
    return true;
}
