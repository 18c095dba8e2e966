#pragma once
// In-memory table of one SINTEGRA register: the rows kept in the order of the
// register's sort key (ascending, field by field), with an index on the
// locate key for the accumulators that fold several documents into one row.
// The locate index is built the first time something locates in the table
// and kept from then on; a table that is only appended to and walked never
// builds it.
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
// and the rows are walked in the order they were added. Rows with equal keys
// keep the order in which they were added.
//
// Rows never move in memory until the table is emptied, so references and
// pointers to them stay valid. Fields that are not part of a key may be
// changed in place; a change that may touch a key field goes through Edita,
// which puts the row back in its place in both indexes.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace tabela_registro {

// The first fields of a key, for the rows whose key starts with them.
template <class Tupla>
struct Prefixo {
    Tupla valores;
};

template <std::size_t N, class A, class B>
bool menorNosPrimeiros(const A& a, const B& b) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return std::tie(std::get<I>(a)...) < std::tie(std::get<I>(b)...);
    }(std::make_index_sequence<N>{});
}

struct ComparaChave {
    using is_transparent = void;
    template <class... A>
    bool operator()(const std::tuple<A...>& a, const std::tuple<A...>& b) const {
        return a < b;
    }
    template <class... A, class... B>
    bool operator()(const std::tuple<A...>& chave, const Prefixo<std::tuple<B...>>& p) const {
        return menorNosPrimeiros<sizeof...(B)>(chave, p.valores);
    }
    template <class... A, class... B>
    bool operator()(const Prefixo<std::tuple<B...>>& p, const std::tuple<A...>& chave) const {
        return menorNosPrimeiros<sizeof...(B)>(p.valores, chave);
    }
};

// Walks the rows of an index (the index holds pointers to the rows).
template <class It, class Linha>
class Iterador {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = std::remove_const_t<Linha>;
    using difference_type = std::ptrdiff_t;
    using pointer = Linha*;
    using reference = Linha&;

    Iterador() = default;
    explicit Iterador(It it) : m_it(it) {}
    Linha& operator*() const { return *m_it->second; }
    Linha* operator->() const { return m_it->second; }
    Iterador& operator++() { ++m_it; return *this; }
    Iterador operator++(int) { Iterador c = *this; ++m_it; return c; }
    Iterador& operator--() { --m_it; return *this; }
    Iterador operator--(int) { Iterador c = *this; --m_it; return c; }
    bool operator==(const Iterador& o) const { return m_it == o.m_it; }

private:
    It m_it{};
};

template <class It>
struct Faixa {
    It inicio, fim;
    It begin() const { return inicio; }
    It end() const { return fim; }
    bool empty() const { return inicio == fim; }
    std::size_t size() const { return static_cast<std::size_t>(std::distance(inicio, fim)); }
};

}  // namespace tabela_registro

template <class R, auto FuncaoOrdem, auto FuncaoLocaliza = FuncaoOrdem>
class TTabelaRegistro {
public:
    using Linha = R;
    using ChaveOrdem = decltype(FuncaoOrdem(std::declval<const R&>()));
    using ChaveLocaliza = decltype(FuncaoLocaliza(std::declval<const R&>()));

private:
    using IndiceOrdem = std::multimap<ChaveOrdem, R*, tabela_registro::ComparaChave>;

public:
    using iterator = tabela_registro::Iterador<typename IndiceOrdem::const_iterator, R>;
    using const_iterator = tabela_registro::Iterador<typename IndiceOrdem::const_iterator, const R>;

    TTabelaRegistro() = default;
    TTabelaRegistro(const TTabelaRegistro&) = delete;
    TTabelaRegistro& operator=(const TTabelaRegistro&) = delete;

    // Deletes every row.
    void Limpa() {
        m_ordem.clear();
        m_localiza.clear();
        m_comLocaliza = false;
        m_linhas.clear();
    }

    int Quantidade() const { return static_cast<int>(m_linhas.size()); }
    bool Vazia() const { return m_linhas.empty(); }

    // Appends a row, whatever rows the table already holds.
    R& Adiciona(R linha) {
        m_linhas.push_back(std::move(linha));
        R* r = &m_linhas.back();
        indexa(r);
        return *r;
    }

    // The row with that locate key (the first added, when several have it).
    R* Localiza(const ChaveLocaliza& chave) {
        const auto& indice = indiceLocaliza();
        auto it = indice.find(chave);
        return it == indice.end() ? nullptr : it->second;
    }
    const R* Localiza(const ChaveLocaliza& chave) const {
        const auto& indice = indiceLocaliza();
        auto it = indice.find(chave);
        return it == indice.end() ? nullptr : it->second;
    }
    bool Existe(const ChaveLocaliza& chave) const { return Localiza(chave) != nullptr; }
    // The row whose locate key equals that of the model.
    R* Localiza(const R& modelo) { return Localiza(FuncaoLocaliza(modelo)); }
    bool Existe(const R& modelo) const { return Localiza(FuncaoLocaliza(modelo)) != nullptr; }

    // The row whose locate key equals that of the model; when there is none
    // the model itself is appended. The flag tells whether it was appended.
    std::pair<R*, bool> LocalizaOuAdiciona(R modelo) {
        if (R* r = Localiza(FuncaoLocaliza(modelo))) return {r, false};
        return {&Adiciona(std::move(modelo)), true};
    }

    // Changes a row with a function that may alter its key fields, then puts
    // the row back in its place in both indexes.
    template <class F>
    void Edita(R& linha, F alteracao) {
        const ChaveOrdem ordemAntes = FuncaoOrdem(linha);
        const ChaveLocaliza localizaAntes = FuncaoLocaliza(linha);
        alteracao(linha);
        const ChaveOrdem ordemDepois = FuncaoOrdem(linha);
        if (!(ordemDepois == ordemAntes)) {
            auto [de, ate] = m_ordem.equal_range(ordemAntes);
            for (auto it = de; it != ate; ++it)
                if (it->second == &linha) {
                    m_ordem.erase(it);
                    break;
                }
            m_ordem.emplace(ordemDepois, &linha);
        }
        const ChaveLocaliza localizaDepois = FuncaoLocaliza(linha);
        if (m_comLocaliza && !(localizaDepois == localizaAntes)) {
            auto it = m_localiza.find(localizaAntes);
            if (it != m_localiza.end() && it->second == &linha) m_localiza.erase(it);
            m_localiza.emplace(localizaDepois, &linha);
        }
    }

    // Rows in sort-key order.
    iterator begin() { return iterator(m_ordem.cbegin()); }
    iterator end() { return iterator(m_ordem.cend()); }
    const_iterator begin() const { return const_iterator(m_ordem.cbegin()); }
    const_iterator end() const { return const_iterator(m_ordem.cend()); }

    // The first row in sort-key order; none when the table is empty.
    R* Primeira() { return m_ordem.empty() ? nullptr : m_ordem.begin()->second; }

    // Rows whose sort key starts with the given fields, in sort-key order.
    template <class... A>
    tabela_registro::Faixa<iterator> Faixa(const std::tuple<A...>& inicioDaChave) {
        auto [de, ate] = m_ordem.equal_range(tabela_registro::Prefixo<std::tuple<A...>>{inicioDaChave});
        return {iterator(de), iterator(ate)};
    }
    template <class... A>
    tabela_registro::Faixa<const_iterator> Faixa(const std::tuple<A...>& inicioDaChave) const {
        auto [de, ate] = m_ordem.equal_range(tabela_registro::Prefixo<std::tuple<A...>>{inicioDaChave});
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
        std::vector<R*> r;
        r.reserve(m_ordem.size());
        for (const auto& [chave, linha] : m_ordem) r.push_back(linha);
        std::stable_sort(r.begin(), r.end(),
                         [](const R* a, const R* b) { return OutraChave(*a) < OutraChave(*b); });
        return r;
    }

private:
    void indexa(R* r) {
        m_ordem.emplace(FuncaoOrdem(*r), r);
        if (m_comLocaliza) m_localiza.emplace(FuncaoLocaliza(*r), r);  // keeps the row already there
    }

    // The locate index, built from the rows on first use.
    const std::map<ChaveLocaliza, R*>& indiceLocaliza() const {
        if (!m_comLocaliza) {
            for (const R& r : m_linhas) m_localiza.emplace(FuncaoLocaliza(r), const_cast<R*>(&r));
            m_comLocaliza = true;
        }
        return m_localiza;
    }

    std::deque<R> m_linhas;
    IndiceOrdem m_ordem;
    mutable std::map<ChaveLocaliza, R*> m_localiza;
    mutable bool m_comLocaliza = false;
};
