// Register 50: one line per invoice, CFOP and ICMS rate of the table Tipo50;
// then, with "Considerar notas inutilizadas", one line per voided NF-e
// number of the branch in the period (counted with the other 50 lines).
//
// Layouts 2 and 3: series 3, number 6, CFOP 4 and the issuer. Layout 1:
// series 5, CFOP in three characters, no issuer. Both are 126 long.

#include "base/funcoes.h"
#include "data/funcoesbd.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"
#include "sintegra/core/gravacaonotas.h"

#include <QSqlQuery>

using namespace sintegra;

namespace {

void gravaNota(TEscritorSintegra& e, const TRegistro50& r) {
    const bool layout1 = e.CodigoConvenioAtual() == 1;
    // Only a document the branch received carries the supplier's number.
    const qint64 numeroOriginal = r.Emitente == QLatin1String("T") ? r.NumeroOriginal : 0;
    TLinhaSintegra l = e.NovaLinha(QStringLiteral("50"), [&] { return DocumentoNota(r.Numero, r.Serie, r.CNPJ); });
    l.Numerico(QStringLiteral("CNPJ"), r.CNPJ, 14)
        .Texto(QStringLiteral("Inscrição Estadual"), r.Inscricao, 14)
        .Data(QStringLiteral("Data de emissão"), r.DataEmissao)
        .UF(QStringLiteral("UF"), r.UF)
        .Numerico(QStringLiteral("Modelo"), r.Modelo, 2)
        .Texto(QStringLiteral("Série"), r.Serie, layout1 ? 5 : 3)
        .Numero(QStringLiteral("Número"), NumeroNoArquivo(r.Numero, numeroOriginal), 6);
    if (layout1) {
        l.Numerico(QStringLiteral("CFOP"), CfopTresDigitos(r.CFOP), 3);
    } else {
        l.Numerico(QStringLiteral("CFOP"), r.CFOP, 4).Texto(QStringLiteral("Emitente"), r.Emitente, 1);
    }
    l.Centavos(QStringLiteral("Valor total"), r.ValorTotal, 13)
        .Centavos(QStringLiteral("Base de cálculo do ICMS"), r.BaseICMS, 13)
        .Centavos(QStringLiteral("Valor do ICMS"), r.ValorICMS, 13)
        .Centavos(QStringLiteral("Isenta ou não tributada"), r.Isenta, 13)
        .Centavos(QStringLiteral("Outras"), r.Outras, 13)
        .Centavos(QStringLiteral("Alíquota do ICMS"), r.AliqICMS, 4)
        .Texto(QStringLiteral("Situação"), r.Situacao, 1);
    e.Grava(l);
}

// One line per number of the voided ranges of the branch in the period.
void gravaInutilizadas(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    const bool layout1 = e.CodigoConvenioAtual() == 1;
    const QSqlDatabase conexao = dm.CnVeltrax();
    // An older database keeps one branch per database and has no branch column.
    const bool porFilial = ExisteCampo(conexao, QStringLiteral("INUTILIZACAONFE"), QStringLiteral("CODEMPRESA"));
    QSqlQuery q = Prepara(conexao, QStringLiteral(
        "SELECT DATA, SERIE, LIMITEINICIAL, LIMITEFINAL FROM INUTILIZACAONFE WHERE STATUS = 'A' "
        "AND DATA BETWEEN :PDtIni AND :PDtFim%1")
                                       .arg(porFilial ? QStringLiteral(" AND CODEMPRESA = :PCodEmpresa") : QString()));
    q.bindValue(QStringLiteral(":PDtIni"), dm.DataInicialData());
    q.bindValue(QStringLiteral(":PDtFim"), dm.DataFinalData());
    if (porFilial) q.bindValue(QStringLiteral(":PCodEmpresa"), dm.CodEmpresa());
    Executa(q);
    while (q.next()) {
        const QDate data = Data(q, QStringLiteral("DATA"));
        const QString serie = Texto(q, QStringLiteral("SERIE"));
        const qint64 inicial = Valor(q, QStringLiteral("LIMITEINICIAL")).toLongLong();
        const qint64 ultimo = Valor(q, QStringLiteral("LIMITEFINAL")).toLongLong();
        for (qint64 numero = inicial; numero <= ultimo; ++numero) {
            TLinhaSintegra l = e.NovaLinha(QStringLiteral("50"), [&] {
                return QStringLiteral("NF-e inutilizada %1 série %2").arg(numero).arg(serie.trimmed());
            });
            l.Constante(QStringLiteral("00000000000000"))
                .Constante(QStringLiteral("00000000000000"))
                .Data(QStringLiteral("Data da inutilização"), data)
                .Brancos(2)
                .Constante(QStringLiteral("55"))
                .Texto(QStringLiteral("Série"), serie, layout1 ? 5 : 3)
                .Numero(QStringLiteral("Número"), numero, 6);
            if (layout1)
                l.Constante(QStringLiteral("000"));
            else
                l.Constante(QStringLiteral("0000")).Constante(QStringLiteral("P"));
            l.Constante(QString(65, QLatin1Char('0'))).Constante(QStringLiteral("0000")).Constante(QStringLiteral("4"));
            e.Grava(l);
        }
    }
}

}  // namespace

void GravaRegistro50(TEscritorSintegra& e) {
    const TDMSintegra& dm = e.DM();
    TAndamento& andamento = e.Andamento();
    andamento.Inicia(QStringLiteral("Gravando Registro 50"), dm.Tipo50.Quantidade());
    for (const TRegistro50& r : dm.Tipo50) {
        gravaNota(e, r);
        andamento.Avanca();
    }
    // Only when asked for, whatever the database holds.
    if (dm.ConsideraNotasInutilizadas == QLatin1String("S")) gravaInutilizadas(e);
    andamento.Finaliza();
}
