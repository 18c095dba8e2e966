#pragma once
// A user's access to this module, as the user registration keeps it: the
// access type (0 Total: the marker in CADUSUA.Alfa; 1 Total ao Módulo:
// ACESSOMODULO.TipoAcesso 1; 2 Personalizado: one ACESSOS row per menu
// option with its level), the statement routines on those tables and the
// rights grid built from the main menu.
//
// Every routine runs on the connection it is given (the main window's
// CnVeltrax) and binds its values. Database errors are raised as Erro.

#include "signon/core/direitosmenu.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The access types, as the radio group "Acesso" numbers them.
enum TipoAcessoUsuario { AcessoTotal = 0, AcessoTotalModulo = 1, AcessoPersonalizado = 2 };

// The path of the clients row and its option, and the level "4" that the box
// "Não altera e nem exclui clientes" writes there.
inline constexpr const char* ExtensoClientes = "Cadastros ->Clientes ->Clientes";
inline constexpr const char* ExtensoClientesAntigo = "Cadastro ->Clientes ->Clientes";
inline constexpr const char* OpcaoClientes = "CLIENTE";

// The user's access type in the module. The marker in Alfa gives Total, as
// at the login; else an ACESSOMODULO row with 1 gives Total ao Módulo; any
// other row, or none, Personalizado (a row with 0 and no marker does not give
// everything at the login either).
int LeTipoAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema);
// CADUSUA.Alfa of the login, trimmed; empty when there is no row.
QString LeAlfa(const QSqlDatabase& conexao, const QString& login);
bool ExisteAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema, const QString& opcao);
// The option's level as a number; none when there is no row or the stored
// level is not a number.
std::optional<int> LeNivelAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema,
                                 const QString& opcao);
// Extenso is stored cut to 60 characters.
void InsereAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema, const QString& opcao,
                  const QString& nivel, const QString& extenso);
// Sets the level of the user's rows of the module (of that path when given).
void AtualizaAcesso(const QSqlDatabase& conexao, const QString& login, const QString& sistema, const QString& nivel,
                    const QString& extenso = QString());
// Deletes the user's ACESSOS rows of the module, or of every module.
void ApagaAcessos(const QSqlDatabase& conexao, const QString& login, const std::optional<QString>& sistema);
bool ExisteAcessoModulo(const QSqlDatabase& conexao, const QString& login, const QString& sistema);
void AtualizaAcessoModulo(const QSqlDatabase& conexao, const QString& login, const QString& sistema, int tipo);
void InsereAcessoModulo(const QSqlDatabase& conexao, const QString& login, const QString& sistema, int tipo);
// Deletes the user's ACESSOMODULO rows of the module, or of every module.
void ApagaAcessoModulo(const QSqlDatabase& conexao, const QString& login, const std::optional<QString>& sistema);
// The level of the user's first ACESSOS row with that path, of any module
// (0 when not a number); -1 when there is none.
int NivelPorExtenso(const QSqlDatabase& conexao, const QString& login, const QString& extenso);
// Copies the Alfa of origem into destino's row.
void ReplicaAlfa(const QSqlDatabase& conexao, const QString& destino, const QString& origem);

// Every row of ACESSOS as stored (not trimmed), in the table's order: the
// users report's lines.
struct TAcessoRelatorio {
    QString Usuario;
    QString Sistema;
    QString Opcao;
    QString Nivel;
    QString Extenso;
};
std::vector<TAcessoRelatorio> AcessosDoRelatorio(const QSqlDatabase& conexao);

// One row of the rights grid: a menu item that opens something.
struct TLinhaGrade {
    QString Extenso;    // the menu path, "Arquivo ->Gerar Sintegra"
    QString OpcaoMenu;  // the item's name in upper case, at most 8 characters
    bool SemAcesso = false;
    bool Consulta = false;
    bool NaoExclui = false;
    bool AcessoTotal = false;

    // "1", "2", "3" by the box set; empty for none or "Sem Acesso".
    QString Nivel() const;
    // Sets the box of a level (0 or none: "Sem Acesso"; 1 to 3; any other
    // level leaves the four clear).
    void defineNivel(std::optional<int> nivel);
};

// The caption without its "&" characters.
QString LegendaSemAtalho(const QString& legenda);

// The rows of the menu tree, in menu order: separators, items tagged -1, "S&air" and items
// whose hint is "DAV" get none; an item with children gets none of its own and prefixes
// its children's paths. Levels are those of origem in the module: with
// tipo Total ao Módulo every row has "Acesso Total".
std::vector<TLinhaGrade> MontaGradeAcessos(const QSqlDatabase& conexao, const TItemMenu& raiz, const QString& origem,
                                           const QString& sistema, int tipo);
