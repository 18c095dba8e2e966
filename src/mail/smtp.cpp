/*
 * Builds an e-mail as MIME text in memory and delivers it through libcurl, giving a failure back
 * as a stage plus a Portuguese reason. TClienteSMTP::Envia validates host and addresses, has
 * TMensagemEmail::monta produce the whole message, and only then opens the connection. The mime
 * functions and the local helpers turn Qt text into header values and encoded bodies. During the
 * transfer libcurl calls back into le for bytes, observa for progress and progresso for
 * cancelling, all working on objects that Envia keeps alive. What observa recorded then helps to
 * choose the wording and the stage of a failure.
 */
#include "mail/smtp.h"

#include "base/configuracao.h"
#include "base/erro.h"
#include "base/logarquivo.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>

#include <mutex>

// ---- TLS rule -----------------------------------------------------------------

TModoTLS smtp::ModoTLS(bool tls, bool provedor) {
    // The provider flag counts only when TLS is on: tls=false gives Nenhum whatever provedor says.
    if (!tls) return TModoTLS::Nenhum;
    return provedor ? TModoTLS::Implicito : TModoTLS::STARTTLS;
}

// ---- MIME -------------------------------------------------------------------------

namespace {

const QByteArray CRLF("\r\n");

// Brings mixed line ends to CRLF by way of a single LF. The order matters: replacing the lone CR
// first would turn one "\r\n" into two line breaks.
QString quebrasCRLF(const QString& texto) {
    QString t = texto;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// Looks at UTF-16 units; a character outside the basic plane is stored as surrogates, which lie
// above 0xFF, so it answers false as well.
bool ehLatin1(const QString& texto) {
    for (QChar c : texto)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// Empty text counts as printable, so callers get it back unencoded. Tabs and line breaks do not.
bool ehAsciiImprimivel(const QString& texto) {
    for (QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// The text of a part in its charset. An HTML part keeps ISO-8859-1 and
// writes other characters as references; any other part becomes UTF-8.
QByteArray bytesDoTexto(const QString& texto, const QString& charset, bool html, QString* charsetFinal) {
    const QString t = quebrasCRLF(texto);
    *charsetFinal = charset;
    if (charset.compare(QLatin1String("ISO-8859-1"), Qt::CaseInsensitive) != 0) return t.toUtf8();
    // Plain text has no way to write a character the charset lacks, so the whole part changes to
    // UTF-8 and the caller is told through charsetFinal.
    if (!html && !ehLatin1(t)) {
        *charsetFinal = QStringLiteral("utf-8");
        return t.toUtf8();
    }
    QByteArray r;
    r.reserve(t.size());
    // Whole code points, not UTF-16 units, so that a surrogate pair gives one reference. The euro
    // sign, code 8364, becomes "&#8364;".
    const QList<uint> codigos = t.toUcs4();
    for (uint c : codigos) {
        if (c <= 0xFF) r += char(c);
        else r += "&#" + QByteArray::number(c) + ';';
    }
    return r;
}

// Header values pass through here because a line break inside one would end the header and start
// another. Each character is replaced one for one, so "\r\n" leaves two spaces.
QString semQuebras(const QString& texto) {
    QString t = texto;
    for (QChar& c : t)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) c = QLatin1Char(' ');
    return t;
}

// One byte as "=" and two uppercase hex digits, the escape shared by quoted-printable and the Q
// encoding: 0xE9 gives "=E9".
QByteArray hex2(uchar b) {
    static const char* const d = "0123456789ABCDEF";
    QByteArray r("=");
    r += d[b >> 4];
    r += d[b & 0xF];
    return r;
}

// A display name with its address, for From and To.
QByteArray enderecoCabecalho(const TMensagemEmail::Endereco& e) {
    const QByteArray endereco = e.endereco.trimmed().toUtf8();
    const QString nome = semQuebras(e.nome).trimmed();
    if (nome.isEmpty()) return endereco;
    QByteArray frase;
    if (ehAsciiImprimivel(nome)) {
        QByteArray n = nome.toLatin1();
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too.
        n.replace('\\', "\\\\");
        n.replace('"', "\\\"");
        frase = '"' + n + '"';
    } else {
        frase = mime::PalavraCodificada(nome);
    }
    return frase + " <" + endereco + '>';
}

// A parameter value of a header (name, filename).
QByteArray parametro(const QString& nome, const QString& valor) {
    const QString v = semQuebras(valor);
    if (ehAsciiImprimivel(v) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\\')))
        return nome.toLatin1() + "=\"" + v.toLatin1() + '"';
    return nome.toLatin1() + "=\"" + mime::PalavraCodificada(v).replace(CRLF + ' ', "") + '"';
}

// Adds the UTF-8 form of a parameter next to the plain one, for names outside printable ASCII;
// otherwise it adds nothing. "ação.zip" ends as "a%C3%A7%C3%A3o.zip".
QByteArray parametroEstendido(const QString& nome, const QString& valor) {
    if (ehAsciiImprimivel(valor)) return QByteArray();
    return "; " + nome.toLatin1() + "*=UTF-8''" +
           valor.toUtf8().toPercentEncoding(QByteArray("!#$&+-.^_`|~"));
}

QByteArray dataCabecalho() {
    const QDateTime agora = QDateTime::currentDateTime();
    // Minutes from UTC. The sign is written apart from the digits, which come from the absolute
    // value: -210 gives 210 / 60 = 3 and 210 % 60 = 30, so "-0330".
    const int deslocamento = agora.offsetFromUtc() / 60;
    const int abs = qAbs(deslocamento);
    // The C locale keeps day and month names in English, as the Date header requires, whatever the
    // user's language.
    return QLocale::c().toString(agora, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
           (deslocamento < 0 ? '-' : '+') + QByteArray::number(abs / 60).rightJustified(2, '0') +
           QByteArray::number(abs % 60).rightJustified(2, '0');
}

QByteArray parteTexto(const TMensagemEmail::ParteTexto& parte) {
    QString charset;
    const bool html = parte.tipo.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0;
    // Encoded before the header is put together, because bytesDoTexto may change the charset that
    // the header has to announce.
    const QByteArray corpo = bytesDoTexto(parte.texto, parte.charset, html, &charset);
    // The doubled CRLF is the blank line between headers and body. The last CRLF ends the body, so
    // that a boundary added after it starts on its own line.
    return "Content-Type: " + parte.tipo.toLatin1() + "; charset=\"" + charset.toLatin1() + "\"" + CRLF +
           "Content-Transfer-Encoding: quoted-printable" + CRLF + CRLF + mime::QuotedPrintable(corpo) + CRLF;
}

}  // namespace

// Encodes line by line: real line breaks stay as CRLF, and long lines are cut with soft breaks
// that the reader removes.
QByteArray mime::QuotedPrintable(const QByteArray& bytes) {
    QByteArray r;
    const QList<QByteArray> linhas = bytes.split('\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QByteArray linha = linhas[i];
        // Drops the CR that belongs to a CRLF pair. A CR anywhere else stays in the line and is
        // written as "=0D".
        if (i + 1 < linhas.size() && linha.endsWith('\r')) linha.chop(1);
        QByteArray saida;
        int coluna = 0;
        for (qsizetype j = 0; j < linha.size(); ++j) {
            const uchar b = uchar(linha[j]);
            const bool ultimo = j + 1 == linha.size();
            QByteArray pedaco;
            // A blank or tab at the end of a line is escaped, since mail servers may strip
            // trailing white space; elsewhere it goes as it is.
            if ((b >= 33 && b <= 126 && b != '=') || ((b == ' ' || b == '\t') && !ultimo)) pedaco = QByteArray(1, char(b));
            else pedaco = hex2(b);
            // Leaves room for the "=" of the soft break within the 76-character limit. The piece
            // is measured whole, so an escape is never cut: at column 73, "=E9" would reach 76 and
            // moves to the next line.
            if (coluna + pedaco.size() > 75) {
                saida += "=\r\n";
                coluna = 0;
            }
            saida += pedaco;
            coluna += int(pedaco.size());
        }
        r += saida;
        if (i + 1 < linhas.size()) r += CRLF;
    }
    return r;
}

// Returns printable ASCII unchanged. Text within Latin-1 becomes Q-encoded words, anything wider
// becomes base64 words in UTF-8. "Ação" gives "=?ISO-8859-1?Q?A=E7=E3o?=".
QByteArray mime::PalavraCodificada(const QString& texto) {
    const QString t = semQuebras(texto);
    if (ehAsciiImprimivel(t)) return t.toLatin1();
    QList<QByteArray> palavras;
    if (ehLatin1(t)) {
        const QByteArray prefixo("=?ISO-8859-1?Q?");
        QByteArray atual;
        for (QChar c : t) {
            const uchar b = uchar(c.unicode());
            QByteArray pedaco;
            // Only these characters stand for themselves, the set allowed even inside a display
            // name; the underscore is escaped because it stands for a blank.
            if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '!' || b == '*' ||
                b == '+' || b == '-' || b == '/')
                pedaco = QByteArray(1, char(b));
            else if (b == ' ') pedaco = "_";
            else pedaco = hex2(b);
            // An encoded word may have 75 characters. The prefix takes 15 and the closing "?=" 2,
            // which leaves 58: with 57 used, a three-character escape gives 77 and opens a new
            // word.
            if (prefixo.size() + atual.size() + pedaco.size() + 2 > 75) {
                palavras << prefixo + atual + "?=";
                atual.clear();
            }
            atual += pedaco;
        }
        if (!atual.isEmpty()) palavras << prefixo + atual + "?=";
    } else {
        QByteArray atual;
        const QList<uint> codigos = t.toUcs4();
        for (uint c : codigos) {
            const QByteArray utf8 = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1).toUtf8();
            // 45 bytes give 60 base64 characters; with 10 before and 2 after, the word has 72 of
            // the 75 allowed. Testing the whole character first keeps its UTF-8 bytes in one word.
            if (atual.size() + utf8.size() > 45) {
                palavras << "=?UTF-8?B?" + atual.toBase64() + "?=";
                atual.clear();
            }
            atual += utf8;
        }
        if (!atual.isEmpty()) palavras << "=?UTF-8?B?" + atual.toBase64() + "?=";
    }
    // Folds the header with one word per line. Readers drop the white space between neighbouring
    // encoded words, so the text joins up again.
    return palavras.join(CRLF + ' ');
}

// Each line ends in CRLF, the last one too, so a boundary can follow directly. 100 bytes give 136
// characters, written as lines of 76 and 60; empty input gives empty output.
QByteArray mime::Base64EmLinhas(const QByteArray& bytes) {
    const QByteArray b = bytes.toBase64();
    QByteArray r;
    r.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) r += b.mid(i, 76) + CRLF;
    return r;
}

// Checks only what would break the "<address>" form and the header lines: blanks, control
// characters and angle brackets. Outer blanks are ignored here, so users of the address must trim
// it too.
bool mime::EnderecoAceitavel(const QString& endereco) {
    if (endereco.trimmed().isEmpty()) return false;
    for (QChar c : endereco.trimmed())
        if (c.unicode() <= 0x20 || c == QLatin1Char('<') || c == QLatin1Char('>') || c.unicode() == 0x7F) return false;
    return true;
}

void TMensagemEmail::limpa() { *this = TMensagemEmail(); }

// Returns headers and body as one byte array, with attachments read whole into memory. Date,
// Message-ID and boundary are made anew, so two calls give different bytes. Throws Erro when an
// attachment cannot be read.
QByteArray TMensagemEmail::monta() const {
    QByteArray m;
    m += "Date: " + dataCabecalho() + CRLF;
    m += "From: " + enderecoCabecalho(Remetente) + CRLF;
    QList<QByteArray> para;
    for (const Endereco& d : Destinatarios) para << enderecoCabecalho(d);
    // One recipient per folded line; the space after CRLF marks the continuation of the same
    // header.
    if (!para.isEmpty()) m += "To: " + para.join(QByteArray(",") + CRLF + ' ') + CRLF;
    m += "Subject: " + mime::PalavraCodificada(Assunto) + CRLF;
    const QString remetente = Remetente.endereco.trimmed();
    // Without an "@", indexOf gives -1 and mid(0) returns the whole text, which is why the next
    // test looks for the "@" itself.
    QString dominio = remetente.mid(remetente.indexOf(QLatin1Char('@')) + 1);
    if (!remetente.contains(QLatin1Char('@')) || !ehAsciiImprimivel(dominio) || dominio.isEmpty())
        dominio = QStringLiteral("pelvantori.local");
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + '@' + dominio.toLatin1() + '>' + CRLF;
    m += "MIME-Version: 1.0" + CRLF;

    // A simple message is written from TipoConteudo, Charset and Corpo. The multipart form below
    // uses Partes and Anexos and does not write Corpo.
    if (!multipart()) {
        m += parteTexto({TipoConteudo, Charset, Corpo});
        return m;
    }

    // "=_" cannot appear in encoded content: quoted-printable follows "=" with hex digits or a
    // line end, and base64 has no underscore.
    const QByteArray fronteira = "=_Pelvantori_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    m += "Content-Type: multipart/mixed; boundary=\"" + fronteira + '"' + CRLF + CRLF;
    m += "This is a multi-part message in MIME format." + CRLF;
    for (const ParteTexto& p : Partes) m += "--" + fronteira + CRLF + parteTexto(p);
    for (const Anexo& a : Anexos) {
        QFile f(a.caminho);
        if (!f.open(QIODevice::ReadOnly))
            throw Erro(QStringLiteral("Não foi possível ler o anexo %1.").arg(a.caminho));
        const QByteArray dados = f.readAll();
        // readAll returns what it got even when reading broke off, so only the error state shows a
        // truncated attachment.
        if (f.error() != QFileDevice::NoError)
            throw Erro(QStringLiteral("Não foi possível ler o anexo %1.").arg(a.caminho));
        const QString nome = QFileInfo(a.caminho).fileName();
        m += "--" + fronteira + CRLF;
        m += "Content-Type: " + a.tipo.toLatin1() + "; " + parametro(QStringLiteral("name"), nome) + CRLF;
        m += "Content-Transfer-Encoding: base64" + CRLF;
        m += "Content-Disposition: attachment; " + parametro(QStringLiteral("filename"), nome) +
             parametroEstendido(QStringLiteral("filename"), nome) + CRLF + CRLF;
        m += mime::Base64EmLinhas(dados);
    }
    // The trailing "--" marks the last boundary; without it a reader may take the message as cut
    // short.
    m += "--" + fronteira + "--" + CRLF;
    return m;
}

// ---- Sending --------------------------------------------------------------------------

namespace {

// Read position of the upload. It borrows the bytes, which must stay unchanged until the transfer
// ends.
struct Leitura {
    const QByteArray* dados;
    qsizetype posicao = 0;
};

// Hands libcurl the next piece, at most what its buffer holds. 40000 bytes with a 16384-byte
// buffer go as 16384, 16384 and 7232; after that 0 means the end.
size_t le(char* destino, size_t tamanho, size_t itens, void* usuario) {
    auto* l = static_cast<Leitura*>(usuario);
    const qsizetype resta = l->dados->size() - l->posicao;
    const qsizetype n = qMin<qsizetype>(resta, qsizetype(tamanho * itens));
    if (n <= 0) return 0;
    memcpy(destino, l->dados->constData() + l->posicao, size_t(n));
    l->posicao += n;
    return size_t(n);
}

// libcurl's global set-up must not run twice at once, and sends may start on several threads;
// call_once makes later callers wait for the first.
void iniciaCurl() {
    static std::once_flag uma;
    std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The host is pasted into a URL, so characters with a meaning there, such as "/", "@" or "?", are
// refused. The colon is let through for IPv6 addresses.
bool hostAceitavel(const QString& host) {
    if (host.isEmpty()) return false;
    for (QChar c : host)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_') ||
              c == QLatin1Char(':')))
            return false;
    return true;
}

// Owns the handle and the recipient list. libcurl keeps only a pointer to that list, so both have
// to last until the transfer is over.
class Curl {
public:
    Curl() : m_c(curl_easy_init()) {}
    ~Curl() {
        if (m_rcpt) curl_slist_free_all(m_rcpt);
        if (m_c) curl_easy_cleanup(m_c);
    }
    CURL* get() const { return m_c; }
    void adicionaDestinatario(const QByteArray& endereco) { m_rcpt = curl_slist_append(m_rcpt, endereco.constData()); }
    curl_slist* destinatarios() const { return m_rcpt; }

private:
    CURL* m_c;
    curl_slist* m_rcpt = nullptr;
};

// How far an exchange went before it failed.
struct Andamento {
    bool conectado = false;  // the connection was made
    bool pronto = false;     // greeting, TLS and login done: the message was being sent
};

// Watches the commands sent (libcurl's debug channel): MAIL FROM goes out
// once the greeting, TLS and the login are over. Nothing is kept or logged:
// the login's lines hold credentials.
int observa(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* andamento) {
    // The data has no terminating zero, so the length is tested before the comparison.
    if (tipo == CURLINFO_HEADER_OUT && tamanho >= 10 && qstrnicmp(dados, "MAIL FROM:", 10) == 0)
        static_cast<Andamento*>(andamento)->pronto = true;
    return 0;
}

// Rounds to the nearest second with a minimum of 1: 1499 ms gives 1, 1500 ms gives 2, and 0 still
// reads "1 segundo".
QString segundos(int ms) {
    const int s = qMax(1, (ms + 500) / 1000);
    return s == 1 ? QStringLiteral("1 segundo") : QStringLiteral("%1 segundos").arg(s);
}

// The reason of a failed exchange as the user reads it: the common failures
// in Portuguese; libcurl's English text stays in the log. A server that does
// not answer is named as such, never as a fault of an address.
QString motivoDaFalha(CURLcode rc, const QString& tecnico, const QString& host, const TContaSMTP& conta,
                      const Andamento& andamento) {
    // The refused step and the reply code exist only in libcurl's English text, such as "RCPT
    // failed: 550"; a change in that wording would lead to the general message at the end.
    static const QRegularExpression resposta(QStringLiteral("(MAIL|RCPT|DATA) failed: (\\d+)"));
    const QRegularExpressionMatch m = resposta.match(tecnico);
    const QString codigo = m.hasMatch() ? QStringLiteral(" (resposta %1)").arg(m.captured(2)) : QString();
    const QString porta = conta.porta > 0 ? QStringLiteral(" na porta %1").arg(conta.porta) : QString();
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor de e-mail \"%1\" não foi encontrado. Confira o nome do servidor e a "
                              "conexão com a internet.").arg(host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("O servidor de e-mail \"%1\" recusou a conexão%2. Confira o servidor e a porta, ou se "
                              "ele está no ar.").arg(host, porta);
    // One code covers three situations, told apart by Andamento: no connection, connected but not
    // ready to send, and silence during the message.
    case CURLE_OPERATION_TIMEDOUT:
        if (!andamento.conectado)
            return QStringLiteral("Tempo esgotado: o servidor de e-mail \"%1\" não atendeu a conexão%2 em %3. "
                                  "Confira o servidor, a porta e a conexão com a internet.")
                .arg(host, porta, segundos(conta.tempoConexaoMs));
        if (!andamento.pronto)  // the greeting, TLS or the login never came
            return QStringLiteral("Tempo esgotado: o servidor de e-mail \"%1\" aceitou a conexão%2, mas não respondeu "
                                  "em %3. Confira a porta e a opção de criptografia.")
                .arg(host, porta, segundos(qMin(conta.tempoConexaoMs, conta.tempoLeituraMs)));
        return QStringLiteral("Tempo esgotado: o servidor de e-mail \"%1\" deixou de responder durante o envio.")
            .arg(host);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor de e-mail recusou o usuário ou a senha.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("O servidor de e-mail não oferece conexão segura (TLS). Confira a opção de "
                              "criptografia e a porta.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("O certificado do servidor de e-mail não pôde ser verificado: a conexão segura (TLS) "
                              "foi recusada.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return QStringLiteral("Não foi possível estabelecer a conexão segura (TLS) com o servidor de e-mail. "
                              "Confira a opção de criptografia e a porta.");
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Servidor SMTP inválido: %1").arg(host);
    default:
        break;
    }
    // Reached by result codes without a case of their own. "RCPT failed: 550" ends as a refused
    // recipient with " (resposta 550)"; what is neither RCPT nor MAIL is DATA.
    if (m.hasMatch()) {
        const QString etapa = m.captured(1);
        if (etapa == QLatin1String("RCPT")) return QStringLiteral("O servidor de e-mail recusou o destinatário%1.").arg(codigo);
        if (etapa == QLatin1String("MAIL")) return QStringLiteral("O servidor de e-mail recusou o remetente%1.").arg(codigo);
        return QStringLiteral("O servidor de e-mail recusou a mensagem%1.").arg(codigo);
    }
    return QStringLiteral("A comunicação com o servidor de e-mail \"%1\" falhou (erro %2).").arg(host).arg(int(rc));
}

// Ends the exchange when the caller asks (libcurl calls it about once a
// second even while nothing arrives).
int progresso(void* cancelar, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A value other than 0 makes curl_easy_perform stop with CURLE_ABORTED_BY_CALLBACK. The flag
    // is atomic because another thread may set it.
    const auto* c = static_cast<const std::atomic<bool>*>(cancelar);
    return c && c->load() ? 1 : 0;
}

}  // namespace

// Blocks until the message is delivered, refused, timed out or cancelled. A default result means
// success. Input errors return before any connection is made and are not logged here.
TResultadoSMTP TClienteSMTP::Envia(const TContaSMTP& conta, const TMensagemEmail& mensagem,
                                   const std::atomic<bool>* cancelar) {
    iniciaCurl();
    const QString host = conta.host.trimmed();
    if (!hostAceitavel(host))
        return {TResultadoSMTP::Conexao, host.isEmpty() ? QStringLiteral("Servidor SMTP não informado.")
                                                        : QStringLiteral("Servidor SMTP inválido: %1").arg(host)};
    if (!mime::EnderecoAceitavel(mensagem.Remetente.endereco))
        return {TResultadoSMTP::Envio,
                QStringLiteral("Endereço de e-mail inválido: %1").arg(mensagem.Remetente.endereco.trimmed())};
    if (mensagem.Destinatarios.isEmpty())
        return {TResultadoSMTP::Envio, QStringLiteral("Nenhum destinatário informado.")};
    for (const TMensagemEmail::Endereco& d : mensagem.Destinatarios)
        if (!mime::EnderecoAceitavel(d.endereco))
            return {TResultadoSMTP::Envio, QStringLiteral("Endereço de e-mail inválido: %1").arg(d.endereco.trimmed())};

    QByteArray dados;
    // monta throws for an unreadable attachment; the exception becomes a result of the sending
    // stage here.
    try {
        dados = mensagem.monta();
    } catch (const std::exception& e) {
        return {TResultadoSMTP::Envio, mensagemDe(e)};
    }

    Curl curl;
    if (!curl.get()) return {TResultadoSMTP::Conexao, QStringLiteral("Não foi possível iniciar o cliente de e-mail.")};
    CURL* c = curl.get();

    const bool ipv6 = host.count(QLatin1Char(':')) >= 2;
    QByteArray url = (conta.tls == TModoTLS::Implicito ? "smtps://" : "smtp://") +
                     (ipv6 ? '[' + host.toUtf8() + ']' : host.toUtf8());
    // Without a positive port the URL has none, and libcurl uses the default of the scheme.
    if (conta.porta > 0) url += ':' + QByteArray::number(conta.porta);
    const QByteArray de = '<' + mensagem.Remetente.endereco.trimmed().toUtf8() + '>';
    for (const TMensagemEmail::Endereco& d : mensagem.Destinatarios)
        curl.adicionaDestinatario('<' + d.endereco.trimmed().toUtf8() + '>');

    char erro[CURL_ERROR_SIZE] = {0};
    Leitura leitura{&dados};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, curl.destinatarios());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, le);
    curl_easy_setopt(c, CURLOPT_READDATA, &leitura);
    // Makes the SMTP request a mail transfer; without it libcurl would send a command such as VRFY
    // instead of the message.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(dados.size()));
    // At least 1, because libcurl reads 0 as its own long default.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, conta.tempoConexaoMs)));
    // These options take whole seconds: 1500 ms becomes 1, and 500 ms would become 0, so it is
    // raised to 1.
    const long segundosLeitura = qMax(1L, long(conta.tempoLeituraMs / 1000));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, segundosLeitura);
    // Less than one byte per second for that long ends the transfer as a timeout. A slow send that
    // keeps moving has no overall limit.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, segundosLeitura);
    Andamento andamento;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, observa);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &andamento);
    // The debug function is called only in verbose mode; since observa is set, nothing goes to
    // stderr.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    if (cancelar) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progresso);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancelar));
        // libcurl calls the progress function only when NOPROGRESS is off.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }

    if (conta.tls != TModoTLS::Nenhum) {
        // Demands encryption: a server that does not offer STARTTLS ends in CURLE_USE_SSL_FAILED
        // instead of an exchange in clear text.
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        // Sets the lowest version accepted; newer ones can still be negotiated.
        curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    } else {
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }
    const QByteArray certificados = configuracao::valor("CertificadosSMTP", QString()).trimmed().toLocal8Bit();
    // Takes the place of libcurl's default certificate file; with no setting, the default stays in
    // force.
    if (!certificados.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, certificados.constData());

    QByteArray usuario, senha;
    // With no user name the options stay unset and libcurl does not log in.
    if (!conta.usuario.isEmpty()) {
        usuario = conta.usuario.toUtf8();
        senha = conta.senha.toUtf8();
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }

    const CURLcode rc = curl_easy_perform(c);
    // libcurl copied both texts when the options were set, so these local buffers can be
    // overwritten.
    usuario.fill('\0');
    senha.fill('\0');
    if (rc == CURLE_OK) return {};

    // Tested before the logging below, so a cancelled send leaves no failure line.
    if (rc == CURLE_ABORTED_BY_CALLBACK && cancelar && cancelar->load())
        return {TResultadoSMTP::Cancelado, QStringLiteral("O envio do e-mail foi cancelado.")};

    QString tecnico = QString::fromUtf8(erro).trimmed();
    // The error buffer was zeroed at the start; when libcurl wrote nothing there, the general text
    // of the code is used.
    if (tecnico.isEmpty()) tecnico = QString::fromUtf8(curl_easy_strerror(rc));
    getLogArquivo()->Erro(QStringLiteral("TClienteSMTP"),
                          QStringLiteral("Falha no envio por SMTP (%1): %2").arg(QString::fromUtf8(url), tecnico));
    // The connection's time: 0 when it was not made.
    curl_off_t conectado = 0;
    if (curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conectado) == CURLE_OK) andamento.conectado = conectado > 0;
    TResultadoSMTP r{TResultadoSMTP::Envio, motivoDaFalha(rc, tecnico, host, conta, andamento)};
    // Tells the caller that the server refused the sender, apart from the stage, so that it need
    // not search the message text.
    r.remetenteRecusado = tecnico.contains(QLatin1String("MAIL failed"));
    // The stage starts as Envio and moves to Conexao for failures that come before the message.
    switch (rc) {
    case CURLE_LOGIN_DENIED:
        // With TLS the login is part of connecting; without it, of sending.
        r.etapa = conta.tls != TModoTLS::Nenhum ? TResultadoSMTP::Conexao : TResultadoSMTP::Envio;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        r.etapa = TResultadoSMTP::Conexao;
        break;
    default:
        // A server that did not greet, or went silent before the message
        // started, failed the connection.
        if (!andamento.pronto) r.etapa = TResultadoSMTP::Conexao;
        break;
    }
    return r;
}
