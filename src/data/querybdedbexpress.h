#pragma once
// One query object over a database connection: statement lines, parameters by
// name, a cursor over the result (Open, First, Next, Eof, FieldByName).
// Used by the common functions and the report set-up so that they work with
// whichever connection their caller holds (the program's own connection or
// the main window's).
//
// Parameters are written ":NAME" in the statement (outside quotes and
// comments) and are filled by name, without regard to case; the same name may
// occur several times. Values are always bound, never pasted into the text.

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class TQueryBdeDbExpress {
public:
    // Raises Erro "Objeto de conexão não informado" for a default-constructed
    // QSqlDatabase and "Objeto de conexão inválido" for one whose driver is
    // not available.
    explicit TQueryBdeDbExpress(const QSqlDatabase& conexao);
    ~TQueryBdeDbExpress();
    TQueryBdeDbExpress(const TQueryBdeDbExpress&) = delete;
    TQueryBdeDbExpress& operator=(const TQueryBdeDbExpress&) = delete;

    // The statement's lines (joined by line breaks when run).
    QStringList& SQL() { return m_sql; }
    const QStringList& SQL() const { return m_sql; }
    QString textoSQL() const;

    // Parameter names of the statement, in order of first occurrence, as written.
    QStringList Params() const;
    // The value of a parameter, to read or assign. Raises Erro when the
    // statement has no parameter of that name.
    QVariant& ParamByName(const QString& nome);
    // Assigns several parameters at once (names without ':'); each must exist.
    void defineParametros(const QVariantMap& valores);

    // Closes, then runs the statement and stands on its first row.
    void Open();
    // Runs a statement without a result set; returns the rows affected.
    int ExecSQL();
    void Close();
    // Back to the first row (runs the statement again when already past it).
    void First();
    void Next();
    bool Eof() const { return !m_ativo || !m_naLinha; }
    bool IsEmpty() const { return !m_ativo || !m_temLinhas; }
    bool Active() const { return m_ativo; }

    // The value of a field of the current row (null past the last row), a
    // CHAR value at its declared width (firebird::valor). Raises Erro when
    // the result has no field of that name.
    QVariant FieldByName(const QString& nome) const;
    // True when the result has a field of that name.
    bool temCampo(const QString& nome) const;
    // Fields of the current row, in result order (firebird::registro).
    QSqlRecord registro() const;

    QSqlDatabase conexao() const { return m_conexao; }

    // The statement with ":NAME" turned into "?", and the names in the order
    // of the placeholders (repeats included). Exposed for tests.
    struct Posicional {
        QString sql;
        QStringList nomes;
    };
    static Posicional converteParaPosicional(const QString& sql);

private:
    void executa(bool comResultado);

    QSqlDatabase m_conexao;
    QSqlQuery* m_query = nullptr;
    QStringList m_sql;
    QVariantMap m_valores;  // upper-case name -> value
    bool m_ativo = false;
    bool m_naLinha = false;
    bool m_temLinhas = false;
    int m_linha = -1;
};
