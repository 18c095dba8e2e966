// Register 88EAN: the bar code of each product, in product order. The
// version is the number of characters of the bar code written (8, 12, 13
// or 14); the table's CNPJ is not written.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

void GravaRegistro88EAN(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    if (dm.Tipo88EAN.Vazia()) return;
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 88 (EAN)"), dm.Tipo88EAN.Quantidade());
    for (const TRegistro88EAN& r : dm.Tipo88EAN) {
        andamento.Avanca();
        TLinhaSintegra l =
            e.NovaLinha(QStringLiteral("88EAN"), [&] { return QStringLiteral("produto ") + r.CodProd.trimmed(); });
        l.Numero(QStringLiteral("Versão do código de barras"), r.Versao, 2)
            .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
            .Texto(QStringLiteral("Descrição"), r.Descricao.Texto(), 53)
            .Texto(QStringLiteral("Unidade"), r.Unidade.Texto(), 6)
            .Texto(QStringLiteral("Código de barras"), r.CodigoBarras.Texto(), 14)
            .Brancos(32);
        e.Grava(l);
    }
    andamento.Finaliza();
}
