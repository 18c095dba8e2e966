// Register 54: one line per invoice item of the table Tipo54. Items 991 to
// 999 carry an amount that is not a product (freight, insurance, other
// charges): quantity and product value 0, the amount in the discount field.
//
// Layouts 2 and 3: series 3, CFOP 4, CST, quantity 11. Layout 1: series 5,
// CFOP in three characters, no CST, quantity 13. Both are 126 long.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/gravacaonotas.h"

using namespace sintegra;

void GravaRegistro54(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    const bool layout1 = e.CodigoConvenioAtual() == 1;
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 54"), dm.Tipo54.Quantidade());
    for (const TRegistro54& r : dm.Tipo54) {
        const bool naoProduto = r.Item > 990;
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("54"), [&] {
            return DocumentoNota(r.numnf, r.serienf, r.cgc) + QStringLiteral(", item %1").arg(r.Item);
        });
        l.Numerico(QStringLiteral("CNPJ"), r.cgc, 14)
            .Numerico(QStringLiteral("Modelo"), r.ModeloNf, 2)
            .Texto(QStringLiteral("Série"), r.serienf, layout1 ? 5 : 3)
            .Numero(QStringLiteral("Número"), NumeroNoArquivo(r.numnf, r.NUMNFORIGINAL), 6);
        if (layout1)
            l.Numerico(QStringLiteral("CFOP"), CfopTresDigitos(r.cfop), 3);
        else
            l.Numerico(QStringLiteral("CFOP"), r.cfop, 4).Numerico(QStringLiteral("CST"), r.cst, 3);
        l.Numero(QStringLiteral("Número do item"), r.Item, 3)
            .Texto(QStringLiteral("Código do produto"), r.codprod, 14)
            .Milesimos(QStringLiteral("Quantidade"), naoProduto ? 0.0 : r.quantidade, layout1 ? 13 : 11)
            .Centavos(QStringLiteral("Valor do produto"), naoProduto ? 0.0 : r.valortotal, 12)
            .Centavos(naoProduto ? QStringLiteral("Valor da despesa") : QStringLiteral("Desconto"),
                      naoProduto ? r.valortotal : r.desconto, 12)
            .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.basecalc, 12)
            .Centavos(QStringLiteral("Base de cálculo do ICMS da substituição"), r.basesubst, 12)
            .Centavos(QStringLiteral("Valor do IPI"), r.valoripi, 12)
            .Centavos(QStringLiteral("Alíquota do ICMS"), r.aliqicms, 4);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
