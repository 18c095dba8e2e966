#pragma once
// The program's own connection to the suite's database: settings found by a
// fixed chain of sources in the program folder, one kept connection for the
// main thread, independent connections for worker threads, and the one shared
// transaction of the business objects.

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <exception>

class TConexao {
public:
    static TConexao& getInstancia();
    static TConexao& get() { return getInstancia(); }

    // The kept connection (main thread). Built on first use; reopened when it
    // was closed (a reopening error reaches the caller unchanged).
    QSqlDatabase getConexao();

    // A new, open connection with the current settings. The caller owns it:
    // call liberaConexao() when done (from the thread that uses it).
    QSqlDatabase criaConexao();
    static void liberaConexao(QSqlDatabase& conexao);

    // Fills caminho, usuario and senha from the sources (see conexao.cpp).
    void carregaConfiguracao();

    // The shared transaction; every caller passes id 1. A start with the id of
    // a running transaction joins it.
    void iniciaTransacao(int id, QSqlDatabase* conexao = nullptr);
    void confirmaTransacao(int id, QSqlDatabase* conexao = nullptr);
    void cancelaTransacao(int id, QSqlDatabase* conexao = nullptr);
    bool emTransacao(QSqlDatabase* conexao = nullptr);
    // Marks a connection as running (or no longer running) a transaction
    // that another routine started on it.
    static void marcaTransacao(const QSqlDatabase& conexao, bool em);

    void fechaConexao();
    // Closes and forgets the kept connection: the next getConexao builds a
    // new one from the settings of the moment.
    void descartaConexao();

    // Settings as loaded last (the password only in memory).
    QString caminho() const;
    QString usuario() const;
    QString senha() const;

private:
    TConexao() = default;
    QSqlDatabase abre(const QString& nome);

    mutable QMutex m_mutex;
    QString m_nomeConexao;   // kept connection's name, empty until built
    QString FCaminho;
    QString FUsuario;
    QString FSenha;
    unsigned m_transactionId = 0;
};

// Portuguese text for a database error message.
QString TraduzErroBanco(const QString& mensagem);
QString TraduzErroBanco(const std::exception& erro);
