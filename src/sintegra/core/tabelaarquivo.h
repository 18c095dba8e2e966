#pragma once
// A register table whose finished rows leave memory: the rows no stage
// will locate or change again are handed over (Entrega, EntregaTodas) and
// kept in a temporary file of the run (arquivolinhas.h) in runs of fixed-size
// records, each run sorted by the table's key; only the rows still being
// worked on stay in memory, in a TTabelaRegistro that locates them as
// before. The walk merges the runs and the rows in memory, reading each
// run back in small pieces, so the whole table is never in memory.
//
// The walk gives what a stable sort of every row by the key gives, with
// the rows handed over counted before the rows still in memory: rows with
// equal keys come in the order they were handed over, and after them the
// rows in memory in the order they were added. A stage that both keeps and
// hands over rows of one table keeps them apart by key (the invoice items'
// charge lines, located until the end, never share a key with the product
// lines handed over as they come).
//
// The rows must be plain data (codes, dates, numbers): they are written as
// their bytes, valid for the life of the run (a code is its number in the
// run's table of texts). A walk reads the rows it gives into its own pieces:
// a row given by the walk is valid until the walk moves on, and is not
// changed through it.

#include "sintegra/core/arquivolinhas.h"
#include "sintegra/core/tabelaregistro.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class R, auto FuncaoOrdem, auto FuncaoLocaliza = FuncaoOrdem>
class TTabelaArquivo {
    static_assert(std::is_trivially_copyable_v<R>, "the rows of a table kept in a file are plain data");

public:
    using Linha = R;
    using Memoria = TTabelaRegistro<R, FuncaoOrdem, FuncaoLocaliza>;
    using ChaveOrdem = typename Memoria::ChaveOrdem;
    using ChaveLocaliza = typename Memoria::ChaveLocaliza;

    // Rows handed over are gathered in memory up to this many, then sorted
    // and written as one run.
    static constexpr std::size_t kLote = 16384;
    // Rows read back from a run at a time on a walk.
    static constexpr std::size_t kPedaco = 512;

    TTabelaArquivo() = default;
    TTabelaArquivo(const TTabelaArquivo&) = delete;
    TTabelaArquivo& operator=(const TTabelaArquivo&) = delete;

    void Limpa() {
        m_memoria.Limpa();
        m_lote.clear();
        m_lote.shrink_to_fit();
        m_trechos.clear();
        m_arquivo.reset();
        m_entregues = 0;
    }

    int Quantidade() const { return m_memoria.Quantidade() + static_cast<int>(m_entregues); }
    bool Vazia() const { return Quantidade() == 0; }
    // Rows handed over (in the file or about to be written there).
    qint64 Entregues() const { return m_entregues; }

    // ---- Rows in memory: located and changed as in TTabelaRegistro ----
    R& Adiciona(R linha) { return m_memoria.Adiciona(std::move(linha)); }
    R* Localiza(const ChaveLocaliza& chave) { return m_memoria.Localiza(chave); }
    const R* Localiza(const ChaveLocaliza& chave) const { return m_memoria.Localiza(chave); }
    R* Localiza(const R& modelo) { return m_memoria.Localiza(modelo); }
    bool Existe(const ChaveLocaliza& chave) const { return m_memoria.Existe(chave); }
    bool Existe(const R& modelo) const { return m_memoria.Existe(modelo); }
    std::pair<R*, bool> LocalizaOuAdiciona(R modelo) { return m_memoria.LocalizaOuAdiciona(std::move(modelo)); }
    template <class F>
    void Edita(R& linha, F alteracao) {
        m_memoria.Edita(linha, std::move(alteracao));
    }
    // The rows still in memory.
    const Memoria& EmMemoria() const { return m_memoria; }

    // ---- Handing over ----
    // A finished row: no one locates or changes it from now on.
    void Entrega(const R& linha) {
        m_lote.push_back(linha);
        ++m_entregues;
        if (m_lote.size() >= kLote) gravaLote();
    }
    // Every row in memory is finished: they go to the file, in the table's
    // order, after the rows handed over before; references to them no
    // longer hold.
    void EntregaTodas() {
        gravaLote();
        if (m_memoria.Vazia()) return;
        std::vector<R> pedaco;
        pedaco.reserve(std::min<std::size_t>(kLote, static_cast<std::size_t>(m_memoria.Quantidade())));
        const qint64 inicio = arquivo().Registros();
        for (const R& r : m_memoria) {
            pedaco.push_back(r);
            if (pedaco.size() == kLote) {
                arquivo().Grava(pedaco.data(), pedaco.size());
                pedaco.clear();
            }
        }
        arquivo().Grava(pedaco.data(), pedaco.size());
        m_entregues += m_memoria.Quantidade();
        m_trechos.push_back({inicio, arquivo().Registros() - inicio});
        m_memoria.Limpa();
    }

    // ---- The walk in the key's order ----
    class const_iterator;
    using iterator = const_iterator;
    const_iterator begin() const {
        gravaLote();
        return const_iterator(std::make_shared<Passeio>(*this));
    }
    const_iterator end() const { return const_iterator(); }

private:
    struct Trecho {
        qint64 inicio = 0, quantidade = 0;   // records of the file
    };

    // One walk: a cursor per run (and one over the rows in memory, last),
    // the cursor with the least key (the earlier run on a tie) giving the
    // next row.
    class Passeio {
    public:
        explicit Passeio(const TTabelaArquivo& t) : m_tabela(t) {
            m_cursores.reserve(t.m_trechos.size() + 1);
            for (const Trecho& tr : t.m_trechos) m_cursores.push_back(Cursor{tr.inicio, tr.inicio + tr.quantidade});
            m_memoriaDe = t.m_memoria.begin();
            m_memoriaAte = t.m_memoria.end();
            m_chaves.resize(m_cursores.size() + 1);
            for (std::size_t c = 0; c <= m_cursores.size(); ++c)
                if (const R* r = cabeca(c)) {
                    m_chaves[c] = FuncaoOrdem(*r);
                    m_fila.push_back(c);
                }
            std::make_heap(m_fila.begin(), m_fila.end(), depois());
            escolhe();
        }
        const R* Atual() const { return m_atual; }
        void Avanca() {
            std::pop_heap(m_fila.begin(), m_fila.end(), depois());
            const std::size_t c = m_fila.back();
            if (const R* r = avancaCursor(c)) {
                m_chaves[c] = FuncaoOrdem(*r);
                std::push_heap(m_fila.begin(), m_fila.end(), depois());
            } else {
                m_fila.pop_back();
            }
            escolhe();
        }

    private:
        struct Cursor {
            qint64 proximo = 0, fim = 0;   // records of the file not yet read
            std::vector<R> pedaco;
            std::size_t posicao = 0;
        };

        // Whether cursor a comes after cursor b (the heap keeps the least first).
        auto depois() const {
            return [this](std::size_t a, std::size_t b) {
                if (m_chaves[b] < m_chaves[a]) return true;
                if (m_chaves[a] < m_chaves[b]) return false;
                return a > b;
            };
        }
        void escolhe() { m_atual = m_fila.empty() ? nullptr : cabeca(m_fila.front()); }

        bool emMemoria(std::size_t c) const { return c == m_cursores.size(); }
        const R* cabeca(std::size_t c) {
            if (emMemoria(c)) return m_memoriaDe == m_memoriaAte ? nullptr : &*m_memoriaDe;
            Cursor& k = m_cursores[c];
            if (k.posicao == k.pedaco.size()) {
                if (k.proximo == k.fim) return nullptr;
                const std::size_t n = static_cast<std::size_t>(std::min<qint64>(kPedaco, k.fim - k.proximo));
                k.pedaco.resize(n);
                m_tabela.m_arquivo->Le(k.proximo, n, k.pedaco.data());
                k.proximo += static_cast<qint64>(n);
                k.posicao = 0;
            }
            return &k.pedaco[k.posicao];
        }
        const R* avancaCursor(std::size_t c) {
            if (emMemoria(c))
                ++m_memoriaDe;
            else
                ++m_cursores[c].posicao;
            return cabeca(c);
        }

        const TTabelaArquivo& m_tabela;
        std::vector<Cursor> m_cursores;
        typename Memoria::const_iterator m_memoriaDe, m_memoriaAte;
        std::vector<ChaveOrdem> m_chaves;   // the key of each cursor's next row
        std::vector<std::size_t> m_fila;    // cursors with rows left, as a heap
        const R* m_atual = nullptr;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = R;
        using difference_type = std::ptrdiff_t;
        using pointer = const R*;
        using reference = const R&;

        const_iterator() = default;
        const R& operator*() const { return *m_passeio->Atual(); }
        const R* operator->() const { return m_passeio->Atual(); }
        const_iterator& operator++() {
            m_passeio->Avanca();
            if (!m_passeio->Atual()) m_passeio.reset();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(const const_iterator& o) const { return m_passeio == o.m_passeio; }

    private:
        friend class TTabelaArquivo;
        explicit const_iterator(std::shared_ptr<Passeio> p) : m_passeio(std::move(p)) {
            if (!m_passeio->Atual()) m_passeio.reset();
        }
        std::shared_ptr<Passeio> m_passeio;   // none at the end
    };

private:
    TArquivoLinhas& arquivo() const {
        if (!m_arquivo) m_arquivo = std::make_unique<TArquivoLinhas>(sizeof(R));
        return *m_arquivo;
    }
    // The rows handed over and not yet written: sorted (stably) and written
    // as one run.
    void gravaLote() const {
        if (m_lote.empty()) return;
        std::vector<std::pair<ChaveOrdem, std::size_t>> chaves;
        chaves.reserve(m_lote.size());
        for (std::size_t i = 0; i < m_lote.size(); ++i) chaves.emplace_back(FuncaoOrdem(m_lote[i]), i);
        std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<R> ordenadas;
        ordenadas.reserve(m_lote.size());
        for (const auto& c : chaves) ordenadas.push_back(m_lote[c.second]);
        const qint64 inicio = arquivo().Registros();
        arquivo().Grava(ordenadas.data(), ordenadas.size());
        m_trechos.push_back({inicio, static_cast<qint64>(ordenadas.size())});
        m_lote.clear();
    }

    Memoria m_memoria;
    mutable std::vector<R> m_lote;           // handed over, not yet written
    mutable std::vector<Trecho> m_trechos;   // the runs in the file, in the order they were written
    mutable std::unique_ptr<TArquivoLinhas> m_arquivo;
    qint64 m_entregues = 0;
};
