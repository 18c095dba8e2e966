#pragma once
// Pre-sale (DAV) parameters of one company: the PARAMDAV row and the rows of
// its satellite tables (payment forms, report models, receivable document
// types, users allowed to change prices, product search orders, scale,
// profitability, cash-on-delivery terms, checkout scale).
//
// Every model declares its columns once as data and is read by name
// (texto()/inteiro()/numero()/data()/logico()). Each satellite is absent
// (null) when its table has no row for the company; lists too (never empty).

#include "data/enumeracoes.h"
#include "data/genericdao.h"
#include "data/modelotabela.h"

#include <QSqlDatabase>
#include <memory>
#include <vector>

// A model whose column table is given at construction.
class TModeloDeclarado : public TModeloTabela {
public:
    explicit TModeloDeclarado(const std::vector<TColuna>& colunas) : m_colunas(colunas) { aplicaPadroes(); }
    const std::vector<TColuna>& colunas() const override { return m_colunas; }

private:
    const std::vector<TColuna>& m_colunas;
};

// A plain list that owns its items.
template <class T>
class TListaModelos {
public:
    void adiciona(std::unique_ptr<T> item) { m_itens.push_back(std::move(item)); }
    int count() const { return static_cast<int>(m_itens.size()); }
    const T* item(int i) const { return m_itens.at(static_cast<size_t>(i)).get(); }

private:
    std::vector<std::unique_ptr<T>> m_itens;
};

#define PELVANTORI_MODELO_DECLARADO(Classe) \
    class Classe : public TModeloDeclarado { \
    public: \
        Classe(); \
    };

// Formapagtodav: Codempresa, Dinheiro, Cheque, Receber, Convenio, Ticket,
// Cartao, Financeira, Creditos, Depositos ("S" = enabled), CarteiraDigital (1).
PELVANTORI_MODELO_DECLARADO(TFormapagtodav)
// Formapgtoavistanodav: the same forms for cash sales.
PELVANTORI_MODELO_DECLARADO(TFormapgtoavistanodav)
// Modelorelatoriodav: Codempresa, Nomemodelorelatorio.
PELVANTORI_MODELO_DECLARADO(TModelorelatoriodav)
// Tipodoctocontasreceberdav: Codempresa, TipoDocpgreceber, TipoDocpgconvenio,
// TipoDocpgcartao, TipoDocpgfinanceira.
PELVANTORI_MODELO_DECLARADO(TTipodoctocontasreceberdav)
// Usuarioalteraprecodav: Codempresa, Usuario.
PELVANTORI_MODELO_DECLARADO(TUsuarioalteraprecodav)
// Ordempesquisaproduto: Codempresa, Codpesq, Ordempesq, Campopesquisa,
// Nomeordempesquisa.
PELVANTORI_MODELO_DECLARADO(TOrdempesquisaproduto)
// Parambalancadav: the scale settings of the pre-sale.
PELVANTORI_MODELO_DECLARADO(TParambalancadav)
// Pararentabilidade: the profitability settings.
PELVANTORI_MODELO_DECLARADO(TPararentabilidade)
// CONFIGBALANCA: the checkout scale (Marca, Paridade, ControleFluxo are the
// ordinals of TMarcaBalancaCheckout, TParidadeBalanca, TControleFluxoBalanca).
PELVANTORI_MODELO_DECLARADO(TConfigBalanca)

#undef PELVANTORI_MODELO_DECLARADO

// A cash-on-delivery term of a company.
struct TPrazoscontraentrega {
    QString Codempresa;
    QString Codprazo;
};

using TColModelorelatoriodav = TListaModelos<TModelorelatoriodav>;
using TColOrdempesquisaproduto = TListaModelos<TOrdempesquisaproduto>;
using TColPrazoscontraentrega = std::vector<TPrazoscontraentrega>;

class TColUsuarioalteraprecodav : public TListaModelos<TUsuarioalteraprecodav> {
public:
    // True when an item has both the code and the login (each trimmed, exact).
    bool ExisteUsuario(const QString& codEmpresa, const QString& usuario) const;
    // The same on a list that may be absent (false then).
    static bool existeUsuarioEm(const TColUsuarioalteraprecodav* lista, const QString& codEmpresa,
                                const QString& usuario) {
        return lista && lista->ExisteUsuario(codEmpresa, usuario);
    }
};

// The PARAMDAV row of a company, with its satellites (owned).
class TParamdav : public TModeloTabela {
    Q_OBJECT
public:
    TParamdav();
    const std::vector<TColuna>& colunas() const override;

    QString Codempresa() const { return texto(QStringLiteral("Codempresa")); }

    const TFormapagtodav* getFormapagtodav() const { return m_formapagtodav.get(); }
    const TFormapgtoavistanodav* getFormapgtoavistanodav() const { return m_formapgtoavistanodav.get(); }
    const TParambalancadav* getParambalancadav() const { return m_parambalancadav.get(); }
    const TPararentabilidade* getPararentabilidade() const { return m_pararentabilidade.get(); }
    const TColModelorelatoriodav* getColModelorelatoriodav() const { return m_modelos.get(); }
    const TColUsuarioalteraprecodav* getColUsuarioalteraprecodav() const { return m_usuarios.get(); }
    const TTipodoctocontasreceberdav* getTipodoctocontasreceberdav() const { return m_tipodocto.get(); }
    const TColOrdempesquisaproduto* getColOrdempesquisaproduto() const { return m_ordens.get(); }
    const TColPrazoscontraentrega* getColPrazoscontraentrega() const { return m_prazos.get(); }
    const TConfigBalanca* getConfigBalanca() const { return m_configBalanca.get(); }
    // True when some payment form is enabled (set with the payment forms).
    bool FormasPagamentoConfiguradas() const { return m_formasConfiguradas; }

    // Setting the payment forms also works out FormasPagamentoConfiguradas;
    // setting none leaves it as it was.
    void setFormapagtodav(std::unique_ptr<TFormapagtodav> v);
    void setFormapgtoavistanodav(std::unique_ptr<TFormapgtoavistanodav> v) { m_formapgtoavistanodav = std::move(v); }
    void setParambalancadav(std::unique_ptr<TParambalancadav> v) { m_parambalancadav = std::move(v); }
    void setPararentabilidade(std::unique_ptr<TPararentabilidade> v) { m_pararentabilidade = std::move(v); }
    void setColModelorelatoriodav(std::unique_ptr<TColModelorelatoriodav> v) { m_modelos = std::move(v); }
    void setColUsuarioalteraprecodav(std::unique_ptr<TColUsuarioalteraprecodav> v) { m_usuarios = std::move(v); }
    void setTipodoctocontasreceberdav(std::unique_ptr<TTipodoctocontasreceberdav> v) { m_tipodocto = std::move(v); }
    void setColOrdempesquisaproduto(std::unique_ptr<TColOrdempesquisaproduto> v) { m_ordens = std::move(v); }
    void setColPrazoscontraentrega(std::unique_ptr<TColPrazoscontraentrega> v) { m_prazos = std::move(v); }
    void setConfigBalanca(std::unique_ptr<TConfigBalanca> v) { m_configBalanca = std::move(v); }

private:
    std::unique_ptr<TFormapagtodav> m_formapagtodav;
    std::unique_ptr<TFormapgtoavistanodav> m_formapgtoavistanodav;
    std::unique_ptr<TParambalancadav> m_parambalancadav;
    std::unique_ptr<TPararentabilidade> m_pararentabilidade;
    std::unique_ptr<TColModelorelatoriodav> m_modelos;
    std::unique_ptr<TColUsuarioalteraprecodav> m_usuarios;
    std::unique_ptr<TTipodoctocontasreceberdav> m_tipodocto;
    std::unique_ptr<TColOrdempesquisaproduto> m_ordens;
    std::unique_ptr<TColPrazoscontraentrega> m_prazos;
    std::unique_ptr<TConfigBalanca> m_configBalanca;
    bool m_formasConfiguradas = false;
};

// ---- Readers (each on the connection given; none when there is no row) ----------

struct TFormapagtodavDaoImpl {
    QSqlDatabase conexao;
    std::unique_ptr<TFormapagtodav> buscaFormapagtodav(const QString& codEmpresa);
};
struct TFormapgtoavistanodavDao {
    QSqlDatabase conexao;
    std::unique_ptr<TFormapgtoavistanodav> buscaFormapgtoavistanodav(const QString& codEmpresa);
};
struct TModelorelatoriodavDaoImpl {
    QSqlDatabase conexao;
    std::unique_ptr<TColModelorelatoriodav> buscaModelos(const QString& codEmpresa);
};
struct TTipodoctocontasreceberdavDao {
    QSqlDatabase conexao;
    std::unique_ptr<TTipodoctocontasreceberdav> buscaTipodocto(const QString& codEmpresa);
};
struct TUsuarioalteraprecodavDaoImpl {
    QSqlDatabase conexao;
    std::unique_ptr<TColUsuarioalteraprecodav> buscaUsuarios(const QString& codEmpresa);
};
struct TOrdempesquisaprodutoDaoImpl {
    QSqlDatabase conexao;
    std::unique_ptr<TColOrdempesquisaproduto> buscaOrdens(const QString& codEmpresa);  // by OrdemPesq
};
struct TParambalancadavDao {
    QSqlDatabase conexao;
    std::unique_ptr<TParambalancadav> buscaParambalancadav(const QString& codEmpresa);
};
struct TPararentabilidadeDao {
    QSqlDatabase conexao;
    // The first row meeting the condition (values as ":NAME" parameters);
    // a blank condition: the first row of the table.
    std::unique_ptr<TPararentabilidade> buscaPararentabilidade(const QString& condicao,
                                                               const QVariantMap& parametros = {});
};
struct TPrazoscontraentregaDao {
    QSqlDatabase conexao;
    std::unique_ptr<TColPrazoscontraentrega> buscaPrazos(const QString& codEmpresa);  // none for a blank code
};
class TConfigBalancaDAO : public TGenericDAO {
public:
    explicit TConfigBalancaDAO(const QSqlDatabase& conexao);
    std::unique_ptr<TConfigBalanca> buscaConfigBalanca(const QString& codEmpresa);  // none for a blank code
};

class TParamdavDao : public TGenericDAO {
public:
    explicit TParamdavDao(const QSqlDatabase& conexao);
    // The company's row with its satellites; none when there is no row.
    std::unique_ptr<TParamdav> buscaParamdav(const QString& codEmpresa);
    void CarregaListas(TParamdav& paramdav);
};
