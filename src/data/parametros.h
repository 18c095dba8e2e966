#pragma once
// The suite's one-row parameter tables: registration (PARACAD), invoicing
// (PARAFAT), invoice (PARANF) and fiscal-printer (PARAMECF, one row per
// branch) parameters. Each model declares its columns once as data (name,
// type, default) and is read by name with texto()/inteiro()/numero()/data()/
// logico(); the named getters are those other code uses.
//
// A column that older databases lack keeps the model's default; a null column
// reads as empty text or 0. The DAOs use a connection they do not own; the
// caller owns what they return (null: no row).

#include "data/enumeracoes.h"
#include "data/genericdao.h"
#include "data/modelotabela.h"

#include <QSqlDatabase>
#include <memory>

// Registration parameters. BuscaCEPBrasilApi starts at 1.
class TParacad : public TModeloTabela {
    Q_OBJECT
public:
    TParacad();
    const std::vector<TColuna>& colunas() const override;

    int Anobase() const { return inteiro(QStringLiteral("Anobase")); }
    int Portacomunicacao() const { return inteiro(QStringLiteral("Portacomunicacao")); }
    QString Modeloleitordigital() const { return texto(QStringLiteral("Modeloleitordigital")); }
    QString Acessacadusuariosomenteservidor() const { return texto(QStringLiteral("Acessacadusuariosomenteservidor")); }
};

// Invoicing parameters. The four UtilizarDescAtc* start at 1.
class TParafat : public TModeloTabela {
    Q_OBJECT
public:
    TParafat();
    const std::vector<TColuna>& colunas() const override;

    int MudarChat() const { return inteiro(QStringLiteral("MudarChat")); }
    QString LinkChatKestro() const { return texto(QStringLiteral("LinkChatKestro")); }
    QString LinkChatKestro1() const { return texto(QStringLiteral("LinkChatKestro1")); }
    QString LinkChatKestro2() const { return texto(QStringLiteral("LinkChatKestro2")); }
    TTipoComissaoEscalonada Tipo_Comissao_Escalonada() const {
        return static_cast<TTipoComissaoEscalonada>(inteiro(QStringLiteral("Tipo_Comissao_Escalonada")));
    }
};

// Invoice parameters (read through the generic DAO).
class TParanf : public TModeloTabela {
    Q_OBJECT
public:
    TParanf();
    const std::vector<TColuna>& colunas() const override;

    int EnvXML_Ativo() const { return inteiro(QStringLiteral("EnvXML_Ativo")); }
    QString EnvXML_CodEmpresas() const { return texto(QStringLiteral("EnvXML_CodEmpresas")); }
    int EnvXML_TipoEnvio() const { return inteiro(QStringLiteral("EnvXML_TipoEnvio")); }
    int EnvXML_IntervaloDias() const { return inteiro(QStringLiteral("EnvXML_IntervaloDias")); }
    int EnvXML_TpNfe() const { return inteiro(QStringLiteral("EnvXML_TpNfe")); }
    int EnvXML_TpNfce() const { return inteiro(QStringLiteral("EnvXML_TpNfce")); }
    int EnvXML_TpNfse() const { return inteiro(QStringLiteral("EnvXML_TpNfse")); }
    QString EnvXML_EmailDestinatarios() const { return texto(QStringLiteral("EnvXML_EmailDestinatarios")); }
};

// Fiscal-printer parameters of one branch. RecuperaDadosCupons starts true,
// InformaCreditoDisponivel 1 and Utilizapafecf "N".
class TParamecf : public TModeloTabela {
    Q_OBJECT
public:
    TParamecf();
    const std::vector<TColuna>& colunas() const override;

    QString Codempresa() const { return texto(QStringLiteral("Codempresa")); }
    QString Utilizapafecf() const { return texto(QStringLiteral("Utilizapafecf")); }
    bool RecuperaDadosCupons() const { return logico(QStringLiteral("RecuperaDadosCupons")); }
    // "N" for no parameters at all.
    static QString Utilizapafecf(const TParamecf* parametros) {
        return parametros ? parametros->Utilizapafecf() : QStringLiteral("N");
    }
};

class TParacadDao {
public:
    explicit TParacadDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    std::unique_ptr<TParacad> buscaParacad();
    // ANOBASE of the first row, read alone (the other columns may differ from
    // database to database); 0 when there is no row or it is null.
    int buscaAnobase();

private:
    QSqlDatabase m_conexao;
};

class TParafatDao {
public:
    explicit TParafatDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    std::unique_ptr<TParafat> buscaParafat();

private:
    QSqlDatabase m_conexao;
};

class TParanfDao : public TGenericDAO {
public:
    explicit TParanfDao(const QSqlDatabase& conexao);
    // The first row that meets the condition (empty: the first row); values
    // of the condition go in as ":NAME" parameters.
    std::unique_ptr<TParanf> buscaParanf(const QString& condicao = QString(), const QVariantMap& parametros = {});
};

class TParamecfDao {
public:
    explicit TParamecfDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    std::unique_ptr<TParamecf> getParamecf(const QString& codEmpresa);

private:
    QSqlDatabase m_conexao;
};
