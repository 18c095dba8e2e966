#pragma once
// The registration tables the gathering looks things up in by code:
// products (with their NCM), materials, states, tax codes, operations and
// fuel tanks. Each is read whole, once per run, through the run's bulk
// reader, the first time something asks for it, and kept by its code's
// number (TCodigo): the products in a list indexed by it, the others in a
// hash; a look-up never goes to the database again. The products are read
// from the local database (Produto) and from the run's one (ProdutoDaBase,
// ProdutosDaBase: the stages that join the movements and invoices to their
// products); when the two are the same database, once for both. Codes compare as the
// database compares them: trailing blanks do not count.
//
// Values are those the program's connections read: texts as stored (CHAR
// at its width), numbers as they come (null as 0), with a flag where a
// null must be told apart.

#include "sintegra/core/codigo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

class TDMSintegra;
namespace firebird {
class TLeitor;
}

namespace sintegra {

// A registration's text: its UTF-8 bytes seen where the run's table of
// registration texts (TTextosCadastro) keeps them, made a QString when one is
// asked for. Valid while the tables it came from are kept (until
// TCadastrosSintegra::Limpa). A null text stays null. It is four bytes:
// the block of the tables' texts it lies in and where in it, the block
// found in the program's list of such blocks; the table keeps each text's
// length in the four bytes before it. A product's ten texts cost forty
// bytes.
class TTextoCadastro {
public:
    TTextoCadastro() = default;

    QString Texto() const { return m_posicao ? QString::fromUtf8(Bytes()) : QString(); }
    operator QString() const { return Texto(); }   // NOLINT(google-explicit-constructor)
    QString trimmed() const { return Texto().trimmed(); }
    bool isEmpty() const { return tamanho() == 0; }
    bool isNull() const { return m_posicao == 0; }
    QByteArrayView Bytes() const { return {dados(), tamanho()}; }

    friend bool operator==(const TTextoCadastro& a, const QString& b) { return a.Texto() == b; }
    friend bool operator==(const TTextoCadastro& a, const char* b) { return a.Bytes() == QByteArrayView(b); }
    friend bool operator==(const TTextoCadastro& a, const TTextoCadastro& b) {
        return a.isNull() == b.isNull() && a.Bytes() == b.Bytes();
    }

    // Blocks of texts: a block holds 64 KiB (a longer text has one of its
    // own), so a text's place in it takes 16 bits; the other 16 number the
    // block, 0 for none.
    static constexpr unsigned kBitsPosicao = 16;
    static constexpr std::size_t kBlocos = std::size_t{1} << (32 - kBitsPosicao);

private:
    friend class TTextosCadastro;
    explicit TTextoCadastro(std::uint32_t posicao) : m_posicao(posicao) {}
    const char* dados() const {
        if (!m_posicao) return nullptr;
        return s_blocos[m_posicao >> kBitsPosicao].load(std::memory_order_acquire) +
               (m_posicao & ((1u << kBitsPosicao) - 1));
    }
    qsizetype tamanho() const {
        if (!m_posicao) return 0;
        std::uint32_t n;
        std::memcpy(&n, dados() - sizeof n, sizeof n);
        return n;
    }

    static std::atomic<const char*> s_blocos[kBlocos];  // by number; [0] unused

    std::uint32_t m_posicao = 0;  // block << 16 | place of the bytes; 0: a null text
};

// The texts of the registration tables, kept for the run in blocks that
// never move, so that a text handed out stays where it is. A product table
// of a few hundred thousand rows repeats its short texts (units, tax codes,
// NCM, blanks) in nearly every row: while a table is read, a short text is
// kept once, found by the bytes it already has in the blocks.
class TTextosCadastro {
public:
    TTextosCadastro() = default;
    TTextosCadastro(const TTextosCadastro&) = delete;
    TTextosCadastro& operator=(const TTextosCadastro&) = delete;
    ~TTextosCadastro() { Limpa(); }

    TTextoCadastro Guarda(QByteArrayView bytes, bool nulo);
    TTextoCadastro Guarda(const QString& texto) { return Guarda(texto.toUtf8(), texto.isNull()); }
    // The text without the characters of code 32 or less at its ends, as
    // Apara() cuts them: the same text when it has none there.
    TTextoCadastro Aparado(TTextoCadastro texto);
    // Forgets which short texts it holds, keeping them: once a table is
    // read, its unique short texts (codes, references) would stay in the
    // set for the run, while the texts kept later are few.
    void EsqueceCurtos() { m_curtos = {}; }
    // Gives every block back (the texts handed out are no longer valid).
    void Limpa();

private:
    static constexpr qsizetype kBloco = qsizetype{1} << TTextoCadastro::kBitsPosicao;
    static constexpr qsizetype kCurto = 16;  // texts up to this many bytes are kept once

    // The bytes after their length, in the blocks.
    TTextoCadastro copia(QByteArrayView bytes);

    struct TBloco {
        std::unique_ptr<char[]> bytes;
        std::uint32_t numero;  // in the program's list of blocks
    };
    std::vector<TBloco> m_blocos;
    qsizetype m_livre = 0;        // bytes free at the end of the last block
    qsizetype m_usadoUltimo = 0;  // bytes used in it
    QHash<QByteArrayView, TTextoCadastro> m_curtos;  // short texts by their bytes in the blocks
};

struct TProdutoCadastro {
    TTextoCadastro CodProd;
    TTextoCadastro Descricao;
    TTextoCadastro UnidadeSaida;
    TTextoCadastro CodTribut00;
    TTextoCadastro CodigoNCM;        // of ClasFisc, by CodClasFis
    TTextoCadastro SubsTribSaida;
    TTextoCadastro Substrib;
    TTextoCadastro Referencia;
    TTextoCadastro RefFabricante;
    TTextoCadastro TipoProd;
    double AliqIPI = 0;
    double AliqICMSReg00 = 0;
    double BaseICMSReg00 = 0;
    double PercBaseSubsTribSaida = 0;
    double Preco = 0;
    double LucroSubstrib = 0;
};

struct TMaterialCadastro {
    TTextoCadastro CodMat;
    TTextoCadastro Descricao;
    TTextoCadastro UnidadeSaida;
    TTextoCadastro Substrib;
};

struct TEstadoCadastro {
    double Aliqicm = 0;       // null as 0
    int DescAbateIcms = 0;
};

struct TCstCadastro {
    TTextoCadastro IsentoOutras;
    TTextoCadastro NaoGeraCreditoIcms;
};

// A product table: its rows kept in the order read, where they stay, and
// found by the number of their code (TCodigo) without trailing blanks.
// A code read twice keeps the last row.
class TProdutosCadastro {
public:
    const TProdutoCadastro* Acha(TCodigo chave) const {
        const std::uint32_t i = Posicao(chave);
        return i != 0 ? &linha(i - 1) : nullptr;
    }
    // The row of the code as its position + 1; 0: none.
    std::uint32_t Posicao(TCodigo chave) const {
        const std::size_t n = chave.Numero();
        return n < m_porNumero.size() ? m_porNumero[n] : 0;
    }
    const TProdutoCadastro& Linha(std::uint32_t posicao) const { return linha(posicao - 1); }
    void Insere(TCodigo chave, TProdutoCadastro produto);
    // Each row with its code, in the order read.
    template <class F>
    void ParaCada(F&& f) const {
        for (std::size_t i = 0; i < m_chaves.size(); ++i) f(m_chaves[i], linha(i));
    }

private:
    // The rows in blocks that never move (a row found stays where it is).
    static constexpr std::size_t kPorBloco = 1024;
    TProdutoCadastro& linha(std::size_t i) { return m_blocos[i / kPorBloco][i % kPorBloco]; }
    const TProdutoCadastro& linha(std::size_t i) const { return m_blocos[i / kPorBloco][i % kPorBloco]; }

    std::vector<std::unique_ptr<TProdutoCadastro[]>> m_blocos;
    std::vector<TCodigo> m_chaves;           // beside each row, as many as the rows
    std::vector<std::uint32_t> m_porNumero;  // by code number: row + 1; 0: none
};

class TCadastrosSintegra {
public:
    explicit TCadastrosSintegra(TDMSintegra& dm) : m_dm(dm) {}

    // The row of the code; none when the table has no such row.
    const TProdutoCadastro* Produto(const QString& codProd);
    // The same for a code: each code's answer is kept by its number, so the
    // products of a run's items, asked again and again, are found at once.
    const TProdutoCadastro* Produto(TCodigo codProd);
    // The product as the run's database has it (the database of the
    // invoices and movements), and that database's whole table by code
    // without trailing blanks.
    const TProdutoCadastro* ProdutoDaBase(const QString& codProd);
    const TProdutosCadastro& ProdutosDaBase();
    const TMaterialCadastro* Material(const QString& codMat);
    const TEstadoCadastro* Estado(const QString& uf);
    const TEstadoCadastro* Estado(TCodigo uf);
    const TCstCadastro* Cst(const QString& codTribut);
    const TCstCadastro* Cst(TCodigo codTribut);
    // Tanques.CodTabSef of the product's first tank; empty when none.
    QString CodigoTabSef(const QString& codProd);

    // A text kept with the tables' texts, for as long as they are.
    TTextoCadastro Guarda(QByteArrayView bytes, bool nulo) { return m_textos.Guarda(bytes, nulo); }
    // A registration text trimmed, kept with the tables' texts.
    TTextoCadastro Aparado(TTextoCadastro texto) { return m_textos.Aparado(texto); }

    // Forgets every table (the next run reads them again).
    void Limpa();

    // A code as the hashes keep it: without its trailing blanks.
    static QString Chave(const QString& codigo);
    static TCodigo ChaveCodigo(TCodigo codigo);
    // The same, seen in place (for comparisons, with no copy).
    static QStringView VistaChave(const QString& codigo);

private:
    void leProdutos();
    TProdutosCadastro leProdutos(firebird::TLeitor& leitor);
    void leMateriais();
    void leEstados();
    void leCsts();
    void leTanques();

    TDMSintegra& m_dm;
    TTextosCadastro m_textos;  // every text of the tables below
    std::optional<TProdutosCadastro> m_produtos;
    // By code number: 0, not asked yet; 1, no such product; else the row's
    // position in m_produtos + 1.
    std::vector<std::uint32_t> m_produtosPorCodigo;
    // The run's database's, when it is not the local one.
    std::optional<TProdutosCadastro> m_produtosDaBase;
    std::optional<QHash<QString, TMaterialCadastro>> m_materiais;
    std::optional<QHash<TCodigo, TEstadoCadastro>> m_estados;
    std::optional<QHash<TCodigo, TCstCadastro>> m_csts;
    std::optional<QHash<QString, QString>> m_tanques;
};

}  // namespace sintegra
