// The CFOP check of the invoice stages: a blank CFOP is listed with the
// invoice's number.

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"

void TDMSintegra::VerificaCFOPNota(const QString& cfop, const QString& numero) {
    QString c = cfop;
    c.remove(QLatin1Char('/'));
    if (VistaAparada(c).isEmpty())
        AdicionaMensagem(QStringLiteral("Atenção!!!\rO CFOP da nota ") + numero + QStringLiteral(" está em branco."));
}
