#pragma once
// The progress of a stage or of a register writer, shown through an
// IProgressoSintegra without slowing the work down: the start and the last
// step of a count are always shown, the steps between at most about every
// 100 ms, and the window gets its chance to repaint only when something was
// shown.
//
//   TAndamento a(progresso);
//   a.Inicia(QStringLiteral("Verificando Notas"), total);   // gauge 0..total, "0/total"
//   for (...) a.Avanca(QStringLiteral("Verificando Notas "), numero);
//   a.Finaliza();                                            // panel 1 emptied

#include <QElapsedTimer>
#include <QString>

class IProgressoSintegra;

class TAndamento {
public:
    // progresso may be null (nothing is shown).
    explicit TAndamento(IProgressoSintegra* progresso = nullptr);

    void setProgresso(IProgressoSintegra* progresso) { m_progresso = progresso; }
    IProgressoSintegra* progresso() const { return m_progresso; }

    // A text in a panel, shown at once.
    void Texto(int painel, const QString& texto);
    // Shows or hides the gauge, at once.
    void MostraGauge(bool visivel);

    // Starts a count: gauge from 0 to total, shown; texto in panel 0 and
    // "0/total" in panel 1.
    void Inicia(const QString& texto, int total);
    // One step: the gauge advances; panel 0 shows texto followed by
    // documento, panel 1 "done/total". Throttled (see above).
    void Avanca(const QString& texto = QString(), const QString& documento = QString());
    // The end of the count: panel 1 emptied.
    void Finaliza();

    int Posicao() const { return m_posicao; }
    int Total() const { return m_total; }

private:
    void mostra(const QString& texto, const QString& documento);

    IProgressoSintegra* m_progresso;
    QElapsedTimer m_relogio;
    int m_posicao = 0;
    int m_total = 0;
};
