/*
 * Turns table rows into TModelo objects and object properties into statement parameters, matching
 * both by name. A search goes from buscaRegistro through linhasBusca, which writes the SELECT, to
 * montaEntidade, which creates the object with the ClasseEntidade factory and fills it. In the
 * other direction preencheParametros asks valorParametro for the value of each parameter. Tabela
 * must be set before a search, and ClasseEntidade before a row is turned into an object.
 */
#include "data/genericdao.h"

#include "base/datas.h"
#include "base/erro.h"

#include <QDateTime>

std::unique_ptr<TModelo> TGenericDAO::montaEntidade(const QSqlRecord& registro) {
    if (!ClasseEntidade) throw Erro(QStringLiteral("Entidade não definida."));
    std::unique_ptr<TModelo> entidade = ClasseEntidade();
    for (int i = 0; i < registro.count(); ++i) {
        // A null column is skipped, so the property keeps the value the factory gave it.
        if (registro.isNull(i)) continue;
        const QString nome = registro.fieldName(i);
        // Columns without a matching property are ignored, which lets SELECT * return more than
        // the entity knows.
        if (!entidade->temPropriedade(nome)) continue;
        entidade->definePropriedade(nome, registro.value(i));  // a value that does not convert is passed over
    }
    return entidade;
}

std::unique_ptr<TModelo> TGenericDAO::montaEntidade(const TQueryBdeDbExpress& consulta) {
    return montaEntidade(consulta.registro());
}

namespace {

bool parametroBlob(const QString& tabela, const QString& parametro) {
    const QString t = tabela.toUpper();
    const QString p = parametro.toUpper();
    return (t == QLatin1String("PEDIDOC") && p == QLatin1String("OBSERVACAO")) ||
           (t == QLatin1String("CONFIGCARTEIRADIGITAL") && p == QLatin1String("IMAGEMQRCODEPIX"));
}

}  // namespace

QVariant TGenericDAO::valorParametro(const QString& parametro, const TModelo& entidade) const {
    // Unlike an extra column when reading, an unknown parameter is an error, since the statement
    // would have no value for it.
    if (!entidade.temPropriedade(parametro))
        throw Erro(QStringLiteral("O parâmetro %1 não corresponde a nenhuma propriedade da entidade.").arg(parametro));
    const QMetaType::Type tipo = entidade.tipoPropriedade(parametro);
    const QVariant valor = entidade.propriedade(parametro);

    // Must come before the type cases: these columns take bytes as they are and anything else as
    // text, with null typed as text.
    if (parametroBlob(Tabela, parametro)) {
        if (valor.metaType().id() == QMetaType::QByteArray) return valor;
        return valor.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(valor.toString());
    }
    if (tipo == QMetaType::QDateTime || tipo == QMetaType::QDate) {
        const QDateTime d = tipo == QMetaType::QDate ? valor.toDate().startOfDay() : valor.toDateTime();
        // A zero date is stored as a null of date-time type; a plain date otherwise goes in as the
        // start of its day.
        if (EhDataZero(d)) return QVariant(QMetaType::fromType<QDateTime>());
        return SegundosInteiros(d);  // as the suite writes its dates ("dd.mm.yyyy hh:nn:ss")
    }
    // Booleans are bound as the numbers 1 and 0; a null one becomes 0.
    if (tipo == QMetaType::Bool) return valor.toBool() ? 1 : 0;
    if (tipo == QMetaType::LongLong) return valor.isNull() ? valor : QVariant(valor.toLongLong());
    if (tipo == QMetaType::QString && !valor.isNull()) {
        // An empty text stays an empty text, not null.
        const QString s = valor.toString();
        // A QVariant holding a null QString does not itself report null, so that case reaches this
        // line and is replaced by an empty, non-null text.
        return s.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(s);
    }
    return valor;
}

bool TGenericDAO::preencheParametros(TQueryBdeDbExpress& consulta, const TModelo& entidade) {
    for (const QString& nome : consulta.Params()) consulta.ParamByName(nome) = valorParametro(nome, entidade);
    return false;
}

bool TGenericDAO::comecaComWhere(const QString& condicao) {
    const QString t = condicao.trimmed();
    if (!t.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive)) return false;
    // WHERE must end as a word: "WHERE(A=1)" counts, "WHERE_X = 1" does not. The size test comes
    // first so that t[5] is read only when it exists.
    return t.size() == 5 || !(t[5].isLetterOrNumber() || t[5] == QLatin1Char('_') || t[5] == QLatin1Char('$'));
}

QStringList TGenericDAO::linhasBusca(const QString& tabela, const QString& condicao) {
    QStringList linhas = QStringLiteral("SELECT *       \r  FROM ").split(QLatin1Char('\r'));
    linhas.last() += tabela;
    // A condition such as "ID = :ID" becomes the line " WHERE ID = :ID"; one that already starts
    // with WHERE is added unchanged.
    if (!condicao.isEmpty()) linhas << (comecaComWhere(condicao) ? condicao : QStringLiteral(" WHERE ") + condicao);
    return linhas;
}

std::unique_ptr<TModelo> TGenericDAO::buscaRegistro(const QString& condicao, const QVariantMap& parametros) {
    if (Tabela.isEmpty()) throw Erro(QStringLiteral("Entidade não definida."));
    try {
        TQueryBdeDbExpress consulta(Conexao);
        consulta.SQL() = linhasBusca(Tabela, condicao);
        consulta.defineParametros(parametros);
        consulta.Open();
        std::unique_ptr<TModelo> r;
        // Only the first row is used. Without a row the caller gets a null pointer, not an error,
        // and must test for it.
        if (!consulta.IsEmpty()) r = montaEntidade(consulta);
        consulta.Close();
        return r;
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Não foi possível retornar o registro da tabela ") + Tabela + QStringLiteral(". ") +
                   mensagemDe(e));
    }
}
