#pragma once
// The outgoing invoice stage (internal to the SINTEGRA core): the invoice
// being gathered, shared by the walk over the invoices
// (etapanotassaida.cpp) and the work on their items
// (etapanotassaidaitens.cpp).

#include "data/infoimportacaonfe.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <memory>

class TDMSintegra;

namespace sintegra {

// The invoice being gathered: its row of the invoice statement, the values
// taken from it once, and the working values of the line being made (the
// routes and the items leave them set for the complementary lines).
struct TNotaSaida {
    QSqlRecord Linha;
    QString NumNf;            // NUMNF as stored
    QString Serie;            // SERIE as stored
    QString Nop;              // the header's four CFOPs at 1, 6, 11 and 16
    QString Numero;           // the document number, 6 digits
    qint64 NumeroNf = 0;
    QDate Emissao;
    QString CNPJ, IE, UF;     // the partner
    QString Modelo;           // model code of the lines: "01" or "55"
    QString ModeloNf;         // MODELONF as stored, trimmed
    QString SerieSintegra;
    QString SubSerie;
    QString Situacao;
    bool CupomECF = false;          // issued for a sale already on a fiscal printer
    bool ComplementoDifal = false;  // makes no line at all
    double IcmsDesonerado = 0;      // relieved ICMS of the invoice

    // Settings of the run, read once by the stage.
    bool BaseImportacao = false;    // ParaNF.CalcBaseICMSImportacao = 1
    bool FreteEstado = false;       // ParaTlm.ICMSFreteEstado = "S"

    // The working values of the line being made.
    QString CFOP;
    double Total = 0, Base = 0, Icms = 0, Isenta = 0, Outras = 0;
    double Aliquota = 0;            // percent, as the record writes it
    QString CST;

    // The invoice's import declaration, read when first needed.
    std::unique_ptr<TInfoImportacaoNFE> Importacao;

    // Values of the invoice row: texts trimmed, numbers (null as 0).
    QString texto(const char* campo) const { return Linha.value(QLatin1String(campo)).toString().trimmed(); }
    double valor(const char* campo) const { return Linha.value(QLatin1String(campo)).toDouble(); }
    // The header CFOP of position 0 to 3.
    QString cfopCabecalho(int i) const { return Nop.mid(i * 5, 4); }
    // Lines of items (54) rather than of transport documents (70): models
    // other than "57" and "65", and a CFOP that is not of the x35 group.
    bool linhaDeItem() const {
        return ModeloNf != QLatin1String("57") && ModeloNf != QLatin1String("65") &&
               CFOP.mid(1, 2) != QLatin1String("35");
    }
};

// The rate as the record holds it: percent with two decimals, rounded as
// the four-digit rate field is ("1800" for 18).
double TaxaICMS(double aliquota);

// Register lines of the invoice, with its common keys and the given values.
void LinhaRegistro50(TDMSintegra& dm, const TNotaSaida& n, double total, double base, double icms, double isenta,
                     double outras, double aliquota);
void LinhaRegistro51(TDMSintegra& dm, const TNotaSaida& n, double total, double ipi, double isenta, double outras,
                     double baseIPI, double aliquotaIPI);
void LinhaRegistro53(TDMSintegra& dm, const TNotaSaida& n, double baseST, double valorST);
void LinhaRegistro54(TDMSintegra& dm, const TNotaSaida& n, const QString& cst, qint64 item, const QString& codProd,
                     double quantidade, double total, double desconto, double base, double baseST, double ipi,
                     double aliquota);
void LinhaRegistro70(TDMSintegra& dm, const TNotaSaida& n, double total, double base, double icms, double isenta,
                     double outras);

// The items of an invoice on the item route (registers 50, 51, 53, 54, 70,
// 88SP03 and the GAM lines) and on the consumer route (register 61R).
void ItensNotaSaida(TDMSintegra& dm, TNotaSaida& n);
void ItensConsumidorNotaSaida(TDMSintegra& dm, TNotaSaida& n);

}  // namespace sintegra
