// Stage: the sales of the branch's fiscal printers in the period become the
// registers 60: one 60M line per printer and day, its 60A lines per rate or
// totalizer, 60D per product of the day (Gera60D), 60I per receipt item
// (Gera60I) and 60R per product of the month (Gera60R without GeraSAPI);
// every product of a 60D, 60I or 60R line goes to register 75, and with
// GeraGAM to register 88E.
//
// A printer's day is taken, in this order of preference, from the register
// lines kept in the database for it (SINTEGRA60M ... SINTEGRA60R), from its
// Z-reduction's totalizers (60A only, when the mapa-resumo is kept:
// MapaResumoReducaoZ), and otherwise from its receipt items (VENDPDV with
// their closings in ENCERRA). After the items, the Z-reductions without a
// 60M line get one (Gera60MReducaoZ), and the day's cancellations go to the
// 60A line "CANC".
//
// An item's share of its receipt's discount and surcharge is its net value
// over the receipt's net total (rounded to 3 decimals with AjustaCentavos),
// taken in cents with what rounding leaves over on the item of the greatest
// share; an item's value is then in cents, as the printer records it, and
// every register adds that value, so that a day's 60A line of a rate is the
// sum of its 60D lines of that rate. With the 60D lines, 60R is their
// month folded per product.
// A cancelled item (or an item of a cancelled receipt) adds to no 60A, 60D
// or 60R value; its 60I line is labelled "CANC" and carries no ICMS.
//
// Every table is read once for the period through the run's bulk reader:
// the receipt items are walked in printer, day and receipt order, each
// receipt processed as soon as its items are read (never all at once), and
// what a printer's day needs (its first and last receipt, the totals of the
// Z-reduction window and of the printer's Z-reduction) is looked up in
// memory.

#include "sintegra/core/dmsintegra.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/codigoscoluna.h"
#include "sintegra/core/consultas.h"
#include "sintegra/core/ecf.h"
#include "sintegra/core/rateio.h"

#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>
#include <set>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <optional>

using namespace sintegra;

namespace {

const QString kProduto = QStringLiteral("Produto");
const TCodigo kModelo2D(QStringLiteral("2D"));

double centavos(double valor) { return ArredondaPorMascara(valor, 2); }

QString textoDia(const QDate& dia) { return dia.toString(QStringLiteral("dd/MM/yyyy")); }

// A number the suite keeps as text (a receipt, a counter); empty is 0. A
// text that is no number raises, naming where it came from (onde(), made
// only then).
template <class Onde>
qint64 numeroGuardadoEm(const QString& texto, const Onde& onde) {
    if (VistaAparada(texto).isEmpty()) return 0;
    try {
        return NumeroDocumento(texto);
    } catch (const std::exception& e) {
        throw ErroConversao(onde() + QStringLiteral(": ") + mensagemDe(e));
    }
}
qint64 numeroGuardado(const QString& texto, const QString& onde) {
    return numeroGuardadoEm(texto, [&onde] { return onde; });
}

// One receipt item with its closing, as the walk reads it.
struct TItemECF {
    TCodigo pdv;
    QString cupom;
    qint64 item = 0;
    TCodigo maquina;           // as the sales keep it, "0001"
    QString codProd;           // as the sales name it (only for a product not registered)
    bool produtoCadastrado = true;
    TCodigo codigoProduto;        // codProd in code, when registered
    TCodigo tipoProd;
    TCodigo tipoAliqZero;
    double quantidade = 0;
    double vlrUnit = 0;
    double vlrDesc = 0;
    double vlrAcres = 0;
    double aliqIcms = 0;
    bool itemCancelado = false;   // the item's own mark
    bool cancelado = false;       // the item's, or its receipt's
    QDate dia;
    double descontoCupom = 0;
    double acrescimoCupom = 0;
    TCodigo cro;
    TCodigo serieGravada;         // PDVFISC.NUMSERIE, in code
};

// Receipt items kept in a file of the run until they are handed on, in the
// order they were written, in the machine's own layout (the file lives only
// as long as the object). Written and read in pieces of about a megabyte.
class TItensGuardados {
public:
    TItensGuardados() {
        if (!m_arquivo.open())
            throw Erro(QStringLiteral("Não foi possível criar o arquivo temporário dos itens do ECF: %1")
                           .arg(m_arquivo.errorString()));
    }

    void Grava(const TItemECF& i) {
        for (QString TItemECF::*t : kTextos) poeTexto(i.*t);
        for (std::size_t c = 0; c < std::size(kCodigos); ++c) m_codigos[c] = i.*kCodigos[c];
        m_buffer.append(reinterpret_cast<const char*>(m_codigos), sizeof m_codigos);
        TNumeros n;
        static_assert(std::is_trivially_copyable_v<TNumeros>);
        std::memset(static_cast<void*>(&n), 0, sizeof n);   // no stray bytes in the file
        n.item = i.item;
        n.quantidade = i.quantidade;
        n.vlrUnit = i.vlrUnit;
        n.vlrDesc = i.vlrDesc;
        n.vlrAcres = i.vlrAcres;
        n.aliqIcms = i.aliqIcms;
        n.descontoCupom = i.descontoCupom;
        n.acrescimoCupom = i.acrescimoCupom;
        n.codigoProduto = i.codigoProduto;
        n.diaJuliano = i.dia.toJulianDay();
        n.diaValido = i.dia.isValid();
        n.produtoCadastrado = i.produtoCadastrado;
        n.itemCancelado = i.itemCancelado;
        n.cancelado = i.cancelado;
        m_buffer.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (m_buffer.size() >= kPedaco) descarrega();
    }

    void Rebobina() {
        descarrega();
        if (!m_arquivo.flush() || !m_arquivo.seek(0)) falha(QStringLiteral("gravar"));
        m_lido = 0;
    }

    // The next item; false at the end.
    bool Le(TItemECF& i) {
        if (!disponivel(1)) return false;
        for (QString TItemECF::*t : kTextos) i.*t = tiraTexto();
        copia(m_codigos, sizeof m_codigos);
        for (std::size_t c = 0; c < std::size(kCodigos); ++c) i.*kCodigos[c] = m_codigos[c];
        TNumeros n;
        copia(&n, sizeof n);
        i.item = n.item;
        i.quantidade = n.quantidade;
        i.vlrUnit = n.vlrUnit;
        i.vlrDesc = n.vlrDesc;
        i.vlrAcres = n.vlrAcres;
        i.aliqIcms = n.aliqIcms;
        i.descontoCupom = n.descontoCupom;
        i.acrescimoCupom = n.acrescimoCupom;
        i.codigoProduto = n.codigoProduto;
        i.dia = n.diaValido ? QDate::fromJulianDay(n.diaJuliano) : QDate();
        i.produtoCadastrado = n.produtoCadastrado;
        i.itemCancelado = n.itemCancelado;
        i.cancelado = n.cancelado;
        return true;
    }

private:
    // The item's texts and codes, in the order they are written (a code
    // as its number in this run's code table: the file lives only as long
    // as the run).
    static constexpr QString TItemECF::*kTextos[] = {&TItemECF::cupom, &TItemECF::codProd};
    static constexpr TCodigo TItemECF::*kCodigos[] = {&TItemECF::pdv,          &TItemECF::maquina, &TItemECF::tipoProd,
                                                      &TItemECF::tipoAliqZero, &TItemECF::cro,     &TItemECF::serieGravada};
    static_assert(std::is_trivially_copyable_v<TCodigo>);
    TCodigo m_codigos[std::size(kCodigos)];
    struct TNumeros {
        qint64 item;
        double quantidade, vlrUnit, vlrDesc, vlrAcres, aliqIcms, descontoCupom, acrescimoCupom;
        TCodigo codigoProduto;
        qint64 diaJuliano;
        bool diaValido, produtoCadastrado, itemCancelado, cancelado;
    };
    static constexpr qsizetype kPedaco = 1 << 20;

    // A text: its length in UTF-16 units (-1 for a null text), then its units.
    void poeTexto(const QString& t) {
        const qint32 n = t.isNull() ? -1 : static_cast<qint32>(t.size());
        m_buffer.append(reinterpret_cast<const char*>(&n), sizeof n);
        if (n > 0) m_buffer.append(reinterpret_cast<const char*>(t.constData()), n * qsizetype(sizeof(QChar)));
    }
    QString tiraTexto() {
        qint32 n = 0;
        copia(&n, sizeof n);
        if (n < 0) return QString();
        QString t(n, Qt::Uninitialized);
        copia(t.data(), n * qsizetype(sizeof(QChar)));
        return t;
    }
    void copia(void* destino, qsizetype n) {
        if (!disponivel(n)) falha(QStringLiteral("ler"));
        std::memcpy(destino, m_buffer.constData() + m_lido, static_cast<std::size_t>(n));
        m_lido += n;
    }
    // Whether n more bytes can be read, reading the next piece if needed.
    bool disponivel(qsizetype n) {
        if (m_buffer.size() - m_lido >= n) return true;
        m_buffer.remove(0, m_lido);
        m_lido = 0;
        while (m_buffer.size() < n) {
            const QByteArray pedaco = m_arquivo.read(std::max(kPedaco, n));
            if (pedaco.isEmpty()) {
                if (m_arquivo.error() != QFileDevice::NoError) falha(QStringLiteral("ler"));
                return false;
            }
            m_buffer.append(pedaco);
        }
        return true;
    }
    void descarrega() {
        if (m_buffer.isEmpty()) return;
        if (m_arquivo.write(m_buffer) != m_buffer.size()) falha(QStringLiteral("gravar"));
        m_buffer.clear();
    }
    [[noreturn]] void falha(const QString& acao) {
        throw Erro(QStringLiteral("Não foi possível %1 o arquivo temporário dos itens do ECF: %2")
                       .arg(acao, m_arquivo.errorString()));
    }

    QTemporaryFile m_arquivo;
    QByteArray m_buffer;   // being written, or read from m_lido on
    qsizetype m_lido = 0;
};

// The register lines kept in the database for the period's printers and
// days, read once per run, by table and key. Their rate codes are read as
// the layout writes them: a code kept as the printer names its totalizer
// ("F1", "S01", "T1800") becomes the layout's ("F", "ISS", "1800"), so that
// a day kept agrees with the days gathered from the sales.
class TLinhasGuardadas {
public:
    using ChaveDia = std::tuple<TCodigo, QDate>;                 // serial, day
    using ChaveProduto = std::tuple<TCodigo, QDate, TCodigo>;    // serial, day, product

    void Le(TDMSintegra& dm, const QString& mes) {
        le60M(dm);
        le60A(dm);
        le60D(dm);
        le60I(dm);
        le60R(dm, mes);
    }

    template <class Mapa, class Chave>
    static const auto* Linhas(const Mapa& mapa, const Chave& chave) {
        // Every item asks; most databases keep no lines at all.
        if (mapa.empty()) return static_cast<decltype(&mapa.begin()->second)>(nullptr);
        const auto it = mapa.find(chave);
        return it == mapa.end() ? nullptr : &it->second;
    }

    template <class Chave, class Linha>
    using Mapa = std::unordered_map<Chave, std::vector<Linha>, tabela_registro::HashChave>;
    Mapa<ChaveDia, TRegistro60M> M;
    Mapa<ChaveDia, TRegistro60A> A;
    Mapa<ChaveProduto, TRegistro60D> D;
    std::unordered_set<ChaveDia, tabela_registro::HashChave> diasD;  // the printers' days D has lines of
    Mapa<ChaveDia, TRegistro60I> I;
    std::unordered_map<TCodigo, std::vector<TRegistro60R>> R;   // by serial

private:
    static firebird::TConsultaLeitor abre(TDMSintegra& dm, const QString& colunas, const QString& tabela,
                                          const QString& ordem) {
        firebird::TConsultaLeitor q = dm.Leitor().Prepara(QStringLiteral(
            "SELECT DATAEMISSAO, NUMSERIE, %1 FROM %2 WHERE CODEMPRESA = ? AND DATAEMISSAO BETWEEN ? AND ? "
            "ORDER BY %3").arg(colunas, tabela, ordem));
        q.Liga(0, dm.CodEmpresa()).Liga(1, dm.DataInicialData()).Liga(2, dm.DataFinalData()).Executa();
        return q;
    }
    static QString onde(const QString& tabela, const QString& serie, const QDate& dia) {
        return QStringLiteral("%1, ECF %2 em %3").arg(tabela, serie, textoDia(dia));
    }

    void le60M(TDMSintegra& dm) {
        firebird::TConsultaLeitor q = abre(dm, QStringLiteral(
            "CUPOMINICIAL, CUPOMFINAL, REDUCAOZ, REINICIOOPERACAO, TOTALIZADORGERAL, VENDABRUTA"),
                                           QStringLiteral("SINTEGRA60M"), QStringLiteral("NUMSERIE, DATAEMISSAO"));
        while (q.Proxima()) {
            TRegistro60M l;
            l.DataEmissao = q.Data(0);
            l.NumSerie = Apara(q.Texto(1));
            const QString o = onde(QStringLiteral("registro 60M guardado (SINTEGRA60M)"), l.NumSerie, l.DataEmissao);
            l.Modelo = kModelo2D;
            l.CupomInicial = numeroGuardado(q.Texto(2), o);
            l.CupomFinal = numeroGuardado(q.Texto(3), o);
            l.ReducaoZ = numeroGuardado(q.Texto(4), o);
            l.ReinicioOperacao = numeroGuardado(q.Texto(5), o);
            l.TotalizadorGeral = q.Numero(6);
            if (!q.Nulo(7)) l.VendaBrutaReducao = q.Numero(7);
            M[{l.NumSerie, l.DataEmissao}].push_back(std::move(l));
        }
    }
    void le60A(TDMSintegra& dm) {
        firebird::TConsultaLeitor q = abre(dm, QStringLiteral("ALIQICMS, VALORTOTAL"), QStringLiteral("SINTEGRA60A"),
                                           QStringLiteral("NUMSERIE, DATAEMISSAO, ALIQICMS"));
        while (q.Proxima()) {
            TRegistro60A l;
            l.DataEmissao = q.Data(0);
            l.NumSerie = Apara(q.Texto(1));
            l.AliqICMS = NormalizaCodigo60(q.Texto(2));
            l.ValorTotal = q.Numero(3);
            A[{l.NumSerie, l.DataEmissao}].push_back(std::move(l));
        }
    }
    void le60D(TDMSintegra& dm) {
        firebird::TConsultaLeitor q = abre(dm, QStringLiteral("CODPROD, QUANTIDADE, VALORTOTAL, ALIQICMS, BASECALC, VALORICMS"),
                                           QStringLiteral("SINTEGRA60D"), QStringLiteral("NUMSERIE, DATAEMISSAO, CODPROD"));
        while (q.Proxima()) {
            TRegistro60D l;
            l.DataEmissao = q.Data(0);
            l.NumSerie = Apara(q.Texto(1));
            l.CodProd = Apara(q.Texto(2));
            l.Quantidade = q.Numero(3);
            l.ValorTotal = q.Numero(4);
            l.AliqICMS = NormalizaCodigo60(q.Texto(5));
            if (AliquotaTributada(l.AliqICMS)) {
                l.BaseICMS = q.Numero(6);
                l.ValorICMS = q.Numero(7);
            }
            diasD.insert({l.NumSerie, l.DataEmissao});
            D[{l.NumSerie, l.DataEmissao, l.CodProd}].push_back(std::move(l));
        }
    }
    void le60I(TDMSintegra& dm) {
        firebird::TConsultaLeitor q = abre(dm, QStringLiteral(
            "CODPROD, QUANTIDADE, VALORTOTAL, ALIQICMS, BASECALC, VALORICMS, CUPOM, ITEM"),
                                           QStringLiteral("SINTEGRA60I"), QStringLiteral("NUMSERIE, DATAEMISSAO, CUPOM, ITEM"));
        while (q.Proxima()) {
            TRegistro60I l;
            l.DataEmissao = q.Data(0);
            l.NumSerie = Apara(q.Texto(1));
            const QString o = onde(QStringLiteral("registro 60I guardado (SINTEGRA60I)"), l.NumSerie, l.DataEmissao);
            l.CodProd = Apara(q.Texto(2));
            l.Modelo = kModelo2D;
            l.Quantidade = q.Numero(3);
            // The table keeps the register's own fields: the item's net
            // value, as the items gathered from the sales carry it.
            l.ValorTotal = centavos(q.Numero(4));
            if (dm.AjustaPreco60I) l.ValorTotal = std::max(l.ValorTotal, 0.01);
            l.AliqICMS = NormalizaCodigo60(q.Texto(5));
            if (AliquotaTributada(l.AliqICMS)) {
                l.BaseICMS = q.Numero(6);
                l.ValorICMS = q.Numero(7);
            }
            l.Cupom = numeroGuardado(q.Texto(8), o);
            l.Item = numeroGuardado(q.Texto(9), o);
            I[{l.NumSerie, l.DataEmissao}].push_back(std::move(l));
        }
    }
    void le60R(TDMSintegra& dm, const QString& mes) {
        firebird::TConsultaLeitor q = dm.Leitor().Prepara(QStringLiteral(
            "SELECT NUMSERIE, CODPROD, QUANTIDADE, VALORPROD, BASEICMS, ALIQICMS, DTEMISSAO FROM SINTEGRA60R "
            "WHERE CODEMPRESA = ? AND DTEMISSAO = ? ORDER BY NUMSERIE, CODPROD"));
        q.Liga(0, dm.CodEmpresa()).Liga(1, mes).Executa();
        while (q.Proxima()) {
            TRegistro60R l;
            l.CodProd = Apara(q.Texto(1));
            l.Quantidade = q.Numero(2);
            l.ValorProduto = q.Numero(3);
            l.BaseICMS = q.Numero(4);
            l.AliqICMS = NormalizaCodigo60(q.Texto(5));
            l.MesAno = q.Texto(6);
            R[TCodigo(Apara(q.Texto(0)))].push_back(std::move(l));
        }
    }
};

// A printer's number or serial as the database compares it: trailing
// blanks do not count.
QString chave(const QString& texto) { return TCadastrosSintegra::Chave(texto); }
// The same, seen in place: for comparing rows, where a copy per comparison
// would cost more than the comparison.
QStringView vistaChave(const QString& texto) { return TCadastrosSintegra::VistaChave(texto); }

// Keys of texts in UTF-8, looked up by a view of a row's bytes.
struct THashBytes {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class Valor>
using TPorBytes = std::unordered_map<std::string, Valor, THashBytes, std::equal_to<>>;
std::string_view vista(QByteArrayView b) { return {b.data(), static_cast<std::size_t>(b.size())}; }

// A short text's place in the order of texts as two integers: up to 16
// characters of ASCII (none of them NUL), one byte each from the highest
// down, the rest zeros. Compared as integers they order as QString orders
// the texts (a text before the longer ones it begins), and are equal only
// for equal texts. False for a text that does not fit.
struct TChaveCurta {
    std::uint64_t alto = 0, baixo = 0;
    auto operator<=>(const TChaveCurta&) const = default;
};
bool empacota(QStringView texto, TChaveCurta& chave) {
    if (texto.size() > 16) return false;
    std::uint64_t partes[2] = {0, 0};
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c == 0 || c >= 0x80) return false;
        partes[i / 8] |= std::uint64_t{c} << (56 - 8 * (i % 8));
    }
    chave = {partes[0], partes[1]};
    return true;
}

// The gathering of one run.
class TColetaECF {
public:
    explicit TColetaECF(TDMSintegra& dm) : m_dm(dm), m_chaves(LeChavesECF(dm)) {
        const QDate inicio = dm.DataInicialData();
        m_mes = inicio.toString(QStringLiteral("MMyyyy"));
        m_mesCodigo = m_mes;
        m_mapaResumo = Apara(Texto(dm.ParaLiv, QStringLiteral("EmiteMapaResumo"))) == QLatin1String("S");
        m_ecfGeralPorFilial = !FiltroEmpresa(dm, QStringLiteral("ECFGERAL")).isEmpty();
    }

    void Executa() {
        for (const TRegistro60I& l : m_dm.Tipo60I) m_60IAntes.insert({l.DataEmissao, l.NumSerie, l.CodProd});
        m_guardadas.Le(m_dm, m_mes);
        leDias();

        m_dm.IniciaProgresso(QStringLiteral("Verificando ECF"), m_cuponsDoPeriodo);
        leItens();
        m_dm.FinalizaProgresso();

        m_dm.Gera60MReducaoZ();
        totaisAnteriores();
        cancelamentos();
        resumo60R();
        // No one locates a 60D or 60R line after the walk.
        m_dm.Tipo60D.EntregaTodas();
        m_dm.Tipo60R.EntregaTodas();
    }

private:
    // ---- Reading ----

    // What the 60M line of a printer's day needs, read once for the period:
    // the first and last receipt of each printer's day (ENCERRA) and the
    // day's totals typed in the Z-reduction window (ECFGERAL).
    struct TCuponsDia {
        QString inicial, final;
    };
    struct TGeralDia {
        QString numUltRed;
        double gradTotal = 0, totVendLiq = 0, cancelamento = 0, descontos = 0;
    };

    void leDias() {
        const QDate inicio = m_dm.DataInicialData(), fim = m_dm.DataFinalData();
        for (const TDiaEncerramentos& d : m_dm.DiasEncerramentos()) {
            m_cupons.insert({chave(d.maquina), d.dia}, TCuponsDia{d.cupomInicial, d.cupomFinal});
            m_cuponsDoPeriodo += static_cast<int>(d.cupons);
        }
        firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(QStringLiteral(
            "SELECT PDV, DTULTRED, NUMULTRED, GRADTOTAL, TOTVENDLIQ, CANCELAMENTO, DESCONTOS FROM ECFGERAL "
            "WHERE DTULTRED BETWEEN ? AND ?%1").arg(m_ecfGeralPorFilial ? QStringLiteral(" AND CODEMPRESA = ?")
                                                                           : QString()));
        q.Liga(0, inicio).Liga(1, fim);
        if (m_ecfGeralPorFilial) q.Liga(2, m_dm.CodEmpresa());
        q.Executa();
        while (q.Proxima()) {
            const std::pair<QString, QDate> k{chave(q.Texto(0)), q.Data(1)};
            if (!m_geral.contains(k))
                m_geral.insert(k, TGeralDia{q.Texto(2), q.Numero(3), q.Numero(4), q.Numero(5), q.Numero(6)});
        }
    }

    // The receipt items of the period with their closings, by printer, day
    // and receipt, each receipt processed as soon as its items are read.
    void leItens() {
        if (m_chaves.porFilial)
            leItensDaFilial();
        else
            leItensOrdenados();
    }

    // Reads one item row; the columns up to 15 are the same in both walks
    // (the product, column 4, is the walk's to read). Codes are taken from
    // the row in place.
    static TItemECF item(const firebird::TConsultaLeitor& q) {
        TItemECF i;
        i.pdv = CodigoComoEsta(q, 0);
        i.cupom = q.Texto(1);
        i.item = q.Inteiro(2);
        i.maquina = CodigoAparado(q, 3);
        i.quantidade = q.Numero(5);
        i.vlrUnit = q.Numero(6);
        i.vlrDesc = q.Numero(7);
        i.vlrAcres = q.Numero(8);
        i.aliqIcms = q.Numero(9);
        i.tipoAliqZero = CodigoComoEsta(q, 10);
        i.itemCancelado = ehS(q, 11);
        i.dia = q.Data(12);
        i.descontoCupom = q.Numero(13);
        i.acrescimoCupom = q.Numero(14);
        i.cro = CodigoAparado(q, 15);
        return i;
    }

    // Whether the column reads "S" without blanks around it.
    static bool ehS(const firebird::TConsultaLeitor& q, int coluna) { return BytesAparados(q, coluna) == QByteArrayView("S"); }

    // Hands the items on in order, a receipt at a time.
    void entrega(TItemECF i) {
        if (!m_cupom.empty() && !mesmoCupom(m_cupom.front(), i)) processaCupom(m_cupom);
        m_cupom.push_back(std::move(i));
    }

    // Without a branch on the printers: one statement sorted by the engine.
    // Such a database has no cancellation mark on its closings
    // (comCancelamento needs the branch), so only the item's own counts.
    void leItensOrdenados() {
        firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(QStringLiteral(
            "SELECT V.PDV, V.CUPOM, V.ITEM, V.MAQUINA, V.CODPROD, V.QUANTIDADE, V.VLRUNIT, V.VLRDESC, V.VLRACRES, "
            "V.ALIQICMS, V.TIPOALIQZERO, V.CANCELADO, E.DT_MOVIMENTO, E.VLRDESCONTO, E.VLRACRESCIMO, E.CRO, "
            "P.NUMSERIE, PR.CODPROD, PR.TIPOPROD "
            "FROM VENDPDV V "
            "INNER JOIN ENCERRA E ON E.PDV = V.PDV AND E.CUPOM = V.CUPOM "
            "INNER JOIN PDVFISC P ON P.MAQUINA = SUBSTRING(V.MAQUINA FROM 2 FOR 3) "
            "LEFT JOIN PRODUTO PR ON PR.CODPROD = V.CODPROD "
            "WHERE E.DT_MOVIMENTO BETWEEN ? AND ? "
            "ORDER BY P.NUMSERIE, E.DT_MOVIMENTO, V.PDV, V.CUPOM, V.ITEM"));
        q.Liga(0, m_dm.DataInicialData()).Liga(1, m_dm.DataFinalData());
        q.Executa();
        while (q.Proxima()) {
            TItemECF i = item(q);
            i.codProd = Apara(q.Texto(4));
            i.serieGravada = q.Texto(16);
            i.produtoCadastrado = !q.Nulo(17);
            if (i.produtoCadastrado) i.codigoProduto = i.codProd;
            i.tipoProd = q.Texto(18);
            i.cancelado = i.itemCancelado;
            entrega(std::move(i));
        }
        processaCupom(m_cupom);
    }

    // The branch's printers: one walk over the closings of the period in
    // day order as their index keeps them (no sort of the whole month),
    // whatever the printer. The items are handed on serial by serial, in
    // serial order, a day's items put in receipt order in memory: the first
    // serial's as they are read, the others' kept in a file of the run until
    // the walk ends (so that the month is never held in memory). A row of
    // PDVFISC is a printer: a machine named by two rows has its items twice,
    // once under each. The closings lead the join (an outer join keeps the
    // engine from starting at the items of every period); the items' machine
    // is matched here, which drops a closing without items as an inner join
    // would.
    void leItensDaFilial() {
        struct TLinhaPdv {
            QString maquina;        // as the sales name it, without trailing blanks
            QString serieGravada;   // as stored
        };
        std::vector<std::vector<TLinhaPdv>> series;   // rows of one serial, in serial order
        {
            firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(QStringLiteral(
                "SELECT MAQUINA, NUMSERIE FROM PDVFISC WHERE CODEMPRESA = ? AND MAQUINA IS NOT NULL ORDER BY NUMSERIE"));
            q.Liga(0, m_dm.CodEmpresa()).Executa();
            bool nuloAnterior = false;
            while (q.Proxima()) {
                TLinhaPdv l{chave(q.Texto(0)), q.Texto(1)};
                const bool nulo = q.Nulo(1);
                if (series.empty() || nulo != nuloAnterior ||
                    vistaChave(series.back().front().serieGravada) != vistaChave(l.serieGravada))
                    series.emplace_back();
                series.back().push_back(std::move(l));
                nuloAnterior = nulo;
            }
        }
        const bool c = m_chaves.comCancelamento;
        m_canceladosSomados = c;
        if (series.empty()) {
            processaCupom(m_cupom);
            return;
        }
        // Where each machine's items go: serial (by position) and its row's
        // serial as stored, in serial and row order; by the machine's number
        // in UTF-8, as the rows are seen in place. The rows also by the
        // machine of the closings, for the cancelled sales.
        TPorBytes<std::vector<std::pair<std::size_t, TCodigo>>> destinos;
        TPorBytes<std::vector<std::size_t>> pdvsDaMaquina;
        for (std::size_t s = 0; s < series.size(); ++s)
            for (const TLinhaPdv& l : series[s]) {
                const std::string maquina = l.maquina.toUtf8().toStdString();
                destinos[maquina].emplace_back(s, TCodigo(l.serieGravada));
                pdvsDaMaquina[maquina].push_back(m_pdvs.size());
                m_pdvs.push_back({l.serieGravada, Apara(l.maquina)});
            }
        // The products as the sales name them (without trailing blanks),
        // found in the registration by code: registered or not, their kind
        // (made a code once per kind's text, and kept by the product's
        // position once seen, so that a later item of the product reads
        // neither its row nor its text) and their code as the lines carry it.
        const TProdutosCadastro& produtos = m_dm.Cadastros().ProdutosDaBase();
        QHash<QByteArrayView, TCodigo> tipos;  // by the kind's bytes, where the registration keeps them
        std::vector<std::optional<TCodigo>> tipoPorPosicao;
        const auto tipoDe = [&](std::uint32_t posicao) {
            if (posicao >= tipoPorPosicao.size()) tipoPorPosicao.resize(posicao + 1);
            std::optional<TCodigo>& visto = tipoPorPosicao[posicao];
            if (!visto) {
                const TTextoCadastro& tipo = produtos.Linha(posicao).TipoProd;
                auto it = tipos.constFind(tipo.Bytes());
                if (it == tipos.constEnd()) it = tipos.insert(tipo.Bytes(), TCodigo(tipo.Texto()));
                visto = *it;
            }
            return *visto;
        };

        firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(QStringLiteral(
            "SELECT V.PDV, V.CUPOM, V.ITEM, V.MAQUINA, V.CODPROD, V.QUANTIDADE, V.VLRUNIT, V.VLRDESC, V.VLRACRES, "
            "V.ALIQICMS, V.TIPOALIQZERO, V.CANCELADO, E.DT_MOVIMENTO, E.VLRDESCONTO, E.VLRACRESCIMO, E.CRO%1 "
            "FROM ENCERRA E "
            "LEFT JOIN VENDPDV V ON V.CODEMPRESA = E.CODEMPRESA AND V.PDV = E.PDV AND V.CUPOM = E.CUPOM "
            "WHERE E.CODEMPRESA = ? AND E.DT_MOVIMENTO BETWEEN ? AND ? "
            "ORDER BY E.CODEMPRESA, E.DT_MOVIMENTO").arg(c ? QStringLiteral(", E.CANCELADO, E.MAQUINA") : QString()));
        q.Liga(0, m_dm.CodEmpresa()).Liga(1, m_dm.DataInicialData()).Liga(2, m_dm.DataFinalData());
        q.Executa();

        std::vector<TItemECF> dia;   // the first serial's items of the day being read
        std::vector<std::unique_ptr<TItensGuardados>> guardados(series.size());   // the other serials'
        QByteArray convertida;   // a machine's number past ASCII, made as text
        while (q.Proxima()) {
            if (c && !q.Nulo(1)) somaCancelado(q, pdvsDaMaquina, convertida);
            // A closing without items, or an item of no machine or of
            // another branch's printer, is not the branch's sale.
            if (q.Nulo(3)) continue;
            const auto destino = destinos.find(vista(numeroMaquina(q, 3, convertida)));
            if (destino == destinos.end()) continue;
            TItemECF i = item(q);
            if (!dia.empty() && dia.front().dia != i.dia) entregaDia(dia);
            const TCodigo vendido = q.Nulo(4) ? TCodigo() : TCodigo::DeUtf8(SemBrancosFinais(q.Bytes(4)));
            const std::uint32_t posicao = q.Nulo(4) ? 0 : produtos.Posicao(vendido);
            i.produtoCadastrado = posicao != 0;
            if (i.produtoCadastrado) {
                i.tipoProd = tipoDe(posicao);
                // Trimmed as Apara trims (most codes have nothing to trim).
                const QString& texto = vendido.Texto();
                i.codigoProduto =
                    texto.isEmpty() || (texto.front() > QLatin1Char(' ') && texto.back() > QLatin1Char(' '))
                        ? vendido
                        : TCodigo(Apara(texto));
            } else {
                i.codProd = Apara(q.Texto(4));
            }
            const bool cupomCancelado = c && ehS(q, 16);
            i.cancelado = cupomCancelado || i.itemCancelado;
            for (const auto& [s, serieGravada] : destino->second) {
                i.serieGravada = serieGravada;
                if (s == 0) {
                    dia.push_back(i);
                } else {
                    if (!guardados[s]) guardados[s] = std::make_unique<TItensGuardados>();
                    guardados[s]->Grava(i);
                }
            }
        }
        entregaDia(dia);
        for (std::unique_ptr<TItensGuardados>& g : guardados) {
            if (!g) continue;
            g->Rebobina();
            TItemECF i;
            while (g->Le(i)) {
                if (!dia.empty() && dia.front().dia != i.dia) entregaDia(dia);
                dia.push_back(std::move(i));
            }
            entregaDia(dia);
            g.reset();
        }
        processaCupom(m_cupom);
    }

    // The machine's number as the printers' rows name it: the sales' code
    // without its first character, up to three, without trailing blanks; in
    // UTF-8, seen in place (made in convertida when past ASCII).
    static QByteArrayView numeroMaquina(const firebird::TConsultaLeitor& q, int coluna, QByteArray& convertida) {
        const QByteArrayView codigo = q.Bytes(coluna);
        if (std::all_of(codigo.begin(), codigo.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
            return codigo.size() > 1 ? SemBrancosFinais(codigo.sliced(1, std::min<qsizetype>(3, codigo.size() - 1)))
                                     : QByteArrayView();
        convertida = chave(q.Texto(coluna).mid(1, 3)).toUtf8();
        return convertida;
    }

    // An item read on the walk (its closing's cancellation mark and machine
    // in the columns 16 and 17), added to the cancelled sales of the
    // printers' rows of its closing's machine and day: the items of a
    // cancelled receipt, and the cancelled items of a receipt that stands,
    // each kind apart, as the database compares the marks ("S", trailing
    // blanks not counting).
    void somaCancelado(const firebird::TConsultaLeitor& q, const TPorBytes<std::vector<std::size_t>>& pdvsDaMaquina,
                       QByteArray& convertida) {
        const auto marcaS = [&q](int coluna) { return SemBrancosFinais(q.Bytes(coluna)) == QByteArrayView("S"); };
        const int tipo = marcaS(16) ? kCupomCancelado : marcaS(11) ? kItemCancelado : -1;
        if (tipo < 0 || q.Nulo(17)) return;
        const auto pdvs = pdvsDaMaquina.find(vista(numeroMaquina(q, 17, convertida)));
        if (pdvs == pdvsDaMaquina.end()) return;
        // The engine leaves out a value it cannot make, yet keeps its group.
        const bool temValor = !q.Nulo(5) && !q.Nulo(6);
        const double valor = temValor ? q.Numero(5) * q.Numero(6) : 0;
        for (const std::size_t p : pdvs->second) {
            TSomaCancelada& s = m_cancelados[std::make_tuple(tipo, q.Data(12), p)];
            if (!temValor) continue;
            s.soma += valor;
            s.absoluta += std::fabs(valor);
            ++s.parcelas;
        }
    }

    // Hands on the items of one printer's day in receipt order: by the
    // short keys' integers when every item's number and receipt fit in
    // them (as they do, being short numbers), else by their texts.
    void entregaDia(std::vector<TItemECF>& dia) {
        m_ordemDia.clear();
        bool curtas = true;
        for (std::size_t n = 0; n < dia.size() && curtas; ++n) {
            TOrdemItem o;
            curtas = empacota(vistaChave(dia[n].pdv), o.pdv) && empacota(vistaChave(dia[n].cupom), o.cupom);
            o.item = dia[n].item;
            o.indice = n;
            m_ordemDia.push_back(o);
        }
        if (curtas) {
            // The position last: equal keys keep the order they were read in.
            std::sort(m_ordemDia.begin(), m_ordemDia.end());
            for (const TOrdemItem& o : m_ordemDia) entrega(std::move(dia[o.indice]));
            dia.clear();
            return;
        }
        std::stable_sort(dia.begin(), dia.end(), [](const TItemECF& a, const TItemECF& b) {
            const int pdv = vistaChave(a.pdv).compare(vistaChave(b.pdv));
            if (pdv != 0) return pdv < 0;
            const int cupom = vistaChave(a.cupom).compare(vistaChave(b.cupom));
            if (cupom != 0) return cupom < 0;
            return a.item < b.item;
        });
        for (TItemECF& i : dia) entrega(std::move(i));
        dia.clear();
    }

    // Whether two rows are of one receipt as the statement orders them
    // (trailing blanks do not count).
    static bool mesmoCupom(const TItemECF& a, const TItemECF& b) {
        return a.dia == b.dia && mesmaChave(a.serieGravada, b.serieGravada) && mesmaChave(a.pdv, b.pdv) &&
               vistaChave(a.cupom) == vistaChave(b.cupom);
    }
    // Equal codes have equal texts: only different ones are compared.
    static bool mesmaChave(TCodigo a, TCodigo b) { return a == b || vistaChave(a) == vistaChave(b); }

    // The items of one receipt: its net total (its items that are not
    // cancelled themselves), then each item. Codes that differ only in
    // trailing blanks are told apart, as the totals are kept by code.
    void processaCupom(std::vector<TItemECF>& itens) {
        if (itens.empty()) return;
        std::vector<std::pair<const TItemECF*, double>>& totais = m_totais;  // first item of each code, total
        std::vector<std::size_t>& cupomDoItem = m_cupomDoItem;
        totais.clear();
        cupomDoItem.assign(itens.size(), 0);
        for (std::size_t n = 0; n < itens.size(); ++n) {
            const TItemECF& i = itens[n];
            auto it = std::find_if(totais.begin(), totais.end(), [&](const auto& t) {
                return t.first->pdv == i.pdv && t.first->cupom == i.cupom;
            });
            if (it == totais.end()) it = totais.insert(totais.end(), {&i, 0.0});
            if (!i.itemCancelado) it->second += i.quantidade * i.vlrUnit - i.vlrDesc;
            cupomDoItem[n] = static_cast<std::size_t>(it - totais.begin());
        }
        // Each item's share of its receipt's discount and surcharge, in
        // cents: its net value over the receipt's net total (rounded to 3
        // decimals with AjustaCentavos; none for a cancelled item), what
        // rounding leaves over on the item of the greatest share, so that the
        // shares add up to the receipt's amounts.
        std::vector<TParteCupom>& partes = m_partes;
        partes.assign(itens.size(), TParteCupom{});
        for (std::size_t c = 0; c < totais.size(); ++c) {
            const TItemECF& primeiro = *totais[c].first;
            if (primeiro.descontoCupom == 0 && primeiro.acrescimoCupom == 0) continue;
            const double total = totais[c].second;
            std::vector<std::size_t> doCupom;
            std::vector<double> pesos;
            for (std::size_t n = 0; n < itens.size(); ++n) {
                if (cupomDoItem[n] != c) continue;
                const TItemECF& i = itens[n];
                double parte = 0;
                if (total > 0 && !i.cancelado) {
                    parte = (i.quantidade * i.vlrUnit - i.vlrDesc) / total;
                    if (m_dm.AjustaCentavos) parte = ArredondaPorMascara(parte, 3);
                }
                if (parte > 1 || parte < 0) parte = 0;
                doCupom.push_back(n);
                pesos.push_back(parte);
            }
            const std::vector<double> descontos = RateiaEmCentavos(primeiro.descontoCupom, pesos);
            const std::vector<double> acrescimos = RateiaEmCentavos(primeiro.acrescimoCupom, pesos);
            for (std::size_t k = 0; k < doCupom.size(); ++k) partes[doCupom[k]] = {descontos[k], acrescimos[k]};
        }
        if (m_avancos < m_cuponsDoPeriodo) {
            ++m_avancos;
            m_dm.AvancaProgresso(QStringLiteral("Verificando ECF"));
        }
        for (std::size_t n = 0; n < itens.size(); ++n) {
            if (VistaAparada(itens[n].cupom) == QLatin1String("000000")) continue;
            processa(itens[n], partes[n]);
        }
        itens.clear();
    }

    TCodigo serie(const TItemECF& item) {
        auto it = m_series.find(item.serieGravada);
        if (it == m_series.end())
            it = m_series.emplace(item.serieGravada, TCodigo(DecodificaSerie(item.serieGravada, item.maquina))).first;
        return it->second;
    }

    // The product's code, or "P00001" (a loose product) when it is not registered.
    TCodigo produto(const TItemECF& item) {
        if (item.produtoCadastrado) return item.codigoProduto;
        m_dm.AdicionaMensagem(QStringLiteral("Produto ") + item.codProd +
                              QStringLiteral(" Não Encontrado !!!\rSera gerado como PRODUTO AVULSO"));
        static const TCodigo avulso(QStringLiteral("P00001"));
        return avulso;
    }

    QString codigoTabSef(const QString& codProd) { return Apara(m_dm.Cadastros().CodigoTabSef(codProd)); }

    // The item's rate code, and whether it is taxed; the few distinct codes of a period are made once.
    const std::pair<TCodigo, bool>& codigoAliquota(const TItemECF& item) {
        const auto chave = std::make_tuple(item.tipoProd.Numero(), item.tipoAliqZero.Numero(), item.aliqIcms);
        auto it = m_aliquotas.find(chave);
        if (it == m_aliquotas.end()) {
            const TCodigo codigo(CodigoAliquotaECF(item.tipoProd, item.tipoAliqZero, item.aliqIcms));
            it = m_aliquotas.emplace(chave, std::make_pair(codigo, AliquotaTributada(codigo))).first;
        }
        return it->second;
    }

    // ---- One item ----

    // An item's share of its receipt's discount and surcharge, in cents.
    struct TParteCupom {
        double desconto = 0, acrescimo = 0;
    };

    struct TValores {
        TCodigo serie;
        TCodigo codProd;
        TCodigo aliquota;   // rate code
        bool tributada = false;  // AliquotaTributada(aliquota)
        double bruto = 0;   // quantity x unit price
        double acrescimo = 0;
        double desconto = 0;
        double valor() const { return bruto + acrescimo - desconto; }
        // As the printer records the item: in cents. The day's 60A, 60D, 60I
        // and 60R lines all add this amount, so that they agree cent for cent.
        double valorCentavos() const { return centavos(valor()); }
    };

    void processa(const TItemECF& item, const TParteCupom& parte) {
        TValores v;
        v.serie = serie(item);
        v.codProd = produto(item);
        v.bruto = item.quantidade * item.vlrUnit;

        // The item's discount and surcharge: its own and its share of the
        // receipt's.
        v.acrescimo = item.vlrAcres + parte.acrescimo;
        v.desconto = item.vlrDesc + parte.desconto;
        // An item keeps at least one cent.
        if (centavos(v.desconto) >= centavos(v.bruto)) v.desconto = centavos(v.bruto) - 0.01;
        std::tie(v.aliquota, v.tributada) = codigoAliquota(item);

        if (!m_dm.Existe60M(v.serie, item.dia)) registro60M(item, v.serie);
        registro60A(item, v);
        if (m_dm.Gera60D) registro60D(item, v);
        if (m_dm.Gera60R && !m_dm.GeraSAPI) registro60R(item, v);
        if (m_dm.Gera60I) registro60I(item, v);
        if (m_dm.GeraGAM) {
            TRegistro88EGam gam;
            gam.CNPJ = m_dm.CNPJEmpresa;
            gam.Inscricao = m_dm.InscEstEmpresa;
            gam.CodProd = v.codProd;
            gam.CodSef = codigoTabSef(v.codProd);
            m_dm.AdicionaRegistro88EGam(gam);
        }
    }

    // The day's 60M line of the printer.
    void registro60M(const TItemECF& item, const QString& serie) {
        // First and last receipt of the printer's day.
        const TCuponsDia cupons = m_cupons.value({item.maquina, item.dia});
        const QString onde = QStringLiteral("fechamento de caixa (ENCERRA) da máquina %1 em %2").arg(item.maquina, textoDia(item.dia));
        qint64 inicial = numeroGuardado(cupons.inicial, onde);
        const qint64 final = numeroGuardado(cupons.final, onde);
        if (inicial == 0) inicial = 1;

        // The day's totals: typed in the Z-reduction window, else read from
        // the printer's Z-reduction when the mapa-resumo is kept.
        bool ecfGeral = false;
        double grandeTotal = 0;
        std::optional<double> vendaBruta;
        int contador = 0;
        if (const auto geral = m_geral.constFind({item.maquina, item.dia}); geral != m_geral.constEnd()) {
            // Gross sale: the net sale with the cancellations and discounts.
            const double bruta = geral->totVendLiq + geral->cancelamento + geral->descontos;
            if (bruta > 0) {
                contador = static_cast<int>(numeroGuardado(geral->numUltRed, QStringLiteral("dados da Redução Z (ECFGERAL) do ECF %1 em %2")
                                                                                 .arg(item.maquina, textoDia(item.dia))));
                grandeTotal = geral->gradTotal;
                vendaBruta = bruta;
                ecfGeral = true;
            }
        }
        if (!ecfGeral) {
            const QString semReducao = QStringLiteral("A Redução Z não foi lançada em: ") + textoDia(item.dia) +
                                       QStringLiteral(" para o maquina ") + item.maquina;
            if (!m_mapaResumo) {
                m_dm.AdicionaMensagem(semReducao);
            } else if (const TDMSintegra::TReducaoZDia* reducao = m_dm.ReducaoZ(serie, item.dia); !reducao) {
                m_dm.AdicionaMensagem(semReducao);
            } else {
                ecfGeral = true;
                grandeTotal = reducao->TotalizadorGeral;
                vendaBruta = reducao->VendaBruta;
                const int mapa = reducao->MapaResumo;
                if (mapa < 1)
                    m_dm.AdicionaMensagem(QStringLiteral("O Mapa resumo não foi emitido em: ") + textoDia(item.dia) +
                                          QStringLiteral(" para o maquina ") + item.maquina);
                else
                    contador = mapa;
            }
        }

        if (copia60M(serie, item.dia, item.maquina, ecfGeral, contador, vendaBruta)) return;
        TRegistro60M l;
        l.DataEmissao = item.dia;
        l.NumSerie = serie;
        l.maquina = item.maquina;
        l.Modelo = kModelo2D;
        l.CupomInicial = inicial;
        l.CupomFinal = final;
        l.ReducaoZ = m_dm.ContadorReducoes(serie, item.dia);
        l.ReinicioOperacao = numeroGuardado(item.cro.mid(1, 3).toString(), QStringLiteral("fechamento de caixa (ENCERRA), CRO da máquina %1 em %2")
                                                                     .arg(item.maquina, textoDia(item.dia)));
        l.TotalizadorGeral = grandeTotal;
        l.ECFGeral = ecfGeral;
        l.MapaResumo = contador;
        l.VendaBrutaReducao = vendaBruta;
        m_dm.Tipo60M.Adiciona(std::move(l));
    }

    void registro60A(const TItemECF& item, const TValores& v) {
        if (copia60A(v.serie, item.dia)) return;
        // The day of a printer whose Z-reduction has totalizers (mapa-resumo)
        // is those totalizers: the sales add nothing to it.
        if (m_mapaResumo && m_dm.MapaResumoReducaoZ(v.serie, item.dia)) return;
        if (!item.cancelado) soma60A(item.dia, v.serie, v.aliquota, v.valorCentavos());
        static const TCodigo desconto(QStringLiteral("DESC"));
        if (centavos(v.desconto) > 0) soma60A(item.dia, v.serie, desconto, v.desconto);
    }

    void soma60A(const QDate& dia, TCodigo serie, TCodigo codigo, double valor) {
        TRegistro60A modelo;
        modelo.DataEmissao = dia;
        modelo.NumSerie = serie;
        modelo.AliqICMS = codigo;
        m_dm.Tipo60A.LocalizaOuAdiciona(modelo).first->ValorTotal += valor;
    }

    void registro60D(const TItemECF& item, const TValores& v) {
        // A printer's day seldom comes back once the walk has left it: the
        // lines of the days before may leave memory (still found if it does).
        if (item.dia != m_dia60D || !(v.serie == m_serie60D)) {
            m_dm.Tipo60D.LiberaMemoria();
            m_dia60D = item.dia;
            m_serie60D = v.serie;
        }
        if (!copia60D(v.serie, item.dia, v.codProd) && !item.cancelado) {
            TRegistro60D modelo;
            modelo.DataEmissao = item.dia;
            modelo.NumSerie = v.serie;
            modelo.CodProd = v.codProd;
            TRegistro60D& l = *m_dm.Tipo60D.LocalizaOuAdiciona(modelo).first;
            // The item's value in cents is its share of both the value and
            // the base, so that a product taxed in full has its base equal to
            // its value, as its 60I lines have.
            const double valor = v.valorCentavos();
            l.Quantidade += item.quantidade;
            l.ValorTotal += valor;
            if (v.tributada) {
                l.BaseICMS += valor;
                l.ValorICMS = std::max(0.01, l.ValorICMS + item.aliqIcms * valor / 100);
            }
            l.AliqICMS = v.aliquota;
        }
        m_dm.AdicionaRegistro75(v.codProd, kProduto);
    }

    void registro60R(const TItemECF& item, const TValores& v) {
        // With the 60D lines, 60R is folded from them after the walk.
        if (m_dm.Gera60D) return;
        if (!copia60R(v.serie) && !item.cancelado) {
            TRegistro60R modelo;
            modelo.CodProd = v.codProd;
            modelo.MesAno = m_mesCodigo;
            TRegistro60R& l = *m_dm.Tipo60R.LocalizaOuAdiciona(modelo).first;
            // Value and base add the same amount in cents: a product taxed in
            // full has its base equal to its value.
            const double valor = v.valorCentavos();
            l.Quantidade += item.quantidade;
            l.ValorProduto += valor;
            if (v.aliquota != QLatin1String("ISS") && v.aliquota != QLatin1String("F") &&
                v.aliquota != QLatin1String("I"))
                l.BaseICMS += valor;
            l.AliqICMS = v.aliquota;
        }
        m_dm.AdicionaRegistro75(v.codProd, kProduto);
    }

    void registro60I(const TItemECF& item, const TValores& v) {
        if (!copia60I(v.serie, item.dia)) {
            TRegistro60I l;
            l.DataEmissao = item.dia;
            l.NumSerie = v.serie;
            l.CodProd = v.codProd;
            l.Modelo = kModelo2D;
            l.Quantidade = item.quantidade;
            // The item's net value: quantity times unit price, less its
            // discount, plus its surcharge (its own and its share of the
            // receipt's), as its product's 60D line adds it.
            const double valor = v.valorCentavos();
            l.ValorTotal = m_dm.AjustaPreco60I ? std::max(valor, 0.01) : valor;
            if (!item.cancelado && v.tributada) {
                l.BaseICMS = valor;
                l.ValorICMS = std::max(0.01, item.aliqIcms * valor / 100);
            }
            // The items of a receipt come together: its number is read once.
            if (item.cupom != m_ultimoCupom) {
                m_numeroUltimoCupom = numeroGuardadoEm(item.cupom, [&item] {
                    return QStringLiteral("venda do PDV (VENDPDV) da máquina %1").arg(item.maquina);
                });
                m_ultimoCupom = item.cupom;
            }
            l.Cupom = m_numeroUltimoCupom;
            l.Item = item.item;
            static const TCodigo cancelado(QStringLiteral("CANC"));
            l.AliqICMS = item.cancelado ? cancelado : v.aliquota;
            m_dm.Tipo60I.Entrega(l);
        }
        m_dm.AdicionaRegistro75(v.codProd, kProduto);
    }

    // Register 60R, when the file carries the 60D lines: the month's 60D
    // lines of every printer folded per product (those gathered from the
    // sales and those kept in the SINTEGRA60D table alike), so that the two
    // registers agree; the product's rate is that of its last 60D line.
    void resumo60R() {
        if (!m_dm.Gera60D || !m_dm.Gera60R || m_dm.GeraSAPI) return;
        for (const TRegistro60D& d : m_dm.Tipo60D) {
            TRegistro60R modelo;
            modelo.CodProd = d.CodProd;
            modelo.MesAno = m_mesCodigo;
            TRegistro60R& l = *m_dm.Tipo60R.LocalizaOuAdiciona(modelo).first;
            l.Quantidade += d.Quantidade;
            l.ValorProduto += d.ValorTotal;
            l.BaseICMS += d.BaseICMS;
            l.AliqICMS = d.AliqICMS;
        }
    }

    // ---- Lines kept in the database: true when the printer's day (or
    // month) has them; they are copied the first time. ----

    bool copia60M(TCodigo serie, const QDate& dia, const QString& maquina, bool ecfGeral, int mapaResumo,
                  const std::optional<double>& vendaBruta) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.M, std::make_tuple(serie, dia));
        if (!linhas) return false;
        if (!m_dm.Existe60M(linhas->front().NumSerie, linhas->front().DataEmissao))
            for (TRegistro60M l : *linhas) {
                l.maquina = maquina;
                l.ECFGeral = ecfGeral;
                l.MapaResumo = mapaResumo;
                // The Z-reduction's gross sale, else the one kept with the line.
                if (vendaBruta) l.VendaBrutaReducao = vendaBruta;
                m_dm.Tipo60M.Adiciona(std::move(l));
            }
        return true;
    }

    // The grand total and counter of each printer's previous Z-reduction:
    // the latest before the day with a grand total, typed in the Z-reduction
    // window (ECFGERAL) or read from the printer (REDUCAOZ_C); on the same
    // day the window's. A day with the Z-reduction's grand total is checked
    // against it; a day without continues from it.
    void totaisAnteriores() {
        QDate ultimoDia;
        for (const TRegistro60M& l : m_dm.Tipo60M)
            if (!ultimoDia.isValid() || l.DataEmissao > ultimoDia) ultimoDia = l.DataEmissao;
        if (!ultimoDia.isValid()) return;

        // Every grand total before the last day, by printer number (window)
        // and by serial (printer), in day order: read once.
        struct Reducao {
            QDate dia;
            double total = 0;
            qint64 contador = 0;   // 0 when it is no number
        };
        using Totais = QHash<QString, std::vector<Reducao>>;
        auto le = [&](firebird::TConsultaLeitor q, bool comFilial) {
            q.Liga(0, ultimoDia);
            if (comFilial) q.Liga(1, m_dm.CodEmpresa());
            q.Executa();
            Totais totais;
            while (q.Proxima()) {
                bool numero = false;
                const qint64 contador = Apara(q.Texto(3)).toLongLong(&numero);
                totais[chave(q.Texto(0))].push_back({q.Data(1), q.Numero(2), numero ? contador : 0});
            }
            return totais;
        };
        const Totais geral = le(m_dm.Leitor().Prepara(QStringLiteral(
                                    "SELECT PDV, DTULTRED, GRADTOTAL, NUMULTRED FROM ECFGERAL "
                                    "WHERE DTULTRED < ? AND GRADTOTAL > 0%1 ORDER BY PDV, DTULTRED")
                                                          .arg(m_ecfGeralPorFilial ? QStringLiteral(" AND CODEMPRESA = ?")
                                                                                   : QString())),
                                m_ecfGeralPorFilial);
        const Totais reducoes = le(m_dm.Leitor().Prepara(QStringLiteral(
                                       "SELECT NUMSERIE, DATAREDUCAO, TOTALIZADORGERAL, CONTADORREDUCOES FROM REDUCAOZ_C "
                                       "WHERE DATAREDUCAO < ? AND TOTALIZADORGERAL > 0 ORDER BY NUMSERIE, DATAREDUCAO")),
                                   false);
        // The latest before the day.
        auto anterior = [](const Totais& totais, const QString& codigo, const QDate& dia) -> std::optional<Reducao> {
            const auto it = totais.constFind(chave(codigo));
            if (it == totais.constEnd()) return std::nullopt;
            const auto& dias = *it;
            auto depois = std::lower_bound(dias.begin(), dias.end(), dia,
                                           [](const Reducao& d, const QDate& x) { return d.dia < x; });
            if (depois == dias.begin()) return std::nullopt;
            return *--depois;
        };
        for (TRegistro60M& l : m_dm.Tipo60M) {
            const std::optional<Reducao> daJanela = anterior(geral, l.maquina, l.DataEmissao);
            const std::optional<Reducao> daImpressora = anterior(reducoes, l.NumSerie, l.DataEmissao);
            std::optional<Reducao> r;
            if (daJanela && (!daImpressora || daJanela->dia >= daImpressora->dia))
                r = daJanela;
            else if (daImpressora)
                r = daImpressora;
            if (!r) continue;
            l.TotalizadorGeralAnterior = r->total;
            l.DiaReducaoAnterior = r->dia;
            l.ReducaoZAnterior = r->contador;
        }
    }

    bool copia60A(TCodigo serie, const QDate& dia) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.A, std::make_tuple(serie, dia));
        if (!linhas) return false;
        if (!m_dm.Tipo60A.Existe(linhas->front()))
            // Two totalizers of one code ("F1" and "F2") are one line.
            for (TRegistro60A l : *linhas) {
                const double valor = l.ValorTotal;
                l.ValorTotal = 0;
                m_dm.Tipo60A.LocalizaOuAdiciona(std::move(l)).first->ValorTotal += valor;
            }
        return true;
    }

    bool copia60D(TCodigo serie, const QDate& dia, TCodigo codProd) {
        // Every item asks: its printer's day first, in the few days kept.
        if (!m_guardadas.diasD.contains(std::make_tuple(serie, dia))) return false;
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.D, std::make_tuple(serie, dia, codProd));
        if (!linhas) return false;
        if (!m_dm.Tipo60D.Existe(linhas->front()))
            for (const TRegistro60D& l : *linhas) {
                if (l.AliqICMS == QLatin1String("CANC")) continue;
                m_dm.Tipo60D.Adiciona(l);
                m_dm.AdicionaRegistro75(l.CodProd, kProduto);
            }
        return true;
    }

    bool copia60I(TCodigo serie, const QDate& dia) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.I, std::make_tuple(serie, dia));
        if (!linhas) return false;
        // Every item of the day asks; the day's lines are looked for once.
        if (!m_dias60IVistos.insert(std::make_pair(serie, dia)).second) return true;
        const TRegistro60I& primeira = linhas->front();
        // The sales of a printer's day with kept lines add none of their own,
        // so the day's lines can only be there from before the walk.
        const bool copiadas =
            m_60IAntes.count(std::make_tuple(primeira.DataEmissao, primeira.NumSerie, primeira.CodProd)) > 0;
        if (!copiadas)
            for (const TRegistro60I& l : *linhas) {
                m_dm.Tipo60I.Entrega(l);
                m_dm.AdicionaRegistro75(l.CodProd, kProduto);
            }
        return true;
    }

    bool copia60R(TCodigo serie) {
        const auto* linhas = TLinhasGuardadas::Linhas(m_guardadas.R, serie);
        if (!linhas) return false;
        const TRegistro60R* existente = m_dm.Tipo60R.Localiza(linhas->front());
        if (!existente || existente->MesAno != linhas->front().MesAno)
            for (const TRegistro60R& l : *linhas) {
                m_dm.Tipo60R.Adiciona(l);
                m_dm.AdicionaRegistro75(l.CodProd, kProduto);
            }
        return true;
    }

    // ---- Cancellations ----

    // The cancelled sales of a printer's row and day as the walk sums them
    // (quantity x unit price): the items of cancelled receipts, and apart
    // the cancelled items of receipts that stand.
    static constexpr int kItemCancelado = 0, kCupomCancelado = 1;
    struct TSomaCancelada {
        long double soma = 0, absoluta = 0;
        qint64 parcelas = 0;
    };
    struct TPdvCancelamento {
        QString serieGravada;   // as stored
        QString maquina;        // trimmed
    };

    struct TCancelamento {
        QDate dia;
        QString serieGravada;
        QString maquina;
        double valor = 0;
    };

    // The cancellations summed on the walk over the items, when their cents
    // are sure: the database adds the items up in an order of its own, so
    // every printer's day must round to the same cents however they are
    // added (false, and nothing given, otherwise).
    bool canceladosDoPasseio(std::vector<TCancelamento>& linhas) const {
        if (!m_canceladosSomados) return false;
        std::map<std::pair<QDate, QString>, TSomaCancelada> porDia;   // as the 60A lines take them
        try {
            for (const auto& [chave, s] : m_cancelados) {
                const TPdvCancelamento& p = m_pdvs[std::get<2>(chave)];
                TSomaCancelada& d = porDia[{std::get<1>(chave), DecodificaSerie(p.serieGravada, p.maquina)}];
                d.soma += s.soma;
                d.absoluta += s.absoluta;
                d.parcelas += s.parcelas;
            }
        } catch (const std::exception&) {
            return false;   // the statements below meet the faulty serial as before
        }
        for (const auto& [dia, s] : porDia)
            if (!MesmosCentavosEmQualquerOrdem(s.soma, s.absoluta, s.parcelas)) return false;
        for (const auto& [chave, s] : m_cancelados) {
            const TPdvCancelamento& p = m_pdvs[std::get<2>(chave)];
            linhas.push_back({std::get<1>(chave), p.serieGravada, p.maquina, static_cast<double>(s.soma)});
        }
        return true;
    }

    void cancelamentos() {
        std::vector<TCancelamento> linhas;
        auto le = [&](firebird::TConsultaLeitor q) {
            q.Executa();
            while (q.Proxima()) linhas.push_back({q.Data(0), q.Texto(1), Apara(q.Texto(2)), q.Numero(3)});
        };
        if (!m_chaves.comCancelamento) {
            // The cancellations typed in the Z-reduction window.
            const bool geralPorFilial = m_chaves.porFilial &&
                m_dm.ExisteCampo(m_dm.CnVeltrax(), QStringLiteral("ECFGERAL"), QStringLiteral("CODEMPRESA"));
            firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(QStringLiteral(
                "SELECT G.DTULTRED, P.NUMSERIE, P.MAQUINA, G.CANCELAMENTO FROM ECFGERAL G "
                "INNER JOIN PDVFISC P ON P.MAQUINA = SUBSTRING(G.PDV FROM 2 FOR 3)%1 "
                "WHERE G.DTULTRED BETWEEN ? AND ? AND G.CANCELAMENTO > 0%2")
                                      .arg(geralPorFilial ? QStringLiteral(" AND P.CODEMPRESA = G.CODEMPRESA") : QString(),
                                           m_chaves.porFilial ? QStringLiteral(" AND P.CODEMPRESA = ?") : QString()));
            q.Liga(0, m_dm.DataInicialData()).Liga(1, m_dm.DataFinalData());
            if (m_chaves.porFilial) q.Liga(2, m_dm.CodEmpresa());
            le(std::move(q));
        } else if (!canceladosDoPasseio(linhas)) {
            // Cancelled items of receipts that stand, then every item of
            // the cancelled receipts, summed by the database.
            for (const char* condicao : {"COALESCE(E.CANCELADO, 'N') <> 'S' AND V.CANCELADO = 'S'",
                                         "E.CANCELADO = 'S'"}) {
                firebird::TConsultaLeitor q = m_dm.Leitor().Prepara(QStringLiteral(
                    "SELECT E.DT_MOVIMENTO, P.NUMSERIE, P.MAQUINA, SUM(V.QUANTIDADE * V.VLRUNIT) "
                    "FROM ENCERRA E "
                    "INNER JOIN PDVFISC P ON P.CODEMPRESA = E.CODEMPRESA AND P.MAQUINA = SUBSTRING(E.MAQUINA FROM 2 FOR 3) "
                    "INNER JOIN VENDPDV V ON V.CODEMPRESA = E.CODEMPRESA AND V.PDV = E.PDV AND V.CUPOM = E.CUPOM "
                    "WHERE E.CODEMPRESA = ? AND E.DT_MOVIMENTO BETWEEN ? AND ? AND %1 "
                    "GROUP BY E.DT_MOVIMENTO, P.NUMSERIE, P.MAQUINA").arg(QLatin1String(condicao)));
                q.Liga(0, m_dm.CodEmpresa()).Liga(1, m_dm.DataInicialData()).Liga(2, m_dm.DataFinalData());
                le(std::move(q));
            }
        }

        m_dm.IniciaProgresso(QStringLiteral("Verificando Cancelamentos ECF"), static_cast<int>(linhas.size()));
        for (const TCancelamento& c : linhas) {
            m_dm.AvancaProgresso(QStringLiteral("Verificando Cancelamentos ECF"));
            const QString serie = DecodificaSerie(c.serieGravada, c.maquina);
            if (TLinhasGuardadas::Linhas(m_guardadas.A, std::make_tuple(TCodigo(serie), c.dia))) continue;
            if (m_mapaResumo && m_dm.MapaResumoReducaoZ(serie, c.dia)) continue;
            soma60A(c.dia, serie, QStringLiteral("CANC"), c.valor);
        }
        m_dm.FinalizaProgresso();
    }

    TDMSintegra& m_dm;
    TChavesECF m_chaves;
    QString m_mes;            // "mmyyyy" of the period's start (60R)
    TCodigo m_mesCodigo;
    bool m_mapaResumo = false;
    bool m_ecfGeralPorFilial = false;   // ECFGERAL has CODEMPRESA
    TLinhasGuardadas m_guardadas;
    QDate m_dia60D;  // the printer's day of the last 60D line looked for
    TCodigo m_serie60D;
    std::set<std::pair<TCodigo, QDate>> m_dias60IVistos;   // printer and day whose saved 60I lines were looked for
    std::set<std::tuple<QDate, TCodigo, TCodigo>> m_60IAntes;   // day, printer and product of the 60I lines there before the walk
    // By printer number (without trailing blanks) and day.
    QHash<std::pair<QString, QDate>, TCuponsDia> m_cupons;
    QHash<std::pair<QString, QDate>, TGeralDia> m_geral;
    int m_cuponsDoPeriodo = 0;   // closings of the period (the progress' total)
    int m_avancos = 0;
    std::vector<TItemECF> m_cupom;   // the items of the receipt being read
    std::unordered_map<TCodigo, TCodigo> m_series;  // serial numbers in code, decoded, by the serial as stored
    // Rate codes by the numbers of the product's kind and zero-rate kind, and the rate.
    std::map<std::tuple<std::uint32_t, std::uint32_t, double>, std::pair<TCodigo, bool>> m_aliquotas;
    QString m_ultimoCupom;  // the receipt of the last 60I line made, and its number
    qint64 m_numeroUltimoCupom = 0;
    // What sorting a day and processing a receipt use, kept between calls.
    struct TOrdemItem {
        TChaveCurta pdv, cupom;
        qint64 item = 0;
        std::size_t indice = 0;
        auto operator<=>(const TOrdemItem&) const = default;
    };
    std::vector<TOrdemItem> m_ordemDia;
    std::vector<std::pair<const TItemECF*, double>> m_totais;
    std::vector<std::size_t> m_cupomDoItem;
    std::vector<TParteCupom> m_partes;
    // The cancelled sales summed on the walk (with a branch on the
    // printers' closings), by kind, day and printer row.
    bool m_canceladosSomados = false;
    std::vector<TPdvCancelamento> m_pdvs;
    std::map<std::tuple<int, QDate, std::size_t>, TSomaCancelada> m_cancelados;
};

}  // namespace

void TDMSintegra::GeraRegistros60() {
    MostraStatus(0, QStringLiteral("Verificando ECF"));
    TColetaECF(*this).Executa();
}
