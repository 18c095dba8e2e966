#pragma once
// Models of table rows read column by column: typed access by column name and
// the one reader that fills a model from a result row.
//
// The reader follows the rules every model of the suite's tables shares:
// each property is read from the column of the same name (any case); a null
// column gives the empty value of the property's type (empty text, 0, false,
// no date); a Boolean property is true exactly when the column holds 1; an
// integer property whose column holds text that is not a number reads 0.
// A property whose column is missing from the row is an error, unless the
// model's rules mark it optional: then the property keeps its default.

#include "data/modelo.h"
#include "data/querybdedbexpress.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

// Column declarations for the data-declared models.
inline TColuna colTexto(const char* nome, const QString& padrao = QString()) { return {nome, QMetaType::QString, padrao}; }
inline TColuna colInteiro(const char* nome, int padrao = 0) { return {nome, QMetaType::Int, padrao}; }
inline TColuna colNumero(const char* nome, double padrao = 0.0) { return {nome, QMetaType::Double, padrao}; }
inline TColuna colData(const char* nome) { return {nome, QMetaType::QDateTime, QDateTime()}; }
inline TColuna colLogico(const char* nome, bool padrao = false) { return {nome, QMetaType::Bool, padrao}; }

// How one property departs from the common reading rule.
struct TRegraColuna {
    const char* propriedade;
    const char* coluna = nullptr;  // column of the row, when its name differs
    bool opcional = true;          // read only when the row has the column
    bool lida = true;              // false: never read, keeps its default
};

// A model with typed access to its columns by name (any case). Asking for a
// name the model lacks gives the empty value of the type.
class TModeloTabela : public TModelo {
    Q_OBJECT
public:
    explicit TModeloTabela(QObject* parent = nullptr) : TModelo(parent) {}

    QString texto(const QString& coluna) const;
    int inteiro(const QString& coluna) const;
    double numero(const QString& coluna) const;
    QDateTime data(const QString& coluna) const;  // invalid: no date (day 0)
    bool logico(const QString& coluna) const;
    // Sets a column; false when the model has no such column or the value does
    // not convert to its type (the column keeps its value).
    bool define(const QString& coluna, const QVariant& valor) { return definePropriedade(coluna, valor); }
};

// Fills the model's properties from the row, by the rules above. Throws Erro
// naming the column when a column that is not optional is missing.
void LeLinha(TModelo& modelo, const QSqlRecord& linha, const std::vector<TRegraColuna>& regras = {});

// The value of a column as the reader stores it in a property of that type.
QVariant ValorDaColuna(const QVariant& valor, QMetaType::Type tipo);

// Runs the statement (values as ":NAME" parameters) and reads its rows, or
// only the first one, into new models of class T by the rules above.
template <class T>
std::vector<std::unique_ptr<T>> LeLinhas(const QSqlDatabase& conexao, const QStringList& sql,
                                         const QVariantMap& parametros = {},
                                         const std::vector<TRegraColuna>& regras = {}, bool somentePrimeira = false) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() = sql;
    q.defineParametros(parametros);
    q.Open();
    std::vector<std::unique_ptr<T>> linhas;
    for (; !q.Eof(); q.Next()) {
        auto m = std::make_unique<T>();
        LeLinha(*m, q.registro(), regras);
        linhas.push_back(std::move(m));
        if (somentePrimeira) break;
    }
    return linhas;
}

// The first row of the statement as a new T; none when there is no row.
template <class T>
std::unique_ptr<T> LePrimeiraLinha(const QSqlDatabase& conexao, const QStringList& sql,
                                   const QVariantMap& parametros = {}, const std::vector<TRegraColuna>& regras = {}) {
    auto linhas = LeLinhas<T>(conexao, sql, parametros, regras, true);
    return linhas.empty() ? nullptr : std::move(linhas.front());
}
