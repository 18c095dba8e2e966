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
        {QStringLiteral("VerificaEncerramentosECF"), {}, [](const TOpcoesGeracao& o) { return o.ckECF; },
         &roda<&TDMSintegra::VerificaEncerramentosECF>},
        // 61 and 61R: series D and NFC-e; 88C, 88D and 88E: the GAM-57 items.
        {QStringLiteral("GeraNotasSaida"),
         {"Tipo50", "Tipo51", "Tipo53", "Tipo54", "Tipo61", "Tipo61R", "Tipo70", "Tipo75", "Tipo88SP03", "Tipo88SP05",
          "Tipo88CGam", "Tipo88DGam", "Tipo88EGam", "Tron"},
         [](const TOpcoesGeracao& o) { return o.ckNfSaidC; }, &roda<&TDMSintegra::GeraNotasSaida>},
        // Reads the register 50 lines of the issued invoices only: before any
        // other stage adds to that register.
        {QStringLiteral("VerificaSequenciaNotas"), {},
         [](const TOpcoesGeracao& o) { return o.ckNfSaidC && o.MostraMensagens; },
         &roda<&TDMSintegra::VerificaSequenciaNotas>},
        {QStringLiteral("VerificaCTeInutilizados"), {"Tipo70"}, [](const TOpcoesGeracao& o) { return o.ckNfSaidC; },
         &roda<&TDMSintegra::VerificaCTeInutilizados>},
        {QStringLiteral("VerificaCTe"), {"Tipo70", "Tipo71"}, [](const TOpcoesGeracao& o) { return o.ckNfSaidC; },
         &roda<&TDMSintegra::VerificaCTe>},
        // Z-reductions without their counter stop the run; only the printer
        // closings and the issued documents are gathered before this check.
        {QStringLiteral("VerificaCRZZerado"), {}, &sempre,
         [](TDMSintegra& dm) { return dm.VerificaCRZZerado(dm.DataInicial, dm.DataFinal); }},
        {QStringLiteral("GeraRegistros60"),
         {"Tipo60M", "Tipo60A", "Tipo60D", "Tipo60I", "Tipo60R", "Tipo75", "Tipo88EGam"},
         [](const TOpcoesGeracao& o) { return o.ckECF; }, &roda<&TDMSintegra::GeraRegistros60>},
        {QStringLiteral("GeraNotasEntrada"),
         {"Tipo50", "Tipo51", "Tipo53", "Tipo54", "Tipo70", "Tipo75", "Tipo88SP03", "Tipo88SP04", "Tipo88SP05",
          "Tipo88CGam", "Tipo88DGam", "Tipo88EGam", "Tron"},
         [](const TOpcoesGeracao& o) { return o.ckNfEntrC; }, &roda<&TDMSintegra::GeraNotasEntrada>},
        {QStringLiteral("GeraConhecimentosFrete"), {"Tipo70", "Tipo88SP04", "Tron"},
         [](const TOpcoesGeracao& o) { return o.ckNfEntrC; }, &roda<&TDMSintegra::GeraConhecimentosFrete>},
        // With SAPI or GAM-57 the inventory goes to their own registers only.
        {QStringLiteral("VerificaInventario"), {"Tipo74", "Tipo75"},
         [](const TOpcoesGeracao& o) { return o.GeraInventario && !o.GeraSAPI && !o.GeraGAM; },
         &roda<&TDMSintegra::VerificaInventario>},
        {QStringLiteral("VerificaInventarioSAPI"), {"Tipo88SP02"}, [](const TOpcoesGeracao& o) { return o.CkSAPIEst; },
         &roda<&TDMSintegra::VerificaInventarioSAPI>},
        {QStringLiteral("VerificaInventarioGAM"), {"Tipo88QGam"}, [](const TOpcoesGeracao& o) { return o.GeraGAM; },
         &roda<&TDMSintegra::VerificaInventarioGAM>},
        {QStringLiteral("GeraRegistro55"), {"Tipo55"}, [](const TOpcoesGeracao& o) { return o.GNRE; },
         &roda<&TDMSintegra::GeraRegistro55>},
        {QStringLiteral("VerificaSemEntradas"), {"Tipo88SME"}, [](const TOpcoesGeracao& o) { return o.reg88SME; },
         &roda<&TDMSintegra::VerificaSemEntradas>},
        {QStringLiteral("VerificaSemSaidas"), {"Tipo88SMS"}, [](const TOpcoesGeracao& o) { return o.reg88SMS; },
         &roda<&TDMSintegra::VerificaSemSaidas>},
        {QStringLiteral("VerificaCodigoBarras"), {"Tipo88EAN", "Tipo75"},
         [](const TOpcoesGeracao& o) { return o.reg88EAN; }, &roda<&TDMSintegra::VerificaCodigoBarras>},
        {QStringLiteral("VerificaDevolucoes"), {"Tipo88DV"}, [](const TOpcoesGeracao& o) { return o.reg88DV; },
         &roda<&TDMSintegra::VerificaDevolucoes>},
        // The MG decree gathers the same two registers in its own way.
        {QStringLiteral("VerificaEstoqueST"), {"Tipo88stes", "Tipo88stitnf"},
         [](const TOpcoesGeracao& o) { return o.reg88STETSTITNF && !o.GeraDecreto47547; },
         &roda<&TDMSintegra::VerificaEstoqueST>},
        {QStringLiteral("VerificaDecretoMG"), {"Tipo88stes", "Tipo88stitnf"},
         [](const TOpcoesGeracao& o) { return o.GeraDecreto47547; },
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
