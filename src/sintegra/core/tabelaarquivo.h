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
//
// A table with a most of rows in memory (MaximoEmMemoria, 0 for no limit)
// keeps no more than that many also while a stage still locates and folds
// into its rows: when a row is added to a full memory, the rows there go to
// the file as one run that can still be located. Of each such row the table
// keeps a hash of its locate key (four bytes, in one sorted vector, found
// through a directory of their top bits); a look
// up by a model row whose key's hash is there searches those runs by the
// sort key (a binary search reading single records) and gives the row found
// as a copy kept in memory by its record number, which the walk then gives
// in place of the record. Such a row is changed in place: its key fields
// never change (Edita refuses it), so it keeps its place among the rows, as
// a row in memory does. For this the sort key must be made of fields of the
// locate key (rows with equal locate keys have equal sort keys). Rows in the
// file are located by a model row (Localiza, Existe, LocalizaOuAdiciona of a
// row); a look-up by a key alone sees the rows in memory only. With a limit
// a reference to a row in memory holds until the next row is added.
// LiberaMemoria does the same at a point the stage chooses, so that rows
// that are still folded into stay in memory. EntregaTodas ends all locating
// in the file: every row so far is finished.

#include "sintegra/core/arquivolinhas.h"
#include "sintegra/core/tabelaregistro.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <vector>

template <class R, auto FuncaoOrdem, auto FuncaoLocaliza = FuncaoOrdem, std::size_t MaximoEmMemoria = 0>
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
        esqueceHashes();
        m_corrigidas.clear();
        m_enderecosCorrigidas.clear();
    }

    int Quantidade() const { return m_memoria.Quantidade() + static_cast<int>(m_entregues); }
    bool Vazia() const { return Quantidade() == 0; }
    // Rows out of memory (in the file or about to be written there).
    qint64 Entregues() const { return m_entregues; }

    // ---- Rows being worked on: located and changed as in TTabelaRegistro ----
    R& Adiciona(R linha) {
        abreEspaco();
        return m_memoria.Adiciona(std::move(linha));
    }
    R* Localiza(const ChaveLocaliza& chave) { return m_memoria.Localiza(chave); }
    const R* Localiza(const ChaveLocaliza& chave) const { return m_memoria.Localiza(chave); }
    // A row in the file that can still be located comes first: it was added
    // before any row in memory.
    R* Localiza(const R& modelo) {
        if (R* r = localizaNoArquivo(modelo)) return r;
        return m_memoria.Localiza(modelo);
    }
    bool Existe(const ChaveLocaliza& chave) const { return m_memoria.Existe(chave); }
    bool Existe(const R& modelo) const { return posicaoNoArquivo(modelo) >= 0 || m_memoria.Existe(modelo); }
    std::pair<R*, bool> LocalizaOuAdiciona(R modelo) {
        if (R* r = localizaNoArquivo(modelo)) return {r, false};
        if constexpr (MaximoEmMemoria > 0) {
            if (R* r = m_memoria.Localiza(modelo)) return {r, false};
            abreEspaco();
        }
        return m_memoria.LocalizaOuAdiciona(std::move(modelo));
    }
    template <class F>
    void Edita(R& linha, F alteracao) {
        if (m_enderecosCorrigidas.empty() || !m_enderecosCorrigidas.contains(&linha)) {
            m_memoria.Edita(linha, std::move(alteracao));
            return;
        }
        // A row located in the file keeps its place there: its keys stay.
        R nova = linha;
        alteracao(nova);
        if (!(FuncaoOrdem(nova) == FuncaoOrdem(linha)) || !(FuncaoLocaliza(nova) == FuncaoLocaliza(linha)))
            throw std::logic_error("a chave de uma linha guardada no arquivo temporário não pode mudar");
        linha = nova;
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
    // A point where the rows in memory may leave it, though a stage may
    // still locate and fold into them (at the end of a group of rows that
    // later ones seldom touch): when there are kLote or more, they go to
    // the file as one run, where a model row still locates them, as with a
    // most in memory. References to them no longer hold.
    void LiberaMemoria() {
        if (static_cast<std::size_t>(m_memoria.Quantidade()) >= kLote) descarrega(true);
    }
    // The rows handed over and not yet written go to the file now, as one
    // run, and their room with them (at the end of a stage, so that a
    // batch begun does not stay under the later stages).
    void GravaEntregues() { gravaLote(); }
    // Every row in memory is finished: they go to the file, in the table's
    // order, after the rows handed over before; references to them no
    // longer hold.
    // Also the rows in the file that could still be located are finished.
    void EntregaTodas() {
        descarrega(false);
        for (Trecho& t : m_trechos) t.localizavel = false;
        esqueceHashes();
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
        bool localizavel = false;            // rows a stage may still locate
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
                const auto& corrigidas = m_tabela.m_corrigidas;
                for (auto it = corrigidas.lower_bound(k.proximo);
                     it != corrigidas.end() && it->first < k.proximo + static_cast<qint64>(n); ++it)
                    k.pedaco[static_cast<std::size_t>(it->first - k.proximo)] = it->second;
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
    // The rows in memory go to the file as one run, in the table's order,
    // after the rows handed over before; localizavel: they can still be
    // located there.
    void descarrega(bool localizavel) {
        gravaLote();
        if (m_memoria.Vazia()) return;
        std::vector<R> pedaco;
        pedaco.reserve(std::min<std::size_t>(kLote, static_cast<std::size_t>(m_memoria.Quantidade())));
        std::vector<std::uint32_t> hashes;
        if (localizavel) hashes.reserve(static_cast<std::size_t>(m_memoria.Quantidade()));
        const qint64 inicio = arquivo().Registros();
        for (const R& r : m_memoria) {
            pedaco.push_back(r);
            if (localizavel) hashes.push_back(hash(FuncaoLocaliza(r)));
            if (pedaco.size() == kLote) {
                arquivo().Grava(pedaco.data(), pedaco.size());
                pedaco.clear();
            }
        }
        arquivo().Grava(pedaco.data(), pedaco.size());
        m_entregues += m_memoria.Quantidade();
        m_trechos.push_back({inicio, arquivo().Registros() - inicio, localizavel});
        m_memoria.Limpa();
        if (localizavel) {
            std::sort(hashes.begin(), hashes.end());
            std::vector<std::uint32_t> todos;
            todos.reserve(m_hashes.size() + hashes.size());
            std::merge(m_hashes.begin(), m_hashes.end(), hashes.begin(), hashes.end(), std::back_inserter(todos));
            m_hashes.swap(todos);
            indexaHashes();
        }
    }
    // The directory of the sorted hashes by their top bits: where each
    // prefix's hashes begin, some 16 of them a prefix, so that a look-up
    // reads two places of memory instead of a binary search's twenty.
    void indexaHashes() {
        unsigned bits = 0;
        while (bits < 24 && (std::size_t{1} << bits) * 16 < m_hashes.size()) ++bits;
        m_bitsDiretorio = bits;
        m_diretorio.assign((std::size_t{1} << bits) + 1, 0);
        for (const std::uint32_t h : m_hashes) ++m_diretorio[prefixo(h) + 1];
        for (std::size_t i = 1; i < m_diretorio.size(); ++i) m_diretorio[i] += m_diretorio[i - 1];
    }
    std::size_t prefixo(std::uint32_t h) const { return m_bitsDiretorio == 0 ? 0 : h >> (32 - m_bitsDiretorio); }
    bool temHash(std::uint32_t h) const {
        if (m_hashes.empty()) return false;
        const std::size_t p = prefixo(h);
        return std::binary_search(m_hashes.begin() + m_diretorio[p], m_hashes.begin() + m_diretorio[p + 1], h);
    }
    void esqueceHashes() {
        m_hashes.clear();
        m_hashes.shrink_to_fit();
        m_diretorio.clear();
        m_diretorio.shrink_to_fit();
        m_bitsDiretorio = 0;
    }
    // Before a row is added: a full memory goes to the file, where its rows
    // can still be located.
    void abreEspaco() {
        if constexpr (MaximoEmMemoria > 0)
            if (static_cast<std::size_t>(m_memoria.Quantidade()) >= MaximoEmMemoria) descarrega(true);
    }

    static std::uint32_t hash(const ChaveLocaliza& chave) {
        const std::uint64_t h = tabela_registro::HashChave{}(chave);
        return static_cast<std::uint32_t>((h * 0x9E3779B97F4A7C15ull) >> 32);
    }
    // Record i as it stands (the copy changed in memory, when there is one).
    void leRegistro(qint64 i, R& destino) const {
        if (auto it = m_corrigidas.find(i); it != m_corrigidas.end()) destino = it->second;
        else m_arquivo->Le(i, 1, &destino);
    }
    // The record of the first row in the file that can still be located
    // with the model's locate key; -1 for none.
    qint64 posicaoNoArquivo(const R& modelo) const {
        if (m_hashes.empty()) return -1;
        const ChaveLocaliza chave = FuncaoLocaliza(modelo);
        if (!temHash(hash(chave))) return -1;
        const ChaveOrdem ordem = FuncaoOrdem(modelo);
        R lida;
        for (const Trecho& t : m_trechos) {
            if (!t.localizavel) continue;
            const qint64 fim = t.inicio + t.quantidade;
            qint64 de = t.inicio, ate = fim;  // the first row whose sort key is not below
            while (de < ate) {
                const qint64 meio = de + (ate - de) / 2;
                leRegistro(meio, lida);
                if (FuncaoOrdem(lida) < ordem) de = meio + 1;
                else ate = meio;
            }
            for (qint64 i = de; i < fim; ++i) {
                leRegistro(i, lida);
                if (!(FuncaoOrdem(lida) == ordem)) break;
                if (FuncaoLocaliza(lida) == chave) return i;
            }
        }
        return -1;
    }
    // The row in the file located by the model, as its copy in memory.
    R* localizaNoArquivo(const R& modelo) {
        const qint64 i = posicaoNoArquivo(modelo);
        if (i < 0) return nullptr;
        auto [it, nova] = m_corrigidas.try_emplace(i);
        if (nova) {
            m_arquivo->Le(i, 1, &it->second);
            m_enderecosCorrigidas.insert(&it->second);
        }
        return &it->second;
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
        // Its room goes too: a table handed over in one stage would keep it
        // under every later stage.
        m_lote.clear();
        m_lote.shrink_to_fit();
    }

    Memoria m_memoria;
    mutable std::vector<R> m_lote;           // handed over, not yet written
    mutable std::vector<Trecho> m_trechos;   // the runs in the file, in the order they were written
    mutable std::unique_ptr<TArquivoLinhas> m_arquivo;
    qint64 m_entregues = 0;
    // The hashes of the locate keys of the rows in the file that can still
    // be located, sorted.
    std::vector<std::uint32_t> m_hashes;
    std::vector<std::uint32_t> m_diretorio;  // see indexaHashes
    unsigned m_bitsDiretorio = 0;
    // Rows of the file located (and maybe changed) after they went there, by
    // record; and where they are.
    std::map<qint64, R> m_corrigidas;
    std::unordered_set<const R*> m_enderecosCorrigidas;
};
