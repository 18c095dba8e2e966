// Register 75: one line per product or material of the file, in code order.
// Layouts 1 and 2 carry the tax situation, the rates in four positions, the
// base reduction in four and the substitution base in twelve; layout 3 has
// no tax situation, the IPI rate in five positions, the base reduction in
// five and the substitution base in thirteen.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

void GravaRegistro75(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    const bool layout3 = e.CodigoConvenioAtual() == 3;
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 75"), dm.Tipo75.Quantidade());
    for (const TRegistro75& r : dm.Tipo75) {
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("75"), [&] { return QStringLiteral("produto %1").arg(r.CodProd.trimmed()); });
        l.Data(QStringLiteral("Início da validade"), r.DtInic)
            .Data(QStringLiteral("Fim da validade"), r.DtFim)
            .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
            .Numerico(QStringLiteral("Código NCM"), r.CodNCM, 8)
            .Texto(QStringLiteral("Descrição"), r.Descricao, 53)
            .Texto(QStringLiteral("Unidade"), r.Unidade, 6);
        if (layout3) {
            l.Centavos(QStringLiteral("Alíquota do IPI"), r.AliqIPI, 5)
                .Centavos(QStringLiteral("Alíquota do ICMS"), r.AliqICMS, 4)
                .Centavos(QStringLiteral("Redução da base de cálculo"), r.ReducaoBase, 5)
                .Inteiro(QStringLiteral("Base de cálculo da substituição tributária"), r.BaseST, 13);
        } else {
            l.Numerico(QStringLiteral("Situação tributária"), r.CST, 3)
                .Centavos(QStringLiteral("Alíquota do IPI"), r.AliqIPI, 4)
                .Centavos(QStringLiteral("Alíquota do ICMS"), r.AliqICMS, 4)
                .Centavos(QStringLiteral("Redução da base de cálculo"), r.ReducaoBase, 4)
                .Inteiro(QStringLiteral("Base de cálculo da substituição tributária"), r.BaseST, 12);
        }
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
