#pragma once
// The users' background pictures of the main window, table IMAGEMFUNDO: one
// row per login (and branch, where the table has the column CODEMPRESA), the
// login "ALL" holding the picture for everybody without one of their own.
// TImagemFundoDados is the main window's data set over that table: the rows
// the last opening found, and the storing and deleting of the user's row.
// Pictures are kept as the bytes stored (JPEG, or a bitmap in rows of older
// versions); turning them into images is the window's business.
//
// Statements run on the connection given (the main window's), outside any
// transaction of their own: each change is applied at once.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

struct TLinhaImagemFundo {
    QString Usuario;
    QVariant Codempresa;  // null without the column, or a null column
    QByteArray Imagem;
    bool ImagemNula = true;
};

class TImagemFundoDados {
public:
    explicit TImagemFundoDados(const QSqlDatabase& conexao = QSqlDatabase());
    void setConexao(const QSqlDatabase& conexao) { m_conexao = conexao; }
    QSqlDatabase conexao() const { return m_conexao; }

    // Whether IMAGEMFUNDO has the column CODEMPRESA (asked of the catalogue).
    bool TemCodempresa() const;

    // Opens the rows of the login and branch (only where the table has
    // CODEMPRESA); when that gives none, the rows of the login; when still
    // none, the rows of the login "ALL". Rows in branch order.
    void AbreParaUsuario(const QString& usuario, const QString& codEmpresa);
    void Fecha() { m_linhas.clear(); }

    bool IsEmpty() const { return m_linhas.empty(); }
    // The current (first) row; none when empty.
    const TLinhaImagemFundo* Atual() const { return m_linhas.empty() ? nullptr : &m_linhas.front(); }
    const std::vector<TLinhaImagemFundo>& Linhas() const { return m_linhas; }

    // Stores the picture in the user's row (login and branch where the table
    // has CODEMPRESA, else the login), adding the row when there is none;
    // never touches the row of "ALL" or of another branch. The open rows
    // follow the change.
    void GravaImagem(const QString& usuario, const QString& codEmpresa, const QByteArray& imagem);

    // Deletes the user's row, looked up like the opening: login and branch
    // (where the table has CODEMPRESA), else the first row of the login.
    // False when the user has no row (nothing changes). The open rows follow.
    bool ApagaImagem(const QString& usuario, const QString& codEmpresa);

private:
    std::vector<TLinhaImagemFundo> leLinhas(const QString& condicao, const QVariantMap& parametros) const;

    QSqlDatabase m_conexao;
    std::vector<TLinhaImagemFundo> m_linhas;
};
