// Register 51: the IPI of each invoice and CFOP of the table Tipo51.
//
// Layouts 2 and 3: series 3, number 6, CFOP 4. Layout 1: series 4, CFOP in
// three characters. Both are 126 long.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/gravacaonotas.h"

using namespace sintegra;

// Writes one line per row in the table's order. The layout is chosen once for the whole file and
// changes just two widths, series and CFOP.
void GravaRegistro51(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    const bool layout1 = e.CodigoConvenioAtual() == 1;
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 51"), dm.Tipo51.Quantidade());
    for (const TRegistro51& r : dm.Tipo51) {
        // The document's name is passed as a function, so its text is put together only if a
        // message about the line needs it.
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("51"), [&] { return DocumentoNota(r.Numero, r.Serie, r.CNPJ); });
        l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
            .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
            .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
            .UF(QStringLiteral("UF"), r.UF)
            .Texto(QStringLiteral("Série"), r.Serie, layout1 ? 4 : 3)
            .Numero(QStringLiteral("Número"), NumeroNoArquivo(r.Numero, r.NumeroOriginal), 6);
        // Layout 1 gains a position in the series and loses it here (4+3 against 3+4), so the
        // amounts start at the same position in both layouts.
        if (layout1) l.Numerico(QStringLiteral("CFOP"), CfopTresDigitos(r.CFOP), 3);
        else l.Numerico(QStringLiteral("CFOP"), r.CFOP, 4);
        // Four amounts of 13, 20 blanks and the status make 73 positions, which complete the 53
        // before them to 126.
        l.Centavos(QStringLiteral("Valor total"), r.ValorTotal, 13)
            .Centavos(QStringLiteral("Valor do IPI"), r.ValorIPI, 13)
            .Centavos(QStringLiteral("Isenta ou não tributada do IPI"), r.Isenta, 13)
            .Centavos(QStringLiteral("Outras do IPI"), r.Outras, 13)
            .Brancos(20)
            .Texto(QStringLiteral("Situação"), r.Situacao, 1);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
