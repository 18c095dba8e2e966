// Z-reduction utilities of the fiscal-printer gathering: the period's
// Z-reductions read once, the reduction counter of a printer's day, and the
// 60M rows made from the Z-reduction table for the days the sales left
// without one.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

#include "base/datas.h"
#include "base/funcoes.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>

using namespace sintegra;

namespace {

// A counter kept as text ("000123"); empty is 0.
qint64 contador(const QString& texto, qint64 seVazio = 0) {
    return Apara(texto).isEmpty() ? seVazio : NumeroDocumento(texto);
}

// A serial number as the database compares it: trailing blanks do not count.
std::pair<QString, QDate> chaveDia(const QString& numSerie, const QDate& dia) {
    return {TCadastrosSintegra::Chave(numSerie), dia};
}

}  // namespace

// Answers from two caches kept in m_dados: the whole period, loaded by one query on the first
// request, and single days outside it, queried one by one. The pointer returned points into a
// cache, so the caller must not free it; null means that the printer has no Z-reduction on that
// day.
const TDMSintegra::TReducaoZDia* TDMSintegra::ReducaoZ(const QString& numSerie, const QDate& dia) {
    if (m_dados->diaDoPeriodo(dia)) {
        // Tests whether the load was done, not whether it found rows: a period without
        // Z-reductions leaves an empty hash here and is not queried again.
        if (!m_dados->reducoesZ) {
            firebird::TConsultaLeitor q = Leitor().Prepara(QStringLiteral(
                "SELECT NUMSERIE, DATAREDUCAO, CONTADORREDUCOES, MAPARESUMO, TOTALIZADORGERAL, VENDABRUTA "
                "FROM REDUCAOZ_C WHERE DATAREDUCAO BETWEEN ? AND ?"));
            q.Liga(0, m_dados->dataInicial).Liga(1, m_dados->dataFinal).Executa();
            QHash<std::pair<QString, QDate>, TReducaoZDia> reducoes;
            while (q.Proxima()) {
                TReducaoZDia r;
                r.ContadorReducoes = q.Texto(2);
                r.MapaResumo = static_cast<int>(q.Inteiro(3));
                r.TotalizadorGeral = q.Numero(4);
                if (!q.Nulo(5)) r.VendaBruta = q.Numero(5);
                // A second row with the same key replaces the one read before it.
                reducoes.insert(chaveDia(q.Texto(0), q.Data(1)), std::move(r));
            }
            // Stored only once every row has been read, so an error raised in the loop leaves the
            // cache unset and the next call loads it again, instead of working with half a period.
            m_dados->reducoesZ = std::move(reducoes);
        }
        const auto it = m_dados->reducoesZ->constFind(chaveDia(numSerie, dia));
        return it == m_dados->reducoesZ->constEnd() ? nullptr : &*it;
    }

    const auto chave = chaveDia(numSerie, dia);
    auto it = m_dados->reducoesZForaDoPeriodo.find(chave);
    if (it == m_dados->reducoesZForaDoPeriodo.end()) {
        QSqlQuery q = Prepara(CnVeltrax(), QStringLiteral(
            "SELECT CONTADORREDUCOES, MAPARESUMO, TOTALIZADORGERAL, VENDABRUTA FROM REDUCAOZ_C "
            "WHERE NUMSERIE = :PNumSerie AND DATAREDUCAO = :PData"));
        q.bindValue(QStringLiteral(":PNumSerie"), numSerie);
        q.bindValue(QStringLiteral(":PData"), dia);
        Executa(q);
        std::optional<TReducaoZDia> r;
        if (q.next()) {
            r.emplace();
            r->ContadorReducoes = q.value(0).toString();
            r->MapaResumo = q.value(1).toInt();
            r->TotalizadorGeral = q.value(2).toDouble();
            if (!q.value(3).isNull()) r->VendaBruta = q.value(3).toDouble();
        }
        // A day without a row is stored as well, as an empty optional, so asking for it again
        // costs no query.
        it = m_dados->reducoesZForaDoPeriodo.emplace(chave, std::move(r)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// A blank serial or an invalid date gives 0 without a lookup; a day without a Z-reduction or with
// a blank counter gives 0 too. GravaRegistro60 takes 0 as "no counter" when it estimates a day's
// totals.
int TDMSintegra::ContadorReducoes(const QString& numSerie, const QDate& data) {
    if (Apara(numSerie).isEmpty() || !data.isValid()) return 0;
    const TReducaoZDia* r = ReducaoZ(numSerie, data);
    return static_cast<int>(contador(r ? r->ContadorReducoes : QString()));
}

bool TDMSintegra::Existe60M(const QString& numSerie, const QDate& data) const {
    // The key is day first, then serial, the order in which Tipo60M is sorted; swapping the two
    // would search for the wrong range.
    return !Tipo60M.Faixa(std::make_tuple(data, numSerie)).empty();
}

// Has to run after the sales have put their rows in Tipo60M: Existe60M is what keeps a day already
// covered from getting a second 60M row.
void TDMSintegra::Gera60MReducaoZ() {
    // Decides both the extra condition in the SQL and the third bound value below; the two must
    // stay in step, or the number of parameters no longer matches.
    const bool porFilial = !FiltroEmpresa(*this, QStringLiteral("PDVFISC")).isEmpty();
    firebird::TConsultaLeitor q = Leitor().Prepara(QStringLiteral(
        "SELECT R.NUMSERIE, R.DATAREDUCAO, R.MAQUINA, R.COOINICIAL, R.COOFINAL, R.MAPARESUMO, "
        "R.REINICIOOPERACAO, R.VENDABRUTA, R.TOTALIZADORGERAL FROM REDUCAOZ_C R "
        "INNER JOIN PDVFISC P ON P.NUMSERIEDESCRIPTOGRAFADO = R.NUMSERIE "
        "WHERE R.DATAREDUCAO BETWEEN ? AND ?%1 ORDER BY R.DATAREDUCAO, R.NUMSERIE")
                                                       .arg(porFilial ? QStringLiteral(" AND P.CODEMPRESA = ?")
                                                                      : QString()));
    q.Liga(0, DataInicialData()).Liga(1, DataFinalData());
    if (porFilial) q.Liga(2, CodEmpresa());
    q.Executa();
    while (q.Proxima()) {
        TRegistro60M l;
        l.DataEmissao = q.Data(1);
        l.NumSerie = q.Texto(0);
        if (Existe60M(l.NumSerie, l.DataEmissao)) continue;
        l.maquina = q.Texto(2);
        l.Modelo = QStringLiteral("2D");
        // A blank receipt number becomes 1 here, while the blank counters below become 0.
        l.CupomInicial = contador(q.Texto(3), 1);
        l.CupomFinal = contador(q.Texto(4), 1);
        l.ReducaoZ = ContadorReducoes(l.NumSerie, l.DataEmissao);
        l.MapaResumo = static_cast<int>(q.Inteiro(5));
        l.ReinicioOperacao = contador(q.Texto(6));
        l.VendaBruta = q.Numero(7);
        // Left unset when the column is null, because GravaRegistro60 compares it with the sum of
        // the 60A lines whenever it is set; a 0 in its place would list a false difference.
        if (!q.Nulo(7)) l.VendaBrutaReducao = l.VendaBruta;
        l.TotalizadorGeral = q.Numero(8);
        // Makes GravaRegistro60 write this grand total as it stands instead of estimating one from
        // an earlier day.
        l.ECFGeral = true;
        Tipo60M.Adiciona(std::move(l));
    }
}
