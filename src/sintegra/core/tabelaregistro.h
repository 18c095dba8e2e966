#pragma once
// In-memory table of one SINTEGRA register: the rows in the order they were
// added, walked in the order of the register's sort key (ascending, field by
// field; rows with equal keys in the order they were added), with a hash
// index on the locate key for the accumulators that fold several documents
// into one row.
//
// The sort order is a vector of pointers to the rows, kept sorted lazily:
// rows added in key order (as most stages add them) just extend it; rows
// added out of order are sorted and merged in the next time the table is
// walked. The locate index is built the first time something locates in
// the table and kept from then on; a table that is only appended to and
// walked never builds it.
//
// The keys are tuples made by two functions of the row type, given as
// template arguments:
//
//   struct TLinha {
//       QString Data, Numero;  double Valor = 0;
//       static auto Ordem(const TLinha& l) { return std::make_tuple(l.Data, l.Numero); }
//   };
//   TTabelaRegistro<TLinha, &TLinha::Ordem> tabela;
//   auto [linha, nova] = tabela.LocalizaOuAdiciona(modelo);
//   for (TLinha& l : tabela) ...                       // sort order
//   for (TLinha& l : tabela.Faixa(std::make_tuple(data))) ...  // rows whose key starts so
//
// A table without a sort key uses an empty tuple: every row compares equal
// and the rows are walked in the order they were added.
//
// Rows never move in memory until the table is emptied, so references and
// pointers to them stay valid. Fields that are not part of a key may be
// changed in place; a change that may touch a key field goes through Edita,
// which puts the row back in its place in both indexes.

#include "sintegra/core/codigo.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tabela_registro {

template <std::size_t N, class A, class B>
bool menorNosPrimeiros(const A& a, const B& b) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::tie(std::get<I>(a)...) < std::tie(std::get<I>(b)...);
    }(std::make_index_sequence<N>{});
}

// Hash of a locate key: the fields' hashes combined.
inline std::size_t hashCampo(const QString& v) { return qHash(v); }
inline std::size_t hashCampo(const QDate& v) { return std::hash<qint64>{}(v.toJulianDay()); }
template <class T>
std::size_t hashCampo(const T& v) {
    return std::hash<T>{}(v);
}

struct HashChave {
    template <class... A>
    std::size_t operator()(const std::tuple<A...>& chave) const {
        std::size_t h = 0;
        std::apply([&h](const auto&... campo) { ((h = h * 1000003u ^ hashCampo(campo)), ...); }, chave);
        return h;
    }
};

// Whether a key is small plain data (a code, a date, a number; eight bytes
// at most): such a key is kept in the index beside its row, so that
// comparing it reads no row.
template <class K>
struct ChaveCompacta : std::false_type {};
template <class... A>
struct ChaveCompacta<std::tuple<A...>>
    : std::bool_constant<(std::is_trivially_copyable_v<A> && ...) && sizeof(std::tuple<A...>) <= 8> {};

// The rows of a table by their locate key (FuncaoChave of the row), in
// open addressing: a slot holds the row and a part of its key's hash (and
// a small plain key itself), so a lookup reads one or two cache lines, a
// key with texts is not kept twice (it is compared by making it from the
// row) and an insertion allocates nothing until the array grows (at half
// full). A key maps to one row: inserting a key already there keeps the
// row it has.
template <class R, auto FuncaoChave>
class TIndice {
public:
    using Chave = decltype(FuncaoChave(std::declval<const R&>()));

    // The slots are at most three quarters full.
    void Reserva(std::size_t n) {
        if (4 * n > 3 * m_casas.size()) redimensiona(n + n / 3 + 1);
    }
    void Limpa() {
        m_casas.clear();
        m_casas.shrink_to_fit();
        m_quantidade = 0;
        m_bits = 0;
    }
    std::size_t Quantidade() const { return m_quantidade; }

    R* Acha(const Chave& chave) const {
        if (m_casas.empty()) return nullptr;
        const std::size_t h = HashChave{}(chave);
        for (std::size_t i = inicio(h);; i = proxima(i)) {
            const Casa& c = m_casas[i];
            if (!c.linha) return nullptr;
            if (c.hash == parte(h) && igual(c, chave)) return c.linha;
        }
    }

    // Inserts the row under its key; false (and the row there kept) when
    // the key is already there.
    bool Insere(R* linha) { return Insere(FuncaoChave(*linha), linha); }
    // The same, with the row's key already made.
    bool Insere(const Chave& chave, R* linha) {
        if (4 * (m_quantidade + 1) > 3 * m_casas.size()) redimensiona(std::max<std::size_t>(16, 2 * m_casas.size()));
        const std::size_t h = HashChave{}(chave);
        std::size_t i = inicio(h);
        for (; m_casas[i].linha; i = proxima(i))
            if (m_casas[i].hash == parte(h) && igual(m_casas[i], chave)) return false;
        m_casas[i].linha = linha;
        m_casas[i].hash = parte(h);
        if constexpr (kCompacta) m_casas[i].chave = chave;
        ++m_quantidade;
        return true;
    }

    // Takes the key out when it maps to that row.
    void Remove(const Chave& chave, const R* linha) {
        if (m_casas.empty()) return;
        const std::size_t h = HashChave{}(chave);
        std::size_t i = inicio(h);
        for (; m_casas[i].linha != linha; i = proxima(i))
            if (!m_casas[i].linha) return;
        // Backward shift: each following row of the run that may move into
        // the hole does, so no lookup stops early at it.
        for (std::size_t j = proxima(i); m_casas[j].linha; j = proxima(j)) {
            const std::size_t k = inicio(hashDe(m_casas[j]));
            const bool fora = i <= j ? (k <= i || k > j) : (k <= i && k > j);
            if (fora) {
                m_casas[i] = m_casas[j];
                i = j;
            }
        }
        m_casas[i] = Casa{};
        --m_quantidade;
    }

private:
    static constexpr bool kCompacta = ChaveCompacta<Chave>::value;
    struct Vazia {};
    struct Casa {
        R* linha = nullptr;   // none: an empty slot
        std::uint32_t hash = 0;
        [[no_unique_address]] std::conditional_t<kCompacta, Chave, Vazia> chave{};
    };

    static bool igual(const Casa& c, const Chave& chave) {
        if constexpr (kCompacta)
            return c.chave == chave;
        else
            return FuncaoChave(*c.linha) == chave;
    }
    static std::size_t hashDe(const Casa& c) {
        if constexpr (kCompacta)
            return HashChave{}(c.chave);
        else
            return HashChave{}(FuncaoChave(*c.linha));
    }

    static std::uint32_t parte(std::size_t h) { return static_cast<std::uint32_t>(h); }
    std::size_t inicio(std::size_t h) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(h) * 0x9E3779B97F4A7C15ull) >> (64 - m_bits));
    }
    std::size_t proxima(std::size_t i) const { return (i + 1) & (m_casas.size() - 1); }

    void redimensiona(std::size_t minimo) {
        unsigned bits = 4;
        while ((std::size_t{1} << bits) < minimo) ++bits;
        std::vector<Casa> antigas(std::size_t{1} << bits);
        antigas.swap(m_casas);
        m_bits = bits;
        for (const Casa& c : antigas) {
            if (!c.linha) continue;
            std::size_t i = inicio(hashDe(c));
            while (m_casas[i].linha) i = proxima(i);
            m_casas[i] = c;
        }
    }

    std::vector<Casa> m_casas;   // a power of two of slots, or none
    std::size_t m_quantidade = 0;
    unsigned m_bits = 0;
};

// Walks rows through a vector of pointers to them.
template <class It, class Linha>
class Iterador {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::remove_const_t<Linha>;
    using difference_type = std::ptrdiff_t;
    using pointer = Linha*;
    using reference = Linha&;

    Iterador() = default;
    explicit Iterador(It it) : m_it(it) {}
    Linha& operator*() const { return **m_it; }
    Linha* operator->() const { return *m_it; }
    Iterador& operator++() { ++m_it; return *this; }
    Iterador operator++(int) { Iterador c = *this; ++m_it; return c; }
    Iterador& operator--() { --m_it; return *this; }
    Iterador operator--(int) { Iterador c = *this; --m_it; return c; }
    Iterador& operator+=(difference_type n) { m_it += n; return *this; }
    Iterador& operator-=(difference_type n) { m_it -= n; return *this; }
    Iterador operator+(difference_type n) const { return Iterador(m_it + n); }
    friend Iterador operator+(difference_type n, const Iterador& i) { return i + n; }
    Iterador operator-(difference_type n) const { return Iterador(m_it - n); }
    difference_type operator-(const Iterador& o) const { return m_it - o.m_it; }
    Linha& operator[](difference_type n) const { return *m_it[n]; }
    bool operator==(const Iterador& o) const { return m_it == o.m_it; }
    auto operator<=>(const Iterador& o) const { return m_it <=> o.m_it; }

private:
    It m_it{};
};

template <class It>
struct Faixa {
    It inicio, fim;
    It begin() const { return inicio; }
    It end() const { return fim; }
    bool empty() const { return inicio == fim; }
    std::size_t size() const { return static_cast<std::size_t>(fim - inicio); }
};

}  // namespace tabela_registro

template <class R, auto FuncaoOrdem, auto FuncaoLocaliza = FuncaoOrdem>
class TTabelaRegistro {
public:
    using Linha = R;
    using ChaveOrdem = decltype(FuncaoOrdem(std::declval<const R&>()));
    using ChaveLocaliza = decltype(FuncaoLocaliza(std::declval<const R&>()));

private:
    using Ordem = std::vector<R*>;

public:
    using iterator = tabela_registro::Iterador<typename Ordem::const_iterator, R>;
    using const_iterator = tabela_registro::Iterador<typename Ordem::const_iterator, const R>;

    TTabelaRegistro() = default;
    TTabelaRegistro(const TTabelaRegistro&) = delete;
    TTabelaRegistro& operator=(const TTabelaRegistro&) = delete;

    // Deletes every row.
    void Limpa() {
        m_ordem.clear();
        m_ordem.shrink_to_fit();
        m_ordenadas = 0;
        m_refazer = false;
        m_ultimaChave = ChaveOrdem{};
        m_comUltimaChave = false;
        m_localiza.Limpa();
        m_comLocaliza = false;
        m_linhas.clear();
    }

    int Quantidade() const { return static_cast<int>(m_linhas.size()); }
    bool Vazia() const { return m_linhas.empty(); }

    // Appends a row, whatever rows the table already holds.
    R& Adiciona(R linha) {
        R* r = acrescenta(std::move(linha));
        if (m_comLocaliza) m_localiza.Insere(r);   // keeps the row already there
        return *r;
    }

    // The row with that locate key (the first added, when several have it).
    R* Localiza(const ChaveLocaliza& chave) { return indiceLocaliza().Acha(chave); }
    const R* Localiza(const ChaveLocaliza& chave) const { return indiceLocaliza().Acha(chave); }
    bool Existe(const ChaveLocaliza& chave) const { return Localiza(chave) != nullptr; }
    // The row whose locate key equals that of the model.
    R* Localiza(const R& modelo) { return Localiza(FuncaoLocaliza(modelo)); }
    bool Existe(const R& modelo) const { return Localiza(FuncaoLocaliza(modelo)) != nullptr; }

    // The row whose locate key equals that of the model; when there is none
    // the model itself is appended. The flag tells whether it was appended.
    std::pair<R*, bool> LocalizaOuAdiciona(R modelo) {
        ChaveLocaliza chave = FuncaoLocaliza(modelo);
        if (R* r = indiceLocaliza().Acha(chave)) return {r, false};
        R* r = acrescenta(std::move(modelo));
        m_localiza.Insere(chave, r);   // the key just computed, not made again
        return {r, true};
    }

    // Changes a row with a function that may alter its key fields, then puts
    // the row back in its place in both indexes.
    template <class F>
    void Edita(R& linha, F alteracao) {
        const ChaveOrdem ordemAntes = FuncaoOrdem(linha);
        const bool localiza = m_comLocaliza;
        ChaveLocaliza localizaAntes{};
        if (localiza) localizaAntes = FuncaoLocaliza(linha);
        alteracao(linha);
        if (!(FuncaoOrdem(linha) == ordemAntes)) m_refazer = true;
        if (localiza) {
            ChaveLocaliza localizaDepois = FuncaoLocaliza(linha);
            if (!(localizaDepois == localizaAntes)) {
                m_localiza.Remove(localizaAntes, &linha);
                m_localiza.Insere(localizaDepois, &linha);
            }
        }
    }

    // Rows in sort-key order.
    iterator begin() { return iterator(ordem().cbegin()); }
    iterator end() { return iterator(ordem().cend()); }
    const_iterator begin() const { return const_iterator(ordem().cbegin()); }
    const_iterator end() const { return const_iterator(ordem().cend()); }

    // The first row in sort-key order; none when the table is empty.
    R* Primeira() { return m_linhas.empty() ? nullptr : ordem().front(); }

    // Rows whose sort key starts with the given fields, in sort-key order.
    template <class... A>
    tabela_registro::Faixa<iterator> Faixa(const std::tuple<A...>& inicioDaChave) {
        auto [de, ate] = faixa(inicioDaChave);
        return {iterator(de), iterator(ate)};
    }
    template <class... A>
    tabela_registro::Faixa<const_iterator> Faixa(const std::tuple<A...>& inicioDaChave) const {
        auto [de, ate] = faixa(inicioDaChave);
        return {const_iterator(de), const_iterator(ate)};
    }

    // Rows in the order they were added.
    const std::deque<R>& OrdemInsercao() const { return m_linhas; }
    std::deque<R>& OrdemInsercao() { return m_linhas; }

    // Whether the locate index has been built (for tests of its cost).
    bool TemIndiceLocaliza() const { return m_comLocaliza; }

    // The rows in the order of another key (a second index), rows with equal
    // keys in sort-key order.
    template <auto OutraChave>
    std::vector<R*> OrdenadaPor() const {
        std::vector<R*> r(ordem().begin(), ordem().end());
        std::stable_sort(r.begin(), r.end(),
                         [](const R* a, const R* b) { return OutraChave(*a) < OutraChave(*b); });
        return r;
    }

private:
    static bool menor(const R* a, const R* b) { return FuncaoOrdem(*a) < FuncaoOrdem(*b); }

    // Stores the row and puts it in the sort order: a row whose key is not
    // below the last one in order keeps the order sorted. The key of that
    // last row is kept, so each row's key is made once here.
    R* acrescenta(R linha) {
        m_linhas.push_back(std::move(linha));
        R* r = &m_linhas.back();
        m_ordem.push_back(r);
        if (m_ordenadas + 1 == m_ordem.size() && !m_refazer) {
            ChaveOrdem chave = FuncaoOrdem(*r);
            if (m_ordenadas == 0 || !(chave < ultimaChave())) {
                m_ordenadas = m_ordem.size();   // still in order
                m_ultimaChave = std::move(chave);
                m_comUltimaChave = true;
            }
        }
        return r;
    }

    // The key of the last row in order (m_ordem[m_ordenadas - 1]).
    const ChaveOrdem& ultimaChave() {
        if (!m_comUltimaChave) {
            m_ultimaChave = FuncaoOrdem(*m_ordem[m_ordenadas - 1]);
            m_comUltimaChave = true;
        }
        return m_ultimaChave;
    }

    // Sorts the rows stably by key, making each row's key once rather than
    // twice per comparison; the codes in it compare by their ranks.
    static void ordena(typename Ordem::iterator de, typename Ordem::iterator ate) {
        if (ate - de < 2) return;
        if constexpr (kTemCodigo<ChaveOrdem>) {
            const TPostosCodigos postos = TPostosCodigos::Atuais();
            ordenaPor(de, ate, [&postos](const R& r) { return postos.Chave(FuncaoOrdem(r)); });
        } else {
            ordenaPor(de, ate, [](const R& r) { return FuncaoOrdem(r); });
        }
    }
    template <class F>
    static void ordenaPor(typename Ordem::iterator de, typename Ordem::iterator ate, F chave) {
        std::vector<std::pair<decltype(chave(std::declval<const R&>())), R*>> chaves;
        chaves.reserve(static_cast<std::size_t>(ate - de));
        for (auto it = de; it != ate; ++it) chaves.emplace_back(chave(**it), *it);
        std::stable_sort(chaves.begin(), chaves.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& c : chaves) *de++ = c.second;
    }

    // The sort order, brought up to date: the rows added out of order since
    // the last walk are sorted (stably) and merged behind the equal ones
    // already in place, which were added before them.
    const Ordem& ordem() const {
        if (m_refazer) {
            m_ordem.clear();
            for (const R& r : m_linhas) m_ordem.push_back(const_cast<R*>(&r));
            ordena(m_ordem.begin(), m_ordem.end());
            m_refazer = false;
            m_comUltimaChave = false;
        } else if (m_ordenadas < m_ordem.size()) {
            const auto meio = m_ordem.begin() + static_cast<std::ptrdiff_t>(m_ordenadas);
            ordena(meio, m_ordem.end());
            std::inplace_merge(m_ordem.begin(), meio, m_ordem.end(), &menor);
            m_comUltimaChave = false;
        }
        m_ordenadas = m_ordem.size();
        return m_ordem;
    }

    template <class... A>
    std::pair<typename Ordem::const_iterator, typename Ordem::const_iterator> faixa(
        const std::tuple<A...>& inicio) const {
        const Ordem& o = ordem();
        constexpr std::size_t n = sizeof...(A);
        const auto de = std::lower_bound(o.cbegin(), o.cend(), inicio, [](const R* r, const std::tuple<A...>& p) {
            return tabela_registro::menorNosPrimeiros<n>(FuncaoOrdem(*r), p);
        });
        const auto ate = std::upper_bound(de, o.cend(), inicio, [](const std::tuple<A...>& p, const R* r) {
            return tabela_registro::menorNosPrimeiros<n>(p, FuncaoOrdem(*r));
        });
        return {de, ate};
    }

    // The locate index, built from the rows on first use.
    const tabela_registro::TIndice<R, FuncaoLocaliza>& indiceLocaliza() const {
        if (!m_comLocaliza) {
            m_localiza.Reserva(m_linhas.size());
            for (const R& r : m_linhas) m_localiza.Insere(const_cast<R*>(&r));
            m_comLocaliza = true;
        }
        return m_localiza;
    }

    std::deque<R> m_linhas;
    mutable Ordem m_ordem;                 // pointers to the rows; sorted up to m_ordenadas
    mutable std::size_t m_ordenadas = 0;
    mutable bool m_refazer = false;        // a key was edited: sort everything again
    mutable ChaveOrdem m_ultimaChave{};    // the key of m_ordem[m_ordenadas - 1], when m_comUltimaChave
    mutable bool m_comUltimaChave = false;
    mutable tabela_registro::TIndice<R, FuncaoLocaliza> m_localiza;
    mutable bool m_comLocaliza = false;
};
