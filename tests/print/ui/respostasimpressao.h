#pragma once
// Answers the print dialog and closes the preview of the window tests, which
// both run modally: a timer looks for them while the code under test waits
// in their event loops.
//
//   RespostasImpressao respostas({"BtImprimir"});   // the next dialog: "&Imprimir"
//   ... code that shows TelaImp() ...
//   EXPECT_EQ(respostas.respondidas, 1);

#include "print/ui/pfpreview.h"
#include "print/ui/telaimp.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <functional>

class RespostasImpressao {
public:
    // The buttons of the dialog to press, one for each time it shows.
    explicit RespostasImpressao(QStringList botoes) : m_botoes(std::move(botoes)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { verifica(); });
        m_timer.start();
    }

    // Runs on each preview that shows (it then closes, unless the function
    // closed it).
    std::function<void(TPFPreview&)> aoVisualizar;

    int respondidas = 0;
    int visualizacoes = 0;

private:
    void verifica() {
        TTelaImp& tela = TelaImp();
        if (tela.isVisible() && tela.Mostrando() && !m_botoes.isEmpty()) {
            if (auto* b = tela.findChild<QPushButton*>(m_botoes.front())) {
                m_botoes.removeFirst();
                ++respondidas;
                b->click();
            }
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* preview = qobject_cast<TPFPreview*>(w);
            if (!preview || !preview->isVisible() || visto(preview)) continue;
            m_visto << preview;
            ++visualizacoes;
            if (aoVisualizar) aoVisualizar(*preview);
            if (preview->isVisible()) preview->close();
        }
    }

    QStringList m_botoes;
    QTimer m_timer;
    bool visto(TPFPreview* preview) const {
        for (const QPointer<TPFPreview>& p : m_visto)
            if (p.data() == preview) return true;
        return false;
    }

    QList<QPointer<TPFPreview>> m_visto;
};
