#pragma once
// Shared by the fiscal-printer stages, the Z-reduction totalizers and the
// register 60 writer (internal to the SINTEGRA core).

#include <QDate>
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

// The register 60A code of a totalizer of a printer's Z-reduction: "ISS"
// for a code with a capital "S" (a service totalizer, "S01"), "CANC" for
// "CAN-T", "DESC" for "DT" (in capitals only), the rate of a taxed
// totalizer ("T1800" gives "1800"), else the code's first character in
// capitals ("F1" gives "F"). Empty for the totalizers that are no sales
// ("AT", "OP", "OPNF").
QString CodigoTotalizador60(const QString& totalizador);
// The code of a register 60 line kept in the database (SINTEGRA60A ...):
// a code the layout allows stays as it is (in capitals, without blanks);
// any other is read as the printer's totalizer code ("F1" gives "F",
// "S01" gives "ISS"), or stays as stored when that gives nothing.
QString NormalizaCodigo60(const QString& codigo);
// Whether a code is one the layout allows in the field "situação
// tributária/alíquota" of a register 60: a rate in four digits, "F",
// "I", "N" or "ISS"; in 60A also "CANC" and "DESC"; in 60I also "CANC"
// (a cancelled item).
enum class TRegistroECF { R60A, R60D, R60I, R60R };
bool CodigoValido60(const QString& codigo, TRegistroECF registro);

// How the branch's fiscal-printer tables are laid out: an older database
// keeps one branch per database (PDVFISC without CODEMPRESA) and no
// cancellation mark on the closings (ENCERRA without CANCELADO).
struct TChavesECF {
    bool porFilial = false;         // PDVFISC has CODEMPRESA: every statement filters by the branch
    bool comCancelamento = false;   // ... and ENCERRA has CANCELADO
};
TChavesECF LeChavesECF(TDMSintegra& dm);

// A printer's day of closings in the period (ENCERRA, of the branch when
// the closings are kept by branch): its first and last receipt and how
// many it closed.
struct TDiaEncerramentos {
    QString maquina;   // as stored
    bool maquinaNula = false;
    QDate dia;
    QString cupomInicial, cupomFinal;
    qint64 cupons = 0;
};

}  // namespace sintegra
