/*
 * Counts the steps of a job and passes a few of them on to the progress window. Inicia must come
 * first, as it resets the position, the total and the clock that Avanca relies on. The count goes
 * on without a window, so Posicao and Total stay right.
 */
#include "sintegra/core/andamento.h"

#include "sintegra/core/interfacessintegra.h"

namespace {
constexpr qint64 kIntervaloMs = 100;
constexpr int kPassos = 64;
}  // namespace

TAndamento::TAndamento(IProgressoSintegra* progresso) : m_progresso(progresso) {}

void TAndamento::Texto(int painel, const QString& texto) {
    if (!m_progresso) return;
    m_progresso->texto(painel, texto);
    m_progresso->processaEventos();
}

void TAndamento::MostraGauge(bool visivel) {
    if (m_progresso) m_progresso->mostraGauge(visivel);
}

void TAndamento::Inicia(const QString& texto, int total) {
    m_posicao = 0;
    m_total = total;
    m_relogio.start();
    if (!m_progresso) return;
    m_progresso->gauge(0, total);
    m_progresso->mostraGauge(true);
    m_progresso->texto(0, texto);
    m_progresso->texto(1, QStringLiteral("0/%1").arg(total));
    m_progresso->processaEventos();
}

void TAndamento::Avanca(const QString& texto, const QString& documento) {
    ++m_posicao;
    if (!m_progresso) return;
    // The clock is read every kPassos steps: a step is far shorter than
    // the interval, and counts of a million steps read it for each.
    if (m_posicao < m_total && m_relogio.isValid() && (m_posicao % kPassos != 0 || m_relogio.elapsed() < kIntervaloMs))
        return;
    mostra(texto, documento);
    // Restarted after the drawing, so the time the window took does not count towards the next
    // interval.
    m_relogio.start();
}

void TAndamento::mostra(const QString& texto, const QString& documento) {
    m_progresso->gauge(m_posicao, m_total);
    // With both texts empty, panel 0 keeps what it showed.
    if (!texto.isEmpty() || !documento.isEmpty()) m_progresso->texto(0, texto + documento);
    m_progresso->texto(1, QStringLiteral("%1/%2").arg(m_posicao).arg(m_total));
    m_progresso->processaEventos();
}

void TAndamento::Finaliza() { Texto(1, QString()); }
