#pragma once
// A small JSON reader for the replies of the maker's services.
// TJSONParserBase holds one parsed value; TJSONParser reads members and
// elements of it as text. Nothing here raises: bad JSON, a missing member or
// an index out of range gives an empty text (0 for Count).
//
// The text is parsed as it is: letters, accents and symbols ("&", ";") of the
// values reach the caller unchanged.
//
//   TJSONParser pagina(corpo);
//   const int total = pagina.getValor(QStringLiteral("totalPages")).toInt();
//   TJSONParser conteudo(pagina.getObjeto(QStringLiteral("content")));
//   for (int i = 0; i < conteudo.Count(); ++i) { auto nota = conteudo.getItem(i); ... }

#include <QJsonValue>
#include <QString>
#include <memory>

class TJSONParserBase {
public:
    // Parses the text: an object, an array or a single value. Undefined when
    // the text is not JSON.
    explicit TJSONParserBase(const QString& texto);
    const QJsonValue& Valor() const { return m_valor; }
    bool Valido() const { return !m_valor.isUndefined(); }

    // The JSON text of a value (compact); empty for an undefined one.
    static QString Texto(const QJsonValue& valor);

private:
    QJsonValue m_valor{QJsonValue::Undefined};
};

class TJSONParser {
public:
    explicit TJSONParser(const QString& texto);
    ~TJSONParser();

    // The whole value as JSON text (empty when the text was not JSON).
    QString AsJSON() const;
    // The member's value as JSON text (meant for objects and arrays).
    QString getObjeto(const QString& nome) const;
    // The member's value as text: a string as it is, a number in its shortest
    // form ("5", "2.5"), a Boolean "true" or "false"; empty for null, an
    // object or an array.
    QString getValor(const QString& nome) const;
    // A new reader over the element at that index (of an array).
    std::unique_ptr<TJSONParser> getItem(int indice) const;
    // Elements of an array or members of an object; 0 for anything else.
    int Count() const;

private:
    QJsonValue membro(const QString& nome) const;
    std::unique_ptr<TJSONParserBase> m_base;
};
