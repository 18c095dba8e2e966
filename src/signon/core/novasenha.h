#pragma once
// The user's own password change: stores the new password, encoded as
// CADUSUA.Senha holds it, in the user's row.

#include <QSqlDatabase>
#include <QString>

// When CADUSUA has a row for the login: in transaction 1 of the connection,
// sets its Senha to CodificaSenha(novaSenha, 8) and commits. Returns the rows
// written (0 when the login has no row: nothing is written). On any error
// the transaction is rolled back and the error raised as Erro; its message
// never carries the password.
int GravaNovaSenha(QSqlDatabase& conexao, const QString& login, const QString& novaSenha);
