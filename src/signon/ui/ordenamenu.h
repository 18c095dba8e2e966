#pragma once
// The user's order of the main menu, applied at each login from
// CADUSUA.ORDENAMENU: "S" sorts every sub-menu by caption (without "&" and
// without regard to case) while the top-level menus keep their order; any
// other value puts the design order back. The design order is taken at the
// first login of the login window (children before their parent) and kept
// while the window lives. Without the column nothing changes.
//
// The window list of the menu (actions marked ListaJanelas, menudireitos.h)
// stays where it is, after the items.

#include <QAction>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QMenuBar;

class TOrdemMenu {
public:
    // quantidadeLogins: the logins before this one (0 takes the design order);
    // ordenaMenu: the user's CADUSUA.ORDENAMENU, none without the column.
    void POrdenaMenu(QMenuBar* menu, int quantidadeLogins, const std::optional<QString>& ordenaMenu);

    // Captions compared without "&" and without regard to case; true when a
    // comes before b.
    static bool FComparaLegenda(const QString& a, const QString& b);

    // The design order as taken (tests).
    int TamanhoOrdemOriginal() const { return static_cast<int>(m_ordemOriginal.size()); }

private:
    struct Item {
        QPointer<QWidget> pai;  // the menu or menu bar that holds it
        QPointer<QAction> acao;
    };
    void guardaOrdemOriginal(QMenuBar* menu);
    void restauraOrdem();
    void ordenaAlfabetica(QMenuBar* menu);

    std::vector<Item> m_ordemOriginal;
};
