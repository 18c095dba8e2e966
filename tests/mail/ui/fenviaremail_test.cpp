/*
 * Drives the e-mail settings and sending window through its own widgets, found by object name, and
 * checks the ConfigMail.ini it leaves, the messages it raises and the mails a local SMTP server
 * receives. The fixture points the program folder at the test database's folder, so window and
 * test meet on the same settings file. An account has to be written before the window is built,
 * because the constructor loads it. Sending tests also start their server first, since its port
 * goes into the database the window reads.
 */
#include "base/erro.h"
#include "mail/configmail.h"
#include "mail/ui/fenviaremail.h"
#include "platform/pastaprograma.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"
#include "support/servidorsmtp.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace
// beside QString; inside the unnamed namespace below it would not be found.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

class FEnviarEmailTest : public ::testing::Test {
protected:
    // Both settings belong to the whole process, not to the fixture, which is why TearDown has to
    // undo each of them before another test runs.
    void SetUp() override {
        platform::definePastaPrograma(banco.pasta());
        qputenv("PELVANTORI_CERTIFICADOSSMTP", certificado.arquivo().toLocal8Bit());
    }
    // Runs before the fixture's members are destroyed, so the program folder stops pointing at the
    // database's folder while that object still exists.
    void TearDown() override {
        qunsetenv("PELVANTORI_CERTIFICADOSSMTP");
        platform::definePastaPrograma(QString());
    }
    QString arquivoConfig() const { return QDir(banco.pasta()).filePath(QStringLiteral("ConfigMail.ini")); }
    // WriteOnly truncates, so the bytes replace the whole file, and without the Text flag the \r\n
    // line ends are stored as given. The QFile destructor closes the file, so the content is on
    // disk when this returns.
    void escreveConfig(const QByteArray& bytes) {
        QFile f(arquivoConfig());
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    // Returns the raw bytes rather than parsed values, so a test can search the file for a
    // password in clear text.
    QByteArray leConfig() const {
        QFile f(arquivoConfig());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The port goes into the PARACAD table and the rest of the account into the ini file. For
    // example, (25, "S", "N") stores port 25, SSL=S and AUTENTICASERVIDORHH=N.
    void contaCompleta(quint16 porta, const QByteArray& ssl, const QByteArray& provedor) {
        // Clears the table first so that the row inserted next is the only one a reader can find.
        banco.executa(QStringLiteral("DELETE FROM PARACAD"));
        banco.executa(QStringLiteral("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES (%1)").arg(porta));
        // Criptografia=S has to go together with the coded Usuario and Senha: it tells the reader
        // that both need decoding.
        escreveConfig("[Email]\r\nOpcaoEnvio=0\r\nNomeEmpresa=Padaria\r\nDe=padaria@exemplo.com.br\r\n"
                      "Servidor_smtp=127.0.0.1\r\nAutenticado=S\r\nCriptografia=S\r\nUsuario=" +
                      TConfigMail::Codifica(QStringLiteral("padaria")).toLatin1() + "\r\nSenha=" +
                      TConfigMail::Codifica(QStringLiteral("segredo")).toLatin1() + "\r\nSSL=" + ssl +
                      "\r\nAUTENTICASERVIDORHH=" + provedor + "\r\n");
    }
    template <class T>
    T* w(TfEnviarEmail& f, const char* nome) {
        // findChild searches all descendants and matches type as well as name, so a wrong T also
        // gives null. ASSERT cannot be used in a function that returns a value; the failure is
        // therefore recorded with the widget's name and null is returned.
        T* x = f.findChild<T*>(QLatin1String(nome));
        EXPECT_NE(x, nullptr) << nome;
        return x;
    }

    BancoTeste banco;
    CertificadoTeste certificado;
    GravadorMensagens msgs;
};

TEST_F(FEnviarEmailTest, CarregaAContaComCredenciaisMascaradas) {
    contaCompleta(25, "S", "N");
    TfEnviarEmail f(banco.db());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Formulário de Configuração e Envio de E-mails"));
    EXPECT_EQ(w<QLineEdit>(f, "edtNomeEmpresa")->text(), QStringLiteral("Padaria"));
    EXPECT_EQ(w<QLineEdit>(f, "edtSMTP")->text(), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(w<QCheckBox>(f, "cbxAutenticado")->isChecked());
    EXPECT_TRUE(w<QCheckBox>(f, "chkCriptoSSL")->isChecked());
    EXPECT_FALSE(w<QCheckBox>(f, "chkAutenticaServidorhh")->isChecked());
    EXPECT_EQ(w<QLabel>(f, "lblDe")->text(), QStringLiteral("Padaria - padaria@exemplo.com.br"));
    // displayText() is what the screen shows and text() the real value, so comparing them proves
    // the masking itself, beyond the echo mode. The real values are checked after the loop.
    for (const char* nome : {"edtUsuario", "edtSenha"}) {
        QLineEdit* e = w<QLineEdit>(f, nome);
        EXPECT_EQ(e->echoMode(), QLineEdit::Password) << nome;
        EXPECT_NE(e->displayText(), e->text()) << nome;
    }
    EXPECT_EQ(w<QLineEdit>(f, "edtUsuario")->text(), QStringLiteral("padaria"));
    EXPECT_EQ(w<QLineEdit>(f, "edtSenha")->text(), QStringLiteral("segredo"));
    EXPECT_TRUE(msgs.registros.empty());
}

TEST_F(FEnviarEmailTest, ArquivoAntigoComSenhaEmClaroERegravadoNaCriacao) {
    escreveConfig("[Email]\r\nNomeEmpresa=Padaria\r\nDe=padaria@exemplo.com.br\r\nServidor_smtp=smtp.exemplo.com\r\n"
                  "Autenticado=S\r\nCriptografia=N\r\nUsuario=padaria\r\nSenha=segredo\r\n");
    TfEnviarEmail f(banco.db());
    // Read straight after construction, with no button clicked, so the rewrite has to come from
    // the constructor.
    const QByteArray gravado = leConfig();
    EXPECT_FALSE(gravado.contains("segredo"));
    EXPECT_TRUE(gravado.contains("Criptografia=S"));
    // The rewrite changes only how the password is stored; the field still holds it decoded.
    EXPECT_EQ(w<QLineEdit>(f, "edtSenha")->text(), QStringLiteral("segredo"));
}

TEST_F(FEnviarEmailTest, SalvarComTudoEmBrancoApagaOArquivo) {
    contaCompleta(25, "N", "N");
    TfEnviarEmail f(banco.db());
    // With each field cleared, the save takes the path that deletes the file instead of
    // validating, and its message differs from that of a normal save.
    w<QPushButton>(f, "btLimpar")->click();
    w<QPushButton>(f, "btOk")->click();
    EXPECT_FALSE(QFile::exists(arquivoConfig()));
    EXPECT_EQ(msgs.textos(), QStringList{QStringLiteral("Configurações salvas com sucesso.")});
}

TEST_F(FEnviarEmailTest, SalvarValidaEGravaCodificado) {
    TfEnviarEmail f(banco.db());
    // The window has to be shown, or the later check that saving closes it would pass without
    // proving anything.
    f.show();
    w<QLineEdit>(f, "edtNomeEmpresa")->setText(QStringLiteral("Loja"));
    w<QLineEdit>(f, "edtDe")->setText(QStringLiteral("loja@@exemplo.com"));
    w<QLineEdit>(f, "edtSMTP")->setText(QStringLiteral("smtp.exemplo.com"));
    w<QPushButton>(f, "btOk")->click();
    ASSERT_EQ(msgs.textos(), QStringList{QStringLiteral("E-mail de envio inválido.")});
    // The message carries the field at fault, and the refused save must not create the file.
    EXPECT_EQ(msgs.registros[0].controle, w<QLineEdit>(f, "edtDe"));
    EXPECT_FALSE(QFile::exists(arquivoConfig()));

    // A Yahoo address brings a notice but does not stop the save. The spaces around the user name
    // are there to be trimmed.
    w<QLineEdit>(f, "edtDe")->setText(QStringLiteral("loja@yahoo.com.br"));
    w<QLineEdit>(f, "edtUsuario")->setText(QStringLiteral(" loja "));
    w<QLineEdit>(f, "edtSenha")->setText(QStringLiteral("s3gr3do"));
    w<QPushButton>(f, "btOk")->click();
    // One message from the refused save, then the notice and the confirmation: 1 + 2 = 3. ASSERT
    // stops the test here because indexes 1 and 2 are read next.
    ASSERT_EQ(msgs.registros.size(), 3u);
    EXPECT_TRUE(msgs.textos()[1].startsWith(QStringLiteral("O Yahoo não oferece mais")));
    EXPECT_EQ(msgs.textos()[2], QStringLiteral("As configurações foram salvas com sucesso.\rO formulário irá ser "
                                               "fechado para que as informações sejam gravadas."));
    EXPECT_FALSE(f.isVisible());
    const TConfigMail c = TConfigMail::Le();
    EXPECT_EQ(c.Criptografia, QStringLiteral("S"));
    EXPECT_EQ(TConfigMail::Decodifica(c.Usuario), QStringLiteral("loja"));
    EXPECT_EQ(TConfigMail::Decodifica(c.Senha), QStringLiteral("s3gr3do"));
    EXPECT_FALSE(leConfig().contains("s3gr3do"));
}

TEST_F(FEnviarEmailTest, EnterNoDestinatarioConfereALista) {
    // The account has to be saved first, because the sending page, index 1, turns back without
    // one.
    contaCompleta(25, "N", "N");
    TfEnviarEmail f(banco.db());
    f.show();
    QLineEdit* para = w<QLineEdit>(f, "edtPara");
    f.findChild<QTabWidget*>(QStringLiteral("tbsMain"))->setCurrentIndex(1);
    para->setFocus();
    // The second address has no dot in its domain, and one bad address is enough to refuse the
    // whole list.
    para->setText(QStringLiteral("ana@exemplo.com, bia@exemplo"));
    QTest::keyClick(para, Qt::Key_Return);
    ASSERT_EQ(msgs.textos(), QStringList{QStringLiteral("E-mail de destino inválido.")});
    EXPECT_EQ(msgs.registros[0].controle, para);
    para->setText(QStringLiteral("ana@exemplo.com, bia@exemplo.com.br"));
    QTest::keyClick(para, Qt::Key_Return);
    // The count stays at 1, so the corrected list raised no new message.
    EXPECT_EQ(msgs.registros.size(), 1u);
}

TEST_F(FEnviarEmailTest, OpcaoDoClienteDeEmailDesligaOSMTP) {
    // SSL and the provider option both start as S, so that choosing the mail client has something
    // to switch off.
    contaCompleta(25, "S", "S");
    TfEnviarEmail f(banco.db());
    w<QRadioButton>(f, "rbClienteEmail")->click();
    EXPECT_FALSE(w<QLineEdit>(f, "edtSMTP")->isEnabled());
    EXPECT_TRUE(w<QLineEdit>(f, "edtSMTP")->text().isEmpty());
    EXPECT_FALSE(w<QCheckBox>(f, "cbxAutenticado")->isChecked());
    EXPECT_FALSE(w<QCheckBox>(f, "chkCriptoSSL")->isChecked());
    EXPECT_FALSE(w<QCheckBox>(f, "chkAutenticaServidorhh")->isEnabled());
    EXPECT_TRUE(w<QLineEdit>(f, "edtSenha")->text().isEmpty());
    // Going back does not restore the earlier state: authentication returns checked, while SSL
    // stays unchecked until chosen again.
    w<QRadioButton>(f, "rbComponenteNativo")->click();
    EXPECT_TRUE(w<QLineEdit>(f, "edtSMTP")->isEnabled());
    EXPECT_TRUE(w<QCheckBox>(f, "cbxAutenticado")->isChecked());
    EXPECT_FALSE(w<QCheckBox>(f, "chkCriptoSSL")->isChecked());
    EXPECT_TRUE(w<QWidget>(f, "pnlAutenticado")->isEnabled());
    // The provider option brings TLS with it.
    w<QCheckBox>(f, "chkAutenticaServidorhh")->setChecked(true);
    EXPECT_TRUE(w<QCheckBox>(f, "chkCriptoSSL")->isChecked());
}

TEST_F(FEnviarEmailTest, PaginaDeEnvioExigeContaSalva) {
    TfEnviarEmail f(banco.db());
    QTabWidget* abas = w<QTabWidget>(f, "tbsMain");
    // The window undoes the page change, so the index reads 0 straight after being set to 1.
    abas->setCurrentIndex(1);
    EXPECT_EQ(abas->currentIndex(), 0);
    EXPECT_EQ(msgs.textos(), QStringList{QStringLiteral("Preencher todas as informações de configuração. ")});
    // Filling in these fields gets past the first check only. The second looks for the saved file,
    // so the page still refuses, with another message.
    w<QLineEdit>(f, "edtNomeEmpresa")->setText(QStringLiteral("Loja"));
    w<QLineEdit>(f, "edtUsuario")->setText(QStringLiteral("loja"));
    w<QLineEdit>(f, "edtSenha")->setText(QStringLiteral("x"));
    abas->setCurrentIndex(1);
    EXPECT_EQ(abas->currentIndex(), 0);
    EXPECT_EQ(msgs.textos().last(),
              QStringLiteral("É necessário antes salvar as configurações para ser gerado o arquivo ConfigMail.ini."));
}

TEST_F(FEnviarEmailTest, TestarEnvioComAnexoPorSTARTTLS) {
    // The server has to exist before the account is written, since its port is known only once it
    // listens.
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::STARTTLS, &certificado);
    servidor.esperaLogin(QStringLiteral("padaria"), QStringLiteral("segredo"));
    contaCompleta(servidor.porta(), "S", "N");
    const QString anexo = QDir(banco.pasta()).filePath(QStringLiteral("Sintegra maio.txt"));
    QFile a(anexo);
    a.open(QIODevice::WriteOnly);
    a.write("10\r\n90\r\n");
    a.close();

    TfEnviarEmail f(banco.db());
    // Supplies the path that a file dialog would otherwise ask a person for, which would block the
    // test.
    f.setEscolheArquivo([anexo] { return anexo; });
    w<QPushButton>(f, "btAnexo")->click();
    EXPECT_EQ(w<QLabel>(f, "lblAnexo")->text(), anexo);
    w<QLineEdit>(f, "edtPara")->setText(QStringLiteral("contador@exemplo.com.br"));
    w<QLineEdit>(f, "edtAssunto")->setText(QStringLiteral("Teste de envio"));
    w<QPlainTextEdit>(f, "mmMensagem")->setPlainText(QStringLiteral("Mensagem de teste com acentuação."));
    w<QPushButton>(f, "btEnviar")->click();
    EXPECT_TRUE(msgs.registros.empty()) << msgs.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w<QLabel>(f, "lblWait")->text(), QStringLiteral("E-mail(s) enviado(s) com sucesso!"));
    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_TRUE(recebidas[0].emTLS);
    const auto partes = mimeteste::Partes(recebidas[0].dados);
    ASSERT_EQ(partes.size(), 3u);
    // The body is compared as single-byte text: \xe7 and \xe3 are the Latin-1 codes of ç and ã.
    // The second escape ends at "o", which is not a hex digit. Part 0 is the text and part 2 the
    // attachment.
    EXPECT_TRUE(mimeteste::DecodificaQP(partes[0].corpo).contains("acentua\xe7\xe3o."));
    EXPECT_EQ(QByteArray::fromBase64(partes[2].corpo), QByteArray("10\r\n90\r\n"));
}

TEST_F(FEnviarEmailTest, FalhaDeConexaoLevantaOuAvisa) {
    quint16 porta = 0;
    {
        // Borrows a free port and gives it up at the end of the block, so that nothing is
        // listening there when the window connects.
        ServidorSMTPTeste livre(ServidorSMTPTeste::Modo::Simples);
        porta = livre.porta();
    }
    contaCompleta(porta, "N", "N");
    TfEnviarEmail f(banco.db());
    w<QLineEdit>(f, "edtPara")->setText(QStringLiteral("contador@exemplo.com.br"));
    w<QLineEdit>(f, "edtAssunto")->setText(QStringLiteral("Teste"));
    // Starts on the sending page so that the return to the settings page after the failure can be
    // seen.
    w<QTabWidget>(f, "tbsMain")->setCurrentIndex(1);
    // With true the failure is thrown as Erro; with false it becomes a message and a false result.
    // The single recorded message below shows that the throwing call raised none.
    EXPECT_THROW(f.Envia(true), Erro);
    EXPECT_EQ(w<QTabWidget>(f, "tbsMain")->currentIndex(), 0);
    EXPECT_TRUE(w<QLabel>(f, "lblWait")->isHidden());
    EXPECT_FALSE(f.Envia(false));
    ASSERT_EQ(msgs.registros.size(), 1u);
    EXPECT_TRUE(msgs.textos()[0].startsWith(
        QStringLiteral("Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo:")));
    EXPECT_FALSE(msgs.textos()[0].contains(QStringLiteral("segredo")));
}

// "Testar Envio" to a server that never answers: the window waits behind a
// small window that can cancel the send; the events go on meanwhile.
TEST_F(FEnviarEmailTest, TestarEnvioSemRespostaPodeSerCancelado) {
    ServidorSMTPMudo mudo;
    contaCompleta(mudo.porta(), "N", "N");
    TfEnviarEmail f(banco.db());
    f.show();
    w<QLineEdit>(f, "edtPara")->setText(QStringLiteral("contador@exemplo.com.br"));
    w<QLineEdit>(f, "edtAssunto")->setText(QStringLiteral("Teste"));
    bool esperaVista = false;
    // Set before the click because click() returns only when the send is over. The timer fires
    // from the events handled during the wait, and the captured flag outlives it.
    QTimer::singleShot(400, [&esperaVista] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("EsperaEnvioEmail") && t->isVisible()) {
                esperaVista = true;
                t->findChild<QPushButton*>()->click();
            }
    });
    QElapsedTimer tempo;
    tempo.start();
    w<QPushButton>(f, "btEnviar")->click();
    // The cancel comes at about 400 ms, so staying under 5000 ms shows that the click ended the
    // wait.
    EXPECT_LT(tempo.elapsed(), 5000);
    EXPECT_TRUE(esperaVista);
    EXPECT_EQ(msgs.textos(), QStringList{QStringLiteral("O envio do e-mail foi cancelado.")});
    EXPECT_TRUE(w<QLabel>(f, "lblWait")->isHidden());
}

}  // namespace
