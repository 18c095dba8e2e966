#pragma once
// Base of the model classes: one object per table row, one property per
// column, reached by name (without regard to case) by the generic DAO, the
// property helpers of TFuncoesGerais and the parameter cache.
//
// Small models declare their columns as Q_PROPERTY (name = column name,
// READ and WRITE). Models with many columns (the parameter tables) declare
// them once as data, a table of TColuna, and keep the values in a map; both
// kinds are reached through the same four calls below.

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// One column of a data-declared model.
struct TColuna {
    const char* nome;      // column / property name as the table has it
    QMetaType::Type tipo;  // QString, int, qlonglong, double, QDateTime, bool, QByteArray (blob)
    QVariant padrao;       // value when the database lacks the column or it is null
};

class TModelo : public QObject {
    Q_OBJECT
public:
    explicit TModelo(QObject* parent = nullptr) : QObject(parent) {}

    // Columns declared as data (empty for Q_PROPERTY models). The table must
    // outlive the object (a static of the subclass).
    virtual const std::vector<TColuna>& colunas() const;

    // True when the model has a writable property of that name (any case).
    bool temPropriedade(const QString& nome) const;
    // The property's value (invalid QVariant when there is none).
    QVariant propriedade(const QString& nome) const;
    // Sets the property, converting the value to its type. Returns false and
    // leaves the property unchanged when there is no such property or the
    // value cannot be converted.
    bool definePropriedade(const QString& nome, const QVariant& valor);
    // The property's type (QMetaType::UnknownType when there is none).
    QMetaType::Type tipoPropriedade(const QString& nome) const;
    // Names of every property, in declaration order.
    QStringList nomesPropriedades() const;

    // Sets every data-declared column back to its default.
    void aplicaPadroes();

protected:
    // Values of the data-declared columns, keyed by upper-case name.
    QVariantMap m_valores;

private:
    const TColuna* coluna(const QString& nome) const;
    int indicePropriedade(const QString& nome) const;
};

// Converts a value to a type; false when it cannot be converted sensibly
// (text that is not a number for a numeric type, and so on).
bool converteValor(const QVariant& valor, QMetaType::Type tipo, QVariant* saida);
