#pragma once
// The registration tables the gathering looks things up in by code:
// products (with their NCM), materials, states, tax codes, operations and
// fuel tanks. Each is read whole, once per run, through the run's bulk
// reader, the first time something asks for it, and kept in a hash by its
// code's number (TCodigo); a look-up never goes to the database again.
// Codes compare as the database compares them: trailing blanks do not count.
//
// Values are those the program's connections read: texts as stored (CHAR
// at its width), numbers as they come (null as 0), with a flag where a
// null must be told apart.

#include "sintegra/core/codigo.h"

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class TDMSintegra;

namespace sintegra {

struct TProdutoCadastro {
    QString CodProd;
    QString Descricao;
    QString UnidadeSaida;
    QString CodTribut00;
    QString CodigoNCM;        // of ClasFisc, by CodClasFis
    QString SubsTribSaida;
    QString Substrib;
    QString Referencia;
    QString RefFabricante;
    QString TipoProd;
    double AliqIPI = 0;
    double AliqICMSReg00 = 0;
    double BaseICMSReg00 = 0;
    double PercBaseSubsTribSaida = 0;
    double Preco = 0;
    double LucroSubstrib = 0;
};

struct TMaterialCadastro {
    QString CodMat;
    QString Descricao;
    QString UnidadeSaida;
    QString Substrib;
};

struct TEstadoCadastro {
    double Aliqicm = 0;       // null as 0
    int DescAbateIcms = 0;
};

struct TCstCadastro {
    QString IsentoOutras;
    QString NaoGeraCreditoIcms;
};

class TCadastrosSintegra {
public:
    explicit TCadastrosSintegra(TDMSintegra& dm) : m_dm(dm) {}

    // The row of the code; none when the table has no such row.
    const TProdutoCadastro* Produto(const QString& codProd);
    // The same for a code: each code's answer is kept by its number, so the
    // products of a run's items, asked again and again, are found at once.
    const TProdutoCadastro* Produto(TCodigo codProd);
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
    void leMateriais();
    void leEstados();
    void leCsts();
    void leTanques();

    TDMSintegra& m_dm;
    std::optional<QHash<TCodigo, TProdutoCadastro>> m_produtos;
    std::vector<const TProdutoCadastro*> m_produtosPorCodigo;   // by code number; null: not asked yet
    std::optional<QHash<QString, TMaterialCadastro>> m_materiais;
    std::optional<QHash<TCodigo, TEstadoCadastro>> m_estados;
    std::optional<QHash<TCodigo, TCstCadastro>> m_csts;
    std::optional<QHash<QString, QString>> m_tanques;
};

}  // namespace sintegra
