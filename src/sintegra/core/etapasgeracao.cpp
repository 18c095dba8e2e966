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

// The order of the run: VerificaEncerramentosECF; GeraNotasSaida,
// VerificaSequenciaNotas (also MostraMensagens), VerificaCTeInutilizados,
// VerificaCTe (ckNfSaidC); VerificaCRZZerado; GeraRegistros60;
// GeraNotasEntrada, GeraConhecimentosFrete (ckNfEntrC); VerificaInventario,
// VerificaInventarioSAPI, VerificaInventarioGAM, GeraRegistro55;
// VerificaSemEntradas (reg88SME); VerificaSemSaidas (reg88SMS);
// VerificaCodigoBarras (reg88EAN); VerificaDevolucoes (reg88DV);
// VerificaEstoqueST (reg88STETSTITNF without GeraDecreto47547);
// VerificaDecretoMG (GeraDecreto47547).
const std::vector<TEtapaGeracao>& EtapasGeracao() {
    static const std::vector<TEtapaGeracao> etapas = {
        {QStringLiteral("VerificaEncerramentosECF"), [](const TOpcoesGeracao& o) { return o.ckECF; },
         &roda<&TDMSintegra::VerificaEncerramentosECF>},
        {QStringLiteral("GeraNotasSaida"), [](const TOpcoesGeracao& o) { return o.ckNfSaidC; },
         &roda<&TDMSintegra::GeraNotasSaida>},
        // Reads the register 50 lines of the issued invoices only: before any
        // other stage adds to that register.
        {QStringLiteral("VerificaSequenciaNotas"),
         [](const TOpcoesGeracao& o) { return o.ckNfSaidC && o.MostraMensagens; },
         &roda<&TDMSintegra::VerificaSequenciaNotas>},
        {QStringLiteral("VerificaCTeInutilizados"), [](const TOpcoesGeracao& o) { return o.ckNfSaidC; },
         &roda<&TDMSintegra::VerificaCTeInutilizados>},
        {QStringLiteral("VerificaCTe"), [](const TOpcoesGeracao& o) { return o.ckNfSaidC; },
         &roda<&TDMSintegra::VerificaCTe>},
        // Z-reductions without their counter stop the run; only the printer
        // closings and the issued documents are gathered before this check.
        {QStringLiteral("VerificaCRZZerado"), &sempre,
         [](TDMSintegra& dm) { return dm.VerificaCRZZerado(dm.DataInicial, dm.DataFinal); }},
        {QStringLiteral("GeraRegistros60"), [](const TOpcoesGeracao& o) { return o.ckECF; },
         &roda<&TDMSintegra::GeraRegistros60>},
        {QStringLiteral("GeraNotasEntrada"), [](const TOpcoesGeracao& o) { return o.ckNfEntrC; },
         &roda<&TDMSintegra::GeraNotasEntrada>},
        {QStringLiteral("GeraConhecimentosFrete"), [](const TOpcoesGeracao& o) { return o.ckNfEntrC; },
         &roda<&TDMSintegra::GeraConhecimentosFrete>},
        // With SAPI or GAM-57 the inventory goes to their own registers only.
        {QStringLiteral("VerificaInventario"),
         [](const TOpcoesGeracao& o) { return o.GeraInventario && !o.GeraSAPI && !o.GeraGAM; },
         &roda<&TDMSintegra::VerificaInventario>},
        {QStringLiteral("VerificaInventarioSAPI"), [](const TOpcoesGeracao& o) { return o.CkSAPIEst; },
         &roda<&TDMSintegra::VerificaInventarioSAPI>},
        {QStringLiteral("VerificaInventarioGAM"), [](const TOpcoesGeracao& o) { return o.GeraGAM; },
         &roda<&TDMSintegra::VerificaInventarioGAM>},
        {QStringLiteral("GeraRegistro55"), [](const TOpcoesGeracao& o) { return o.GNRE; },
         &roda<&TDMSintegra::GeraRegistro55>},
        {QStringLiteral("VerificaSemEntradas"), [](const TOpcoesGeracao& o) { return o.reg88SME; },
         &roda<&TDMSintegra::VerificaSemEntradas>},
        {QStringLiteral("VerificaSemSaidas"), [](const TOpcoesGeracao& o) { return o.reg88SMS; },
         &roda<&TDMSintegra::VerificaSemSaidas>},
        {QStringLiteral("VerificaCodigoBarras"), [](const TOpcoesGeracao& o) { return o.reg88EAN; },
         &roda<&TDMSintegra::VerificaCodigoBarras>},
        {QStringLiteral("VerificaDevolucoes"), [](const TOpcoesGeracao& o) { return o.reg88DV; },
         &roda<&TDMSintegra::VerificaDevolucoes>},
        // The MG decree gathers the same two registers in its own way.
        {QStringLiteral("VerificaEstoqueST"),
         [](const TOpcoesGeracao& o) { return o.reg88STETSTITNF && !o.GeraDecreto47547; },
         &roda<&TDMSintegra::VerificaEstoqueST>},
        {QStringLiteral("VerificaDecretoMG"), [](const TOpcoesGeracao& o) { return o.GeraDecreto47547; },
         [](TDMSintegra& dm) {
             dm.VerificaDecretoMG(dm.dataMudancaST);
             return true;
         }},
    };
    return etapas;
}

QStringList EtapasDaExecucao(const TOpcoesGeracao& opcoes) {
    QStringList nomes;
    for (const TEtapaGeracao& e : EtapasGeracao())
        if (e.Ativa(opcoes)) nomes << e.Nome;
    return nomes;
}
