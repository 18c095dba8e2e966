/*
 * Answers period questions straight from the database with one SQL statement per call, through the
 * helpers that prepare, run and read it. Period limits given as text become dates first, the
 * parameters are then bound by name, and the rows are copied into plain structures, so no open
 * statement reaches the caller. The largest query joins four selections, built by local functions,
 * into one union; a shared column list gives them the same names, types and order, which both the
 * union and the row-reading loop rely on. The classes share no state, and each holds just the
 * connection it was given.
 */
#include "sintegra/core/consultasfiscais.h"

#include "data/firebird.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>

using namespace sintegra;

// ---- NFC-e in contingency --------------------------------------------------------

bool TComplnfceDao::ExisteNfceContingencia(const QString& dataIni, const QString& dataFim,
                                           const QString& codEmpresa) const {
    // Both texts are converted before the statement is prepared, so a bad date raises its error
    // without touching the database.
    const QDate inicio = DataDoTexto(dataIni);
    const QDate fim = DataDoTexto(dataFim);
    // The serie is part of the join because the same number can exist under two series. The count
    // is grouped, so a period with no match gives no row at all rather than a row holding zero.
    QSqlQuery q = Prepara(m_conexao, QStringLiteral(
        "SELECT COUNT(COMPLNFCE.NUMNFCE) AS QUANTIDADE FROM COMPLNFCE "
        "INNER JOIN NFSAIDC ON NFSAIDC.CODEMPRESA = COMPLNFCE.CODEMPRESA AND NFSAIDC.NUMNF = COMPLNFCE.NUMNFCE "
        "AND NFSAIDC.SERIE = COMPLNFCE.SERIE "
        "WHERE NFSAIDC.DT_EMISSAO BETWEEN :PDT_INI AND :PDT_FIM AND COMPLNFCE.STATUS = 'T' "
        "AND COMPLNFCE.CODEMPRESA = :PCODEMPRESA "
        "GROUP BY COMPLNFCE.STATUS"));
    q.bindValue(QStringLiteral(":PDT_INI"), inicio);
    q.bindValue(QStringLiteral(":PDT_FIM"), fim);
    q.bindValue(QStringLiteral(":PCODEMPRESA"), codEmpresa);
    Executa(q);
    // Both outcomes of the grouped count are covered: no row makes next() false, and a row is
    // compared with zero.
    return q.next() && q.value(0).toLongLong() > 0;
}

// ---- Voided CT-e numbers ---------------------------------------------------------

std::unique_ptr<TColInutilizacaocte> TInutilizacaocteDAO::Seleciona(const QDate& dataInicio,
                                                                    const QDate& dataFim) const {
    // DATA carries a time: the last day counts whole.
    QSqlQuery q = Prepara(m_conexao, QStringLiteral(
        "SELECT ID, LIMITEINICIAL, LIMITEFINAL, XMLENVIO, XMLRETORNO, STATUS, SERIE, MOTIVO, DATA, CODEMPRESA "
        "FROM INUTILIZACAOCTE WHERE DATA >= :DATAINICIO AND DATA < :DATAFIM ORDER BY ID"));
    // The range is half open. For 01/03 to 31/03 it runs from 01/03 00:00 up to, but not
    // including, 01/04 00:00, so a row stamped 31/03 18:30 is in and one stamped 01/04 00:00 is
    // out. BETWEEN with the bare last day would drop everything after its midnight.
    q.bindValue(QStringLiteral(":DATAINICIO"), QDateTime(dataInicio, QTime(0, 0)));
    q.bindValue(QStringLiteral(":DATAFIM"), QDateTime(dataFim.addDays(1), QTime(0, 0)));
    Executa(q);
    std::unique_ptr<TColInutilizacaocte> lista;
    while (q.next()) {
        // The list is created at the first row, which is how an empty period ends as a null
        // pointer instead of an empty list. Callers must test the pointer before using it.
        if (!lista) lista = std::make_unique<TColInutilizacaocte>();
        TInutilizacaocte i;
        i.Id = Valor(q, QStringLiteral("ID")).toInt();
        i.Limiteinicial = Valor(q, QStringLiteral("LIMITEINICIAL")).toInt();
        i.Limitefinal = Valor(q, QStringLiteral("LIMITEFINAL")).toInt();
        i.Xmlenvio = Texto(q, QStringLiteral("XMLENVIO"));
        i.Xmlretorno = Texto(q, QStringLiteral("XMLRETORNO"));
        i.Status = Valor(q, QStringLiteral("STATUS")).toInt();
        i.Serie = Texto(q, QStringLiteral("SERIE"));
        i.Motivo = Texto(q, QStringLiteral("MOTIVO"));
        i.Data = Valor(q, QStringLiteral("DATA")).toDateTime();
        i.Codempresa = Texto(q, QStringLiteral("CODEMPRESA"));
        // The item is declared inside the loop, so moving it away leaves nothing behind for the
        // next row.
        lista->Add(std::move(i));
    }
    return lista;
}

// ---- Outgoing documents with substitution tax ---------------------------------------

namespace {

// The columns of every selection of the union, in order and with one type
// each, so that the union can compare and merge equal rows.
QString colunas(const QStringList& valores) {
    // Position is the only link between this table and the expressions passed in: the first
    // expression becomes CODEMPRESA and the twenty-fifth ESTADOCLIENTE. Adding, removing or moving
    // a column means changing this table and the three functions that call colunas, and also the
    // reading loop in Seleciona, which looks the columns up by these names. Firebird rejects a
    // text that does not fit its VARCHAR instead of cutting it, so a width must not be smaller
    // than the data it carries.
    static const char* const nomes[][2] = {
        {"CODEMPRESA", "VARCHAR(10)"}, {"TIPOPEDIDO", "VARCHAR(2)"},     {"CODPEDIDO", "VARCHAR(10)"},
        {"DOCTOSAIDA", "VARCHAR(10)"}, {"SERIE", "VARCHAR(4)"},          {"TIPODOCTOSAIDA", "VARCHAR(4)"},
        {"CODCLIENTE", "VARCHAR(10)"}, {"DT_EMISSAO", "DATE"},           {"MODELO", "VARCHAR(2)"},
        {"CHAVEACESSO", "VARCHAR(44)"}, {"CODPROD", "VARCHAR(14)"},      {"DESCRICAO", "VARCHAR(60)"},
        {"REFERENCIA", "VARCHAR(20)"}, {"CODGRADE", "VARCHAR(10)"},      {"SEQUENCIA", "BIGINT"},
        {"ID_ITEM", "BIGINT"},         {"QUANTIDADE", "DOUBLE PRECISION"}, {"PRECOUNIT", "DOUBLE PRECISION"},
        {"TOTALICMSSUBSTRIB", "DOUBLE PRECISION"}, {"VLFCPUFDEST", "DOUBLE PRECISION"},
        {"CODOPER", "VARCHAR(10)"},    {"DEVVENDA", "VARCHAR(1)"},       {"TOTALITEM", "DOUBLE PRECISION"},
        {"TOTALSEMDESCONTO", "DOUBLE PRECISION"}, {"ESTADOCLIENTE", "VARCHAR(2)"}};
    QStringList partes;
    // The three values go into a single arg call, which replaces all the markers in one pass; a
    // percent sign inside an expression is therefore not taken for a marker.
    for (int i = 0; i < valores.size(); ++i)
        partes << QStringLiteral("CAST(%1 AS %2) AS %3").arg(valores[i], QLatin1String(nomes[i][1]),
                                                            QLatin1String(nomes[i][0]));
    return partes.join(QStringLiteral(", "));
}

// Items of invoices (NF-e or series D): the columns of an NFSAIDI item.
QString selecaoNotas(const QString& tipo, const QString& modeloPadrao, const QString& condicaoDocumento,
                     const QString& chave) {
    // The discount is per unit. With a price of 10.00, a discount of 1.50 and a quantity of 3,
    // PRECOUNIT becomes 8.50, TOTALITEM 30.00 and TOTALSEMDESCONTO 25.50, so the last one is the
    // total after the discount.
    const QString preco = QStringLiteral("(COALESCE(I.PRECOUNIT, 0) - COALESCE(I.DESCONTOVLR, 0))");
    // The text ends in AND, so condicaoDocumento must be a complete condition. COMPLNFE is an
    // outer join because the series D selection accepts invoices without a complement, while the
    // NF-e condition turns a missing status into 'I' and drops them. The inner join on PRODUTO
    // discards invoices without items. The tax codes are compared from their second character:
    // '060' and '160' both give '60'. COALESCE on NOP and NOP2 keeps operations where these are
    // null, since a null comparison would drop the row.
    return QStringLiteral("SELECT ") +
           colunas({QStringLiteral("C.CODEMPRESA"), QStringLiteral("C.TIPOPEDIDO"), QStringLiteral("C.CODPEDIDO"),
                    QStringLiteral("C.NUMNF"), QStringLiteral("C.SERIE"), QStringLiteral("'%1'").arg(tipo),
                    QStringLiteral("C.CODCLIENTE"), QStringLiteral("C.DT_EMISSAO"),
                    QStringLiteral("CASE WHEN TRIM(COALESCE(C.MODELO, '')) = '' THEN '%1' ELSE C.MODELO END")
                        .arg(modeloPadrao),
                    chave, QStringLiteral("I.CODPROD"), QStringLiteral("P.DESCRICAO"), QStringLiteral("P.REFERENCIA"),
                    QStringLiteral("I.CODGRADE"), QStringLiteral("I.SEQUENCIA"), QStringLiteral("I.ID_ITEM"),
                    QStringLiteral("I.QUANTIDADE"), preco, QStringLiteral("I.TOTALICMSSUBSTRIB"),
                    QStringLiteral("I.TOTALFCPUFDEST"), QStringLiteral("C.CODOPER"), QStringLiteral("O.DEVVENDA"),
                    QStringLiteral("I.QUANTIDADE * I.PRECOUNIT"), QStringLiteral("I.QUANTIDADE * ") + preco,
                    QStringLiteral("CL.ESTADO")}) +
           QStringLiteral(
               " FROM NFSAIDC C "
               "LEFT JOIN NFSAIDI I ON I.CODEMPRESA = C.CODEMPRESA AND I.NUMNF = C.NUMNF AND I.SERIE = C.SERIE "
               "LEFT JOIN COMPLNFE E ON E.CODEMPRESA = C.CODEMPRESA AND E.NUMNF = C.NUMNF AND E.SERIE = C.SERIE "
               "INNER JOIN CLIENTE CL ON CL.CODCLIENTE = C.CODCLIENTE "
               "INNER JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
               "INNER JOIN FILIAIS F ON F.CODEMPRESA = C.CODEMPRESA "
               "INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
               "WHERE C.CODEMPRESA = :CODEMPRESA AND C.DT_EMISSAO BETWEEN :DATAINI AND :DATAFIM "
               "AND C.TIPOPEDIDO = '51' AND C.CANCELADO <> 'S' AND CL.ESTADO = 'MG' AND CL.TIPOCLIENTE = '0' "
               "AND (SUBSTRING(I.CODTRIBUT FROM 2 FOR 2) = '60' OR SUBSTRING(I.CODCSOSN FROM 2 FOR 3) = '500') "
               "AND COALESCE(O.NOP, '') NOT CONTAINING '5929' AND COALESCE(O.NOP2, '') NOT CONTAINING '5929' "
               "AND O.TPOPERACAO IN ('4', '3', '2', 'A') AND ") +
           condicaoDocumento;
}

// Selects the items of authorised NFC-e. Unlike selecaoNotas, it reads them from the order
// (PEDIDOI, reached through PEDIDOC) and not from NFSAIDI, so quantities, prices and tax codes are
// those of the order. The parameter names match the other selections, because Seleciona binds them
// once for the whole union.
QString selecaoNfce() {
    // The unit price comes from the prorated total when there is one: 45.00 over a quantity of 3
    // gives 15.00. A zero or null quantity or total falls back to PRECOUNIT, which also prevents a
    // division by zero.
    const QString preco = QStringLiteral(
        "CASE WHEN COALESCE(I.QUANTIDADE, 0) = 0 OR COALESCE(I.TOTALRATEADO, 0) = 0 THEN I.PRECOUNIT "
        "ELSE I.TOTALRATEADO / I.QUANTIDADE END");
    // Used for TOTALSEMDESCONTO alone. The PRECOUNIT column takes the prorated price above, so the
    // two columns need not agree when multiplied out.
    const QString precoLiquido = QStringLiteral("(COALESCE(I.PRECOUNIT, 0) - COALESCE(I.DESCONTOVLR, 0))");
    // The customer in PARAFAT.CLIENTEAV is accepted whatever its type or state, which is why the
    // state column is the constant 'MG' and not the one registered for the customer. The brackets
    // around the OR keep that exception from bypassing the other filters. An NFC-e without a
    // complement counts as 'I' and is left out.
    return QStringLiteral("SELECT ") +
           colunas({QStringLiteral("C.CODEMPRESA"), QStringLiteral("C.TIPOPEDIDO"), QStringLiteral("C.CODPEDIDO"),
                    QStringLiteral("C.NUMNF"), QStringLiteral("C.SERIE"), QStringLiteral("'NFCE'"),
                    QStringLiteral("C.CODCLIENTE"), QStringLiteral("C.DT_EMISSAO"),
                    QStringLiteral("CASE WHEN TRIM(COALESCE(C.MODELO, '')) = '' THEN '65' ELSE C.MODELO END"),
                    QStringLiteral("E.CHAVEACESSO"), QStringLiteral("I.CODPROD"), QStringLiteral("P.DESCRICAO"),
                    QStringLiteral("P.REFERENCIA"), QStringLiteral("I.CODGRADE"), QStringLiteral("I.SEQUENCIA"),
                    QStringLiteral("I.ID_ITEM"), QStringLiteral("I.QUANTIDADE"), preco,
                    QStringLiteral("I.TOTALICMSSUBSTRIB"), QStringLiteral("I.TOTALFCPUFDEST"),
                    QStringLiteral("C.CODOPER"), QStringLiteral("O.DEVVENDA"),
                    QStringLiteral("I.QUANTIDADE * I.PRECOUNIT"), QStringLiteral("I.QUANTIDADE * ") + precoLiquido,
                    QStringLiteral("'MG'")}) +
           QStringLiteral(
               " FROM NFSAIDC C "
               "INNER JOIN PEDIDOC PC ON PC.CODEMPRESA = C.CODEMPRESA AND PC.TIPOPEDIDO = C.TIPOPEDIDO "
               "AND PC.CODPEDIDO = C.CODPEDIDO "
               "LEFT JOIN PEDIDOI I ON I.CODEMPRESA = PC.CODEMPRESA AND I.TIPOPEDIDO = PC.TIPOPEDIDO "
               "AND I.CODPEDIDO = PC.CODPEDIDO "
               "LEFT JOIN COMPLNFCE E ON E.CODEMPRESA = C.CODEMPRESA AND E.NUMNFCE = C.NUMNF AND E.SERIE = C.SERIE "
               "INNER JOIN CLIENTE CL ON CL.CODCLIENTE = C.CODCLIENTE "
               "INNER JOIN PRODUTO P ON P.CODPROD = I.CODPROD "
               "INNER JOIN FILIAIS F ON F.CODEMPRESA = C.CODEMPRESA "
               "INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
               "WHERE C.CODEMPRESA = :CODEMPRESA AND C.DT_EMISSAO BETWEEN :DATAINI AND :DATAFIM "
               "AND C.TIPOPEDIDO = '56' AND C.CANCELADO <> 'S' "
               "AND ((CL.TIPOCLIENTE = '0' AND CL.ESTADO = 'MG') "
               "OR C.CODCLIENTE = (SELECT FIRST 1 PARAFAT.CLIENTEAV FROM PARAFAT)) "
               "AND (SUBSTRING(I.CODTRIBUT FROM 2 FOR 2) = '60' OR SUBSTRING(I.CODCSOSN FROM 2 FOR 3) = '500') "
               "AND COALESCE(E.STATUS, 'I') = 'A'");
}

// Selects fiscal-printer items, with the date taken from the receipt's row in ENCERRA. Order,
// customer, access key and operation are filled with empty texts or zeros to keep the columns
// aligned with the other selections. PRODUTO is an outer join, so an item whose product is not
// registered still appears, without description or reference. An item with a null CANCELADO takes
// the receipt's flag, and a cancelled receipt removes all its items.
QString selecaoCupons() {
    return QStringLiteral("SELECT ") +
           colunas({QStringLiteral("V.CODEMPRESA"), QStringLiteral("''"), QStringLiteral("''"),
                    QStringLiteral("V.CUPOM"), QStringLiteral("V.PDV"), QStringLiteral("'ECF'"), QStringLiteral("''"),
                    QStringLiteral("N.DT_MOVIMENTO"), QStringLiteral("'56'"), QStringLiteral("''"),
                    QStringLiteral("V.CODPROD"), QStringLiteral("P.DESCRICAO"), QStringLiteral("P.REFERENCIA"),
                    QStringLiteral("V.CODGRADE"), QStringLiteral("0"), QStringLiteral("V.ITEM"),
                    QStringLiteral("V.QUANTIDADE"), QStringLiteral("V.TOTALRATEADO"), QStringLiteral("0"),
                    QStringLiteral("0"), QStringLiteral("''"), QStringLiteral("'N'"),
                    QStringLiteral("V.QUANTIDADE * V.VLRUNIT"), QStringLiteral("V.QUANTIDADE * V.TOTALRATEADO"),
                    QStringLiteral("'MG'")}) +
           QStringLiteral(
               " FROM VENDPDV V "
               "INNER JOIN ENCERRA N ON N.CODEMPRESA = V.CODEMPRESA AND N.PDV = V.PDV AND N.CUPOM = V.CUPOM "
               "LEFT JOIN PRODUTO P ON P.CODPROD = V.CODPROD "
               "WHERE V.CODEMPRESA = :CODEMPRESA AND N.DT_MOVIMENTO BETWEEN :DATAINI AND :DATAFIM "
               "AND V.CODALIQICMS = 'FF' AND COALESCE(V.CANCELADO, N.CANCELADO) = 'N' AND N.CANCELADO = 'N'");
}

}  // namespace

// Each parameter name occurs four times in the union, once per selection, and a single bindValue
// by name fills every occurrence.
void TApuracaoICMSSTDao::Seleciona(std::vector<TSaidaICMSST>& saidas, const QString& codEmpresa,
                                   const QString& dataIni, const QString& dataFim, Ordem ordem) const {
    const QDate inicio = DataDoTexto(dataIni);
    const QDate fim = DataDoTexto(dataFim);
    // UNION, not UNION ALL, drops equal rows, such as an item doubled by a complement stored twice
    // with the same key. The document type differs in each selection, so merging happens only
    // within one of them. SEQUENCIA and ID_ITEM keep otherwise identical items apart.
    QString uniao = selecaoNotas(QStringLiteral("NF"), QStringLiteral("55"), QStringLiteral("COALESCE(E.STATUS, 'I') = 'A'"),
                               QStringLiteral("E.CHAVEACESSO")) +
                  QStringLiteral(" UNION ") +
                  selecaoNotas(QStringLiteral("NFD"), QStringLiteral("02"), QStringLiteral("C.SERIE = 'D'"),
                               QStringLiteral("COALESCE(E.CHAVEACESSO, '')")) +
                  QStringLiteral(" UNION ") + selecaoNfce() + QStringLiteral(" UNION ") + selecaoCupons();
    QString sql = QStringLiteral("SELECT * FROM (") + uniao + QStringLiteral(") SAIDAS");
    // The outer query sorts by the names given in colunas. DOCTOSAIDA is text there, so unpadded
    // numbers sort as text, with '10' before '9'.
    if (ordem == Ordem::PorProduto) sql += QStringLiteral("\nORDER BY CODPROD, DT_EMISSAO, SERIE, DOCTOSAIDA");

    QSqlQuery q = Prepara(m_conexao, sql);
    q.bindValue(QStringLiteral(":CODEMPRESA"), codEmpresa);
    q.bindValue(QStringLiteral(":DATAINI"), inicio);
    q.bindValue(QStringLiteral(":DATAFIM"), fim);
    Executa(q);
    // Emptied after the statement has run, so a bad date or a failed query leaves the caller's
    // rows as they were.
    saidas.clear();
    while (q.next()) {
        TSaidaICMSST s;
        auto texto = [&q](const char* campo) { return Texto(q, QLatin1String(campo)); };
        auto numero = [&q](const char* campo) { return Numero(q, QLatin1String(campo)); };
        s.CODEMPRESA = texto("CODEMPRESA");
        s.TIPOPEDIDO = texto("TIPOPEDIDO");
        s.CODPEDIDO = texto("CODPEDIDO");
        s.DOCTOSAIDA = texto("DOCTOSAIDA");
        s.SERIE = texto("SERIE");
        s.TIPODOCTOSAIDA = texto("TIPODOCTOSAIDA");
        s.CODCLIENTE = texto("CODCLIENTE");
        s.DT_EMISSAO = Data(q, QStringLiteral("DT_EMISSAO"));
        s.MODELO = texto("MODELO");
        s.CHAVEACESSO = texto("CHAVEACESSO");
        s.CODPROD = texto("CODPROD");
        s.DESCRICAO = texto("DESCRICAO");
        s.REFERENCIA = texto("REFERENCIA");
        s.CODGRADE = texto("CODGRADE");
        // Read as 64-bit integers and not through Numero, because a double cannot hold every
        // BIGINT above 2^53 exactly.
        s.SEQUENCIA = Valor(q, QStringLiteral("SEQUENCIA")).toLongLong();
        s.ID_ITEM = Valor(q, QStringLiteral("ID_ITEM")).toLongLong();
        s.QUANTIDADE = numero("QUANTIDADE");
        s.PRECOUNIT = numero("PRECOUNIT");
        s.TOTALICMSSUBSTRIB = numero("TOTALICMSSUBSTRIB");
        s.VLFCPUFDEST = numero("VLFCPUFDEST");
        s.CODOPER = texto("CODOPER");
        s.DEVVENDA = texto("DEVVENDA");
        s.TOTALITEM = numero("TOTALITEM");
        s.TOTALSEMDESCONTO = numero("TOTALSEMDESCONTO");
        s.ESTADOCLIENTE = texto("ESTADOCLIENTE");
        saidas.push_back(std::move(s));
    }
}

// ---- Small conversions -------------------------------------------------------------

QString TDateUtil::NomeMes(int mes) {
    static const char* const nomes[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                        "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
    // Checked before the index is formed: 3 reads position 2, "Março", while 0 and 13 would fall
    // outside the table.
    if (mes < 1 || mes > 12) return QString();
    // The names are stored as UTF-8 bytes, so the cedilla of "Março" needs this conversion.
    return QString::fromUtf8(nomes[mes - 1]);
}
