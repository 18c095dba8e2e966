#pragma once
// Users (CADUSUA): the model, its data-access object, TUsuarioBO through which
// the session loads the logged user, and the list of the user's access level
// per window that the session keeps.

#include "data/modelotabela.h"

#include <QSqlDatabase>
#include <memory>
#include <vector>

// One user: a property per column of CADUSUA, declared as data and read with
// texto()/inteiro()/logico() by name. Usuario is held trimmed.
class TCadusua : public TModeloTabela {
    Q_OBJECT
public:
    TCadusua();
    const std::vector<TColuna>& colunas() const override;

    QString Usuario() const { return texto(QStringLiteral("Usuario")); }
    QString Senha() const { return texto(QStringLiteral("Senha")); }
    QString Nome() const { return texto(QStringLiteral("Nome")); }
    QString Codempresa() const { return texto(QStringLiteral("Codempresa")); }
    QString Alfa() const { return texto(QStringLiteral("Alfa")); }
    QString Gerente() const { return texto(QStringLiteral("Gerente")); }
    QString Ativo() const { return texto(QStringLiteral("Ativo")); }
    QString Digital1() const { return texto(QStringLiteral("Digital1")); }
    QString Digital2() const { return texto(QStringLiteral("Digital2")); }
    QString Digital3() const { return texto(QStringLiteral("Digital3")); }
    bool AgendaEnvioXML() const { return logico(QStringLiteral("AgendaEnvioXML")); }
    bool DisparaEnvioXML() const { return logico(QStringLiteral("DisparaEnvioXML")); }
};

// The user's level (0 no access .. 3 full access) on one window.
struct TNivelAcesso {
    QString Nome;
    int Nivel = 0;
};

class TColNivelAcesso {
public:
    // The entry of that window (name compared without regard to case); when
    // there is none, a new entry with that name and level 0, not in the list.
    TNivelAcesso busca(const QString& nome) const;
    void adiciona(const TNivelAcesso& nivel) { m_itens.push_back(nivel); }
    // Takes the entry of that window out of the list (nothing when absent).
    void remove(const TNivelAcesso& nivel);

    int count() const { return static_cast<int>(m_itens.size()); }
    const TNivelAcesso& item(int i) const { return m_itens.at(static_cast<size_t>(i)); }
    const std::vector<TNivelAcesso>& itens() const { return m_itens; }

private:
    std::vector<TNivelAcesso> m_itens;
};

class TCadusuaDao {
public:
    explicit TCadusuaDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The user of that login; none when there is no row.
    std::unique_ptr<TCadusua> busca(const QString& usuario);

private:
    QSqlDatabase m_conexao;
};

// User reads on the program's connection (TConexao).
class TUsuarioBO {
public:
    static TUsuarioBO& getInstancia();
    static TUsuarioBO& get() { return getInstancia(); }
    std::unique_ptr<TCadusua> buscaUsuario(const QString& usuario);

private:
    TUsuarioBO() = default;
};
