#pragma once
// The session: who works where. The login fills it (logged branch, branch
// list, company name, movement date, user, module code, version, customer
// code, access levels per window); every other part reads it.
//
// Threads: the main thread fills and changes it; any thread may read it. All
// fields are guarded by one lock, and the branch, branch list and user are
// handed out as shared pointers, so a reader's object stays valid even when
// the login replaces it meanwhile.

#include "data/cadusua.h"
#include "data/filiais.h"

#include <QDateTime>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <memory>

// An integer and a list of texts kept for the suite's other modules.
class TProcessos {
public:
    int Numero = 0;
    QStringList Lista;
};

class TSessao {
public:
    static TSessao& getInstancia();
    static TSessao& get() { return getInstancia(); }

    // Replaces the logged branch by the branch of that code (none when the
    // code has no row). On failure the session has no logged branch.
    void setFilialLogada(const QString& codempresa);
    // Raises "Filial Logada não definida." when there is none.
    std::shared_ptr<const TFiliais> getFilialLogada() const;

    // Reloads the list of all branches, by code (none when there are none).
    void setColFiliais();
    std::shared_ptr<const TColFiliais> getColFiliais() const;

    // Replaces the logged user by the user of that login (none when no row).
    void setUsuarioLogado(const QString& usuario);
    // Raises "Usuário logado não definido." when there is none.
    std::shared_ptr<const TCadusua> getUsuarioLogado() const;

    void setDataMovimento(const QDateTime& data);
    QDateTime getDataMovimento() const;

    // Records the level ("0".."3"; any other text counts as 0) of a window:
    // one entry per window, the latest recorded last.
    void setNivelAcesso(const QString& nivel, const QString& nome);
    void limpaNiveisAcesso();
    // A copy of the levels (empty when none was recorded).
    TColNivelAcesso getNiveisAcesso() const;

    // The module by its three-letter code (exact, case-sensitive); any other
    // text gives 20, whose code is empty. "CMP" is a second code for "COM".
    void setSistema(const QString& codigo);
    int getSistema() const;
    QString getSiglaSistema() const;

    void setEmpresa(const QString& empresa);
    QString getEmpresa() const;
    void setVersao(const QString& versao);
    QString getVersao() const;
    void setCodigoCliente(const QString& codigo);
    QString getCodigoCliente() const;

    // The computer's name, found on first request.
    QString getNomeComputador();
    // Empresa + "/" + branch code + "-" + branch name; empty without a
    // logged branch. Never raises.
    QString getDescricaoEmpresa() const;
    // The database server's current date and time (program connection).
    // Raises "Falha ao buscar data/hora do servidor." on any failure.
    QDateTime getDataHoraServidor() const;

    TProcessos& getProcessos() { return m_processos; }

    // The three-letter code of a module number; empty for 20 and numbers
    // outside the table.
    static QString siglaDoSistema(int numero);

private:
    TSessao() = default;

    mutable QReadWriteLock m_trava;
    std::shared_ptr<const TFiliais> m_filialLogada;
    std::shared_ptr<const TColFiliais> m_filiais;
    std::shared_ptr<const TCadusua> m_usuarioLogado;
    std::unique_ptr<TColNivelAcesso> m_niveisAcesso;
    QString m_empresa;
    QDateTime m_dataMovimento;
    int m_sistema = 20;
    QString m_versao;
    QString m_nomeComputador;
    QString m_codigoCliente;
    TProcessos m_processos;
};
