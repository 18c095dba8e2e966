#include "sintegra/core/etapasgeracao.h"

#include "sintegra/core/dmsintegra.h"

namespace {

template <void (TDMSintegra::*Etapa)()>
bool roda(TDMSintegra& dm) {
    (dm.*Etapa)();
    return true;
}

bool sempre(const TOpcoesGeracao&) { return true; }

}  // namespace

// The order of the run. Stages still to come take their place in this order:
//   VerificaEncerramentosECF (ckECF); GeraNotasSaida, VerificaSequenciaNotas
//   (also MostraMensagens), VerificaCTeInutilizados, VerificaCTe (ckNfSaidC);
//   -- VerificaCRZZerado --;
//   GeraRegistros60 (ckECF); -- GeraNotasEntrada, GeraConhecimentosFrete
//   (ckNfEntrC) --; VerificaInventario (GeraInventario without GeraSAPI and
//   GeraGAM); VerificaInventarioSAPI (CkSAPIEst); VerificaInventarioGAM
//   (GeraGAM); -- GeraRegistro55 --; VerificaSemEntradas (reg88SME);
//   VerificaSemSaidas (reg88SMS); VerificaCodigoBarras (reg88EAN);
//   VerificaDevolucoes (reg88DV); VerificaEstoqueST (reg88STETSTITNF without
//   GeraDecreto47547); VerificaDecretoMG (GeraDecreto47547).
const std::vector<TEtapaGeracao>& EtapasGeracao() {
    static const std::vector<TEtapaGeracao> etapas = {
        // Z-reductions without their counter stop the run; only the printer
        // closings and the issued documents are gathered before this check.
        {QStringLiteral("VerificaCRZZerado"), &sempre,
         [](TDMSintegra& dm) { return dm.VerificaCRZZerado(dm.DataInicial, dm.DataFinal); }},
        {QStringLiteral("GeraNotasEntrada"), [](const TOpcoesGeracao& o) { return o.ckNfEntrC; },
         &roda<&TDMSintegra::GeraNotasEntrada>},
        {QStringLiteral("GeraConhecimentosFrete"), [](const TOpcoesGeracao& o) { return o.ckNfEntrC; },
         &roda<&TDMSintegra::GeraConhecimentosFrete>},
        {QStringLiteral("GeraRegistro55"), [](const TOpcoesGeracao& o) { return o.GNRE; },
         &roda<&TDMSintegra::GeraRegistro55>},
    };
    return etapas;
}

QStringList EtapasDaExecucao(const TOpcoesGeracao& opcoes) {
    QStringList nomes;
    for (const TEtapaGeracao& e : EtapasGeracao())
        if (e.Ativa(opcoes)) nomes << e.Nome;
    return nomes;
}
