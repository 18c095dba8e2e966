/*
 * Checks how mail is composed and delivered over SMTP. The MIME tests build a message and take it
 * apart again with the mimeteste helpers. The others pass an account and a message to
 * TClienteSMTP::Envia, mostly against a loopback server, and compare the step in the result, its
 * Portuguese reason and what the server received. Certificates are trusted through an environment
 * variable, which is state of the whole process and has to be set before the send and stay set
 * until it ends.
 */
#include "mail/smtp.h"
#include "platform/pastaprograma.h"
#include "support/logsgravados.h"
#include "support/servidorsmtp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <chrono>
#include <functional>
#include <thread>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Points the trust store of the SMTP layer at a file for the life of the object.
class Certificados {
public:
    // A send verifies the server against this file, so the object has to live longer than the call
    // to Envia.
    explicit Certificados(const QString& arquivo) { qputenv("PELVANTORI_CERTIFICADOSSMTP", arquivo.toLocal8Bit()); }
    // Removes the variable instead of restoring an earlier value, so two of these objects must not
    // overlap: the first to go would clear it for both.
    ~Certificados() { qunsetenv("PELVANTORI_CERTIFICADOSSMTP"); }
};

// Subject and body have accents that exist in ISO-8859-1, so every message built from this one
// goes through the encoding. The content type is left at its default, which comes out as HTML.
TMensagemEmail mensagemSimples() {
    TMensagemEmail m;
    m.Remetente = {QStringLiteral("loja@exemplo.com.br"), QStringLiteral("Loja Exemplo")};
    m.Destinatarios = {{QStringLiteral("contador@exemplo.com.br"), QString()}};
    m.Assunto = QStringLiteral("Configuração");
    m.Corpo = QStringLiteral("<p>Atenção: a opção está ativa.</p>");
    return m;
}

// The password has characters outside ASCII, which lets the login tests see whether it arrives
// unchanged. Tests about time limits replace the 10 seconds given here.
TContaSMTP conta(quint16 porta, TModoTLS tls) {
    TContaSMTP c;
    c.host = QStringLiteral("127.0.0.1");
    c.porta = porta;
    c.usuario = QStringLiteral("loja@exemplo.com.br");
    c.senha = QStringLiteral("s3nh@ção");
    c.tls = tls;
    c.tempoConexaoMs = 10000;
    c.tempoLeituraMs = 10000;
    return c;
}

// The first argument turns TLS on and the second chooses how. Without the first, the second has no
// effect.
TEST(SMTP, RegraDoTLS) {
    EXPECT_EQ(smtp::ModoTLS(false, false), TModoTLS::Nenhum);
    EXPECT_EQ(smtp::ModoTLS(false, true), TModoTLS::Nenhum);
    EXPECT_EQ(smtp::ModoTLS(true, false), TModoTLS::STARTTLS);
    EXPECT_EQ(smtp::ModoTLS(true, true), TModoTLS::Implicito);
}

TEST(MIME, CorpoHtmlEmIso88591QuotedPrintable) {
    const QByteArray dados = mensagemSimples().monta();
    const mimeteste::Parte m = mimeteste::Mensagem(dados);
    EXPECT_EQ(m.cabecalho("Content-Type"), QByteArray("text/html; charset=\"ISO-8859-1\""));
    EXPECT_EQ(m.cabecalho("Content-Transfer-Encoding"), QByteArray("quoted-printable"));
    EXPECT_EQ(m.cabecalho("MIME-Version"), QByteArray("1.0"));
    EXPECT_EQ(m.cabecalho("Subject"), QByteArray("=?ISO-8859-1?Q?Configura=E7=E3o?="));
    EXPECT_EQ(m.cabecalho("From"), QByteArray("\"Loja Exemplo\" <loja@exemplo.com.br>"));
    // The encoded form is checked before decoding, because text sent as raw bytes would pass the
    // decoded comparison as well. In ISO-8859-1 ç is E7 and ã is E3.
    EXPECT_TRUE(m.corpo.contains("Aten=E7=E3o"));
    EXPECT_EQ(mimeteste::DecodificaQP(m.corpo).trimmed(), QByteArray("<p>Aten\xe7\xe3o: a op\xe7\xe3o est\xe1 ativa.</p>"));
    // Nothing but 7-bit ASCII on the wire.
    for (char c : dados) EXPECT_LT(uchar(c), 128u);
}

TEST(MIME, CaractereForaDoConjuntoViraReferenciaNoHtmlEUtf8NoTexto) {
    TMensagemEmail m = mensagemSimples();
    // The euro sign and the dash are not in ISO-8859-1. HTML can carry them as numeric references
    // (U+20AC is 8364, U+2014 is 8212), so the charset stays and ç is still one byte.
    m.Corpo = QStringLiteral("Preço: 10 € — ok");
    EXPECT_EQ(mimeteste::DecodificaQP(mimeteste::Mensagem(m.monta()).corpo).trimmed(),
              QByteArray("Pre\xe7o: 10 &#8364; &#8212; ok"));
    // Plain text has no such references, so the same body makes the whole part change to UTF-8.
    m.TipoConteudo = QStringLiteral("text/plain");
    const mimeteste::Parte p = mimeteste::Mensagem(m.monta());
    EXPECT_EQ(p.cabecalho("Content-Type"), QByteArray("text/plain; charset=\"utf-8\""));
    EXPECT_EQ(QString::fromUtf8(mimeteste::DecodificaQP(p.corpo)).trimmed(), m.Corpo);
}

TEST(MIME, QuotedPrintableQuebraLinhasLongasEProtegeFinalDeLinha) {
    // 200 letters need soft line breaks, the blank before the line end has to be encoded so that
    // transport cannot strip it, and the equals sign because it starts an escape. Decoding must
    // give back the exact input.
    const QByteArray longa(200, 'a');
    const QByteArray qp = mime::QuotedPrintable(longa + " \r\nx=y");
    for (const QByteArray& linha : qp.split('\n')) EXPECT_LE(linha.size(), 77);  // 76 + CR
    EXPECT_TRUE(qp.contains("=20\r\nx=3Dy"));
    EXPECT_EQ(mimeteste::DecodificaQP(qp), longa + " \r\nx=y");
}

TEST(MIME, CabecalhoNaoAceitaQuebraDeLinha) {
    TMensagemEmail m = mensagemSimples();
    // A line break in a subject would start a new header. CR and LF each become a blank, which
    // explains the two blanks in the expected subject, and the Bcc text stays part of it.
    m.Assunto = QStringLiteral("Oi\r\nBcc: outro@exemplo.com");
    const mimeteste::Parte p = mimeteste::Mensagem(m.monta());
    EXPECT_EQ(p.cabecalho("Bcc"), QByteArray());
    EXPECT_EQ(p.cabecalho("Subject"), QByteArray("Oi  Bcc: outro@exemplo.com"));
}

TEST(MIME, MultipartComAnexoBinario) {
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("Relatório de março.bin"));
    QByteArray bytes;
    // 1000 bytes run through all 256 values more than three times, so zero bytes, line ends and
    // high bytes all have to survive base64.
    for (int i = 0; i < 1000; ++i) bytes += char(i % 256);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closed before composing, because monta reads the attachment from disk and buffered bytes
    // would be missing.
    f.close();

    TMensagemEmail m = mensagemSimples();
    // Once there are text parts they take the place of Corpo: the message has these two and the
    // attachment, three in all. The empty part is kept as a part of its own, and having nothing
    // outside its charset it stays ISO-8859-1.
    m.Partes << TMensagemEmail::ParteTexto{QStringLiteral("text/html"), QStringLiteral("ISO-8859-1"), QStringLiteral("<b>ção</b>")}
             << TMensagemEmail::ParteTexto{QStringLiteral("text/plain"), QStringLiteral("ISO-8859-1"), QString()};
    m.Anexos << TMensagemEmail::Anexo{caminho, QStringLiteral("application/octet-stream")};
    const QByteArray dados = m.monta();
    EXPECT_TRUE(mimeteste::Mensagem(dados).cabecalho("Content-Type").startsWith("multipart/mixed; boundary=\""));
    const auto partes = mimeteste::Partes(dados);
    ASSERT_EQ(partes.size(), 3u);
    EXPECT_EQ(partes[0].cabecalho("Content-Type"), QByteArray("text/html; charset=\"ISO-8859-1\""));
    EXPECT_EQ(mimeteste::DecodificaQP(partes[0].corpo), QByteArray("<b>\xe7\xe3o</b>"));
    EXPECT_EQ(partes[1].cabecalho("Content-Type"), QByteArray("text/plain; charset=\"ISO-8859-1\""));
    EXPECT_EQ(partes[1].corpo, QByteArray());
    EXPECT_TRUE(partes[2].cabecalho("Content-Type").startsWith("application/octet-stream; name="));
    EXPECT_EQ(partes[2].cabecalho("Content-Transfer-Encoding"), QByteArray("base64"));
    // The accented name travels as percent-encoded UTF-8, where ó is C3 B3 and ç is C3 A7, and
    // blanks become %20.
    EXPECT_TRUE(partes[2].cabecalho("Content-Disposition").contains("filename*=UTF-8''Relat%C3%B3rio%20de%20mar%C3%A7o.bin"));
    EXPECT_EQ(QByteArray::fromBase64(partes[2].corpo), bytes);
}

TEST(MIME, AnexoIlegivelFalhaNoEnvio) {
    TMensagemEmail m = mensagemSimples();
    m.Anexos << TMensagemEmail::Anexo{QStringLiteral("/nao/existe.zip"), QStringLiteral("application/octet-stream")};
    // The account points at a port where no mail server is expected. The failure is still told as
    // Envio and names the attachment, so the file is read before the connection counts.
    const TResultadoSMTP r = TClienteSMTP::Envia(conta(1, TModoTLS::Nenhum), m);
    EXPECT_EQ(r.etapa, TResultadoSMTP::Envio);
    EXPECT_EQ(r.mensagem, QStringLiteral("Não foi possível ler o anexo /nao/existe.zip."));
}

// ---- The three TLS modes against the loopback server ---------------------------------------------

struct CasoTLS {
    // Pairs what the server offers with what the client asks for; emTLS is whether the message
    // must arrive encrypted.
    ServidorSMTPTeste::Modo servidor;
    TModoTLS cliente;
    bool emTLS;
};

class ModosTLS : public ::testing::TestWithParam<CasoTLS> {};

// The same full send (login, two recipients, attachment) has to give the same result in each mode,
// apart from the encryption.
TEST_P(ModosTLS, MensagemChegaComLoginEAnexo) {
    CertificadoTeste certificado;
    // Trusts the very certificate the server presents. In the mode without TLS it plays no part.
    Certificados confia(certificado.arquivo());
    ServidorSMTPTeste servidor(GetParam().servidor, &certificado);
    servidor.esperaLogin(QStringLiteral("loja@exemplo.com.br"), QStringLiteral("s3nh@ção"));

    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("Sintegra.txt"));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("10linha\r\n90fim\r\n");
    f.close();
    TMensagemEmail m = mensagemSimples();
    m.Destinatarios << TMensagemEmail::Endereco{QStringLiteral("socio@exemplo.com.br"), QStringLiteral("Sócio")};
    // With an attachment the body goes in as a text part, so the server gets two parts: the HTML
    // at 0 and the file at 1.
    m.Partes << TMensagemEmail::ParteTexto{QStringLiteral("text/html"), QStringLiteral("ISO-8859-1"), m.Corpo};
    m.Anexos << TMensagemEmail::Anexo{caminho, QStringLiteral("application/octet-stream")};

    const TResultadoSMTP r = TClienteSMTP::Envia(conta(servidor.porta(), GetParam().cliente), m);
    ASSERT_TRUE(r.ok()) << r.mensagem.toStdString();
    const auto recebidas = servidor.mensagens();
    // Both recipients travel in the envelope of a single message, not in one message each.
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].emTLS, GetParam().emTLS);
    EXPECT_EQ(recebidas[0].de, QStringLiteral("loja@exemplo.com.br"));
    EXPECT_EQ(recebidas[0].para, (QStringList{QStringLiteral("contador@exemplo.com.br"), QStringLiteral("socio@exemplo.com.br")}));
    EXPECT_EQ(recebidas[0].usuario, QStringLiteral("loja@exemplo.com.br"));
    EXPECT_EQ(recebidas[0].senha, QStringLiteral("s3nh@ção"));
    const auto partes = mimeteste::Partes(recebidas[0].dados);
    ASSERT_EQ(partes.size(), 2u);
    EXPECT_EQ(QByteArray::fromBase64(partes[1].corpo), QByteArray("10linha\r\n90fim\r\n"));
    // A recipient without a name is written as the bare address. An accented name becomes an
    // encoded word, with ó as F3.
    EXPECT_EQ(mimeteste::Mensagem(recebidas[0].dados).cabecalho("To"),
              QByteArray("contador@exemplo.com.br, =?ISO-8859-1?Q?S=F3cio?= <socio@exemplo.com.br>"));
}

// Only matching pairs are listed here. Client and server that disagree about TLS are covered by
// the failure tests below.
INSTANTIATE_TEST_SUITE_P(SMTP, ModosTLS,
                         ::testing::Values(CasoTLS{ServidorSMTPTeste::Modo::Simples, TModoTLS::Nenhum, false},
                                           CasoTLS{ServidorSMTPTeste::Modo::STARTTLS, TModoTLS::STARTTLS, true},
                                           CasoTLS{ServidorSMTPTeste::Modo::TLS, TModoTLS::Implicito, true}));

TEST(SMTP, TLSLigadoExigeSTARTTLS) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    // The server does not offer STARTTLS. The client must give up while connecting and not go on
    // in clear text, which would expose the login and the message.
    const TResultadoSMTP r = TClienteSMTP::Envia(conta(servidor.porta(), TModoTLS::STARTTLS), mensagemSimples());
    EXPECT_EQ(r.etapa, TResultadoSMTP::Conexao);
    EXPECT_TRUE(servidor.mensagens().empty());
}

TEST(SMTP, CertificadoNaoConfiavelRecusado) {
    // The server presents the first certificate while the store holds only the second, so the
    // verification fails although both files are valid.
    CertificadoTeste certificado, outro;
    Certificados confia(outro.arquivo());
    // In both modes the check must come before any mail is passed, so each failure is told as
    // Conexao and the server ends without messages.
    for (auto [modoServidor, modoCliente] : {std::pair{ServidorSMTPTeste::Modo::STARTTLS, TModoTLS::STARTTLS},
                                             std::pair{ServidorSMTPTeste::Modo::TLS, TModoTLS::Implicito}}) {
        ServidorSMTPTeste servidor(modoServidor, &certificado);
        const TResultadoSMTP r = TClienteSMTP::Envia(conta(servidor.porta(), modoCliente), mensagemSimples());
        EXPECT_EQ(r.etapa, TResultadoSMTP::Conexao);
        EXPECT_TRUE(servidor.mensagens().empty());
        EXPECT_EQ(servidor.mensagens().size(), 0u);
    }
}

TEST(SMTP, LoginRecusadoNaoMostraCredenciais) {
    CertificadoTeste certificado;
    Certificados confia(certificado.arquivo());
    // The step told for a refused login depends on the mode: Envio without TLS, Conexao with
    // STARTTLS. Code that reads etapa has to expect both.
    for (auto [modoServidor, modoCliente, etapa] :
         {std::tuple{ServidorSMTPTeste::Modo::Simples, TModoTLS::Nenhum, TResultadoSMTP::Envio},
          std::tuple{ServidorSMTPTeste::Modo::STARTTLS, TModoTLS::STARTTLS, TResultadoSMTP::Conexao}}) {
        ServidorSMTPTeste servidor(modoServidor, &certificado);
        // The server waits for another user and password, so the ones from conta are refused.
        servidor.esperaLogin(QStringLiteral("outro"), QStringLiteral("outra"));
        const TResultadoSMTP r = TClienteSMTP::Envia(conta(servidor.porta(), modoCliente), mensagemSimples());
        EXPECT_EQ(r.etapa, etapa);
        EXPECT_FALSE(r.mensagem.isEmpty());
        // Looks for the first characters of the password and of the user, so that a shortened form
        // in the reason would be noticed too.
        EXPECT_FALSE(r.mensagem.contains(QStringLiteral("s3nh")));
        EXPECT_FALSE(r.mensagem.contains(QStringLiteral("loja@")));
        EXPECT_TRUE(servidor.mensagens().empty());
    }
}

TEST(SMTP, DestinatarioRecusadoFalhaNoEnvio) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    // The server accepts the connection and refuses at RCPT, so the failure belongs to sending.
    // The reply code must appear in the reason.
    servidor.respostaRcpt(550);
    const TResultadoSMTP r = TClienteSMTP::Envia(conta(servidor.porta(), TModoTLS::Nenhum), mensagemSimples());
    EXPECT_EQ(r.etapa, TResultadoSMTP::Envio);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("550"))) << r.mensagem.toStdString();
    EXPECT_TRUE(servidor.mensagens().empty());
}

TEST(SMTP, EnderecoComQuebraDeLinhaNaoChegaAoServidor) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    TMensagemEmail m = mensagemSimples();
    // Sent as it stands, this address would close the RCPT command and start a second one. It is
    // refused before connecting, which the count of zero connections proves, yet the step is still
    // Envio.
    m.Destinatarios = {{QStringLiteral("a@exemplo.com>\r\nRCPT TO:<b@exemplo.com"), QString()}};
    const TResultadoSMTP r = TClienteSMTP::Envia(conta(servidor.porta(), TModoTLS::Nenhum), m);
    EXPECT_EQ(r.etapa, TResultadoSMTP::Envio);
    EXPECT_EQ(servidor.conexoes(), 0);
}

TEST(SMTP, ServidorInexistenteFalhaNaConexao) {
    quint16 porta = 0;
    {
        // Borrows a port the system has just given out. The server is gone at the end of the
        // block, so nothing listens there when the send starts.
        ServidorSMTPTeste livre(ServidorSMTPTeste::Modo::Simples);
        porta = livre.porta();
    }
    const TResultadoSMTP r = TClienteSMTP::Envia(conta(porta, TModoTLS::Nenhum), mensagemSimples());
    EXPECT_EQ(r.etapa, TResultadoSMTP::Conexao);
}

// The user reads why a send failed in Portuguese; libcurl's English text
// goes to the log only.
TEST(SMTP, FalhasComunsTemMotivoEmPortugues) {
    QTemporaryDir pasta;
    // The log is written under the program folder, so it points to a temporary one before the
    // first failure.
    platform::definePastaPrograma(pasta.path());
    CertificadoTeste certificado;
    Certificados confia(certificado.arquivo());
    struct Caso {
        const char* nome;
        // A function and not a result, so each server starts only when its case runs and is gone
        // before the next.
        std::function<TResultadoSMTP()> envia;
        QString motivo;
    };
    // Returns the send instead of doing it. The inner lambda copies its arguments because it runs
    // after this call has ended, and the server stays alive until Envia returns.
    const auto comServidor = [](ServidorSMTPTeste::Modo modo, TModoTLS tls, std::function<void(ServidorSMTPTeste&)> prepara = {},
                                const CertificadoTeste* cert = nullptr) {
        return [=] {
            ServidorSMTPTeste servidor(modo, cert);
            if (prepara) prepara(servidor);
            return TClienteSMTP::Envia(conta(servidor.porta(), tls), mensagemSimples());
        };
    };
    // In motivo %1 stands for the port, which is known only while the case runs.
    const Caso casos[] = {
        {"conexão recusada",
         [] { return TClienteSMTP::Envia(conta(PortaRecusada(), TModoTLS::Nenhum), mensagemSimples()); },
         QStringLiteral("O servidor de e-mail \"127.0.0.1\" recusou a conexão na porta %1. Confira o servidor e a "
                        "porta, ou se ele está no ar.")},
        {"nome não encontrado",
         [] {
             TContaSMTP c = conta(25, TModoTLS::Nenhum);
             // The .invalid domain is reserved and never resolves, so this case needs no
             // particular network.
             c.host = QStringLiteral("servidor-que-nao-existe.invalid");
             return TClienteSMTP::Envia(c, mensagemSimples());
         },
         QStringLiteral("O servidor de e-mail \"servidor-que-nao-existe.invalid\" não foi encontrado. Confira o nome do "
                        "servidor e a conexão com a internet.")},
        {"servidor mudo",
         [] {
             ServidorSMTPMudo mudo;  // accepts (the system does) and never greets
             TContaSMTP c = conta(mudo.porta(), TModoTLS::Nenhum);
             // Shorter than the 10 seconds for connecting, so this limit ends the wait, and the
             // reason says 1 segundo, in the singular.
             c.tempoLeituraMs = 1000;
             return TClienteSMTP::Envia(c, mensagemSimples());
         },
         QStringLiteral("Tempo esgotado: o servidor de e-mail \"127.0.0.1\" aceitou a conexão na porta %1, mas não "
                        "respondeu em 1 segundo. Confira a porta e a opção de criptografia.")},
        {"TLS pedido a servidor sem TLS", comServidor(ServidorSMTPTeste::Modo::Simples, TModoTLS::Implicito),
         QStringLiteral("Não foi possível estabelecer a conexão segura (TLS) com o servidor de e-mail. Confira a opção "
                        "de criptografia e a porta.")},
        {"STARTTLS não oferecido", comServidor(ServidorSMTPTeste::Modo::Simples, TModoTLS::STARTTLS),
         QStringLiteral("O servidor de e-mail não oferece conexão segura (TLS). Confira a opção de criptografia e a porta.")},
        {"login recusado",
         comServidor(ServidorSMTPTeste::Modo::Simples, TModoTLS::Nenhum,
                     [](ServidorSMTPTeste& s) { s.esperaLogin(QStringLiteral("outro"), QStringLiteral("outra")); }),
         QStringLiteral("O servidor de e-mail recusou o usuário ou a senha.")},
        {"destinatário recusado",
         comServidor(ServidorSMTPTeste::Modo::Simples, TModoTLS::Nenhum, [](ServidorSMTPTeste& s) { s.respostaRcpt(550); }),
         QStringLiteral("O servidor de e-mail recusou o destinatário (resposta 550).")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const TResultadoSMTP r = c.envia();
        EXPECT_FALSE(r.ok());
        // The port in the message is put back to %1 and then the whole text is compared. The
        // replacement works on a copy because r is const.
        if (c.motivo.contains(QLatin1String("%1"))) {
            static const QRegularExpression porta(QStringLiteral("na porta \\d+"));
            EXPECT_EQ(QString(r.mensagem).replace(porta, QStringLiteral("na porta %1")), c.motivo);
        } else {
            EXPECT_EQ(r.mensagem, c.motivo);
        }
    }
    // The technical text is in the log.
    const QString log = logsGravados(pasta.path());
    EXPECT_TRUE(log.contains(QStringLiteral("Falha no envio por SMTP (smtp://127.0.0.1:"))) << log.toStdString();
    // The folder is a setting of the whole process and the temporary directory goes away when the
    // test ends, so it is reset first.
    platform::definePastaPrograma(QString());
}

// A server that does not answer, or a port where nothing listens, fails the
// connection in the time given for connecting (the greeting included), and
// the reason says what happened: no address is blamed. Only a refused sender
// is told as such.
TEST(SMTP, ServidorQueNaoRespondeFalhaNaConexaoNoTempoDado) {
    ServidorSMTPMudo mudo;
    TContaSMTP c = conta(mudo.porta(), TModoTLS::Nenhum);
    c.tempoConexaoMs = 1500;  // the response time stays long: connecting bounds the greeting
    c.tempoLeituraMs = 60000;
    QElapsedTimer relogio;
    relogio.start();
    TResultadoSMTP r = TClienteSMTP::Envia(c, mensagemSimples());
    // Ten seconds leave room for a slow machine and are still far below the 60 of the response
    // limit, so only the limit for connecting can have ended the wait.
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_EQ(r.etapa, TResultadoSMTP::Conexao);
    EXPECT_FALSE(r.remetenteRecusado);
    // The limit of 1500 ms is told as 2 whole seconds.
    EXPECT_EQ(r.mensagem, QStringLiteral("Tempo esgotado: o servidor de e-mail \"127.0.0.1\" aceitou a conexão na porta "
                                         "%1, mas não respondeu em 2 segundos. Confira a porta e a opção de criptografia.")
                              .arg(mudo.porta()));

    const quint16 fechada = PortaRecusada();
    r = TClienteSMTP::Envia(conta(fechada, TModoTLS::Nenhum), mensagemSimples());
    EXPECT_EQ(r.etapa, TResultadoSMTP::Conexao);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("recusou a conexão na porta %1").arg(fechada))) << r.mensagem.toStdString();

    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    // Here the server answers but refuses the recipient. That is a failure of Envio, and it must
    // not be reported as a refused sender.
    servidor.respostaRcpt(550);
    r = TClienteSMTP::Envia(conta(servidor.porta(), TModoTLS::Nenhum), mensagemSimples());
    EXPECT_EQ(r.etapa, TResultadoSMTP::Envio);
    EXPECT_FALSE(r.remetenteRecusado);
}

// A send can be cancelled from another thread while the server keeps silent.
TEST(SMTP, EnvioCanceladoTerminaLogo) {
    ServidorSMTPMudo mudo;
    TContaSMTP c = conta(mudo.porta(), TModoTLS::Nenhum);
    // Both limits are a full minute, so a return within the 5 seconds checked below can only come
    // from the cancellation.
    c.tempoConexaoMs = 60000;
    c.tempoLeituraMs = 60000;
    // Envia gets a pointer to this flag and has to watch it while it waits, so the flag must
    // outlive both the call and the thread that sets it.
    std::atomic<bool> cancelar{false};
    std::thread quem([&cancelar] {
        // The delay gives the send time to connect and wait for the greeting, so the flag turns
        // true in the middle of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancelar = true;
    });
    QElapsedTimer relogio;
    relogio.start();
    const TResultadoSMTP r = TClienteSMTP::Envia(c, mensagemSimples(), &cancelar);
    quem.join();
    EXPECT_LT(relogio.elapsed(), 5000);
    // Cancelling has a step of its own, which lets a caller tell it from a failed connection or
    // send.
    EXPECT_EQ(r.etapa, TResultadoSMTP::Cancelado);
    EXPECT_EQ(r.mensagem, QStringLiteral("O envio do e-mail foi cancelado."));
}

TEST(SMTP, CertificadoNaoConfiavelTemMotivoEmPortugues) {
    CertificadoTeste certificado, outro;
    // The store again holds a certificate other than the server's. The message must blame the
    // certificate, not the port or the encryption option as in the other TLS failures.
    Certificados confia(outro.arquivo());
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::TLS, &certificado);
    const TResultadoSMTP r = TClienteSMTP::Envia(conta(servidor.porta(), TModoTLS::Implicito), mensagemSimples());
    EXPECT_EQ(r.mensagem, QStringLiteral("O certificado do servidor de e-mail não pôde ser verificado: a conexão segura "
                                         "(TLS) foi recusada."));
}

}  // namespace
