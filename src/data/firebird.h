#pragma once
// Low-level access to Firebird through Qt SQL: opening a connection from a
// path ("file", "host:file" or "host/port:file"), creating a database file and
// running a script of statements. A path without a host opens the file in
// this process (embedded engine); a host name goes through a server.

#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

namespace firebird {

struct Parametros {
    QString caminho;   // path as the settings give it
    QString usuario;
    QString senha;
};

struct Local {
    QString host;      // empty: embedded
    int porta = -1;
    QString arquivo;
};

// Splits "host:file" / "host/port:file". A single drive letter before the
// colon ("C:\...") is a Windows path, not a host.
Local interpretaCaminho(const QString& caminho);

// Unique connection name for a new connection of this process.
QString novoNomeConexao(const QString& prefixo);

// Adds a QIBASE connection with the given name and settings (not opened).
QSqlDatabase configura(const QString& nomeConexao, const Parametros& p);

// Called right before the program attaches to or detaches from a database.
// Firebird 3's engine, when it opens one of its shared files in /tmp/firebird
// (a first attachment, or a detachment after the database was shut down,
// which opens the monitoring file again), repeats a successful fstat for as
// long as the thread's errno says EINTR: an errno left over from a call that
// a signal interrupted earlier (the poll of the event loop, when SIGTERM
// arrives) makes it spin for ever, holding the machine-wide files that every
// other program using the embedded engine waits for. This clears errno.
void preparaChamadaMotor();

// Values as the program reads them. Over the UTF-8 connection the server
// pads a CHAR(n) value with blanks to 4n characters; these cut such a value
// back to its declared width, so that "S" reads as "S", not "S   ".
QVariant valorCampo(const QSqlField& campo, const QVariant& valor);
QVariant valor(const QSqlQuery& consulta, int indice);
QVariant valor(const QSqlQuery& consulta, const QString& campo);
// The current row (record() of the query with every value read as above).
QSqlRecord registro(const QSqlQuery& consulta);

// The columns of an executed statement (names, types, widths), without
// values. Qt's driver reads the catalogue again each time it is asked (once
// per NUMERIC column), and QSqlQuery asks it for every value read by name;
// these are kept per connection and statement text, until the connection
// goes away or LimpaCacheCatalogo is called for it.
QSqlRecord estrutura(const QSqlQuery& consulta);
// The position of a column in the executed statement, -1 when absent.
int indice(const QSqlQuery& consulta, const QString& campo);
// The value of a column by name as QSqlQuery::value(name) gives it (CHAR
// values at the connection's width), read through the kept columns.
QVariant valorBruto(const QSqlQuery& consulta, const QString& campo);
// The current row / a value read as registro / valor do, through columns
// given by estrutura (for statements run many times on tables that do not
// change meanwhile).
QSqlRecord registroPelas(const QSqlQuery& consulta, QSqlRecord colunas);
QVariant valorPelas(const QSqlQuery& consulta, const QSqlRecord& colunas, const QString& campo);
// Forgets the columns kept for a connection (after its tables changed).
void esqueceEstruturas(const QSqlDatabase& conexao);
void esqueceEstruturas();

// Pages the engine fetched from its cache for the database of an open
// connection since this program opened the database: every connection of
// the program to it, the bulk reader's too, counted by the engine (the
// benchmark's measure of the work a run asks of it). -1 when the driver does
// not say.
qint64 paginasBuscadas(const QSqlDatabase& conexao);

// While one lives, the database does not wait for the disk at every page
// the engine writes (its forced writes are off): for a tool that fills a
// database with many rows. The engine reopens the database file to change
// them, so one is made before any connection opens the database (it keeps
// an attachment of its own, which the others share) and ends after the last
// one closed it, turning them on again (as a new database has them). The
// connection names the database (configured, not open). Raises Erro when the
// database cannot be opened, or its owner or SYSDBA is not the user.
class TSemEscritaForcada {
public:
    explicit TSemEscritaForcada(const QSqlDatabase& conexao);
    ~TSemEscritaForcada();   // Termina, its failure left unsaid
    TSemEscritaForcada(const TSemEscritaForcada&) = delete;
    TSemEscritaForcada& operator=(const TSemEscritaForcada&) = delete;
    // Forced writes on again; Erro when they could not be.
    void Termina();

private:
    QSqlDatabase m_banco;
    void* m_conexao = nullptr;   // the attachment (Firebird::IAttachment)
};

// Creates an empty database file (dialect 3, default character set WIN1252).
// Throws Erro with the server's message on failure.
void criaBanco(const Parametros& p);

// Creates the database file and runs the scripts (texts, in order) on it.
// On failure the half-built file is removed and Erro raised.
void criaBancoComScripts(const Parametros& p, const QStringList& scripts);

// Runs a script of statements separated by ';' (quoted text and comments are
// respected), each in its own transaction. Throws Erro naming the statement.
void executaScript(QSqlDatabase& db, const QString& script);

}  // namespace firebird
