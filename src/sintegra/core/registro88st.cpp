// Registers 88STITNF and 88STES: the stock of products under substitution
// tax at the inventory date with its ICMS (88STES, 126 positions) and the
// items of the incoming documents behind it (88STITNF, 144 positions), each
// table in the order its rows were gathered.
//
// 88STITNF carries the number the supplier gave the invoice when the
// incoming invoice records one, the product's value as quantity times unit
// price, and the two rates as they were gathered (two decimals).

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/gravacaonotas.h"
#include "sintegra/core/registro88.h"

using namespace sintegra;

void GravaRegistro88STITNF(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 88 STITNF"), dm.Tipo88stitnf.Quantidade());
    for (const TRegistro88STITNF& r : dm.Tipo88stitnf) {
        andamento.Avanca();
        TLinhaSintegra l = e.NovaLinha(
            QStringLiteral("88STITNF"),
            [&] {
                return DocumentoNota(r.Numero, r.Serie, r.CNPJ) + QStringLiteral(", produto ") + r.CodProd.trimmed();
            },
            kTamanho88STITNF);
        l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
            .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
            .Texto(QStringLiteral("Série"), r.Serie, 3)
            .Numero(QStringLiteral("Número"), NumeroNoArquivo(r.Numero, r.NumeroOriginal), 6)
            .Numerico(QStringLiteral("CFOP"), r.CFOP, 4)
            .Numerico(QStringLiteral("CST"), r.CST, 3)
            .Numero(QStringLiteral("Número do item"), r.Item, 3)
            .Data(QStringLiteral("Data de entrada"), r.DataEntrada)
            .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
            .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 11)
            .Centavos(QStringLiteral("Valor do produto"), r.Quantidade * r.ValorProduto, 12)
            .Centavos(QStringLiteral("Desconto"), r.Desconto, 12)
            .Centavos(QStringLiteral("Base de cálculo do ICMS da operação própria"), r.BaseICMS, 12)
            .Centavos(QStringLiteral("Base de cálculo do ICMS da substituição"), r.BaseST, 12)
            .Centavos(QStringLiteral("Alíquota do ICMS da substituição"), r.AliqST, 4)
            .Centavos(QStringLiteral("Alíquota do ICMS da operação própria"), r.AliqICMS, 4)
            .Centavos(QStringLiteral("Valor do IPI"), r.ValorIPI, 12);
        e.Grava(l);
    }
    andamento.Finaliza();
}

void GravaRegistro88STES(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 88 STES"), dm.Tipo88stes.Quantidade());
    for (const TRegistro88STES& r : dm.Tipo88stes) {
        andamento.Avanca();
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("88STES"), [&] {
            return QStringLiteral("produto %1 em %2")
                .arg(r.CodProd.trimmed(), r.DataInventario.toString(QStringLiteral("dd/MM/yyyy")));
        });
        l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
            .Data(QStringLiteral("Data do inventário"), r.DataInventario)
            .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
            .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
            .Centavos(QStringLiteral("Valor do ICMS da substituição"), r.ValorST, 12)
            .Centavos(QStringLiteral("Valor do ICMS da operação própria"), r.ValorICMS, 12)
            .Brancos(47);
        e.Grava(l);
    }
    andamento.Finaliza();
}
