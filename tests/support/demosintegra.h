#pragma once
// The demo company's month (tools/gerademo on db/schema.sql and db/demo.sql,
// as scripts/run-demo.sh builds it) and the generations the README describes,
// run through the command-line tool.

#include <QString>
#include <QtGlobal>
#include <QStringList>
#include <vector>

struct GeracaoDemo {
    QString nome;
    QString filial, inicio, fim;
    QStringList opcoes;   // the arguments of gerasintegra after the period and output
};

// The four generations of the README's demo section.
const std::vector<GeracaoDemo>& GeracoesDoReadme();

// Creates the database file banco from the schema and the demo company and
// fills it with `gerademo --semente semente --tamanho tamanho` (the README's
// month is seed 17). Empty on success, else what went wrong.
QString CriaMesDemo(const QString& banco, int tamanho, quint64 semente = 17);

// Runs gerasintegra for one generation on banco, writing saida. Empty on
// success, else what went wrong. comandos, when given, receives the number
// of statements the run ran on the database (as the tool reports it).
QString GeraArquivoDemo(const QString& banco, const GeracaoDemo& geracao, const QString& saida,
                        qint64* comandos = nullptr);
