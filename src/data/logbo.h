#pragma once
// The audit log: one MOVLOG row per user action on the suite's data (table,
// key, action, user, server date and time, workstation time, module code,
// remark). Every module of the suite writes the same table.

#include "data/modelotabela.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QVariantMap>
#include <memory>

// One MOVLOG row.
class TMovlog : public TModeloTabela {
    Q_OBJECT
    Q_PROPERTY(QString Nometab MEMBER Nometab)
    Q_PROPERTY(QString Chave MEMBER Chave)
    Q_PROPERTY(QString Acao MEMBER Acao)
    Q_PROPERTY(QString Usuario MEMBER Usuario)
    Q_PROPERTY(QDateTime Data MEMBER Data)
    Q_PROPERTY(QString Hora MEMBER Hora)
    Q_PROPERTY(QString Sistema MEMBER Sistema)
    Q_PROPERTY(QString Observacao MEMBER Observacao)
public:
    QString Nometab, Chave, Acao, Usuario;
    QDateTime Data;
    QString Hora, Sistema, Observacao;
};

class TMovlogDao {
public:
    explicit TMovlogDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The first row that meets the condition (SQL text of the calling code,
    // its values as ":NAME" parameters); none when there is no row.
    std::unique_ptr<TMovlog> getMovlog(const QString& condicao, const QVariantMap& parametros = {});
    // Inserts the row with each text cut to its column's width. Runs in the
    // connection's current transaction, if any. Raises Erro on failure.
    bool insere(const TMovlog& movlog);

private:
    QSqlDatabase m_conexao;
};

class TLogBO {
public:
    // Action codes of gravaLog.
    enum Acao {
        Inclusao = 0, Exclusao, Alteracao, Desativou, Liquidacao, Protesto, Prorrogacao, Transferencia,
        Estorno, Liberacao, Recusa, Reimpressao, AcessoRemoto, ErroAcao, ConferenciaCega
    };

    static TLogBO& getInstancia();
    static TLogBO& get() { return getInstancia(); }

    // The text stored in Acao for an action code (empty for an unknown code).
    static QString textoAcao(int acao);

    // Writes one row for the session's logged user and module, with the
    // server's date and time, on the program's connection, inside the
    // transaction that runs there (it starts and commits none of its own).
    // Raises "Falha ao registrar Log da movimentação.\r" + the reason.
    bool gravaLog(const QString& tabela, const QString& chave, int acao, const QString& observacao);
    // True when a MOVLOG row meets the condition ("Nometab = :NOMETAB" with
    // {"NOMETAB": ...}); an empty condition is false without reading.
    // Raises "Falha ao verificar existência de Log.\r" + the reason.
    bool existeLog(const QString& condicao, const QVariantMap& parametros = {});

private:
    TLogBO() = default;
};
