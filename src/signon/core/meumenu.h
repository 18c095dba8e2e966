#pragma once
// What the favourites menu ("M&eu Menu") and the user's menu order keep in the
// database: MEUMENU, one row per user, module and favourite option, and
// CADUSUA.ORDENAMENU ("S" when the user wants the menus sorted). The window
// and the menu itself are in signon/ui (configurameumenu.h, ordenamenu.h).
//
// Rows are looked up by the first 10 characters of the login and of the
// module code and the first 8 of the option, each in capitals. Statements run
// on the connection given (the main window's), in its current transaction.

#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

struct TLinhaMeuMenu {
    QString Usuario;
    QString SistemaC;
    QString OpcaoMenu;
    QString Extenso;
};

class TMeuMenuDao {
public:
    explicit TMeuMenuDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}

    // The user's favourites of the module, ordered by Extenso; with an option,
    // only its row.
    std::vector<TLinhaMeuMenu> Busca(const QString& usuario, const QString& sistema, const QString& opcao = QString());
    void Insere(const TLinhaMeuMenu& linha);
    // Deletes the row that Busca with the same arguments finds.
    void Exclui(const QString& usuario, const QString& sistema, const QString& opcao);

    // CADUSUA.ORDENAMENU of the user; none when the column does not exist or
    // the user has no row.
    std::optional<QString> OrdenaMenu(const QString& usuario);
    void GravaOrdenaMenu(const QString& usuario, const QString& valor);

private:
    QSqlDatabase m_conexao;
};

// True when the tax-benefit notice is due for the branch's state: it occurs in
// the text of the parameter "UF_OBRIGA_CBENEF" (an empty state never does) and
// the audit log holds no row of table "NT2019001".
bool AvisoCodigoBeneficioPendente(const QString& ufFilial);
