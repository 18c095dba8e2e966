// Register 71: the invoices each freight bill carried, one line per row of
// the table Tipo71 in the order they were gathered. A date that is missing
// is written as blanks. The taker's CNPJ is zero-filled; the issuer's CNPJ
// of the invoice is written as text, blanks on the right.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

namespace {

void dataOuBrancos(TLinhaSintegra& l, const QString& campo, const QDate& data) {
    if (data.isValid())
        l.Data(campo, data);
    else
        l.Brancos(8);
}

}  // namespace

void GravaRegistro71(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 71"), dm.Tipo71.Quantidade());
    for (const TRegistro71& r : dm.Tipo71) {
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("71"), [&] {
            return QStringLiteral("conhecimento %1 série %2, NF %3 série %4")
                .arg(r.Numero)
                .arg(r.Serie.trimmed())
                .arg(r.NumeroNota)
                .arg(r.SerieNota.trimmed());
        });
        l.Numerico(QStringLiteral("CNPJ do tomador"), r.CNPJ, 14)
            .Texto(QStringLiteral("Inscrição Estadual do tomador"), r.Inscricao, 14);
        dataOuBrancos(l, QStringLiteral("Data de emissão"), r.DataEmissao);
        l.UF(QStringLiteral("UF do tomador"), r.UF)
            .Texto(QStringLiteral("Modelo"), r.Modelo, 2)
            .Texto(QStringLiteral("Série"), r.Serie, 1)
            .Texto(QStringLiteral("Subsérie"), r.SubSerie, 2)
            .Numero(QStringLiteral("Número"), r.Numero, 6)
            .UF(QStringLiteral("UF da nota fiscal"), r.UFNota)
            .Texto(QStringLiteral("CNPJ da nota fiscal"), r.CNPJNota, 14)
            .Texto(QStringLiteral("Inscrição Estadual da nota fiscal"), r.InscricaoNota, 14);
        dataOuBrancos(l, QStringLiteral("Data de emissão da nota fiscal"), r.DataEmissaoNota);
        l.Texto(QStringLiteral("Modelo da nota fiscal"), r.ModeloNota, 2)
            .Texto(QStringLiteral("Série da nota fiscal"), r.SerieNota, 3)
            .Numero(QStringLiteral("Número da nota fiscal"), r.NumeroNota, 6)
            .Centavos(QStringLiteral("Valor total da nota fiscal"), r.ValorTotalNota, 14)
            .Brancos(12);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
