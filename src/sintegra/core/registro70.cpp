// Register 70: one line per freight bill of the table Tipo70 (the CT-e the
// branch issued and its voided CT-e numbers), in order of the bill's date
// and number. The date written is the entry date; a line without one gets
// blanks there.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

void GravaRegistro70(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 70"), dm.Tipo70.Quantidade());
    for (const TRegistro70& r : dm.Tipo70) {
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("70"), [&] {
            return QStringLiteral("conhecimento %1 série %2 de %3")
                .arg(r.Numero)
                .arg(r.Serie.trimmed(), r.CNPJ.trimmed());
        });
        l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14).Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14);
        if (r.DataEntrada.isValid()) l.Data(QStringLiteral("Data de entrada"), r.DataEntrada);
        else
            l.Brancos(8);
        // A voided number (situation 4) has no partner: its state is the
        // gathering's fill "00".
        if (r.Situacao == QLatin1String("4")) l.Texto(QStringLiteral("UF"), r.UF, 2);
        else l.UF(QStringLiteral("UF"), r.UF);
        l.Texto(QStringLiteral("Modelo"), r.Modelo, 2)
            .Texto(QStringLiteral("Série"), r.Serie, 1)
            .Texto(QStringLiteral("Subsérie"), r.SubSerie, 2)
            .Numero(QStringLiteral("Número"), r.Numero, 6)
            .Numerico(QStringLiteral("CFOP"), r.CFOP, 4)
            .Centavos(QStringLiteral("Valor total"), r.ValorTotal, 13)
            .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 14)
            .Centavos(QStringLiteral("Valor do ICMS"), r.ValorICMS, 14)
            .Centavos(QStringLiteral("Isenta ou não tributada"), r.Isenta, 14)
            .Centavos(QStringLiteral("Outras"), r.Outras, 14)
            .Texto(QStringLiteral("Modalidade do frete"), r.ciffob, 1)
            .Texto(QStringLiteral("Situação"), r.Situacao, 1);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
