#include "data/gravadorfirebird.h"

#include "base/erro.h"
#include "data/apifirebird.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace firebird {

using namespace Firebird;
using api::libera;
using api::TStatus;

// ---- The rows on their way -------------------------------------------------------

// The rows a writer was given wait, in blocks of bytes (a statement and its
// message buffer each), for the writer's thread, which runs them in the
// order given: building the rows and the engine's work on them go side by
// side.
struct Bloco {
    std::vector<unsigned char> bytes;
    size_t usados = 0;
};

constexpr size_t kTamanhoBloco = size_t(1) << 18;
constexpr size_t kBlocosNoMaximo = 8;

// Each message starts at a multiple of eight bytes, as a buffer of its own.
constexpr size_t alinhado(size_t n) { return (n + 7) & ~size_t(7); }

// ---- The writer ------------------------------------------------------------------

struct TGravador::Interno {
    IAttachment* conexao = nullptr;
    ITransaction* transacao = nullptr;
    qint64 execucoes = 0;

    // The writer's thread and the blocks: the one being filled here, those
    // waiting for the thread, those free to be filled again.
    std::thread linha;
    std::mutex mutex;
    std::condition_variable mudou;
    std::unique_ptr<Bloco> enchendo;
    std::deque<std::unique_ptr<Bloco>> cheios;
    std::vector<std::unique_ptr<Bloco>> livres;
    size_t blocos = 0;
    bool rodando = false;           // the thread is running a block
    bool fim = false;               // the thread stops when nothing is left
    bool descarta = false;          // rows left are dropped (the writer goes away)
    std::atomic<bool> falhou{false};
    QString erro;                   // the first failure, with its statement

    void desfaz() {
        if (!transacao) return;
        TStatus st;
        transacao->rollback(&st);
        if (st.falhou()) transacao->release();
        transacao = nullptr;
    }

    void executaBloco(const Bloco& b);
    void trabalha() {
        for (;;) {
            std::unique_ptr<Bloco> b;
            {
                std::unique_lock<std::mutex> trava(mutex);
                mudou.wait(trava, [this] { return !cheios.empty() || fim; });
                if (cheios.empty()) return;
                b = std::move(cheios.front());
                cheios.pop_front();
                rodando = true;
            }
            if (!falhou && !descarta) executaBloco(*b);
            b->usados = 0;
            std::lock_guard<std::mutex> trava(mutex);
            livres.push_back(std::move(b));
            rodando = false;
            mudou.notify_all();
        }
    }

    // The failure of a row that the thread ran, raised here.
    void verifica() {
        if (!falhou) return;
        std::lock_guard<std::mutex> trava(mutex);
        throw Erro(erro);
    }

    // Room for n bytes more in the block being filled.
    unsigned char* espaco(size_t n) {
        if (enchendo && enchendo->usados + n <= enchendo->bytes.size()) return reserva(n);
        std::unique_lock<std::mutex> trava(mutex);
        if (enchendo && enchendo->usados > 0) {
            cheios.push_back(std::move(enchendo));
            mudou.notify_all();
        }
        if (!linha.joinable()) linha = std::thread([this] { trabalha(); });
        if (livres.empty() && blocos < kBlocosNoMaximo) {
            ++blocos;
            livres.push_back(std::make_unique<Bloco>());
        }
        mudou.wait(trava, [this] { return !livres.empty(); });
        enchendo = std::move(livres.back());
        livres.pop_back();
        const size_t tamanho = std::max(n, kTamanhoBloco);
        if (enchendo->bytes.size() < tamanho) enchendo->bytes.resize(tamanho);
        return reserva(n);
    }
    unsigned char* reserva(size_t n) {
        unsigned char* p = enchendo->bytes.data() + enchendo->usados;
        enchendo->usados += n;
        return p;
    }

    // Waits until the thread has run every row given so far.
    void espera() {
        std::unique_lock<std::mutex> trava(mutex);
        if (enchendo && enchendo->usados > 0) {
            cheios.push_back(std::move(enchendo));
            mudou.notify_all();
        }
        mudou.wait(trava, [this] { return cheios.empty() && !rodando; });
    }

    // Stops the thread (after the rows given, or dropping them).
    void para(bool descartando) {
        if (!linha.joinable()) return;
        {
            std::lock_guard<std::mutex> trava(mutex);
            descarta = descartando;
            if (enchendo && enchendo->usados > 0) cheios.push_back(std::move(enchendo));
            fim = true;
            mudou.notify_all();
        }
        linha.join();
        // Ready for another thread, should rows come after a commit that
        // failed.
        fim = false;
        descarta = false;
    }
};

TGravador::TGravador(const QSqlDatabase& conexao) : d(std::make_unique<Interno>()) {
    d->conexao = api::anexa(conexao);
    d->transacao = api::iniciaTransacao(d->conexao, {isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait, isc_tpb_no_auto_undo});
}

TGravador::~TGravador() {
    d->para(true);
    d->desfaz();
    api::desanexa(d->conexao);
}

void TGravador::Confirma() {
    if (!d->transacao) throw Erro(QStringLiteral("Gravação já terminada."));
    d->espera();
    d->verifica();
    TStatus st;
    d->transacao->commitRetaining(&st);
    st.verifica();
}

void TGravador::Termina() {
    if (!d->transacao) throw Erro(QStringLiteral("Gravação já terminada."));
    d->para(false);
    d->verifica();
    TStatus st;
    d->transacao->commit(&st);
    st.verifica();
    d->transacao = nullptr;
    api::desanexa(d->conexao);
}

qint64 TGravador::Execucoes() const { return d->execucoes; }

// ---- A statement -------------------------------------------------------------------

namespace {

// Where a placeholder lies in the message buffer, and its type.
struct Parametro {
    unsigned tipo = 0;   // without the nullable bit
    bool anulavel = true;
    int escala = 0;
    unsigned tamanho = 0;
    unsigned deslocamento = 0;
    unsigned deslocamentoNulo = 0;
};

// A value that Qt's driver binds as NULL: a null QVariant, or a null text,
// bytes or date, or an invalid date-time or time.
bool nuloParaOQt(const QVariant& v) {
    if (v.isNull()) return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime: return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime: return !static_cast<const QTime*>(v.constData())->isValid();
    default: return false;
    }
}

template <class T>
void poe(unsigned char* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

// A number into an integer column with a scale: rounded half up.
qint64 escalado(const QVariant& v, int escala) {
    return static_cast<qint64>(std::floor(0.5 + v.toDouble() * std::pow(10.0, -escala)));
}

const QDate kDiaZero(1858, 11, 17);

ISC_TIME tempo(const QTime& t) { return static_cast<ISC_TIME>(QTime(0, 0).msecsTo(t) * 10); }

}  // namespace

struct TComandoGravador::Interno {
    TGravador::Interno* gravador = nullptr;
    IStatement* comando = nullptr;
    IMessageMetadata* entrada = nullptr;
    QString sql;
    std::vector<Parametro> parametros;
    std::vector<unsigned char> buffer;

    ~Interno() {
        // Rows of this statement may still wait for the writer's thread.
        if (gravador) gravador->espera();
        libera(entrada);
        libera(comando);
    }
};

TComandoGravador::TComandoGravador(std::unique_ptr<Interno> interno) : d(std::move(interno)) {}
TComandoGravador::TComandoGravador(TComandoGravador&&) noexcept = default;
TComandoGravador& TComandoGravador::operator=(TComandoGravador&&) noexcept = default;
TComandoGravador::~TComandoGravador() = default;

TComandoGravador TGravador::Prepara(const QString& sql) {
    if (!d->transacao) throw Erro(QStringLiteral("Gravação já terminada."));
    // The attachment is the thread's while it runs rows.
    d->espera();
    d->verifica();
    auto c = std::make_unique<TComandoGravador::Interno>();
    c->gravador = d.get();
    c->sql = sql;
    TStatus st;
    const QByteArray texto = sql.toUtf8();
    c->comando = d->conexao->prepare(&st, d->transacao, static_cast<unsigned>(texto.size()), texto.constData(),
                                     api::kDialeto, 0);
    st.verifica();
    c->entrada = c->comando->getInputMetadata(&st);
    st.verifica();
    const unsigned n = c->entrada->getCount(&st);
    c->parametros.resize(n);
    for (unsigned i = 0; i < n; ++i) {
        Parametro& p = c->parametros[i];
        p.tipo = c->entrada->getType(&st, i) & ~1u;
        p.anulavel = c->entrada->isNullable(&st, i);
        p.escala = c->entrada->getScale(&st, i);
        p.tamanho = c->entrada->getLength(&st, i);
        p.deslocamento = c->entrada->getOffset(&st, i);
        p.deslocamentoNulo = c->entrada->getNullOffset(&st, i);
    }
    c->buffer.assign(c->entrada->getMessageLength(&st), 0);
    st.verifica();
    for (const Parametro& p : c->parametros) poe<short>(c->buffer.data() + p.deslocamentoNulo, -1);
    return TComandoGravador(std::move(c));
}

int TComandoGravador::Parametros() const { return static_cast<int>(d->parametros.size()); }

TComandoGravador& TComandoGravador::Liga(int indice, const QVariant& v) {
    if (indice < 0 || indice >= Parametros())
        throw Erro(QStringLiteral("Parâmetro %1 inexistente no comando.").arg(indice));
    const Parametro& p = d->parametros[static_cast<size_t>(indice)];
    unsigned char* dado = d->buffer.data() + p.deslocamento;
    unsigned char* nulo = d->buffer.data() + p.deslocamentoNulo;
    if (p.anulavel && nuloParaOQt(v)) {
        poe<short>(nulo, -1);
        return *this;
    }
    poe<short>(nulo, 0);
    switch (p.tipo) {
    case SQL_INT64:
        poe<ISC_INT64>(dado, p.escala < 0 ? escalado(v, p.escala) : v.toLongLong());
        break;
    case SQL_LONG:
        poe<ISC_LONG>(dado, p.escala < 0 ? static_cast<ISC_LONG>(escalado(v, p.escala)) : static_cast<ISC_LONG>(v.toInt()));
        break;
    case SQL_SHORT:
        poe<short>(dado, p.escala < 0 ? static_cast<short>(escalado(v, p.escala)) : static_cast<short>(v.toInt()));
        break;
    case SQL_FLOAT: poe<float>(dado, static_cast<float>(v.toDouble())); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: poe<double>(dado, v.toDouble()); break;
    case SQL_TYPE_DATE: poe<ISC_DATE>(dado, static_cast<ISC_DATE>(kDiaZero.daysTo(v.toDate()))); break;
    case SQL_TYPE_TIME: poe<ISC_TIME>(dado, tempo(v.toTime())); break;
    case SQL_TIMESTAMP: {
        const QDateTime dt = v.toDateTime();
        poe<ISC_TIMESTAMP>(dado, ISC_TIMESTAMP{static_cast<ISC_DATE>(kDiaZero.daysTo(dt.date())), tempo(dt.time())});
        break;
    }
    case SQL_BOOLEAN: poe<unsigned char>(dado, v.toBool() ? 1 : 0); break;
    case SQL_TEXT:
    case SQL_VARYING: {
        const QByteArray texto = v.toString().toUtf8();
        if (static_cast<unsigned>(texto.size()) > p.tamanho)
            throw Erro(QStringLiteral("Texto longo demais para o parâmetro %1 de \"%2\": %3")
                           .arg(QString::number(indice), d->sql.left(80), v.toString()));
        if (p.tipo == SQL_VARYING) {
            poe<unsigned short>(dado, static_cast<unsigned short>(texto.size()));
            std::memcpy(dado + sizeof(unsigned short), texto.constData(), static_cast<size_t>(texto.size()));
        } else {
            std::memcpy(dado, texto.constData(), static_cast<size_t>(texto.size()));
            std::memset(dado + texto.size(), ' ', p.tamanho - static_cast<unsigned>(texto.size()));
        }
        break;
    }
    default:
        throw Erro(QStringLiteral("O parâmetro %1 de \"%2\" tem um tipo que esta gravação não trata (%3).")
                       .arg(QString::number(indice), d->sql.left(80), QString::number(p.tipo)));
    }
    return *this;
}

void TComandoGravador::Executa() {
    TGravador::Interno* g = d->gravador;
    if (!g->transacao) throw Erro(QStringLiteral("Gravação já terminada."));
    g->verifica();
    Interno* comando = d.get();
    unsigned char* p = g->espaco(sizeof comando + alinhado(d->buffer.size()));
    std::memcpy(p, &comando, sizeof comando);
    std::memcpy(p + sizeof comando, d->buffer.data(), d->buffer.size());
    ++g->execucoes;
}

// In the writer's thread: the rows of a block, in order, until one fails.
void TGravador::Interno::executaBloco(const Bloco& b) {
    TStatus st;
    size_t i = 0;
    while (i < b.usados) {
        TComandoGravador::Interno* c = nullptr;
        std::memcpy(&c, b.bytes.data() + i, sizeof c);
        i += sizeof c;
        c->comando->execute(&st, transacao, c->entrada, const_cast<unsigned char*>(b.bytes.data() + i), nullptr, nullptr);
        i += alinhado(c->buffer.size());
        if (st.falhou()) {
            QString mensagem;
            try {
                st.verifica();
            } catch (const Erro& e) {
                mensagem = e.mensagem();
            }
            std::lock_guard<std::mutex> trava(mutex);
            erro = QStringLiteral("Falha em \"%1\": %2").arg(c->sql, mensagem);
            falhou = true;
            return;
        }
    }
}

}  // namespace firebird
