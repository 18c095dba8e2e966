#pragma once
// The favourites: every user picks menu options that then appear, for that
// user and module, under a top-level item "M&eu Menu" placed first in the main
// menu, below an item "Configuração" that opens the window "Opção de Menu"
// where they are chosen, and a separator. The favourites follow the order of
// their stored captions; an option no longer in the menu, or hidden, is
// neither shown nor offered, and stays stored. A favourite copies its
// option's hint, click and enabled state when the menu is built.
//
// The window also keeps the user's wish for sorted menus
// (CADUSUA.ORDENAMENU), applied at the next login (ordenamenu.h).
//
// Saving runs in a transaction of its own on the main window's connection,
// which it always ends: Ok commits; leaving otherwise after changing a
// favourite asks "Deseja salvar as alterações?" (No rolls everything back and
// leaves the menu as it was); a failure rolls back and reaches the caller.
// With another transaction open on the connection nothing is saved.
//
// Every item built here has the property "Tag" -1 (user administration
// leaves such items out of the rights).

#include "signon/core/meumenu.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>
#include <vector>

class QCheckBox;
class QListWidget;
class QMenuBar;
class QPushButton;

// A menu item whose click handler can be handed to another item.
class TItemMeuMenu : public QAction {
    Q_OBJECT
public:
    TItemMeuMenu(const QString& texto, QObject* pai);
    std::function<void()> Clique;
};

// The click handler of an item as another item takes it over: the handler of
// a TItemMeuMenu, or the item's own triggered signal.
std::function<void()> CliqueDe(QAction* item);

// A caption without its "&" characters.
QString LegendaSemE(const QString& legenda);

class TfrmConfiguraMeuMenu : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfiguraMeuMenu(QWidget* pai = nullptr);

    // Shows the window over the main menu's options, then saves and rebuilds
    // the favourites. Database errors reach the caller.
    static void Executa(const QSqlDatabase& conexao, const QString& login, const QString& sistema, QMenuBar* menu);
    // Rebuilds "M&eu Menu": its first item "Configuração" takes the click of
    // the current first child of the first top-level item.
    void MontaMeuMenu(const QSqlDatabase& conexao, const QString& login, QMenuBar* menu, const QString& sistema);

    // The selectable items of the menu, in menu order.
    void ListaOpcoes();
    // The check list, one entry per selectable item, ticked when stored.
    void CarregaOpcoes();
    std::vector<TLinhaMeuMenu> AbreMeuMenu(const QString& opcao = QString());
    void GravaMeuMenu();

    QListWidget* OpcaoMenu() const { return m_opcaoMenu; }
    QCheckBox* ckOrdenarMenus() const { return m_ckOrdenarMenus; }
    const std::vector<QPointer<QAction>>& Itens() const { return m_itens; }
    // The window is freed by Executa; this reaches it while it is shown (tests).
    static TfrmConfiguraMeuMenu* Aberta();

public slots:
    void btOkClick();
    void btSairClick();
    void BtCancelarClick();
    void btMarcaClick();
    void ckOrdenarMenusClick(bool marcado);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void defineContexto(const QSqlDatabase& conexao, const QString& login, const QString& sistema, QMenuBar* menu);

    QSqlDatabase m_conexao;
    QString m_login;
    QString m_sistema;
    QPointer<QMenuBar> m_menu;
    std::vector<QPointer<QAction>> m_itens;
    std::vector<QString> m_entradas;  // the check list's texts, item by item
    bool m_alterou = false;

    QListWidget* m_opcaoMenu = nullptr;
    QCheckBox* m_ckOrdenarMenus = nullptr;
    QPushButton* m_btOk = nullptr;
    QPushButton* m_btCancelar = nullptr;
    QPushButton* m_btSair = nullptr;
    QPushButton* m_speedButton1 = nullptr;
};
