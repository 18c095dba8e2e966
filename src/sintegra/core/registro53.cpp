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
        const qint64 numeroOriginal = r.emitente == QLatin1String("T") ? r.NUMNFORIGINAL : 0;
        TLinhaSintegra l = e.NovaLinha(QStringLiteral("53"), [&] { return DocumentoNota(r.numnf, r.SerieNf, r.CGC); });
        l.Numerico(QStringLiteral("CNPJ"), r.CGC, 14)
            .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
            .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
            .UF(QStringLiteral("UF"), r.uf)
            .Numerico(QStringLiteral("Modelo"), r.modelonf, 2)
            .Texto(QStringLiteral("Série"), r.SerieNf, 3)
            .Numero(QStringLiteral("Número"), NumeroNoArquivo(r.numnf, numeroOriginal), 6);
        if (layout1)
            l.Numerico(QStringLiteral("CFOP"), CfopTresDigitos(r.cfop), 3);
        else
            l.Numerico(QStringLiteral("CFOP"), r.cfop, 4);
        l.Texto(QStringLiteral("Emitente"), r.emitente, 1)
            .Centavos(QStringLiteral("Base de cálculo do ICMS retido"), r.basecalc, 13)
            .Centavos(QStringLiteral("ICMS retido"), r.vlricms, 13)
            .Centavos(QStringLiteral("Despesas acessórias"), r.Despesas, 13)
            .Texto(QStringLiteral("Situação"), r.situacao, 1)
            .Texto(QStringLiteral("Código da antecipação"), r.CodAntecipacao, 1)
            .Brancos(layout1 ? 30 : 29);
        e.Grava(l);
        andamento.Avanca();
    }
    andamento.Finaliza();
}
