#include "services/jsonparser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariant>

TJSONParserBase::TJSONParserBase(const QString& texto) {
    const QByteArray bytes = texto.trimmed().toUtf8();
    if (bytes.isEmpty()) return;
    QJsonParseError erro{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &erro);
    if (erro.error == QJsonParseError::NoError) {
        if (doc.isObject()) m_valor = doc.object();
        else if (doc.isArray()) m_valor = doc.array();
        return;
    }
    // A single value (a string, a number...) is read as the element of a
    // one-element array.
    doc = QJsonDocument::fromJson(QByteArray("[") + bytes + QByteArray("]"), &erro);
    if (erro.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1) m_valor = doc.array().at(0);
}

QString TJSONParserBase::Texto(const QJsonValue& valor) {
    if (valor.isObject()) return QString::fromUtf8(QJsonDocument(valor.toObject()).toJson(QJsonDocument::Compact));
    if (valor.isArray()) return QString::fromUtf8(QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact));
    if (valor.isUndefined()) return QString();
    // A single value: written inside an array, then taken out of it.
    const QByteArray t = QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(t.mid(1, t.size() - 2));
}

TJSONParser::TJSONParser(const QString& texto) : m_base(std::make_unique<TJSONParserBase>(texto)) {}

TJSONParser::~TJSONParser() = default;

QString TJSONParser::AsJSON() const { return TJSONParserBase::Texto(m_base->Valor()); }

QJsonValue TJSONParser::membro(const QString& nome) const {
    const QJsonValue& v = m_base->Valor();
    if (!v.isObject()) return QJsonValue(QJsonValue::Undefined);
    return v.toObject().value(nome);
}

QString TJSONParser::getObjeto(const QString& nome) const { return TJSONParserBase::Texto(membro(nome)); }

QString TJSONParser::getValor(const QString& nome) const {
    const QJsonValue v = membro(nome);
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return v.toVariant().toString();
    default:
        return QString();
    }
}

std::unique_ptr<TJSONParser> TJSONParser::getItem(int indice) const {
    const QJsonValue& v = m_base->Valor();
    if (!v.isArray() || indice < 0 || indice >= v.toArray().size()) return std::make_unique<TJSONParser>(QString());
    return std::make_unique<TJSONParser>(TJSONParserBase::Texto(v.toArray().at(indice)));
}

int TJSONParser::Count() const {
    const QJsonValue& v = m_base->Valor();
    if (v.isArray()) return static_cast<int>(v.toArray().size());
    if (v.isObject()) return static_cast<int>(v.toObject().size());
    return 0;
}
