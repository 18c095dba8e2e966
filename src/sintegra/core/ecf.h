#pragma once
// Shared by the fiscal-printer stages, the Z-reduction totalizers and the
// register 60 writer (internal to the SINTEGRA core).

#include <QString>

class TDMSintegra;

namespace sintegra {

// The printer's number in a register 60M: characters 2 to 4 of the number
// as the suite keeps it in the sales, closings and Z-reductions ("0001" is
// printer "001"); a shorter number as it is.
QString NumeroMaquina(const QString& maquina);

// The serial number of a printer as PDVFISC keeps it (the suite's
// three-digit code, one group per character) in plain text, without
// surrounding blanks. A text that is not in that code raises Erro naming the
// printer.
QString DecodificaSerie(const QString& codificado, const QString& maquina);

// The rate code of a sale in the registers 60: "ISS" for a service, "N",
// "F" or "I" by the kind of zero rate ("1", "2", "3"), else the rate as four
// digits ("1800" for 18%), or "I" when the rate is 0.
QString CodigoAliquotaECF(const QString& tipoProd, const QString& tipoAliqZero, double aliqIcms);
// A rate code that carries ICMS (none of "N", "ISS", "F", "I", nor a
// totalizer code such as "CANC" or "DESC").
bool AliquotaTributada(const QString& codigo);

// How the branch's fiscal-printer tables are laid out: an older database
// keeps one branch per database (PDVFISC without CODEMPRESA) and no
// cancellation mark on the closings (ENCERRA without CANCELADO).
struct TChavesECF {
    bool porFilial = false;         // PDVFISC has CODEMPRESA: every statement filters by the branch
    bool comCancelamento = false;   // ... and ENCERRA has CANCELADO
};
TChavesECF LeChavesECF(TDMSintegra& dm);

}  // namespace sintegra
