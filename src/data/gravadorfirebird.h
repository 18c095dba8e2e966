#pragma once
// Bulk writes straight through Firebird's own API (the OO API of fbclient),
// for tools that fill a database with many rows (the demo month of
// tools/gerademo): each statement prepared once and run from one message
// buffer, no Qt SQL layer between the program and the engine.
//
// A writer opens an attachment of its own to the database of a Qt
// connection (the same path, user and password; UTF-8) and writes in one
// transaction that keeps no undo log (a failed statement is not undone
// within the transaction: the caller gives up and the transaction is rolled
// back). Executa hands the row to a thread of the writer, which runs the
// rows in the order given while the caller builds the next ones; a row the
// engine refuses is reported by the writer's next call (Executa, Prepara,
// Confirma or Termina), naming its statement, and nothing after it is run.
// A tool that fills a whole database also turns its forced writes off first
// (firebird::defineEscritaForcada), or every page waits for the disk.
//
// Values are bound as QVariant and converted to each placeholder's type as
// Qt's driver converts a bound value (a null QString or QVariant is NULL;
// a number into NUMERIC rounded half up to its scale; a date, time or text
// as QVariant converts it), so that a row written here is the row the same
// values bound to a QSqlQuery write. A text longer than its column takes is
// refused (Qt's driver would cut it).
//
//   firebird::TGravador g(db);
//   firebird::TComandoGravador q = g.Prepara("INSERT INTO T (A, B) VALUES (?, ?)");
//   for (...) q.Liga(0, a).Liga(1, b).Executa();
//   g.Termina();
//
// Errors are raised as Erro with the server's text translated as the rest of
// the program translates it. A writer's statements go before the writer.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>

namespace firebird {

class TComandoGravador;

class TGravador {
public:
    // Opens the attachment and the transaction; raises Erro when the
    // database cannot be opened.
    explicit TGravador(const QSqlDatabase& conexao);
    // Rolls back what Confirma or Termina did not commit.
    ~TGravador();
    TGravador(const TGravador&) = delete;
    TGravador& operator=(const TGravador&) = delete;

    // A statement with '?' placeholders (INSERT, UPDATE, DELETE …).
    TComandoGravador Prepara(const QString& sql);

    // Commits what was written so far (other connections see it); the
    // writer goes on in a new transaction.
    void Confirma();
    // Commits and detaches. Nothing may be written after it.
    void Termina();

    // Rows handed to this writer so far (all of them run once Termina
    // returns).
    qint64 Execucoes() const;

    struct Interno;

private:
    std::unique_ptr<Interno> d;
};

class TComandoGravador {
public:
    TComandoGravador(TComandoGravador&&) noexcept;
    TComandoGravador& operator=(TComandoGravador&&) noexcept;
    ~TComandoGravador();

    int Parametros() const;
    // The value of a placeholder, from 0, kept until it is bound again. An
    // unbound placeholder is NULL.
    TComandoGravador& Liga(int indice, const QVariant& valor);
    // Runs the statement with the values bound (in the writer's thread).
    void Executa();

private:
    friend class TGravador;
    struct Interno;
    explicit TComandoGravador(std::unique_ptr<Interno> d);
    std::unique_ptr<Interno> d;
};

}  // namespace firebird
