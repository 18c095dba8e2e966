#pragma once
// The people an identification searches, read from the suite's database: the
// users (CADUSUA) and the customers (CLIENTE) whose three templates are all
// filled, and the reader model of the installation.
//
// The users' lists carry the login in Nome and leave Codigo empty: a person
// found by a finger is known by his login, and no stored password is read
// for it. Database errors are raised as Erro.

#include "signon/core/senhabiometrica.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

// PARACAD.ModeloLeitorDigital, trimmed; none when the column does not exist
// or cannot be read. No PARACAD row reads as empty.
std::optional<QString> ModeloLeitorDigital(const QSqlDatabase& conexao);

struct TFiltroUsuariosBiometricos {
    // Managers only (Gerente "S" in any case).
    bool SomenteGerentes = false;
    // Leaves out the user of this login (the one being enrolled).
    std::optional<QString> ExcetoUsuario;
};

// Users with three templates, by login.
std::unique_ptr<TColecaoUsuarioBiometrico> CarregaUsuariosBiometricos(const QSqlDatabase& conexao,
                                                                      const TFiltroUsuariosBiometricos& filtro = {});
// Customers with three templates, by customer code (Nome: the customer's
// name, Codigo: the customer code).
std::unique_ptr<TColecaoUsuarioBiometrico> CarregaClientesBiometricos(const QSqlDatabase& conexao);
