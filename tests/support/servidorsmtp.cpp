/*
 * Runs small loopback SMTP and HTTP servers for tests, makes the certificate they use for TLS, and
 * takes raw MIME messages apart. A server opens its listening socket in the constructor and hands
 * it to a thread whose atende loop accepts one connection at a time. Each connection is wrapped in
 * a Canal, which buffers the reads and hides whether the bytes travel plain or over TLS. What the
 * thread records is shared with the test under m_trava. Destruction wakes the accept call, joins
 * the thread and only then releases what the thread was using.
 */
#include "support/servidorsmtp.h"

#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

// The pointer refers to memory the BIO owns; the QByteArray takes a copy, so the caller may free
// the BIO right afterwards.
QByteArray bioParaBytes(BIO* bio) {
    char* dados = nullptr;
    const long n = BIO_get_mem_data(bio, &dados);
    return QByteArray(dados, int(n));
}

// Issuer and subject are both x because the certificate signs itself. The "hash" key identifier is
// computed from x's public key, so the key must be set before this is called. X509_add_ext stores
// a copy, hence the free at the end.
void adicionaExtensao(X509* x, int nid, const char* valor) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!e) throw std::runtime_error("extensão do certificado");
    X509_add_ext(x, e, -1);
    X509_EXTENSION_free(e);
}

// A listening socket on 127.0.0.1 and a free port.
int escuta(quint16* porta) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int sim = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose one; getsockname after the bind tells which, in network byte
    // order. The caller owns the returned descriptor.
    a.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0)
        throw std::runtime_error("não foi possível abrir a porta do servidor de teste");
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    *porta = ntohs(a.sin_port);
    return fd;
}

// After 30 seconds without data a read fails, which ends the session; a silent client therefore
// cannot hold the server thread, and the join in the destructor, for ever.
void limiteLeitura(int fd) {
    timeval t{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
}

// One client connection, plain or TLS.
class Canal {
public:
    // Takes ownership of fd: the destructor closes it.
    explicit Canal(int fd) : m_fd(fd) { limiteLeitura(fd); }
    ~Canal() {
        if (m_ssl) {
            // The TLS close notice has to go out while the socket is still open. SSL_set_fd does
            // not give the descriptor to the SSL object, so it is closed separately.
            SSL_shutdown(m_ssl);
            SSL_free(m_ssl);
        }
        ::close(m_fd);
    }
    // Performs the server side of the handshake on the same socket. m_ssl is set before the
    // outcome is known, so tls() is true even after a failure; callers drop the connection when
    // this returns false.
    bool iniciaTLS(SSL_CTX* ctx) {
        m_ssl = SSL_new(ctx);
        SSL_set_fd(m_ssl, m_fd);
        // Bytes that came in plain text before the handshake must not be read later as if they had
        // arrived over TLS.
        m_buffer.clear();
        return SSL_accept(m_ssl) == 1;
    }
    bool tls() const { return m_ssl != nullptr; }
    // Gives one line without its CR LF. A read may bring half a line or several, so whatever
    // follows the line stays in m_buffer for the next call. Returns false when the peer closes, on
    // an error or at the read limit.
    bool leLinha(QByteArray* linha) {
        for (;;) {
            const qsizetype fim = m_buffer.indexOf("\r\n");
            if (fim >= 0) {
                *linha = m_buffer.left(fim);
                m_buffer.remove(0, fim + 2);
                return true;
            }
            char bloco[4096];
            const int n = m_ssl ? SSL_read(m_ssl, bloco, sizeof bloco) : int(::recv(m_fd, bloco, sizeof bloco, 0));
            if (n <= 0) return false;
            m_buffer.append(bloco, n);
        }
    }
    // Like leLinha, but up to any terminator, which is kept in the result. The search covers the
    // whole buffer, so a terminator split between two reads is still found, as is data that
    // arrived together with the previous line.
    bool leAte(QByteArray* dados, const QByteArray& fim) {
        for (;;) {
            const qsizetype i = m_buffer.indexOf(fim);
            if (i >= 0) {
                *dados = m_buffer.left(i + fim.size());
                m_buffer.remove(0, i + fim.size());
                return true;
            }
            char bloco[4096];
            const int n = m_ssl ? SSL_read(m_ssl, bloco, sizeof bloco) : int(::recv(m_fd, bloco, sizeof bloco, 0));
            if (n <= 0) return false;
            m_buffer.append(bloco, n);
        }
    }
    void escreve(const QByteArray& dados) {
        // MSG_NOSIGNAL makes a plain send to a client that has gone return an error instead of
        // raising SIGPIPE, which would end the test process.
        if (m_ssl) SSL_write(m_ssl, dados.constData(), int(dados.size()));
        else ::send(m_fd, dados.constData(), size_t(dados.size()), MSG_NOSIGNAL);
    }

private:
    int m_fd;
    // Null while the connection is plain; reads and writes choose their path by it.
    SSL* m_ssl = nullptr;
    // Received but not yet consumed, shared by leLinha and leAte.
    QByteArray m_buffer;
};

QString entreSinais(const QByteArray& linha) {
    const qsizetype a = linha.indexOf('<');
    const qsizetype b = linha.indexOf('>', a + 1);
    return a >= 0 && b > a ? QString::fromUtf8(linha.mid(a + 1, b - a - 1)) : QString();
}

}  // namespace

// ---- Certificate ---------------------------------------------------------------------------

CertificadoTeste::CertificadoTeste() {
    EVP_PKEY* chave = EVP_EC_gen("P-256");
    X509* x = X509_new();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x, 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial below 2^63, so its DER form fits in eight bytes
    // without a leading zero.
    serial[0] &= 0x7F;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
    BN_free(bn);
    // Valid from one hour ago, which tolerates small clock differences, until seven days (604800
    // seconds) from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 7L * 24 * 3600);
    X509_set_pubkey(x, chave);
    // This is the certificate's own name object, not a copy: the entry added below changes x
    // directly, and it must not be freed here. Using it as issuer too makes the certificate
    // self-issued.
    X509_NAME* nome = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(x, nome);
    adicionaExtensao(x, NID_basic_constraints, "critical,CA:TRUE");
    adicionaExtensao(x, NID_key_usage, "critical,digitalSignature,keyCertSign");
    adicionaExtensao(x, NID_ext_key_usage, "serverAuth");
    adicionaExtensao(x, NID_subject_key_identifier, "hash");
    adicionaExtensao(x, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // The signature covers every field set above, so it comes last; a later change would
    // invalidate it.
    X509_sign(x, chave, EVP_sha256());

    BIO* b1 = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b1, x);
    m_cert = bioParaBytes(b1);
    BIO_free(b1);
    BIO* b2 = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b2, chave, nullptr, nullptr, 0, nullptr, nullptr);
    m_chave = bioParaBytes(b2);
    BIO_free(b2);
    X509_free(x);
    EVP_PKEY_free(chave);

    // The file lives in m_dir, a QTemporaryDir, and goes away with this object, so the object must
    // outlive any client that reads the path.
    m_arquivo = m_dir.filePath(QStringLiteral("certificado.pem"));
    QFile f(m_arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(m_cert);
}

CertificadoTeste::~CertificadoTeste() = default;

// ---- SMTP server -------------------------------------------------------------------------------

ServidorSMTPTeste::ServidorSMTPTeste(Modo modo, const CertificadoTeste* certificado) : m_modo(modo) {
    if (modo != Modo::Simples) {
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        BIO* bc = BIO_new_mem_buf(certificado->certificadoPem().constData(), int(certificado->certificadoPem().size()));
        X509* x = PEM_read_bio_X509(bc, nullptr, nullptr, nullptr);
        BIO* bk = BIO_new_mem_buf(certificado->chavePem().constData(), int(certificado->chavePem().size()));
        EVP_PKEY* k = PEM_read_bio_PrivateKey(bk, nullptr, nullptr, nullptr);
        SSL_CTX_use_certificate(ctx, x);
        SSL_CTX_use_PrivateKey(ctx, k);
        // The context holds its own references to the certificate and the key, so the local ones
        // are released here.
        X509_free(x);
        EVP_PKEY_free(k);
        BIO_free(bc);
        BIO_free(bk);
        m_ctx = ctx;
    }
    // The socket listens before the thread starts: porta() is valid as soon as the constructor
    // returns, and a client that connects at once waits in the queue until it is accepted.
    m_escuta = escuta(&m_porta);
    m_thread = std::thread([this] { atende(); });
}

ServidorSMTPTeste::~ServidorSMTPTeste() {
    ::shutdown(m_escuta, SHUT_RDWR);
    // The shutdown above makes accept fail, and atende returns. A session in progress is finished
    // first. Socket and TLS context are released only after the join, since the thread uses both.
    m_thread.join();
    ::close(m_escuta);
    if (m_ctx) SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

// No thread and no accept: the system completes connections from the listen queue, and the client
// waits for a greeting that never comes.
ServidorSMTPMudo::ServidorSMTPMudo() { m_escuta = escuta(&m_porta); }

ServidorSMTPMudo::~ServidorSMTPMudo() { ::close(m_escuta); }

quint16 PortaRecusada() {
    quint16 porta = 0;
    ::close(escuta(&porta));
    return porta;
}

// The lock is needed because the session thread compares against these values. The change applies
// to the next AUTH, even on a connection already open.
void ServidorSMTPTeste::esperaLogin(const QString& usuario, const QString& senha) {
    std::lock_guard<std::mutex> l(m_trava);
    m_usuario = usuario;
    m_senha = senha;
}

// Returns a copy made under the lock, so the test can walk through it while the thread adds more.
std::vector<ServidorSMTPTeste::Mensagem> ServidorSMTPTeste::mensagens() const {
    std::lock_guard<std::mutex> l(m_trava);
    return m_mensagens;
}

void ServidorSMTPTeste::atende() {
    for (;;) {
        const int fd = ::accept(m_escuta, nullptr, nullptr);
        if (fd < 0) return;
        // Counted on acceptance, so a connection whose TLS handshake then fails is included.
        ++m_conexoes;
        sessao(fd);
    }
}

void ServidorSMTPTeste::sessao(int fd) {
    Canal c(fd);
    SSL_CTX* ctx = static_cast<SSL_CTX*>(m_ctx);
    // In this mode the handshake comes before the greeting, so nothing is sent in plain text.
    if (m_modo == Modo::TLS && !c.iniciaTLS(ctx)) return;
    c.escreve("220 127.0.0.1 ESMTP teste\r\n");
    Mensagem atual;
    QString usuario, senha;
    const auto decodifica = [](const QByteArray& b) { return QByteArray::fromBase64(b.trimmed()); };
    // Keeps the pair even when it is refused, so a message records the last login tried on its
    // connection.
    const auto confereLogin = [&](const QString& u, const QString& s) {
        usuario = u;
        senha = s;
        std::lock_guard<std::mutex> l(m_trava);
        const bool ok = m_usuario.isEmpty() || (u == m_usuario && s == m_senha);
        return ok;
    };
    QByteArray linha;
    while (c.leLinha(&linha)) {
        const QByteArray comando = linha.split(' ').value(0).toUpper();
        if (comando == "EHLO") {
            QByteArray r = "250-127.0.0.1\r\n";
            // Offered only until the connection is encrypted. A hyphen after the code announces
            // another line of the reply; a space marks the last.
            if (m_modo == Modo::STARTTLS && !c.tls()) r += "250-STARTTLS\r\n";
            r += "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";
            c.escreve(r);
        } else if (comando == "HELO") {
            c.escreve("250 127.0.0.1\r\n");
        } else if (comando == "STARTTLS") {
            if (m_modo != Modo::STARTTLS || c.tls()) {
                c.escreve("502 5.5.1 nao disponivel\r\n");
                continue;
            }
            // The go-ahead must leave in plain text, before the handshake starts on the same
            // socket.
            c.escreve("220 2.0.0 pronto\r\n");
            if (!c.iniciaTLS(ctx)) return;
        } else if (comando == "AUTH") {
            const QList<QByteArray> p = linha.split(' ');
            const QByteArray mecanismo = p.value(1).toUpper();
            bool ok = false;
            if (mecanismo == "PLAIN") {
                // The client may send the response on the AUTH line itself; otherwise an empty
                // challenge asks for it.
                QByteArray resposta = p.value(2);
                if (resposta.isEmpty()) {
                    c.escreve("334 \r\n");
                    if (!c.leLinha(&resposta)) return;
                }
                // The decoded response is identity, user and password separated by NUL:
                // "\0ana\0x1" splits into "", "ana" and "x1". A missing piece reads as empty.
                const QList<QByteArray> partes = decodifica(resposta).split('\0');
                ok = confereLogin(QString::fromUtf8(partes.value(1)), QString::fromUtf8(partes.value(2)));
            } else if (mecanismo == "LOGIN") {
                QByteArray u = p.value(2);
                if (u.isEmpty()) {
                    c.escreve("334 VXNlcm5hbWU6\r\n");
                    if (!c.leLinha(&u)) return;
                }
                QByteArray s;
                c.escreve("334 UGFzc3dvcmQ6\r\n");
                if (!c.leLinha(&s)) return;
                ok = confereLogin(QString::fromUtf8(decodifica(u)), QString::fromUtf8(decodifica(s)));
            } else {
                c.escreve("504 5.5.4 mecanismo desconhecido\r\n");
                continue;
            }
            c.escreve(ok ? "235 2.7.0 autenticado\r\n" : "535 5.7.8 credenciais invalidas\r\n");
        } else if (comando == "MAIL") {
            // A new MAIL discards the sender and recipients gathered for the previous message.
            atual = Mensagem();
            atual.de = entreSinais(linha);
            // Read once, so the test and the reply use the same value even if the test thread
            // changes it meanwhile.
            const int codigo = m_mail;
            c.escreve(codigo == 250 ? QByteArray("250 2.1.0 ok\r\n")
                                    : QByteArray::number(codigo) + " 5.7.1 remetente recusado\r\n");
        } else if (comando == "RCPT") {
            const int codigo = m_rcpt;
            if (codigo == 250) {
                // Only accepted recipients enter the message.
                atual.para << entreSinais(linha);
                c.escreve("250 2.1.5 ok\r\n");
            } else {
                c.escreve(QByteArray::number(codigo) + " 5.1.1 destinatario recusado\r\n");
            }
        } else if (comando == "DATA") {
            c.escreve("354 envie\r\n");
            QByteArray dados;
            if (!c.leAte(&dados, "\r\n.\r\n")) return;
            // Leaves the CR LF that ends the last line: "a\r\n..b\r\n.\r\n" becomes
            // "a\r\n..b\r\n", and the loop turns it into "a\r\n.b\r\n".
            dados.chop(3);  // ".\r\n"
            QByteArray desfeito;
            for (const QByteArray& l : dados.split('\n')) {
                // Only the piece after the final line feed is empty; a blank line of the message
                // still holds its CR and is kept.
                if (l.isEmpty()) continue;
                desfeito += l.startsWith("..") ? l.mid(1) : l;
                desfeito += '\n';
            }
            atual.dados = desfeito;
            atual.usuario = usuario;
            atual.senha = senha;
            atual.emTLS = c.tls();
            {
                // Stored before the 250 goes out, so a client that has seen the reply will find
                // the message in mensagens().
                std::lock_guard<std::mutex> l(m_trava);
                m_mensagens.push_back(atual);
            }
            c.escreve("250 2.0.0 recebida\r\n");
        } else if (comando == "RSET" || comando == "NOOP") {
            c.escreve("250 2.0.0 ok\r\n");
        } else if (comando == "QUIT") {
            c.escreve("221 2.0.0 ate logo\r\n");
            return;
        } else {
            c.escreve("502 5.5.2 comando desconhecido\r\n");
        }
    }
}

// ---- HTTP server ---------------------------------------------------------------------------------

ServidorHttpNotasTeste::ServidorHttpNotasTeste(Tratador tratador) : m_tratador(std::move(tratador)) {
    m_escuta = escuta(&m_porta);
    // The handler runs on this thread, so state it shares with the test needs its own
    // synchronisation.
    m_thread = std::thread([this] { atende(); });
}

ServidorHttpNotasTeste::~ServidorHttpNotasTeste() {
    ::shutdown(m_escuta, SHUT_RDWR);
    m_thread.join();
    ::close(m_escuta);
}

QString ServidorHttpNotasTeste::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_porta); }

QStringList ServidorHttpNotasTeste::requisicoes() const {
    std::lock_guard<std::mutex> l(m_trava);
    return m_requisicoes;
}

void ServidorHttpNotasTeste::atende() {
    for (;;) {
        const int fd = ::accept(m_escuta, nullptr, nullptr);
        if (fd < 0) return;
        Canal c(fd);
        QByteArray cabecalho;
        // An incomplete request gets no answer; Canal's destructor closes the connection.
        if (!c.leAte(&cabecalho, "\r\n\r\n")) continue;
        // "GET /notas?x=1 HTTP/1.1" gives the target "/notas?x=1", later passed to the handler as
        // "/notas" and "x=1".
        const QList<QByteArray> primeira = cabecalho.left(cabecalho.indexOf("\r\n")).split(' ');
        const QString alvo = QString::fromUtf8(primeira.value(1));
        {
            // The lock ends before the handler is called, so the handler may itself call
            // requisicoes() without a deadlock.
            std::lock_guard<std::mutex> l(m_trava);
            m_requisicoes << alvo;
        }
        const qsizetype q = alvo.indexOf(QLatin1Char('?'));
        const Resposta r = m_tratador(q < 0 ? alvo : alvo.left(q), q < 0 ? QString() : alvo.mid(q + 1));
        c.escreve("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Type: " + r.tipo +
                  "\r\nContent-Length: " + QByteArray::number(r.corpo.size()) + "\r\nConnection: close\r\n\r\n" + r.corpo);
    }
}

// ---- MIME reading ----------------------------------------------------------------------------------

namespace mimeteste {

// Joins folded lines first, then compares names without regard to case. An absent header and an
// empty one both give an empty result.
QByteArray Parte::cabecalho(const QByteArray& nome) const {
    QByteArray desdobrado = cabecalhos;
    desdobrado.replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray& l : desdobrado.split('\n')) {
        const QByteArray linha = l.endsWith('\r') ? l.chopped(1) : l;
        const qsizetype dp = linha.indexOf(':');
        if (dp > 0 && linha.left(dp).trimmed().toLower() == nome.toLower()) return linha.mid(dp + 1).trimmed();
    }
    return QByteArray();
}

Parte Mensagem(const QByteArray& dados) {
    const qsizetype fim = dados.indexOf("\r\n\r\n");
    // Without a blank line, everything counts as headers.
    if (fim < 0) return {dados, QByteArray()};
    // For "A: 1\r\n\r\nx" the blank line is found at 4: the headers keep their final CR LF (6
    // bytes) and the body starts at 8.
    return {dados.left(fim + 2), dados.mid(fim + 4)};
}

std::vector<Parte> Partes(const QByteArray& dados) {
    const Parte m = Mensagem(dados);
    const QByteArray tipo = m.cabecalho("Content-Type");
    // Only a boundary in double quotes is recognised; otherwise the result is empty.
    const QRegularExpression re(QStringLiteral("boundary=\"([^\"]+)\""));
    const auto achado = re.match(QString::fromLatin1(tipo));
    if (!achado.hasMatch()) return {};
    const QByteArray delimitador = "--" + achado.captured(1).toLatin1();
    std::vector<Parte> partes;
    const QList<QByteArray> pedacos = m.corpo.split('\n');
    QByteArray atual;
    bool dentro = false;
    for (const QByteArray& l : pedacos) {
        const QByteArray linha = l.endsWith('\r') ? l.chopped(1) : l;
        // Either form closes the part in progress; the one with the trailing "--" also ends the
        // search. Text before the first delimiter is ignored.
        if (linha == delimitador || linha == delimitador + "--") {
            if (dentro) {
                // The line break before a delimiter belongs to the delimiter, not to the part.
                if (atual.endsWith("\r\n")) atual.chop(2);
                partes.push_back(Mensagem(atual));
            }
            atual.clear();
            dentro = linha == delimitador;
            if (!dentro) break;
            continue;
        }
        if (dentro) atual += linha + "\r\n";
    }
    return partes;
}

QByteArray DecodificaQP(const QByteArray& texto) {
    QByteArray t = texto;
    // Soft line breaks go first, so an escape sequence is never confused with one.
    t.replace("=\r\n", "");
    QByteArray r;
    for (qsizetype i = 0; i < t.size(); ++i) {
        // "=C3=A9" becomes the bytes C3 and A9. An "=" without two hexadecimal digits after it is
        // copied as it stands.
        if (t[i] == '=' && i + 2 < t.size()) {
            bool ok = false;
            const int v = t.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                r += char(v);
                i += 2;
                continue;
            }
        }
        r += t[i];
    }
    return r;
}

}  // namespace mimeteste
