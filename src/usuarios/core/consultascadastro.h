#pragma once
// What the user registration window looks up besides the user: the seller,
// branch, buyer and delivery-profile codes of the record (their lists for the
// look-up boxes and the check of one code), and the parameters that decide
// which of its boxes are shown.
//
// Statements run on the connection given with bound values; database errors
// are raised as Erro.

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// The four code look-ups of the record.
enum class TConsultaCodigo { Vendedor, Filial, Comprador, PerfilEntrega };

struct TItemConsulta {
    QString Codigo;
    QString Descricao;  // what the look-up box shows
};

// Every row of the look-up's table: sellers and delivery profiles by name,
// branches and buyers by code. A buyer shows its name and its code.
std::vector<TItemConsulta> ListaConsulta(const QSqlDatabase& conexao, TConsultaCodigo consulta);
// The row of that code (exact), none when it is not registered.
std::optional<TItemConsulta> BuscaConsulta(const QSqlDatabase& conexao, TConsultaCodigo consulta, const QString& codigo);
// How many characters the code is zero-filled to.
int TamanhoCodigo(TConsultaCodigo consulta);

// PARAFAT.UtilizaControleEntrega is "S": the delivery profile is kept.
bool UtilizaControleEntrega(const QSqlDatabase& conexao);
// PARACAD.AcessaCadUsuarioSomenteServidor is "S": the registration opens only
// on the server. Raises Erro when the parameter cannot be read.
bool CadastroSomenteServidor(const QSqlDatabase& conexao);
// PARAVEN2.RASTREASERIE is "S": serial numbers are tracked, and "Pode Alterar
// Serial" is shown.
bool RastreaSerie(const QSqlDatabase& conexao);
// The installation is the maker's: the first 15 characters of the company
// name equal those of the setting NomeEmpresaFabricante (empty: no
// installation is the maker's).
bool EmpresaFabricante(const QString& nomeEmpresa);
