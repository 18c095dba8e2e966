// Stage: the branch's incoming invoices of the period, materials first (on
// the local connection), then goods. Every invoice takes the header route
// (its totals make the lines: documents without items, and the asset
// purchases of the firm whose rule asks for it) or the item route
// (itensnotaentrada.cpp); a closing pass over the items then writes the
// invoice's freight and charge lines. Registers 50, 51, 53, 54 and 70, with
// the options 88SP03, 88SP04 and the GAM-57 88C, 88D and 88E.

#include "sintegra/core/notasentrada.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "base/globais.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/codigoscoluna.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/ordenacao.h"
#include "sintegra/core/rateio.h"
#include "sintegra/core/regrasempresas.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>

using namespace sintegra;

namespace {

// The source names that preparaNota puts in Origem; fechamento passes them on with the charge
// lines and with item 997.
const QString kMateriais = QStringLiteral("Materiais");
const QString kProduto = QStringLiteral("Produto");
const QString kS = QStringLiteral("S");

// Transport documents: registers 70 by their totals, no closing pass.
const QStringList kModelosTransporte = {"08", "8B", "10", "11", "26", "57"};
// Models without the closing pass.
const QStringList kModelosSemFechamento = {"08", "8B", "10", "11", "26", "57", "21"};
// Models that, without items, take the header route.
const QStringList kModelosPeloCabecalho = {"01", "02", "03", "04", "06", "08", "8B", "10",
                                           "11", "21", "22", "26", "29", "55", "57"};
// Models whose items register 54 lists.
const QStringList kModelosComItens54 = {"01", "1A", "04", "55"};
// Asset purchases (characters 2 to 4 of the CFOP).
const QStringList kCfopsAtivo = {"551", "552", "553", "554", "555", "556", "557"};

// Takes the text by value and drops every occurrence of each listed character, so the caller's
// string stays as it was: "12.3-4/5" with "-/." gives "12345". A character not in the list, a
// blank included, remains.
QString semSeparadores(QString texto, const QString& caracteres) {
    for (QChar c : caracteres) texto.remove(c);
    return texto;
}

}  // namespace

// ---- The invoice -----------------------------------------------------------------------

QStringView TNotaEntrada::CfopCabecalho(int indice) const { return VistaAparada(c.NOP.mid(indice * 5, 4)); }

// Tst above zero comes first: leItens sets it just for an invoice whose header has a substitution
// amount, so an item marked S in an invoice without one answers false. STPeloProduto then tells
// whose mark counts, and it holds for the whole invoice, so the marks of items and products do not
// mix.
bool TNotaEntrada::ItemST(const TItemNotaEntrada& item) const {
    return Tst > 0 && Apara(STPeloProduto ? item.SubstribProduto : item.Substrib) == QLatin1String("S");
}

// ---- The stage ---------------------------------------------------------------------------

void TDMSintegra::GeraNotasEntrada() {
    // One object serves both passes, so the rules read in the constructor and the operations'
    // marks are shared by them. The items are not: each pass reads its headers, then the items of
    // the period into m_itens and a file, takes the invoices one by one, and drops both at its
    // end.
    TNotasEntrada etapa(*this);
    etapa.ProcessaNotasEntrada(true);
    etapa.ProcessaNotasEntrada(false);
}

// Everything here holds for the whole run and is read before the first invoice. The two columns
// are looked for in NFENTRC alone, because the select of the materials gives -1 for both marks
// whatever its table has.
TNotasEntrada::TNotasEntrada(TDMSintegra& dm) : m_dm(dm) {
    m_regimeTributario = Apara(Texto(dm.Filiais, QStringLiteral("REGIMETRIBUTARIO")));
    m_ipiSempreOutras = Apara(Texto(dm.ParaLiv, QStringLiteral("IPISEMPREOUTRAS")));
    const QString empresa = NomeEmpresaGeral.get();
    m_ativoPeloCabecalho = RegraDaEmpresa(TRegraEmpresa::AtivoPeloCabecalho, empresa);
    m_fretePorContaDoDestinatario = RegraDaEmpresa(TRegraEmpresa::FreteSempreDoDestinatario, empresa);
    m_temFreteIncideICMS = dm.ExisteCampo(dm.CnVeltrax(), QStringLiteral("NFENTRC"), QStringLiteral("FRETEINCIDEICMS"));
    m_temEncargosIncidemICMS =
        dm.ExisteCampo(dm.CnVeltrax(), QStringLiteral("NFENTRC"), QStringLiteral("ENCARGOSINCIDEMICMS"));
}

// Rounds a percentage to two decimals by way of its hundredths: 17.996 becomes 1799.6, then 1800,
// then 18. The rates of the register lines written here go through it, so that lines of one rate
// carry the same number.
double TNotasEntrada::Taxa(double percentual) { return ArredondaPorMascara(percentual * 100, 0) / 100; }

// Must choose the same database as leitor below: leCabecalhos asks this connection which columns
// exist and then reads them through the reader.
QSqlDatabase TNotasEntrada::conexao(bool materiais) const {
    return materiais ? m_dm.CnVeltraxLocal() : m_dm.CnVeltrax();
}

// The materials are read from the local database and the goods from the main one; the reader stays
// the property of m_dm.
firebird::TLeitor& TNotasEntrada::leitor(bool materiais) const {
    return materiais ? m_dm.LeitorLocal() : m_dm.Leitor();
}

// Gives the marks of an operation, reading the whole table at the first call. The reference points
// into m_operacoes, or to an empty static entry when the code is unknown, so a caller gets blank
// marks and needs no test of its own. The table is read from the main database for the invoices of
// materials too.
const TNotasEntrada::TOperacao& TNotasEntrada::operacao(const QString& codOper) {
    if (!m_operacoesLidas) {
        // The operations' marks, read once per run.
        firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(
            QStringLiteral("SELECT CODOPER, FRETEINCIDEICMS, OUTRASDESPESASTRIBUTADAS FROM CDOPERC"));
        q.Executa();
        while (q.Proxima())
            m_operacoes.insert(q.Inteiro(0), TOperacao{Apara(q.Texto(1)), Apara(q.Texto(2))});
        // Set after the last row, so that a read that throws does not leave a half-filled table
        // taken as complete.
        m_operacoesLidas = true;
    }
    static const TOperacao nenhuma;
    bool ok = false;
    // The header keeps the code as text and the table is keyed by number, so "7" and " 7 " find
    // the same operation. A text that is no integer gets the empty marks.
    const qint64 codigo = Apara(codOper).toLongLong(&ok);
    if (!ok) return nenhuma;
    const auto it = m_operacoes.constFind(codigo);
    return it == m_operacoes.constEnd() ? nenhuma : *it;
}

// The invoice's own mark wins over its operation's. A mark of -1 means that the invoice has none,
// and the operation then decides; 0 is an answer, so the operation is not asked. The invoice's
// mark also needs a freight above zero, while the operation's mark is taken as it is.
bool TNotasEntrada::FreteIncideICMS(const TCabecalhoNotaEntrada& c) {
    if (m_temFreteIncideICMS && c.FreteIncideICMS != -1)
        return c.FreteIncideICMS == 1 && c.FreteNF > 0;
    return operacao(c.CodOper).FreteIncideICMS == kS;
}

// The same order of decision as for the freight: 1 or 0 on the invoice settles it, -1 leaves it to
// the operation. No amount is tested here, so a caller that needs charges above zero has to check
// them itself.
bool TNotasEntrada::EncargosIncidemICMS(const TCabecalhoNotaEntrada& c) {
    if (m_temEncargosIncidemICMS && c.EncargosIncidemICMS != -1)
        return c.EncargosIncidemICMS == 1;
    return operacao(c.CodOper).OutrasDespesasTributadas == kS;
}

// ---- Reading ----------------------------------------------------------------------------

namespace {

// The key of an invoice in the hashes of the period: its number and its
// supplier, compared as the database compares them (trailing blanks do not
// count).
QString chaveNota(const QString& numeroNf, const QString& codFornec) {
    // The unit separator keeps the two parts apart: without it, number 12 of supplier 3 and number
    // 1 of supplier 23 would both read "123" and share their items. Each hash by invoice in this
    // stage is keyed through this function, so both sides of a lookup have to use it.
    return TCadastrosSintegra::Chave(numeroNf) + QLatin1Char('\x1f') + TCadastrosSintegra::Chave(codFornec);
}

// The code of an integer as its text reads.
TCodigo codigoDoNumero(qint64 numero) {
    // The longest 64-bit integer takes 20 characters with its sign, so 24 hold any value and the
    // conversion cannot run out of room. to_chars writes no terminator; the length comes from the
    // end pointer.
    char texto[24];
    const char* fim = std::to_chars(texto, texto + sizeof texto, numero).ptr;
    return TCodigo::DeUtf8(QByteArrayView(texto, fim - texto));
}

}  // namespace

// The two selects differ in table and in constants but give the same columns in the same order,
// since one loop reads both by position. A column added to one of them needs its counterpart at
// the same place in the other, and in the loop.
std::vector<TCabecalhoNotaEntrada> TNotasEntrada::leCabecalhos(bool materiais) {
    const QSqlDatabase cn = conexao(materiais);
    QString sql;
    if (materiais) {
        // Constants take the place of columns the goods' select reads from its table. They steer
        // the later steps: IMPOSTOSCALCULADO 1 makes fechamento share out the header's freight by
        // value, and the two marks at -1 leave the question of taxed freight and charges to the
        // operation.
        sql = QStringLiteral(
            "SELECT C.CODEMPRESA, C.NUMERONF, C.SERIE, C.DT_ENTRADA, C.DT_EMISSAO, C.CODFORNEC, C.FRETENF, C.TOTALNF, "
            "C.BASEICM, C.TOTALICM, C.ISENTOICM, C.OUTRASICM, C.DESCPERC, C.DESCVLRNF, C.BASEICMFRETENF, "
            "C.ALIQICMFRETENF, C.ENCNAOTRIBUT, C.ENCARGOS, C.ALIQICMSENCARGOS, C.BASEICMSST, C.ICMSUBSTIT, C.MODELO, "
            "CAST(C.NOP AS VARCHAR(19)) AS NOP, C.TOTALIPI, C.ISENTOIPI, C.OUTRASIPI, C.ENCFORANF, C.OBSLIVROFISCAL, "
            "C.ESPECIENF, C.DESCONTOABATEICMS, C.CODOPER, C.CIFFOB, C.NUMERONF AS NUMERONFORIGINAL, "
            "CAST(0 AS DOUBLE PRECISION) AS ICMSSTREPASSAR, CAST(0 AS DOUBLE PRECISION) AS ICMSSTCOMPLEMENTAR, "
            "CAST(0 AS DOUBLE PRECISION) AS IPIENCARGOS, CAST('NFENTRCMAT' AS VARCHAR(10)) AS NOMETABELA, "
            "1 AS IMPOSTOSCALCULADO, CAST(NULL AS VARCHAR(1)) AS NFEIMP, -1 AS FRETEINCIDEICMS, "
            "-1 AS ENCARGOSINCIDEMICMS, '0' AS ABATEICMSDESONERADO, ");
    } else {
        // The marks that newer databases keep per invoice; without them the
        // operation decides (as it does for an invoice that has none).
        const auto opcional = [&](const char* campo) {
            // Either form gives exactly one column under the same name, so the positions after it
            // do not move. COALESCE turns a null mark into the same -1 that a missing column
            // gives.
            return m_dm.ExisteCampo(cn, QStringLiteral("NFENTRC"), QLatin1String(campo))
                       ? QStringLiteral("COALESCE(C.%1, -1) AS %1").arg(QLatin1String(campo))
                       : QStringLiteral("-1 AS %1").arg(QLatin1String(campo));
        };
        // NOP and NOP2 are joined into one text of up to 19 characters, four codes of four with a
        // separator between them, which CfopCabecalho cuts at multiples of 5: index 2 starts at
        // character 10, the first code of NOP2. The blank pattern replaces a null NOP2, because
        // joining a null would make the whole text null.
        sql = QStringLiteral(
                  "SELECT C.CODEMPRESA, C.NUMERONF, C.SERIE, C.DT_ENTRADA, C.DT_EMISSAO, C.CODFORNEC, C.FRETENF, "
                  "C.TOTALNF, C.BASEICM, C.TOTALICM, C.ISENTOICM, C.OUTRASICM, C.DESCPERC, "
                  "COALESCE(C.DESCVLRNF, 0) AS DESCVLRNF, C.BASEICMFRETENF, C.ALIQICMFRETENF, C.ENCNAOTRIBUT, "
                  "C.ENCARGOS, C.ALIQICMSENCARGOS, CAST(0 AS DOUBLE PRECISION) AS BASEICMSST, C.ICMSUBSTIT, C.MODELO, "
                  "CAST(C.NOP || '/' || COALESCE(C.NOP2, '    /    ') AS VARCHAR(19)) AS NOP, C.TOTALIPI, "
                  "C.ISENTOIPI, C.OUTRASIPI, C.ENCFORANF, C.OBSLIVROFISCAL, C.ESPECIENF, C.DESCONTOABATEICMS, "
                  "C.CODOPER, C.CIFFOB, C.NUMERONFORIGINAL, C.ICMSSTREPASSAR, C.ICMSSTCOMPLEMENTAR, "
                  "C.IPIENCARGOS, CAST('NFENTRC' AS VARCHAR(10)) AS NOMETABELA, C.IMPOSTOSCALCULADO, C.NFEIMP, "
                  "%1, %2, C.ABATEICMSDESONERADO, ")
                  .arg(opcional("FRETEINCIDEICMS"), opcional("ENCARGOSINCIDEMICMS"));
    }
    // The inner joins leave out an invoice whose operation or supplier has no row, while the outer
    // join keeps one whose city is missing, which is then reported. A comparison with null is not
    // true in SQL, so a null in one of the tested columns leaves the invoice out as well. The IPI
    // condition is added just when UsarIPI is on.
    sql += QStringLiteral(
               "O.GERALIVROS, O.TPOPERACAO, O.DESCONTOREDUZBASEIPI, O.GERALIVROIPI, O.IPIINCIDEFRETE, O.DEVVENDA, "
               "F.CGCCPF, F.ESTADO, F.INSCEST, F.CEP, F.NOME, F.ENDERECO, F.BAIRRO, F.FONE, F.FAX, CI.CIDADE "
               "FROM %1 C "
               "INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
               "INNER JOIN FORNECE F ON F.CODFORNEC = C.CODFORNEC "
               "LEFT JOIN CIDADES CI ON CI.CODCIDADE = F.CODCIDADE "
               "WHERE C.DT_ENTRADA BETWEEN ? AND ? AND C.CODEMPRESA = ? "
               "AND O.GERALIVROS <> '2'%2 AND C.SERIE <> 'A'")
               .arg(materiais ? QStringLiteral("NFENTRCMAT") : QStringLiteral("NFENTRC"),
                    m_dm.UsarIPI ? QStringLiteral(" AND O.GERALIVROIPI <> '2'") : QString());

    firebird::TConsultaLeitor q = leitor(materiais).Prepara(sql);
    // The parameters follow the question marks of this select: the two dates, then the company.
    // The items' select has the company first.
    q.Liga(0, m_dm.DataInicialData()).Liga(1, m_dm.DataFinalData()).Liga(2, m_dm.CodEmpresa()).Executa();
    std::vector<TCabecalhoNotaEntrada> notas;
    while (q.Proxima()) {
        TCabecalhoNotaEntrada c;
        // The index advances in the order of the select list, so these lines may not be reordered
        // among themselves without the two selects.
        int k = 0;
        c.CodEmpresa = q.Texto(k++);
        c.NumeroNf = q.Texto(k++);
        c.Serie = q.Texto(k++);
        c.Dt_Entrada = q.Data(k++);
        c.Dt_Emissao = q.Data(k++);
        c.CodFornec = q.Texto(k++);
        c.FreteNF = q.Numero(k++);
        c.TotalNf = q.Numero(k++);
        c.BaseICM = q.Numero(k++);
        c.TotalICM = q.Numero(k++);
        c.IsentoICM = q.Numero(k++);
        c.OutrasICM = q.Numero(k++);
        c.DescPerc = q.Numero(k++);
        c.DescVlrNf = q.Numero(k++);
        c.BaseIcmFreteNf = q.Numero(k++);
        c.AliqICMFreteNF = q.Numero(k++);
        c.EncNaoTribut = q.Numero(k++);
        c.Encargos = q.Numero(k++);
        c.AliqIcmsEncargos = q.Numero(k++);
        c.BaseIcmsSt = q.Numero(k++);
        c.ICMSubstit = q.Numero(k++);
        c.Modelo = q.Texto(k++);
        c.NOP = q.Texto(k++);
        c.TotalIpi = q.Numero(k++);
        c.IsentoIPI = q.Numero(k++);
        c.OutrasIPI = q.Numero(k++);
        c.EncForaNF = q.Numero(k++);
        c.ObslivroFiscal = q.Texto(k++);
        c.EspecieNf = q.Texto(k++);
        c.DescontoAbateIcms = q.Texto(k++);
        c.CodOper = q.Texto(k++);
        c.ciffob = q.Texto(k++);
        c.NumeroNfOriginal = q.Texto(k++);
        c.IcmsStRepassar = q.Numero(k++);
        c.IcmsStComplementar = q.Numero(k++);
        c.IPIENCARGOS = q.Numero(k++);
        // The marks from here on that later code compares with plain literals are trimmed as they
        // are read, since a column padded with blanks would not equal "D" or "0". Names, numbers
        // and codes keep their blanks and are trimmed where they are used.
        c.NomeTabela = Apara(q.Texto(k++));
        c.ImpostosCalculado = static_cast<int>(q.Inteiro(k++));
        c.NfeImp = Apara(q.Texto(k++));
        c.FreteIncideICMS = static_cast<int>(q.Inteiro(k++));
        c.EncargosIncidemICMS = static_cast<int>(q.Inteiro(k++));
        c.abateicmsdesonerado = Apara(q.Texto(k++));
        c.GeraLivros = Apara(q.Texto(k++));
        c.TpOperacao = Apara(q.Texto(k++));
        c.DescontoReduzBaseIPI = Apara(q.Texto(k++));
        c.GeraLivroIPI = Apara(q.Texto(k++));
        c.IpiIncideFrete = Apara(q.Texto(k++));
        c.DevVenda = q.Texto(k++);
        c.CGCCPF = q.Texto(k++);
        c.Estado = q.Texto(k++);
        c.InscEst = q.Texto(k++);
        c.CEP = q.Texto(k++);
        c.Nome = q.Texto(k++);
        c.Endereco = q.Texto(k++);
        c.Bairro = q.Texto(k++);
        c.Fone = q.Texto(k++);
        c.Fax = q.Texto(k++);
        // Read before the index advances, on the same column as the next line. The flag tells a
        // supplier without a city row from one whose city name is empty, and it drives the warning
        // in ProcessaNotasEntrada.
        c.CidadeNula = q.Nulo(k);
        c.Cidade = q.Texto(k++);
        notas.push_back(std::move(c));
    }
    // By entry date, number and supplier, as the database sorts them. The
    // rows come unsorted: the engine would sort them with every column of
    // the four tables, some hundreds of bytes a row.
    OrdenaEstavel(notas, [](const TCabecalhoNotaEntrada& a, const TCabecalhoNotaEntrada& b) {
        // A later criterion is looked at only when the earlier ones are equal. Rows equal in all
        // three are less in neither direction, so the stable sort leaves them in the order read.
        if (a.Dt_Entrada != b.Dt_Entrada) return a.Dt_Entrada < b.Dt_Entrada;
        const int numero = ComparaComoBanco(a.NumeroNf.Texto(), b.NumeroNf.Texto());
        return numero != 0 ? numero < 0 : ComparaComoBanco(a.CodFornec.Texto(), b.CodFornec.Texto()) < 0;
    });
    return notas;
}

// Fills two hashes from one read: one keyed by invoice and product, which STForaDaNota searches,
// and one keyed by invoice, product and item, from which leItensDoPeriodo completes each item.
void TNotasEntrada::leValoresSTForaDaNota() {
    // Both leItensDoPeriodo and STForaDaNota call this, so whichever comes first does the reading
    // and the other finds it done.
    if (m_stForaDaNotaLido) return;
    // The substitution tax the branch paid outside its invoices, read whole
    // once: per item the greatest amount, per product of an invoice its first
    // row (as the table gives them).
    firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(QStringLiteral(
        "SELECT NUMERONF, CODFORNEC, CODPROD, ID_ITEM, LUCROSTFORANF, BASESTFORANF, VALORSTFORANF "
        "FROM NFENTRIICMSST WHERE CODEMPRESA = ?"));
    q.Liga(0, m_dm.CodEmpresa()).Executa();
    while (q.Proxima()) {
        const QString chaveProduto =
            chaveNota(q.Texto(0), q.Texto(1)) + QLatin1Char('\x1f') + TCadastrosSintegra::Chave(q.Texto(2));
        // Comes before the test for nulls below, so a row without item number or amount still
        // counts as the first row of its product. Later rows of the same product do not replace
        // it.
        if (!m_stForaDaNotaProduto.contains(chaveProduto))
            m_stForaDaNotaProduto.insert(chaveProduto, TSTForaDaNota{q.Numero(4), q.Numero(5)});
        // Without an item number there is no item to key by, and a null amount takes no part in
        // the greatest one.
        if (q.Nulo(3) || q.Nulo(6)) continue;
        const QString chaveItem = chaveProduto + QLatin1Char('\x1f') + QString::number(q.Inteiro(3));
        const double valor = q.Numero(6);
        // Keeps the running maximum: amounts of 10, 25 and 15 for one item leave 25.
        auto it = m_valorSTForaDaNotaItem.find(chaveItem);
        if (it == m_valorSTForaDaNotaItem.end()) m_valorSTForaDaNotaItem.insert(chaveItem, valor);
        else if (valor > *it) *it = valor;
    }
    m_stForaDaNotaLido = true;
}

// Returns a pointer into the hash, or null when the product of that invoice has no row; the caller
// has to test it. The pointer stays good because the hash is not changed once it has been read.
const TNotasEntrada::TSTForaDaNota* TNotasEntrada::STForaDaNota(const TCabecalhoNotaEntrada& c,
                                                                const QString& codProd) {
    leValoresSTForaDaNota();
    const auto it = m_stForaDaNotaProduto.constFind(chaveNota(c.NumeroNf, c.CodFornec) + QLatin1Char('\x1f') +
                                                    TCadastrosSintegra::Chave(codProd));
    return it == m_stForaDaNotaProduto.constEnd() ? nullptr : &*it;
}

void TNotasEntrada::leProdutosECsts() {
    // The products' and tax codes' marks the items take, from the database
    // of the invoices (its products as the run read them once), by code
    // without trailing blanks (as the database compares codes).
    if (m_produtosECstsLidos) return;
    m_produtosECstsLidos = true;
    // Points at the table the registers own; nothing is copied or freed here.
    m_produtosDaEntrada = &m_dm.Cadastros().ProdutosDaBase();
    // Gives each tax code its ISENTOOUTRAS mark. A null code is left out, as it would match no
    // item in a join.
    firebird::TConsultaLeitor q = leitor(false).Prepara(QStringLiteral("SELECT CODTRIBUT, ISENTOOUTRAS FROM CST"));
    q.Executa();
    while (q.Proxima())
        if (!q.Nulo(0)) m_cstsDaEntrada.insert(TCadastrosSintegra::Chave(q.Texto(0)), q.Texto(1));
}

// Leaves two results that belong together: m_itens, with the sums of each invoice and the
// stretches of records it owns, and the file, with the items themselves. leItens needs both, and
// needs them from the same pass.
void TNotasEntrada::leItensDoPeriodo(bool materiais) {
    // Every item of the period's invoices once, with what the invoice sums
    // over its items. An item whose product or tax code has no row is kept
    // (the product check warns about it). Within an invoice the items come
    // as the table keeps them: the sums add them up in that order, the
    // invoice lists them by ID_ITEM. The items go to the file as they are
    // read, in pieces.
    m_itens.clear();
    // Kept for leItens, which sorts the goods and leaves the materials in the order read.
    m_itensDeMateriais = materiais;
    // A new file for each pass, so its record numbers start at 0 together with the counter below.
    m_arquivoItens = std::make_unique<TArquivoLinhas>(sizeof(TItemEntradaGuardado),
                                                      QStringLiteral("dos itens das notas fiscais de entrada"));
    TGravacaoEmLotes<TItemEntradaGuardado> gravacao(*m_arquivoItens);
    std::uint32_t gravados = 0;
    QString sql;
    if (materiais) {
        // The first fourteen columns match those of the goods' select and are read by shared code.
        // The product's and tax code's marks follow here through joins, while the goods take them
        // from hashes. There is no condition on the period: items of other invoices are read too,
        // and no header asks for them.
        sql = QStringLiteral(
            "SELECT I.NUMERONF, I.CODFORNEC, I.CODMAT AS CODPROD, I.CODGRADE, I.QUANTIDADE, I.TOTAL, I.DESCVLR, "
            "I.BASEICM, I.ALIQICM, I.ALIQIPI, I.CFOP, I.CODTRIBUT, I.TIPOFISC, I.PRECONF, "
            "M.SUBSTRIB AS SUBSTRIBPRODUTO, CST.ISENTOOUTRAS, "
            "I.QUANTIDADE * I.PRECONF AS BRUTO, I.QUANTIDADE * I.PRECONF * I.DESCPERC / 100 AS DESCONTO, "
            "CASE WHEN M.SUBSTRIB = 'S' THEN 1 ELSE 0 END AS STITEM, 0 AS STPRODUTO "
            "FROM NFENTRIMAT I "
            "LEFT JOIN MATERIAIS M ON M.CODMAT = I.CODMAT "
            "LEFT JOIN CST ON CST.CODTRIBUT = I.CODTRIBUT "
            "WHERE I.CODEMPRESA = ?");
    } else {
        // Both tables have to be in memory before the loop, which looks up each item in them
        // instead of joining them in the select.
        leValoresSTForaDaNota();
        leProdutosECsts();
        // The period's invoices lead (the outer join keeps that order; the
        // condition on the item leaves the invoices with items), so that
        // only their items are read, not the branch's of every period.
        sql = QStringLiteral(
            "SELECT C.NUMERONF, C.CODFORNEC, I.CODPROD, I.CODGRADE, I.QUANTIDADE, I.QUANTIDADE * I.PRECONF AS TOTAL, "
            "I.DESCVLR, I.BASEICM, I.ALIQICM, I.ALIQIPI, I.CFOP, I.CODTRIBUT, I.TIPOFISC, I.PRECONF, "
            "I.QUANTIDADE * I.PRECONF AS BRUTO, I.QUANTIDADE * I.PRECONF * I.DESCPERC / 100 AS DESCONTO, "
            "CASE WHEN I.SUBSTRIB = 'S' THEN 1 ELSE 0 END AS STITEM, "
            "I.ID_ITEM, I.CODCSOSN, I.LUCROSUBSTRIB, I.BASEST, I.VALORSUBSTRIB, "
            "I.SUBSTRIB, I.NAOGERACREDITOICMS, I.FRETE, I.BASESTVALOR, I.VLRICMS, I.VLRBASEIPI, I.VLRBASEICMS, "
            "I.VLRIPI, I.VLRRATEIOENCARGOS, I.VLRICMSDESONERADO, I.FATURAMENTODIRETOVEICULOS, I.VALORFCPST, "
            "I.VLRRATEIODESC "
            "FROM NFENTRC C "
            "LEFT JOIN NFENTRI I ON I.CODEMPRESA = C.CODEMPRESA AND I.NUMERONF = C.NUMERONF "
            "AND I.CODFORNEC = C.CODFORNEC "
            "WHERE C.CODEMPRESA = ? AND C.DT_ENTRADA BETWEEN ? AND ? AND I.CODEMPRESA IS NOT NULL");
    }
    firebird::TConsultaLeitor q = leitor(materiais).Prepara(sql);
    // The company is the first parameter of both selects; the two dates exist in the goods' select
    // alone.
    q.Liga(0, m_dm.CodEmpresa());
    if (!materiais) q.Liga(1, m_dm.DataInicialData()).Liga(2, m_dm.DataFinalData());
    q.Executa();
    // An invoice's items come one after another: its key is made again
    // only when the number or supplier read changes.
    QByteArray numeroAnterior, fornecedorAnterior;
    QString chave;
    TItensNotaLidos* lidosDaNota = nullptr;
    TMemoColuna cfops, csts, csosns;
    while (q.Proxima()) {
        // Comparing the raw bytes of the row avoids building the key for each item. A change of
        // bytes need not mean a new invoice: if items of one invoice come apart, its key finds the
        // same entry again and its sums go on. The pointer is taken anew at each change, because
        // an insertion may move the entries of the hash.
        if (!lidosDaNota || q.Bytes(0) != QByteArrayView(numeroAnterior) ||
            q.Bytes(1) != QByteArrayView(fornecedorAnterior)) {
            chave = chaveNota(q.Texto(0), q.Texto(1));
            lidosDaNota = &m_itens[chave];
            numeroAnterior = q.Bytes(0).toByteArray();
            fornecedorAnterior = q.Bytes(1).toByteArray();
        }
        TItensNotaLidos& lidos = *lidosDaNota;
        TItemEntradaGuardado guardado;
        TItemNotaEntrada& i = guardado.Item;
        // Columns 0 and 1 are the invoice's number and supplier, already used for the key.
        int k = 2;
        // Tested before the column is read and the index moves on. A null product code matches no
        // product, so the lookup below is skipped for it, as a join would do.
        const bool produtoNulo = q.Nulo(k);
        i.CodProd = CodigoComoEsta(q, k++);
        i.CodGrade = CodigoComoEsta(q, k++);
        i.Quantidade = q.Numero(k++);
        i.Total = q.Numero(k++);
        i.DescVlr = q.Numero(k);
        // The index moves here and not on the line above, since the value and its null test read
        // the same column.
        const bool descontoNulo = q.Nulo(k++);
        i.BaseICM = q.Numero(k++);
        i.AliqICM = q.Numero(k++);
        i.AliqIPI = q.Numero(k++);
        i.CFOP = cfops.ComoEsta(q, k++);
        const bool cstNulo = q.Nulo(k);
        i.CodTribut = csts.ComoEsta(q, k++);
        const QString& codTribut = i.CodTribut.Texto();
        i.TipoFisc = CodigoAparado(q, k++);
        i.PrecoNF = q.Numero(k++);
        // The product's and the tax code's own marks (none when the code has
        // no row).
        const TProdutoCadastro* produto = nullptr;
        // From here the two selects part: the materials have these marks in their own row, the
        // goods find them by code. An item whose code is null or has no row keeps both marks
        // empty.
        if (materiais) {
            i.SubstribProduto = q.Texto(k++);
            i.IsentoOutras = q.Texto(k++);
        } else {
            if (!produtoNulo) produto = m_produtosDaEntrada->Acha(TCadastrosSintegra::ChaveCodigo(i.CodProd));
            if (produto) i.SubstribProduto = produto->Substrib.Texto();
            if (!cstNulo) {
                const auto c = m_cstsDaEntrada.constFind(TCadastrosSintegra::Chave(codTribut));
                if (c != m_cstsDaEntrada.constEnd()) i.IsentoOutras = *c;
            }
        }
        // The sums, as SUM adds them up: nulls left out.
        const bool brutoNulo = q.Nulo(k);
        const double bruto = q.Numero(k++);
        const bool descontoPercNulo = q.Nulo(k);
        const double descontoPerc = q.Numero(k++);
        const bool stItem = q.Inteiro(k++) == 1;
        // The materials give this as a 0 or 1 column. For the goods the product's mark is compared
        // without its trailing blanks, and an item without a product row counts as unmarked.
        const bool stProduto =
            materiais ? q.Inteiro(k++) == 1 : produto && SemBrancosFinais(produto->Substrib.Bytes()) == "S";
        // T takes each item with a value, the other two just the marked ones: items of 100 and 50,
        // the second marked on the item, give T 150 and TstItem 50. Both substitution sums are
        // kept because leItens chooses between them for each invoice.
        if (!brutoNulo) {
            lidos.T += bruto;
            if (stItem) lidos.TstItem += bruto;
            if (stProduto) lidos.TstProduto += bruto;
        }
        // The discount in value and the one by percentage are summed apart and joined in leItens:
        // 10 units at 5.00 with 10 percent and a DESCVLR of 2.00 give 5.00 and 2.00, so D becomes
        // 7.00.
        if (!descontoNulo) lidos.SomaDescVlr += i.DescVlr;
        if (!descontoPercNulo) lidos.SomaDescPerc += descontoPerc;
        std::optional<qint64> idItem;
        if (materiais) {
            // The select of the materials has none of the columns read in the other branch, so
            // these fields get fixed values and the rest keep their defaults.
            i.BaseST = 100;
            i.Substrib = QStringLiteral(" ");
            i.NAOGERACREDITOICMS = QStringLiteral("N");
            i.CodCSOSN = QStringLiteral(" ");
        } else {
            // Null and 0 read as the same number, so the optional value keeps them apart: the sort
            // in leItens puts null first, and a null item number looks up no tax paid outside the
            // invoice.
            if (!q.Nulo(k)) idItem = q.Inteiro(k);
            i.ID_ITEM = codigoDoNumero(q.Inteiro(k++));   // as the column's text reads (null: "0")
            i.CodCSOSN = csosns.ComoEsta(q, k++);
            i.LucroSubstrib = q.Numero(k++);
            i.BaseST = q.Numero(k++);
            i.ValorSubstrib = q.Numero(k++);
            if (produto) i.LucroSubstribProduto = produto->LucroSubstrib;
            i.Substrib = CodigoComoEsta(q, k++);
            i.NAOGERACREDITOICMS = CodigoAparado(q, k++);
            i.FRETE = q.Numero(k++);
            i.BaseStValor = q.Numero(k++);
            i.vlricms = q.Numero(k++);
            i.vlrbaseipi = q.Numero(k++);
            i.VLRBASEICMS = q.Numero(k++);
            i.VLRIPI = q.Numero(k++);
            i.vlrrateioencargos = q.Numero(k++);
            i.VLRICMSDESONERADO = q.Numero(k++);
            i.FATURAMENTODIRETOVEICULOS = static_cast<int>(q.Inteiro(k++));
            i.VALORFCPST = q.Numero(k++);
            i.VLRRATEIODESC = q.Numero(k++);
            if (idItem && !m_valorSTForaDaNotaItem.isEmpty()) {
                // Built in the same form as the key in leValoresSTForaDaNota: invoice, product and
                // item number with a separator between them. A change to one of the two has to be
                // made in the other, or no item finds its amount.
                const auto it = m_valorSTForaDaNotaItem.constFind(chave + QLatin1Char('\x1f') +
                                                                  TCadastrosSintegra::Chave(i.CodProd) +
                                                                  QLatin1Char('\x1f') + QString::number(*idItem));
                if (it != m_valorSTForaDaNotaItem.constEnd()) i.ValorStForaNF = *it;
            }
            guardado.TemIdItem = idItem.has_value();
            guardado.IdItem = idItem.value_or(0);
        }
        // The invoice's last stretch ends at the item before this one.
        if (lidos.Trechos.empty() || lidos.Trechos.back().Primeiro + lidos.Trechos.back().Quantidade != gravados)
            lidos.Trechos.push_back({gravados, 0});
        // A stretch grows while records follow each other. If records 0 to 2 belong to one
        // invoice, 3 and 4 to another and 5 to the first again, the first holds the stretches {0,
        // 3} and {5, 1}, and the second {3, 2}.
        ++lidos.Trechos.back().Quantidade;
        // Record numbers have 32 bits. The run stops before the counter would wrap to 0 and make
        // later stretches point at the first items.
        if (gravados == UINT32_MAX) throw Erro(QStringLiteral("Itens de notas fiscais de entrada demais no período."));
        ++gravados;
        gravacao.Acrescenta(guardado);
    }
    // The writing has to end before leItens reads the file by record number.
    gravacao.Conclui();
}

// Moves one invoice's items from the file into the invoice and sets T, D and Tst. It needs the
// number and supplier of the header, and the pass's leItensDoPeriodo before it. An invoice without
// an entry leaves with no items and its sums at zero.
void TNotasEntrada::leItens(TNotaEntrada& nota) {
    const auto it = m_itens.find(chaveNota(nota.c.NumeroNf, nota.c.CodFornec));
    nota.T = nota.D = nota.Tst = 0;
    nota.STPeloProduto = false;
    nota.Itens.clear();
    if (it == m_itens.end()) return;
    TItensNotaLidos& lidos = it.value();
    // Read back in the order read; the goods' invoice lists them by ID_ITEM
    // (null first), equal ones as read. An invoice that comes again finds
    // no items left.
    std::size_t quantos = 0;
    for (const TItensNotaLidos::TTrecho& t : lidos.Trechos) quantos += t.Quantidade;
    // The buffer is a member reused from invoice to invoice, so that its memory is not requested
    // each time; resize sets it to this invoice's count.
    std::vector<TItemEntradaGuardado>& guardados = m_itensDaNota;
    guardados.resize(quantos);
    std::size_t lidosAte = 0;
    for (const TItensNotaLidos::TTrecho& t : lidos.Trechos) {
        // Each stretch goes right after the one before it: {0, 3} fills places 0 to 2 of the
        // buffer and {5, 1} place 3.
        m_arquivoItens->LeAdiante(t.Primeiro, t.Quantidade, guardados.data() + lidosAte);
        lidosAte += t.Quantidade;
    }
    lidos.Trechos.clear();
    lidos.Trechos.shrink_to_fit();
    if (!m_itensDeMateriais)
        std::stable_sort(guardados.begin(), guardados.end(),
                         [](const TItemEntradaGuardado& a, const TItemEntradaGuardado& b) {
                             // TemIdItem is compared first and false sorts before true, which puts
                             // the items without a number at the front; the others follow by
                             // IdItem.
                             return std::tie(a.TemIdItem, a.IdItem) < std::tie(b.TemIdItem, b.IdItem);
                         });
    nota.Itens.reserve(quantos);
    for (const TItemEntradaGuardado& g : guardados) nota.Itens.push_back(g.Item);
    // The sums below are not taken without items. A second header with the same key ends here with
    // T, D and Tst at zero, although its entry still holds the sums of the first reading.
    if (nota.Itens.empty()) return;
    nota.T = lidos.T;
    nota.D = lidos.SomaDescVlr + lidos.SomaDescPerc;
    // Without a substitution amount on the header Tst stays at zero, and ItemST then answers false
    // for each item, whatever its mark.
    if (nota.c.ICMSubstit > 0) {
        nota.Tst = lidos.TstItem;
        // Suppose the items' marks sum to 0 and the products' to 80: Tst becomes 80 and ItemST
        // reads the products' marks from here on. If the products give 0 too, Tst stays at zero
        // and no item counts as substituted. The materials do not take this second step.
        if (nota.Tst == 0 && !nota.c.Materiais()) {
            // No item marks its substitution: the products do.
            nota.Tst = lidos.TstProduto;
            nota.STPeloProduto = true;
        }
    }
}

// ---- One invoice -------------------------------------------------------------------------

void TNotasEntrada::preparaNota(TNotaEntrada& nota) {
    const TCabecalhoNotaEntrada& c = nota.c;
    nota.CNPJ = Apara(semSeparadores(c.CGCCPF, QStringLiteral("-/.")));
    nota.IE = semSeparadores(c.InscEst, QStringLiteral(" -./"));
    nota.UF = c.Estado;
    nota.NumeroTexto = ZeroEsquerda(NumeroNotaSeisDigitos(c.NumeroNf), 6);
    // The conversion error alone does not tell which document caused it, so it is thrown again
    // with the invoice's number and supplier in front.
    try {
        nota.Numero = NumeroDocumento(nota.NumeroTexto);
    } catch (const ErroConversao& e) {
        throw ErroConversao(QStringLiteral("Nota de entrada %1 do fornecedor %2: número inválido. %3")
                                .arg(Apara(c.NumeroNf), Apara(c.CodFornec), mensagemDe(e)));
    }
    nota.NumeroOriginal = m_dm.NumeroNotaOriginal(
        c.NumeroNfOriginal,
        QStringLiteral("Nota de entrada %1 do fornecedor %2").arg(Apara(c.NumeroNf), Apara(c.CodFornec)));
    // A blank model counts as 01. The others are brought to the two-character form that the lists
    // of models use, since those lists decide the route and the closing pass.
    nota.Modelo = Apara(c.Modelo).isEmpty() ? QStringLiteral("01") : ZeroEsquerda(c.Modelo, 2);
    nota.Serie = c.Serie;
    nota.CodigoCNPJ = nota.CNPJ;
    nota.CodigoIE = nota.IE;
    nota.CodigoUF = c.Estado;
    nota.CodigoModelo = nota.Modelo;
    nota.CodigoSerie = c.Serie;
    nota.Origem = c.Materiais() ? kMateriais : kProduto;
    nota.Aliquota = 0;
    nota.ContadorItens = 0;
    nota.ChavesST.clear();

    // The header's CFOP, on the incoming side.
    QString cfop = c.NOP.left(4).toString();
    // A supplier's outgoing code is turned into the branch's incoming one: 5102 becomes 1102 and
    // 6102 becomes 2102. Codes that start with another digit stay as they are.
    if (cfop.startsWith(QLatin1Char('5'))) cfop[0] = QLatin1Char('1');
    else if (cfop.startsWith(QLatin1Char('6'))) cfop[0] = QLatin1Char('2');
    // Kept before the check against the supplier's state, so CFOPCabecalho can differ from CFOP in
    // its first digit.
    nota.CFOPCabecalho = cfop;
    if (!kModelosTransporte.contains(nota.Modelo)) {
        const QString doc = QStringLiteral("Nota Fiscal ") + nota.NumeroTexto + QStringLiteral(", Serie ") + nota.Serie;
        // The supplier's state decides over the typed code. With the branch in BA and a supplier
        // in SP, 1102 is reported and becomes 2102; with both in BA, 2102 becomes 1102. A code
        // starting with 3 is left alone, and transport documents skip the check.
        const bool foraDoEstado = Apara(m_dm.UFEmpresa) != Apara(nota.UF);
        if (foraDoEstado && cfop.startsWith(QLatin1Char('1'))) {
            m_dm.AdicionaMensagem(doc + QStringLiteral(" com natureza de operação dentro do estado para fornecedor fora do estado"));
            cfop[0] = QLatin1Char('2');
        } else if (!foraDoEstado && cfop.startsWith(QLatin1Char('2'))) {
            m_dm.AdicionaMensagem(doc + QStringLiteral(" com natureza de operação fora do estado para fornecedor dentro do estado"));
            cfop[0] = QLatin1Char('1');
        }
    }
    nota.CFOP = cfop;
}

bool TNotasEntrada::rotaDoCabecalho(const TNotaEntrada& nota) const {
    // An invoice without items whose model is not in the list, such as 1A, falls through and takes
    // the item route.
    if (nota.Itens.empty() && kModelosPeloCabecalho.contains(nota.Modelo)) return true;
    // The first digit is left out so that 1551 and 2551 both match 551. This rule looks at neither
    // items nor model, so it can send an invoice with items by its totals; fechamento then ignores
    // those items.
    return m_ativoPeloCabecalho && kCfopsAtivo.contains(nota.CFOP.mid(1, 3));
}

void TNotasEntrada::ProcessaNotasEntrada(bool materiais) {
    const QString status = materiais ? QStringLiteral("Verificando Notas de Entrada (Banco Local)")
                                     : QStringLiteral("Verificando Notas de Entrada");
    m_dm.MostraStatus(0, status);
    const std::vector<TCabecalhoNotaEntrada> cabecalhos = leCabecalhos(materiais);
    // With no headers nothing is read and no file is made; the loop below is then empty and
    // leItens is not called.
    if (!cabecalhos.empty()) leItensDoPeriodo(materiais);
    m_dm.IniciaProgresso(status, static_cast<int>(cabecalhos.size()));
    for (const TCabecalhoNotaEntrada& c : cabecalhos) {
        // The amounts that fechamento gathers by CFOP belong to one invoice, so they must not
        // carry over to the next.
        m_dm.LimpaCfop();
        TNotaEntrada nota;
        nota.c = c;
        // Has to come before the route is chosen, which needs the model and the corrected CFOP set
        // here, and before the progress line, which shows the number.
        preparaNota(nota);
        m_dm.AvancaProgresso(QStringLiteral("Verificando Notas de Entrada "), nota.NumeroTexto);
        if (c.CidadeNula)
            m_dm.AdicionaMensagem(QStringLiteral("Cidade do fornecedor ") + c.Nome + QStringLiteral(" não foi encontrada!!!"));
        m_dm.AdicionaTron(TRegistroTron{.EmitentesDestinatar = QLatin1Char('F') + Apara(c.CodFornec),
                                        .CNPJ = c.CGCCPF,
                                        .Descricao = c.Nome,
                                        .Endereco = c.Endereco,
                                        .Bairro = c.Bairro,
                                        .Cidade = c.Cidade,
                                        .UF = c.Estado,
                                        .Fone = c.Fone,
                                        .Fax = c.Fax,
                                        .Inscricao = c.InscEst,
                                        .Especie = QStringLiteral("NF"),
                                        .Serie = c.Serie,
                                        .Numero = c.NumeroNf,
                                        .Tipo = QStringLiteral("E"),
                                        .CEP = c.CEP},
                          m_dm.GeraIntegTron);
        // The route depends on whether there are items, so they are read first. Both routes and
        // the closing pass then work on this one copy.
        leItens(nota);
        if (rotaDoCabecalho(nota)) {
            // Tells fechamento that register 50 already holds the invoice's whole value, freight
            // and charges included.
            nota.PeloCabecalho = true;
            rotaCabecalho(nota);
            if (kModelosTransporte.contains(nota.Modelo)) continue;   // no closing pass
        } else {
            ProcessaItens(nota);
        }
        fechamento(nota);
    }
    m_dm.FinalizaProgresso();
    // Entries and file go together, since the stretches mean nothing without their file. The next
    // pass builds its own.
    m_itens.clear();
    m_arquivoItens.reset();
}

// ---- Header route --------------------------------------------------------------------------

void TNotasEntrada::rotaCabecalho(TNotaEntrada& nota) {
    const TCabecalhoNotaEntrada& c = nota.c;
    double total = c.TotalNf;
    const double base = c.BaseICM;
    const double icms = c.TotalICM;
    const double ipi = c.TotalIpi;
    double isenta = 0, outras = 0;
    // A document of type D whose whole value is its IPI gets a total of zero, with nothing exempt
    // and nothing in the other column; its IPI still goes to register 51 when the conditions there
    // hold. The amounts must be exactly equal.
    if (c.TpOperacao == QLatin1String("D") && ipi == total && ipi > 0) {
        total = 0;
    } else if (c.TpOperacao == QLatin1String("C") || c.TpOperacao == QLatin1String("D")) {
        // For these two types the untaxed part is worked out, not taken from the header: a total
        // of 1000 with a base of 700 leaves 300, which goes to the exempt column when GeraLivros
        // is "0" and to the other one if not. A base above the total gives 0 instead of a negative
        // amount.
        const double resto = std::max(0.0, total - base);
        (c.GeraLivros == QLatin1String("0") ? isenta : outras) = resto;
    } else {
        isenta = c.IsentoICM;
        outras = c.OutrasICM;
    }
    // The header has no rate, so it comes from its amounts: 70.01 over 389.00 is 0.17997, rounded
    // to 0.1800, which gives 18. Rounding the ratio first absorbs the cents lost in the tax. A
    // zero tax or base gives rate 0 and avoids the division.
    nota.Aliquota = icms > 0 && base > 0 ? Taxa(ArredondaPorMascara(icms / base, 4) * 100) : 0;
    const QString ie = Apara(nota.IE).isEmpty() ? QStringLiteral("ISENTO") : nota.IE;

    if (kModelosTransporte.contains(nota.Modelo)) {
        // The company's rule comes before the invoice's own mark. Without the rule, C gives "1"
        // and any other content, blank included, gives "2".
        QString pagador;
        if (m_fretePorContaDoDestinatario) pagador = QStringLiteral("2");
        else pagador = Apara(c.ciffob) == QLatin1String("C") ? QStringLiteral("1") : QStringLiteral("2");
        m_dm.AdicionaRegistro70(TRegistro70{.CNPJ = nota.CNPJ,
                                            .Inscricao = ie,
                                            .DataEmissao = c.Dt_Emissao,
                                            .UF = nota.UF,
                                            .Modelo = nota.Modelo,
                                            .Serie = nota.Serie,
                                            .Numero = nota.Numero,
                                            .CFOP = nota.CFOP,
                                            .ValorTotal = total,
                                            .BaseICMS = base,
                                            .ValorICMS = icms,
                                            .Isenta = isenta,
                                            .Outras = outras,
                                            .ciffob = pagador,
                                            .Situacao = QStringLiteral("N"),
                                            .DataEntrada = c.Dt_Entrada});
        if (m_dm.GeraSAPI)
            m_dm.AdicionaRegistro88SP04(TRegistro88SP04{.CNPJ = nota.CNPJ,
                                                        .Inscricao = ie,
                                                        .DataEmissao = c.Dt_Entrada,
                                                        .UF = nota.UF,
                                                        .Modelo = nota.Modelo,
                                                        .Serie = nota.Serie,
                                                        .Numero = nota.Numero,
                                                        .CFOP = nota.CFOP,
                                                        .ValorTotal = total,
                                                        .BaseICMS = base,
                                                        .ValorICMS = icms,
                                                        .Isenta = isenta,
                                                        .Outras = outras,
                                                        .ciffob = pagador,
                                                        .Situacao = QStringLiteral("N")});
        // A transport document ends here, so registers 50, 51 and 53 and the totals kept for
        // fechamento are not touched.
        return;
    }

    // Uses the total as set above, so a document that is all IPI has a line with value zero and
    // its IPI.
    if (c.TpOperacao == QLatin1String("D") && ipi > 0 && m_dm.UsarIPI && c.GeraLivroIPI != QLatin1String("2"))
        m_dm.AdicionaRegistro51(
            DaNota(TRegistro51{.CFOP = nota.CFOP, .ValorTotal = total, .ValorIPI = ipi}, nota, c.Dt_Entrada));
    if (Apara(m_dm.UFEmpresa) == QLatin1String("BA")) {
        // Each amount is taken out only if something remains, and the second test sees the result
        // of the first. With 100 in the other column, a substitution tax of 30 and an IPI of 80,
        // the first leaves 70 and the second is skipped, since 70 - 80 is below zero.
        if (outras - c.ICMSubstit > 0) outras -= c.ICMSubstit;
        if (outras - ipi > 0) outras -= ipi;
    }
    // Kept for item 997 in fechamento, which has to add up to the register 50 line written here.
    nota.TotalCabecalho = total;
    nota.BaseCabecalho = base;
    nota.IpiCabecalho = ipi;
    m_dm.AdicionaRegistro50(DaNota(TRegistro50{.CFOP = nota.CFOP,
                                               .ValorTotal = total,
                                               .BaseICMS = base,
                                               .ValorICMS = icms,
                                               .Isenta = isenta,
                                               .Outras = outras,
                                               .AliqICMS = nota.Aliquota},
                                   nota, c.Dt_Entrada));
    // The goods' select gives a substitution base of 0, so for them the tax amount alone decides;
    // the materials can have either. The two values are stored inside the condition so that item
    // 997 takes off just what a register 53 line carries.
    if (c.TpOperacao == QLatin1String("D") && (c.BaseIcmsSt > 0 || c.ICMSubstit > 0)) {
        nota.BaseSTCabecalho = c.BaseIcmsSt;
        nota.ValorSTCabecalho = c.ICMSubstit;
        m_dm.AdicionaRegistro53(DaNota(TRegistro53{.CFOP = nota.CFOP,
                                                   .BaseST = c.BaseIcmsSt,
                                                   .ValorST = c.ICMSubstit,
                                                   .CodAntecipacao = QStringLiteral(" ")},
                                       nota, c.Dt_Entrada));
    }
    // Written after the deductions for BA, so it repeats the amounts of the register 50 line.
    if (m_dm.GeraSAPI)
        m_dm.AdicionaRegistro88SP03(TRegistro88SP03{.CNPJ = nota.CNPJ,
                                                    .Inscricao = nota.IE,
                                                    .DataEntrada = c.Dt_Entrada,
                                                    .UF = nota.UF,
                                                    .Modelo = nota.Modelo,
                                                    .Serie = nota.Serie,
                                                    .Numero = nota.Numero,
                                                    .CFOP = nota.CFOP,
                                                    .Emitente = QStringLiteral("T"),
                                                    .ValorTotal = total,
                                                    .BaseICMS = base,
                                                    .ValorICMS = icms,
                                                    .Isenta = isenta,
                                                    .Outras = outras,
                                                    .AliqICMS = nota.Aliquota,
                                                    .Situacao = QStringLiteral("N")});
}

// ---- Freight and charges of the invoice ---------------------------------------------------

void TNotasEntrada::fechamento(TNotaEntrada& nota) {
    if (kModelosSemFechamento.contains(nota.Modelo)) return;
    const TCabecalhoNotaEntrada& c = nota.c;
    // The charge and freight lines carry no tax code in the current layout.
    const QString cst = m_dm.CodigoLayout == 3 ? QString() : QStringLiteral("000");
    const bool minas = Apara(m_dm.UFEmpresa) == QLatin1String("MG");
    // An invoice taken by its totals has its freight and charges in its
    // register 50 line already: its items make no lines of their own here
    // (as an invoice without items), whatever route took it.
    static const std::vector<TItemNotaEntrada> nenhum;
    const std::vector<TItemNotaEntrada>& itens = nota.PeloCabecalho ? nenhum : nota.Itens;
    // The invoice's freight over its items by their value, in cents: the
    // shares its register 50 lines take add up to the freight of its item
    // 991.
    std::vector<double> fretes(itens.size(), 0.0);
    // Rounding each share by itself could lose cents: 10.00 over three equal items would give
    // 9.99, while the shares made here keep the 10.00. When ImpostosCalculado is 0 nothing is
    // shared out and the loop takes each item's own FRETE.
    if (c.FreteNF > 0 && c.ImpostosCalculado != 0) {
        std::vector<double> pesos;
        pesos.reserve(itens.size());
        for (const TItemNotaEntrada& item : itens) pesos.push_back(Divide(item.Total, nota.T));
        fretes = RateiaEmCentavos(c.FreteNF, pesos);
    }
    // Declared outside the loop, but just one of isenta and outras is ever set, since GeraLivros
    // does not change within the invoice; the other stays 0.
    double isenta = 0, outras = 0, frete = 0, baseFretes = 0;
    for (std::size_t k = 0; k < itens.size(); ++k) {
        const TItemNotaEntrada& item = itens[k];
        const double s = Divide(item.Total, nota.T);
        if (c.FreteNF > 0) frete = c.ImpostosCalculado != 0 ? fretes[k] : item.FRETE;
        // The invoice's CFOP follows the item, because the lines below are built from it. After
        // the loop it holds the last item's code, and item 991 is written with that one; an
        // invoice taken by its totals keeps the header's.
        nota.CFOP = CfopItem(nota, item);

        // The item's part of both kinds of charges: 20 not taxed and 30 taxed, for an item worth
        // 0.4 of the goods, give 20.
        const double encargos = c.EncNaoTribut + c.Encargos > 0 ? (c.EncNaoTribut + c.Encargos) * s : 0;
        // In MG an invoice with taxed charges gathers its shares by CFOP, and they are written
        // once after the loop. With untaxed charges alone it takes the item 999 line like the
        // other states.
        if (c.Encargos > 0 && minas) {
            m_dm.AcumulaCfop(nota.CFOP, cst, encargos);
        } else if (encargos > 0) {
            m_dm.AdicionaRegistro54(
                DaNota(TRegistro54{.CFOP = nota.CFOP, .CST = cst, .Item = 999, .Quantidade = 1, .ValorTotal = encargos},
                       nota, c.Dt_Entrada),
                nota.Origem);
        }

        double base = 0, icms = 0;
        nota.Aliquota = 0;
        // All the conditions must hold for the freight to have a base; if one fails, base, tax and
        // rate stay at 0 and the whole freight goes to the exempt or other column.
        // ImpostosCalculado has to be exactly 1 here, while sharing the freight out needs it just
        // to differ from 0.
        if (item.AliqICM > 0 && c.GeraLivros != QLatin1String("3") && c.FreteNF > 0 && FreteIncideICMS(c) &&
            c.ImpostosCalculado == 1) {
            // The item's BaseICM is a percentage: a freight share of 50.00 at 60 gives a base of
            // 30.00. For an invoice marked in NfeImp, the freight written on the item, when it has
            // one, is used instead of the share.
            base = ArredondaPorMascara(c.NfeImp == QLatin1String("1") && item.FRETE > 0
                                           ? item.FRETE * Divide(item.BaseICM, 100)
                                           : frete * Divide(item.BaseICM, 100),
                                       2);
            // The freight's ICMS. The item's line carries the ICMS the item
            // keeps when it has one: that amount already holds the freight's
            // when the base the item keeps holds the freight's base (this
            // line then adds the base alone, and the two lines, of one CFOP
            // and rate, fold into one whose ICMS is its base at the rate);
            // otherwise the freight's ICMS comes with its base.
            const TNotaEntrada::TIcmsDoItem doItem =
                k < nota.IcmsDosItens.size() ? nota.IcmsDosItens[k] : TNotaEntrada::TIcmsDoItem{};
            // With a freight base of 30, an item that keeps a base of 130 against 100 of its own
            // differs by 30, so its tax already holds the freight's and this line adds none. If it
            // keeps 100, the difference is 0 and the line carries its own tax, 5.40 at 18 percent.
            // The cent of tolerance absorbs rounding.
            const bool freteNoIcmsDoItem = doItem.IcmsGuardado && item.VLRBASEICMS - doItem.Base >= base - 0.01;
            icms = freteNoIcmsDoItem ? 0 : item.AliqICM / 100 * base;
            nota.Aliquota = base > 0 ? Taxa(item.AliqICM) : 0;
        }
        (c.GeraLivros == QLatin1String("0") ? isenta : outras) = std::max(0.0, frete - base);
        if (c.FreteNF > 0) {
            // The freight written on the item comes before the share worked out above.
            m_dm.AdicionaRegistro50(DaNota(TRegistro50{.CFOP = nota.CFOP,
                                                       .ValorTotal = item.FRETE > 0 ? item.FRETE : frete,
                                                       .BaseICMS = base,
                                                       .ValorICMS = icms,
                                                       .Isenta = isenta,
                                                       .Outras = outras,
                                                       .AliqICMS = nota.Aliquota},
                                           nota, c.Dt_Entrada));
            // Adds up the bases of the freight lines, so that item 991 declares the same base as
            // they do.
            baseFretes += base;
        }
    }
    // The same condition as inside the loop, after it, so that items of one CFOP have all added
    // their shares before the amounts are written.
    if (c.Encargos > 0 && minas)
        m_dm.GravaDespesasCfop(nota.CNPJ, nota.Modelo, nota.Serie, nota.Numero, nota.Origem, nota.NumeroOriginal);
    if (itens.empty()) {
        // An invoice without items that went by its items has no register
        // 50 line for its lines to belong to.
        if (!nota.PeloCabecalho) return;
        // One taken by its totals (without items, or by the rule of a
        // company whatever its items): the value of its goods (besides its IPI,
        // the substitution tax of its register 53 line and the freight of
        // item 991; its other charges, which have no lines of their own
        // without items, included) as item 997, so that the document has
        // its register 54 lines, they add up to its register 50 total and
        // hold its base.
        const double ipi = nota.TotalCabecalho > 0 ? nota.IpiCabecalho : 0;
        // A total of 1150 with 100 of IPI, 30 of substitution tax and 20 of freight leaves goods
        // of 1000. With a total of zero the IPI counts as 0 too, and the goods do not go below
        // zero.
        const double bens = std::max(0.0, nota.TotalCabecalho - ipi - nota.ValorSTCabecalho - c.FreteNF);
        // One amount above zero is enough for the line: a document with a base but no goods value
        // left still needs a place for its base.
        if (kModelosComItens54.contains(nota.Modelo) && (bens > 0 || ipi > 0 || nota.BaseCabecalho > 0))
            m_dm.AdicionaRegistro54(DaNota(TRegistro54{.CFOP = nota.CFOP,
                                                       .CST = cst,
                                                       .Item = 997,
                                                       .Quantidade = 1,
                                                       .ValorTotal = bens,
                                                       .BaseICMS = nota.BaseCabecalho,
                                                       .BaseST = nota.BaseSTCabecalho,
                                                       .ValorIPI = ipi,
                                                       .AliqICMS = nota.BaseCabecalho > 0 ? nota.Aliquota : 0},
                                           nota, c.Dt_Entrada),
                                    nota.Origem);
    }
    // For an invoice taken by its totals the loop has not run, so the freight line has base 0:
    // item 997 already holds the whole base, and repeating part of it here would count it twice.
    if (c.FreteNF > 0)
        m_dm.AdicionaRegistro54(DaNota(TRegistro54{.CFOP = nota.CFOP,
                                                   .CST = cst,
                                                   .Item = 991,
                                                   .Quantidade = 1,
                                                   .ValorTotal = c.FreteNF,
                                                   .BaseICMS = baseFretes,
                                                   .AliqICMS = nota.Aliquota},
                                       nota, c.Dt_Entrada),
                                QString());
}
