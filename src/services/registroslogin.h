#pragma once
// The records the login window makes after every "&Ok", whatever its outcome:
// the database identity (ID_BANCODADOS) and the version record
// (versaosistema.h), each followed by its report to the maker's
// version-history service (transmiteversao.h).
//
// - Unless this is the maker's own installation (the first 15 characters of
//   the company name equal those of the setting NomeEmpresaFabricante; an
//   empty setting names no installation) and when ID_BANCODADOS exists: the
//   customer code without an identity row gets one (only when the code is not
//   empty), and the row, when there is one, is reported.
// - For a logged user other than "ADMIN", with customer code, module code and
//   version known: the version is recorded on this machine and, when that
//   calls for it, reported.
//
// Nothing here reaches the user: failures are written to the file log.

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The row of ID_BANCODADOS of a customer code.
struct TIdBancoDados {
    QDate Data;
    QString IdBanco;
    QString CodCliente;
};

// The first 32 characters of the MD5 digest, in upper-case hexadecimal, of
// the branch's CNPJ, the customer code and the moment as "ddMMyyyyHHmm"
// (their Windows-1252 bytes).
QString GeraIdBanco(const QString& cgc, const QString& codCliente, const QDateTime& momento);

// True when ID_BANCODADOS has no row for the customer code.
bool FSemIdBancoDados(const QSqlDatabase& conexao, const QString& codCliente);
// Inserts the identity row of the customer code (today's date), outside any
// explicit transaction; nothing for an empty code. cgc: the logged branch's.
void PGravaIdBancoDados(const QSqlDatabase& conexao, const QString& cgc, const QString& codCliente);
std::optional<TIdBancoDados> BuscaIdBancoDados(const QSqlDatabase& conexao, const QString& codCliente);

// True when the company name names the maker's own installation.
bool InstalacaoDoFabricante(const QString& nomeEmpresa);

// What the records take from the login (the program-wide values).
struct TValoresLogin {
    QString NomeEmpresa;    // NomeEmpresaGeral
    QString CodCliente;     // CodigoClienteKestro
    QString CodEmpresa;     // CodEmpresaLogada
    QString Usuario;        // UsuarioLogadoLogin
    QString Sistema;        // CodigoSistemaAtual
    QString Versao;         // the program's version text
};

// The records and reports after "&Ok", on the main window's connection.
// Never raises.
void PRegistrosAposLogin(const QSqlDatabase& conexao, const TValoresLogin& valores) noexcept;
