// Register 60A from the Z-reduction: when the branch keeps its fiscal books
// from the printers' daily summary (the mapa-resumo), a printer's day is
// written with the totalizers its Z-reduction recorded instead of its sales.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

#include "base/funcoes.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/ecf.h"

#include <QSqlQuery>

using namespace sintegra;

bool TDMSintegra::MapaResumoReducaoZ(const QString& numSerie, const QDate& dia) {
    // One reading per printer and day: every sale of the day asks (a day is
    // kept only when the branch keeps the mapa-resumo).
    const auto chave = std::make_pair(numSerie, dia);
    if (const auto it = m_dados->reducoesComTotalizadores.find(chave); it != m_dados->reducoesComTotalizadores.end())
        return it->second;
    if (Apara(Texto(ParaLiv, QStringLiteral("EmiteMapaResumo"))) != QLatin1String("S")) return false;

    // The totalizers of the day, in the order the table keeps them: during
    // a run those of the whole period are read once.
    const std::pair<QString, QDate> chaveLida{TCadastrosSintegra::Chave(numSerie), dia};
    std::vector<TDados::TTotalizadorZ> doDia;
    const std::vector<TDados::TTotalizadorZ>* totalizadores = &doDia;
    if (m_dados->diaDoPeriodo(dia)) {
        if (!m_dados->totalizadoresZ) {
            firebird::TConsultaLeitor q = Leitor().Prepara(QStringLiteral(
                "SELECT I.NUMSERIE, I.DATAREDUCAO, I.ICMS, I.VALORICMS FROM REDUCAOZ_C C "
                "INNER JOIN REDUCAOZ_I I ON I.NUMSERIE = C.NUMSERIE AND I.DATAREDUCAO = C.DATAREDUCAO "
                "WHERE C.DATAREDUCAO BETWEEN ? AND ? ORDER BY I.NUMSERIE, I.DATAREDUCAO, I.RDB$DB_KEY"));
            q.Liga(0, m_dados->dataInicial).Liga(1, m_dados->dataFinal).Executa();
            QHash<std::pair<QString, QDate>, std::vector<TDados::TTotalizadorZ>> lidos;
            while (q.Proxima())
                lidos[{TCadastrosSintegra::Chave(q.Texto(0)), q.Data(1)}].push_back({q.Texto(2), q.Numero(3)});
            m_dados->totalizadoresZ = std::move(lidos);
        }
        const auto it = m_dados->totalizadoresZ->constFind(chaveLida);
        totalizadores = it == m_dados->totalizadoresZ->constEnd() ? &doDia : &*it;
    } else {
        QSqlQuery q = Prepara(CnVeltrax(), QStringLiteral(
            "SELECT I.ICMS, I.VALORICMS FROM REDUCAOZ_C C "
            "INNER JOIN REDUCAOZ_I I ON I.NUMSERIE = C.NUMSERIE AND I.DATAREDUCAO = C.DATAREDUCAO "
            "WHERE C.DATAREDUCAO = :PData AND C.NUMSERIE = :PNumSerie"));
        q.bindValue(QStringLiteral(":PData"), dia);
        q.bindValue(QStringLiteral(":PNumSerie"), numSerie);
        Executa(q);
        while (q.next()) doDia.push_back({q.value(0).toString(), q.value(1).toDouble()});
    }
    const bool temTotalizadores = !totalizadores->empty();
    m_dados->reducoesComTotalizadores[chave] = temTotalizadores;
    if (!temTotalizadores) return false;

    // The day already has its lines (kept in the database): nothing added.
    if (!Tipo60A.Faixa(std::make_tuple(dia, numSerie)).empty()) return true;
    for (const TDados::TTotalizadorZ& t : *totalizadores) {
        const QString codigo = CodigoTotalizador60(t.icms);
        if (codigo.isEmpty()) continue;
        TRegistro60A modelo;
        modelo.DataEmissao = dia;
        modelo.NumSerie = numSerie;
        modelo.AliqICMS = codigo;
        auto [linha, nova] = Tipo60A.LocalizaOuAdiciona(modelo);
        linha->ValorTotal += t.valor;
    }
    return true;
}
