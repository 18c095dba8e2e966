// Substitution tax (ICMS ST) of an item of an incoming invoice: the base and
// amount charged on the invoice itself, or the base and amount that the
// branch paid outside the invoice (NFENTRIICMSST, per product).

#include "sintegra/core/notasentrada.h"

#include "base/funcoes.h"
#include "sintegra/core/dmsintegra.h"

using namespace sintegra;

namespace {

// Margin and base percentage when neither the row nor the product gives one.
constexpr double kMargemPadrao = 30;
constexpr double kPercentualBasePadrao = 100;

}  // namespace

void TNotasEntrada::CalculaSTItem(TNotaEntrada& nota, const TItemNotaEntrada& item, TValoresItem& x, bool foraDaNota,
                                  double& base, double& valor) {
    const TCabecalhoNotaEntrada& c = nota.c;
    const double frete = FreteIncideICMS(c) ? c.BaseIcmFreteNf : 0;
    auto calculaBase = [&](double margem, double percentual) {
        if (c.ImpostosCalculado == 0) return item.BaseStValor;
        // The IPI enters the base of an item of fiscal type "3".
        const double soma = item.TipoFisc == QLatin1String("3")
                                ? c.Encargos * x.s + frete * x.s + x.n + x.p
                                : c.Encargos * x.s + x.n + frete * x.s;
        return soma * percentual / 100 * (1 + margem / 100);
    };
    auto margem = [&](double propria) {
        if (propria > 0) return propria;
        if (item.LucroSubstribProduto > 0) return item.LucroSubstribProduto;
        return kMargemPadrao;
    };

    if (!foraDaNota) {
        base = calculaBase(margem(item.LucroSubstrib), item.BaseST > 0 ? item.BaseST : kPercentualBasePadrao);
        if (item.ValorSubstrib > 0) {
            valor = item.ValorSubstrib;
        } else if (c.ImpostosCalculado != 0) {
            // The invoice's ST spread over its ST items; the rest of the
            // item goes on with this share.
            x.s = item.Total / nota.Tst;
            valor = c.ICMSubstit * x.s;
        }
        if (item.FATURAMENTODIRETOVEICULOS != 1) x.v += valor + item.VALORFCPST;
        return;
    }

    const TSTForaDaNota* st = STForaDaNota(c, item.CodProd);
    if (!st) return;
    const double percentual = st->PercentualBase;
    const double lucro = st->Lucro;
    base = calculaBase(margem(lucro), percentual > 0 ? percentual : kPercentualBasePadrao);
    // The amount paid outside counts once per item of the invoice.
    const QString chave = item.CodProd + QLatin1Char(';') + item.ID_ITEM;
    if (!nota.ChavesST.contains(chave)) valor = item.ValorStForaNF;
    nota.ChavesST.insert(chave);
}
