#pragma once
// The registration tables the gathering looks things up in by code:
// products (with their NCM), materials, states, tax codes, operations and
// fuel tanks. Each is read whole, once per run, through the run's bulk
// reader, the first time something asks for it, and kept in a hash by its
// code's number (TCodigo); a look-up never goes to the database again. The products are read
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
#include <QString>
#include <optional>
#include <vector>

class TDMSintegra;
namespace firebird {
class TLeitor;
}

namespace sintegra {

// A registration's text kept as its UTF-8 bytes (half the memory of a
// QString for the plain texts of the tables, read whole for the run), made
// a QString when one is asked for. A null text stays null.
class TTextoCadastro {
public:
    TTextoCadastro() = default;
    TTextoCadastro(const QString& texto) : m_bytes(texto.toUtf8()) {}   // NOLINT(google-explicit-constructor)

    QString Texto() const { return QString::fromUtf8(m_bytes); }
    operator QString() const { return Texto(); }   // NOLINT(google-explicit-constructor)
    QString trimmed() const { return Texto().trimmed(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    bool isNull() const { return m_bytes.isNull(); }

    friend bool operator==(const TTextoCadastro& a, const QString& b) { return a.Texto() == b; }
    friend bool operator==(const TTextoCadastro& a, const char* b) { return a.m_bytes == QByteArrayView(b); }
    friend bool operator==(const TTextoCadastro& a, const TTextoCadastro& b) { return a.m_bytes == b.m_bytes; }

private:
    QByteArray m_bytes;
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
    const QHash<TCodigo, TProdutoCadastro>& ProdutosDaBase();
    const TMaterialCadastro* Material(const QString& codMat);
    const TEstadoCadastro* Estado(const QString& uf);
    const TEstadoCadastro* Estado(TCodigo uf);
    const TCstCadastro* Cst(const QString& codTribut);
    const TCstCadastro* Cst(TCodigo codTribut);
    // Tanques.CodTabSef of the product's first tank; empty when none.
    QString CodigoTabSef(const QString& codProd);

    // Forgets every table (the next run reads them again).
    void Limpa();

    // A code as the hashes keep it: without its trailing blanks.
    static QString Chave(const QString& codigo);
    static TCodigo ChaveCodigo(TCodigo codigo);
    // The same, seen in place (for comparisons, with no copy).
    static QStringView VistaChave(const QString& codigo);

private:
    void leProdutos();
    static QHash<TCodigo, TProdutoCadastro> leProdutos(firebird::TLeitor& leitor);
    void leMateriais();
    void leEstados();
    void leCsts();
    void leTanques();

    TDMSintegra& m_dm;
    std::optional<QHash<TCodigo, TProdutoCadastro>> m_produtos;
    std::vector<const TProdutoCadastro*> m_produtosPorCodigo;   // by code number; null: not asked yet
    // The run's database's, when it is not the local one.
    std::optional<QHash<TCodigo, TProdutoCadastro>> m_produtosDaBase;
    std::optional<QHash<QString, TMaterialCadastro>> m_materiais;
    std::optional<QHash<TCodigo, TEstadoCadastro>> m_estados;
    std::optional<QHash<TCodigo, TCstCadastro>> m_csts;
    std::optional<QHash<QString, QString>> m_tanques;
};

}  // namespace sintegra
