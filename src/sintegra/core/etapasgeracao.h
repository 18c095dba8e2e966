#pragma once
// The gathering stages in the order GeraRegistros runs them, each with the
// options that turn it on. A stage lives in a file of its own as a member of
// TDMSintegra; adding one is that file and one line in the list in
// etapasgeracao.cpp.

#include <QString>
#include <QStringList>
#include <vector>

class TDMSintegra;
struct TOpcoesGeracao;

struct TEtapaGeracao {
    QString Nome;
    // Whether the options of the run ask for the stage.
    bool (*Ativa)(const TOpcoesGeracao& opcoes);
    // Runs the stage; false stops the run (a check that failed: nothing
    // further is gathered and no file is written).
    bool (*Executa)(TDMSintegra& dm);
};

const std::vector<TEtapaGeracao>& EtapasGeracao();

// The names of the stages the options would run, in order.
QStringList EtapasDaExecucao(const TOpcoesGeracao& opcoes);
