#pragma once
// A fresh Firebird database file for one test: a copy of a template built
// once per test run from db/schema.sql, in a temporary folder that goes away
// with the object.

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

class BancoTeste {
public:
    BancoTeste();
    ~BancoTeste();
    BancoTeste(const BancoTeste&) = delete;
    BancoTeste& operator=(const BancoTeste&) = delete;

    const QString& caminho() const { return m_caminho; }
    QString pasta() const { return m_dir.path(); }

    // An open connection to the copy, owned by this object.
    QSqlDatabase db();

    // Runs statements (separated by ';') on the copy; fails the test on error.
    void executa(const QString& sql);

private:
    QTemporaryDir m_dir;
    QString m_caminho;
    QString m_nomeConexao;
};
