/*
 * A repeating timer is started over by each input event that the application-wide filter sees, so
 * it reaches the handler only after a full interval without input.
 */
#include "signon/ui/tempoocioso.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <limits>

TTempoOcioso::TTempoOcioso(QObject* owner) : QObject(owner) {
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerOcioso"));
    connect(m_timer, &QTimer::timeout, this, &TTempoOcioso::VerificaOcioso);
    aplica();
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

TTempoOcioso::~TTempoOcioso() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    m_timer->stop();
}

void TTempoOcioso::aplica() {
    // Starting a running QTimer begins its interval again, which is how input postpones the event.
    // QTimer takes an int, so the time is capped: 3000000000 ms becomes 2147483647 instead of
    // turning negative.
    if (m_habilitado && m_tempo > 0)
        m_timer->start(static_cast<int>(qMin<quint32>(m_tempo, std::numeric_limits<int>::max())));
    else
        m_timer->stop();
}

void TTempoOcioso::SetActive(bool valor) {
    m_habilitado = valor;
    m_active = valor;
    aplica();
}

void TTempoOcioso::SetTempoOcioso(quint32 valor) {
    if (valor == m_tempo) return;
    m_tempo = valor;
    // Both flags are equal between calls, so this restarts or stops the timer without changing the
    // on/off state.
    SetActive(m_habilitado);
}

bool TTempoOcioso::ReiniciaContagem(const QEvent* evento) {
    bool entrada = false;
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        entrada = true;
        break;
    case QEvent::MouseButtonPress: {
        const auto botao = static_cast<const QMouseEvent*>(evento)->button();
        // Other buttons, such as the middle one, do not count as input.
        entrada = botao == Qt::LeftButton || botao == Qt::RightButton;
        break;
    }
    default:
        break;
    }
    if (!entrada) return false;
    m_habilitado = false;
    aplica();
    // When switched off, the countdown stays stopped, yet the input is still reported as true.
    if (m_active) {
        m_habilitado = true;
        aplica();
    }
    return true;
}

bool TTempoOcioso::eventFilter(QObject* alvo, QEvent* evento) {
    ReiniciaContagem(evento);
    return QObject::eventFilter(alvo, evento);
}

void TTempoOcioso::VerificaOcioso() {
    if (m_onOcioso) m_onOcioso(this);
}
