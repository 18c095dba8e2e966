#pragma once
// The selection texts of the user record and where their candidates come
// from: the codes of a code/description table joined by "/", the prices a
// user may pick ("1/" to "4/" and "C"), the operation types per user (table
// CdOperC_CadUsua) and the conditions of the five code lists.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

// The multi-selection statement of a table (names are the program's own,
// never typed by the user).
QString MontaSqlSelecao(const QString& tabela, const QString& campoCodigo, const QString& campoDescricao,
                        const QString& condicao);
// The rows of a multi-selection statement (MontaSqlSelecao): code (trimmed)
// and description.
struct TItemSelecao {
    QString Codigo;
    QString Descricao;
};
std::vector<TItemSelecao> ItensSelecao(const QSqlDatabase& conexao, const QString& sql);
// The codes of a selection text, one per entry, trimmed, without empty ones.
QStringList CodigosDaSelecao(const QString& selecionados);
// The codes joined by "/" (none at the end).
QString TextoDaSelecao(const QStringList& codigos);
// Adds the code when absent, removes it when present.
void AlternaCodigo(QStringList& marcados, const QString& codigo);

// The candidate conditions of the code lists.
QString CondicaoTiposOperacao();   // the pre-sale operation types
QString CondicaoTiposVenda();      // " Ativo = 1 "

// The prices: 0 to 3 are "Preço 1" to "Preço 4", 4 is "Preço Custo".
std::vector<bool> PrecosDaSelecao(const QString& selecionados);
QString SelecaoDePrecos(const std::vector<bool>& marcados);

// The operation types of CdOperc whose Ativo is "S", with the user's mark.
struct TTipoOperacaoUsuario {
    QString Codigo;
    QString Descricao;
    bool Marcado = false;
};
std::vector<TTipoOperacaoUsuario> CarregaTiposOperacao(const QSqlDatabase& conexao, const QString& usuario);
// Replaces the user's rows by one per code; the single code "XXX" leaves none;
// an empty list changes nothing. No transaction of its own.
void GravaTiposOperacao(const QSqlDatabase& conexao, const QString& usuario, const QStringList& codigos);
void ExcluiTiposOperacao(const QSqlDatabase& conexao, const QString& usuario);

// The users to receive the copy of the rights: a mark "M" per login.
struct TUsuarioReplicacao {
    QString Usuario;
    QString Marcador;  // "M" or "D"
};
// The active users but ADMIN and MESTRE, by login, unmarked.
std::vector<TUsuarioReplicacao> UsuariosReplicacao(const QSqlDatabase& conexao);
