#pragma once
// Raises OnOcioso when the whole application has had no keyboard or mouse
// input for TempoOcioso milliseconds. Idleness is a countdown that every
// input restarts: a key pressed or released, the mouse moved, the left or
// right button pressed, the wheel turned (seen by an event filter on the
// application, also inside modal dialogs; events are never consumed).
//
// While no input comes the event repeats every TempoOcioso milliseconds until
// the handler switches Active off. With TempoOcioso 0 the countdown never
// runs.
//
//   TTempoOcioso t(this);
//   t.SetOnOcioso([](QObject*) { ... });
//   t.SetTempoOcioso(5 * 60000);
//   t.SetActive(true);

#include <QObject>
#include <functional>

class QEvent;
class QTimer;

class TTempoOcioso : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(quint32 TempoOcioso READ TempoOcioso WRITE SetTempoOcioso)
public:
    using Evento = std::function<void(QObject* sender)>;

    // Active and a time of 1000 ms, counting from now.
    explicit TTempoOcioso(QObject* owner = nullptr);
    ~TTempoOcioso() override;

    bool Active() const { return m_active; }
    // The countdown runs (restarted) or stops.
    void SetActive(bool valor);
    quint32 TempoOcioso() const { return m_tempo; }
    // A new time restarts a running countdown with it; an equal time changes
    // nothing; a countdown that is off stays off.
    void SetTempoOcioso(quint32 valor);
    void SetOnOcioso(Evento evento) { m_onOcioso = std::move(evento); }

    // Restarts the countdown when the event is input (see above); true then.
    bool ReiniciaContagem(const QEvent* evento);
    // The countdown's timer (tests look at it).
    QTimer* Temporizador() const { return m_timer; }

public slots:
    // The countdown ran out: raises OnOcioso when a handler is set.
    void VerificaOcioso();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void aplica();

    QTimer* m_timer = nullptr;
    bool m_active = true;
    bool m_habilitado = true;  // the countdown is meant to run (runs when the time is above 0)
    quint32 m_tempo = 1000;
    Evento m_onOcioso;
};
