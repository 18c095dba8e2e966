/*
 * Checks an idle countdown built on a QTimer: which events restart it, how the active flag and the
 * interval gate it, and what the idle handler receives. The tests reach the timer through
 * Temporizador() and stop it by hand, so a restart shows without waiting, and they call
 * VerificaOcioso() directly in place of a timeout. One test sends an event through QApplication;
 * the others that need input hand it straight to ReiniciaContagem(). A QApplication must already
 * exist when they run, because QWidget needs one.
 */
#include "signon/ui/tempoocioso.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

TEST(TempoOcioso, PadroesDeCriacao) {
    TTempoOcioso t;
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.TempoOcioso(), 1000u);
    EXPECT_TRUE(t.Temporizador()->isActive());
    EXPECT_EQ(t.Temporizador()->interval(), 1000);
}

// Which input restarts the countdown. The countdown is stopped by hand
// before each event, so a restart shows as a running timer.
TEST(TempoOcioso, EntradasQueReiniciamAContagem) {
    TTempoOcioso t;
    t.SetTempoOcioso(60000);
    const QPointF p(1, 1);
    // One point serves as local, scene and global position, and the button doubles as the set of
    // buttons held, so the cases differ only in type and button.
    auto mouse = [&](QEvent::Type tipo, Qt::MouseButton botao) {
        return std::make_unique<QMouseEvent>(tipo, p, p, p, botao, botao, Qt::NoModifier);
    };
    struct Caso {
        const char* nome;
        std::unique_ptr<QEvent> evento;
        bool reinicia;
    };
    Caso casos[] = {
        {"tecla", std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier), true},
        {"tecla solta", std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier), true},
        {"movimento", mouse(QEvent::MouseMove, Qt::NoButton), true},
        {"esquerdo", mouse(QEvent::MouseButtonPress, Qt::LeftButton), true},
        {"direito", mouse(QEvent::MouseButtonPress, Qt::RightButton), true},
        {"roda", std::make_unique<QWheelEvent>(p, p, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                                               Qt::NoScrollPhase, false), true},
        {"meio", mouse(QEvent::MouseButtonPress, Qt::MiddleButton), false},
        {"soltar", mouse(QEvent::MouseButtonRelease, Qt::LeftButton), false},
        {"duplo clique", mouse(QEvent::MouseButtonDblClick, Qt::LeftButton), false},
        {"pintura", std::make_unique<QEvent>(QEvent::Paint), false},
    };
    // By reference, because the unique_ptr member makes Caso impossible to copy.
    for (Caso& c : casos) {
        t.Temporizador()->stop();
        EXPECT_EQ(t.ReiniciaContagem(c.evento.get()), c.reinicia) << c.nome;
        EXPECT_EQ(t.Temporizador()->isActive(), c.reinicia) << c.nome;
    }
    // Inactive: input does not start it.
    t.SetActive(false);
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // The return value tells whether the event counts as input, not whether the countdown ran: it
    // is true here although the timer stays stopped.
    EXPECT_TRUE(t.ReiniciaContagem(&tecla));
    EXPECT_FALSE(t.Temporizador()->isActive());
}

// Any event the application delivers passes by it, and is not consumed.
TEST(TempoOcioso, VeAEntradaDeQualquerJanela) {
    TTempoOcioso t;
    t.SetTempoOcioso(60000);
    QWidget w;
    t.Temporizador()->stop();
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // sendEvent delivers before it returns, so the timer can be checked at once.
    QApplication::sendEvent(&w, &tecla);
    EXPECT_TRUE(t.Temporizador()->isActive());
}

TEST(TempoOcioso, EventoRepeteAteDesligar) {
    TTempoOcioso t;
    t.VerificaOcioso();  // no handler: nothing happens
    int vezes = 0;
    QObject* origem = nullptr;
    t.SetOnOcioso([&](QObject* s) {
        ++vezes;
        origem = s;
    });
    t.VerificaOcioso();
    t.VerificaOcioso();
    EXPECT_EQ(vezes, 2);
    EXPECT_EQ(origem, &t);
    EXPECT_TRUE(t.Temporizador()->isActive());  // keeps counting until the handler switches it off
}

TEST(TempoOcioso, TempoZeroNuncaConta) {
    TTempoOcioso t;
    t.SetTempoOcioso(0);
    t.SetActive(true);
    EXPECT_TRUE(t.Active());
    // Active and running are separate states. A QTimer with interval 0 would fire on each pass of
    // the event loop, so a zero time must leave it stopped.
    EXPECT_FALSE(t.Temporizador()->isActive());
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    t.ReiniciaContagem(&tecla);
    EXPECT_FALSE(t.Temporizador()->isActive());
}

TEST(TempoOcioso, NovoTempo) {
    TTempoOcioso t;
    t.SetTempoOcioso(300000);  // while counting: restarts with the new time
    EXPECT_TRUE(t.Temporizador()->isActive());
    EXPECT_EQ(t.Temporizador()->interval(), 300000);
    t.SetActive(false);
    t.SetTempoOcioso(120000);  // while off: stays off
    EXPECT_FALSE(t.Temporizador()->isActive());
    t.SetActive(true);
    EXPECT_EQ(t.Temporizador()->interval(), 120000);
    // Still active but stopped by hand: if the setter restarted the timer for an equal value, it
    // would show as running.
    t.Temporizador()->stop();
    t.SetTempoOcioso(120000);  // the same time changes nothing
    EXPECT_FALSE(t.Temporizador()->isActive());
}
