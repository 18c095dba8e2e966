#pragma once
// Every register table of the data module, and the one list of them.
//
// ParaCada walks the tables in the order below with the table's name (the
// name the writers and messages use) and whether it is a register of the
// file (Tron feeds the XML side file only). Emptying, counting and the check
// that every table holding rows has a writer all go through it, so a table
// added here is emptied, counted and checked without anything else to change.

#include "sintegra/core/registros.h"

#include <QString>

struct TTabelasSintegra {
    TTabela50 Tipo50;
    TTabela51 Tipo51;
    TTabela53 Tipo53;
    TTabela54 Tipo54;
    TTabela55 Tipo55;
    TTabela60M Tipo60M;
    TTabela60A Tipo60A;
    TTabela60D Tipo60D;
    TTabela60I Tipo60I;
    TTabela60R Tipo60R;
    TTabela61 Tipo61;
    TTabela61R Tipo61R;
    TTabela70 Tipo70;
    TTabela71 Tipo71;
    TTabela74 Tipo74;
    TTabela75 Tipo75;
    TTabela88SP02 Tipo88SP02;
    TTabela88SP03 Tipo88SP03;
    TTabela88SP04 Tipo88SP04;
    TTabela88SP05 Tipo88SP05;
    TTabela88CGam Tipo88CGam;
    TTabela88DGam Tipo88DGam;
    TTabela88EGam Tipo88EGam;
    TTabela88QGam Tipo88QGam;
    TTabela88STES Tipo88stes;
    TTabela88STITNF Tipo88stitnf;
    TTabela88EAN Tipo88EAN;
    TTabela88SM Tipo88SME;
    TTabela88SM Tipo88SMS;
    TTabela88DV Tipo88DV;
    TTabelaTron Tron;

    // f(nome, tabela, doArquivo) for every table.
    template <class F>
    void ParaCada(F&& f) {
        paraCada(*this, f);
    }
    template <class F>
    void ParaCada(F&& f) const {
        paraCada(*this, f);
    }

    void Limpa() {
        ParaCada([](const QString&, auto& tabela, bool) { tabela.Limpa(); });
    }
    // Rows of all the register tables of the file.
    qint64 TotalLinhas() const {
        qint64 total = 0;
        ParaCada([&](const QString&, const auto& tabela, bool doArquivo) {
            if (doArquivo) total += tabela.Quantidade();
        });
        return total;
    }

private:
    template <class Eu, class F>
    static void paraCada(Eu& t, F& f) {
        f(QStringLiteral("Tipo50"), t.Tipo50, true);
        f(QStringLiteral("Tipo51"), t.Tipo51, true);
        f(QStringLiteral("Tipo53"), t.Tipo53, true);
        f(QStringLiteral("Tipo54"), t.Tipo54, true);
        f(QStringLiteral("Tipo55"), t.Tipo55, true);
        f(QStringLiteral("Tipo60M"), t.Tipo60M, true);
        f(QStringLiteral("Tipo60A"), t.Tipo60A, true);
        f(QStringLiteral("Tipo60D"), t.Tipo60D, true);
        f(QStringLiteral("Tipo60R"), t.Tipo60R, true);
        f(QStringLiteral("Tipo60I"), t.Tipo60I, true);
        f(QStringLiteral("Tipo61"), t.Tipo61, true);
        f(QStringLiteral("Tipo61R"), t.Tipo61R, true);
        f(QStringLiteral("Tipo70"), t.Tipo70, true);
        f(QStringLiteral("Tipo71"), t.Tipo71, true);
        f(QStringLiteral("Tipo74"), t.Tipo74, true);
        f(QStringLiteral("Tipo75"), t.Tipo75, true);
        f(QStringLiteral("Tipo88SP02"), t.Tipo88SP02, true);
        f(QStringLiteral("Tipo88SP03"), t.Tipo88SP03, true);
        f(QStringLiteral("Tipo88SP04"), t.Tipo88SP04, true);
        f(QStringLiteral("Tipo88SP05"), t.Tipo88SP05, true);
        f(QStringLiteral("Tipo88CGam"), t.Tipo88CGam, true);
        f(QStringLiteral("Tipo88DGam"), t.Tipo88DGam, true);
        f(QStringLiteral("Tipo88EGam"), t.Tipo88EGam, true);
        f(QStringLiteral("Tipo88QGam"), t.Tipo88QGam, true);
        f(QStringLiteral("Tipo88stes"), t.Tipo88stes, true);
        f(QStringLiteral("Tipo88stitnf"), t.Tipo88stitnf, true);
        f(QStringLiteral("Tipo88EAN"), t.Tipo88EAN, true);
        f(QStringLiteral("Tipo88SME"), t.Tipo88SME, true);
        f(QStringLiteral("Tipo88SMS"), t.Tipo88SMS, true);
        f(QStringLiteral("Tipo88DV"), t.Tipo88DV, true);
        f(QStringLiteral("Tron"), t.Tron, false);
    }
};
