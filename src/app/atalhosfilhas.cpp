#include "app/atalhosfilhas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <vector>

namespace {

// The letter of a caption's mnemonic ("&Alteração": A), or 0.
int letraDe(const QString& texto) {
    const QKeySequence s = QKeySequence::mnemonic(texto);
    return s.isEmpty() ? 0 : s[0].key();
}

bool usavel(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// A control that answers an Alt letter and what it does then.
struct Alvo {
    QWidget* foco;   // what gets the focus when the letter is ambiguous
    QWidget* dono;   // the control that carries the letter
};

std::vector<Alvo> alvos(QWidget* janela, int tecla) {
    std::vector<Alvo> r;
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (usavel(b) && letraDe(b->text()) == tecla) r.push_back({b, b});
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->isVisible() && usavel(l->buddy()) && letraDe(l->text()) == tecla) r.push_back({l->buddy(), l});
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (usavel(g) && letraDe(g->title()) == tecla) r.push_back({g, g});
        }
    }
    return r;
}

void ativa(const Alvo& a) {
    if (auto* b = qobject_cast<QAbstractButton*>(a.dono)) {
        b->animateClick();
    } else if (auto* g = qobject_cast<QGroupBox*>(a.dono); g && g->isCheckable()) {
        g->setChecked(!g->isChecked());
    } else if (auto* g2 = qobject_cast<QGroupBox*>(a.dono)) {
        // A plain group: its first control that takes the focus.
        for (QWidget* w : g2->findChildren<QWidget*>())
            if (usavel(w) && (w->focusPolicy() & Qt::TabFocus)) {
                w->setFocus(Qt::ShortcutFocusReason);
                break;
            }
    } else {
        a.foco->setFocus(Qt::ShortcutFocusReason);
    }
}

}  // namespace

TAtalhosFilhas::TAtalhosFilhas(QMdiArea* area) : QObject(area), m_area(area) { qApp->installEventFilter(this); }

bool TAtalhosFilhas::aciona(int tecla) {
    QMdiSubWindow* sub = m_area ? m_area->activeSubWindow() : nullptr;
    if (!sub || sub->isMinimized() || !sub->widget() || !sub->isVisible()) return false;
    const std::vector<Alvo> encontrados = alvos(sub->widget(), tecla);
    if (encontrados.empty()) return false;
    if (encontrados.size() == 1) {
        ativa(encontrados.front());
        return true;
    }
    // Several controls of the window share the letter: each press moves the
    // focus to the next of them, as a window of its own does.
    QWidget* atual = QApplication::focusWidget();
    size_t proximo = 0;
    for (size_t i = 0; i < encontrados.size(); ++i)
        if (encontrados[i].foco == atual) proximo = (i + 1) % encontrados.size();
    encontrados[proximo].foco->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool TAtalhosFilhas::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && m_teclaTratada) {
        // The key press of a letter already handled must not reach the
        // focused control (an edit would take the letter).
        const auto* k = static_cast<QKeyEvent*>(evento);
        const bool mesma = k->key() == m_teclaTratada && (k->modifiers() & Qt::AltModifier);
        m_teclaTratada = 0;
        if (mesma) return true;
    }
    if (evento->type() != QEvent::ShortcutOverride || !m_area) return false;
    auto* k = static_cast<QKeyEvent*>(evento);
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
    const int tecla = k->key();
    if (!((tecla >= Qt::Key_A && tecla <= Qt::Key_Z) || (tecla >= Qt::Key_0 && tecla <= Qt::Key_9))) return false;
    // Only while the main window has the keys (not a dialog over it).
    auto* foco = qobject_cast<QWidget*>(objeto);
    if (!foco || foco->window() != m_area->window()) return false;
    if (!aciona(tecla)) return false;
    m_teclaTratada = tecla;
    k->accept();
    return true;
}
