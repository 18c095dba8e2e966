#pragma once
// Database services shared by every module: transactions with an
// identifier, the per-form access levels of the logged user, existence tests
// on the server's catalogue, the fiscal environment of the logged branch, a
// one-value select, the database context procedure, small lookups, the
// server's time, the login of the main window's
// connection and the e-mail text of the invoice-file mailing.
//
// Statements run on the connection they are given. Values are always bound
// parameters; table and column names given as text are checked against the
// catalogue before they enter a statement.

#include "data/querybdedbexpress.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

// ---- Transactions ------------------------------------------------------------
// One shared descriptor; a start with the identifier of the transaction that
// runs on the connection joins it (a negative identifier never joins).
void IniciaTransacao(QSqlDatabase& conexao, int id);
void ConfirmaTransacao(QSqlDatabase& conexao, int id);  // nothing without a transaction
void CancelaTransacao(QSqlDatabase& conexao, int id);   // nothing without a transaction
int IdTransacaoAtual();                                 // identifier of the descriptor

// ---- Access levels -------------------------------------------------------------
// The access table: one row per form name (upper case, up to 50 characters)
// with the logged user's level "0" to "3". Main thread only.
struct TLinhaAcesso {
    QString FORM;
    QString NIVEL;
};

class TabelaAcessos {
public:
    static void limpa();
    // Appends a row (form upper-cased and cut to 50, level cut to 1).
    static void adiciona(const QString& form, const QString& nivel);
    static bool existe(const QString& form);
    static const std::vector<TLinhaAcesso>& linhas();
};

// Empties the access table and opens the kept queries "Select * From Acessos"
// and "Select * From CadUsua" on the connection (main window creation).
void CarregaAcessos(const QSqlDatabase& conexao);
// The kept queries (none before CarregaAcessos).
TQueryBdeDbExpress* ConsultaAcessos();
TQueryBdeDbExpress* ConsultaUsuarios();
// Closes and frees the kept queries (end of the program, tests).
void LiberaAcessos();

// The level stored for the form (upper-cased name), "0" when absent.
QString getNivelForm(const QString& nomeForm);
// The logged user's level for the form of that name: ADMIN and MESTRE get
// "3"; the offline restriction caps the level at "1" (for users other than
// those two, except on the form FPDVNFISC). The window form, NivelAcesso, is
// in widgets/acessosjanela.h.
QString NivelAcessoDoForm(const QString& nomeForm);
// Writes nivel into every row whose form is not in excecoes (any case).
void AlteraNiveisAcesso(const QString& nivel, const QStringList& excecoes = {});

// ---- Catalogue -----------------------------------------------------------------
// Names are trimmed and upper-cased. ExisteTabela and ExisteCampo keep their
// answers per connection until LimpaCacheCatalogo, and only for the opening
// of the connection they were read on: after the connection is closed and
// opened again, pointed at another database, or removed and added again
// under the same name, they ask the server anew. A connection that is not
// open is never answered from the cache.
bool ExisteTabela(const QSqlDatabase& conexao, const QString& tabela);
bool ExisteCampo(const QSqlDatabase& conexao, const QString& tabela, const QString& campo);
bool ExisteProcedure(const QString& nome, const QSqlDatabase& conexao);
void LimpaCacheCatalogo();
// Forgets the answers of one connection (by its name); called where the
// program closes or removes a connection.
void LimpaCacheCatalogo(const QSqlDatabase& conexao);
void LimpaCacheCatalogo(const QString& nomeConexao);

class TFuncoesBD {
public:
    // True when the catalogue lists the table as a user table.
    static bool ExisteTabela(const QSqlDatabase& conexao, const QString& tabela);
};

// ---- Fiscal environment of the logged branch (CodEmpresaLogada) -----------------
bool UtilizaNFe(const QSqlDatabase& conexao);
bool UtilizaNFCe(const QSqlDatabase& conexao);
bool UtilizaNFSe(const QSqlDatabase& conexao);
bool UtilizaSAT(const QSqlDatabase& conexao);

// ---- One-value select ------------------------------------------------------------
// "SELECT campo FROM tabela" and, when condicao is not empty, " WHERE " condicao.
QString MontaSelect(const QString& campo, const QString& tabela, const QString& condicao);
// The column's value in the first row the condition selects, as text (empty
// for no row or null). Table and column must exist in the catalogue; values
// go into the condition as ":NAME" parameters given in parametros. Failures
// raise Erro with the same message.
void RetornaValorCampo(const QString& tabela, const QString& campo, const QSqlDatabase& conexao, QString& valor,
                       const QString& condicao = QString(), const QVariantMap& parametros = {});

// ---- Procedures and lookups ---------------------------------------------------------
// Runs PALTERA_CONTEXTO(usuario, empresa, titulo) on the main window's database.
void AlteraContexto(const QString& usuario, const QString& empresa, const QString& titulo);
// The open query over the CDOPERC row of the operation; the caller owns it.
std::unique_ptr<TQueryBdeDbExpress> getOperacao(const QSqlDatabase& conexao, const QVariant& codOper);
// True for GERENTE = "S" and for the logins ADMIN and MESTRE.
bool UsuarioGerente(const QSqlDatabase& conexao, const QString& usuario);
QString getUrlVideoTreinamento(const QSqlDatabase& conexao, const QString& nomeForm);
// The server's CURRENT_TIMESTAMP.
QDateTime getDataHoraServidor(const QSqlDatabase& conexao);

// ---- Computer ---------------------------------------------------------------------------
QString getNomeComputador();

// ---- Connection settings of the main window ----------------------------------------------
// Copies database, user and password of origem into destino; a blank database
// comes from the alias "Veltrax" (its "SERVER NAME"), else from the folder part
// of its first line followed by "Veltrax.gdb".
void ConfiguraConexaoDbExpress(QSqlDatabase& destino, const QSqlDatabase& origem);
// Closes the connection and sets its user and password from "Veltrax.ini",
// section "Conexao", keys "Usuario" and "Senha" (enciphered), each only when
// not blank.
void ConfiguraLoginBDE(QSqlDatabase& conexao);
// The same rule on plain texts, reading "Veltrax.ini" of the given folder.
void LeLoginVeltraxIni(const QString& pasta, QString& usuario, QString& senha);

// ---- Mail text ------------------------------------------------------------------------------
QString CorpoEmailEnvioNotas(const QSqlDatabase& conexao, const QString& codEmpresa, const QString& periodo);
