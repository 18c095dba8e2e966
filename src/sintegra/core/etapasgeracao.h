#pragma once
// The gathering stages in the order GeraRegistros runs them, each with the
// register tables it fills and the options that turn it on. A stage lives in
// a file of its own as a member of TDMSintegra; adding one is that file and
// one line in the list in etapasgeracao.cpp.
//
// The tables a stage fills are declared data: the register map of the
// maintainers' page is read from them, and the tests keep them true (every
// table a writer walks is filled by some stage, every table filled is
// written, and on the demo month no stage adds rows to a table it does not
// declare).

#include <QString>
#include <QStringList>
#include <vector>

class TDMSintegra;
struct TOpcoesGeracao;

struct TEtapaGeracao {
    QString Nome;
    // The register tables it adds rows to (their names in TTabelasSintegra),
    // those the accumulators fill on the side included (register 75 with
    // 54, 61R and 74; 88SP05 with 88SP03). Empty for a check.
    QStringList Tabelas;
    // Whether the options of the run ask for the stage.
    bool (*Ativa)(const TOpcoesGeracao& opcoes);
    // Runs the stage; false stops the run (a check that failed: nothing
    // further is gathered and no file is written).
    bool (*Executa)(TDMSintegra& dm);
};

const std::vector<TEtapaGeracao>& EtapasGeracao();

// The names of the stages the options would run, in order.
QStringList EtapasDaExecucao(const TOpcoesGeracao& opcoes);
