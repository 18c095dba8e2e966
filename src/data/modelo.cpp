/*
 * Gives access by name to a model's values, whether they live in Q_PROPERTY members or in the
 * m_valores map. A lookup tries the data-declared columns first and the Qt properties second, so a
 * column hides a property of the same name. Writes pass through converteValor and are stored only
 * once the conversion has succeeded. Map keys are the declared names in upper case, and code that
 * touches m_valores directly must keep to that.
 */
#include "data/modelo.h"

#include <QMetaProperty>

const std::vector<TColuna>& TModelo::colunas() const {
    static const std::vector<TColuna> nenhuma;
    return nenhuma;
}

// The result points into the vector behind colunas(), so it holds only while that vector lives
// unchanged. If two entries share a name, the first one wins.
const TColuna* TModelo::coluna(const QString& nome) const {
    for (const TColuna& c : colunas())
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// metaObject() is virtual, so the search covers the properties of the object's real class, not
// just those of TModelo.
int TModelo::indicePropriedade(const QString& nome) const {
    const QMetaObject* mo = metaObject();
    // Skip QObject's own properties (objectName).
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        if (nome.compare(QLatin1String(mo->property(i).name()), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TModelo::temPropriedade(const QString& nome) const {
    if (coluna(nome)) return true;
    const int i = indicePropriedade(nome);
    return i >= 0 && metaObject()->property(i).isWritable();
}

QVariant TModelo::propriedade(const QString& nome) const {
    if (const TColuna* c = coluna(nome)) {
        const QVariant v = m_valores.value(QString::fromLatin1(c->nome).toUpper());
        // The default stands in only while the map has no entry for the column.
        return v.isValid() ? v : c->padrao;
    }
    const int i = indicePropriedade(nome);
    return i >= 0 ? metaObject()->property(i).read(this) : QVariant();
}

QMetaType::Type TModelo::tipoPropriedade(const QString& nome) const {
    if (const TColuna* c = coluna(nome)) return c->tipo;
    const int i = indicePropriedade(nome);
    return i >= 0 ? static_cast<QMetaType::Type>(metaObject()->property(i).metaType().id()) : QMetaType::UnknownType;
}

bool TModelo::definePropriedade(const QString& nome, const QVariant& valor) {
    if (const TColuna* c = coluna(nome)) {
        QVariant convertido;
        if (!converteValor(valor, c->tipo, &convertido)) return false;
        // The key comes from the declaration, not from the caller's spelling: "codEMPRESA" and
        // "Codempresa" both end up under "CODEMPRESA".
        m_valores.insert(QString::fromLatin1(c->nome).toUpper(), convertido);
        return true;
    }
    const int i = indicePropriedade(nome);
    if (i < 0) return false;
    QMetaProperty p = metaObject()->property(i);
    if (!p.isWritable()) return false;
    QVariant convertido;
    if (!converteValor(valor, static_cast<QMetaType::Type>(p.metaType().id()), &convertido)) return false;
    return p.write(this, convertido);
}

QStringList TModelo::nomesPropriedades() const {
    QStringList r;
    const QMetaObject* mo = metaObject();
    // Read-only properties are listed too, although definePropriedade refuses them. LeLinha looks
    // for a column for each of these names.
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        r << QString::fromLatin1(mo->property(i).name());
    for (const TColuna& c : colunas()) r << QString::fromLatin1(c.nome);
    return r;
}

// Q_PROPERTY members keep their values. Since colunas() is virtual, a constructor that calls this
// must belong to the class that declares the columns.
void TModelo::aplicaPadroes() {
    m_valores.clear();
    for (const TColuna& c : colunas()) m_valores.insert(QString::fromLatin1(c.nome).toUpper(), c.padrao);
}

// *saida is written only when the result is true, so a caller's old value survives a failed
// conversion.
bool converteValor(const QVariant& valor, QMetaType::Type tipo, QVariant* saida) {
    if (tipo == QMetaType::UnknownType) return false;
    // A missing value counts as a success and becomes a null of the target type, which is how a
    // property is emptied.
    if (!valor.isValid() || valor.isNull()) {
        *saida = QVariant(QMetaType(tipo));
        return true;
    }
    if (valor.metaType().id() == tipo) {
        *saida = valor;
        return true;
    }
    bool ok = true;
    switch (tipo) {
    case QMetaType::Int: {
        const int v = valor.toInt(&ok);
        if (!ok) {  // a numeric value with a fraction ("1.0") still converts
            // The cast cuts toward zero: the text "2.7" fails toInt, reads as 2.7 here and gives
            // 2. "abc" fails both reads and returns false.
            const double d = valor.toDouble(&ok);
            if (ok) *saida = static_cast<int>(d);
            return ok;
        }
        *saida = v;
        return true;
    }
    case QMetaType::LongLong: {
        const qlonglong v = valor.toLongLong(&ok);
        if (!ok) {
            const double d = valor.toDouble(&ok);
            if (ok) *saida = static_cast<qlonglong>(d);
            return ok;
        }
        *saida = v;
        return true;
    }
    case QMetaType::Double: {
        const double v = valor.toDouble(&ok);
        if (ok) *saida = v;
        return ok;
    }
    case QMetaType::Bool:
        if (valor.metaType().id() == QMetaType::QString) {
            // Text needs its own rule because QVariant::toBool takes any text other than "", "0"
            // and "false" as true, so "N" would come out true.
            const QString s = valor.toString().trimmed().toUpper();
            if (s == QLatin1String("TRUE") || s == QLatin1String("1") || s == QLatin1String("S") || s == QLatin1String("T")) *saida = true;
            else if (s == QLatin1String("FALSE") || s == QLatin1String("0") || s == QLatin1String("N") || s == QLatin1String("F") || s.isEmpty()) *saida = false;
            else return false;
            return true;
        }
        *saida = valor.toBool();
        return true;
    case QMetaType::QString:
        *saida = valor.toString();
        return true;
    case QMetaType::QDateTime: {
        // A value that is already a QDateTime has left above, even an invalid one, so "no date"
        // can still be stored. Other values must yield a valid date.
        QDateTime d = valor.toDateTime();
        if (!d.isValid() && valor.metaType().id() == QMetaType::QDate) d = valor.toDate().startOfDay();
        if (!d.isValid()) return false;
        *saida = d;
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = valor.toDate();
        if (!d.isValid()) return false;
        *saida = d;
        return true;
    }
    case QMetaType::QByteArray:
        *saida = valor.toByteArray();
        return true;
    default: {
        // convert() changes the variant it is called on, hence the copy.
        QVariant v = valor;
        if (!v.convert(QMetaType(tipo))) return false;
        *saida = v;
        return true;
    }
    }
}
