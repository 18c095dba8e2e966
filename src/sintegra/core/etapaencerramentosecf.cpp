// Stage: the printers that closed receipts in the period must be registered
// for the branch (PDVFISC); each one that is not is shown to the user, once,
// and the run goes on (its sales stay out of the registers 60).

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/ecf.h"

#include <QSqlQuery>

using namespace sintegra;

void TDMSintegra::VerificaEncerramentosECF() {
    MostraStatus(0, QStringLiteral("Verificando Encerra"));
    const TChavesECF chaves = LeChavesECF(*this);
    const QString filial = chaves.porFilial ? QStringLiteral(" AND CODEMPRESA = :PCodEmpresa") : QString();

    QSqlQuery maquinas = Prepara(m_cnVeltrax, QStringLiteral(
        "SELECT MAQUINA FROM ENCERRA WHERE DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim%1 "
        "GROUP BY MAQUINA ORDER BY MAQUINA").arg(filial));
    LigaPeriodo(maquinas, *this);
    LigaEmpresa(maquinas, *this);
    Executa(maquinas);
    QStringList lista;
    while (maquinas.next()) lista << Texto(maquinas, QStringLiteral("MAQUINA"));

    QSqlQuery cadastro = Prepara(m_cnVeltrax, QStringLiteral(
        "SELECT COUNT(*) FROM PDVFISC WHERE MAQUINA = :PMaquina%1").arg(filial));
    for (const QString& maquina : lista) {
        cadastro.bindValue(QStringLiteral(":PMaquina"), NumeroMaquina(maquina));
        LigaEmpresa(cadastro, *this);
        Executa(cadastro);
        const bool cadastrada = cadastro.next() && cadastro.value(0).toInt() > 0;
        cadastro.finish();
        if (!cadastrada && m_dialogo)
            m_dialogo->informacao(QStringLiteral("Número de série da máquina ") + maquina +
                                  QStringLiteral(" não encontrado.\rVerifique as configurações do ECF."));
    }
}
