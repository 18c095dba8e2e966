#pragma once
// Bulk reads straight through Firebird's own API (the OO API of fbclient),
// for work that reads whole tables of a period (the SINTEGRA gathering):
// no Qt SQL layer between the engine and the program, each row fetched into
// one message buffer and its values read by column position.
//
// A reader opens an attachment of its own to the database of a Qt
// connection (the same path, user and password; UTF-8 as the connection's
// character set, like the program's connections) and reads everything in
// one read-only snapshot transaction, so that every statement sees the
// database as it was when the reader was opened. Values are always bound
// ('?' placeholders), never pasted into the statement.
//
//   firebird::TLeitor leitor(dm.CnVeltrax());
//   firebird::TConsultaLeitor q = leitor.Prepara(
//       "SELECT NUMNF, SERIE, DT_EMISSAO, TOTALNF FROM NFSAIDC WHERE CODEMPRESA = ? AND DT_EMISSAO BETWEEN ? AND ?");
//   q.Liga(0, codEmpresa).Liga(1, inicio).Liga(2, fim).Executa();
//   while (q.Proxima()) { q.Texto(0) ... q.Data(2) ... q.Numero(3) ... }
//
// Errors are raised as Erro with the server's text translated as the rest of
// the program translates it.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

namespace firebird {

class TConsultaLeitor;

class TLeitor {
public:
    // Opens the attachment and the transaction; raises Erro when the
    // database cannot be opened.
    explicit TLeitor(const QSqlDatabase& conexao);
    ~TLeitor();
    TLeitor(const TLeitor&) = delete;
    TLeitor& operator=(const TLeitor&) = delete;

    // A statement with '?' placeholders, prepared in the reader's
    // transaction.
    TConsultaLeitor Prepara(const QString& sql);

    // Statements run by this reader so far.
    qint64 Execucoes() const;

    struct Interno;

private:
    std::unique_ptr<Interno> d;
};

class TConsultaLeitor {
public:
    TConsultaLeitor(TConsultaLeitor&&) noexcept;
    TConsultaLeitor& operator=(TConsultaLeitor&&) noexcept;
    ~TConsultaLeitor();

    // Values of the placeholders, from 0. An unbound placeholder is null. A
    // text longer than what its placeholder takes makes Executa raise Erro.
    TConsultaLeitor& Liga(int indice, const QString& valor);
    TConsultaLeitor& Liga(int indice, const QDate& valor);
    TConsultaLeitor& Liga(int indice, qint64 valor);
    TConsultaLeitor& Liga(int indice, int valor) { return Liga(indice, static_cast<qint64>(valor)); }
    TConsultaLeitor& Liga(int indice, double valor);
    TConsultaLeitor& LigaNulo(int indice);

    // Runs the statement (closing the rows of a previous run).
    void Executa();
    // The next row; false after the last.
    bool Proxima();
    // Closes the rows of the run (also done by the next Executa).
    void Fecha();

    int Colunas() const;
    QString NomeColuna(int coluna) const;   // the alias as the statement gives it

    // Values of the current row by column position, from 0. A null value
    // reads as an empty text, 0, or an invalid date.
    bool Nulo(int coluna) const;
    // Text as the program's connections give it: a CHAR value at its
    // declared width, numbers and dates in their text form (a null number
    // reads "0").
    QString Texto(int coluna) const;
    // The same text as its UTF-8 bytes, seen in the row just read (no copy
    // for a CHAR or VARCHAR column): valid until the next Proxima, Executa
    // or Bytes of the same column. Empty for a null value.
    QByteArrayView Bytes(int coluna) const;
    // Numbers: integers, NUMERIC/DECIMAL with their scale, floating point;
    // a text that holds a number is read as one.
    double Numero(int coluna) const;
    qint64 Inteiro(int coluna) const;
    // DATE, or the day of a TIMESTAMP.
    QDate Data(int coluna) const;
    QDateTime DataHora(int coluna) const;
    // The value as QVariant (QString, qint64, double, QDate, QDateTime,
    // QTime, bool; a null QVariant for null), for the few places that
    // handle any column.
    QVariant Valor(int coluna) const;

private:
    friend class TLeitor;
    struct Interno;
    explicit TConsultaLeitor(std::unique_ptr<Interno> d);
    std::unique_ptr<Interno> d;
};

}  // namespace firebird
