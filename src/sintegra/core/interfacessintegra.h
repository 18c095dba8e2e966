#pragma once
// How the SINTEGRA core reaches the user: the generation window implements
// these, a run without a window (tests, the command-line tool) uses its own
// or the silent ones below.
//
// IProgressoSintegra: texts in the panels of the window's status bar (panel
// 0: what is being done; panel 1: rows done "/" total), its gauge, and a
// chance for the window to repaint.
// IDialogoSintegra: a warning or information the user must see, and a yes/no
// question.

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
    // A gathering stage starts (its name in the ordered list of
    // etapasgeracao.h). Nothing by default.
    virtual void etapa(const QString& /*nome*/) {}
};

class IDialogoSintegra {
public:
    virtual ~IDialogoSintegra() = default;
    // A warning (OK button).
    virtual void aviso(const QString& mensagem) = 0;
    // A yes/no question; true for Yes.
    virtual bool pergunta(const QString& mensagem) = 0;
    // Information (OK button); shown as a warning unless overridden.
    virtual void informacao(const QString& mensagem) { aviso(mensagem); }
};

class TProgressoNulo : public IProgressoSintegra {
public:
    void texto(int, const QString&) override {}
    void gauge(int, int) override {}
    void mostraGauge(bool) override {}
    void processaEventos() override {}
};

// Shows nothing; questions are answered with the answer it was given.
class TDialogoNulo : public IDialogoSintegra {
public:
    explicit TDialogoNulo(bool resposta = true) : m_resposta(resposta) {}
    void aviso(const QString&) override {}
    bool pergunta(const QString&) override { return m_resposta; }

private:
    bool m_resposta;
};
