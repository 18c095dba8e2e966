// Register 53: the substitution tax of each invoice and CFOP of the table
// Tipo53.
//
// Layouts 2 and 3: CFOP 4. Layout 1: CFOP in three characters, every later
// field one position to the left; that layout adds up to 125, and the line
// is completed to the 126 of every record with one more blank at its end.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/gravacaonotas.h"

using namespace sintegra;

void GravaRegistro53(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    const bool layout1 = e.CodigoConvenioAtual() == 1;
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 53"), dm.Tipo53.Quantidade());
    for (const TRegistro53& r : dm.Tipo53) {
        // Only a document the branch received carries the supplier's number.
        const qint64 numeroOriginal = r.Emitente == QLatin1String("T") ? r.NumeroOriginal : 0;
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("53"), [&] { return DocumentoNota(r.Numero, r.Serie, r.CNPJ); });
        l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
            .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
            .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
            .UF(QStringLiteral("UF"), r.UF)
            .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
            .Texto(QStringLiteral("Série"), r.Serie, 3)
            .Numero(QStringLiteral("Número"), NumeroNoArquivo(r.Numero, numeroOriginal), 6);
        if (layout1) l.Numerico(QStringLiteral("CFOP"), CfopTresDigitos(r.CFOP), 3);
        else l.Numerico(QStringLiteral("CFOP"), r.CFOP, 4);
        l.Texto(QStringLiteral("Emitente"), r.Emitente, 1)
            .Centavos(QStringLiteral("Base de cálculo do ICMS retido"), r.BaseST, 13)
            .Centavos(QStringLiteral("ICMS retido"), r.ValorST, 13)
            .Centavos(QStringLiteral("Despesas acessórias"), r.Despesas, 13)
            .Texto(QStringLiteral("Situação"), r.Situacao, 1)
            .Texto(QStringLiteral("Código da antecipação"), r.CodAntecipacao, 1)
            .Brancos(layout1 ? 30 : 29);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
