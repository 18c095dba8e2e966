/*
 * Replaces one user's stored password: a first query confirms that the login has a row, then the
 * encoded password is written inside a transaction whose failure surfaces as Erro.
 */
#include "signon/core/novasenha.h"

#include "base/criptografia.h"
#include "base/erro.h"
#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"

int GravaNovaSenha(QSqlDatabase& conexao, const QString& login, const QString& novaSenha) {
    {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << QStringLiteral("SELECT USUARIO FROM CADUSUA WHERE USUARIO = :PUSUARIO");
        q.ParamByName(QStringLiteral("PUSUARIO")) = login;
        q.Open();
        const bool existe = !q.IsEmpty();
        q.Close();
        if (!existe) return 0;
    }
    try {
        // Encoded first, so the transaction opens only once the value to store is ready.
        const QString codigo = CodificaSenha(novaSenha, 8);
        IniciaTransacao(conexao, 1);
        TQueryBdeDbExpress u(conexao);
        u.SQL() << QStringLiteral("UPDATE CADUSUA SET Senha = :PSenha WHERE USUARIO = :PUsuario");
        u.ParamByName(QStringLiteral("PSenha")) = codigo;
        u.ParamByName(QStringLiteral("PUsuario")) = login;
        const int linhas = u.ExecSQL();
        ConfirmaTransacao(conexao, 1);
        return linhas;
    } catch (const std::exception& e) {
        // A failing rollback is swallowed so that the caller still receives the error that caused
        // it.
        try {
            CancelaTransacao(conexao, 1);
        } catch (...) {
        }
        throw Erro(mensagemDe(e));
    }
}
