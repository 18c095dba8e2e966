/*
 * Copies the menu bar into a tree of plain items, on which rights can be worked out, and writes
 * the enabled states back to the actions. Each item keeps its action in Origem, so the menu must
 * still exist when the tree is applied.
 */
#include "signon/ui/menudireitos.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// For a submenu, an empty name or a Tag of 0 on the action is replaced by the one of its QMenu.
// Entries of the window list are left out.
TItemMenu itemDe(QAction* acao) {
    TItemMenu item;
    item.Origem = acao;
    item.Nome = acao->objectName();
    if (item.Nome.isEmpty() && acao->menu()) item.Nome = acao->menu()->objectName();
    item.Legenda = acao->isSeparator() ? QStringLiteral("-") : acao->text();
    item.Dica = acao->property("Hint").toString();
    item.Tag = acao->property("Tag").toInt();
    if (item.Tag == 0 && acao->menu()) item.Tag = acao->menu()->property("Tag").toInt();
    if (QMenu* sub = acao->menu())
        for (QAction* a : sub->actions())
            if (!a->property(PropriedadeListaJanelas).toBool()) item.Filhos.push_back(itemDe(a));
    return item;
}

// With forca, valor overrides each item's own Habilitado; the root itself is not touched.
void aplica(const TItemMenu& item, bool forca, bool valor) {
    for (const TItemMenu& f : item.Filhos) {
        if (auto* acao = qobject_cast<QAction*>(f.Origem)) acao->setEnabled(forca ? valor : f.Habilitado);
        aplica(f, forca, valor);
    }
}

}  // namespace

TItemMenu ArvoreDoMenu(QMenuBar* barra) {
    TItemMenu raiz;
    if (!barra) return raiz;
    raiz.Origem = barra;
    raiz.Nome = barra->objectName();
    for (QAction* a : barra->actions())
        if (!a->property(PropriedadeListaJanelas).toBool()) raiz.Filhos.push_back(itemDe(a));
    return raiz;
}

void AplicaHabilitacao(const TItemMenu& raiz) {
    aplica(raiz, false, false);
    if (auto* barra = qobject_cast<QMenuBar*>(raiz.Origem); barra && raiz.Habilitado) barra->setEnabled(true);
}

void DesabilitaItens(const TItemMenu& raiz) { aplica(raiz, true, false); }
