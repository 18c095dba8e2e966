#include "sintegra/core/codigo.h"

#include "base/erro.h"

#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// The texts in blocks that never move, so that a text is read without a
// lock: a number is handed out only once its text is in place.
constexpr unsigned kBitsBloco = 12;
constexpr std::uint32_t kPorBloco = 1u << kBitsBloco;
constexpr std::size_t kBlocos = 4096;   // some 16.7 million texts

struct TTabelaCodigos {
    std::mutex trava;
    QHash<QString, std::uint32_t> numeros;   // text -> number
    std::uint32_t proximo = 1;               // 0 is the empty text
    std::unique_ptr<std::atomic<QString*>[]> blocos{new std::atomic<QString*>[kBlocos]{}};

    ~TTabelaCodigos() {
        for (std::size_t b = 0; b < kBlocos; ++b) delete[] blocos[b].load(std::memory_order_relaxed);
    }
};

TTabelaCodigos& tabela() {
    static TTabelaCodigos t;
    return t;
}

}  // namespace

std::uint32_t TCodigo::numeroDe(const QString& texto) {
    if (texto.isEmpty()) return 0;
    TTabelaCodigos& t = tabela();
    const std::lock_guard<std::mutex> trava(t.trava);
    if (const auto it = t.numeros.constFind(texto); it != t.numeros.constEnd()) return it.value();
    const std::uint32_t numero = t.proximo;
    if (numero >> kBitsBloco >= kBlocos) throw Erro(QStringLiteral("A tabela de códigos do Sintegra está cheia."));
    std::atomic<QString*>& bloco = t.blocos[numero >> kBitsBloco];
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

const QString& TCodigo::Texto() const {
    static const QString vazio;
    if (m_numero == 0) return vazio;
    const QString* textos = tabela().blocos[m_numero >> kBitsBloco].load(std::memory_order_acquire);
    return textos[m_numero & (kPorBloco - 1)];
}
