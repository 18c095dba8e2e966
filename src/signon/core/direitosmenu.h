#pragma once
// Rights on the menu: which items of the main menu the user may use, and the
// level of every window they open.
//
// The window layer hands the menu over as a tree of TItemMenu (name, caption,
// hint, children); AplicaDireitos decides each item's enabled state and the
// windows' levels, without touching a widget. The hint of an item that opens
// windows names them, separated by ";"; the level of a window is what the
// user's ACESSOS row of the item gives ("1" to "3"), or "3" for a user with
// total access.
//
// Two rules on the menu's design hold for the items the user may use: a name
// of at most 8 characters and a hint. An item that breaks one stops the walk:
// nothing is enabled and no level is recorded, and the program must end.

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <map>
#include <utility>
#include <vector>

struct TItemMenu {
    QString Nome;      // the item's name (objectName)
    QString Legenda;   // its caption; "-" for a separator
    QString Dica;      // its hint: the forms it opens, ";"-separated
    std::vector<TItemMenu> Filhos;
    QObject* Origem = nullptr;  // the widget-side object the window layer maps back
    bool Habilitado = false;    // decided by AplicaDireitos
    int Tag = 0;                // the item's "Tag" property; -1: not a right of its own (user administration leaves it out)
};

// The rights of one user in one module.
struct TDireitosUsuario {
    QString Login;
    // True for ADMIN and MESTRE, the CADUSUA.Alfa marker and module access
    // type 1: every item gets level "3".
    bool Total = false;
    // ACESSOS.NivelAcess by OpcaoMenu (the item's name in upper case).
    std::map<QString, QString> Niveis;
};

// Reads the user's rights in the module: CADUSUA.Alfa, ACESSOMODULO and the
// ACESSOS rows. Database errors are raised as Erro.
TDireitosUsuario CarregaDireitos(const QSqlDatabase& conexao, const QString& login, const QString& sistema);

struct TResultadoDireitos {
    bool Interrompido = false;  // a badly designed item stopped the walk
    QString Mensagem;           // why, for the user
    bool RaizHabilitada = false;
    // (FORM in upper case, level) in the order they are recorded.
    std::vector<std::pair<QString, QString>> Acessos;
};

// Walks the children of raiz and sets every item's Habilitado. formsExistentes:
// the forms already in the access table (a hint's last form is recorded only
// when not yet there). aoRegistrar runs after each item registered (progress).
// When Interrompido, every Habilitado is false and Acessos is empty.
TResultadoDireitos AplicaDireitos(TItemMenu& raiz, const TDireitosUsuario& direitos,
                                  const std::vector<QString>& formsExistentes = {},
                                  const std::function<void()>& aoRegistrar = {});

// Records the result in the access table and the session (whose levels are
// emptied first). Nothing is recorded for an interrupted walk.
void RegistraAcessos(const TResultadoDireitos& resultado);
