#pragma once
// SOAP 1.1 envelopes of the declared interfaces (soapregistro.h), written
// with QXmlStreamWriter in UTF-8 and read back with QXmlStreamReader.
//
// Styles:
// - rpc/encoded: the operation element in the interface's namespace (prefix
//   NS1), parameters without a namespace, every value with its xsi:type
//   (message types and enumerations in their own namespace, prefix NS2),
//   arrays as SOAP-ENC:Array with SOAP-ENC:arrayType, the body marked with the
//   SOAP encoding style;
// - rpc/literal: the same elements without type attributes;
// - document/literal (wrapped): the operation element in the interface's
//   namespace as the default namespace, everything below it in that namespace.
// A response is the operation's element with "Response" behind its name,
// holding the result element. An array type declared "in line" writes its
// items in the field's place, one element each, without a wrapping element;
// a class declared "literal" writes its fields in place of the parameter's
// element. Optional fields are written only when present; other scalar
// fields are written with their default (empty text, 0, false, the first
// enumeration value) when absent; absent dates, decimals, objects and arrays
// are left out.
//
// The reader takes elements by their local names and ignores what it does
// not expect; a value that does not fit its declared type raises Erro. A SOAP
// fault in a response raises ErroFalhaSoap.

#include "base/erro.h"
#include "services/soapregistro.h"

#include <QByteArray>
#include <memory>
#include <vector>

class ErroFalhaSoap : public Erro {
public:
    ErroFalhaSoap(QString codigo, QString texto);
    const QString& codigo() const { return m_codigo; }
    const QString& texto() const { return m_texto; }

private:
    QString m_codigo;
    QString m_texto;
};

class TEnvelopeSoap {
public:
    // The request of an operation; parametros in the operation's order
    // (missing ones count as absent). Raises Erro for an unknown operation or
    // a value that does not fit its declaration.
    static QByteArray EscreveRequisicao(const TInterfaceSoap& interface, const QString& operacao,
                                        const std::vector<TValorSoap>& parametros,
                                        const std::vector<std::shared_ptr<TObjetoSoap>>& cabecalhos = {});
    // The response of an operation with its result (a service's side; tests).
    static QByteArray EscreveResposta(const TInterfaceSoap& interface, const QString& operacao,
                                      const TValorSoap& retorno);

    struct TRequisicaoLida {
        QString Operacao;
        std::vector<TValorSoap> Parametros;  // in the operation's order; absent ones null
        std::vector<std::shared_ptr<TObjetoSoap>> Cabecalhos;
    };
    // A request as a service receives it.
    static TRequisicaoLida LeRequisicao(const TInterfaceSoap& interface, const QByteArray& xml);
    // The result of an operation's response (null for an operation without
    // one). Raises ErroFalhaSoap for a fault, Erro for anything unreadable.
    static TValorSoap LeResposta(const TInterfaceSoap& interface, const QString& operacao, const QByteArray& xml);
};
