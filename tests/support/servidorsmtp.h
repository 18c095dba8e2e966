#pragma once
// Loopback servers for the mail tests, on 127.0.0.1 and a free port:
//
// - ServidorSMTPTeste: an SMTP server in one of three modes (plain, STARTTLS
//   offered, TLS from the first byte) that keeps every message it receives
//   raw, with the login it was given, and answers a scripted 535 to a wrong
//   login or 550 to the recipients;
// - CertificadoTeste: a self-signed certificate for 127.0.0.1 made with
//   OpenSSL, written as a PEM file that the program's "CertificadosSMTP"
//   setting can name;
// - ServidorHttpNotasTeste: a small HTTP/1.1 server whose answers a function
//   gives (the notes service);
// - ServidorSMTPMudo: a server that accepts connections and never says a
//   word; PortaRecusada: a port on which nothing listens.
//
// Each server runs on a thread of its own from construction to destruction.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CertificadoTeste {
public:
    CertificadoTeste();
    ~CertificadoTeste();
    const QByteArray& certificadoPem() const { return m_cert; }
    const QByteArray& chavePem() const { return m_chave; }
    // The certificate as a file (the trust anchor for the client).
    QString arquivo() const { return m_arquivo; }

private:
    QTemporaryDir m_dir;
    QByteArray m_cert;
    QByteArray m_chave;
    QString m_arquivo;
};

class ServidorSMTPTeste {
public:
    enum class Modo { Simples, STARTTLS, TLS };

    struct Mensagem {
        QString de;
        QStringList para;
        QByteArray dados;       // the message as received, dots unstuffed, CR LF kept
        QString usuario;        // login given (empty: none)
        QString senha;
        bool emTLS = false;     // the DATA arrived over TLS
    };

    // A certificate is needed for the two TLS modes.
    explicit ServidorSMTPTeste(Modo modo, const CertificadoTeste* certificado = nullptr);
    ~ServidorSMTPTeste();

    quint16 porta() const { return m_porta; }

    // Expected login: a different one gets "535". Empty: any login passes.
    void esperaLogin(const QString& usuario, const QString& senha);
    // The answer to RCPT TO and to MAIL FROM (250, or 550 to refuse).
    void respostaRcpt(int codigo) { m_rcpt = codigo; }
    void respostaMail(int codigo) { m_mail = codigo; }

    std::vector<Mensagem> mensagens() const;
    int conexoes() const { return m_conexoes; }

private:
    void atende();
    void sessao(int fd);

    Modo m_modo;
    int m_escuta = -1;
    quint16 m_porta = 0;
    void* m_ctx = nullptr;  // SSL_CTX
    std::atomic<int> m_rcpt{250};
    std::atomic<int> m_mail{250};
    std::atomic<int> m_conexoes{0};
    mutable std::mutex m_trava;
    QString m_usuario, m_senha;
    std::vector<Mensagem> m_mensagens;
    std::thread m_thread;
};

class ServidorSMTPMudo {
public:
    ServidorSMTPMudo();   // listening: the system completes the connections
    ~ServidorSMTPMudo();
    quint16 porta() const { return m_porta; }

private:
    int m_escuta = -1;
    quint16 m_porta = 0;
};

// A loopback port that was free a moment ago: a connection to it is refused.
quint16 PortaRecusada();

class ServidorHttpNotasTeste {
public:
    struct Resposta {
        int status = 200;
        QByteArray corpo;
        QByteArray tipo = "application/json";
    };
    // Gets the request's path and its query (without "?").
    using Tratador = std::function<Resposta(const QString& caminho, const QString& consulta)>;

    explicit ServidorHttpNotasTeste(Tratador tratador);
    ~ServidorHttpNotasTeste();
    quint16 porta() const { return m_porta; }
    QString url() const;  // "http://127.0.0.1:<porta>"

    // Requests as received ("path?query"), in order.
    QStringList requisicoes() const;

private:
    void atende();

    Tratador m_tratador;
    int m_escuta = -1;
    quint16 m_porta = 0;
    mutable std::mutex m_trava;
    QStringList m_requisicoes;
    std::thread m_thread;
};

// Parts of a raw MIME message, for the checks of the tests.
namespace mimeteste {
struct Parte {
    QByteArray cabecalhos;   // as received
    QByteArray corpo;        // still encoded
    QByteArray cabecalho(const QByteArray& nome) const;  // first header of that name, unfolded
};
// The message's own headers and body.
Parte Mensagem(const QByteArray& dados);
// The parts of a multipart body (empty for a single body).
std::vector<Parte> Partes(const QByteArray& dados);
QByteArray DecodificaQP(const QByteArray& texto);
}  // namespace mimeteste
