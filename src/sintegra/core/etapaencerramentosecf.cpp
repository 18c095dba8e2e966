// Stage: the printers that closed receipts in the period must be registered
// for the branch (PDVFISC); each one that is not is shown to the user, once,
// and the run goes on (its sales stay out of the registers 60).

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

#include "base/funcoes.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/ecf.h"

#include <QSet>

using namespace sintegra;

void TDMSintegra::VerificaEncerramentosECF() {
    MostraStatus(0, QStringLiteral("Verificando fechamentos de caixa"));
    const TChavesECF chaves = LeChavesECF(*this);
    const QString filial = chaves.porFilial ? QStringLiteral(" AND CODEMPRESA = ?") : QString();

    // The machines that closed receipts, in their order, once each (the
    // database's days of a machine come one after another).
    QStringList lista;
    const TDiaEncerramentos* anterior = nullptr;
    for (const TDiaEncerramentos& d : DiasEncerramentos()) {
        if (!anterior || anterior->maquinaNula != d.maquinaNula ||
            TCadastrosSintegra::Chave(anterior->maquina) != TCadastrosSintegra::Chave(d.maquina))
            lista << d.maquina;
        anterior = &d;
    }

    // The branch's registered printers, read once (their numbers as the
    // database compares them: trailing blanks do not count).
    firebird::TConsultaLeitor cadastro =
        Leitor().Prepara(QStringLiteral("SELECT MAQUINA FROM PDVFISC WHERE MAQUINA IS NOT NULL%1").arg(filial));
    if (chaves.porFilial) cadastro.Liga(0, CodEmpresa());
    cadastro.Executa();
    QSet<QString> cadastradas;
    while (cadastro.Proxima()) cadastradas.insert(TCadastrosSintegra::Chave(cadastro.Texto(0)));

    for (const QString& maquina : lista) {
        const bool cadastrada = cadastradas.contains(TCadastrosSintegra::Chave(NumeroMaquina(maquina)));
        if (!cadastrada && m_dados->dialogo)
            m_dados->dialogo->informacao(QStringLiteral("Número de série da máquina ") + maquina +
                                         QStringLiteral(" não encontrado.\rVerifique as configurações do ECF."));
    }
}
