#pragma once
// A code kept in a register row (CNPJ, CFOP, CST, model, series, product,
// printer serial, rate code ...) in four bytes: the number of its text in
// one table of the distinct texts seen. Equal texts are one entry, so a row
// keeps no text of its own, and two codes are equal when their numbers are.
// A code reads as the QString it was made from and orders as QString
// orders; the empty text, null or not, is number 0 and reads as a null
// QString.
//
// The table is kept by the texts' UTF-8 bytes: a code read from a row's
// bytes is found without making its text, and a text is made once, when its
// code is new. Each code keeps, beside its text, the Windows-1252 bytes the
// file writes for it (see Arquivo()), and the codes' order can be taken as
// integer ranks (TPostosCodigos) for sorting many rows.
//
// The table lives as long as the program and only grows: a database's
// distinct codes are some tens of thousands. Codes may be made and read
// from any thread.

#include <QByteArrayView>
#include <QHashFunctions>
#include <QLatin1StringView>
#include <QString>

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

class TCodigo {
public:
    TCodigo() = default;
    TCodigo(const QString& texto) : m_numero(numeroDe(texto)) {}   // NOLINT(google-explicit-constructor)
    TCodigo(QLatin1StringView texto) : TCodigo(QString(texto)) {}   // NOLINT(google-explicit-constructor)
    TCodigo(const char* texto) : TCodigo(QString::fromUtf8(texto)) {}   // NOLINT(google-explicit-constructor)

    // The code of a text given as its UTF-8 bytes, as TCodigo(QString::fromUtf8(bytes)),
    // without making the text when the code was made before.
    static TCodigo DeUtf8(QByteArrayView bytes);

    // What the file writes for the code, kept with it: when every character
    // is printable and has a Windows-1252 byte (Simples), the bytes without
    // the blanks at both ends and where they stood in the text.
    // (A text with more leading blanks than 16 bits count is not Simples.)
    // Bytes that fit in the record (most codes: products, CFOPs, series)
    // are kept in it, so that writing a code reads one place.
    struct TArquivo {
        static constexpr std::uint32_t kNoRegistro = 8;
        // The Windows-1252 bytes of the trimmed text.
        const char* Bytes() const { return tamanho <= kNoRegistro ? dentro : fora; }
        union {
            const char* fora = nullptr;  // elsewhere, when longer
            char dentro[kNoRegistro];
        };
        std::uint32_t tamanho = 0;     // how many
        std::uint16_t inicio = 0;      // characters before them (leading blanks)
        bool simples = true;           // every character written as it is
        bool algarismos = true;        // the trimmed text is digits only
    };
    const TArquivo& Arquivo() const;
    // Whether nothing is left of the text once the characters of code 32 or
    // less are off both ends (as Apara trims it), told from Arquivo() when
    // it can be.
    bool EmBranco() const;

    const QString& Texto() const { return textoDe(m_numero); }
    operator const QString&() const { return Texto(); }   // NOLINT(google-explicit-constructor)

    // What the rows ask of their codes, as QString answers it.
    bool isEmpty() const { return m_numero == 0; }
    void clear() { m_numero = 0; }
    QStringView left(qsizetype n) const { return QStringView(Texto()).left(n); }
    QStringView mid(qsizetype de, qsizetype n = -1) const { return QStringView(Texto()).mid(de, n); }
    QString trimmed() const { return Texto().trimmed(); }
    bool startsWith(QChar c) const { return Texto().startsWith(c); }

    std::uint32_t Numero() const { return m_numero; }

    friend bool operator==(TCodigo a, TCodigo b) { return a.m_numero == b.m_numero; }
    friend std::weak_ordering operator<=>(TCodigo a, TCodigo b) {
        if (a.m_numero == b.m_numero) return std::weak_ordering::equivalent;
        return ordem(QString::compare(a.Texto(), b.Texto()));
    }
    friend bool operator==(TCodigo a, const QString& b) { return a.Texto() == b; }
    friend std::weak_ordering operator<=>(TCodigo a, const QString& b) {
        return ordem(QString::compare(a.Texto(), b));
    }
    friend bool operator==(TCodigo a, QLatin1StringView b) { return a.Texto() == b; }
    friend bool operator==(TCodigo a, const char* b) { return a.Texto() == QString::fromUtf8(b); }
    friend QString operator+(TCodigo a, const QString& b) { return a.Texto() + b; }
    friend QString operator+(const QString& a, TCodigo b) { return a + b.Texto(); }
    friend QString operator+(QChar a, TCodigo b) { return a + b.Texto(); }

    // The table's texts in blocks that never move, so that a text is read
    // without a lock: a number is handed out only once its text is in place.
    static constexpr unsigned kBitsBloco = 12;
    static constexpr std::uint32_t kPorBloco = 1u << kBitsBloco;
    static constexpr std::size_t kBlocos = 4096;   // some 16.7 million texts

private:
    friend class TPostosCodigos;
    static const QString& vazio();
    static const QString& textoDe(std::uint32_t numero) {
        if (numero == 0) return vazio();
        return s_blocos[numero >> kBitsBloco].load(std::memory_order_acquire)[numero & (kPorBloco - 1)];
    }
    static std::atomic<QString*> s_blocos[kBlocos];
    static std::atomic<TArquivo*> s_arquivos[kBlocos];
    static std::uint32_t numeroDe(const QString& texto);
    static std::uint32_t numeroDeBytes(QByteArrayView utf8, const QString* texto);
    static std::weak_ordering ordem(int comparacao) {
        return comparacao < 0   ? std::weak_ordering::less
               : comparacao > 0 ? std::weak_ordering::greater
                                : std::weak_ordering::equivalent;
    }

    std::uint32_t m_numero = 0;
};

inline std::size_t qHash(TCodigo c, std::size_t semente = 0) noexcept { return qHash(c.Numero(), semente); }

template <>
struct std::hash<TCodigo> {
    std::size_t operator()(TCodigo c) const noexcept { return std::hash<std::uint32_t>{}(c.Numero()); }
};

// The order of the codes as integers: each code's rank among the texts the
// table holds, lower for the text QString orders first. Taken once before
// sorting many rows (TPostosCodigos::Atuais()), it covers every code made
// until then; rows whose keys compare by rank keep the order their texts give.
class TPostosCodigos {
public:
    // The ranks of every code made so far (the new ones since the last call
    // merged in by text).
    static TPostosCodigos Atuais();

    std::uint32_t operator()(TCodigo c) const { return (*m_postos)[c.Numero()]; }

    // A sort key with each code in it replaced by its rank.
    template <class... T>
    auto Chave(const std::tuple<T...>& chave) const {
        return std::apply([this](const auto&... v) { return std::make_tuple(posto(v)...); }, chave);
    }

private:
    explicit TPostosCodigos(std::shared_ptr<const std::vector<std::uint32_t>> postos) : m_postos(std::move(postos)) {}
    std::uint32_t posto(TCodigo c) const { return (*this)(c); }
    template <class T>
    const T& posto(const T& v) const {
        return v;
    }

    std::shared_ptr<const std::vector<std::uint32_t>> m_postos;   // by code number
};

// Whether a sort key holds a code (and is worth comparing by ranks).
template <class T>
inline constexpr bool kTemCodigo = false;
template <class... T>
inline constexpr bool kTemCodigo<std::tuple<T...>> = (std::is_same_v<T, TCodigo> || ...);
