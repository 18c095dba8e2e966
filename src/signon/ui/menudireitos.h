#pragma once
// The main menu as the rights see it: a tree of its actions with their
// names (objectName, or the sub-menu's objectName), captions ("-" for a
// separator), hints (the "Hint" property) and tags (the "Tag" property of the
// action, or of its sub-menu). The window list of the menu is
// not part of it: its actions carry the property named by
// PropriedadeListaJanelas.

#include "signon/core/direitosmenu.h"

class QMenuBar;

inline constexpr const char* PropriedadeListaJanelas = "ListaJanelas";

TItemMenu ArvoreDoMenu(QMenuBar* barra);
// Every action of the tree enabled as decided (the bar itself only when
// enabled).
void AplicaHabilitacao(const TItemMenu& raiz);
// Every action of the tree disabled.
void DesabilitaItens(const TItemMenu& raiz);
