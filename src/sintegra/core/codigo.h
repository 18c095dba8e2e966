#pragma once
// A code kept in a register row (CNPJ, CFOP, CST, model, series, product,
// printer serial, rate code ...) in four bytes: the number of its text in
// one table of the distinct texts seen. Equal texts are one entry, so a row
// keeps no text of its own, and two codes are equal when their numbers are.
// A code reads as the QString it was made from and orders as QString
// orders; the empty text, null or not, is number 0 and reads as a null
// QString.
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

class TCodigo {
public:
    TCodigo() = default;
    TCodigo(const QString& texto) : m_numero(numeroDe(texto)) {}   // NOLINT(google-explicit-constructor)
    TCodigo(QLatin1StringView texto) : TCodigo(QString(texto)) {}   // NOLINT(google-explicit-constructor)
    TCodigo(const char* texto) : TCodigo(QString::fromUtf8(texto)) {}   // NOLINT(google-explicit-constructor)

    // The code of a text given as its UTF-8 bytes, as TCodigo(QString::fromUtf8(bytes)),
    // without making the text when a short code of plain ASCII was made before.
    static TCodigo DeUtf8(QByteArrayView bytes);

    const QString& Texto() const {
        if (m_numero == 0) return vazio();
        return s_blocos[m_numero >> kBitsBloco].load(std::memory_order_acquire)[m_numero & (kPorBloco - 1)];
    }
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
    static const QString& vazio();
    static std::atomic<QString*> s_blocos[kBlocos];
    static std::uint32_t numeroDe(const QString& texto);
    static std::uint32_t numeroDeUnidades(const char16_t* unidades, qsizetype tamanho, const QString* texto);
    static std::uint32_t numeroNaTabela(const QString& texto);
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
