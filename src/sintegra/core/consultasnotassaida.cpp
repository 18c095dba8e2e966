// Look-ups of the outgoing invoice stage: the period's invoices with their
// items, alternate recipients and fiscal-printer orders, each table read
// once (TNotasSaidaPeriodo); the IPI base check, the import base and freight
// ICMS settings, and the product and state look-ups that the item stages
// share. Product and state answers are kept for the run.

#include "sintegra/core/dmsintegra.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "data/firebird.h"
#include "data/funcoesgerais.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/codigoscoluna.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/etapanotassaida.h"
#include "sintegra/core/ordenacao.h"

#include <QSqlQuery>
#include <algorithm>
#include <cstdint>

using namespace sintegra;

namespace {

QString campo(const QSqlRecord& r, const char* nome) { return Apara(r.value(QLatin1String(nome)).toString()); }
double numero(const QSqlRecord& r, const char* nome) { return r.value(QLatin1String(nome)).toDouble(); }

}  // namespace

int TDMSintegra::CalcBaseICMSImportacao() {
    const QSqlRecord r =
        LeRegistroUnico(CnVeltraxLocal(), QStringLiteral("SELECT COALESCE(CALCBASEICMSIMPORTACAO, 0) FROM PARANF"));
    return r.isEmpty() ? 0 : r.value(0).toInt();
}

bool TDMSintegra::UsaICMSFreteEstado() {
    const QSqlRecord r = LeRegistroUnico(CnVeltraxLocal(), QStringLiteral("SELECT ICMSFRETEESTADO FROM PARATLM"));
    return Apara(Texto(r, QStringLiteral("ICMSFRETEESTADO"))) == QLatin1String("S");
}

// True when the invoice's IPI book is not kept ("2"), the branch does not
// use IPI, the item has no discount or the invoice no IPI; otherwise false
// when the invoice's IPI base, rounded, is above its net value: the total
// less IPI and ST, less the charges and the freight that bear no IPI.
bool TDMSintegra::BaseIPIConfere(const QSqlRecord& nota, const QSqlRecord& item) const {
    TCabecalhoNotaSaida c;
    c.GeraLivroIpi = campo(nota, "GERALIVROIPI");
    c.TotalIpi = numero(nota, "TOTALIPI");
    c.TotalNf = numero(nota, "TOTALNF");
    c.TotalIcmsSubstrib = numero(nota, "TOTALICMSSUBSTRIB");
    c.OutrasDespesasTributadas = campo(nota, "OUTRASDESPESASTRIBUTADAS");
    c.OutrasDespesas = numero(nota, "OUTRASDESPESAS");
    c.IpiIncideFrete = campo(nota, "IPIINCIDEFRETE");
    c.Frete = numero(nota, "FRETE");
    c.BaseIpi = numero(nota, "BASEIPI");
    return sintegra::BaseIPIConfere(*this, c, numero(item, "TOTDESC"));
}

bool sintegra::BaseIPIConfere(const TDMSintegra& dm, const TCabecalhoNotaSaida& c, double totDesc) {
    if (c.GeraLivroIpi == QLatin1String("2")) return true;
    if (!dm.UsarIPI) return true;
    if (!(totDesc > 0)) return true;
    if (!(c.TotalIpi > 0)) return true;
    double liquido = c.TotalNf - c.TotalIpi - c.TotalIcmsSubstrib;
    if (c.OutrasDespesasTributadas != QLatin1String("S")) liquido -= c.OutrasDespesas;
    if (c.IpiIncideFrete != QLatin1String("S")) liquido -= c.Frete;
    return !(ArredondaPorMascara(c.BaseIpi, 2) > ArredondaPorMascara(liquido, 2));
}

bool sintegra::IPINaoDestacado(const TCabecalhoNotaSaida& c) {
    return c.IpiNfNaoDestaca == QLatin1String("S") && c.Modelo == QLatin1String("55") &&
           (c.DevCmp == QLatin1String("S") || c.TpOperacao == QLatin1String("B"));
}

// ---- The period's invoices, each table read once ------------------------------------

namespace {

// A code as the database compares it: trailing blanks do not count.
QString semBrancosFinais(const QString& texto) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto.at(fim - 1) == QLatin1Char(' ')) --fim;
    return fim == texto.size() ? texto : texto.left(fim);
}

// A statement of the branch (the first ?) and, when it asks for them, the
// period (the second and third).
firebird::TConsultaLeitor consultaDaFilial(TDMSintegra& dm, const QString& sql, bool periodo) {
    firebird::TConsultaLeitor q = dm.LeitorLocal().Prepara(sql);
    q.Liga(0, dm.CodEmpresa());
    if (periodo) q.Liga(1, dm.DataInicialData()).Liga(2, dm.DataFinalData());
    q.Executa();
    return q;
}

}  // namespace

// The operations, read once: a header takes its own by code (the code is
// the table's key). Gives where each code's operation is kept.
QHash<qint64, std::uint32_t> TNotasSaidaPeriodo::leOperacoes(TDMSintegra& dm) {
    QHash<qint64, std::uint32_t> operacoes;
    firebird::TConsultaLeitor q = dm.LeitorLocal().Prepara(QStringLiteral(
        "SELECT CODOPER, GERALIVROS, TPOPERACAO, IPISEMPREBASEICM, GERALIVROIPI, GERARCREDITODEBITODEIPI, "
        "FRETEINCIDEICMS, DEVCMP, OUTRASDESPESASTRIBUTADAS, NOTACOMPLEMENTODIFAL, IPIINCIDEFRETE, "
        "IPINFNAODESTACA FROM CDOPERC"));
    q.Executa();
    while (q.Proxima()) {
        TOperacaoNotaSaida o;
        int i = 1;
        auto texto = [&] { return CodigoSemEspacos(q, i++); };
        o.GeraLivros = texto();
        o.TpOperacao = texto();
        o.IpiSempreBaseIcm = texto();
        o.GeraLivroIpi = texto();
        o.GerarCreditoDebitoDeIpi = texto();
        o.FreteIncideIcms = texto();
        o.DevCmp = texto();
        o.OutrasDespesasTributadas = texto();
        o.NotaComplementoDifal = q.Numero(i++);
        o.IpiIncideFrete = texto();
        o.IpiNfNaoDestaca = texto();
        operacoes.insert(q.Inteiro(0), static_cast<std::uint32_t>(m_operacoes.size()));
        m_operacoes.push_back(o);
    }
    return operacoes;
}

// The customers with their cities, read once, by code as stored: a header
// takes its own by code (the code is the table's key). Gives where each
// code's customer is kept.
QHash<QString, std::uint32_t> TNotasSaidaPeriodo::leClientes(TDMSintegra& dm) {
    QHash<QString, std::uint32_t> clientes;
    // The address and telephone go only to the XML side file: read when
    // it is asked for, each column that the customer table has (older
    // databases lack them; the side file then goes without).
    QString contato;
    for (const char* coluna : {"ENDERECO", "BAIRRO", "CEP", "FONE", "FAX"})
        contato += dm.GeraIntegTron && dm.ExisteCampo(dm.CnVeltraxLocal(), QStringLiteral("CLIENTE"),
                                                      QLatin1String(coluna))
                       ? QStringLiteral(", CL.") + QLatin1String(coluna)
                       : QStringLiteral(", CAST(NULL AS VARCHAR(1))");
    firebird::TConsultaLeitor q = dm.LeitorLocal().Prepara(
        QStringLiteral("SELECT CL.CODCLIENTE, CL.CGCCPF, CL.ESTADO, CL.ESTADOENT, CL.INSCEST, CL.NOME, "
                       "CL.PESSOA_FJ, CI.CIDADE") +
        contato + QStringLiteral(" FROM CLIENTE CL LEFT JOIN CIDADES CI ON CI.CODCIDADE = CL.CODCIDADE"));
    q.Executa();
    while (q.Proxima()) {
        TClienteNotaSaida c;
        int i = 1;
        auto texto = [&] { return CodigoSemEspacos(q, i++); };
        auto bruto = [&] { return CodigoComoEsta(q, i++); };
        c.CgcCpf = bruto();
        c.EstadoNulo = q.Nulo(i);
        c.Estado = bruto();
        c.EstadoEnt = texto();
        c.InscEst = bruto();
        c.Nome = bruto();
        c.PessoaFJ = texto();
        c.CidadeNula = q.Nulo(i);
        c.Cidade = texto();
        c.Endereco = texto();
        c.Bairro = texto();
        c.Cep = texto();
        c.Fone = texto();
        c.Fax = texto();
        clientes.insert(q.Texto(0), static_cast<std::uint32_t>(m_clientes.size()));
        m_clientes.push_back(c);
    }
    return clientes;
}

QString TNotasSaidaPeriodo::Chave(const QString& numNf, const QString& serie) {
    return semBrancosFinais(numNf) + QLatin1Char('\x1f') + semBrancosFinais(serie);
}

// The headers first, then what completes them, their items, alternate
// recipients and orders.
void TNotasSaidaPeriodo::Le(TDMSintegra& dm) {
    m_notas.clear();
    m_operacoes.clear();
    m_clientes.clear();
    m_arquivoItens.reset();
    m_trechosItens.clear();
    m_itensLidos.clear();
    m_complementos.clear();
    m_pedidosImportacao.clear();

    const QHash<qint64, std::uint32_t> operacoes = leOperacoes(dm);
    const QHash<QString, std::uint32_t> clientes = leClientes(dm);
    const TPosicaoNotas posicao = leCabecalhos(dm, operacoes, clientes);
    completaCabecalhos(dm, posicao);
    leItens(dm);

    // The branch's alternate recipients and orders are read whole (their
    // tables have no index by invoice) and those of the period's invoices
    // kept.
    QSet<QString> notas, numeros;
    for (const TNotaGuardada& g : m_notas) {
        notas.insert(Chave(g.dados.NumNf, g.dados.Serie));
        numeros.insert(semBrancosFinais(g.dados.NumNf));
    }
    leComplementos(dm, notas);
    lePedidosImportacao(dm, numeros);
}

// The headers: one row per invoice of the branch in the period that
// has its operation and customer, in number order, and series order
// within a number (as the database sorts them). The joins name the
// operation and the customer row met (the last two columns), whose values
// were read before. The rows come unsorted and are sorted here: the
// engine would sort them with every column of the three tables, some
// hundreds of bytes a row. Gives the position of each header by number and
// series as stored.
TNotasSaidaPeriodo::TPosicaoNotas TNotasSaidaPeriodo::leCabecalhos(TDMSintegra& dm,
                                                                   const QHash<qint64, std::uint32_t>& operacoes,
                                                                   const QHash<QString, std::uint32_t>& clientes) {
    TPosicaoNotas posicao;  // header by number and series as stored
    firebird::TConsultaLeitor q = consultaDaFilial(
        dm,
        QStringLiteral(
            "SELECT C.CODEMPRESA, C.NUMNF, C.SERIE, C.MODELO AS MODELONF, C.DT_EMISSAO, C.FRETE, C.SEGURO, "
            "C.OUTRASDESPESAS, C.TOTALICMSSUBSTRIB, C.BASEICM, C.TOTALICM, C.TOTALIPI, C.CANCELADO, C.TOTALNF, "
            "C.DESCONTOPERC, C.ENCFORANF, C.BASEIPI, C.TIPOFRETE, C.BASESUBSTRIB, C.NOP, C.NOP2, "
            "C.CODCLIENTE, CL.CODCLIENTE, O.CODOPER "
            "FROM NFSAIDC C "
            "INNER JOIN CDOPERC O ON O.CODOPER = C.CODOPER "
            "INNER JOIN CLIENTE CL ON CL.CODCLIENTE = C.CODCLIENTE "
            "WHERE C.CODEMPRESA = ? AND C.DT_EMISSAO BETWEEN ? AND ?"),
        true);
    while (q.Proxima()) {
        TDadosNotaSaida c;
        int i = 1;
        auto texto = [&] { return CodigoSemEspacos(q, i++); };
        auto bruto = [&] { return CodigoComoEsta(q, i++); };
        auto valor = [&] { return q.Numero(i++); };
        c.NumNf = bruto();
        c.Serie = bruto();
        const std::uint64_t chave = chavePosicao(c.NumNf, c.Serie);
        if (posicao.contains(chave)) continue;
        c.ModeloNf = texto();
        c.Emissao = q.Data(i++);
        c.Frete = valor();
        c.Seguro = valor();
        c.OutrasDespesas = valor();
        c.TotalIcmsSubstrib = valor();
        c.BaseIcm = valor();
        c.TotalIcm = valor();
        c.TotalIpi = valor();
        c.Cancelado = texto();
        c.TotalNf = valor();
        c.DescontoPerc = valor();
        c.EncForaNf = valor();
        c.BaseIpi = valor();
        c.TipoFrete = texto();
        c.BaseSubstrib = valor();
        c.Nop = bruto();
        c.Nop2Nulo = q.Nulo(i);
        c.Nop2 = bruto();
        c.CodCliente = texto();
        const auto cliente = clientes.constFind(q.Texto(i++));
        const auto operacao = operacoes.constFind(q.Inteiro(i));
        if (cliente == clientes.constEnd() || operacao == operacoes.constEnd())   // read in the same snapshot
            throw Erro(QStringLiteral("O cliente ou a operação da nota fiscal %1, série %2, não foi encontrado.")
                           .arg(c.NumNf.Texto(), c.Serie.Texto()));
        c.Modelo = QStringLiteral("01");
        c.Denegada = QStringLiteral("N");
        c.NfseValida = 1;
        posicao.insert(chave, static_cast<qsizetype>(m_notas.size()));
        m_notas.push_back(TNotaGuardada{c, *operacao, *cliente});
    }
    OrdenaEstavel(m_notas, [](const TNotaGuardada& a, const TNotaGuardada& b) {
        const int numero = ComparaComoBanco(a.dados.NumNf.Texto(), b.dados.NumNf.Texto());
        return numero != 0 ? numero < 0 : ComparaComoBanco(a.dados.Serie.Texto(), b.dados.Serie.Texto()) < 0;
    });
    for (std::size_t i = 0; i < m_notas.size(); ++i)
        posicao[chavePosicao(m_notas[i].dados.NumNf, m_notas[i].dados.Serie)] = static_cast<qsizetype>(i);
    return posicao;
}

TCabecalhoNotaSaida TNotasSaidaPeriodo::Cabecalho(std::size_t i) const {
    const TNotaGuardada& g = m_notas[i];
    TCabecalhoNotaSaida c;
    static_cast<TOperacaoNotaSaida&>(c) = m_operacoes[g.operacao];
    static_cast<TClienteNotaSaida&>(c) = m_clientes[g.cliente];
    static_cast<TDadosNotaSaida&>(c) = g.dados;
    return c;
}

// What the order, the NF-e, NFC-e and NFS-e complements add to a
// header, each table read once for the period's invoices joined to
// their header. Where an invoice has more than one row, its first row
// gives the values (as the index gives them), and an NF-e complement
// kept twice never repeats the invoice.
void TNotasSaidaPeriodo::completaCabecalhos(TDMSintegra& dm, const TPosicaoNotas& posicao) {
    const QString doPeriodo = QStringLiteral("WHERE C.CODEMPRESA = ? AND C.DT_EMISSAO BETWEEN ? AND ?");
    auto cadaNota = [&](const QString& sql, auto&& usa) {
        firebird::TConsultaLeitor q = consultaDaFilial(dm, sql, true);
        QSet<qsizetype> vistas;
        while (q.Proxima()) {
            const auto it = posicao.constFind(chavePosicao(CodigoComoEsta(q, 0), CodigoComoEsta(q, 1)));
            if (it == posicao.constEnd()) continue;
            const bool primeira = !vistas.contains(*it);
            vistas.insert(*it);
            usa(q, m_notas[static_cast<std::size_t>(*it)].dados, primeira);
        }
    };
    cadaNota(
        QStringLiteral("SELECT C.NUMNF, C.SERIE, P.CODPEDIDO, P.TIPOPEDIDOIMPORTADO, P.CODPEDIDOIMPORTADO "
                       "FROM NFSAIDC C INNER JOIN PEDIDOC P ON P.CODPEDIDO = C.CODPEDIDO "
                       "AND P.CODEMPRESA = C.CODEMPRESA AND P.CODCLIENTE = C.CODCLIENTE AND P.TIPOPEDIDO = '51' ") +
            doPeriodo,
        [](const firebird::TConsultaLeitor& q, TDadosNotaSaida& c, bool primeira) {
            if (!primeira) return;
            c.CodPedido = q.Texto(2).trimmed();
            c.TipoPedidoImportado = q.Texto(3).trimmed();
            c.CodPedidoImportado = q.Texto(4).trimmed();
        });
    cadaNota(QStringLiteral("SELECT C.NUMNF, C.SERIE, E.STATUSPROC, E.SERIEARQUIVOELETRONICO, E.STATUS "
                            "FROM NFSAIDC C INNER JOIN COMPLNFE E ON E.CODEMPRESA = C.CODEMPRESA AND E.NUMNF = C.NUMNF "
                            "AND E.SERIE = C.SERIE ") +
                 doPeriodo,
             [](const firebird::TConsultaLeitor& q, TDadosNotaSaida& c, bool primeira) {
                 // A denied NF-e: any of its complements says so.
                 static const QStringList denegada = {QStringLiteral("205"), QStringLiteral("301"),
                                                      QStringLiteral("302"), QStringLiteral("303")};
                 if (!q.Nulo(2) && denegada.contains(semBrancosFinais(q.Texto(2)))) c.Denegada = QStringLiteral("S");
                 if (!primeira) return;
                 c.Modelo = QStringLiteral("55");
                 c.SerieArquivoEletronico = q.Texto(3).trimmed();
                 c.Status = q.Texto(4).trimmed();
             });
    cadaNota(QStringLiteral("SELECT C.NUMNF, C.SERIE, F.STATUS FROM NFSAIDC C INNER JOIN COMPLNFCE F "
                            "ON F.CODEMPRESA = C.CODEMPRESA AND F.NUMNFCE = C.NUMNF AND F.SERIE = C.SERIE ") +
                 doPeriodo,
             [](const firebird::TConsultaLeitor& q, TDadosNotaSaida& c, bool primeira) {
                 if (primeira) c.StatusNfce = q.Texto(2).trimmed();
             });
    // An NFS-e sent in a batch that has not returned its number yet.
    cadaNota(QStringLiteral("SELECT C.NUMNF, C.SERIE FROM NFSAIDC C INNER JOIN LOTENFSE L "
                            "ON L.CODEMPRESA = C.CODEMPRESA AND L.SERIENF = C.SERIE AND L.NUMNF = C.NUMNF "
                            "AND TRIM(L.NUMNF) <> '' AND L.NUMERONFSE IS NULL ") +
                 doPeriodo,
             [](const firebird::TConsultaLeitor&, TDadosNotaSaida& c, bool) { c.NfseValida = 0; });
}

// The items of the period's invoice numbers, by number and, within a
// number, in the database's order, under whatever series they are kept
// (the invoice's own or its normal form): the invoice takes them by key.
// They go to the file as they are read, in pieces; the stretches of each
// key are kept, sorted by key at the end (a key's stretches keep the
// file's order).
void TNotasSaidaPeriodo::leItens(TDMSintegra& dm) {
    firebird::TConsultaLeitor q = consultaDaFilial(dm, QStringLiteral(
        "SELECT I.NUMNF, I.SERIE, I.CODPROD, I.CFOP, I.CODTRIBUT, I.CODCSOSN, I.QUANTIDADE, I.PRECOUNIT, "
        "I.QTDEUNIDPADRAO, "
        "CASE WHEN I.QTDEUNIDPADRAO > 0 THEN I.PRECOUNIT * I.QUANTIDADE / I.QTDEUNIDPADRAO "
        "ELSE I.PRECOUNIT END AS PRECOUNIDPADRAO, "
        "CASE WHEN I.TOTDESCITEM > 0 THEN I.TOTDESCITEM "
        "ELSE I.DESCONTOVLR * I.QUANTIDADE + COALESCE(I.DESCRATEADO, 0) END AS TOTDESC, "
        "I.QUANTIDADE * I.PRECOUNIT AS TOTAL, "
        "I.TOTALRATEADO, I.ALIQICM, I.BASEICM, I.DESCONTOVLR, I.TOTACRESCIMO, I.VLRRATEIOFRETE, I.ALIQIPI, "
        "I.VALORIPI, I.ICMSDESONERADO, I.VLRICMSDESONERADO, I.VLRICMSSTNDEST, I.VLRIPINDEST, I.VLRICMS, "
        "I.PERCDIFERIM, I.VLRICMSST, I.VLRBASEICMSST, I.PERCBASESUBSTRIBSAIDA, I.PERCICMSSUBSTRIBSAIDA, "
        "I.VALORFCPST "
        "FROM (SELECT DISTINCT C.CODEMPRESA, C.NUMNF FROM NFSAIDC C "
        "WHERE C.CODEMPRESA = ? AND C.DT_EMISSAO BETWEEN ? AND ?) N "
        "INNER JOIN NFSAIDI I ON I.CODEMPRESA = N.CODEMPRESA AND I.NUMNF = N.NUMNF"), true);
    auto arquivo = std::make_unique<TArquivoLinhas>(sizeof(TItemNotaSaida),
                                                    QStringLiteral("dos itens das notas fiscais de saída"));
    TGravacaoEmLotes<TItemNotaSaida> gravacao(*arquivo);
    std::uint32_t lidos = 0;
    // An invoice's items come one after another: the key is made again
    // only when the number or series read changes.
    QByteArray numeroAnterior;
    TCodigo serieAnterior;
    std::uint64_t chave = 0;
    TMemoColuna series, cfops, csts, csosns;
    while (q.Proxima()) {
        TItemNotaSaida t;
        int i = 0;
        auto valor = [&] { return q.Numero(i++); };
        t.Serie = series.ComoEsta(q, 1);
        const QByteArrayView numero = q.Bytes(0);
        if (lidos == 0 || numero != QByteArrayView(numeroAnterior) || t.Serie != serieAnterior) {
            chave = chaveItens(QString::fromUtf8(numero), t.Serie.Texto());
            numeroAnterior = numero.toByteArray();
            serieAnterior = t.Serie;
        }
        i = 2;
        t.CodProdNulo = q.Nulo(i);
        t.CodProd = CodigoSemEspacos(q, i++);
        t.Cfop = cfops.SemEspacos(q, i++);
        t.CodTributNulo = q.Nulo(i);
        t.CodTribut = csts.SemEspacos(q, i++);
        t.CodCsosn = csosns.SemEspacos(q, i++);
        t.Quantidade = valor();
        t.PrecoUnit = valor();
        t.QtdeUnidPadrao = valor();
        t.PrecoUnidPadrao = valor();
        t.TotDesc = valor();
        t.Total = valor();
        t.TotalRateado = valor();
        t.AliqIcm = valor();
        t.BaseIcm = valor();
        t.DescontoVlr = valor();
        t.TotAcrescimo = valor();
        t.VlrRateioFrete = valor();
        t.AliqIpi = valor();
        t.ValorIpi = valor();
        t.IcmsDesonerado = valor();
        t.VlrIcmsDesonerado = valor();
        t.VlrIcmsStNDest = valor();
        t.VlrIpiNDest = valor();
        t.VlrIcms = valor();
        t.PercDiferim = valor();
        t.VlrIcmsSt = valor();
        t.VlrBaseIcmsSt = valor();
        t.PercBaseSubsTribSaida = valor();
        t.PercIcmsSubsTribSaida = valor();
        t.ValorFcpSt = valor();
        // The last stretch ends at the item before this one.
        if (m_trechosItens.empty() || m_trechosItens.back().chave != chave)
            m_trechosItens.push_back(TTrechoItens{chave, lidos, 0});
        ++m_trechosItens.back().quantidade;
        if (lidos == UINT32_MAX) throw Erro(QStringLiteral("Itens de notas fiscais de saída demais no período."));
        ++lidos;
        gravacao.Acrescenta(t);
    }
    gravacao.Conclui();
    std::stable_sort(m_trechosItens.begin(), m_trechosItens.end(),
                     [](const TTrechoItens& a, const TTrechoItens& b) { return a.chave < b.chave; });
    m_trechosItens.shrink_to_fit();
    m_arquivoItens = std::move(arquivo);
}

std::uint64_t TNotasSaidaPeriodo::chaveItens(const QString& numNf, const QString& serie) {
    return chaveItens(TCodigo(semBrancosFinais(numNf)), TCodigo(semBrancosFinais(serie)));
}

std::pair<const TNotasSaidaPeriodo::TTrechoItens*, const TNotasSaidaPeriodo::TTrechoItens*> TNotasSaidaPeriodo::trechos(
    std::uint64_t chave) const {
    const auto de = std::lower_bound(m_trechosItens.begin(), m_trechosItens.end(), chave,
                                     [](const TTrechoItens& t, std::uint64_t c) { return t.chave < c; });
    auto ate = de;
    while (ate != m_trechosItens.end() && ate->chave == chave) ++ate;
    return {m_trechosItens.data() + (de - m_trechosItens.begin()),
            m_trechosItens.data() + (ate - m_trechosItens.begin())};
}

// The alternate recipients; the first row of an invoice.
void TNotasSaidaPeriodo::leComplementos(TDMSintegra& dm, const QSet<QString>& notas) {
    firebird::TConsultaLeitor q = consultaDaFilial(dm, QStringLiteral(
        "SELECT X.NUMNF, X.SERIE, X.NOME, X.CGCCPF, X.INSCEST, X.ESTADO FROM COMPLNF X WHERE X.CODEMPRESA = ?"),
        false);
    while (q.Proxima()) {
        const QString chave = Chave(q.Texto(0), q.Texto(1));
        if (notas.contains(chave) && !m_complementos.contains(chave))
            m_complementos.insert(chave, TComplementoNotaSaida{q.Texto(2), q.Texto(3), q.Texto(4), q.Texto(5)});
    }
}

// The orders of type "56" (a sale already registered on a fiscal
// printer), under whatever series they are kept.
void TNotasSaidaPeriodo::lePedidosImportacao(TDMSintegra& dm, const QSet<QString>& numeros) {
    firebird::TConsultaLeitor q = consultaDaFilial(dm, QStringLiteral(
        "SELECT P.NUMNF, P.SERIE FROM NFEPEDI P WHERE P.CODEMPRESA = ? AND P.TIPOPEDIDO = '56'"), false);
    while (q.Proxima())
        if (numeros.contains(semBrancosFinais(q.Texto(0)))) m_pedidosImportacao.insert(Chave(q.Texto(0), q.Texto(1)));
}

const TComplementoNotaSaida* TNotasSaidaPeriodo::Complemento(const QString& numNf, const QString& serie) const {
    const auto it = m_complementos.constFind(Chave(numNf, serie));
    return it == m_complementos.constEnd() ? nullptr : &*it;
}

bool TNotasSaidaPeriodo::PedidoImportacao(const QString& numNf, const QString& serie) const {
    return m_pedidosImportacao.contains(Chave(numNf, serie)) ||
           m_pedidosImportacao.contains(Chave(numNf, TFuncoesGerais::NormalizaSerie(serie, true, false)));
}

bool TNotasSaidaPeriodo::TemItens(const QString& numNf, const QString& serie) const {
    const auto [de, ate] = trechos(chaveItens(numNf, serie));
    return de != ate;
}

std::vector<const TItemNotaSaida*> TNotasSaidaPeriodo::Itens(const QString& numNf, const QString& serie) const {
    // The rows under the series as kept and under its normal form, in the
    // database's order; those whose series is the invoice's own (blanks
    // aside) are its items when there are any.
    const std::uint64_t propria = chaveItens(numNf, serie);
    const std::uint64_t normalizada = chaveItens(numNf, TFuncoesGerais::NormalizaSerie(serie, true, false));
    std::vector<TTrechoItens> daNota;
    for (const std::uint64_t chave : {propria, normalizada}) {
        const auto [de, ate] = trechos(chave);
        daNota.insert(daNota.end(), de, ate);
        if (normalizada == propria) break;
    }
    std::sort(daNota.begin(), daNota.end(),
              [](const TTrechoItens& a, const TTrechoItens& b) { return a.primeiro < b.primeiro; });
    std::size_t quantos = 0;
    for (const TTrechoItens& t : daNota) quantos += t.quantidade;
    m_itensLidos.resize(quantos);
    std::size_t lidos = 0;
    for (const TTrechoItens& t : daNota) {
        m_arquivoItens->LeAdiante(t.primeiro, t.quantidade, m_itensLidos.data() + lidos);
        lidos += t.quantidade;
    }
    const QString serieAparada = Apara(serie);
    std::vector<const TItemNotaSaida*> daSerie, daNormal;
    for (const TItemNotaSaida& t : m_itensLidos) (Apara(t.Serie) == serieAparada ? daSerie : daNormal).push_back(&t);
    return daSerie.empty() ? daNormal : daSerie;
}

double TNotasSaidaPeriodo::IcmsDesonerado(const std::vector<const TItemNotaSaida*>& itens) {
    double soma = 0;
    for (const TItemNotaSaida* t : itens)
        soma += t->IcmsDesonerado == 1 && t->VlrIcmsDesonerado > 0 ? t->VlrIcmsDesonerado : 0.0;
    return soma;
}

TCodigo TDMSintegra::VerificaProduto(TCodigo codProd) {
    if (Cadastros().Produto(codProd)) return codProd;
    AdicionaMensagem(QStringLiteral("Produto ") + codProd + QStringLiteral(" Não Encontrado !!!\r") +
                     QStringLiteral("Sera gerado como PRODUTO AVULSO"));
    static const TCodigo avulso(QStringLiteral("P00001"));
    return avulso;
}

QString TDMSintegra::CodigoTabSef(const QString& codProd) { return Cadastros().CodigoTabSef(codProd); }

double TDMSintegra::AliquotaICMSProduto(const QString& codProd) {
    const sintegra::TProdutoCadastro* p = Cadastros().Produto(codProd);
    return p ? p->AliqICMSReg00 : 0.0;
}

double TDMSintegra::AliquotaICMSEstado(const QString& uf) {
    if (Apara(uf).isEmpty()) return 0;
    const sintegra::TEstadoCadastro* e = Cadastros().Estado(uf);
    return e ? e->Aliqicm : 0.0;
}
