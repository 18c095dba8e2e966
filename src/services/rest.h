#pragma once
// The REST client every HTTP call of the module goes through: TRESTBuilder
// collects one request, TRESTExecutor checks it, runs it and hands out the
// reply, and TRESTBO is the process-wide gateway that performs the exchange
// (libcurl, one handle per call).
//
//   TRESTBuilder builder;
//   builder.setTipoRequisicao(TRESTRequestDTO::Post).setUrlBase(url).setRota(QStringLiteral("/rotina"))
//       .setCorpoJSON(corpo).setToken(token);
//   auto executor = builder.Build();   // raises when the request is incomplete
//   executor->Executa();               // raises when the exchange itself fails
//   if (executor->Falhou()) ...        // an HTTP error status is not an exception
//
// The exchange: URL = base URL + route, then "?" and the query parameters when
// there are any. The parameters are a query text ("name=value&name=value");
// characters that cannot stand in a URL query are percent-encoded, while "&",
// "=" and "%XX" escapes are kept, so a caller whose values may hold "&", "="
// or "+" encodes those values itself (QUrl::toPercentEncoding). Only http and
// https are spoken; redirects are not followed; TLS certificates and host
// names are always verified. The token goes in an "Authorization: Bearer"
// header and never into a message or log line. A JSON body is sent as UTF-8
// with "Content-Type: application/json". A reply whose Content-Type is
// application/json (or "+json") has body type 2, any other 0.
//
// Time-outs are settings (base/configuracao.h): "TempoConexaoREST" to connect
// (seconds, default 10) and "TempoLimiteREST" for the whole exchange
// (seconds, default 30). A failure of the exchange itself (refused
// connection, time-out, untrusted certificate, unsupported address) raises
// Erro "Erro ao executar a requisição REST: " + the reason.
//
// Threads: builders and executors belong to one thread each; TRESTBO is
// shared and may run requests from several threads at once.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

// One request, as the builder hands it to the executor.
struct TRESTRequestDTO {
    enum : std::uint8_t { NaoInformado = 0, Get = 1, Post = 2 };  // request types
    enum : std::uint8_t { SemCorpo = 0, CorpoJSON = 2 };          // body types

    std::uint8_t TipoRequisicao = NaoInformado;
    std::uint8_t TipoCorpo = SemCorpo;
    QString UrlBase;     // scheme, host, port and leading path of the service
    QString Rota;        // path below the base URL, such as "/rotina"
    QString Parametros;  // query text without the leading "?"
    QString Token;       // access token of the service
    QString UserAgent;   // always "curl"
    QString Corpo;       // request body
};

// One reply.
struct TRESTResponseDTO {
    std::int32_t CodigoStatus = 0;
    std::uint8_t TipoCorpo = TRESTRequestDTO::SemCorpo;  // 2 for a JSON body
    QString Corpo;
};

class TRESTExecutor {
public:
    // Copies the request and checks it, in this order: base URL, route,
    // request type (Erro with the message of the first that is missing).
    explicit TRESTExecutor(const TRESTRequestDTO& requisicao);

    // Runs the request through TRESTBO and keeps the reply; the status is not
    // judged here.
    void Executa();

    // The reply; before Executa each raises its "não foi executada" message.
    std::int32_t getCodigoResposta() const;
    QString getCorpoResposta() const;
    std::uint8_t getTipoCorpoResposta() const;
    // True for a status below 200 or above 399 (a 3xx is success).
    bool Falhou() const;
    // The rule of Falhou on a status code.
    static bool CodigoFalhou(std::int32_t codigo) { return codigo < 200 || codigo > 399; }

    const TRESTRequestDTO& Requisicao() const { return m_requisicao; }

private:
    TRESTRequestDTO m_requisicao;
    TRESTResponseDTO m_resposta;
    bool m_executado = false;
};

class TRESTBuilder {
public:
    // Request type 0, no body, route "/", user agent "curl", the rest empty.
    TRESTBuilder();

    TRESTBuilder& setTipoRequisicao(std::uint8_t tipo);  // stored unchanged
    TRESTBuilder& setUrlBase(const QString& url);       // trimmed
    TRESTBuilder& setRota(const QString& rota);         // trimmed
    TRESTBuilder& setParametros(const QString& parametros);  // trimmed
    TRESTBuilder& setToken(const QString& token);       // trimmed
    TRESTBuilder& setCorpoJSON(const QString& corpo);   // body type 2, trimmed body
    TRESTBuilder& semCorpo();                           // body type 0, empty body

    // A new executor over a copy of the request; its checks raise here.
    std::unique_ptr<TRESTExecutor> Build() const;

    const TRESTRequestDTO& Requisicao() const { return m_requisicao; }

private:
    TRESTRequestDTO m_requisicao;
};

class TRESTBO {
public:
    // The gateway, created on first use (HTTP layer initialised once); one
    // instance even when several threads ask at once. When the HTTP layer
    // cannot be initialised it raises "Erro ao carregar a biblioteca
    // VeltraxREST.dll." and the next use tries again.
    static TRESTBO& getInstancia();

    // Performs the exchange the request describes and returns what the
    // service answered, unchanged: no retry of its own.
    static TRESTResponseDTO Request(const TRESTRequestDTO& requisicao);

    // The SHA-256 digest of the text's UTF-8 bytes, in lower-case hex.
    static QString GeraSHA256(const QString& texto);
    static QString GeraSHA256(const QByteArray& dados);

    // The URL of the request: base URL + route + "?" + the encoded query
    // parameters (nothing of the last two when there are no parameters).
    // Raises Erro when the address is not an http or https URL with a host.
    static QString MontaUrl(const TRESTRequestDTO& requisicao);

    // Time-out settings, in milliseconds.
    static int TempoConexaoMs();
    static int TempoLimiteMs();

private:
    TRESTBO();
    TRESTResponseDTO executa(const TRESTRequestDTO& requisicao) const;
};
