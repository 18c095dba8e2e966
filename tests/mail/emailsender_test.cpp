/*
 * Runs TEmailSender from its settings to the delivered message, with a local SMTP server or a fake
 * mail client recording what arrives. The account comes from ConfigMail.ini and the port from the
 * PARACAD table, and both are read on construction, so a test calls configura before it creates
 * the sender. It then sets the subject, text and attachments, calls Envia and inspects the
 * recorded message and the log. Settings, attachments and logs share the test database's folder,
 * which serves as the program folder.
 */
#include "base/criptografia.h"
#include "base/datas.h"
#include "base/logarquivo.h"
#include "mail/configmail.h"
#include "mail/emailsender.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"
#include "support/bancoteste.h"
#include "support/logsgravados.h"
#include "support/servidorsmtp.h"
#include "support/xdgemailfalso.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// The length is given because the data holds a zero byte, where a plain C string would end. sizeof
// counts the terminator, so 14 - 1 keeps 13 bytes. The space after \xfe also ends the hex escape,
// as the "d" and "a" of "dados" are hex digits themselves.
const QByteArray kZip("PK\x03\x04\x00\xff\xfe dados", sizeof("PK\x03\x04\x00\xff\xfe dados") - 1);

class EmailSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::definePastaPrograma(banco.pasta());
        // The TLS test server is built with this same certificado, so the file named here matches
        // the certificate it presents.
        qputenv("PELVANTORI_CERTIFICADOSSMTP", certificado.arquivo().toLocal8Bit());
    }
    void TearDown() override {
        // Environment variables belong to the whole process, so both are removed here, including
        // the one that a single test sets.
        qunsetenv("PELVANTORI_CERTIFICADOSSMTP");
        qunsetenv("PELVANTORI_SMTPCONTAPADRAO");
        // Comes first among the log and folder steps, while the program folder is still set and
        // the database folder still exists.
        TLogArquivo::aguardaGravacao();
        platform::definePastaPrograma(QString());
    }
    // The port goes to the database and the rest to the file. Old rows are deleted and the file is
    // truncated, so a test can call this several times without keys or ports left over from the
    // previous call. The caller's keys follow the fixed ones inside [Email] and need their own
    // line ends.
    void configura(quint16 porta, const QByteArray& chaves) {
        banco.executa(QStringLiteral("DELETE FROM PARACAD"));
        banco.executa(QStringLiteral("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES (%1)").arg(porta));
        QFile f(QDir(banco.pasta()).filePath(QStringLiteral("ConfigMail.ini")));
        f.open(QIODevice::WriteOnly);
        f.write("[Email]\r\nNomeEmpresa=Padaria S\xe3o Jo\xe3o\r\nDe=padaria@exemplo.com.br\r\n"
                "Servidor_smtp=127.0.0.1\r\n" + chaves);
    }
    QString log() { return logsGravados(banco.pasta()); }
    QString anexo() {
        const QString caminho = QDir(banco.pasta()).filePath(QStringLiteral("XMLS_NF_E.zip"));
        QFile f(caminho);
        f.open(QIODevice::WriteOnly);
        f.write(kZip);
        // The local QFile is closed on return, so the bytes are on disk before the caller attaches
        // the path.
        return caminho;
    }
    BancoTeste banco;
    CertificadoTeste certificado;
};

TEST_F(EmailSenderTest, LeAContaDoConfigMailEDecodificaAsCredenciais) {
    configura(2525, "Usuario=" + TConfigMail::Codifica(QStringLiteral("login")).toLatin1() + "\r\nSenha=" +
                        TConfigMail::Codifica(QStringLiteral("senha")).toLatin1() +
                        "\r\nCriptografia=S\r\nSSL=S\r\nAUTENTICASERVIDORHH=N\r\n");
    TEmailSender s(banco.db());
    EXPECT_EQ(s.conta().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s.conta().porta, 2525);
    EXPECT_EQ(s.conta().usuario, QStringLiteral("login"));
    EXPECT_EQ(s.conta().senha, QStringLiteral("senha"));
    // SSL=S with AUTENTICASERVIDORHH=N means STARTTLS, S with S means TLS from the first byte, and
    // SSL=N means no TLS; the three accounts in this test cover these cases.
    EXPECT_EQ(s.conta().tls, TModoTLS::STARTTLS);

    // With Criptografia=N the values are used as they stand: 099098097 stays the login, though it
    // would decode to "abc".
    configura(25, "Usuario=099098097\r\nSenha=xyz\r\nCriptografia=N\r\nSSL=S\r\nAUTENTICASERVIDORHH=S\r\n");
    TEmailSender claro(banco.db());
    EXPECT_EQ(claro.conta().usuario, QStringLiteral("099098097"));
    EXPECT_EQ(claro.conta().senha, QStringLiteral("xyz"));
    EXPECT_EQ(claro.conta().tls, TModoTLS::Implicito);

    configura(25, "SSL=N\r\n");
    EXPECT_EQ(TEmailSender(banco.db()).conta().tls, TModoTLS::Nenhum);
}

TEST_F(EmailSenderTest, EnviaHtmlComAnexoPorTLSDesdeOInicio) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::TLS, &certificado);
    // The password has a letter outside ASCII, so the login succeeds only if coding, file and
    // decoding all preserve it.
    servidor.esperaLogin(QStringLiteral("padaria@exemplo.com.br"), QStringLiteral("pão"));
    configura(servidor.porta(), "Usuario=" + TConfigMail::Codifica(QStringLiteral("padaria@exemplo.com.br")).toLatin1() +
                                    "\r\nSenha=" + platform::paraWin1252(TConfigMail::Codifica(QStringLiteral("pão"))) +
                                    "\r\nCriptografia=S\r\nSSL=S\r\nAUTENTICASERVIDORHH=S\r\n");
    TEmailSender s(banco.db());
    s.setAssunto(QStringLiteral("Notas Fiscais Eletrônicas"));
    s.setMensagem(QStringLiteral("Segue anexo as notas fiscais eletrônicas."));
    const QString zip = anexo();
    s.AdicionaAnexo({zip});
    ASSERT_TRUE(s.Envia(QStringLiteral("contador@exemplo.com.br"), false)) << log().toStdString();
    const auto recebidas = servidor.mensagens();
    // Stops the test here if nothing arrived, since recebidas[0] below needs an element.
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_TRUE(recebidas[0].emTLS);
    const mimeteste::Parte m = mimeteste::Mensagem(recebidas[0].dados);
    // The display name is supplied by the sender, not by this test. In these headers a character
    // outside ASCII is written as = and its ISO-8859-1 byte, so "á" is =E1 and "ô" is =F4, and a
    // space becomes an underscore.
    EXPECT_EQ(m.cabecalho("To"), QByteArray("=?ISO-8859-1?Q?Destinat=E1rio?= <contador@exemplo.com.br>"));
    EXPECT_EQ(m.cabecalho("Subject"), QByteArray("=?ISO-8859-1?Q?Notas_Fiscais_Eletr=F4nicas?="));
    const auto partes = mimeteste::Partes(recebidas[0].dados);
    ASSERT_EQ(partes.size(), 2u);
    EXPECT_EQ(partes[0].cabecalho("Content-Type"), QByteArray("text/html; charset=\"ISO-8859-1\""));
    EXPECT_EQ(partes[1].cabecalho("Content-Type"), QByteArray("application/octet-stream; name=\"XMLS_NF_E.zip\""));
    // Decoding must give back the 13 original bytes, the zero and the bytes above 0x7f included.
    EXPECT_EQ(QByteArray::fromBase64(partes[1].corpo), kZip);
    EXPECT_FALSE(log().contains(QStringLiteral("pão")));
}

TEST_F(EmailSenderTest, AnexoAusenteVaiSemAnexoERegistraNoLog) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    configura(servidor.porta(), "Autenticado=N\r\nUsuario=\r\nSenha=\r\nCriptografia=N\r\nSSL=N\r\n");
    TEmailSender s(banco.db());
    s.setAssunto(QStringLiteral("Teste"));
    s.setMensagem(QStringLiteral("corpo"));
    const QString ausente = QDir(banco.pasta()).filePath(QStringLiteral("nao-existe.zip"));
    // One call names a file that does not exist and the next passes an empty list. Both problems
    // are logged, yet the message still goes out.
    s.AdicionaAnexo({ausente});
    s.AdicionaAnexo({});
    ASSERT_TRUE(s.Envia(QStringLiteral("contador@exemplo.com.br"), false));
    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1u);
    // Partes is empty for a message that is not multipart; its content type then stands in the
    // main header.
    EXPECT_TRUE(mimeteste::Partes(recebidas[0].dados).empty());
    EXPECT_EQ(mimeteste::Mensagem(recebidas[0].dados).cabecalho("Content-Type"), QByteArray("text/html; charset=\"ISO-8859-1\""));
    const QString linhas = log();
    // The bracketed name is padded to 32 columns: 12 letters and 20 spaces.
    EXPECT_TRUE(linhas.contains(QStringLiteral("INFO : [TEmailSender") + QString(20, QLatin1Char(' ')) +
                                QStringLiteral("] Anexo não encontrado: ") + ausente))
        << linhas.toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Erro ao adicionar anexo: MotivoÇ")));
}

TEST_F(EmailSenderTest, TextoSimplesEmUtf8SemAnexos) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    configura(servidor.porta(), "Usuario=\r\nSenha=\r\nCriptografia=N\r\nSSL=N\r\n");
    TEmailSender s(banco.db());
    s.setMensagem(QStringLiteral("Atenção"));
    // The file exists, but sending as plain text (true below) leaves it out: the message has a
    // single text/plain content type.
    s.AdicionaAnexo({anexo()});
    ASSERT_TRUE(s.Envia(QStringLiteral("contador@exemplo.com.br"), true));
    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1u);
    const mimeteste::Parte m = mimeteste::Mensagem(recebidas[0].dados);
    EXPECT_EQ(m.cabecalho("Content-Type"), QByteArray("text/plain; charset=\"utf-8\""));
    EXPECT_EQ(QString::fromUtf8(mimeteste::DecodificaQP(m.corpo)).trimmed(), QStringLiteral("Atenção"));
}

TEST_F(EmailSenderTest, SemConfigMailNaoEnviaHtml) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    // No configura call comes before this, so there is no ConfigMail.ini. Construction still
    // succeeds with port 0 and an empty host, and Envia returns false instead of raising an error.
    TEmailSender s(banco.db());
    EXPECT_EQ(s.conta().porta, 0);
    EXPECT_TRUE(s.conta().host.isEmpty());
    EXPECT_FALSE(s.Envia(QStringLiteral("contador@exemplo.com.br"), false));
    EXPECT_EQ(servidor.conexoes(), 0);
}

TEST_F(EmailSenderTest, ContaPadraoDosParametros) {
    // The default account takes its host from this variable and its login and password from the
    // two PARADIV rows below, with the password stored through Cifra and a key of 20. Neither
    // PARACAD nor ConfigMail.ini is filled in, so port 465 and implicit TLS do not come from them.
    qputenv("PELVANTORI_SMTPCONTAPADRAO", "127.0.0.1");
    banco.executa(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES "
                                 "('EMAILPADRAOENVIO', 'S', 'envio@veltrax.com.br')"));
    banco.executa(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES "
                                 "('SENHAEMAILPADRAOENVIO', 'S', '%1')")
                      .arg(Cifra(QStringLiteral("segredo"), 20)));
    std::unique_ptr<TEmailSender> s = TEmailSender::CreatePadrao(banco.db());
    EXPECT_EQ(s->conta().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(s->conta().porta, 465);
    EXPECT_EQ(s->conta().usuario, QStringLiteral("envio@veltrax.com.br"));
    EXPECT_EQ(s->conta().senha, QStringLiteral("segredo"));
    EXPECT_EQ(s->conta().tls, TModoTLS::Implicito);
    EXPECT_FALSE(s->Envia(QStringLiteral("contador@exemplo.com.br"), false));  // no HTML with this account
}

TEST_F(EmailSenderTest, ClienteDeEmail) {
    configura(25, "OpcaoEnvio=1\r\n");
    const QString zip = anexo();
    {
        // The block limits the life of the fake client, so the failing one in the next block takes
        // its place.
        XdgEmailFalso xdg;
        TEmailSender s(banco.db());
        s.setAssunto(QStringLiteral("Assunto"));
        s.setMensagem(QStringLiteral("Corpo"));
        s.AdicionaAnexo({zip});
        EXPECT_TRUE(s.Envia(QStringLiteral("contador@exemplo.com.br"), false));
        // The comparison covers the order too: options with their values first, the recipient
        // last, and each value as an argument of its own.
        EXPECT_EQ(xdg.argumentos(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                                 QStringLiteral("Assunto"), QStringLiteral("--body"), QStringLiteral("Corpo"),
                                                 QStringLiteral("--attach"), zip,
                                                 QStringLiteral("contador@exemplo.com.br")}));
    }
    {
        XdgEmailFalso recusa(1);
        TEmailSender s(banco.db());
        EXPECT_FALSE(s.Envia(QStringLiteral("contador@exemplo.com.br"), false));
        EXPECT_TRUE(log().contains(QStringLiteral("Erro ao enviar e-mail. Motivo:Email não foi enviado!")));
    }
    // The value 2 is read without an error, but Envia returns false for it; a value that is no
    // number already fails in the constructor.
    configura(25, "OpcaoEnvio=2\r\n");
    EXPECT_FALSE(TEmailSender(banco.db()).Envia(QStringLiteral("contador@exemplo.com.br"), false));
    configura(25, "OpcaoEnvio=x\r\n");
    EXPECT_THROW(TEmailSender{banco.db()}, ErroConversao);
}

}  // namespace
