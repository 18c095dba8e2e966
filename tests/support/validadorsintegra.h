#pragma once
// Reads a finished SINTEGRA file, the bytes as written (Windows-1252, CR LF
// between lines), and lists where its records disagree with each other, as
// the state's validator and an auditor read them across records. Each line of
// the file is taken as well formed (length, order and characters are checked
// line by line elsewhere); only layouts 2 and 3 (periods after 2002) are read.

#include <QByteArray>
#include <QString>
#include <vector>

enum class RegraSintegra {
    Leitura,     // a record or field the rules need is missing or not a number
    Produto75,   // every product code used has its 75 line, valid in the file's period
    Itens54,     // every 54 belongs to a document and CFOP of 50 (51/53), and adds up to it
    Consumidor,  // no 50 or 54 of the branch carries the number of a consumer document of 61
    CfopEstado,  // the CFOP's first digit of 50, 51 and 53 agrees with the partner's state
    Ecf60M,      // every 60A/60D/60I belongs to a 60M; its 60A add up to the gross sale
    Ecf60GT,     // a printer's grand total (60M) never falls from one day to the next
    Ecf60AD,     // a day's 60A of a rate or situation is the sum of its 60D of that rate
    Ecf60DI,     // the 60D and the 60I of a day, printer, product and situation agree
    Ecf60R,      // 60R agrees with the month's 60D
    Resumo61R,   // 61R agrees with 61, month by month
    Frete71,     // every 71 refers to a 70
    Totais90,    // register 90 counts every line, per type and in all
};

struct ViolacaoSintegra {
    RegraSintegra regra;
    QString mensagem;   // names the line(s), register and document/day/printer/product
};

// Every violation found, grouped by rule in the order above.
std::vector<ViolacaoSintegra> ConfereRegistrosSintegra(const QByteArray& arquivo);

// A short name of the rule, e.g. "54 x 50".
QString NomeRegraSintegra(RegraSintegra regra);

// The violations as readable text: per rule its count and its first
// exemplosPorRegra messages.
QString ResumoViolacoes(const std::vector<ViolacaoSintegra>& violacoes, int exemplosPorRegra = 5);
