// The CFOP check of the invoice stages: a blank CFOP is listed with the
// number of the invoice being gathered (NotaNumero).

#include "sintegra/core/dmsintegra.h"

#include "base/funcoes.h"

void TDMSintegra::VerificaCFOPNota(const QString& cfop) {
    QString c = cfop;
    c.remove(QLatin1Char('/'));
    if (VistaAparada(c).isEmpty())
        AdicionaMensagem(QStringLiteral("Atenção!!!\rO CFOP da nota ") + NotaNumero + QStringLiteral(" está em branco."));
}
