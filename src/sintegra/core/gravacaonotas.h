#pragma once
// Shared by the writers of the invoice registers 50, 51, 53 and 54 (internal
// to the SINTEGRA core).

#include <QString>
#include <QtGlobal>

namespace sintegra {

// How a divergence names the invoice: "NF 123 série 1 de 12345678000195".
inline QString DocumentoNota(qint64 numero, const QString& serie, const QString& cnpj) {
    return QStringLiteral("NF %1 série %2 de %3").arg(numero).arg(serie.trimmed(), cnpj.trimmed());
}

// The number a document carries in the file: the supplier's own number of a
// document the branch received when the gathering found one, else the
// number the suite gave it.
inline qint64 NumeroNoArquivo(qint64 numero, qint64 numeroOriginal) {
    return numeroOriginal > 0 ? numeroOriginal : numero;
}

// The CFOP of layout 1: its first, second and fourth characters ("5102"
// gives "512").
inline QString CfopTresDigitos(const QString& cfop) {
    const QString c = cfop.trimmed();
    return c.left(2) + c.mid(3, 1);
}

}  // namespace sintegra
