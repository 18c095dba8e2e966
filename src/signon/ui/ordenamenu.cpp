#include "signon/ui/ordenamenu.h"

#include "signon/ui/menudireitos.h"

#include <QCollator>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>
#include <functional>

namespace {

bool daListaJanelas(const QAction* a) { return a->property(PropriedadeListaJanelas).toBool(); }

// The actions of a menu that take part in its order: those before the window list.
QList<QAction*> itensOrdenaveis(QWidget* pai) {
    QList<QAction*> r;
    for (QAction* a : pai->actions()) {
        if (daListaJanelas(a)) break;
        r << a;
    }
    return r;
}

// The menu index of Delphi's menus: the action goes to that position among
// its siblings, or last when the index is beyond them.
void defineIndice(QWidget* pai, QAction* acao, int indice) {
    QList<QAction*> itens = itensOrdenaveis(pai);
    if (!itens.contains(acao)) return;
    itens.removeOne(acao);
    QAction* antes = nullptr;
    if (indice < itens.size()) {
        antes = itens[indice];
    } else {
        // Last among the items: before the window list, if there is one.
        const QList<QAction*> todas = pai->actions();
        for (QAction* a : todas)
            if (daListaJanelas(a)) {
                antes = a;
                break;
            }
    }
    if (antes == acao) return;
    pai->removeAction(acao);
    pai->insertAction(antes, acao);
}

QString legenda(const QAction* a) { return a->isSeparator() ? QStringLiteral("-") : a->text(); }

}  // namespace

bool TOrdemMenu::FComparaLegenda(const QString& a, const QString& b) {
    static const QCollator colador = [] {
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Brazil));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    QString x = a, y = b;
    x.remove(QLatin1Char('&'));
    y.remove(QLatin1Char('&'));
    return colador.compare(x, y) < 0;
}

void TOrdemMenu::guardaOrdemOriginal(QMenuBar* menu) {
    m_ordemOriginal.clear();
    std::function<void(QWidget*)> percorre = [&](QWidget* pai) {
        for (QAction* a : itensOrdenaveis(pai)) {
            if (a->menu()) percorre(a->menu());
            m_ordemOriginal.push_back({pai, a});
        }
    };
    percorre(menu);
}

void TOrdemMenu::restauraOrdem() {
    for (size_t i = 0; i < m_ordemOriginal.size(); ++i) {
        const Item& item = m_ordemOriginal[i];
        if (item.pai && item.acao) defineIndice(item.pai, item.acao, static_cast<int>(i));
    }
}

void TOrdemMenu::ordenaAlfabetica(QMenuBar* menu) {
    QStringList legendasTopo;
    for (QAction* a : itensOrdenaveis(menu)) legendasTopo << legenda(a);

    // Every level, children before their parent.
    std::function<void(QWidget*)> POrdenaItens = [&](QWidget* pai) {
        QList<QAction*> itens = itensOrdenaveis(pai);
        for (QAction* a : itens)
            if (a->menu()) POrdenaItens(a->menu());
        std::stable_sort(itens.begin(), itens.end(),
                         [](const QAction* x, const QAction* y) { return FComparaLegenda(legenda(x), legenda(y)); });
        for (int i = 0; i < itens.size(); ++i) defineIndice(pai, itens[i], i);
    };
    POrdenaItens(menu);

    // The top-level menus go back to the positions of their captions.
    const QList<QAction*> topo = itensOrdenaveis(menu);
    for (int posicao = 0; posicao < legendasTopo.size(); ++posicao)
        for (QAction* a : topo)
            if (legenda(a) == legendasTopo[posicao]) {
                defineIndice(menu, a, posicao);
                break;
            }
}

void TOrdemMenu::POrdenaMenu(QMenuBar* menu, int quantidadeLogins, const std::optional<QString>& ordenaMenu) {
    if (!menu) return;
    if (quantidadeLogins == 0) guardaOrdemOriginal(menu);
    if (!ordenaMenu) return;
    if (*ordenaMenu != QLatin1String("S"))
        restauraOrdem();
    else
        ordenaAlfabetica(menu);
}
