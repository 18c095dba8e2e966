// Stages: a month without movement. 88SME when the branch received no
// invoice in the period (series "A" and operations kept out of the books,
// GeraLivros "2", do not count), 88SMS when it issued none (series "A" does
// not count; every operation does). Each table gets one row at most.

#include "sintegra/core/dmsintegra.h"

#include "sintegra/core/consultas.h"

#include <QSqlQuery>

using namespace sintegra;

namespace {

int conta(TDMSintegra& dm, const QString& sql) {
    QSqlQuery q = Prepara(dm.CnVeltrax(), sql);
    LigaEmpresa(q, dm);
    LigaPeriodo(q, dm);
    Executa(q);
    return q.next() ? q.value(0).toInt() : 0;
}

void semMovimento(TDMSintegra& dm, TTabela88SM& tabela, const QString& mensagem) {
    if (!tabela.Vazia()) return;
    tabela.Adiciona(TRegistro88SM{.CNPJ = dm.CNPJEmpresa, .Mensagem = mensagem});
}

}  // namespace

void TDMSintegra::VerificaSemEntradas() {
    const int notas = conta(*this, QStringLiteral(
        "SELECT COUNT(C.NUMERONF) FROM NFENTRC C INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
        "WHERE C.CODEMPRESA = :PCodEmpresa AND C.DT_ENTRADA BETWEEN :PDataIni AND :PDataFim "
        "AND COALESCE(C.SERIE, '') <> 'A' AND COALESCE(O.GERALIVROS, '') <> '2'"));
    if (notas == 0) semMovimento(*this, Tipo88SME, QStringLiteral("Sem Movimentos de Entradas"));
}

void TDMSintegra::VerificaSemSaidas() {
    const int notas = conta(*this, QStringLiteral(
        "SELECT COUNT(C.NUMNF) FROM NFSAIDC C INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
        "WHERE C.CODEMPRESA = :PCodEmpresa AND C.DT_EMISSAO BETWEEN :PDataIni AND :PDataFim "
        "AND COALESCE(C.SERIE, '') <> 'A'"));
    if (notas == 0) semMovimento(*this, Tipo88SMS, QStringLiteral("Sem Movimentos de Saídas"));
}
