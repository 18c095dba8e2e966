/*
 * Runs statements through Firebird's client API and decodes their rows out of a raw message
 * buffer. Prepara records where each column lies in that buffer, the Liga calls keep the values to
 * bind, Executa packs them into an input message and opens a cursor, and Proxima overwrites the
 * buffer with the next row. The getters decode the current row by column type and hand the types
 * they do not treat themselves to Valor. A query keeps a plain pointer to its reader's state and
 * runs in the reader's transaction, so the reader must outlive its queries.
 */
#include "data/leitorfirebird.h"

#include "base/diagnostico.h"
#include "base/erro.h"
#include "data/apifirebird.h"

#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace firebird {

using namespace Firebird;
using api::kCharsetOctets;
using api::kCharsetUtf8;
using api::kDiaJulianoZero;
using api::kDialeto;
using api::libera;
using api::TStatus;

// ---- The reader --------------------------------------------------------------

namespace {

// What one statement cost the engine, for the developer diagnostic below.
struct CustoComando {
    qint64 execucoes = 0;
    qint64 linhas = 0;
    qint64 paginas = 0;
};

}  // namespace

// Owns the attachment and the transaction that the reader's queries share, and ends them in its
// destructor, the transaction before the attachment it runs on.
struct TLeitor::Interno {
    IAttachment* conexao = nullptr;
    ITransaction* transacao = nullptr;
    qint64 execucoes = 0;

    // Developer diagnostic (pelvantori.sintegra at debug level): the pages
    // the engine fetched while each statement ran (prepare, open, fetch),
    // told per statement text when the reader ends. The engine counts pages
    // for the whole database, so the count is read on entering and leaving
    // each call; what other connections fetch between calls goes apart.
    const bool medePaginas = lcSintegra().isDebugEnabled();
    std::map<QByteArray, CustoComando> custos;
    CustoComando foraDoLeitor;
    // The page count at the last boundary between calls; -1 until the first measured call, so that
    // pages fetched before it are charged to nobody.
    qint64 marca = -1;

    // A call of a statement starts (what was fetched since the last call
    // ended is not the reader's) and ends (what it fetched is its cost).
    void entra() {
        // With the count at 1000 on entering, 1040 on leaving and 1055 on the next entry, the
        // statement is charged 40 pages and foraDoLeitor 15.
        const qint64 agora = api::informacao(conexao, isc_info_fetches);
        if (marca >= 0) foraDoLeitor.paginas += agora - marca;
        marca = agora;
    }
    // Must follow an entra, whose mark is the start of the interval charged here.
    void sai(CustoComando* custo) {
        const qint64 agora = api::informacao(conexao, isc_info_fetches);
        custo->paginas += agora - marca;
        marca = agora;
    }
    void relataCustos() const {
        // Copied out of the map, which is ordered by statement text, so that the costliest
        // statements can be listed first.
        std::vector<std::pair<QByteArray, CustoComando>> v(custos.begin(), custos.end());
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second.paginas > b.second.paginas; });
        // The total starts from the outside pages: 15 outside and statements of 40 and 5 give 60.
        qint64 total = foraDoLeitor.paginas;
        for (const auto& [sql, c] : v) total += c.paginas;
        qCDebug(lcSintegra).noquote() << "leitor: páginas buscadas por comando (total" << total << ", fora do leitor"
                                      << foraDoLeitor.paginas << ")";
        for (const auto& [sql, c] : v)
            qCDebug(lcSintegra).noquote() << "  páginas" << c.paginas << "execuções" << c.execucoes << "linhas"
                                          << c.linhas << ":" << QString::fromUtf8(sql).simplified();
    }

    ~Interno() {
        if (medePaginas) relataCustos();
        TStatus st;
        if (transacao) {
            // Nothing was written: ending the snapshot is all there is to do.
            transacao->commit(&st);
            // A successful commit already disposes of the interface; after a failed one the
            // reference is still held and has to be released here. The error itself is dropped, as
            // a destructor must not throw.
            if (st.falhou()) transacao->release();
            transacao = nullptr;
        }
        api::desanexa(conexao);
    }
};

TLeitor::TLeitor(const QSqlDatabase& conexao) : d(std::make_unique<Interno>()) {
    // Stored in d at once: if starting the transaction raises, d is already built and its
    // destructor detaches the connection.
    d->conexao = api::anexa(conexao);
    // Concurrency is Firebird's snapshot isolation: later commits by other connections stay
    // invisible to the statements of this reader.
    d->transacao = api::iniciaTransacao(d->conexao, {isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait});
}

// Defined here because unique_ptr needs the complete Interno to destroy it, and the header only
// declares it.
TLeitor::~TLeitor() = default;

qint64 TLeitor::Execucoes() const { return d->execucoes; }

// ---- A statement ---------------------------------------------------------------

namespace {

// How one placeholder is bound.
struct Parametro {
    // Tells which of the fields below holds the value. It starts as Nulo, which is why a
    // placeholder that was never bound goes out as null.
    enum Tipo { Nulo, Texto, Data, Inteiro, Real } tipo = Nulo;
    QByteArray texto;
    qint64 inteiro = 0;
    double real = 0;
    QDate data;
};

// Where a column lies in the row buffer.
struct Coluna {
    unsigned tipo = 0;        // without the nullable bit
    // Power of ten to apply to the stored integer: 12345 with scale -2 is 123.45.
    int escala = 0;
    // Size in bytes, not characters: a UTF-8 CHAR(3) occupies 12.
    unsigned tamanho = 0;
    unsigned charset = 0;
    unsigned deslocamento = 0;
    // Position of a two-byte indicator kept apart from the value; anything but zero there means
    // null.
    unsigned deslocamentoNulo = 0;
    QString nome;
};

}  // namespace

// State of one prepared statement. It owns comando, linhas and saida, while leitor and custo point
// into the reader and are not released here. The offsets in colunas hold only for a buffer laid
// out by saida, so the three must stay together.
struct TConsultaLeitor::Interno {
    TLeitor::Interno* leitor = nullptr;
    CustoComando* custo = nullptr;  // only when the reader measures pages
    IStatement* comando = nullptr;
    IResultSet* linhas = nullptr;
    IMessageMetadata* saida = nullptr;
    std::vector<Parametro> parametros;
    std::vector<Coluna> colunas;
    std::vector<unsigned char> buffer;
    bool temLinha = false;
    mutable std::vector<QByteArray> convertidas;   // Bytes of columns that are not kept as UTF-8 text

    ~Interno() {
        // The cursor goes first, since it belongs to the statement released below.
        fecha();
        libera(saida);
        libera(comando);
    }

    // May be called at any time, also with no rows open. Clearing temLinha first makes the getters
    // refuse the stale buffer. As with the commit, a successful close disposes of the cursor and
    // only a failed one leaves a reference to release; the failure is not raised, because the
    // destructor passes here too.
    void fecha() {
        temLinha = false;
        if (!linhas) return;
        TStatus st;
        linhas->close(&st);
        if (st.falhou()) linhas->release();
        linhas = nullptr;
    }

    // Does no checking of its own: the getters call coluna first, which validates the position and
    // the current row.
    const unsigned char* dados(int c) const { return buffer.data() + colunas[static_cast<size_t>(c)].deslocamento; }

    // The column asked, checked: every value read passes here, so the
    // errors are raised out of line.
    const Coluna& coluna(int c) const {
        if (c < 0 || c >= static_cast<int>(colunas.size()) || !temLinha) [[unlikely]]
            colunaInvalida(c);
        return colunas[static_cast<size_t>(c)];
    }
    [[noreturn, gnu::noinline, gnu::cold]] void colunaInvalida(int c) const {
        // The position is tested again to choose the message, so a wrong column is reported as
        // such even when there is no current row either.
        if (c < 0 || c >= static_cast<int>(colunas.size()))
            throw Erro(QStringLiteral("Coluna %1 inexistente na consulta.").arg(c));
        throw Erro(QStringLiteral("Leitura de coluna sem linha corrente."));
    }

    bool nulo(int c) const { return nulo(coluna(c)); }
    // For callers that already hold a checked column, sparing a second check for each value read.
    bool nulo(const Coluna& col) const {
        return *reinterpret_cast<const short*>(buffer.data() + col.deslocamentoNulo) != 0;
    }
};

TConsultaLeitor::TConsultaLeitor(std::unique_ptr<Interno> interno) : d(std::move(interno)) {}
TConsultaLeitor::TConsultaLeitor(TConsultaLeitor&&) noexcept = default;
TConsultaLeitor& TConsultaLeitor::operator=(TConsultaLeitor&&) noexcept = default;
TConsultaLeitor::~TConsultaLeitor() = default;

// Prepares the statement once and learns its layout, so that the query returned can be bound and
// run repeatedly. Whatever is obtained goes straight into c, whose destructor releases it if a
// later step raises.
TConsultaLeitor TLeitor::Prepara(const QString& sql) {
    auto c = std::make_unique<TConsultaLeitor::Interno>();
    c->leitor = d.get();
    TStatus st;
    const QByteArray texto = sql.toUtf8();
    if (d->medePaginas) {
        // Keyed by the text, so preparing the same statement twice adds up in one entry. The
        // pointer can be kept because a std::map does not move its elements when others are
        // inserted.
        c->custo = &d->custos[texto];
        d->entra();
    }
    c->comando = d->conexao->prepare(&st, d->transacao, static_cast<unsigned>(texto.size()), texto.constData(),
                                     kDialeto, IStatement::PREPARE_PREFETCH_METADATA);
    st.verifica();

    IMessageMetadata* entrada = c->comando->getInputMetadata(&st);
    st.verifica();
    // Only the number of placeholders is kept; their types are not needed, as Executa describes
    // the message from the values bound.
    const unsigned nParametros = entrada->getCount(&st);
    entrada->release();
    c->parametros.resize(nParametros);

    c->saida = c->comando->getOutputMetadata(&st);
    st.verifica();
    const unsigned n = c->saida->getCount(&st);
    c->colunas.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        Coluna& col = c->colunas[i];
        // Firebird marks a nullable column in the lowest bit of the type: a VARCHAR comes as 448
        // or 449. Clearing it lets the getters compare with the plain SQL_ constants.
        col.tipo = c->saida->getType(&st, i) & ~1u;
        col.escala = c->saida->getScale(&st, i);
        col.tamanho = c->saida->getLength(&st, i);
        col.charset = c->saida->getCharSet(&st, i);
        col.deslocamento = c->saida->getOffset(&st, i);
        col.deslocamentoNulo = c->saida->getNullOffset(&st, i);
        col.nome = QString::fromUtf8(c->saida->getAlias(&st, i));
    }
    // One buffer serves the whole run, each fetch writing over the previous row.
    c->buffer.assign(c->saida->getMessageLength(&st), 0);
    st.verifica();
    if (c->custo) d->sai(c->custo);
    return TConsultaLeitor(std::move(c));
}

namespace {

// Shared check of the Liga calls: with two placeholders, positions 0 and 1 pass and 2 raises.
Parametro& parametro(std::vector<Parametro>& p, int i) {
    if (i < 0 || i >= static_cast<int>(p.size()))
        throw Erro(QStringLiteral("Parâmetro %1 inexistente na consulta.").arg(i));
    return p[static_cast<size_t>(i)];
}

}  // namespace

TConsultaLeitor& TConsultaLeitor::Liga(int i, const QString& valor) {
    Parametro& p = parametro(d->parametros, i);
    // Only a null QString becomes a database null; an empty but non-null one is bound as an empty
    // text.
    if (valor.isNull()) {
        p = Parametro{};
        return *this;
    }
    p.tipo = Parametro::Texto;
    p.texto = valor.toUtf8();
    return *this;
}

TConsultaLeitor& TConsultaLeitor::Liga(int i, const QDate& valor) {
    Parametro& p = parametro(d->parametros, i);
    // Starts from a blank value, so an invalid date goes out as null and nothing of an earlier
    // binding remains.
    p = Parametro{};
    if (valor.isValid()) {
        p.tipo = Parametro::Data;
        p.data = valor;
    }
    return *this;
}

TConsultaLeitor& TConsultaLeitor::Liga(int i, qint64 valor) {
    Parametro& p = parametro(d->parametros, i);
    p = Parametro{};
    p.tipo = Parametro::Inteiro;
    p.inteiro = valor;
    return *this;
}

TConsultaLeitor& TConsultaLeitor::Liga(int i, double valor) {
    Parametro& p = parametro(d->parametros, i);
    p = Parametro{};
    p.tipo = Parametro::Real;
    p.real = valor;
    return *this;
}

TConsultaLeitor& TConsultaLeitor::LigaNulo(int i) {
    parametro(d->parametros, i) = Parametro{};
    return *this;
}

// Packs the bound values and opens the cursor without fetching; the first row comes with Proxima.
// The bindings are left untouched, so a second run needs only the values that change.
void TConsultaLeitor::Executa() {
    if (d->custo) d->leitor->entra();
    // Rows of the previous run are closed before the statement opens another cursor.
    d->fecha();
    TStatus st;
    // The input message is described by the values bound: the engine
    // converts each to the placeholder's own type.
    IMessageMetadata* entrada = nullptr;
    std::vector<unsigned char> mensagem;
    if (!d->parametros.empty()) {
        IMetadataBuilder* b = api::mestre()->getMetadataBuilder(&st, static_cast<unsigned>(d->parametros.size()));
        st.verifica();
        for (unsigned i = 0; i < d->parametros.size(); ++i) {
            const Parametro& p = d->parametros[i];
            switch (p.tipo) {
            case Parametro::Texto:
            case Parametro::Nulo:
                // The added 1 is the nullable bit, needed for the null indicator of the message to
                // count.
                b->setType(&st, i, SQL_VARYING + 1);
                // Length in UTF-8 bytes: "AÇO" takes 4. A null or empty text still declares 1, so
                // that the field is never of zero length.
                b->setLength(&st, i, static_cast<unsigned>(std::max<qsizetype>(p.texto.size(), 1)));
                b->setCharSet(&st, i, kCharsetUtf8);
                break;
            case Parametro::Data:
                b->setType(&st, i, SQL_TYPE_DATE + 1);
                b->setLength(&st, i, sizeof(ISC_DATE));
                break;
            case Parametro::Inteiro:
                b->setType(&st, i, SQL_INT64 + 1);
                b->setLength(&st, i, sizeof(ISC_INT64));
                b->setScale(&st, i, 0);
                break;
            case Parametro::Real:
                b->setType(&st, i, SQL_DOUBLE + 1);
                b->setLength(&st, i, sizeof(double));
                break;
            }
        }
        entrada = b->getMetadata(&st);
        b->release();
        st.verifica();
        // Size and offsets come from the finished metadata, which settles the alignment between
        // fields; they cannot be summed up by hand from the lengths.
        mensagem.assign(entrada->getMessageLength(&st), 0);
        for (unsigned i = 0; i < d->parametros.size(); ++i) {
            const Parametro& p = d->parametros[i];
            unsigned char* v = mensagem.data() + entrada->getOffset(&st, i);
            short* nulo = reinterpret_cast<short*>(mensagem.data() + entrada->getNullOffset(&st, i));
            *nulo = p.tipo == Parametro::Nulo ? -1 : 0;
            switch (p.tipo) {
            case Parametro::Nulo:
                break;
            case Parametro::Texto: {
                // A VARYING field is a two-byte length followed by the bytes, with no terminator:
                // "AÇO" goes as 4 and then its four bytes.
                const auto n = static_cast<unsigned short>(p.texto.size());
                std::memcpy(v, &n, sizeof n);
                std::memcpy(v + sizeof n, p.texto.constData(), n);
                break;
            }
            case Parametro::Data: {
                // Qt's Julian day moved to Firebird's day count; Data and DataHora add the same
                // constant back.
                const ISC_DATE dia = static_cast<ISC_DATE>(p.data.toJulianDay() - kDiaJulianoZero);
                std::memcpy(v, &dia, sizeof dia);
                break;
            }
            case Parametro::Inteiro:
                std::memcpy(v, &p.inteiro, sizeof p.inteiro);
                break;
            case Parametro::Real:
                std::memcpy(v, &p.real, sizeof p.real);
                break;
            }
        }
        st.verifica();
    }
    // Releases the input metadata on leaving the function, also when opening the cursor raises. It
    // stays null for a statement without placeholders.
    struct LiberaEntrada {
        IMessageMetadata* m;
        ~LiberaEntrada() {
            if (m) m->release();
        }
    } liberaEntrada{entrada};
    // Passing saida makes the rows arrive in the very layout whose offsets Prepara stored.
    d->linhas = d->comando->openCursor(&st, d->leitor->transacao, entrada, entrada ? mensagem.data() : nullptr,
                                       d->saida, 0);
    st.verifica();
    // Counted after the check, so a run that failed to open does not enter the figure.
    ++d->leitor->execucoes;
    if (d->custo) {
        ++d->custo->execucoes;
        d->leitor->sai(d->custo);
    }
}

// Once the rows have ended, or before any Executa, there is no cursor and the answer is simply
// false, so an extra call does no harm.
bool TConsultaLeitor::Proxima() {
    if (!d->linhas) return false;
    if (d->custo) d->leitor->entra();
    TStatus st;
    const int r = d->linhas->fetchNext(&st, d->buffer.data());
    st.verifica();
    d->temLinha = r == IStatus::RESULT_OK;
    // Reaching the end frees the cursor at once, without waiting for Fecha or the destructor; the
    // statement stays prepared.
    if (!d->temLinha) d->fecha();
    if (d->custo) {
        if (d->temLinha) ++d->custo->linhas;
        d->leitor->sai(d->custo);
    }
    return d->temLinha;
}

void TConsultaLeitor::Fecha() { d->fecha(); }

int TConsultaLeitor::Colunas() const { return static_cast<int>(d->colunas.size()); }

// Needs no current row, and an unknown position gives an empty name where the value getters would
// raise.
QString TConsultaLeitor::NomeColuna(int c) const {
    if (c < 0 || c >= Colunas()) return QString();
    return d->colunas[static_cast<size_t>(c)].nome;
}

bool TConsultaLeitor::Nulo(int c) const { return d->nulo(c); }

namespace {

// Copies instead of casting the pointer, which keeps the read valid whatever the alignment of p.
template <class T>
T le(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// An integer column with its scale, as Qt's driver gives it by default.
double comEscala(qint64 v, int escala) { return escala < 0 ? double(v) * std::pow(10.0, escala) : double(v); }

// Bytes without a character set are mapped one to one, so 0xE7 becomes U+00E7, where decoding them
// as UTF-8 could lose them.
QString textoDe(const unsigned char* p, unsigned tamanho, unsigned charset) {
    const char* s = reinterpret_cast<const char*>(p);
    return charset == kCharsetOctets ? QString::fromLatin1(s, tamanho) : QString::fromUtf8(s, tamanho);
}

}  // namespace

QString TConsultaLeitor::Texto(int c) const {
    const Coluna& col = d->coluna(c);
    if (d->nulo(col)) {
        // As Qt gives a null value as text: "0" for a number, empty otherwise.
        switch (col.tipo) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return QStringLiteral("0");
        default: return QString();
        }
    }
    const unsigned char* p = d->dados(c);
    switch (col.tipo) {
    case SQL_VARYING: {
        // The actual length precedes the text; the column's tamanho is just the maximum.
        const auto n = le<unsigned short>(p);
        return textoDe(p + sizeof(unsigned short), n, col.charset);
    }
    case SQL_TEXT: {
        // Over the UTF-8 attachment a CHAR(n) comes padded with blanks to
        // 4n bytes: cut it back to its declared width.
        QString s = textoDe(p, col.tamanho, col.charset);
        if (col.charset == kCharsetUtf8) {
            // For "AB" in a CHAR(3), tamanho is 12 and largura 3: the text arrives with ten blanks
            // and is cut to "AB ". The blank inside the declared width stays.
            const qsizetype largura = col.tamanho / 4;
            qsizetype fim = s.size();
            while (fim > largura && s[fim - 1] == QLatin1Char(' ')) --fim;
            s.truncate(fim);
        }
        return s;
    }
    default:
        // Valor comes back to Texto only for the two text types treated above, so this does not go
        // round in circles.
        return Valor(c).toString();
    }
}

QByteArrayView TConsultaLeitor::Bytes(int c) const {
    const Coluna& col = d->coluna(c);
    if (d->nulo(col)) return {};
    const char* p = reinterpret_cast<const char*>(d->dados(c));
    if (col.charset == kCharsetUtf8 && col.tipo == SQL_VARYING)
        return {p + sizeof(unsigned short), le<unsigned short>(reinterpret_cast<const unsigned char*>(p))};
    if (col.charset == kCharsetUtf8 && col.tipo == SQL_TEXT) {
        // As Texto: the blanks past the declared width (a quarter of the
        // bytes) cut, the width counted in UTF-16 units as a QString counts
        // (a character of four bytes is two).
        const qsizetype largura = col.tamanho / 4;
        // fim is a position in bytes, unidades the length the same text would have as a QString.
        qsizetype fim = col.tamanho, unidades = 0;
        for (qsizetype i = 0; i < fim; ++i) {
            const auto b = static_cast<unsigned char>(p[i]);
            // Continuation bytes (10xxxxxx) add nothing; a lead byte from 0xF0 starts a four-byte
            // character, a surrogate pair in UTF-16.
            if ((b & 0xC0) != 0x80) unidades += b >= 0xF0 ? 2 : 1;
        }
        // "ÇA" in a CHAR(3) is 3 bytes and 9 blanks, 11 units in all; dropping 8 blanks leaves 3
        // units in 4 bytes, the same "ÇA " that Texto gives.
        while (unidades > largura && fim > 0 && p[fim - 1] == ' ') {
            --fim;
            --unidades;
        }
        return {p, fim};
    }
    // The view needs bytes that outlive this call. Each column has its own slot, so converting one
    // leaves the view of another intact.
    if (d->convertidas.size() < d->colunas.size()) d->convertidas.resize(d->colunas.size());
    QByteArray& convertida = d->convertidas[static_cast<std::size_t>(c)];
    convertida = Texto(c).toUtf8();
    return convertida;
}

double TConsultaLeitor::Numero(int c) const {
    const Coluna& col = d->coluna(c);
    if (d->nulo(col)) return 0;
    const unsigned char* p = d->dados(c);
    switch (col.tipo) {
    case SQL_SHORT: return comEscala(le<short>(p), col.escala);
    case SQL_LONG: return comEscala(le<ISC_LONG>(p), col.escala);
    case SQL_INT64: return comEscala(le<ISC_INT64>(p), col.escala);
    case SQL_FLOAT: return le<float>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return le<double>(p);
    // Text, dates and the rest go through QVariant; a text that is no number gives 0.
    default: return Valor(c).toDouble();
    }
}

qint64 TConsultaLeitor::Inteiro(int c) const {
    const Coluna& col = d->coluna(c);
    if (d->nulo(col)) return 0;
    const unsigned char* p = d->dados(c);
    // Unscaled integers are returned directly, keeping all 64 bits, where a detour through double
    // would lose precision above 2^53.
    if (col.escala == 0) {
        switch (col.tipo) {
        case SQL_SHORT: return le<short>(p);
        case SQL_LONG: return le<ISC_LONG>(p);
        case SQL_INT64: return le<ISC_INT64>(p);
        default: break;
        }
    }
    return Valor(c).toLongLong();
}

QDate TConsultaLeitor::Data(int c) const {
    const Coluna& col = d->coluna(c);
    if (d->nulo(col)) return QDate();
    const unsigned char* p = d->dados(c);
    switch (col.tipo) {
    case SQL_TYPE_DATE: return QDate::fromJulianDay(le<ISC_DATE>(p) + kDiaJulianoZero);
    // The time of day is dropped.
    case SQL_TIMESTAMP: return QDate::fromJulianDay(le<ISC_TIMESTAMP>(p).timestamp_date + kDiaJulianoZero);
    default: return Valor(c).toDate();
    }
}

QDateTime TConsultaLeitor::DataHora(int c) const {
    const Coluna& col = d->coluna(c);
    if (d->nulo(col)) return QDateTime();
    if (col.tipo != SQL_TIMESTAMP) return Valor(c).toDateTime();
    const auto ts = le<ISC_TIMESTAMP>(d->dados(c));
    // Firebird counts time in ten-thousandths of a second: 10:30:00 is 378000000, which divided by
    // 10 gives the 37800000 milliseconds Qt expects.
    return QDateTime(QDate::fromJulianDay(ts.timestamp_date + kDiaJulianoZero),
                     QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.timestamp_time / 10)));
}

// The fallback of the other getters, and in turn a caller of them for the types they decode
// directly. A type can be added here safely only if the getter it calls does not send it back.
QVariant TConsultaLeitor::Valor(int c) const {
    const Coluna& col = d->coluna(c);
    if (d->nulo(col)) return QVariant();
    const unsigned char* p = d->dados(c);
    switch (col.tipo) {
    case SQL_VARYING:
    case SQL_TEXT: return Texto(c);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // Decimals become double, while whole numbers stay qint64.
        if (col.escala < 0) return Numero(c);
        return Inteiro(c);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Numero(c);
    case SQL_TYPE_DATE: return Data(c);
    case SQL_TIMESTAMP: return DataHora(c);
    case SQL_TYPE_TIME: return QTime::fromMSecsSinceStartOfDay(static_cast<int>(le<ISC_TIME>(p) / 10));
    case SQL_BOOLEAN: return *p != 0;
    // Reached through the other getters as well, so an untreated type raises instead of reading as
    // empty or zero. A null in such a column has already returned above.
    default:
        throw Erro(QStringLiteral("A coluna %1 tem um tipo que esta leitura não trata (%2).").arg(col.nome).arg(col.tipo));
    }
}

}  // namespace firebird
