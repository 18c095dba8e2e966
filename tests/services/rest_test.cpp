#include "base/erro.h"
#include "services/rest.h"
#include "support/servidorhttpteste.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <atomic>
#include <thread>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }
static void PrintTo(const QByteArray& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A setting given through the environment for the life of the object.
class Ambiente {
public:
    Ambiente(const char* nome, const QByteArray& valor) : m_nome(nome) {
        m_tinha = qEnvironmentVariableIsSet(nome);
        m_anterior = qgetenv(nome);
        qputenv(nome, valor);
    }
    ~Ambiente() {
        if (m_tinha) qputenv(m_nome, m_anterior); else qunsetenv(m_nome);
    }
private:
    const char* m_nome;
    bool m_tinha = false;
    QByteArray m_anterior;
};

QString mensagemDoBuild(const TRESTBuilder& b) {
    try {
        b.Build();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QString();
}

template <typename F>
QString mensagemDe(F f) {
    try {
        f();
    } catch (const Erro& e) {
        return e.mensagem();
    }
    return QStringLiteral("(nada)");
}

std::unique_ptr<TRESTExecutor> executa(TRESTBuilder& b) {
    auto e = b.Build();
    e->Executa();
    return e;
}

}  // namespace

TEST(RestBuilder, PadroesEOrdemDasVerificacoes) {
    TRESTBuilder padrao;
    EXPECT_EQ(padrao.Requisicao().Rota, "/");
    EXPECT_EQ(padrao.Requisicao().UserAgent, "curl");
    EXPECT_EQ(padrao.Requisicao().TipoRequisicao, 0);
    EXPECT_EQ(padrao.Requisicao().TipoCorpo, 0);

    struct Caso {
        const char* url;
        const char* rota;  // nullptr: left at its default "/"
        std::uint8_t tipo;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"", nullptr, 0, "URL base da requisição não foi informada."},  // defaults: the URL fails first
        {"   ", "   ", 1, "URL base da requisição não foi informada."},
        {"http://h", "  ", 0, "Rota da requisição não foi informado."},
        {"http://h", nullptr, 0, "Tipo da requisição não foi informado."},
        {"http://h", "/x", 1, ""},
    };
    for (const Caso& c : casos) {
        TRESTBuilder b;
        b.setUrlBase(QString::fromUtf8(c.url)).setTipoRequisicao(c.tipo);
        if (c.rota) b.setRota(QString::fromUtf8(c.rota));
        EXPECT_EQ(mensagemDoBuild(b), QString::fromUtf8(c.mensagem)) << c.url << "|" << (c.rota ? c.rota : "-");
    }

    TRESTBuilder b;
    b.setCorpoJSON(QStringLiteral("  {\"a\":1}  ")).setToken(QStringLiteral(" t ")).setParametros(QStringLiteral(" p=1 "));
    EXPECT_EQ(b.Requisicao().TipoCorpo, 2);
    EXPECT_EQ(b.Requisicao().Corpo, "{\"a\":1}");
    EXPECT_EQ(b.Requisicao().Token, "t");
    EXPECT_EQ(b.Requisicao().Parametros, "p=1");
    b.semCorpo();
    EXPECT_EQ(b.Requisicao().TipoCorpo, 0);
    EXPECT_TRUE(b.Requisicao().Corpo.isEmpty());
}

TEST(RestExecutor, RespostaAntesDeExecutarLevantaErro) {
    TRESTBuilder b;
    b.setUrlBase(QStringLiteral("http://127.0.0.1:1")).setTipoRequisicao(TRESTRequestDTO::Get);
    const auto e = b.Build();
    const QString codigo = QStringLiteral("Erro ao requisitar código da resposta REST: a requisição não foi executada.");
    EXPECT_EQ(mensagemDe([&] { e->getCodigoResposta(); }), codigo);
    EXPECT_EQ(mensagemDe([&] { e->Falhou(); }), codigo);
    EXPECT_EQ(mensagemDe([&] { e->getCorpoResposta(); }),
              "Erro ao requisitar corpo da resposta REST: a requisição não foi executada.");
    EXPECT_EQ(mensagemDe([&] { e->getTipoCorpoResposta(); }),
              "Erro ao requisitar tipo do corpo da resposta REST: a requisição não foi executada.");
}

TEST(RestExecutor, FalhouPeloCodigoDaResposta) {
    // 199 cannot come back as a final reply over HTTP (1xx are interim), so
    // it is checked on the rule itself; the others through the server.
    EXPECT_TRUE(TRESTExecutor::CodigoFalhou(199));
    EXPECT_FALSE(TRESTExecutor::CodigoFalhou(200));
    ServidorHttpTeste servidor;
    for (int status : {200, 302, 399, 400, 500}) {
        servidor.responde({status, "text/plain", "x"});
        TRESTBuilder b;
        b.setUrlBase(servidor.url()).setRota(QStringLiteral("/r")).setTipoRequisicao(TRESTRequestDTO::Get);
        const auto e = executa(b);
        EXPECT_EQ(e->getCodigoResposta(), status);
        EXPECT_EQ(e->Falhou(), status >= 400) << status;
    }
}

TEST(RestExecutor, GetComoMontado) {
    ServidorHttpTeste servidor;
    servidor.responde({200, "text/plain; charset=utf-8", "Olá, ação"});
    TRESTBuilder b;
    b.setTipoRequisicao(TRESTRequestDTO::Get)
        .setUrlBase(servidor.url(QStringLiteral("/RecepcaoNF")))
        .setRota(QStringLiteral("/v1/nota"))
        .semCorpo()
        .setParametros(QStringLiteral("cnpj=123&serie=A B&nome=São&data=2024%2F01&pct=50%&h=a#b"));
    const auto e = executa(b);
    EXPECT_EQ(e->getCodigoResposta(), 200);
    EXPECT_EQ(e->getTipoCorpoResposta(), 0);
    EXPECT_EQ(e->getCorpoResposta(), "Olá, ação");

    ASSERT_EQ(servidor.requisicoes().size(), 1u);
    const auto r = servidor.requisicoes()[0];
    EXPECT_EQ(r.metodo, "GET");
    EXPECT_EQ(QString::fromLatin1(r.alvo), "/RecepcaoNF/v1/nota?cnpj=123&serie=A%20B&nome=S%C3%A3o&data=2024%2F01&pct=50%25&h=a%23b");
    EXPECT_EQ(r.cabecalho("User-Agent"), "curl");
    EXPECT_FALSE(r.temCabecalho("Authorization"));
    EXPECT_TRUE(r.corpo.isEmpty());
}

TEST(RestExecutor, PostComoMontado) {
    ServidorHttpTeste servidor;
    servidor.responde({201, "application/json;charset=UTF-8", "{\"ok\":\"sim ção\"}"});
    TRESTBuilder b;
    b.setTipoRequisicao(TRESTRequestDTO::Post)
        .setUrlBase(servidor.url())
        .setRota(QStringLiteral("/rotina"))
        .setCorpoJSON(QStringLiteral(" {\"rotina\": \"Geração\"} "))
        .setToken(QStringLiteral("segredo-123"));
    const auto e = executa(b);
    EXPECT_FALSE(e->Falhou());
    EXPECT_EQ(e->getTipoCorpoResposta(), 2);
    EXPECT_EQ(e->getCorpoResposta(), "{\"ok\":\"sim ção\"}");

    ASSERT_EQ(servidor.requisicoes().size(), 1u);
    const auto r = servidor.requisicoes()[0];
    EXPECT_EQ(r.metodo, "POST");
    EXPECT_EQ(r.alvo, "/rotina");
    EXPECT_EQ(r.cabecalho("Authorization"), "Bearer segredo-123");
    EXPECT_EQ(r.cabecalho("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(r.cabecalho("User-Agent"), "curl");
    EXPECT_EQ(r.corpo, QStringLiteral("{\"rotina\": \"Geração\"}").toUtf8());
}

TEST(RestExecutor, RedirecionamentoNaoESeguido) {
    ServidorHttpTeste servidor;
    servidor.responde({302, "text/plain", "", false, "Location: " + servidor.url(QStringLiteral("/outro")).toUtf8() + "\r\n"});
    TRESTBuilder b;
    b.setTipoRequisicao(TRESTRequestDTO::Get).setUrlBase(servidor.url()).setRota(QStringLiteral("/a"));
    const auto e = executa(b);
    EXPECT_EQ(e->getCodigoResposta(), 302);
    EXPECT_FALSE(e->Falhou());
    EXPECT_EQ(servidor.requisicoes().size(), 1u);
}

TEST(RestExecutor, ServicoQueNaoRespondeTerminaNoTempoLimite) {
    Ambiente limite("PELVANTORI_TEMPOLIMITEREST", "1");
    ServidorHttpTeste servidor;
    servidor.responde({200, "", "", true});
    TRESTBuilder b;
    b.setTipoRequisicao(TRESTRequestDTO::Post).setUrlBase(servidor.url()).setRota(QStringLiteral("/rotina"))
        .setCorpoJSON(QStringLiteral("{}")).setToken(QStringLiteral("segredo-123"));
    auto e = b.Build();
    const QString m = mensagemDe([&] { e->Executa(); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao executar a requisição REST: o serviço não respondeu no tempo limite.")))
        << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("segredo")));
    EXPECT_EQ(servidor.requisicoes().size(), 1u);
}

TEST(RestExecutor, SoHttpEHttps) {
    for (const char* url : {"file:///etc", "ftp://127.0.0.1/x", "gopher://127.0.0.1", "http://", "127.0.0.1:80"}) {
        TRESTBuilder b;
        b.setTipoRequisicao(TRESTRequestDTO::Get).setUrlBase(QString::fromLatin1(url)).setRota(QStringLiteral("/passwd"));
        auto e = b.Build();
        EXPECT_EQ(mensagemDe([&] { e->Executa(); }),
                  "Erro ao executar a requisição REST: endereço do serviço inválido; somente http e https são aceitos.")
            << url;
    }
}

TEST(RestExecutor, ConexaoRecusadaNaoMostraToken) {
    int porta;
    {
        ServidorHttpTeste livre;  // a port that nobody listens on afterwards
        porta = livre.porta();
    }
    TRESTBuilder b;
    b.setTipoRequisicao(TRESTRequestDTO::Get)
        .setUrlBase(QStringLiteral("http://usuario:senhaoculta@127.0.0.1:%1").arg(porta))
        .setRota(QStringLiteral("/r")).setToken(QStringLiteral("segredo-123")).setParametros(QStringLiteral("q=1"));
    auto e = b.Build();
    const QString m = mensagemDe([&] { e->Executa(); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao executar a requisição REST: não foi possível conectar ao serviço.")))
        << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("segredo")));
    EXPECT_FALSE(m.contains(QStringLiteral("senhaoculta")));
    EXPECT_THROW(e->getCodigoResposta(), Erro);  // not executed
}

namespace {

// A TLS server with a self-signed certificate, made here: no client trusts it.
class ServidorTlsNaoConfiavel {
public:
    ServidorTlsNaoConfiavel() {
        m_chave = EVP_EC_gen("P-256");
        m_certificado = X509_new();
        X509_set_version(m_certificado, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(m_certificado), 1);
        X509_gmtime_adj(X509_getm_notBefore(m_certificado), 0);
        X509_gmtime_adj(X509_getm_notAfter(m_certificado), 3600);
        X509_set_pubkey(m_certificado, m_chave);
        X509_NAME* nome = X509_get_subject_name(m_certificado);
        X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(m_certificado, nome);
        X509_sign(m_certificado, m_chave, EVP_sha256());
        m_ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(m_ctx, m_certificado);
        SSL_CTX_use_PrivateKey(m_ctx, m_chave);

        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_escuta, reinterpret_cast<sockaddr*>(&end), sizeof end);
        ::listen(m_escuta, 1);
        socklen_t tam = sizeof end;
        ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&end), &tam);
        m_porta = ntohs(end.sin_port);
        m_thread = std::thread([this] {
            pollfd f{m_escuta, POLLIN, 0};
            if (::poll(&f, 1, 20000) <= 0) return;
            const int c = ::accept(m_escuta, nullptr, nullptr);
            if (c < 0) return;
            SSL* ssl = SSL_new(m_ctx);
            SSL_set_fd(ssl, c);
            if (SSL_accept(ssl) == 1) {
                char buf[512];
                if (SSL_read(ssl, buf, sizeof buf) > 0) m_recebeuRequisicao = true;
            }
            SSL_free(ssl);
            ::close(c);
        });
    }
    // Waits for the server's thread; true when a request arrived.
    bool aguardaFim() {
        if (m_thread.joinable()) m_thread.join();
        return m_recebeuRequisicao;
    }
    ~ServidorTlsNaoConfiavel() {
        aguardaFim();
        ::close(m_escuta);
        SSL_CTX_free(m_ctx);
        X509_free(m_certificado);
        EVP_PKEY_free(m_chave);
    }
    int porta() const { return m_porta; }
    bool recebeuRequisicao() const { return m_recebeuRequisicao; }

private:
    EVP_PKEY* m_chave = nullptr;
    X509* m_certificado = nullptr;
    SSL_CTX* m_ctx = nullptr;
    int m_escuta = -1;
    int m_porta = 0;
    std::thread m_thread;
    std::atomic<bool> m_recebeuRequisicao{false};
};

}  // namespace

TEST(RestExecutor, CertificadoNaoConfiavelERecusado) {
    ServidorTlsNaoConfiavel servidor;
    TRESTBuilder b;
    b.setTipoRequisicao(TRESTRequestDTO::Post)
        .setUrlBase(QStringLiteral("https://127.0.0.1:%1").arg(servidor.porta()))
        .setRota(QStringLiteral("/rotina")).setCorpoJSON(QStringLiteral("{}")).setToken(QStringLiteral("segredo-123"));
    auto e = b.Build();
    const QString m = mensagemDe([&] { e->Executa(); });
    EXPECT_TRUE(m.startsWith(QStringLiteral("Erro ao executar a requisição REST: o certificado do serviço não é confiável.")))
        << m.toStdString();
    EXPECT_FALSE(m.contains(QStringLiteral("segredo")));
    EXPECT_FALSE(servidor.aguardaFim());  // no request (nor token) went over the connection
}

TEST(RestBO, UmaInstanciaParaVariasThreadsERequisicoesSimultaneas) {
    std::atomic<TRESTBO*> primeira{nullptr};
    std::atomic<int> diferentes{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            TRESTBO* p = &TRESTBO::getInstancia();
            TRESTBO* esperado = nullptr;
            if (!primeira.compare_exchange_strong(esperado, p) && esperado != p) ++diferentes;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(diferentes, 0);

    ServidorHttpTeste servidor;
    std::atomic<int> sucessos{0};
    threads.clear();
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            TRESTBuilder b;
            b.setTipoRequisicao(TRESTRequestDTO::Get).setUrlBase(servidor.url())
                .setRota(QStringLiteral("/t%1").arg(i));
            try {
                if (!executa(b)->Falhou()) ++sucessos;
            } catch (...) {
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(sucessos, 4);
    EXPECT_EQ(servidor.requisicoes().size(), 4u);
}

TEST(RestBO, GeraSHA256) {
    EXPECT_EQ(TRESTBO::GeraSHA256(QStringLiteral("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(TRESTBO::GeraSHA256(QByteArray()),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}
