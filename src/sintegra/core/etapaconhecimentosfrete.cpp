// Stage: the freight bills that came with the period's incoming invoices
// (materials and goods), each a register 70 line and, with the SAPI option,
// a register 88SP04 line. Only the invoice headers are read.

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/dmsintegra.h"

#include <QSqlQuery>
#include <algorithm>

using namespace sintegra;

namespace {

// The columns of both selections, in order and with one type each.
QString selecaoFrete(const QString& tabela, const QString& filtro, const QString& situacao, const QString& serie,
                     const QString& especie, const QString& dataFrete) {
    // The values are matched to colunas by position alone, so a column added, removed or moved
    // here needs the same change at the same place there. The three caller-supplied expressions
    // (situacao, serie, especie) sit at places 23 to 25 and dataFrete at 28. The caller's ORDER BY
    // also counts these places, so a new column is least disruptive at the end.
    const QStringList valores = {
        QStringLiteral("C.FRETECONHEC"), QStringLiteral("C.ICMCONHEC"), QStringLiteral("C.ALIQICMCONHEC"),
        QStringLiteral("C.BASEICMCONHEC"), QStringLiteral("C.NOPFRETECONHEC"), QStringLiteral("C.NUMERONF"),
        QStringLiteral("C.NUMEROCONHEC"), QStringLiteral("T.ESTADO"), QStringLiteral("T.CGCCPF"),
        QStringLiteral("T.INSCEST"), QStringLiteral("CT.ESTADO"), QStringLiteral("C.CIFFOB"),
        QStringLiteral("C.DT_ENTRADA"), QStringLiteral("C.CODFORNEC"), QStringLiteral("T.CODEMFORNECE"),
        QStringLiteral("T.NOME"), QStringLiteral("T.ENDERECO"), QStringLiteral("T.BAIRRO"), QStringLiteral("T.FONE"),
        QStringLiteral("T.FAX"), QStringLiteral("CT.CIDADE"), QStringLiteral("O.GERALIVROS"), situacao, serie,
        especie, QStringLiteral("T.CEP"), QStringLiteral("C.DT_EMISSAO"), dataFrete, QStringLiteral("CF.ESTADO")};
    // Alias and SQL type of each value, in the order of valores. The aliases are needed because
    // three different ESTADO columns are selected (carrier, carrier's city, supplier's city) and
    // the reader fetches by name. The fixed types make the two halves of the union agree even
    // where one gives a literal and the other a table column.
    static const char* const colunas[][2] = {
        {"FRETECONHEC", "DOUBLE PRECISION"}, {"ICMCONHEC", "DOUBLE PRECISION"},
        {"ALIQICMCONHEC", "DOUBLE PRECISION"}, {"BASEICMCONHEC", "DOUBLE PRECISION"},
        {"NOPFRETECONHEC", "VARCHAR(60)"}, {"NUMERONF", "VARCHAR(10)"}, {"NUMEROCONHEC", "VARCHAR(10)"},
        {"ESTADO", "VARCHAR(2)"}, {"CGCCPF", "VARCHAR(20)"}, {"INSCEST", "VARCHAR(20)"},
        {"ESTADOCIDADE", "VARCHAR(2)"}, {"CIFFOB", "VARCHAR(1)"}, {"DT_ENTRADA", "DATE"},
        {"CODFORNEC", "VARCHAR(10)"}, {"CODEMFORNECE", "VARCHAR(10)"}, {"NOME", "VARCHAR(60)"},
        {"ENDERECO", "VARCHAR(60)"}, {"BAIRRO", "VARCHAR(60)"}, {"FONE", "VARCHAR(20)"}, {"FAX", "VARCHAR(20)"},
        {"CIDADE", "VARCHAR(60)"}, {"GERALIVROS", "VARCHAR(1)"}, {"SITFRETECONHEC", "VARCHAR(1)"},
        {"SERIEFRETECONHEC", "VARCHAR(3)"}, {"ESPECIECONHEC", "VARCHAR(5)"}, {"CEP", "VARCHAR(10)"},
        {"DT_EMISSAO", "DATE"}, {"DT_EMISSAOFRETE", "DATE"}, {"ESTADOFORNECE", "VARCHAR(2)"}};
    // The loop runs over valores and indexes colunas unchecked, so colunas must have at least as
    // many rows.
    QStringList partes;
    for (int i = 0; i < valores.size(); ++i)
        partes << QStringLiteral("CAST(%1 AS %2) AS %3").arg(valores[i], QLatin1String(colunas[i][1]),
                                                            QLatin1String(colunas[i][0]));
    // DISTINCT drops rows equal in every column within one table only; the caller joins the halves
    // with UNION ALL, which keeps equal rows from both. The inner joins leave out a bill whose
    // operation, supplier or carrier is not registered, while the left joins keep one whose city
    // is unknown, with null city columns. filtro is pasted straight after a condition, so it must
    // be empty or begin with " AND".
    return QStringLiteral("SELECT DISTINCT ") + partes.join(QStringLiteral(", ")) +
           QStringLiteral(
               " FROM %1 C "
               "INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
               "INNER JOIN FORNECE F ON F.CODFORNEC = C.CODFORNEC "
               "INNER JOIN TRANSPT T ON T.CODTRANSPT = C.CODTRANSPT "
               "LEFT JOIN CIDADES CT ON CT.CODCIDADE = T.CODCIDADE "
               "LEFT JOIN CIDADES CF ON CF.CODCIDADE = F.CODCIDADE "
               "WHERE C.FRETECONHEC > 0 AND O.GERALIVROS <> '2'%2 AND C.CODEMPRESA = :PCodEmpresa "
               "AND C.DT_ENTRADA BETWEEN :PDataIni AND :PDataFim")
               .arg(tabela, filtro);
}

// Takes the text by value, so the caller's string stays as it was. Every occurrence of each listed
// character goes: "12.345/0001-00" with "-/." becomes "12345000100".
QString semCaracteres(QString texto, const QString& caracteres) {
    for (QChar c : caracteres) texto.remove(c);
    return texto;
}

// One row of the union, copied out of the query so that all rows can be counted before the first
// is handled. Codes and flags that are compared later are trimmed when filled; the other texts
// stay as read.
struct TConhecimento {
    double FreteConhec = 0, ICMConhec = 0, BaseICMConhec = 0;
    QString NOPFreteConhec, NumeroNF, NumeroConhec, Estado, CGCCPF, InscEst, CifFob, CodFornec, Nome;
    QString SitFreteConhec, SerieFreteConhec, EspecieConhec, EstadoFornece;
    // The carrier, for the XML side file.
    QString CodEmFornece, Endereco, Bairro, Fone, Fax, Cidade, CEP;
    // Set when the row's CIDADE is null, as happens when the left join finds no city for the
    // carrier. It only brings a message; the bill is still written.
    bool CidadeNula = false;
    QDate Dt_Entrada;
};

}  // namespace

// Works in two passes: it reads every bill of both tables into memory, then turns each into a
// carrier record, a register 70 line and, with GeraSAPI, an 88SP04 line. Doubtful data brings a
// message and the bill goes on, but a number that cannot be converted throws, after the earlier
// bills have already been added.
void TDMSintegra::GeraConhecimentosFrete() {
    const QString status = QStringLiteral("Verificando Conhecimento de Transporte");
    MostraStatus(0, status);
    MostraStatus(1, QString());

    // Bills paid by the sender only when the fiscal-book settings ask for them.
    const bool incluiCIF = ExisteCampo(CnVeltraxLocal(), QStringLiteral("PARALIV"), QStringLiteral("FRETECIFNOSINTEGRA")) &&
                           Apara(Texto(ParaLiv, QStringLiteral("FRETECIFNOSINTEGRA"))) == QLatin1String("S");
    // With the filter, a null CIFFOB is left out as well as 'C', since a comparison with null is
    // not true in SQL. Without it both come in.
    const QString filtroCIF = incluiCIF ? QString() : QStringLiteral(" AND C.CIFFOB <> 'C'");
    // The materials table is given constants for situation, series and species. Followed through
    // the loop below, '3' puts the remainder under Outras, the blank series raises no message and
    // 'CTR' gives model 08. The ORDER BY covers the whole union and goes by place: entry date,
    // bill number, carrier's CGCCPF, supplier code, invoice number.
    const QString sql =
        selecaoFrete(QStringLiteral("NFENTRCMAT"), filtroCIF, QStringLiteral("'3'"), QStringLiteral("'   '"),
                     QStringLiteral("'CTR'"), QStringLiteral("C.DT_EMISSAOCONHEC")) +
        QStringLiteral(" UNION ALL ") +
        selecaoFrete(QStringLiteral("NFENTRC"), filtroCIF, QStringLiteral("C.SITFRETECONHEC"),
                     QStringLiteral("C.SERIEFRETECONHEC"), QStringLiteral("C.ESPECIECONHEC"),
                     QStringLiteral("C.DT_CONHECFRETE")) +
        // A defined order: which of two equal bills is kept does not depend
        // on the server.
        QStringLiteral(" ORDER BY 13, 7, 9, 14, 6");
    QSqlQuery q = Prepara(CnVeltrax(), sql);
    // Both halves use the same placeholder names, so one value for each name serves the two.
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    LigaPeriodo(q, *this);
    Executa(q);
    // Gathered first because the progress needs the total before the first bill.
    std::vector<TConhecimento> conhecimentos;
    while (q.next()) {
        auto texto = [&q](const char* campo) { return Texto(q, QLatin1String(campo)); };
        TConhecimento k;
        k.FreteConhec = Numero(q, QStringLiteral("FRETECONHEC"));
        k.ICMConhec = Numero(q, QStringLiteral("ICMCONHEC"));
        k.BaseICMConhec = Numero(q, QStringLiteral("BASEICMCONHEC"));
        k.NOPFreteConhec = texto("NOPFRETECONHEC");
        k.NumeroNF = texto("NUMERONF");
        k.NumeroConhec = texto("NUMEROCONHEC");
        k.Estado = texto("ESTADO");
        k.CGCCPF = texto("CGCCPF");
        k.InscEst = texto("INSCEST");
        // Trimmed because it is later compared exactly with "F"; a padded value would lose its
        // base and ICMS.
        k.CifFob = Apara(texto("CIFFOB"));
        k.Dt_Entrada = Data(q, QStringLiteral("DT_ENTRADA"));
        k.CodFornec = texto("CODFORNEC");
        k.Nome = texto("NOME");
        k.CidadeNula = Valor(q, QStringLiteral("CIDADE")).isNull();
        k.SitFreteConhec = Apara(texto("SITFRETECONHEC"));
        k.SerieFreteConhec = texto("SERIEFRETECONHEC");
        k.EspecieConhec = texto("ESPECIECONHEC");
        k.EstadoFornece = texto("ESTADOFORNECE");
        k.CodEmFornece = Apara(texto("CODEMFORNECE"));
        k.Endereco = texto("ENDERECO");
        k.Bairro = texto("BAIRRO");
        k.Fone = texto("FONE");
        k.Fax = texto("FAX");
        k.Cidade = texto("CIDADE");
        k.CEP = texto("CEP");
        conhecimentos.push_back(std::move(k));
    }

    IniciaProgresso(status, static_cast<int>(conhecimentos.size()));
    // Both sides of the state comparison below are trimmed, so padding cannot make equal states
    // differ.
    const QString ufEmpresa = Apara(UFEmpresa);
    for (const TConhecimento& k : conhecimentos) {
        if (k.CidadeNula)
            AdicionaMensagem(QStringLiteral("Cidade do cliente ") + k.Nome + QStringLiteral(" não foi encontrada!!!"));
        // This form goes to the progress, the conversion, the CFOP check and the messages; the
        // carrier record keeps the number as stored.
        const QString numeroTexto = ZeroEsquerda(AlinhaDireita(k.NumeroConhec, 6), 6);
        AvancaProgresso(status + QLatin1Char(' '), numeroTexto);
        qint64 numero = 0;
        try {
            numero = NumeroDocumento(numeroTexto);
        } catch (const ErroConversao& e) {
            // Thrown again with the invoice and supplier, so that the user can find the bill; the
            // original reason is appended.
            throw ErroConversao(QStringLiteral("Conhecimento de frete da nota de entrada %1 do fornecedor %2: número "
                                               "inválido. %3")
                                    .arg(Apara(k.NumeroNF), Apara(k.CodFornec), mensagemDe(e)));
        }

        // Used bare in the registers and in the carrier's key, "T" plus these characters when it
        // has no supplier code. The carrier record's own CNPJ field keeps the punctuation.
        const QString cnpj = Apara(semCaracteres(k.CGCCPF, QStringLiteral("-/.")));
        // The carrier under its supplier code when it has one.
        AdicionaTron(TRegistroTron{.EmitentesDestinatar = k.CodEmFornece.isEmpty() ? QLatin1Char('T') + cnpj
                                                                                   : QLatin1Char('F') + k.CodEmFornece,
                                   .CNPJ = k.CGCCPF,
                                   .Descricao = k.Nome,
                                   .Endereco = k.Endereco,
                                   .Bairro = k.Bairro,
                                   .Cidade = k.Cidade,
                                   .UF = k.Estado,
                                   .Fone = k.Fone,
                                   .Fax = k.Fax,
                                   .Inscricao = k.InscEst,
                                   .Especie = QStringLiteral("CTR"),
                                   .Serie = k.SerieFreteConhec,
                                   .Numero = k.NumeroConhec,
                                   .Tipo = QStringLiteral("E"),
                                   .CEP = k.CEP},
                     GeraIntegTron);
        // A registration made only of blanks and punctuation ends up empty here too, and so
        // becomes "ISENTO".
        QString ie = semCaracteres(k.InscEst, QStringLiteral(" -./"));
        if (ie.isEmpty()) ie = QStringLiteral("ISENTO");
        const QString serie = Apara(k.SerieFreteConhec);
        // Only a message: the series goes to the registers unchanged. A blank one is accepted in
        // silence.
        if (!serie.isEmpty() && serie != QLatin1String("U"))
            AdicionaMensagem(QStringLiteral("A nota ") + Apara(k.NumeroNF) + QStringLiteral(", fornecedor ") +
                             Apara(k.CodFornec) + QStringLiteral(", está com a série do frete diferente de \"U\"."));
        // The column holds up to five characters, so only the first three are compared. Any other
        // species, an empty one included, falls to model 08.
        const QString especie = k.EspecieConhec.left(3);
        const QString modelo = especie == QLatin1String("CTA")   ? QStringLiteral("10")
                               : especie == QLatin1String("CTE") ? QStringLiteral("57")
                                                                 : QStringLiteral("08");

        // The CFOP on the incoming side, against the supplier's state.
        const bool foraDoEstado = Apara(k.EstadoFornece) != ufEmpresa;
        // A first digit above 4 is replaced: "6352" becomes "2352" for a supplier out of state and
        // "1352" for one in the state. Codes beginning with 1 to 4 pass unchanged. A supplier
        // whose city was not found has no state to match the company's, so it counts as out of
        // state.
        QString cfop = k.NOPFreteConhec.left(4);
        if (!cfop.isEmpty() && cfop.at(0) > QLatin1Char('4'))
            cfop[0] = foraDoEstado ? QLatin1Char('2') : QLatin1Char('1');
        // The check comes after the first digit was replaced above, but before the swap between 1
        // and 2 below.
        VerificaCFOPNota(cfop, numeroTexto);
        const QString doc = QStringLiteral("Conhecimento ") + numeroTexto + QStringLiteral(", Serie ") + serie;
        // Only a code stored with 1 or 2 can disagree here, since one replaced above already
        // follows the supplier's state. The message is given and the digit changed: "1352" out of
        // state goes out as "2352".
        if (foraDoEstado && cfop.startsWith(QLatin1Char('1'))) {
            AdicionaMensagem(doc + QStringLiteral(" com natureza de operação dentro do estado para fornecedor fora do estado"));
            cfop[0] = QLatin1Char('2');
        } else if (!foraDoEstado && cfop.startsWith(QLatin1Char('2'))) {
            AdicionaMensagem(doc + QStringLiteral(" com natureza de operação fora do estado para fornecedor dentro do estado"));
            cfop[0] = QLatin1Char('1');
        }

        const bool fob = k.CifFob == QLatin1String("F");
        // Base and ICMS count only with CIFFOB "F"; for any other value, blank included, both are
        // zero and the whole freight falls into the remainder.
        const double base = fob ? k.BaseICMConhec : 0;
        const double icms = fob ? k.ICMConhec : 0;
        // Freight 100 with base 80 leaves 20 for "F" and 100 otherwise. A base above the freight
        // leaves 0, not a negative value.
        const double resto = std::max(0.0, k.FreteConhec - base);
        // The remainder goes whole to one side: Isenta with situation "2", Outras with any other.
        // So base, Isenta and Outras add up to the freight as long as the base does not exceed it.
        const double isenta = k.SitFreteConhec == QLatin1String("2") ? resto : 0;
        const double outras = k.SitFreteConhec == QLatin1String("2") ? 0 : resto;
        const QString pagador = fob ? QStringLiteral("2") : QStringLiteral("0");
        // The comparison is strict: an entry on the first day itself is "N".
        const QString situacao = k.Dt_Entrada < DataInicialData() ? QStringLiteral("E") : QStringLiteral("N");

        AdicionaRegistro70(TRegistro70{.CNPJ = cnpj,
                                       .Inscricao = ie,
                                       .DataEmissao = k.Dt_Entrada,
                                       .UF = k.Estado,
                                       .Modelo = modelo,
                                       .Serie = serie,
                                       .Numero = numero,
                                       .CFOP = cfop,
                                       .ValorTotal = k.FreteConhec,
                                       .BaseICMS = base,
                                       .ValorICMS = icms,
                                       .Isenta = isenta,
                                       .Outras = outras,
                                       .ciffob = pagador,
                                       .Situacao = situacao,
                                       .DataEntrada = k.Dt_Entrada});
        // Repeats the values worked out for register 70, so the two lines agree, except that
        // Situacao is fixed at "N" and no entry date is set.
        if (GeraSAPI)
            AdicionaRegistro88SP04(TRegistro88SP04{.CNPJ = cnpj,
                                                   .Inscricao = ie,
                                                   .DataEmissao = k.Dt_Entrada,
                                                   .UF = k.Estado,
                                                   .Modelo = modelo,
                                                   .Serie = serie,
                                                   .Numero = numero,
                                                   .CFOP = cfop,
                                                   .ValorTotal = k.FreteConhec,
                                                   .BaseICMS = base,
                                                   .ValorICMS = icms,
                                                   .Isenta = isenta,
                                                   .Outras = outras,
                                                   .ciffob = pagador,
                                                   .Situacao = QStringLiteral("N")});
    }
    FinalizaProgresso();
}
