// Register 74: the inventory, one line per product (or material, "M" in
// front of its code) and inventory date of the table Tipo74, in order of
// date and code. The branch's own stock: possession code 1, the holder's
// CNPJ zeros, its registration and state blank.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

void GravaRegistro74(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 74"), dm.Tipo74.Quantidade());
    for (const TRegistro74& r : dm.Tipo74) {
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("74"), [&] {
            return QStringLiteral("produto %1 em %2")
                .arg(r.CodProd.trimmed(), r.DataInventario.toString(QStringLiteral("dd/MM/yyyy")));
        });
        l.Data(QStringLiteral("Data do inventário"), r.DataInventario)
            .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
            .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
            .Centavos(QStringLiteral("Valor total"), r.ValorProduto, 13)
            .Texto(QStringLiteral("Código de posse"), r.CodPosse, 1)
            .Numerico(QStringLiteral("CNPJ do possuidor"), r.CNPJ, 14)
            .Texto(QStringLiteral("Inscrição Estadual do possuidor"), r.Inscricao, 14)
            .UF(QStringLiteral("UF do possuidor"), r.UF)
            .Brancos(45);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
