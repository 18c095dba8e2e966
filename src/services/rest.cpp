/*
 * Turns a request collected step by step into one blocking HTTP exchange and a decoded reply. The
 * builder trims and stores the values, Build copies them into an executor that refuses an
 * incomplete request, and Executa hands that copy to the single gateway object, whose creation
 * sets up libcurl before a handle is opened. Transport failures leave as Erro with a reason for
 * the user, while an HTTP error status comes back as an ordinary reply. The reply getters raise
 * until an Executa has succeeded.
 */
#include "services/rest.h"

#include "base/configuracao.h"
#include "base/erro.h"
#include "platform/win1252.h"
#include "services/conexaocurl.h"

#include <QCryptographicHash>
#include <QUrl>
#include <cctype>
#include <curl/curl.h>

namespace {

const QString kPrefixoFalha = QStringLiteral("Erro ao executar a requisição REST: ");

// Characters a query text keeps as they are besides the unreserved ones: its
// own delimiters and existing escapes.
const QByteArray kMantidosConsulta = QByteArrayLiteral("&=!$'()*+,;:@/?");
// Unlike the query set, this one lacks "?", so a route cannot open a query: "/a?b" goes out as
// "/a%3Fb". "#" is in neither set and becomes "%23", which keeps the rest from being taken for a
// fragment.
const QByteArray kMantidosRota = QByteArrayLiteral("/!$&'()*+,;=:@");

// Percent-encodes what may not stand in that part of a URL: unreserved
// characters and those of mantidos stay, and so does a "%" that begins an
// escape ("%2F"); anything else goes as its UTF-8 bytes in "%XX" form.
QString codificaUrl(const QString& texto, const QByteArray& mantidos) {
    const QByteArray bytes = texto.toUtf8();
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    QByteArray r;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const unsigned char u = static_cast<unsigned char>(c);
        // isalnum depends on the C locale and may accept bytes above 0x7F; the range test sends
        // the bytes of a multi-byte character to the escaping branch, so "ç" becomes "%C3%A7".
        const bool naoReservado = std::isalnum(u) && u < 0x80;
        if (c == '%') {
            // The bound asks for two more bytes after the "%": "%2F" passes unchanged, while
            // "100%" ends too early and becomes "100%25". The two digits are then copied as
            // ordinary characters by the next turns of the loop.
            if (i + 2 < bytes.size() && hex(bytes[i + 1]) && hex(bytes[i + 2])) r += c;
            else r += "%25";
        } else if (naoReservado || c == '-' || c == '.' || c == '_' || c == '~' || (u < 0x80 && mantidos.contains(c))) {
            r += c;
        } else {
            r += '%';
            r += QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        }
    }
    return QString::fromLatin1(r);
}

QString naoExecutada(const char* oQue) {
    return QStringLiteral("Erro ao requisitar %1 da resposta REST: a requisição não foi executada.").arg(QString::fromUtf8(oQue));
}

// The address as it may appear in a message: no user information, no query.
QString enderecoParaMensagem(const QString& url) {
    return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString motivoFalha(CURLcode codigo, const char* detalhe) {
    switch (codigo) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("o serviço não respondeu no tempo limite.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("não foi possível conectar ao serviço.");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("o endereço do serviço não foi encontrado.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("o certificado do serviço não é confiável.");
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("falha ao estabelecer a conexão segura com o serviço.");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("protocolo não aceito; somente http e https são aceitos.");
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return QStringLiteral("a conexão com o serviço foi interrompida.");
    default:
        break;
    }
    // libcurl may leave the error buffer empty; its general text for the code then takes over, so
    // the parentheses are not left blank.
    QString texto = QString::fromUtf8(detalhe && *detalhe ? detalhe : curl_easy_strerror(codigo));
    return QStringLiteral("falha na comunicação com o serviço (%1).").arg(texto.trimmed());
}

using conexaocurl::LiberaCurl;
using conexaocurl::LiberaLista;
using conexaocurl::recebeCorpo;

// The reply text in the character set the service names (UTF-8 when none).
QString decodificaCorpo(const QByteArray& corpo, const QByteArray& tipoConteudo) {
    QByteArray charset;
    const QList<QByteArray> partes = tipoConteudo.split(';');
    // Part 0 is the media type, so the search starts at 1. The comparison is case-sensitive and
    // relies on the caller having lower-cased the header. From 'text/plain; charset="iso-8859-1"'
    // the 8 characters of "charset=" and the quotes are dropped, leaving iso-8859-1; a later
    // charset replaces an earlier one.
    for (qsizetype i = 1; i < partes.size(); ++i) {
        const QByteArray p = partes[i].trimmed();
        if (p.startsWith("charset=")) charset = p.mid(8).trimmed().replace('"', "");
    }
    // Latin-1 is read as Windows-1252, which differs from it just in 0x80 to 0x9F, where Latin-1
    // has control codes. Other names fall through to UTF-8.
    if (charset == "windows-1252" || charset == "cp1252" || charset == "iso-8859-1" || charset == "latin1")
        return platform::deWin1252(corpo);
    return QString::fromUtf8(corpo);
}

}  // namespace

// ---- TRESTBuilder -----------------------------------------------------------------

TRESTBuilder::TRESTBuilder() {
    // This default holds while setRota is not called; setRota with blank text leaves the route
    // empty, and Build then raises.
    m_requisicao.Rota = QStringLiteral("/");
    m_requisicao.UserAgent = QStringLiteral("curl");
}

TRESTBuilder& TRESTBuilder::setTipoRequisicao(std::uint8_t tipo) {
    m_requisicao.TipoRequisicao = tipo;
    return *this;
}

TRESTBuilder& TRESTBuilder::setUrlBase(const QString& url) {
    m_requisicao.UrlBase = url.trimmed();
    return *this;
}

TRESTBuilder& TRESTBuilder::setRota(const QString& rota) {
    m_requisicao.Rota = rota.trimmed();
    return *this;
}

TRESTBuilder& TRESTBuilder::setParametros(const QString& parametros) {
    m_requisicao.Parametros = parametros.trimmed();
    return *this;
}

TRESTBuilder& TRESTBuilder::setToken(const QString& token) {
    m_requisicao.Token = token.trimmed();
    return *this;
}

TRESTBuilder& TRESTBuilder::setCorpoJSON(const QString& corpo) {
    m_requisicao.TipoCorpo = TRESTRequestDTO::CorpoJSON;
    m_requisicao.Corpo = corpo.trimmed();
    return *this;
}

TRESTBuilder& TRESTBuilder::semCorpo() {
    m_requisicao.TipoCorpo = TRESTRequestDTO::SemCorpo;
    m_requisicao.Corpo.clear();
    return *this;
}

std::unique_ptr<TRESTExecutor> TRESTBuilder::Build() const { return std::make_unique<TRESTExecutor>(m_requisicao); }

// ---- TRESTExecutor ----------------------------------------------------------------

TRESTExecutor::TRESTExecutor(const TRESTRequestDTO& requisicao) : m_requisicao(requisicao) {
    if (m_requisicao.UrlBase.isEmpty()) throw Erro(QStringLiteral("URL base da requisição não foi informada."));
    if (m_requisicao.Rota.isEmpty()) throw Erro(QStringLiteral("Rota da requisição não foi informado."));
    // Only type 0 is refused here; an unknown value such as 3 passes and is refused when the
    // request runs.
    if (m_requisicao.TipoRequisicao == TRESTRequestDTO::NaoInformado)
        throw Erro(QStringLiteral("Tipo da requisição não foi informado."));
}

void TRESTExecutor::Executa() {
    // The flag is set after Request returns. If the first run raises, the getters keep refusing;
    // if a later run raises, the earlier reply stays readable.
    m_resposta = TRESTBO::Request(m_requisicao);
    m_executado = true;
}

std::int32_t TRESTExecutor::getCodigoResposta() const {
    if (!m_executado) throw Erro(naoExecutada("código"));
    return m_resposta.CodigoStatus;
}

QString TRESTExecutor::getCorpoResposta() const {
    if (!m_executado) throw Erro(naoExecutada("corpo"));
    return m_resposta.Corpo;
}

std::uint8_t TRESTExecutor::getTipoCorpoResposta() const {
    if (!m_executado) throw Erro(naoExecutada("tipo do corpo"));
    return m_resposta.TipoCorpo;
}

bool TRESTExecutor::Falhou() const {
    return CodigoFalhou(getCodigoResposta());
}

// ---- TRESTBO ------------------------------------------------------------------------

TRESTBO::TRESTBO() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        throw Erro(QStringLiteral("Erro ao carregar a biblioteca VeltraxREST.dll."));
}

TRESTBO& TRESTBO::getInstancia() {
    // A constructor that raises leaves nothing stored: the next call tries again.
    static TRESTBO instancia;
    return instancia;
}

TRESTResponseDTO TRESTBO::Request(const TRESTRequestDTO& requisicao) { return getInstancia().executa(requisicao); }

int TRESTBO::TempoConexaoMs() { return configuracao::valorInteiro("TempoConexaoREST", 10, 1, 600) * 1000; }
int TRESTBO::TempoLimiteMs() { return configuracao::valorInteiro("TempoLimiteREST", 30, 1, 3600) * 1000; }

QString TRESTBO::MontaUrl(const TRESTRequestDTO& r) {
    // Strict parsing refuses a malformed base instead of repairing it. This matters because the
    // base is joined below as it stands, without encoding.
    const QUrl base(r.UrlBase, QUrl::StrictMode);
    const QString esquema = base.scheme().toLower();
    if (!base.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) ||
        base.host().isEmpty())
        throw Erro(kPrefixoFalha + QStringLiteral("endereço do serviço inválido; somente http e https são aceitos."));
    // No slash is added between the parts: a base ending in "/api" with the route "/rotina" gives
    // "/api/rotina", but with "rotina" it gives "/apirotina".
    QString url = r.UrlBase + codificaUrl(r.Rota, kMantidosRota);
    if (!r.Parametros.isEmpty())
        url += QLatin1Char('?') + codificaUrl(r.Parametros, kMantidosConsulta);
    return url;
}

TRESTResponseDTO TRESTBO::executa(const TRESTRequestDTO& r) const {
    const QString url = MontaUrl(r);
    if (r.TipoRequisicao != TRESTRequestDTO::Get && r.TipoRequisicao != TRESTRequestDTO::Post)
        throw Erro(kPrefixoFalha + QStringLiteral("tipo da requisição %1 não suportado.").arg(r.TipoRequisicao));
    const int tempoConexao = TempoConexaoMs();
    const int tempoLimite = TempoLimiteMs();

    std::unique_ptr<CURL, LiberaCurl> h(curl_easy_init());
    if (!h) throw Erro(kPrefixoFalha + QStringLiteral("não foi possível iniciar a conexão."));
    CURL* c = h.get();

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray agente = r.UserAgent.toUtf8();
    // libcurl keeps only the pointer given as CURLOPT_POSTFIELDS, so these bytes must live until
    // the transfer ends.
    const QByteArray corpo = r.Corpo.toUtf8();
    conexaocurl::opcoesComuns(c, urlBytes, tempoConexao, tempoLimite);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agente.constData());

    curl_slist* lista = nullptr;
    auto adiciona = [&lista](const QByteArray& linha) {
        // On failure curl_slist_append returns null and leaves the old list intact; storing the
        // result only on success keeps that list reachable for the catch block, which frees it.
        curl_slist* nova = curl_slist_append(lista, linha.constData());
        if (!nova) throw Erro(kPrefixoFalha + QStringLiteral("memória insuficiente."));
        lista = nova;
    };
    std::unique_ptr<curl_slist, LiberaLista> cabecalhos;
    try {
        if (!r.Token.isEmpty()) adiciona("Authorization: Bearer " + r.Token.toUtf8());
        // A name with nothing after the colon removes that header: without this line libcurl may
        // send "Expect: 100-continue" for a larger body and wait for the go-ahead. "Content-Type:"
        // below likewise drops libcurl's form type from a POST without a JSON body.
        adiciona("Expect:");
        if (r.TipoRequisicao == TRESTRequestDTO::Post)
            adiciona(r.TipoCorpo == TRESTRequestDTO::CorpoJSON ? QByteArray("Content-Type: application/json; charset=utf-8")
                                                               : QByteArray("Content-Type:"));
    } catch (...) {
        curl_slist_free_all(lista);
        throw;
    }
    cabecalhos.reset(lista);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());

    if (r.TipoRequisicao == TRESTRequestDTO::Get) {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The explicit size stops libcurl from measuring with strlen, so a zero byte would not cut
        // the body. An empty body gives size 0 with a non-null pointer, and the POST goes out
        // empty.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.constData());
    }

    QByteArray recebido;
    char detalhe[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recebeCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);

    const CURLcode codigo = curl_easy_perform(c);
    if (codigo != CURLE_OK)
        throw Erro(kPrefixoFalha + motivoFalha(codigo, detalhe) + QStringLiteral(" Endereço: ") +
                   enderecoParaMensagem(url));

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The text belongs to the handle and is null when the reply has no Content-Type, so it is
    // copied at once.
    const char* tipo = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo);
    // Lower case serves both uses: "Application/JSON; Charset=UTF-8" gives the media type
    // "application/json" and so body type 2, while the full text goes to decodificaCorpo for its
    // charset.
    const QByteArray tipoConteudo = QByteArray(tipo ? tipo : "").trimmed().toLower();
    const QByteArray midia = tipoConteudo.split(';').first().trimmed();

    TRESTResponseDTO resposta;
    resposta.CodigoStatus = static_cast<std::int32_t>(status);
    resposta.TipoCorpo = (midia == "application/json" || midia.endsWith("+json")) ? TRESTRequestDTO::CorpoJSON
                                                                                    : TRESTRequestDTO::SemCorpo;
    resposta.Corpo = decodificaCorpo(recebido, tipoConteudo);
    return resposta;
}

// The text "é" is hashed as the two bytes C3 A9; the result has 64 digits, even for an empty text.
QString TRESTBO::GeraSHA256(const QString& texto) { return GeraSHA256(texto.toUtf8()); }

QString TRESTBO::GeraSHA256(const QByteArray& dados) {
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}
