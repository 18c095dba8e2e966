// Register 61: the documents issued without the recipient's registration,
// one line per day, model, series and sub-series with the range of their
// numbers; register 61R: their monthly summary per product and ICMS rate.
// Both count as register 61 in the totals.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

namespace {

// Serves only the description of a row; the date field itself goes through Data. MM has to stay in
// capitals, since Qt reads mm as minutes. An invalid QDate gives an empty string here.
QString dia(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

}  // namespace

// Takes the rows in the table's order: NovaLinha opens a line, the chained calls append its fields
// and Grava takes the finished line. An empty table still goes through Inicia, with 0, and
// Finaliza.
void GravaRegistro61(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 61"), dm.Tipo61.Quantidade());
    for (const TRegistro61& r : dm.Tipo61) {
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("61"), [&] {
            return QStringLiteral("documentos de %1, modelo %2 série %3")
                .arg(dia(r.DataEmissao), r.Modelo.trimmed(), r.Serie.trimmed());
        });
        // The order and widths of these calls are the layout. With two positions for the code 61
        // and eight for the date they add up to 126, so a field made wider must take its positions
        // from another.
        l.Brancos(14)
            .Brancos(14)
            .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
            .Texto(QStringLiteral("Modelo"), r.Modelo, 2)
            .Texto(QStringLiteral("Série"), r.Serie, 3)
            .Texto(QStringLiteral("Subsérie"), r.SubSerie, 2)
            .Numero(QStringLiteral("Número inicial"), r.NfInic, 6)
            .Numero(QStringLiteral("Número final"), r.NfFim, 6)
            .Centavos(QStringLiteral("Valor total"), r.ValorTotal, 13)
            .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 13)
            .Centavos(QStringLiteral("Valor do ICMS"), r.ValorICMS, 12)
            .Centavos(QStringLiteral("Isenta ou não tributada"), r.Isenta, 13)
            .Centavos(QStringLiteral("Outras"), r.Outras, 13)
            .Centavos(QStringLiteral("Alíquota do ICMS"), r.AliqICMS, 4)
            .Brancos(1);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}

void GravaRegistro61R(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 61R"), dm.Tipo61R.Quantidade());
    for (const TRegistro61R& r : dm.Tipo61R) {
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("61R"), [&] {
            return QStringLiteral("produto %1, mês %2").arg(r.CodProd.trimmed(), r.MesAno.trimmed());
        });
        // Three positions for 61R and 6 + 14 + 13 + 16 + 16 + 4 + 54 for the fields make 126. The
        // quantity counts in thousandths, so 2.5 is 2500.
        l.Numerico(QStringLiteral("Mês e ano"), r.MesAno, 6)
            .Texto(QStringLiteral("Código do produto"), r.CodProd, 14)
            .Milesimos(QStringLiteral("Quantidade"), r.Quantidade, 13)
            .Centavos(QStringLiteral("Valor bruto"), r.ValorBruto, 16)
            .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 16)
            .Centavos(QStringLiteral("Alíquota do ICMS"), r.AliqICMS, 4)
            .Brancos(54);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
