/*
 * Tests TEnviarEmail from the address check and the conversion of HTML to text up to complete
 * sends. The static helpers need no fixture; the settings and mail client tests use a temporary
 * program folder, and the SMTP tests add a database for the port and a test certificate. Messages
 * go to a local server or a fake mail client, and the notices for the user are recorded by
 * AvisosGravados. The first argument of Envia decides how a failed connection or mail client is
 * reported: false gives an alert and a false result, true raises Erro.
 */
#include "base/erro.h"
#include "base/globais.h"
#include "mail/configmail.h"
#include "mail/enviaremail.h"
#include "platform/pastaprograma.h"
#include "support/bancoteste.h"
#include "support/servidorsmtp.h"
#include "support/xdgemailfalso.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lives in the global namespace, where GoogleTest finds it through QString, so that failed
// comparisons print the text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Stands in for the window and records what the user would have been shown. Alerta appends to
// alertas and campos together, so the same index in both belongs to one alert. The lists grow over
// several sends, which is why tests that reuse one object look at the last entry.
struct AvisosGravados : IAvisosEmail {
    void Alerta(const QString& mensagem, TCampoEmail campo) override {
        alertas << mensagem;
        campos.push_back(campo);
    }
    void Aguarde(const QString& texto) override { aguarde << texto; }
    void Enviado(const QString& texto) override { enviado = texto; }
    void MostraConfiguracao() override { ++configuracao; }
    QStringList alertas;
    std::vector<TCampoEmail> campos;
    QStringList aguarde;
    QString enviado;
    int configuracao = 0;
};

// ---- Address check ------------------------------------------------------------------------------------

TEST(ValidaEmail, TabelaDeEnderecos) {
    // The empty address counts as valid, so this check does not replace the one for a blank
    // recipient, which Envia makes itself. The strings are UTF-8 bytes, hence the two escapes for
    // one accented letter.
    const struct {
        const char* endereco;
        bool valido;
    } casos[] = {
        {"", true},
        {"ana@exemplo.com", true},
        {"Ana.Souza@Exemplo.com.br", true},
        {"a@b.co", true},
        {"ana_souza-1@exemplo.org", true},
        {"anaexemplo.com", false},             // no "@"
        {"ana@exemplo", false},                // no "."
        {"@exemplo.com", false},               // "@" first
        {"ana.@exemplo.com", false},           // first "." right before "@"
        {"ana@.exemplo.com", false},           // first "." right after "@"
        {"ana..souza@exemplo.com", false},     // two dots
        {"ana@ex@emplo.com", false},           // two "@"
        {"-ana@exemplo.com", false},           // begins with "-"
        {"_ana@exemplo.com", false},
        {"ana@exemplo.com.", false},           // ends with "."
        {"ana#1@exemplo.com", false},          // "#"
        {"ana@exempl\xc3\xa7o.com", false},    // "ç"
        {"jo\xc3\xa3o@exemplo.com", true},     // "ã" is not in the list
        {"ana@com.br", false},                 // "com" right after "@" and no ".com"
        {"ana@-exemplo.com", false},           // "-" right after "@"
        {"ana-@exemplo.com", false},           // "-" right before "@"
        {"ana@exemplo.com, bia@exemplo.com", false},  // one address only
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed address tells which row
    // failed.
    for (const auto& c : casos)
        EXPECT_EQ(TEnviarEmail::ValidaEmail(QString::fromUtf8(c.endereco)), c.valido) << c.endereco;
}

// With true the text is split at commas and a space after the comma is accepted. An empty string
// passes as a whole, but an empty entry inside a list does not, as with a leading comma or two in
// a row. A semicolon does not separate, so the last case stays one address with two "@".
TEST(ValidaEmail, ListaDeDestinatariosSeparadaPorVirgula) {
    EXPECT_TRUE(TEnviarEmail::ValidaEmail(QStringLiteral("ana@exemplo.com, bia@exemplo.com.br"), true));
    EXPECT_TRUE(TEnviarEmail::ValidaEmail(QStringLiteral("ana@exemplo.com"), true));
    EXPECT_TRUE(TEnviarEmail::ValidaEmail(QString(), true));
    EXPECT_FALSE(TEnviarEmail::ValidaEmail(QStringLiteral("ana@exemplo.com, bia@exemplo"), true));
    EXPECT_FALSE(TEnviarEmail::ValidaEmail(QStringLiteral(",ana@exemplo.com"), true));
    EXPECT_FALSE(TEnviarEmail::ValidaEmail(QStringLiteral("ana@exemplo.com,,bia@exemplo.com"), true));
    EXPECT_FALSE(TEnviarEmail::ValidaEmail(QStringLiteral("ana@exemplo.com; bia@exemplo.com"), true));
}

// ---- Message text for the mail client ------------------------------------------------------------

TEST(TextoMensagem, TextoSimplesEQuebrasHtml) {
    EXPECT_EQ(TEnviarEmail::TextoMensagem(QStringLiteral("Segue anexo.")), QStringLiteral("Segue anexo."));
    // A <br> becomes \r and &nbsp; becomes \n, in either case of letters, so the pair <BR>&NBSP;
    // ends up as \r\n while a lone <br> leaves just \r.
    EXPECT_EQ(TEnviarEmail::TextoMensagem(QStringLiteral("Linha 1<br>Linha 2<BR>&NBSP;fim")),
              QStringLiteral("Linha 1\rLinha 2\r\nfim"));
}

TEST(TextoMensagem, HtmlComTabelaRemoveSoMarcasInteiras) {
    // The words CENTRO, Estrada, Trilha and TRabalho contain the letters "tr". Removing tag names
    // without their angle brackets would damage them, so the checks below require these sentences
    // unchanged.
    const QString html = QStringLiteral(
        "<HTML><head><title>Aviso</title><style>td {color: red}</style></head><body bgcolor=\"white\">\r\n"
        "<P>Central do CENTRO, Estrada da Trilha</P>\r\n"
        "<table>\r\n"
        "<tr><th>Nome</th>\r\n"
        "<th>Bairro</th></tr>\r\n"
        "<tr><td>Ana</td>\r\n"
        "<td>Centro</td></tr>\r\n"
        "</table>\r\n"
        "<p>Obrigado, TRabalho bem feito.</p></body></HTML>");
    const QString texto = TEnviarEmail::TextoMensagem(html);
    EXPECT_TRUE(texto.contains(QStringLiteral("Central do CENTRO, Estrada da Trilha"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Obrigado, TRabalho bem feito."))) << texto.toStdString();
    // A cell is followed by " | ", the last one in a row too, and cells on separate source lines
    // are joined into one row.
    EXPECT_TRUE(texto.contains(QStringLiteral("Nome | Bairro | "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Ana | Centro | "))) << texto.toStdString();
    // The title's text stays, while the style block goes together with its content, as "color:
    // red" in the list below shows.
    EXPECT_TRUE(texto.contains(QStringLiteral("Aviso")));
    for (const char* marca : {"<HTML>", "<head>", "<title>", "<body", "<table>", "<tr>", "</tr>", "<style>", "color: red"})
        EXPECT_FALSE(texto.contains(QLatin1String(marca), Qt::CaseInsensitive)) << marca;
}

TEST(TextoMensagem, HtmlSemEstiloNemTabelaGuardaOTexto) {
    // With no table or style to convert, the result must equal the bare text, with no line breaks
    // or separators added.
    EXPECT_EQ(TEnviarEmail::TextoMensagem(QStringLiteral("<HTML><body>Bom dia, Betr\u00e1s.</body></HTML>")),
              QStringLiteral("Bom dia, Betr\u00e1s."));
}

TEST(TabelaParaTexto, LinhasDaTabela) {
    // A </tr> on its own line ends the row, but one that follows a cell on the same line stays in
    // the text. TextoMensagem has to remove that remainder, since its own test above allows no
    // </tr> in the result.
    EXPECT_EQ(TEnviarEmail::TabelaParaTexto(QStringLiteral("<tr>\n<td>A</td>\n<td>B</td>\n</tr>\n<tr>\nx</td></tr>")),
              QStringLiteral("A | B | \r\n\r\n x | </tr>\r\n"));
}

// ---- Settings --------------------------------------------------------------------------------------------

class PastaPrograma : public ::testing::Test {
protected:
    void SetUp() override { platform::definePastaPrograma(dir.path()); }
    void TearDown() override {
        platform::definePastaPrograma(QString());
        // The logged-in company code is global, so a test that sets it would otherwise change how
        // later TEnviarEmail objects start.
        CodEmpresaLogada.limpa();
    }
    // Replaces the whole file, so a test states the complete settings it starts from.
    void escreveConfig(const QByteArray& bytes) {
        QFile f(dir.filePath(QStringLiteral("ConfigMail.ini")));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QByteArray leConfig() {
        QFile f(dir.filePath(QStringLiteral("ConfigMail.ini")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    QTemporaryDir dir;
};

using EnviarEmailConfiguracao = PastaPrograma;

TEST_F(EnviarEmailConfiguracao, CredenciaisEmClaroSaoRegravadasCodificadas) {
    // Criptografia=N marks the login and password as plain text. Loading them keeps the plain
    // values in the object but rewrites the file with the coded ones and Criptografia=S.
    escreveConfig("[Email]\r\nNomeEmpresa=Loja\r\nDe=loja@exemplo.com\r\nServidor_smtp=smtp.exemplo.com\r\n"
                  "Autenticado=S\r\nCriptografia=N\r\nUsuario=loja\r\nSenha=segredo\r\n");
    TEnviarEmail email;
    ASSERT_TRUE(email.CarregaConfiguracao());
    EXPECT_EQ(email.Usuario, QStringLiteral("loja"));
    EXPECT_EQ(email.Senha, QStringLiteral("segredo"));
    const QByteArray gravado = leConfig();
    EXPECT_FALSE(gravado.contains("segredo"));
    EXPECT_TRUE(gravado.contains("Criptografia=S"));
    EXPECT_TRUE(gravado.contains("Senha=" + TConfigMail::Codifica(QStringLiteral("segredo")).toLatin1()));

    // A second object reads the rewritten file. It would show a wrong password if the values had
    // been coded twice or the flag had not changed with them.
    TEnviarEmail outra;
    ASSERT_TRUE(outra.CarregaConfiguracao());
    EXPECT_EQ(outra.Senha, QStringLiteral("segredo"));
    EXPECT_EQ(outra.Usuario, QStringLiteral("loja"));
}

TEST_F(EnviarEmailConfiguracao, SemArquivoNadaMuda) {
    TEnviarEmail email;
    // A value set beforehand shows that a failed load leaves the fields alone instead of filling
    // in defaults.
    email.NomeEmpresa = QStringLiteral("x");
    EXPECT_FALSE(email.CarregaConfiguracao());
    EXPECT_EQ(email.NomeEmpresa, QStringLiteral("x"));
}

TEST_F(EnviarEmailConfiguracao, SetCredenciaisIgnoraValoresCurtos) {
    TEnviarEmail email;
    email.Usuario = QStringLiteral("antes");
    // "ab" is shorter than one three-digit code, so the login keeps its earlier value. The two
    // values are treated separately: 097118111110 is still decoded to "nova".
    email.setCredenciais(QStringLiteral("ab"), TConfigMail::Codifica(QStringLiteral("nova")));
    EXPECT_EQ(email.Usuario, QStringLiteral("antes"));
    EXPECT_EQ(email.Senha, QStringLiteral("nova"));
}

TEST_F(EnviarEmailConfiguracao, ValidaConfiguracaoPrimeiraFalhaVence) {
    TEnviarEmail email;
    email.NomeEmpresa = QStringLiteral("Loja");
    email.De = QStringLiteral("loja@exemplo.com");
    // Three characters are too few for a server name. The login is blank as well, so two checks
    // would fail, and the server must be the one reported.
    email.SMTP = QStringLiteral("smt");
    auto f = email.ValidaConfiguracao();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->mensagem, QStringLiteral("Servidor SMTP Inválido. É necessário um para enviar e-mails."));
    EXPECT_EQ(f->campo, TCampoEmail::SMTP);
    email.SMTP = QStringLiteral("smtp.exemplo.com");
    // Once the server is valid, the next failure in the order appears: the blank login.
    f = email.ValidaConfiguracao();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->mensagem, QStringLiteral("Usuário não pode ficar em branco."));
    email.OpcaoEnvio = 1;  // the mail client needs no server
    EXPECT_FALSE(email.ValidaConfiguracao());
}

// ---- Sending by SMTP --------------------------------------------------------------------------------------

class EnviarEmailSMTP : public PastaPrograma {
protected:
    void SetUp() override {
        // The base class sets the program folder first, and TearDown undoes the steps in reverse
        // order.
        PastaPrograma::SetUp();
        qputenv("PELVANTORI_CERTIFICADOSSMTP", certificado.arquivo().toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("PELVANTORI_CERTIFICADOSSMTP");
        PastaPrograma::TearDown();
    }
    // A message as the fiscal alert fills it, without a window.
    void preenche(TEnviarEmail& email, quint16 porta, bool tls, bool provedor) {
        // Leaves one row, so the port is that of the server the calling test has just started,
        // also when a test fills several messages in a loop.
        banco.executa(QStringLiteral("DELETE FROM PARACAD"));
        banco.executa(QStringLiteral("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES (%1)").arg(porta));
        email.NomeEmpresa = QStringLiteral("Padaria São João");
        email.De = QStringLiteral("padaria@exemplo.com.br");
        // The spaces around the host are deliberate: the connection has to work with the trimmed
        // value.
        email.SMTP = QStringLiteral(" 127.0.0.1 ");
        email.Autenticado = true;
        // setCredenciais expects coded values; the object then holds the plain login and password.
        email.setCredenciais(TConfigMail::Codifica(QStringLiteral("padaria@exemplo.com.br")),
                             TConfigMail::Codifica(QStringLiteral("pão123")));
        email.CriptoSSL = tls;
        email.AutenticaServidorhh = provedor;
        email.OpcaoEnvio = 0;
        email.Para = QStringLiteral("contador@exemplo.com.br");
        email.Assunto = QStringLiteral("Arquivo Sintegra de 05/2024 - Padaria");
        email.Mensagem = QStringLiteral("Segue anexo o arquivo Sintegra gerado em 10/06/2024. Atenção.");
        const QString arquivo = dir.filePath(QStringLiteral("SINTEGRA 05-2024.txt"));
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write("10teste\r\n");
        // The attachment's name contains a space. Its QFile closes when this method returns, so
        // the content is complete before Envia reads it.
        email.Anexo = arquivo;
    }
    CertificadoTeste certificado;
    BancoTeste banco;
};

TEST_F(EnviarEmailSMTP, MensagemComAnexoNosTresModos) {
    // Without tls the connection stays plain even though provedor is true. With tls, provedor
    // chooses between STARTTLS (false) and TLS from the start (true). The last field is what the
    // server must have seen.
    const struct {
        ServidorSMTPTeste::Modo servidor;
        bool tls, provedor, emTLS;
    } casos[] = {{ServidorSMTPTeste::Modo::Simples, false, true, false},
                 {ServidorSMTPTeste::Modo::STARTTLS, true, false, true},
                 {ServidorSMTPTeste::Modo::TLS, true, true, true}};
    for (const auto& c : casos) {
        // A new server per row gives it a port of its own and an empty message list, so the count
        // of 1 below holds for this row alone.
        ServidorSMTPTeste servidor(c.servidor, &certificado);
        servidor.esperaLogin(QStringLiteral("padaria@exemplo.com.br"), QStringLiteral("pão123"));
        TEnviarEmail email(banco.db());
        preenche(email, servidor.porta(), c.tls, c.provedor);
        AvisosGravados avisos;
        ASSERT_TRUE(email.Envia(false, &avisos)) << avisos.alertas.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(avisos.enviado, QStringLiteral("E-mail(s) enviado(s) com sucesso!"));
        // value(0) gives an empty string if no notice was recorded, where an index would be out of
        // range.
        EXPECT_EQ(avisos.aguarde.value(0), QStringLiteral("Aguarde... enviando e-mail"));
        const auto recebidas = servidor.mensagens();
        ASSERT_EQ(recebidas.size(), 1u);
        EXPECT_EQ(recebidas[0].emTLS, c.emTLS);
        const auto partes = mimeteste::Partes(recebidas[0].dados);
        // The body goes out twice, as HTML and as plain text, followed by the attachment.
        ASSERT_EQ(partes.size(), 3u);
        EXPECT_EQ(partes[0].cabecalho("Content-Type"), QByteArray("text/html; charset=\"ISO-8859-1\""));
        // The decoded body is ISO-8859-1, where "ç" is the byte e7 and "ã" is e3.
        EXPECT_TRUE(mimeteste::DecodificaQP(partes[0].corpo).contains("Aten\xe7\xe3o."));
        EXPECT_EQ(partes[1].cabecalho("Content-Type"), QByteArray("text/plain; charset=\"ISO-8859-1\""));
        EXPECT_EQ(partes[2].cabecalho("Content-Type"),
                  QByteArray("application/octet-stream; name=\"SINTEGRA 05-2024.txt\""));
        EXPECT_EQ(QByteArray::fromBase64(partes[2].corpo), QByteArray("10teste\r\n"));
        EXPECT_EQ(mimeteste::Mensagem(recebidas[0].dados).cabecalho("From"),
                  QByteArray("=?ISO-8859-1?Q?Padaria_S=E3o_Jo=E3o?= <padaria@exemplo.com.br>"));
    }
}

TEST_F(EnviarEmailSMTP, FilialComNotaEletronicaMandaOsAnexosDaLista) {
    // The company code and its PARANFE row must exist before the object is built, because
    // UtilizaNFe is already expected to be true right after construction.
    CodEmpresaLogada.set(QStringLiteral("001"));
    banco.executa(QStringLiteral("INSERT INTO PARANFE (CODEMPRESA, TIPOAMBIENTE) VALUES ('001', 1)"));
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    TEnviarEmail email(banco.db());
    EXPECT_TRUE(email.UtilizaNFe);
    preenche(email, servidor.porta(), false, false);
    const QString outro = dir.filePath(QStringLiteral("nota.xml"));
    QFile f(outro);
    f.open(QIODevice::WriteOnly);
    f.write("<nfe/>");
    // This QFile is still alive while Envia runs, so without the explicit close the buffered bytes
    // might not be on disk yet.
    f.close();
    // The list repeats the single attachment. The message below has four parts, two bodies and two
    // files, so Anexo is not sent a second time beside the list.
    email.Anexos << email.Anexo << outro;
    email.Para = QStringLiteral("ana@yahoo.com.br, bia@exemplo.com.br");
    ASSERT_TRUE(email.Envia(false));
    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1u);
    // Both recipients receive one and the same message; the list is split at the comma and the
    // space is dropped.
    EXPECT_EQ(recebidas[0].para, (QStringList{QStringLiteral("ana@yahoo.com.br"), QStringLiteral("bia@exemplo.com.br")}));
    const auto partes = mimeteste::Partes(recebidas[0].dados);
    ASSERT_EQ(partes.size(), 4u);
    // A recipient at the special domain gets the body twice as HTML.
    EXPECT_EQ(partes[1].cabecalho("Content-Type"), QByteArray("text/html; charset=\"ISO-8859-1\""));
    EXPECT_EQ(QByteArray::fromBase64(partes[3].corpo), QByteArray("<nfe/>"));
}

TEST_F(EnviarEmailSMTP, SemDestinatarioOuAssuntoSoAvisa) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    TEnviarEmail email(banco.db());
    preenche(email, servidor.porta(), false, false);
    // A recipient made of spaces counts as blank.
    email.Para = QStringLiteral("  ");
    AvisosGravados avisos;
    // Even with true a missing field is reported by an alert and a false result, not by an
    // exception.
    EXPECT_FALSE(email.Envia(true, &avisos));
    EXPECT_EQ(avisos.alertas, QStringList{QStringLiteral("E-mail de destino não pode ficar em branco.")});
    EXPECT_EQ(avisos.campos, std::vector<TCampoEmail>{TCampoEmail::Para});
    email.Para = QStringLiteral("a@exemplo.com");
    email.Assunto.clear();
    EXPECT_FALSE(email.Envia(false, &avisos));
    EXPECT_EQ(avisos.alertas.last(), QStringLiteral("Assunto não pode ficar em branco."));
    // The server was reachable, so zero connections means that the fields are checked before
    // connecting.
    EXPECT_EQ(servidor.conexoes(), 0);
}

TEST_F(EnviarEmailSMTP, FalhasDeConexaoEEnvio) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    // The server expects another login, so the one from preenche is refused.
    servidor.esperaLogin(QStringLiteral("outro"), QStringLiteral("outra"));
    TEnviarEmail email(banco.db());
    preenche(email, servidor.porta(), false, false);

    // Without TLS the login is part of sending; the sender's address is not
    // blamed for it.
    AvisosGravados avisos;
    EXPECT_FALSE(email.Envia(false, &avisos));
    ASSERT_EQ(avisos.alertas.size(), 1);
    EXPECT_EQ(avisos.alertas[0], QStringLiteral("Não foi possível enviar o e-mail ao destinatário.\r\nMotivo: O servidor "
                                                "de e-mail recusou o usuário ou a senha."));
    EXPECT_FALSE(avisos.alertas[0].contains(QStringLiteral("pão123")));
    // A refused login does not open the settings, unlike the failed connection further down, which
    // raises this count to 1.
    EXPECT_EQ(avisos.configuracao, 0);
    // An empty text as the last notice takes the waiting message away after a failure too.
    EXPECT_EQ(avisos.aguarde.last(), QString());

    // STARTTLS that the server does not offer: a connection failure, raised.
    email.CriptoSSL = true;
    email.AutenticaServidorhh = false;
    // FAIL is reached when Envia returns without raising; otherwise a missing exception would go
    // unnoticed.
    try {
        email.Envia(true, &avisos);
        FAIL() << "não levantou";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(
            QStringLiteral("Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo:")));
    }
    // The settings are shown even though the failure is raised to the caller.
    EXPECT_EQ(avisos.configuracao, 1);
    EXPECT_TRUE(servidor.mensagens().empty());
}

// Only a sender the server refuses sends the user to the sender's address;
// a server that is not there fails the connection, naming why. Connecting
// (the greeting included) may take 15 s, each later answer 60 s.
TEST_F(EnviarEmailSMTP, MotivoDaFalhaSoCulpaORemetenteQuandoOServidorORecusa) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    // Makes the server answer the sender's address with 550, a code that the alert has to repeat.
    servidor.respostaMail(550);
    TEnviarEmail email(banco.db());
    preenche(email, servidor.porta(), false, false);
    EXPECT_EQ(email.Conta().tempoConexaoMs, 15000);
    EXPECT_EQ(email.Conta().tempoLeituraMs, 60000);
    AvisosGravados avisos;
    EXPECT_FALSE(email.Envia(false, &avisos));
    ASSERT_EQ(avisos.alertas.size(), 1);
    EXPECT_EQ(avisos.alertas[0], QStringLiteral("Não foi possível enviar o e-mail ao destinatário.\rVerifique o e-mail do "
                                                "remetente.\r\nMotivo: O servidor de e-mail recusou o remetente "
                                                "(resposta 550)."));

    const quint16 fechada = PortaRecusada();
    // The object was built before this change, yet the alert must name the new port, so the port
    // is read again for the send and not kept from construction.
    banco.executa(QStringLiteral("UPDATE PARACAD SET PORTACOMUNICACAO = %1").arg(fechada));
    EXPECT_FALSE(email.Envia(false, &avisos));
    EXPECT_EQ(avisos.alertas.last(),
              QStringLiteral("Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo: O "
                             "servidor de e-mail \"127.0.0.1\" recusou a conexão na porta %1. Confira o servidor e a "
                             "porta, ou se ele está no ar.").arg(fechada));
}

// ---- Through the mail client --------------------------------------------------------------------------------

TEST_F(PastaPrograma, ClienteDeEmailRecebeArgumentosSemShell) {
    // The fake client records its arguments. No database is passed to TEnviarEmail here, since
    // this way of sending needs no port.
    XdgEmailFalso xdg;
    TEnviarEmail email;
    email.OpcaoEnvio = 1;
    email.NomeEmpresa = QStringLiteral("Loja");
    email.De = QStringLiteral("loja@exemplo.com");
    email.Para = QStringLiteral("ana@exemplo.com, bia@exemplo.com");
    // A shell would run or split parts of this text. Arriving as one unchanged argument, it shows
    // that the client is started directly with an argument list.
    email.Assunto = QStringLiteral("Arquivo; $(rm -rf ~) `x`");
    email.Mensagem = QStringLiteral("Linha 1<br>Linha 2");
    // The outer spaces are trimmed, while the inner space and the semicolon stay part of the path.
    email.Anexo = QStringLiteral(" /tmp/pasta com espaço/arquivo;touch x.txt ");
    ASSERT_TRUE(email.Envia(true));
    // The body arrives as text, with <br> turned into \r, and the two recipients become two
    // separate arguments at the end.
    EXPECT_EQ(xdg.argumentos(),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Arquivo; $(rm -rf ~) `x`"),
                           QStringLiteral("--body"), QStringLiteral("Linha 1\rLinha 2"), QStringLiteral("--attach"),
                           QStringLiteral("/tmp/pasta com espaço/arquivo;touch x.txt"), QStringLiteral("ana@exemplo.com"),
                           QStringLiteral("bia@exemplo.com")}));
    // Envia also moves the trimmed single attachment into Anexos, so the list is changed for the
    // caller.
    EXPECT_EQ(email.Anexos, QStringList{QStringLiteral("/tmp/pasta com espaço/arquivo;touch x.txt")});
}

TEST_F(PastaPrograma, ClienteDeEmailSemAnexoNaoPassaAnexo) {
    XdgEmailFalso xdg;
    TEnviarEmail email;
    email.OpcaoEnvio = 1;
    // No subject, body or attachment is set. The option must be missing altogether, as --attach
    // without a path would take the recipient as its value.
    email.Para = QStringLiteral("ana@exemplo.com");
    ASSERT_TRUE(email.Envia(false));
    EXPECT_FALSE(xdg.argumentos().contains(QStringLiteral("--attach")));
}

TEST_F(PastaPrograma, ClienteDeEmailQueFalhaOuFaltaNaoEnvia) {
    // The first pass has a client that runs and fails with 3, the second has no program at all.
    // The user gets the same message for both.
    for (const bool semPrograma : {false, true}) {
        XdgEmailFalso xdg(3, semPrograma);
        TEnviarEmail email;
        email.OpcaoEnvio = 1;
        email.Para = QStringLiteral("ana@exemplo.com");
        AvisosGravados avisos;
        EXPECT_FALSE(email.Envia(false, &avisos));
        EXPECT_EQ(avisos.alertas, QStringList{QStringLiteral("Email não foi enviado!")});
        try {
            // The same failure is now raised; with false above it was one alert and a false
            // result.
            email.Envia(true, &avisos);
            FAIL() << "não levantou";
        } catch (const Erro& e) {
            EXPECT_EQ(e.mensagem(), QStringLiteral("Email não foi enviado!"));
        }
        // Confirms that the two passes really differ: the client was started in the first and
        // could not be in the second.
        EXPECT_EQ(xdg.chamado(), !semPrograma);
    }
}

}  // namespace
