#include "sintegra/core/codigo.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "platform/win1252.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace {

constexpr unsigned kBitsBloco = TCodigo::kBitsBloco;
constexpr std::uint32_t kPorBloco = TCodigo::kPorBloco;
constexpr std::size_t kBlocos = TCodigo::kBlocos;
static_assert(sizeof(TCodigo::TArquivo) == 16);
// The table's casas hold bytes and numbers side by side as a little-endian
// machine lays them out.
static_assert(std::endian::native == std::endian::little);

std::uint64_t hashDosBytes(const char* p, std::size_t n) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    std::uint64_t v = 0;
    std::memcpy(&v, p, n);
    h = (h ^ v) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

// Bytes kept for as long as the program runs, in pieces that never move.
class TArena {
public:
    // Room for n bytes (n > 0), at an address that is a multiple of
    // alinhamento (a power of two, at most that of new char[]).
    char* Reserva(std::size_t n, std::size_t alinhamento = 1) {
        if (n > kPedaco / 4) {
            m_grandes.emplace_back(new char[n]);
            return m_grandes.back().get();
        }
        std::size_t inicio = kPedaco - m_livre;
        inicio = (inicio + alinhamento - 1) & ~(alinhamento - 1);
        if (m_pedacos.empty() || inicio + n > kPedaco) {
            m_pedacos.emplace_back(new char[kPedaco]);
            inicio = 0;
        }
        m_livre = kPedaco - inicio - n;
        return m_pedacos.back().get() + inicio;
    }
    const char* Guarda(const char* bytes, std::size_t n) {
        if (n == 0) return "";
        char* p = Reserva(n);
        std::memcpy(p, bytes, n);
        return p;
    }

private:
    static constexpr std::size_t kPedaco = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_pedacos;
    std::vector<std::unique_ptr<char[]>> m_grandes;
    std::size_t m_livre = 0;
};

// Where new codes are made; the texts and what the file writes for them are
// in TCodigo's blocks. The codes are found by their UTF-8 bytes, in an open
// addressing table of casas of 16 bytes. A code of up to 11 bytes (most:
// products, CFOPs, series, numbers) is held whole in its casa, with its
// length and number, so that a look-up reads the casa and nothing else; a
// longer one holds the address of its record (the length of its bytes and
// the bytes), 24 bits of the hash and its number.
struct TTabelaCodigos {
    static constexpr std::size_t kNaCasa = 11;
    // a: the bytes 0-7 (short) or the record's address (long); b: the bytes
    // 8-10 (short) or 24 bits of the hash (long), then the length (short)
    // or 0 (long) in the next byte, and the number in the high half (0:
    // the casa is free).
    struct TCasa {
        std::uint64_t a = 0, b = 0;
        std::uint32_t Numero() const { return static_cast<std::uint32_t>(b >> 32); }
    };
    // What a look-up compares: a and the low half of b.
    struct TProcura {
        std::uint64_t a = 0;
        std::uint32_t b = 0;
        bool curto = true;
    };

    std::mutex trava;
    std::vector<TCasa> casas = std::vector<TCasa>(1024);
    std::size_t usados = 0;
    TArena bytes;
    // Texts whose UTF-8 form would not tell them apart (half of a pair of
    // surrogates, alone): kept by the text itself.
    QHash<QString, std::uint32_t> estranhos;
    std::uint32_t proximo = 1;   // 0 is the empty text

    // The order by text: numbers sorted, and each number's rank, for the
    // codes below postosAte.
    std::vector<std::uint32_t> ordenados{0};
    std::shared_ptr<const std::vector<std::uint32_t>> postos = std::make_shared<std::vector<std::uint32_t>>(1, 0);
    std::uint32_t postosAte = 1;

    static TProcura procura(QByteArrayView b, std::uint64_t h) {
        TProcura p;
        const std::size_t n = static_cast<std::size_t>(b.size());
        if (n <= kNaCasa) {
            unsigned char k[12] = {};
            std::memcpy(k, b.data(), n);
            k[11] = static_cast<unsigned char>(n);
            std::memcpy(&p.a, k, 8);
            std::memcpy(&p.b, k + 8, 4);
        } else {
            p.curto = false;
            p.b = static_cast<std::uint32_t>(h >> 40);  // the top 24 bits; the length byte 0
        }
        return p;
    }
    // The record of a long code: its length, then its bytes.
    static const char* registro(const TCasa& c) {
        return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(c.a));
    }
    static std::uint32_t tamanhoDo(const char* r) {
        std::uint32_t n;
        std::memcpy(&n, r, sizeof n);
        return n;
    }
    // The code's bytes, wherever they are kept.
    static QByteArrayView bytesDa(const TCasa& c) {
        const std::size_t n = (c.b >> 24) & 0xFF;
        if (n == 0) {
            const char* r = registro(c);
            return QByteArrayView(r + sizeof(std::uint32_t), tamanhoDo(r));
        }
        return QByteArrayView(reinterpret_cast<const char*>(&c), static_cast<qsizetype>(n));
    }

    std::uint32_t acha(QByteArrayView b, std::uint64_t h) const {
        const TProcura p = procura(b, h);
        const std::size_t mascara = casas.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(h) & mascara;; i = (i + 1) & mascara) {
            const TCasa& c = casas[i];
            if (c.Numero() == 0) return 0;
            if (static_cast<std::uint32_t>(c.b) != p.b) continue;
            if (p.curto) {
                if (c.a == p.a) return c.Numero();
                continue;
            }
            const char* r = registro(c);
            const std::uint32_t n = tamanhoDo(r);
            if (n == b.size() && std::memcmp(r + sizeof n, b.data(), n) == 0) return c.Numero();
        }
    }

    void poe(std::uint64_t h, const TCasa& nova) {
        const std::size_t mascara = casas.size() - 1;
        std::size_t i = static_cast<std::size_t>(h) & mascara;
        while (casas[i].Numero() != 0) i = (i + 1) & mascara;
        casas[i] = nova;
    }

    void cresce() {
        std::vector<TCasa> antigas(casas.size() * 2);
        antigas.swap(casas);
        for (const TCasa& c : antigas) {
            if (c.Numero() == 0) continue;
            const QByteArrayView b = bytesDa(c);
            poe(hashDosBytes(b.data(), static_cast<std::size_t>(b.size())), c);
        }
    }
};

TTabelaCodigos& tabela() {
    static TTabelaCodigos t;
    return t;
}

// The byte of a character the file writes as it is (printable, with a
// Windows-1252 byte of its own); -1 for any other.
int byteSimples(char16_t c) {
    if (c >= 0x20 && c < 0x7F) return c;
    if (c >= 0xA0 && c <= 0xFF) return c;
    if (c < 0xA0 || QChar::isSurrogate(c)) return -1;
    return platform::byteWin1252(c);
}

}  // namespace

// Stores a new code (under the table's lock): its text, its bytes for the
// look-ups and what the file writes for it.
static std::uint32_t novoCodigo(TTabelaCodigos& t, QByteArrayView utf8, std::uint64_t h, const QString& texto,
                                std::atomic<QString*>* blocosTexto, std::atomic<TCodigo::TArquivo*>* blocosArquivo,
                                bool porBytes) {
    const std::uint32_t numero = t.proximo;
    if (numero >> kBitsBloco >= kBlocos) throw Erro(QStringLiteral("A tabela de códigos do Sintegra está cheia."));
    QString* textos = blocosTexto[numero >> kBitsBloco].load(std::memory_order_relaxed);
    TCodigo::TArquivo* arquivos = blocosArquivo[numero >> kBitsBloco].load(std::memory_order_relaxed);
    if (!textos) {
        textos = new QString[kPorBloco];
        arquivos = new TCodigo::TArquivo[kPorBloco];
        blocosTexto[numero >> kBitsBloco].store(textos, std::memory_order_release);
        blocosArquivo[numero >> kBitsBloco].store(arquivos, std::memory_order_release);
    }
    // The text's characters, ended by a zero, are kept with the bytes: the
    // table's QString refers to them and allocates nothing, nor do its copies.
    const qsizetype n = texto.size();
    {
        auto* caracteres = reinterpret_cast<QChar*>(
            t.bytes.Reserva((static_cast<std::size_t>(n) + 1) * sizeof(QChar), alignof(QChar)));
        std::memcpy(caracteres, texto.constData(), static_cast<std::size_t>(n) * sizeof(QChar));
        caracteres[n] = QChar();
        textos[numero & (kPorBloco - 1)] = QString::fromRawData(caracteres, n);
    }
    // The casa the look-ups compare: the UTF-8 bytes in it, or in a record
    // of their own when longer.
    TTabelaCodigos::TCasa casa;
    const char* utf8Guardado = nullptr;
    if (porBytes) {
        const TTabelaCodigos::TProcura p = TTabelaCodigos::procura(utf8, h);
        casa.a = p.a;
        casa.b = std::uint64_t{numero} << 32 | p.b;
        if (!p.curto) {
            const auto tamanho = static_cast<std::uint32_t>(utf8.size());
            char* r = t.bytes.Reserva(sizeof tamanho + tamanho);
            std::memcpy(r, &tamanho, sizeof tamanho);
            std::memcpy(r + sizeof tamanho, utf8.data(), tamanho);
            casa.a = reinterpret_cast<std::uintptr_t>(r);
            utf8Guardado = r + sizeof tamanho;
        }
    }

    // What the file writes: one byte per character when all are simple.
    TCodigo::TArquivo& a = arquivos[numero & (kPorBloco - 1)];
    QByteArray win;
    win.reserve(n);
    for (qsizetype i = 0; i < n && a.simples; ++i) {
        const int b = byteSimples(texto.at(i).unicode());
        if (b < 0) a.simples = false;
        win.append(static_cast<char>(b));
    }
    qsizetype inicio = 0, fim = n;
    if (a.simples) {
        while (inicio < fim && win.at(inicio) == ' ') ++inicio;
        while (fim > inicio && win.at(fim - 1) == ' ') --fim;
        a.simples = inicio <= std::numeric_limits<std::uint16_t>::max();
    }
    if (a.simples) {
        for (qsizetype i = inicio; i < fim && a.algarismos; ++i) a.algarismos = win.at(i) >= '0' && win.at(i) <= '9';
        a.inicio = static_cast<std::uint16_t>(inicio);
        a.tamanho = static_cast<std::uint32_t>(fim - inicio);
        if (a.tamanho <= TCodigo::TArquivo::kNoRegistro) {
            std::memcpy(a.dentro, win.constData() + inicio, a.tamanho);
        } else {
            // A text of plain ASCII has those bytes among its UTF-8 ones.
            const bool ascii = utf8Guardado && utf8.size() == n &&
                               std::memcmp(utf8Guardado, win.constData(), static_cast<std::size_t>(n)) == 0;
            a.fora = ascii ? utf8Guardado + inicio
                           : t.bytes.Guarda(win.constData() + inicio, static_cast<std::size_t>(fim - inicio));
        }
    } else {
        a.algarismos = false;
    }

    if (porBytes) {
        if (4 * (t.usados + 1) > 3 * t.casas.size()) t.cresce();
        t.poe(h, casa);
        ++t.usados;
    } else {
        t.estranhos.insert(texto, numero);
    }
    ++t.proximo;
    return numero;
}

// The number of the text whose UTF-8 bytes are given; texto: the text
// itself when the caller has it (else it is made when the code is new).
std::uint32_t TCodigo::numeroDeBytes(QByteArrayView utf8, const QString* texto) {
    const std::size_t n = static_cast<std::size_t>(utf8.size());
    if (n == 0) return 0;
    const std::uint64_t h = hashDosBytes(utf8.data(), n);
    TTabelaCodigos& t = tabela();
    const std::lock_guard<std::mutex> trava(t.trava);
    std::uint32_t numero = t.acha(utf8, h);
    if (numero == 0) {
        if (texto) {
            numero = novoCodigo(t, utf8, h, *texto, s_blocos, s_arquivos, true);
        } else {
            const QString feito = QString::fromUtf8(utf8);
            // Bytes that are not valid UTF-8 read as the text they make:
            // the code is that text's, kept by its own bytes.
            bool proprio = true;
            for (const char c : utf8)
                if (static_cast<unsigned char>(c) >= 0x80) {
                    proprio = false;
                    break;
                }
            QByteArray canonico;
            if (!proprio) {
                canonico = feito.toUtf8();
                proprio = canonico == utf8;
            }
            if (proprio) {
                numero = novoCodigo(t, utf8, h, feito, s_blocos, s_arquivos, true);
            } else {
                const std::uint64_t hc = hashDosBytes(canonico.constData(), static_cast<std::size_t>(canonico.size()));
                numero = t.acha(canonico, hc);
                if (numero == 0) numero = novoCodigo(t, canonico, hc, feito, s_blocos, s_arquivos, true);
            }
        }
    }
    return numero;
}

std::uint32_t TCodigo::numeroDe(const QString& texto) {
    const qsizetype tamanho = texto.size();
    if (tamanho == 0) return 0;
    const char16_t* u = reinterpret_cast<const char16_t*>(texto.constData());
    constexpr qsizetype kNaPilha = 64;
    if (tamanho <= kNaPilha) {
        // Plain ASCII is one byte per UTF-16 unit.
        char bytes[kNaPilha];
        bool ascii = true;
        for (qsizetype i = 0; i < tamanho && ascii; ++i) {
            ascii = u[i] < 0x80;
            bytes[i] = static_cast<char>(u[i]);
        }
        if (ascii) return numeroDeBytes(QByteArrayView(bytes, tamanho), &texto);
    }
    // Half of a pair of surrogates, alone, has no UTF-8 form of its own.
    for (qsizetype i = 0; i < tamanho; ++i) {
        if (!QChar::isSurrogate(u[i])) continue;
        if (QChar::isHighSurrogate(u[i]) && i + 1 < tamanho && QChar::isLowSurrogate(u[i + 1])) {
            ++i;
            continue;
        }
        TTabelaCodigos& t = tabela();
        const std::lock_guard<std::mutex> trava(t.trava);
        if (const auto it = t.estranhos.constFind(texto); it != t.estranhos.constEnd()) return it.value();
        return novoCodigo(t, {}, 0, texto, s_blocos, s_arquivos, false);
    }
    return numeroDeBytes(texto.toUtf8(), &texto);
}

TCodigo TCodigo::DeUtf8(QByteArrayView bytes) {
    TCodigo c;
    c.m_numero = numeroDeBytes(bytes, nullptr);
    return c;
}

const TCodigo::TArquivo& TCodigo::Arquivo() const {
    static const TArquivo vazio;
    if (m_numero == 0) return vazio;
    return s_arquivos[m_numero >> kBitsBloco].load(std::memory_order_acquire)[m_numero & (kPorBloco - 1)];
}

bool TCodigo::EmBranco() const {
    if (m_numero == 0) return true;
    // A simple text's characters are all printable: blanks are all it trims.
    const TArquivo& a = Arquivo();
    if (a.simples) return a.tamanho == 0;
    return VistaAparada(Texto()).isEmpty();
}

TPostosCodigos TPostosCodigos::Atuais() {
    TTabelaCodigos& t = tabela();
    const std::lock_guard<std::mutex> trava(t.trava);
    if (t.postosAte < t.proximo) {
        const auto menor = [](std::uint32_t a, std::uint32_t b) {
            return QString::compare(TCodigo::textoDe(a), TCodigo::textoDe(b)) < 0;
        };
        const std::size_t antes = t.ordenados.size();
        for (std::uint32_t n = t.postosAte; n < t.proximo; ++n) t.ordenados.push_back(n);
        std::sort(t.ordenados.begin() + static_cast<std::ptrdiff_t>(antes), t.ordenados.end(), menor);
        std::inplace_merge(t.ordenados.begin(), t.ordenados.begin() + static_cast<std::ptrdiff_t>(antes),
                           t.ordenados.end(), menor);
        auto postos = std::make_shared<std::vector<std::uint32_t>>(t.proximo);
        for (std::size_t i = 0; i < t.ordenados.size(); ++i) (*postos)[t.ordenados[i]] = static_cast<std::uint32_t>(i);
        t.postos = std::move(postos);
        t.postosAte = t.proximo;
    }
    return TPostosCodigos(t.postos);
}

constinit std::atomic<QString*> TCodigo::s_blocos[TCodigo::kBlocos] = {};
constinit std::atomic<TCodigo::TArquivo*> TCodigo::s_arquivos[TCodigo::kBlocos] = {};

const QString& TCodigo::vazio() {
    static const QString v;
    return v;
}
