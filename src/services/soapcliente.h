#pragma once
// Calls an operation of a declared SOAP interface (soapregistro.h) the way the
// suite's services expect: the service description (WSDL) is fetched from its
// address, the endpoint is the soap:address of the named service and port in
// it, and the request envelope (soapenvelope.h) is posted there over HTTP with
// libcurl, with the interface's SOAPAction and "Content-Type: text/xml;
// charset=utf-8".
//
// Only http and https are spoken (the endpoint too, whatever the description
// names); redirects are not followed; certificates and host names are always
// verified. The whole call (description and request) must end within
// TempoLimiteREST seconds, each connection within TempoConexaoREST (settings,
// rest.h). Without a proxy configured, none is used, whatever the
// environment says. The proxy's password goes only to libcurl: it never
// appears in a message or a log line.
//
// One client per thread; the libcurl set-up is shared with the REST client.

#include "services/soapregistro.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <vector>

struct TProxySoap {
    QString Endereco;  // "host:port"; empty: no proxy
    QString Usuario;   // empty: no login
    QString Senha;
};

class TClienteSoap {
public:
    TClienteSoap(QString enderecoWsdl, QString servico, QString porta, std::shared_ptr<const TInterfaceSoap> interface);

    void DefineProxy(const TProxySoap& proxy) { m_proxy = proxy; }

    // The endpoint: the soap:address of the service and port in the
    // description, fetched on first need. Raises Erro when it cannot be had.
    QString Endereco();
    // Posts the operation and returns its result. Raises ErroFalhaSoap for a
    // fault, Erro for anything else (transport, HTTP status, unreadable reply).
    TValorSoap Chama(const QString& operacao, const std::vector<TValorSoap>& parametros,
                     const std::vector<std::shared_ptr<TObjetoSoap>>& cabecalhos = {});

    // The soap:address of a service and port in a description; empty when
    // they are not there.
    static QString EnderecoNaDescricao(const QByteArray& wsdl, const QString& servico, const QString& porta);

private:
    struct Resposta {
        long status = 0;
        QByteArray corpo;
    };
    Resposta executa(const QString& url, const QByteArray* corpo, const QString& acao);
    int restanteMs() const;

    QString m_wsdl;
    QString m_servico;
    QString m_porta;
    std::shared_ptr<const TInterfaceSoap> m_interface;
    TProxySoap m_proxy;
    QString m_endereco;
    QElapsedTimer m_relogio;
};
