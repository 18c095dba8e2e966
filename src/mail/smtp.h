#pragma once
// The one SMTP layer of the program, over libcurl: a message built as MIME
// text (TMensagemEmail) and one send of it to an account (TClienteSMTP).
// The e-mail window and the mail sender both send through it.
//
// TLS, one rule for every caller (TModoTLS::Para):
//   - TLS off: a plain connection;
//   - TLS on: STARTTLS is required (the send fails when the server does not
//     offer it);
//   - TLS on with the provider option: TLS from the first byte (port 465).
// TLS 1.2 or later; the server's certificate and name are always verified,
// against the system's certificates or, when the setting
// "CertificadosSMTP" names a PEM file, against that file.
//
// Credentials go to libcurl only: no log line, message or error text made
// here holds the login or the password.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

enum class TModoTLS { Nenhum, STARTTLS, Implicito };

namespace smtp {
// The rule above.
TModoTLS ModoTLS(bool tls, bool provedor);
}  // namespace smtp

struct TContaSMTP {
    QString host;
    int porta = 0;            // 0: the protocol's own (25, or 465 with TLS from the start)
    QString usuario;          // empty: no login
    QString senha;
    TModoTLS tls = TModoTLS::Nenhum;
    // Connecting: the connection, the server's greeting, TLS and the login
    // must all be over within this time.
    int tempoConexaoMs = 10000;
    int tempoLeituraMs = 120000;  // the longest wait for any later answer of the server
};

// One message, built as the suite's senders build it: a single body, or a
// multipart/mixed of text parts and attachments.
class TMensagemEmail {
public:
    struct Endereco {
        QString endereco;
        QString nome;  // display name, may be empty
    };
    struct ParteTexto {
        QString tipo;      // "text/html", "text/plain"
        QString charset;   // "ISO-8859-1", "utf-8"
        QString texto;
    };
    struct Anexo {
        QString caminho;   // the file, read when the message is built
        QString tipo;      // content type, "application/octet-stream"
    };

    Endereco Remetente;
    QList<Endereco> Destinatarios;
    QString Assunto;

    // The single body, when there are no parts.
    QString TipoConteudo = QStringLiteral("text/html");
    QString Charset = QStringLiteral("ISO-8859-1");
    QString Corpo;

    // Parts and attachments; with any of them the message is multipart/mixed
    // and Corpo is not used.
    QList<ParteTexto> Partes;
    QList<Anexo> Anexos;

    bool multipart() const { return !Partes.isEmpty() || !Anexos.isEmpty(); }
    void limpa();  // back to an empty message

    // The message as it goes on the wire: headers and body, lines ended by
    // CR LF. Texts are quoted-printable in their charset; a character that
    // the charset cannot hold is written, in an HTML part, as a numeric
    // character reference, and otherwise makes the part UTF-8. Header texts
    // outside ASCII are encoded words. Attachments are base64 under their
    // file name. Raises Erro when an attachment cannot be read.
    QByteArray monta() const;
};

struct TResultadoSMTP {
    enum Etapa { Enviado, Conexao, Envio, Cancelado };
    // Where it failed: connecting (the connection, the greeting and, with
    // TLS, the login) or sending; or the caller cancelled it.
    Etapa etapa = Enviado;
    QString mensagem;        // the reason in Portuguese, without credentials (libcurl's text goes to the log)
    bool remetenteRecusado = false;  // the server refused the sender's address
    bool ok() const { return etapa == Enviado; }
};

class TClienteSMTP {
public:
    // Sends the message to every recipient of Destinatarios. Never raises.
    // cancelar: when given, the exchange ends (Cancelado) within about a
    // second of it becoming true; it may be set from another thread.
    static TResultadoSMTP Envia(const TContaSMTP& conta, const TMensagemEmail& mensagem,
                                const std::atomic<bool>* cancelar = nullptr);
};

// MIME helpers, exposed for tests.
namespace mime {
QByteArray QuotedPrintable(const QByteArray& bytes);
QByteArray PalavraCodificada(const QString& texto);  // a header text, as is or as encoded words
QByteArray Base64EmLinhas(const QByteArray& bytes);
// True when the address can go into an SMTP command: not empty, no control
// characters, blanks, "<" or ">".
bool EnderecoAceitavel(const QString& endereco);
}  // namespace mime
