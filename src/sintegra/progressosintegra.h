#pragma once
// How the SINTEGRA gathering and the file writers show their progress in the
// generation window: texts in the panels of its status bar (panel 0: what is
// being done; panel 1: rows done "/" total), its gauge, and a chance for the
// window to repaint. The window implements it; a run without a window (tests,
// console) uses TProgressoNulo.

#include <QString>

class IProgressoSintegra {
public:
    virtual ~IProgressoSintegra() = default;
    // Text of a panel of the status bar.
    virtual void texto(int painel, const QString& texto) = 0;
    // Position and maximum of the gauge.
    virtual void gauge(int posicao, int maximo) = 0;
    virtual void mostraGauge(bool visivel) = 0;
    // Lets the window process pending events (repaint).
    virtual void processaEventos() = 0;
};

class TProgressoNulo : public IProgressoSintegra {
public:
    void texto(int, const QString&) override {}
    void gauge(int, int) override {}
    void mostraGauge(bool) override {}
    void processaEventos() override {}
};
