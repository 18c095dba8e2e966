#include "sintegra/core/codigo.h"

#include "base/erro.h"

#include <QHash>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr unsigned kBitsBloco = TCodigo::kBitsBloco;
constexpr std::uint32_t kPorBloco = TCodigo::kPorBloco;
constexpr std::size_t kBlocos = TCodigo::kBlocos;

// Where new codes are made; the texts themselves are in TCodigo's blocks.
struct TTabelaCodigos {
    std::mutex trava;
    QHash<QString, std::uint32_t> numeros;   // text -> number
    std::uint32_t proximo = 1;               // 0 is the empty text
};

TTabelaCodigos& tabela() {
    static TTabelaCodigos t;
    return t;
}

// Each thread keeps the short texts it made last in a table of its own,
// the text beside its number, so that a code made again (the same product
// on every item) costs neither the lock nor a visit to the shared table.
// A slot holds one text; a new text in its place replaces it.
constexpr qsizetype kCurto = 12;   // characters kept in a slot
struct TRecente {
    std::uint32_t numero = 0;      // 0: empty slot
    std::uint32_t tamanho = 0;
    char16_t texto[kCurto];
};
constexpr std::size_t kBitsRecentes = 14;

TRecente& recente(const char16_t* texto, qsizetype tamanho) {
    thread_local std::unique_ptr<TRecente[]> recentes(new TRecente[std::size_t{1} << kBitsRecentes]);
    std::uint32_t h = 2166136261u;   // FNV-1a over the UTF-16 units
    for (qsizetype i = 0; i < tamanho; ++i) h = (h ^ texto[i]) * 16777619u;
    return recentes[(h ^ (h >> kBitsRecentes)) & ((std::size_t{1} << kBitsRecentes) - 1)];
}

}  // namespace

std::uint32_t TCodigo::numeroDe(const QString& texto) {
    const qsizetype tamanho = texto.size();
    if (tamanho == 0) return 0;
    if (tamanho > kCurto) return numeroNaTabela(texto);
    return numeroDeUnidades(reinterpret_cast<const char16_t*>(texto.constData()), tamanho, &texto);
}

// A short text's number through the thread's recent codes; texto: the
// text itself when the caller has it (else it is made on a miss).
std::uint32_t TCodigo::numeroDeUnidades(const char16_t* unidades, qsizetype tamanho, const QString* texto) {
    TRecente& r = recente(unidades, tamanho);
    if (r.numero != 0 && r.tamanho == static_cast<std::uint32_t>(tamanho) &&
        std::memcmp(r.texto, unidades, static_cast<std::size_t>(tamanho) * sizeof(char16_t)) == 0)
        return r.numero;
    const std::uint32_t numero =
        numeroNaTabela(texto ? *texto : QString(reinterpret_cast<const QChar*>(unidades), tamanho));
    r.numero = numero;
    r.tamanho = static_cast<std::uint32_t>(tamanho);
    std::memcpy(r.texto, unidades, static_cast<std::size_t>(tamanho) * sizeof(char16_t));
    return numero;
}

TCodigo TCodigo::DeUtf8(QByteArrayView bytes) {
    TCodigo c;
    const qsizetype tamanho = bytes.size();
    if (tamanho == 0) return c;
    if (tamanho <= kCurto) {
        // Plain ASCII is one UTF-16 unit per byte.
        char16_t unidades[kCurto];
        bool ascii = true;
        for (qsizetype i = 0; i < tamanho; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            ascii = ascii && b < 0x80;
            unidades[i] = b;
        }
        if (ascii) {
            c.m_numero = numeroDeUnidades(unidades, tamanho, nullptr);
            return c;
        }
    }
    c.m_numero = numeroDe(QString::fromUtf8(bytes));
    return c;
}

std::uint32_t TCodigo::numeroNaTabela(const QString& texto) {
    TTabelaCodigos& t = tabela();
    const std::lock_guard<std::mutex> trava(t.trava);
    if (const auto it = t.numeros.constFind(texto); it != t.numeros.constEnd()) return it.value();
    const std::uint32_t numero = t.proximo;
    if (numero >> kBitsBloco >= kBlocos) throw Erro(QStringLiteral("A tabela de códigos do Sintegra está cheia."));
    std::atomic<QString*>& bloco = s_blocos[numero >> kBitsBloco];
    QString* textos = bloco.load(std::memory_order_relaxed);
    if (!textos) {
        textos = new QString[kPorBloco];
        bloco.store(textos, std::memory_order_release);
    }
    textos[numero & (kPorBloco - 1)] = texto;
    t.numeros.insert(texto, numero);
    ++t.proximo;
    return numero;
}

constinit std::atomic<QString*> TCodigo::s_blocos[TCodigo::kBlocos] = {};

const QString& TCodigo::vazio() {
    static const QString v;
    return v;
}
