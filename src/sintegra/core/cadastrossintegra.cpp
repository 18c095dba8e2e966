/*
 * Reads the registration tables whole, keeps them in memory and answers look-ups by code. A
 * look-up first loads its table if it is still absent, then cuts trailing blanks from the code and
 * returns a pointer to the stored row, or null when there is none. The texts of the products,
 * materials and tax codes go through one shared store of blocks, and the rows hold only four-byte
 * handles into it. So rows, handles and remembered positions hold good together and end together
 * at Limpa. The tables have no lock of their own; the mutex here covers only the block numbers,
 * which all text stores of the program share.
 */
#include "sintegra/core/cadastrossintegra.h"

#include "base/erro.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/codigoscoluna.h"
#include "sintegra/core/dmsintegra.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace sintegra {

// ---- The tables' texts -------------------------------------------------------------

constinit std::atomic<const char*> TTextoCadastro::s_blocos[TTextoCadastro::kBlocos] = {};

namespace {

// The program's list of text blocks: the numbers free for a new block.
struct TNumerosBlocos {
    std::mutex trava;
    std::vector<std::uint32_t> livres;
    // Starts at 1 because a handle of 0 means a null text, so block 0 must not be given out.
    std::uint32_t proximo = 1;  // never given yet

    std::uint32_t Pega() {
        const std::lock_guard<std::mutex> t(trava);
        std::uint32_t n = 0;
        // Returned numbers are used again first, so runs that load and clear their tables do not
        // use up the 65535 there are.
        if (!livres.empty()) {
            n = livres.back();
            livres.pop_back();
        } else if (proximo < TTextoCadastro::kBlocos) {
            n = proximo++;
        } else {
            throw Erro(QStringLiteral("Os textos dos cadastros não cabem na memória do programa."));
        }
        return n;
    }
    void Devolve(std::uint32_t n) {
        const std::lock_guard<std::mutex> t(trava);
        livres.push_back(n);
    }
};

// Never destroyed: a table of texts that is itself static gives its blocks
// back when the program ends.
TNumerosBlocos& numerosBlocos() {
    static auto* n = new TNumerosBlocos;
    return *n;
}

}  // namespace

// Writes the length in four bytes, then the bytes, and returns a handle to the bytes, not to the
// length. In a fresh block the first text has its length at 0 and its bytes at 4; if it has 10
// bytes, the next length goes at 14 and the next bytes at 18.
TTextoCadastro TTextosCadastro::copia(QByteArrayView bytes) {
    const auto tamanho = static_cast<std::uint32_t>(bytes.size());
    const qsizetype ocupa = qsizetype(sizeof tamanho) + bytes.size();
    // A text's place in its block takes 16 bits: an empty text whose length
    // would end a full block starts the next one.
    if (ocupa > m_livre || m_usadoUltimo + qsizetype(sizeof tamanho) >= kBloco) {
        // The block and its number together: when either cannot be had,
        // the table stays as it was.
        const qsizetype bloco = std::max(kBloco, ocupa);
        auto bytesBloco = std::make_unique<char[]>(static_cast<std::size_t>(bloco));
        const std::uint32_t numero = numerosBlocos().Pega();
        try {
            m_blocos.push_back({std::move(bytesBloco), numero});
        } catch (...) {
            numerosBlocos().Devolve(numero);
            throw;
        }
        // The address is published before any handle with this number exists, since a handle finds
        // its bytes only through this list.
        TTextoCadastro::s_blocos[numero].store(m_blocos.back().bytes.get(), std::memory_order_release);
        m_livre = bloco;
        m_usadoUltimo = 0;
    }
    char* destino = m_blocos.back().bytes.get() + m_usadoUltimo;
    std::memcpy(destino, &tamanho, sizeof tamanho);
    if (!bytes.isEmpty()) std::memcpy(destino + sizeof tamanho, bytes.data(), static_cast<std::size_t>(bytes.size()));
    // A block's texts start within its first 64 KiB: a longer text is
    // alone in a block of its own.
    const auto posicao = static_cast<std::uint32_t>(m_usadoUltimo + qsizetype(sizeof tamanho));
    m_usadoUltimo += ocupa;
    m_livre -= ocupa;
    return TTextoCadastro(m_blocos.back().numero << TTextoCadastro::kBitsPosicao | posicao);
}

// A null text takes no room, while an empty one that is not null is stored, so the two stay
// distinct. Texts of up to 16 bytes are looked up first and share one copy; longer ones are copied
// each time, even when equal.
TTextoCadastro TTextosCadastro::Guarda(QByteArrayView bytes, bool nulo) {
    if (nulo) return {};
    if (bytes.size() > kCurto) return copia(bytes);
    auto it = m_curtos.constFind(bytes);
    if (it == m_curtos.constEnd()) {
        const TTextoCadastro texto = copia(bytes);
        // The key must be the view of the stored copy: the caller's bytes may be gone once this
        // returns, and the set would then point at freed memory.
        it = m_curtos.insert(texto.Bytes(), texto);
    }
    return *it;
}

// A text made only of blanks becomes an empty text, not a null one. The cut text is copied out of
// the block it already lies in, which works because opening a new block does not move the old
// ones.
TTextoCadastro TTextosCadastro::Aparado(TTextoCadastro texto) {
    const QByteArrayView b = texto.Bytes();
    qsizetype de = 0, ate = b.size();
    while (de < ate && static_cast<unsigned char>(b[de]) <= 32) ++de;
    while (ate > de && static_cast<unsigned char>(b[ate - 1]) <= 32) --ate;
    if (texto.isNull() || (de == 0 && ate == b.size())) return texto;
    return Guarda(b.sliced(de, ate - de), false);
}

void TTextosCadastro::Limpa() {
    // The keys of this set are views into the blocks, so it is emptied before they are freed.
    m_curtos.clear();
    for (const TBloco& b : m_blocos) {
        // The entry is cleared before its number is given back. In the other order, another store
        // could take the number and publish its block, only to have that address overwritten with
        // null here.
        TTextoCadastro::s_blocos[b.numero].store(nullptr, std::memory_order_release);
        numerosBlocos().Devolve(b.numero);
    }
    m_blocos.clear();
    // With nothing free, the next text must open a new block; copia would otherwise write to the
    // last block of an empty list.
    m_livre = 0;
    m_usadoUltimo = 0;
}

// The view points into the caller's string and is valid only while that string lives unchanged.
// Only spaces at the end are cut: leading ones and other characters count as part of the code.
QStringView TCadastrosSintegra::VistaChave(const QString& codigo) {
    qsizetype fim = codigo.size();
    while (fim > 0 && codigo.at(fim - 1) == QLatin1Char(' ')) --fim;
    return QStringView(codigo).left(fim);
}

QString TCadastrosSintegra::Chave(const QString& codigo) {
    const QStringView chave = VistaChave(codigo);
    return chave.size() == codigo.size() ? codigo : chave.toString();
}

// A code with no trailing blank comes back as it is, without building another string or searching
// for its number again.
TCodigo TCadastrosSintegra::ChaveCodigo(TCodigo codigo) {
    const QString& texto = codigo.Texto();
    if (texto.isEmpty() || texto.back() != QLatin1Char(' ')) return codigo;
    return TCodigo(Chave(texto));
}

void TCadastrosSintegra::Limpa() {
    m_produtos.reset();
    // These entries are positions in m_produtos, so they have to go with it: a kept one would be
    // used on a table that is no longer there.
    m_produtosPorCodigo.clear();
    m_produtosDaBase.reset();
    m_materiais.reset();
    m_estados.reset();
    m_csts.reset();
    m_tanques.reset();
    m_textos.Limpa();
}

namespace {

template <class Mapa>
auto acha(const Mapa& mapa, const QString& codigo) -> decltype(&*mapa.constBegin()) {
    // The pointer handed out stays good because a table's hash is filled before it is stored and
    // is not changed afterwards, only dropped as a whole.
    const auto it = mapa.constFind(TCadastrosSintegra::Chave(codigo));
    return it == mapa.constEnd() ? nullptr : &*it;
}

template <class Mapa>
auto acha(const Mapa& mapa, TCodigo codigo) -> decltype(&*mapa.constBegin()) {
    const auto it = mapa.constFind(TCadastrosSintegra::ChaveCodigo(codigo));
    return it == mapa.constEnd() ? nullptr : &*it;
}

// The column's code as the hashes keep it: without its trailing blanks.
TCodigo chaveDaColuna(const firebird::TConsultaLeitor& q, int coluna) {
    // The blanks are cut from the bytes before the code is made, so the padded form of a CHAR
    // column does not get a number of its own.
    QByteArrayView b = q.Bytes(coluna);
    while (!b.isEmpty() && b.back() == ' ') b.chop(1);
    return TCodigo::DeUtf8(b);
}

}  // namespace

// ---- Products ---------------------------------------------------------------------

void TProdutosCadastro::Insere(TCodigo chave, TProdutoCadastro produto) {
    const std::size_t n = chave.Numero();
    // Numbers are given to codes program-wide, so a product's may lie far beyond the list's end;
    // the gap is filled with 0, meaning no row.
    if (n >= m_porNumero.size()) m_porNumero.resize(std::max<std::size_t>(n + 1, m_porNumero.size() * 3 / 2));
    if (m_porNumero[n] != 0) {
        // A repeated code overwrites its row in place, so its position and its turn in ParaCada
        // stay those of the first reading.
        linha(m_porNumero[n] - 1) = std::move(produto);
        return;
    }
    const std::size_t i = m_chaves.size();
    // Two is added to a row's index in all, once here and once in Produto's list. The last index
    // allowed, UINT32_MAX - 2, becomes UINT32_MAX there; one more would wrap to 0, which means not
    // asked yet.
    if (i == UINT32_MAX - 1) throw Erro(QStringLiteral("Produtos demais no cadastro."));
    // Rows 0 to 1023 share the first block, and row 1024 opens the second.
    if (i % kPorBloco == 0) m_blocos.push_back(std::make_unique<TProdutoCadastro[]>(kPorBloco));
    linha(i) = std::move(produto);
    m_chaves.push_back(chave);
    m_porNumero[n] = static_cast<std::uint32_t>(i + 1);
}

TProdutosCadastro TCadastrosSintegra::leProdutos(firebird::TLeitor& leitor) {
    // The NCM of each product's fiscal class, joined here: the engine would
    // look each product's class up in the index, a few pages per product.
    QHash<QString, QString> ncm;
    {
        firebird::TConsultaLeitor c = leitor.Prepara(QStringLiteral("SELECT CODCLASFIS, CODIGONCM FROM CLASFISC"));
        c.Executa();
        while (c.Proxima()) ncm.insert(Chave(c.Texto(0)), c.Texto(1));
    }
    // The order of these columns is the order in which the loop below takes them with its counter;
    // adding or moving one means changing both.
    firebird::TConsultaLeitor q = leitor.Prepara(QStringLiteral(
        "SELECT P.CODPROD, P.DESCRICAO, P.UNIDADESAIDA, P.CODTRIBUT00, P.CODCLASFIS, P.SUBSTRIBSAIDA, P.SUBSTRIB, "
        "P.REFERENCIA, P.REFFABRICANTE, P.TIPOPROD, P.ALIQIPI, P.ALIQICMSREG00, P.BASEICMSREG00, "
        "P.PERCBASESUBSTRIBSAIDA, P.PRECO, P.LUCROSUBSTRIB FROM PRODUTO P"));
    q.Executa();
    TProdutosCadastro produtos;
    while (q.Proxima()) {
        TProdutoCadastro p;
        // The key loses its trailing blanks, while CodProd below keeps the text as the column
        // gives it.
        const TCodigo chave = chaveDaColuna(q, 0);
        int c = 0;
        auto texto = [&] {
            const int coluna = c++;
            return m_textos.Guarda(q.Bytes(coluna), q.Nulo(coluna));
        };
        p.CodProd = texto();
        p.Descricao = texto();
        p.UnidadeSaida = texto();
        p.CodTribut00 = texto();
        // A class absent from CLASFISC gives a null NCM, the same as a product with no class.
        if (!q.Nulo(c)) p.CodigoNCM = m_textos.Guarda(ncm.value(Chave(q.Texto(c))));
        ++c;
        p.SubsTribSaida = texto();
        p.Substrib = texto();
        p.Referencia = texto();
        p.RefFabricante = texto();
        p.TipoProd = texto();
        p.AliqIPI = q.Numero(c++);
        p.AliqICMSReg00 = q.Numero(c++);
        p.BaseICMSReg00 = q.Numero(c++);
        p.PercBaseSubsTribSaida = q.Numero(c++);
        p.Preco = q.Numero(c++);
        p.LucroSubstrib = q.Numero(c++);
        produtos.Insere(chave, std::move(p));
    }
    m_textos.EsqueceCurtos();
    return produtos;
}

void TCadastrosSintegra::leProdutos() { m_produtos = leProdutos(m_dm.LeitorLocal()); }

const TProdutoCadastro* TCadastrosSintegra::Produto(const QString& codProd) { return Produto(TCodigo(codProd)); }

// The first question for a code stores the answer, a missing product included. The first row has
// Posicao 1 and is stored as 2, and Linha(2 - 1) returns it; a missing one has Posicao 0 and is
// stored as 1. A code with trailing blanks has its own entry leading to the same row.
const TProdutoCadastro* TCadastrosSintegra::Produto(TCodigo codProd) {
    const std::size_t n = codProd.Numero();
    if (n >= m_produtosPorCodigo.size())
        m_produtosPorCodigo.resize(std::max<std::size_t>(n + 1, 2 * m_produtosPorCodigo.size()));
    // This reference survives the load below, which fills m_produtos and does not resize this
    // list.
    std::uint32_t& p = m_produtosPorCodigo[n];
    if (p == 0) {
        if (!m_produtos) leProdutos();
        p = m_produtos->Posicao(ChaveCodigo(codProd)) + 1;
    }
    return p == 1 ? nullptr : &m_produtos->Linha(p - 1);
}

const TProdutosCadastro& TCadastrosSintegra::ProdutosDaBase() {
    // One table for both when the local database is the run's (the local
    // reader is then the run's reader).
    if (&m_dm.LeitorLocal() == &m_dm.Leitor()) {
        if (!m_produtos) leProdutos();
        return *m_produtos;
    }
    if (!m_produtosDaBase) m_produtosDaBase = leProdutos(m_dm.Leitor());
    return *m_produtosDaBase;
}

const TProdutoCadastro* TCadastrosSintegra::ProdutoDaBase(const QString& codProd) {
    return ProdutosDaBase().Acha(ChaveCodigo(TCodigo(codProd)));
}

// ---- Materials ------------------------------------------------------------------

void TCadastrosSintegra::leMateriais() {
    firebird::TConsultaLeitor q = m_dm.LeitorLocal().Prepara(
        QStringLiteral("SELECT CODMAT, DESCRICAO, UNIDADESAIDA, SUBSTRIB FROM MATERIAIS"));
    q.Executa();
    QHash<QString, TMaterialCadastro> materiais;
    while (q.Proxima()) {
        TMaterialCadastro m{m_textos.Guarda(q.Texto(0)), m_textos.Guarda(q.Texto(1)), m_textos.Guarda(q.Texto(2)),
                            m_textos.Guarda(q.Texto(3))};
        const QString chave = Chave(m.CodMat);
        materiais.insert(chave, std::move(m));
    }
    // Stored only once every row is read: if the reading throws, the member stays empty and the
    // next look-up tries again.
    m_materiais = std::move(materiais);
}

const TMaterialCadastro* TCadastrosSintegra::Material(const QString& codMat) {
    if (!m_materiais) leMateriais();
    return acha(*m_materiais, codMat);
}

// ---- States, tax codes and tanks ---------------------------------------------------

void TCadastrosSintegra::leEstados() {
    firebird::TConsultaLeitor q =
        m_dm.LeitorLocal().Prepara(QStringLiteral("SELECT ESTADO, ALIQICM, DESCABATEICMS FROM ESTADOS"));
    q.Executa();
    QHash<TCodigo, TEstadoCadastro> estados;
    while (q.Proxima())
        estados.insert(chaveDaColuna(q, 0), TEstadoCadastro{q.Numero(1), static_cast<int>(q.Inteiro(2))});
    m_estados = std::move(estados);
}

const TEstadoCadastro* TCadastrosSintegra::Estado(const QString& uf) { return Estado(TCodigo(uf)); }

const TEstadoCadastro* TCadastrosSintegra::Estado(TCodigo uf) {
    if (!m_estados) leEstados();
    return acha(*m_estados, uf);
}

void TCadastrosSintegra::leCsts() {
    firebird::TConsultaLeitor q =
        m_dm.LeitorLocal().Prepara(QStringLiteral("SELECT CODTRIBUT, ISENTOOUTRAS, NAOGERACREDITOICMS FROM CST"));
    q.Executa();
    QHash<TCodigo, TCstCadastro> csts;
    while (q.Proxima())
        csts.insert(chaveDaColuna(q, 0), TCstCadastro{m_textos.Guarda(q.Texto(1)), m_textos.Guarda(q.Texto(2))});
    m_csts = std::move(csts);
}

const TCstCadastro* TCadastrosSintegra::Cst(const QString& codTribut) { return Cst(TCodigo(codTribut)); }

const TCstCadastro* TCadastrosSintegra::Cst(TCodigo codTribut) {
    if (!m_csts) leCsts();
    return acha(*m_csts, codTribut);
}

void TCadastrosSintegra::leTanques() {
    firebird::TConsultaLeitor q = m_dm.LeitorLocal().Prepara(QStringLiteral("SELECT CODPROD, CODTABSEF FROM TANQUES"));
    q.Executa();
    QHash<QString, QString> tanques;
    while (q.Proxima()) {
        // A tank with no product would otherwise be filed under the empty code and be found when
        // asked for it.
        if (q.Nulo(0)) continue;
        const QString chave = Chave(q.Texto(0));
        // First means first in the order the rows arrive, as the query sets none. That row counts
        // even if its CODTABSEF is null, and it hides the product's later tanks.
        if (!tanques.contains(chave)) tanques.insert(chave, q.Texto(1));   // the first tank of the product
    }
    m_tanques = std::move(tanques);
}

// The result is a QString of its own, not a handle into the text blocks, so it remains usable
// after Limpa.
QString TCadastrosSintegra::CodigoTabSef(const QString& codProd) {
    if (!m_tanques) leTanques();
    const auto it = m_tanques->constFind(Chave(codProd));
    return it == m_tanques->constEnd() ? QString() : *it;
}

}  // namespace sintegra
