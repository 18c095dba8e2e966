#pragma once
// Branches (FILIAIS), states (ESTADOS) and cities (CIDADES): their models, the
// data-access objects that read them and TFilialBO, through which the session
// loads the logged branch and the list of all branches.
//
// The DAOs take a connection they use and do not own; the caller owns every
// object returned (a null pointer stands for "no row").

#include "data/modelotabela.h"

#include <QSqlDatabase>
#include <QVariantMap>
#include <memory>
#include <vector>

class TQueryBdeDbExpress;

// One state row.
class TEstados : public TModeloTabela {
    Q_OBJECT
    Q_PROPERTY(QString Estado MEMBER Estado)
    Q_PROPERTY(double Aliqicm MEMBER Aliqicm)
    Q_PROPERTY(double Aliqicmsst MEMBER Aliqicmsst)
    Q_PROPERTY(double Baseicmsst MEMBER Baseicmsst)
    Q_PROPERTY(double Mva MEMBER Mva)
    Q_PROPERTY(int UsaConvenioIcms5291 MEMBER UsaConvenioIcms5291)
    Q_PROPERTY(bool DescBaseIcmsSt MEMBER DescBaseIcmsSt)
    Q_PROPERTY(bool DescAbateIcms MEMBER DescAbateIcms)
public:
    QString Estado;
    double Aliqicm = 0, Aliqicmsst = 0, Baseicmsst = 0, Mva = 0;
    int UsaConvenioIcms5291 = 0;   // optional column
    bool DescBaseIcmsSt = false;   // optional column, true when it holds 1
    bool DescAbateIcms = false;    // optional column, true when it holds 1
};

// One city row.
class TCidades : public TModeloTabela {
    Q_OBJECT
    Q_PROPERTY(QString Codcidade MEMBER Codcidade)
    Q_PROPERTY(QString Cidade MEMBER Cidade)
    Q_PROPERTY(QString Estado MEMBER Estado)
    Q_PROPERTY(QString Codmunicipio MEMBER Codmunicipio)
    Q_PROPERTY(QString Codsiafi MEMBER Codsiafi)
    Q_PROPERTY(double AliqIRRF MEMBER AliqIRRF)
    Q_PROPERTY(double AliqIRRFProd MEMBER AliqIRRFProd)
public:
    QString Codcidade, Cidade, Estado, Codmunicipio, Codsiafi;
    double AliqIRRF = 0;      // optional column
    double AliqIRRFProd = 0;  // optional column
};

// One branch: a property per column of FILIAIS (declared as data, read with
// texto()/inteiro()/data() by name), plus its city and state rows, which it
// owns. Caracteristica_Tributaria is 99 when the table lacks the column.
class TFiliais : public TModeloTabela {
    Q_OBJECT
public:
    TFiliais();
    const std::vector<TColuna>& colunas() const override;

    QString Codempresa() const { return texto(QStringLiteral("Codempresa")); }
    QString Nomeempresa() const { return texto(QStringLiteral("Nomeempresa")); }
    QString Razaosocial() const { return texto(QStringLiteral("Razaosocial")); }
    QString Cgc() const { return texto(QStringLiteral("Cgc")); }
    QString Inscest() const { return texto(QStringLiteral("Inscest")); }
    QString Estado() const { return texto(QStringLiteral("Estado")); }
    QString Codcidade() const { return texto(QStringLiteral("Codcidade")); }
    QString Emailcontador() const { return texto(QStringLiteral("Emailcontador")); }
    int UtilizaveltraxCheckout() const { return inteiro(QStringLiteral("UtilizaveltraxCheckout")); }
    int Caracteristica_Tributaria() const { return inteiro(QStringLiteral("Caracteristica_Tributaria")); }
    QDateTime EnvXML_Data_Ult_Disparo() const { return data(QStringLiteral("EnvXML_Data_Ult_Disparo")); }
    QString EnvXML_Usuario_Disparo() const { return texto(QStringLiteral("EnvXML_Usuario_Disparo")); }
    QString EnvXML_EmProcessamento() const { return texto(QStringLiteral("EnvXML_EmProcessamento")); }

    // The city and state rows (none when the code is not in the table).
    const TCidades* Cidade() const { return m_cidade.get(); }
    const TEstados* UF() const { return m_uf.get(); }
    void setCidade(std::unique_ptr<TCidades> cidade) { m_cidade = std::move(cidade); }
    void setUF(std::unique_ptr<TEstados> uf) { m_uf = std::move(uf); }

private:
    std::unique_ptr<TCidades> m_cidade;
    std::unique_ptr<TEstados> m_uf;
};

// A list of branches that owns them.
class TColFiliais {
public:
    TColFiliais() = default;
    ~TColFiliais();
    TColFiliais(const TColFiliais&) = delete;
    TColFiliais& operator=(const TColFiliais&) = delete;

    int count() const { return static_cast<int>(m_itens.size()); }
    TFiliais* item(int i) const { return m_itens.at(static_cast<size_t>(i)).get(); }
    void adiciona(std::unique_ptr<TFiliais> filial) { m_itens.push_back(std::move(filial)); }

private:
    std::vector<std::unique_ptr<TFiliais>> m_itens;
};

class TEstadosDao {
public:
    explicit TEstadosDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    std::unique_ptr<TEstados> busca(const QString& estado);

private:
    QSqlDatabase m_conexao;
};

class TCidadesDao {
public:
    explicit TCidadesDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    std::unique_ptr<TCidades> busca(const QString& codcidade);

private:
    QSqlDatabase m_conexao;
};

class TFiliaisDao {
public:
    explicit TFiliaisDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}

    std::unique_ptr<TFiliais> buscaPorCodigo(const QString& codempresa);
    // All branches that meet the condition (SQL text of the calling code; its
    // values go in as ":NAME" parameters), in the given order (by code when
    // empty). None when no row.
    std::unique_ptr<TColFiliais> lista(const QString& condicao, const QString& ordem,
                                       const QVariantMap& parametros = {});
    // The branch's CGC; empty when there is no row.
    QString buscaCnpj(const QString& codempresa);
    // The branch of the query's current row, with its city and state.
    std::unique_ptr<TFiliais> montaFilial(const TQueryBdeDbExpress& consulta);

private:
    QSqlDatabase m_conexao;
};

// Branch reads on the program's connection (TConexao).
class TFilialBO {
public:
    static TFilialBO& getInstancia();
    static TFilialBO& get() { return getInstancia(); }

    std::unique_ptr<TFiliais> buscaFilial(const QString& codempresa);
    std::unique_ptr<TColFiliais> listaFiliais(const QString& condicao, const QString& ordem,
                                              const QVariantMap& parametros = {});

private:
    TFilialBO() = default;
};
