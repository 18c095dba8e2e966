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
            return DocumentoNota(r.Numero, r.Serie, r.CNPJ) + QStringLiteral(", item %1").arg(r.Item);
        });
        l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
            .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
            .Texto(QStringLiteral("Série"), r.Serie, layout1 ? 5 : 3)
            .Numero(QStringLiteral("Número"), NumeroNoArquivo(r.Numero, r.NumeroOriginal), 6);
        if (layout1) l.Numerico(QStringLiteral("CFOP"), CfopTresDigitos(r.CFOP), 3);
        else l.Numerico(QStringLiteral("CFOP"), r.CFOP, 4).Numerico(QStringLiteral("CST"), r.CST, 3);
        l.Numero(QStringLiteral("Número do item"), r.Item, 3)
            .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
            .Milesimos(QStringLiteral("Quantidade"), naoProduto ? 0.0 : r.Quantidade, layout1 ? 13 : 11)
            .Centavos(QStringLiteral("Valor do produto"), naoProduto ? 0.0 : r.ValorTotal, 12)
            .Centavos(naoProduto ? QStringLiteral("Valor da despesa") : QStringLiteral("Desconto"),
                      naoProduto ? r.ValorTotal : r.Desconto, 12)
            .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 12)
            .Centavos(QStringLiteral("Base de cálculo do ICMS da substituição"), r.BaseST, 12)
            .Centavos(QStringLiteral("Valor do IPI"), r.ValorIPI, 12)
            .Centavos(QStringLiteral("Alíquota do ICMS"), r.AliqICMS, 4);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
