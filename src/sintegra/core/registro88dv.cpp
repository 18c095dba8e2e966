// Register 88DV: the products received back from fiscal-printer sales, one
// line per row in the order of the return invoice's number (149
// positions). The quantity is written in thousandths, like every other
// quantity of the file; the fiscal-printer fields the suite does not keep
// (the COO of the management report and its date) are zeros.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/gravacaonotas.h"
#include "sintegra/core/registro88.h"

using namespace sintegra;

void GravaRegistro88DV(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    if (dm.Tipo88DV.Vazia()) return;
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 88 (DV)"), dm.Tipo88DV.Quantidade());
    for (const TRegistro88DV& r : dm.Tipo88DV) {
        andamento.Avanca();
        TLinhaSintegra l = e.NovaLinha(
            QStringLiteral("88DV"),
            [&] {
                return DocumentoNota(r.Numero, r.Serie, r.CNPJ) +
                       QStringLiteral(", cupom %1 item %2").arg(r.Cupom).arg(r.Item);
            },
            kTamanho88DV);
        l.Data(QStringLiteral("Data de emissão"), r.DataEmissao)
            .Texto(QStringLiteral("Série"), r.Serie, 3)
            .Numero(QStringLiteral("Número"), r.Numero, 6)
            .Numero(QStringLiteral("Número do cupom"), r.Cupom, 6)
            .Data(QStringLiteral("Data do cupom"), r.DataMovimento)
            .Numero(QStringLiteral("Número do item do cupom"), r.Item, 3)
            .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
            .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
            .Numero(QStringLiteral("COO do relatório gerencial"), r.COO, 6);
        if (r.DataGerencialDV.isValid()) l.Data(QStringLiteral("Data do relatório gerencial"), r.DataGerencialDV);
        else
            l.Constante(QStringLiteral("00000000"));
        l.Texto(QStringLiteral("Número de série do ECF"), r.NumSerie, 20)
            .Numerico(QStringLiteral("CNPJ/CPF"), r.CNPJ, 14)
            .Centavos(QStringLiteral("Preço unitário"), r.PrecoUnit, 12)
            .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 12)
            .Centavos(QStringLiteral("Valor do ICMS"), r.ValorICMS, 12);
        e.Grava(l);
    }
    andamento.Finaliza();
}
