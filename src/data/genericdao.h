#pragma once
// Base of the data-access objects whose statements follow the properties of a
// model: reads one row into a new model, property by column name, and fills a
// statement's parameters from a model, parameter by property name (names
// compare without regard to case). Each subclass sets ClasseEntidade, Tabela
// and Conexao in its constructor.

#include "data/modelo.h"
#include "data/querybdedbexpress.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class TGenericDAO {
public:
    using FabricaEntidade = std::function<std::unique_ptr<TModelo>()>;

    // The factory of a model class: TGenericDAO::classe<TParanf>().
    template <class T>
    static FabricaEntidade classe() {
        return [] { return std::unique_ptr<TModelo>(new T()); };
    }

    virtual ~TGenericDAO() = default;

    FabricaEntidade ClasseEntidade;  // the model class of the table
    QString Tabela;                  // the table's name (the program's own text)
    QSqlDatabase Conexao;            // not owned; normally TConexao::getConexao()

    // A new model from the current row: every non-null column goes to the
    // property of the same name; columns without a property, values that do
    // not convert and null columns leave the property as it was.
    virtual std::unique_ptr<TModelo> montaEntidade(const QSqlRecord& registro);
    std::unique_ptr<TModelo> montaEntidade(const TQueryBdeDbExpress& consulta);

    // Fills every parameter of the statement from the property of the same
    // name. Raises Erro naming the parameter when the model has no such
    // property. Always returns false.
    virtual bool preencheParametros(TQueryBdeDbExpress& consulta, const TModelo& entidade);

    // The value a property gives to a statement parameter (exposed for tests):
    // date-times at whole seconds, an empty date (invalid or 30/12/1899 00:00)
    // as a null date, booleans as 1/0, 64-bit integers unchanged, the blob
    // parameters of PEDIDOC.OBSERVACAO and CONFIGCARTEIRADIGITAL.IMAGEMQRCODEPIX
    // as their text.
    QVariant valorParametro(const QString& parametro, const TModelo& entidade) const;

    // The first row of the table that meets the condition, or none.
    // condicao: SQL text of the calling DAO, with or without a leading WHERE;
    // values go in it as ":NAME" parameters given in parametros.
    std::unique_ptr<TModelo> buscaRegistro(const QString& condicao, const QVariantMap& parametros = {});

    // The same, as the model class T (none when the row is missing).
    template <class T>
    std::unique_ptr<T> buscaRegistroComo(const QString& condicao, const QVariantMap& parametros = {}) {
        std::unique_ptr<TModelo> m = buscaRegistro(condicao, parametros);
        return std::unique_ptr<T>(static_cast<T*>(m.release()));
    }

    // The lines of the select that buscaRegistro runs.
    static QStringList linhasBusca(const QString& tabela, const QString& condicao);
    // True when the condition itself begins with the word WHERE (any case,
    // leading blanks ignored).
    static bool comecaComWhere(const QString& condicao);
};
