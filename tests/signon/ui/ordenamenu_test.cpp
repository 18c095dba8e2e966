/*
 * Checks how TOrdemMenu sorts the entries of each submenu by caption and puts them back in their
 * design order. A small main window supplies the menus; POrdenaMenu is called on its menu bar with
 * a user's wish, and the captions are then read back in order. The call with 0 comes first,
 * because the design order that later calls restore is taken then. The top-level menus keep their
 * places, and the comparison of captions is also tested alone.
 */
#include "signon/ui/menudireitos.h"
#include "signon/ui/ordenamenu.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

// Google Test finds this through argument-dependent lookup and prints the readable text when a
// comparison fails.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// The captions mix ampersands, accents and upper and lower case, and the first menu holds a nested
// menu, a plain separator and a window list.
class JanelaOrdem : public QMainWindow {
public:
    JanelaOrdem() {
        QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
        for (const char* t : {"Gerar &Sintegra", "&Dados da Redução Z", "Cadastro de Usuários"}) arquivo->addAction(QString::fromUtf8(t));
        arquivo->addSeparator();
        QMenu* utilitarios = arquivo->addMenu(QStringLiteral("&Utilitários"));
        for (const char* t : {"Zeta", "&alfa", "Beta"}) utilitarios->addAction(QString::fromUtf8(t));
        arquivo->addAction(QStringLiteral("Sai&r"));
        QAction* lista = arquivo->addSeparator();
        // Both the separator and the window entry carry this property; it is what keeps them at
        // the end when the rest is sorted.
        lista->setProperty(PropriedadeListaJanelas, true);
        arquivo->addAction(QStringLiteral("&1 Janela"))->setProperty(PropriedadeListaJanelas, true);
        QMenu* ajuda = menuBar()->addMenu(QStringLiteral("A&juda"));
        ajuda->addAction(QStringLiteral("Sobre"));
        ajuda->addAction(QStringLiteral("Atalhos"));
    }
    static QStringList textos(QWidget* w) {
        QStringList r;
        // Separators become "-", so their position is compared along with the captions.
        for (QAction* a : w->actions()) r << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return r;
    }
    // The index must name an existing top-level menu, since value() gives null beyond the end.
    // Inserting a menu at the front shifts the numbers.
    QMenu* menu(int i) const { return menuBar()->actions().value(i)->menu(); }
};

const QStringList kArquivo = {"Gerar &Sintegra", "&Dados da Redução Z", "Cadastro de Usuários", "-", "&Utilitários",
                              "Sai&r", "-", "&1 Janela"};

}  // namespace

TEST(OrdemMenu, OrdenaSubmenusPelaLegendaEVoltaAoDesenho) {
    JanelaOrdem j;
    TOrdemMenu ordem;
    ordem.POrdenaMenu(j.menuBar(), 0, QStringLiteral("S"));
    EXPECT_EQ(JanelaOrdem::textos(j.menuBar()), (QStringList{"&Arquivo", "A&juda"}));  // top level kept
    // "&Dados" sorts under D; the window list stays last, where it was.
    EXPECT_EQ(JanelaOrdem::textos(j.menu(0)), (QStringList{"-", "Cadastro de Usuários", "&Dados da Redução Z",
                                                          "Gerar &Sintegra", "Sai&r", "&Utilitários", "-", "&1 Janela"}));
    // Sorting has moved "&Utilitários" to index 5; in the design it sits at 4, hence the different
    // index further down.
    EXPECT_EQ(JanelaOrdem::textos(j.menu(0)->actions()[5]->menu()), (QStringList{"&alfa", "Beta", "Zeta"}));
    EXPECT_EQ(JanelaOrdem::textos(j.menu(1)), (QStringList{"Atalhos", "Sobre"}));

    // Another user without the wish: the design order, taken at the first login.
    ordem.POrdenaMenu(j.menuBar(), 1, QStringLiteral("N"));
    EXPECT_EQ(JanelaOrdem::textos(j.menu(0)), kArquivo);
    EXPECT_EQ(JanelaOrdem::textos(j.menu(0)->actions()[4]->menu()), (QStringList{"Zeta", "&alfa", "Beta"}));
    EXPECT_EQ(JanelaOrdem::textos(j.menu(1)), (QStringList{"Sobre", "Atalhos"}));

    // Without the column nothing changes.
    ordem.POrdenaMenu(j.menuBar(), 2, QStringLiteral("S"));
    // Starts from a sorted menu, so the next call would show up if it either sorted or restored. A
    // missing value leaves the order alone, while an empty one acts like "N".
    const QStringList ordenado = JanelaOrdem::textos(j.menu(0));
    ordem.POrdenaMenu(j.menuBar(), 3, std::nullopt);
    EXPECT_EQ(JanelaOrdem::textos(j.menu(0)), ordenado);
    ordem.POrdenaMenu(j.menuBar(), 4, QString());
    EXPECT_EQ(JanelaOrdem::textos(j.menu(0)), kArquivo);
}

TEST(OrdemMenu, ItensAcrescentadosDepoisFicamOndeEstaoEApagadosSaoIgnorados) {
    JanelaOrdem j;
    TOrdemMenu ordem;
    ordem.POrdenaMenu(j.menuBar(), 0, std::nullopt);
    // The design order is recorded even though no wish was given: 13 entries in all.
    EXPECT_EQ(ordem.TamanhoOrdemOriginal(), 3 + 1 + 1 + 3 + 1 + 1 + 2 + 1);
    // A favourites menu put first after the design order was taken, and an
    // item of the design removed.
    auto* meu = new QMenu(QStringLiteral("M&eu Menu"), j.menuBar());
    j.menuBar()->insertMenu(j.menuBar()->actions().value(0), meu);
    // With the new menu in front, index 2 is "A&juda" and its first entry is "Sobre". Deleting the
    // action takes it out of the menu, so the recorded order now refers to something that no
    // longer exists.
    delete j.menu(2)->actions().value(0);
    // Sorting and then restoring takes both paths over the added menu and the deleted entry.
    ordem.POrdenaMenu(j.menuBar(), 1, QStringLiteral("S"));
    ordem.POrdenaMenu(j.menuBar(), 2, QStringLiteral("N"));
    EXPECT_EQ(JanelaOrdem::textos(j.menuBar()), (QStringList{"M&eu Menu", "&Arquivo", "A&juda"}));
    EXPECT_EQ(JanelaOrdem::textos(j.menu(1)), kArquivo);
    EXPECT_EQ(JanelaOrdem::textos(j.menu(2)), QStringList{QStringLiteral("Atalhos")});
}

// The comparison must be strict: "&a&b" and "ab" are equal once every ampersand is dropped, so
// neither comes before the other. "Ábaco" precedes "Bola", although by code point "Á" would come
// after "B".
TEST(OrdemMenu, ComparacaoSemEComercialESemCaixa) {
    const struct {
        const char* a;
        const char* b;
        bool antes;
    } casos[] = {
        {"&Dados da Redução Z", "Cadastro", false}, {"Cadastro", "&Dados", true}, {"abc", "ABD", true},
        {"ABD", "abc", false},  {"&a&b", "ab", false}, {"Ábaco", "Bola", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TOrdemMenu::FComparaLegenda(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.antes) << c.a << " / " << c.b;
}
