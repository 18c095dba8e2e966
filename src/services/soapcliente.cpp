/*
 * Calls a SOAP operation in two steps over HTTP: it reads the service description to learn where
 * to post, then posts the envelope and decodes the answer. Chama drives this: Endereco fetches and
 * remembers the address, TEnvelopeSoap writes and reads the XML, and executa performs each
 * exchange, a GET without a body or a POST with one. A clock started with the client gives both
 * exchanges one shared time budget.
 */
#include "services/soapcliente.h"

#include "base/erro.h"
#include "services/conexaocurl.h"
#include "services/rest.h"
#include "services/soapenvelope.h"

#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <curl/curl.h>

namespace {

const QString kPrefixoFalha = QStringLiteral("Erro ao chamar o serviço SOAP: ");

using conexaocurl::LiberaCurl;
using conexaocurl::LiberaLista;

// The address as it may appear in a message: no user information, no query.
QString paraMensagem(const QString& url) {
    return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Applied to the configured description address and again to the endpoint read from it, so a
// description cannot steer the post to another scheme such as ftp.
void exigeHttp(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QString esquema = u.scheme().toLower();
    if (!u.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || u.host().isEmpty())
        throw Erro(kPrefixoFalha + QStringLiteral("endereço inválido; somente http e https são aceitos: ") +
                   paraMensagem(url));
}

}  // namespace

TClienteSoap::TClienteSoap(QString enderecoWsdl, QString servico, QString porta,
                           std::shared_ptr<const TInterfaceSoap> interface)
    : m_wsdl(enderecoWsdl.trimmed()), m_servico(std::move(servico)), m_porta(std::move(porta)),
      m_interface(std::move(interface)) {
    // Chama dereferences the interface without a test, so a null one must stop here.
    if (!m_interface) throw Erro(kPrefixoFalha + QStringLiteral("interface não registrada."));
    m_relogio.start();
}

int TClienteSoap::restanteMs() const {
    // With a limit of 30 s and 4 s gone since construction, 26000 ms remain; the result is zero or
    // negative once the limit has passed.
    return TRESTBO::TempoLimiteMs() - static_cast<int>(m_relogio.elapsed());
}

QString TClienteSoap::EnderecoNaDescricao(const QByteArray& wsdl, const QString& servico, const QString& porta) {
    QXmlStreamReader r(wsdl);
    // -1 means outside; otherwise the value is the depth at which the wanted element opened. With
    // definitions at depth 1, service is at 2, port at 3 and address at 4. A port counts only
    // inside the named service, so equal port names elsewhere are passed over.
    int nivelServico = -1, nivelPorta = -1, nivel = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            ++nivel;
            // name() leaves out the prefix, so "wsdl:port" and "port" match alike; the namespace
            // test on address below is what separates the SOAP 1.1 binding from others.
            const QString nome = r.name().toString();
            const QString atributo = r.attributes().value(QStringLiteral("name")).toString();
            if (nivelServico < 0 && nome == QLatin1String("service") && atributo == servico) {
                nivelServico = nivel;
            } else if (nivelServico > 0 && nivelPorta < 0 && nome == QLatin1String("port") && atributo == porta) {
                nivelPorta = nivel;
            } else if (nivelPorta > 0 && nome == QLatin1String("address") &&
                       r.namespaceUri() == QLatin1String("http://schemas.xmlsoap.org/wsdl/soap/")) {
                return r.attributes().value(QStringLiteral("location")).toString().trimmed();
            }
        } else if (r.isEndElement()) {
            // nivel is still the depth of the closing element here, so the comparisons must
            // precede the decrement.
            if (nivel == nivelPorta) nivelPorta = -1;
            if (nivel == nivelServico) nivelServico = -1;
            --nivel;
        }
    }
    // Malformed XML ends the loop too, so a description that breaks off before the address gives
    // the same empty result as a missing port.
    return QString();
}

QString TClienteSoap::Endereco() {
    if (!m_endereco.isEmpty()) return m_endereco;
    exigeHttp(m_wsdl);
    const Resposta r = executa(m_wsdl, nullptr, QString());
    if (r.status < 200 || r.status > 299)
        throw Erro(kPrefixoFalha + QStringLiteral("a descrição do serviço não foi obtida (código HTTP %1).").arg(r.status));
    const QString endereco = EnderecoNaDescricao(r.corpo, m_servico, m_porta);
    if (endereco.isEmpty())
        throw Erro(kPrefixoFalha + QStringLiteral("o serviço %1, porta %2, não consta da descrição do serviço.")
                                       .arg(m_servico, m_porta));
    exigeHttp(endereco);
    // Stored only after the check: a failed attempt leaves the member empty, and the next call
    // fetches the description again.
    m_endereco = endereco;
    return m_endereco;
}

TValorSoap TClienteSoap::Chama(const QString& operacao, const std::vector<TValorSoap>& parametros,
                               const std::vector<std::shared_ptr<TObjetoSoap>>& cabecalhos) {
    const QString destino = Endereco();
    const QByteArray envelope = TEnvelopeSoap::EscreveRequisicao(*m_interface, operacao, parametros, cabecalhos);
    const Resposta r = executa(destino, &envelope, m_interface->AcaoDe(operacao));
    if (r.status == 500) {
        // A fault comes with status 500; anything else there is a plain failure.
        try {
            // Read just to find a fault, which tells more than the status does. Any other outcome
            // is dropped, and the status test below raises for the 500.
            TEnvelopeSoap::LeResposta(*m_interface, operacao, r.corpo);
        } catch (const ErroFalhaSoap&) {
            throw;
        } catch (const std::exception&) {
        }
    }
    if (r.status < 200 || r.status > 299)
        throw Erro(kPrefixoFalha + QStringLiteral("o serviço respondeu com o código HTTP %1.").arg(r.status));
    return TEnvelopeSoap::LeResposta(*m_interface, operacao, r.corpo);
}

TClienteSoap::Resposta TClienteSoap::executa(const QString& url, const QByteArray* corpo, const QString& acao) {
    TRESTBO::getInstancia();  // the HTTP layer, initialised once for the process
    const int restante = restanteMs();
    // libcurl takes a zero time-out as no limit, so a spent budget must end here.
    if (restante <= 0) throw Erro(kPrefixoFalha + QStringLiteral("o serviço não respondeu no tempo limite."));

    std::unique_ptr<CURL, LiberaCurl> h(curl_easy_init());
    if (!h) throw Erro(kPrefixoFalha + QStringLiteral("não foi possível iniciar a conexão."));
    CURL* c = h.get();

    const QByteArray urlBytes = url.toUtf8();
    // Connecting may not outlast the budget: a 10 s connection limit with 4 s left becomes 4 s.
    conexaocurl::opcoesComuns(c, urlBytes, std::min(TRESTBO::TempoConexaoMs(), restante), restante);

    const QByteArray proxy = m_proxy.Endereco.trimmed().toUtf8();
    const QByteArray usuarioProxy = m_proxy.Usuario.toUtf8();
    const QByteArray senhaProxy = m_proxy.Senha.toUtf8();
    curl_easy_setopt(c, CURLOPT_PROXY, proxy.constData());  // empty: no proxy, not even the environment's
    if (!proxy.isEmpty() && !usuarioProxy.isEmpty()) {
        // Separate options keep a ":" in the user name from being taken as the start of the
        // password.
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, usuarioProxy.constData());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, senhaProxy.constData());
    }

    curl_slist* lista = nullptr;
    auto adiciona = [&lista](const QByteArray& linha) {
        curl_slist* nova = curl_slist_append(lista, linha.constData());
        if (!nova) {
            curl_slist_free_all(lista);
            throw Erro(kPrefixoFalha + QStringLiteral("memória insuficiente."));
        }
        lista = nova;
    };
    adiciona("Expect:");
    if (corpo) {
        adiciona("Content-Type: text/xml; charset=utf-8");
        adiciona("SOAPAction: \"" + acao.toUtf8() + '"');
    }
    std::unique_ptr<curl_slist, LiberaLista> cabecalhos(lista);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.get());
    if (corpo) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->size()));
        // libcurl does not copy the body; it stays the caller's and must live until the transfer
        // ends, as envelope in Chama does.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo->constData());
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }

    Resposta r;
    char detalhe[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &conexaocurl::recebeCorpo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.corpo);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
    const CURLcode codigo = curl_easy_perform(c);
    if (codigo != CURLE_OK) {
        QString motivo = codigo == CURLE_OPERATION_TIMEDOUT ? QStringLiteral("o serviço não respondeu no tempo limite")
                                                            : QString::fromUtf8(curl_easy_strerror(codigo));
        throw Erro(kPrefixoFalha + motivo + QStringLiteral(". Endereço: ") + paraMensagem(url));
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    return r;
}
