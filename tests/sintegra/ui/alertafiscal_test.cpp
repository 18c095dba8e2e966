// The monthly fiscal alert and the e-mail of the file to the accountant, on a
// real database, with the program's own connection pointed at it, against the
// loopback SMTP server and a stand-in mail client.

#include "base/erro.h"
#include "base/globais.h"
#include "data/sessao.h"
#include "mail/configmail.h"
#include "sintegra/ui/configalertafiscalcontroller.h"
#include "sintegra/ui/fgerasintegra.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/gravadormensagens.h"
#include "support/servidorsmtp.h"
#include "support/xdgemailfalso.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Drives the fiscal alert through its controller: rows in a test database decide whether a
// reminder appears, whether the mail is offered and what is recorded in LOGALERTAFISCAL. The
// fixture prepares configuration, session and file; a test that mails by SMTP then points PARACAD
// at a server's port and registers a generation. The results are read back from the recorded
// boxes, the received mails and the log table. The ENVIOUEMAIL flag in a month's row links the
// runs: 1 ends the offer for that month, 0 lets the next generation offer it again. Session, login
// globals and environment outlive a test, so TearDown resets them.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Compared whole with the text of the recorded box, so the "\r" and the space before it are part
// of what is expected.
const QString kPergunta =
    QStringLiteral("Deseja enviar neste momento o arquivo de Sintegra gerado, \rpor e-mail para o contador?");
const QString kSucesso = QStringLiteral("E-mail enviado ao contador com sucesso.");
// The "ã" takes two bytes in UTF-8, so a coding or login step that mishandles anything beyond
// ASCII shows up as a refused or altered password.
const QString kSenha = QStringLiteral("pão123");

// The wait shown while a mail is being sent, when it exists.
QWidget* janelaDeEspera() {
    // A window that has been hidden but not destroyed is still in this list, so callers that care
    // about what the user sees also test isVisible().
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("EsperaEnvioEmail")) return w;
    return nullptr;
}

// mes is read as UTF-8 because "Março" has a letter outside ASCII; read as Latin-1 it would never
// match the box.
QString alertaDe(const char* mes) {
    return QStringLiteral("ALERTA DE GERAÇÃO DO ARQUIVO SINTEGRA\r\rO arquivo do Sintegra referente ao mês \"") +
           QString::fromUtf8(mes) +
           QStringLiteral("\" deve ser gerado.\rUtilize a rotina de geração do Sintegra dos módulos Livros, \r"
                          "Sintegra ou Retaguarda ECF para efetuar a geração do arquivo.");
}

// A branch with its accountant, the user ANA logged in, and an active alert
// configuration (start day 10 since January 2024) that mails by SMTP.
class AlertaFiscal : public ::testing::Test {
protected:
    void SetUp() override {
        // ANA is the second user listed for configuration 7, after BIA, so a lookup that looked
        // only at the first row would miss her.
        banco.executa(QStringLiteral(
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, ESTADO, EMAILCONTADOR)"
            " VALUES ('01', 'Loja Centro', '12345678000195', 'SP', 'contador@exemplo.com.br');"
            "INSERT INTO CADUSUA (USUARIO, NOME) VALUES ('ANA', 'Ana');"
            "INSERT INTO USUARIOALERTAFISCAL (ID, ID_CONFIGURAALERTAFISCAL, USUARIO) VALUES (1, 7, 'BIA');"
            "INSERT INTO USUARIOALERTAFISCAL (ID, ID_CONFIGURAALERTAFISCAL, USUARIO) VALUES (2, 7, 'ANA')"));
        // User and password are stored coded, while the servers of the tests below see them in
        // clear. The two-argument arg() fills both places in one pass, so a "%2" that happened to
        // occur in the coded user would not be replaced by the password.
        banco.executa(QStringLiteral(
                          "INSERT INTO CONFIGURAALERTAFISCAL (ID, CODEMPRESA, ATIVO, ALERTASINTEGRA, DIAINICIOALERTA,"
                          " MESANOINICIOALERTA, OPCAOENVIO, NOMEREMETENTE, EMAILORIGEM, SERVIDORSMTP, AUTENTICADO,"
                          " USUARIOEMAIL, SENHAEMAIL, CRIPTOGRAFIASSL) VALUES (7, '01', 1, 1, 10, '01/2024', 0,"
                          " 'Loja Centro', 'loja@exemplo.com.br', '127.0.0.1', 1, '%1', '%2', 0)")
                          .arg(TConfigMail::Codifica(QStringLiteral("loja@exemplo.com.br")),
                               TConfigMail::Codifica(kSenha)));
        // Lives in the process environment, so it would reach later tests if TearDown did not
        // remove it.
        qputenv("PELVANTORI_CERTIFICADOSSMTP", certificado.arquivo().toLocal8Bit());
        TSessao::get().setFilialLogada(QStringLiteral("01"));
        TSessao::get().setUsuarioLogado(QStringLiteral("ANA"));
        // The user is kept twice, in the session and in this global. The reminder follows the
        // global: the login test below changes only this one and the result changes with it.
        UsuarioLogadoLogin.set(QStringLiteral("ANA"));
        CodEmpresaLogada.set(QStringLiteral("01"));
        arquivo = saida.filePath(QStringLiteral("Lerme.TXT"));
        // f is local, so its destructor closes the file and flushes it at the end of SetUp, before
        // a test attaches it.
        QFile f(arquivo);
        f.open(QIODevice::WriteOnly);
        f.write("10arquivo\r\n");
    }
    void TearDown() override {
        qunsetenv("PELVANTORI_CERTIFICADOSSMTP");
        // NINGUEM matches no branch or user inserted here, so a later test that forgets to set its
        // own finds nothing of this one.
        TSessao::get().setFilialLogada(QStringLiteral("NINGUEM"));
        TSessao::get().setUsuarioLogado(QStringLiteral("NINGUEM"));
        UsuarioLogadoLogin.limpa();
        CodEmpresaLogada.limpa();
    }

    // Empties the table first, so a test that uses two servers in turn is left with the port of
    // the last one and not with two rows.
    void porta(quint16 p) {
        banco.executa(QStringLiteral("DELETE FROM PARACAD"));
        banco.executa(QStringLiteral("INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES (%1)").arg(p));
    }
    // Returns the first column of the first row as text. A failed query or an empty result gives
    // "<nenhum>" and a null gives "<nulo>", so neither can pass for an expected "0" or an empty
    // text.
    QString valor(const QString& sql) {
        QSqlQuery q(banco.db());
        if (!q.exec(sql) || !q.next()) return QStringLiteral("<nenhum>");
        return q.value(0).isNull() ? QStringLiteral("<nulo>") : q.value(0).toString();
    }
    // COUNT gives a row even for an empty table, so "0" means no records, while "<nenhum>" would
    // mean that the query itself failed.
    QString logs() { return valor(QStringLiteral("SELECT COUNT(*) FROM LOGALERTAFISCAL")); }
    // Returns only after the question, the sending and the recording are over, so a test can read
    // boxes and table on the next line.
    void registra(const char* mes = "02/2024") {
        TConfigAlertaFiscalController::RegistraGeracao(QStringLiteral("01"), QLatin1String(mes), QStringLiteral("ANA"),
                                                       arquivo);
    }

    // Declared before programa, which is built from it: members are constructed in this order and
    // destroyed in reverse, so the database outlives the connection that points at it.
    BancoTeste banco;
    ConexaoPrograma programa{banco};
    CertificadoTeste certificado;
    // The directory and what is in it are removed with the fixture, so files written by one test
    // are not found by the next.
    QTemporaryDir saida;
    QString arquivo;
};

}  // namespace

// ---- The reminder at login ---------------------------------------------------------------------------

TEST_F(AlertaFiscal, LembreteDoMesAnteriorSoAoUsuarioListado) {
    // With start day 10, 15 March has passed the start, so the month due is the one just before:
    // February.
    const QDate hoje(2024, 3, 15);
    struct Caso {
        const char* nome;
        const char* sql;     // run before the check
        const char* login;
        // Empty when no box may appear.
        QString esperado;
    };
    // The cases share one database and their changes add up, so the order matters. "configuração
    // inativa" sets ALERTASINTEGRA back to 1 so that ATIVO alone silences the alert, and the next
    // case restores ATIVO. "de volta" shows the reminder returning once the month is valid again,
    // which proves that the silence before it came from the value under test and not from
    // something left behind.
    const Caso casos[] = {
        {"usuário listado", "", "ANA", alertaDe("Fevereiro")},
        {"outro usuário", "", "CAIO", QString()},
        {"só a caixa difere", "", "ana", QString()},
        {"alerta desligado", "UPDATE CONFIGURAALERTAFISCAL SET ALERTASINTEGRA = 0", "ANA", QString()},
        {"configuração inativa", "UPDATE CONFIGURAALERTAFISCAL SET ALERTASINTEGRA = 1, ATIVO = 0", "ANA", QString()},
        {"mês inicial inválido", "UPDATE CONFIGURAALERTAFISCAL SET ATIVO = 1, MESANOINICIOALERTA = '13/2024'", "ANA",
         QString()},
        {"início depois de hoje", "UPDATE CONFIGURAALERTAFISCAL SET MESANOINICIOALERTA = '04/2024'", "ANA", QString()},
        {"de volta", "UPDATE CONFIGURAALERTAFISCAL SET MESANOINICIOALERTA = '01/2024'", "ANA", alertaDe("Fevereiro")},
        {"mês já gerado",
         "INSERT INTO LOGALERTAFISCAL (ID, CODEMPRESA, MESANO, USUARIO) VALUES (0, '01', '02/2024', 'BIA')", "ANA",
         QString()},
        {"configuração com ID 0", "DELETE FROM LOGALERTAFISCAL; UPDATE CONFIGURAALERTAFISCAL SET ID = 0", "ANA",
         QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (*c.sql) banco.executa(QString::fromUtf8(c.sql));
        UsuarioLogadoLogin.set(QLatin1String(c.login));
        // A new recorder for each case, so that textos() holds only the box of this one.
        GravadorMensagens caixas;
        TConfigAlertaFiscalController::VerificaAlerta(QStringLiteral("01"), hoje);
        EXPECT_EQ(caixas.textos(), c.esperado.isEmpty() ? QStringList{} : QStringList{c.esperado});
        // Most cases expect no box, and indexing an empty list would crash the run instead of
        // failing the case.
        if (!caixas.registros.empty()) {
            EXPECT_EQ(caixas.registros[0].tipo, TipoMensagem::Alerta);
        }
    }
}

TEST_F(AlertaFiscal, LembreteAntesDoDiaDeInicioEDiaQueOMesNaoTem) {
    GravadorMensagens caixas;
    // On 9 March the start day 10 has not come yet, so February is not due and the reminder goes
    // back one month further, to January, which the start of 01/2024 still includes.
    TConfigAlertaFiscalController::VerificaAlerta(QStringLiteral("01"), QDate(2024, 3, 9));
    EXPECT_EQ(caixas.textos(), QStringList{alertaDe("Janeiro")});
    banco.executa(QStringLiteral("UPDATE CONFIGURAALERTAFISCAL SET DIAINICIOALERTA = 31"));
    // The recorder keeps adding boxes, so the January one has to go before the silence of 29 March
    // can be checked.
    caixas.registros.clear();
    TConfigAlertaFiscalController::VerificaAlerta(QStringLiteral("01"), QDate(2024, 3, 29));
    EXPECT_TRUE(caixas.textos().isEmpty());
    TConfigAlertaFiscalController::VerificaAlerta(QStringLiteral("01"), QDate(2024, 3, 31));
    // April has no day 31, yet on its last day the reminder names March, the month just before, as
    // if the start day had come. The rule for days before the start, seen above with 9 March,
    // would have named February.
    TConfigAlertaFiscalController::VerificaAlerta(QStringLiteral("01"), QDate(2024, 4, 30));
    EXPECT_EQ(caixas.textos(), (QStringList{alertaDe("Fevereiro"), alertaDe("Março")}));
}

// ---- After a generation: e-mail and record --------------------------------------------------------------

TEST_F(AlertaFiscal, EnviaAoContadorRegistraOMesEUmaVezSo) {
    // The server comes first because its port is known only once it exists; porta() then writes it
    // where the program looks for it.
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    // Expects the clear user and password, although the configuration holds them coded, so the
    // login succeeds only if the program decodes both.
    servidor.esperaLogin(QStringLiteral("loja@exemplo.com.br"), kSenha);
    porta(servidor.porta());
    GravadorMensagens caixas;
    registra();
    // No answer was queued in respostas, and the question counts as answered with yes.
    EXPECT_EQ(caixas.textos(), (QStringList{kPergunta, kSucesso}));
    const auto recebidas = servidor.mensagens();
    // Fatal on purpose: the lines below index the first mail.
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_EQ(recebidas[0].para, QStringList{QStringLiteral("contador@exemplo.com.br")});
    EXPECT_EQ(recebidas[0].de, "loja@exemplo.com.br");
    EXPECT_EQ(recebidas[0].usuario, "loja@exemplo.com.br");
    const auto cabecalho = mimeteste::Mensagem(recebidas[0].dados);
    EXPECT_EQ(cabecalho.cabecalho("Subject"), QByteArray("Arquivo Sintegra de 02/2024 - Loja Centro"));
    const auto partes = mimeteste::Partes(recebidas[0].dados);
    ASSERT_EQ(partes.size(), 3u);
    // The text carries the day of sending, taken from the clock, next to the month of the file,
    // which is the one passed to registra().
    EXPECT_EQ(mimeteste::DecodificaQP(partes[0].corpo),
              "Segue anexo o arquivo Sintegra gerado em " + QDate::currentDate().toString("dd/MM/yyyy").toLatin1() +
                  " referente a 02/2024 da empresa Loja Centro CNPJ: 12345678000195.");
    EXPECT_EQ(partes[2].cabecalho("Content-Type"), QByteArray("application/octet-stream; name=\"Lerme.TXT\""));
    // Decoded and compared byte for byte: a SINTEGRA file that lost its "\r\n" on the way would no
    // longer be the one generated.
    EXPECT_EQ(QByteArray::fromBase64(partes[2].corpo), QByteArray("10arquivo\r\n"));

    EXPECT_EQ(logs(), "1");
    // One joined text checks the whole row at once. In standard SQL a null operand makes the whole
    // concatenation null, so an unfilled column would show as "<nulo>".
    EXPECT_EQ(valor("SELECT CODEMPRESA || ' ' || MESANO || ' ' || USUARIO || ' ' || ENVIOUEMAIL || ' ' || "
                    "ALERTASINTEGRA FROM LOGALERTAFISCAL"),
              "01 02/2024 ANA 1 1");
    // The row must get a number of its own, since an ID of 0 is what a record has before it is
    // written.
    EXPECT_GT(valor("SELECT ID FROM LOGALERTAFISCAL").toInt(), 0);

    // The same month again: neither an offer nor a second row.
    caixas.registros.clear();
    registra();
    EXPECT_TRUE(caixas.textos().isEmpty());
    // The count stays at 1 because the row with ENVIOUEMAIL 1 stops the second run before the
    // question.
    EXPECT_EQ(servidor.mensagens().size(), 1u);
    EXPECT_EQ(logs(), "1");
    // With the month recorded the reminder is over.
    TConfigAlertaFiscalController::VerificaAlerta(QStringLiteral("01"), QDate(2024, 3, 15));
    EXPECT_TRUE(caixas.textos().isEmpty());
}

TEST_F(AlertaFiscal, ConfiguracaoInativaOfereceSempreENaoRegistra) {
    // An inactive configuration still mails but writes no row. With nothing to say that the month
    // was already mailed, the second registra() asks and sends again.
    banco.executa(QStringLiteral("UPDATE CONFIGURAALERTAFISCAL SET ATIVO = 0"));
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    porta(servidor.porta());
    GravadorMensagens caixas;
    registra();
    registra();
    EXPECT_EQ(caixas.textos(), (QStringList{kPergunta, kSucesso, kPergunta, kSucesso}));
    EXPECT_EQ(servidor.mensagens().size(), 2u);
    EXPECT_EQ(logs(), "0");
}

TEST_F(AlertaFiscal, SemOfertaRegistraSemEmail) {
    struct Caso {
        const char* nome;
        const char* sql;
        bool pergunta;
    };
    // Only the first case gets as far as the question; in the others something the mail needs is
    // absent, so the user is not asked. An accountant address of a single blank counts as absent.
    const Caso casos[] = {
        {"usuário responde não", "", true},
        {"filial sem contador", "UPDATE FILIAIS SET EMAILCONTADOR = ' '", false},
        {"sem remetente", "UPDATE CONFIGURAALERTAFISCAL SET EMAILORIGEM = ''", false},
        // The mail client path needs the server too.
        {"cliente de e-mail sem servidor", "UPDATE CONFIGURAALERTAFISCAL SET OPCAOENVIO = 1, SERVIDORSMTP = NULL", false},
    };
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    porta(servidor.porta());
    int mes = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Undoes the UPDATE of the case before, so that each case lacks just the one thing it
        // names.
        banco.executa(QStringLiteral(
            "UPDATE FILIAIS SET EMAILCONTADOR = 'contador@exemplo.com.br';"
            "UPDATE CONFIGURAALERTAFISCAL SET OPCAOENVIO = 0, EMAILORIGEM = 'loja@exemplo.com.br',"
            " SERVIDORSMTP = '127.0.0.1'"));
        if (*c.sql) banco.executa(QString::fromUtf8(c.sql));
        // Repeated after the branch row has changed, so that an accountant address read earlier
        // cannot carry over into this case.
        TSessao::get().setFilialLogada(QStringLiteral("01"));
        GravadorMensagens caixas;
        // Queues "no" as the answer. Where no question is expected it stays unused.
        caixas.respostas = {false};
        // Gives each case its own month and so its own row: mes 1 becomes "01/2024", and the four
        // cases run up to "04/2024". The array has a name because registra() takes a pointer into
        // it and the query below uses it again.
        const QByteArray mesAno = QStringLiteral("%1/2024").arg(mes++, 2, 10, QLatin1Char('0')).toLatin1();
        registra(mesAno.constData());
        EXPECT_EQ(caixas.textos(), c.pergunta ? QStringList{kPergunta} : QStringList{});
        EXPECT_EQ(valor(QStringLiteral("SELECT ENVIOUEMAIL FROM LOGALERTAFISCAL WHERE MESANO = '%1'")
                            .arg(QLatin1String(mesAno))),
                  "0");
    }
    // The server was reachable throughout, so an empty list means that nothing was sent, not that
    // sending failed.
    EXPECT_TRUE(servidor.mensagens().empty());
}

TEST_F(AlertaFiscal, SemConfiguracaoNadaAcontece) {
    // Each step takes away more than the one before. An ID of 0 counts as no configuration, and
    // the drop comes last because the other statements need the table. Even without it the two
    // calls stay silent and do not throw.
    for (const char* sql : {"UPDATE CONFIGURAALERTAFISCAL SET ID = 0", "DELETE FROM CONFIGURAALERTAFISCAL",
                            "DROP TABLE CONFIGURAALERTAFISCAL"}) {
        SCOPED_TRACE(sql);
        banco.executa(QString::fromUtf8(sql));
        GravadorMensagens caixas;
        registra();
        TConfigAlertaFiscalController::VerificaAlerta(QStringLiteral("01"), QDate(2024, 3, 15));
        EXPECT_TRUE(caixas.textos().isEmpty());
        EXPECT_EQ(logs(), "0");
    }
}

// A mail that fails still records the month (ENVIOUEMAIL 0): the login no
// longer reminds of it, and the next generation of the month offers the mail
// again; the mail that then goes marks the same row.
TEST_F(AlertaFiscal, FalhaDoSmtpRegistraOMesSemEmailEOfereceDeNovo) {
    {
        ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
        // The server waits for a login other than the configured one, so it refuses a user and
        // password that are otherwise well formed.
        servidor.esperaLogin(QStringLiteral("outro"), QStringLiteral("outra"));
        porta(servidor.porta());
        GravadorMensagens caixas;
        registra();
        // The fatal check guards the two indexed reads below: the question and the failure box.
        ASSERT_EQ(caixas.registros.size(), 2u);
        EXPECT_EQ(caixas.registros[0].texto, kPergunta);
        EXPECT_EQ(caixas.registros[1].tipo, TipoMensagem::Alerta);
        EXPECT_EQ(caixas.registros[1].texto, QStringLiteral("Não foi possível enviar o e-mail ao destinatário.\r\nMotivo: "
                                                            "O servidor de e-mail recusou o usuário ou a senha."));
        // The reason is shown on screen, so it may tell that the login was refused but not repeat
        // the password.
        EXPECT_FALSE(caixas.registros[1].texto.contains(kSenha));
        EXPECT_EQ(valor("SELECT ENVIOUEMAIL FROM LOGALERTAFISCAL WHERE MESANO = '02/2024'"), "0");
        caixas.registros.clear();
        TConfigAlertaFiscalController::VerificaAlerta(QStringLiteral("01"), QDate(2024, 3, 15));
        EXPECT_TRUE(caixas.textos().isEmpty());
    }
    // This server has no expected login set, so the same configuration that failed above now goes
    // through.
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    porta(servidor.porta());
    GravadorMensagens caixas;
    registra();
    EXPECT_EQ(caixas.textos(), (QStringList{kPergunta, kSucesso}));
    EXPECT_EQ(logs(), "1");
    EXPECT_EQ(valor("SELECT ENVIOUEMAIL || ' ' || USUARIO FROM LOGALERTAFISCAL WHERE MESANO = '02/2024'"), "1 ANA");
    // Mailed: no further offer.
    caixas.registros.clear();
    registra();
    EXPECT_TRUE(caixas.textos().isEmpty());
    EXPECT_EQ(servidor.mensagens().size(), 1u);
}

// A server that accepts the connection and never answers: the send ends by
// its time-out (about 15 s) while the program goes on processing its events
// behind the wait window; the reason says what happened without blaming an
// address, and the month is recorded without its mail.
TEST_F(AlertaFiscal, ServidorQueNaoRespondeNaoTravaOProgramaENomeiaOTempoEsgotado) {
    ServidorSMTPMudo mudo;
    porta(mudo.porta());
    GravadorMensagens caixas;
    int tiques = 0;
    bool esperaVisivel = false;
    QTimer relogio;
    relogio.setInterval(100);
    // The lambda keeps references to tiques and esperaVisivel. The timer is declared after both
    // and is destroyed first, so it cannot fire into variables that are gone.
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        ++tiques;
        if (QWidget* w = janelaDeEspera(); w && w->isVisible()) esperaVisivel = true;
    });
    relogio.start();
    QElapsedTimer tempo;
    tempo.start();
    // Blocks until the send gives up. The timer can tick meanwhile only if the send runs an event
    // loop.
    registra();
    const qint64 decorrido = tempo.elapsed();
    relogio.stop();
    // The box speaks of 15 seconds; the lower limit leaves a second for timer tolerance and the
    // upper one ten for a slow machine.
    EXPECT_GE(decorrido, 14000);
    EXPECT_LT(decorrido, 25000);
    // 15 s at 100 ms would be about 150 ticks. A third of that is enough to tell a live program
    // from a frozen one, whose count would stay near zero.
    EXPECT_GT(tiques, 50);  // about ten a second all along
    EXPECT_TRUE(esperaVisivel);
    // The window may still exist after the send, but it must no longer be on screen.
    EXPECT_FALSE(janelaDeEspera() && janelaDeEspera()->isVisible());
    ASSERT_EQ(caixas.registros.size(), 2u);
    EXPECT_EQ(caixas.registros[1].texto,
              QStringLiteral("Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo: "
                             "Tempo esgotado: o servidor de e-mail \"127.0.0.1\" aceitou a conexão na porta %1, mas não "
                             "respondeu em 15 segundos. Confira a porta e a opção de criptografia.")
                  .arg(mudo.porta()));
    EXPECT_EQ(valor("SELECT ENVIOUEMAIL FROM LOGALERTAFISCAL WHERE MESANO = '02/2024'"), "0");
}

// "Cancelar" in the wait window ends the send at once; a server that refuses
// the connection is named as such.
TEST_F(AlertaFiscal, EnvioCanceladoOuRecusadoRegistraSemEmail) {
    {
        ServidorSMTPMudo mudo;
        porta(mudo.porta());
        GravadorMensagens caixas;
        // Armed before registra(), which blocks, and fired from inside the send's own event loop.
        // The window is looked up only then because it does not exist yet here. The click goes to
        // the first push button found, so another button placed before "Cancelar" in that window
        // would break this.
        QTimer::singleShot(500, [] {
            if (QWidget* w = janelaDeEspera())
                if (auto* b = w->findChild<QPushButton*>()) b->click();
        });
        QElapsedTimer tempo;
        tempo.start();
        registra("01/2024");
        // Far below the 15 s time-out, so it was the click that ended the send.
        EXPECT_LT(tempo.elapsed(), 5000);
        EXPECT_EQ(caixas.textos(), (QStringList{kPergunta, QStringLiteral("O envio do e-mail foi cancelado.")}));
        EXPECT_EQ(valor("SELECT ENVIOUEMAIL FROM LOGALERTAFISCAL WHERE MESANO = '01/2024'"), "0");
    }
    // A port where connections are refused, unlike the silent server above, which accepts them;
    // the box therefore names another cause.
    const quint16 fechada = PortaRecusada();
    porta(fechada);
    GravadorMensagens caixas;
    registra("02/2024");
    EXPECT_EQ(caixas.textos(),
              (QStringList{kPergunta, QStringLiteral("Não foi possível conectar ao servidor de e-mail.\rReveja suas "
                                                     "configurações.\r\nMotivo: O servidor de e-mail \"127.0.0.1\" "
                                                     "recusou a conexão na porta %1. Confira o servidor e a porta, ou "
                                                     "se ele está no ar.").arg(fechada)}));
    EXPECT_EQ(valor("SELECT ENVIOUEMAIL FROM LOGALERTAFISCAL WHERE MESANO = '02/2024'"), "0");
}

// The program ending by a signal leaves the e-mail question unanswered: the
// month is not recorded as declined.
TEST_F(AlertaFiscal, PerguntaSemRespostaAoEncerrarNaoRegistra) {
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    porta(servidor.porta());
    GravadorMensagens caixas;
    // The same answer as a real "no", which SemOfertaRegistraSemEmail shows being recorded with
    // ENVIOUEMAIL 0. Only the shutdown flag makes the difference here.
    caixas.respostas = {false};
    EncerramentoPedido.set(true);
    // The flag is global, so the guard lowers it however the test ends; left raised, later tests
    // would run as if the program were closing.
    const auto volta = qScopeGuard([] { EncerramentoPedido.set(false); });
    registra();
    EXPECT_EQ(caixas.textos(), QStringList{kPergunta});
    EXPECT_EQ(logs(), "0");
    EXPECT_TRUE(servidor.mensagens().empty());
}

TEST_F(AlertaFiscal, GuardaAEscolhaDeTlsDaConfiguracao) {
    banco.executa(QStringLiteral("UPDATE CONFIGURAALERTAFISCAL SET CRIPTOGRAFIASSL = 1"));
    // Uses the fixture's certificate, the same one whose file SetUp names in the environment
    // variable.
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::TLS, &certificado);
    porta(servidor.porta());
    GravadorMensagens caixas;
    registra();
    EXPECT_EQ(caixas.textos(), (QStringList{kPergunta, kSucesso}));
    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1u);
    EXPECT_TRUE(recebidas[0].emTLS);
    // Besides TLS, this checks that the accented password comes back from its coded form
    // unchanged.
    EXPECT_EQ(recebidas[0].senha, kSenha);
}

TEST_F(AlertaFiscal, ClienteDeEmailContaComoEnviadoSoQuandoRecebe) {
    // No SMTP server is started here. SERVIDORSMTP keeps its value from SetUp all the same,
    // because without it the mail would not be offered even through the mail client.
    banco.executa(QStringLiteral("UPDATE CONFIGURAALERTAFISCAL SET OPCAOENVIO = 2"));
    {
        // The number is the result the fake client gives back: with 0 the mail counts as sent,
        // with 3 it does not. Each block removes its fake before the next one is set up.
        XdgEmailFalso xdg(0);
        GravadorMensagens caixas;
        registra("01/2024");
        EXPECT_EQ(caixas.textos(), (QStringList{kPergunta, kSucesso}));
        const QStringList args = xdg.argumentos();
        EXPECT_TRUE(args.contains(QStringLiteral("--attach"))) << args.join('|').toStdString();
        EXPECT_TRUE(args.contains(arquivo));
        EXPECT_TRUE(args.contains(QStringLiteral("contador@exemplo.com.br")));
        EXPECT_EQ(valor("SELECT ENVIOUEMAIL FROM LOGALERTAFISCAL WHERE MESANO = '01/2024'"), "1");
    }
    {
        XdgEmailFalso xdg(3);   // the mail client refuses the message: recorded without it
        GravadorMensagens caixas;
        registra("02/2024");
        EXPECT_EQ(caixas.textos(), (QStringList{kPergunta, QStringLiteral("Email não foi enviado!")}));
        EXPECT_EQ(valor("SELECT ENVIOUEMAIL FROM LOGALERTAFISCAL WHERE MESANO = '02/2024'"), "0");
    }
    {
        XdgEmailFalso xdg(0);   // generated again: offered again, and now it goes
        GravadorMensagens caixas;
        registra("02/2024");
        EXPECT_EQ(caixas.textos(), (QStringList{kPergunta, kSucesso}));
        // "1 1" is one row with its flag raised, so the second attempt updated the row. Had it
        // inserted another, this would read "2 1".
        EXPECT_EQ(valor("SELECT COUNT(*) || ' ' || MAX(ENVIOUEMAIL) FROM LOGALERTAFISCAL WHERE MESANO = '02/2024'"), "1 1");
    }
}

TEST_F(AlertaFiscal, FalhaAoGravarORegistroSobeComOMotivo) {
    // The rows written by registra() carry 0 or 1 in this column, so the check refuses them while
    // the table stays readable for logs().
    banco.executa(QStringLiteral("ALTER TABLE LOGALERTAFISCAL ADD CONSTRAINT CK_TESTE_LOG CHECK (ENVIOUEMAIL = 5)"));
    // Without an accountant there is no question and no mail, so the run goes straight to the
    // record that fails.
    banco.executa(QStringLiteral("UPDATE FILIAIS SET EMAILCONTADOR = NULL"));
    TSessao::get().setFilialLogada(QStringLiteral("01"));
    GravadorMensagens caixas;
    try {
        registra();
        FAIL() << "não levantou";
    } catch (const Erro& e) {
        // Only the start is compared, because the text after "Motivo: " comes from the database.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral(
            "Falha ao gravar os dados de Configuração de Alerta Fiscal.Ocorreu um erro ao tentar inserir os dados da "
            "TLogalertafiscalDAO.\rMotivo: ")))
            << e.what();
    }
    EXPECT_EQ(logs(), "0");
    // The program's connection is left without a transaction.
    TLogalertafiscal log;
    log.Codempresa = QStringLiteral("01");
    // 5 is the one value the check lets through, so this write succeeds unless the failed one left
    // the connection in a bad state.
    log.Enviouemail = 5;
    EXPECT_TRUE(TConfigAlertaFiscalController::RegistraLog(log));
    log.Id = 3;
    EXPECT_FALSE(TConfigAlertaFiscalController::RegistraLog(log));   // an ID already: nothing written
    EXPECT_EQ(logs(), "1");
}

// ---- From the generation window -------------------------------------------------------------------------

TEST_F(AlertaFiscal, JanelaDeGeracaoGravaEnviaERegistra) {
    // Completes the branch row from SetUp with registration and address data before the window
    // generates its file.
    banco.executa(QStringLiteral(
        "INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('10', 'São Paulo');"
        "UPDATE FILIAIS SET INSCEST = '110042490114', RAZAOSOCIAL = 'Comércio Ltda', CODCIDADE = '10',"
        " ENDERECO = 'Rua A, 12', BAIRRO = 'Centro', CEP = '01001-000', TELEFONE = '(11) 3333-4444'"));
    ServidorSMTPTeste servidor(ServidorSMTPTeste::Modo::Simples);
    porta(servidor.porta());
    // A name other than the fixture's Lerme.TXT, so finding it shows that the window wrote the
    // file.
    const QString nome = saida.filePath(QStringLiteral("Fevereiro.TXT"));

    // Fails first (the month cannot be recorded), then works.
    banco.executa(QStringLiteral("ALTER TABLE LOGALERTAFISCAL ADD CONSTRAINT CK_TESTE_LOG CHECK (ENVIOUEMAIL = 5)"));
    // The failing pass has to come first. A month recorded as mailed would keep the question away
    // in the second pass, and its boxes would not match.
    for (bool falhaRegistro : {true, false}) {
        SCOPED_TRACE(falhaRegistro ? "registro falha" : "registro grava");
        if (!falhaRegistro) banco.executa(QStringLiteral("ALTER TABLE LOGALERTAFISCAL DROP CONSTRAINT CK_TESTE_LOG"));
        GravadorMensagens caixas;
        TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
        // The window reaches the alert only through this hook. It gets the real function, while
        // printing is replaced by a note in impressos.
        w.Ganchos.RegistraGeracao = &TConfigAlertaFiscalController::RegistraGeracao;
        QStringList impressos;
        w.Ganchos.ImprimeDivergencias = [&](TDMSintegra&, const QStringList&, IProgressoSintegra&) { impressos << "divergências"; };
        // Answers in place of the file dialog, which would otherwise wait for a user.
        w.setEscolheArquivo([&] { return nome; });
        w.setFechamento([] {});
        // The whole of February, 29 days in 2024; the month recorded from this period is
        // "02/2024".
        w.DataIni->setText("01/02/2024");
        w.DataFim->setText("29/02/2024");
        w.Contato->setText("JOSÉ");
        w.Telefone->setText("1133334444");
        w.Fax->setText("1133334444");
        w.Numero->setText("12");
        w.CEP->setText("01001000");
        w.caixa("ckECF")->setChecked(false);
        w.BtGerarClick();

        ASSERT_TRUE(QFile::exists(nome));
        EXPECT_EQ(impressos, QStringList{"divergências"});   // the printouts still run
        const QStringList textos = caixas.textos();
        // Fatal because the next lines index three boxes: the file, the question and the mail
        // sent.
        ASSERT_GE(textos.size(), 3);
        EXPECT_EQ(textos[0], "O arquivo foi criado no seguinte diretório: " + nome);
        EXPECT_EQ(textos[1], kPergunta);
        EXPECT_EQ(textos[2], kSucesso);
        // A record that fails must not be reported as a failed generation, since the file exists
        // and the mail has gone.
        for (const QString& t : textos) EXPECT_FALSE(t.startsWith("Erro ao gerar o Sintegra")) << t.toStdString();
        if (falhaRegistro) {
            // The failure adds a fourth box after the success of the mail, which shows that
            // recording comes after sending.
            ASSERT_EQ(textos.size(), 4);
            EXPECT_TRUE(textos[3].startsWith("O arquivo do Sintegra foi gerado, mas não foi possível registrar a "
                                             "geração para o alerta fiscal.\rMotivo: Falha ao gravar os dados de "
                                             "Configuração de Alerta Fiscal."))
                << textos[3].toStdString();
            EXPECT_EQ(logs(), "0");
        } else {
            EXPECT_EQ(textos.size(), 3);
            EXPECT_EQ(valor("SELECT MESANO || ' ' || ENVIOUEMAIL FROM LOGALERTAFISCAL"), "02/2024 1");
        }
    }
    // One mail for each pass: the first left no row behind, so the second was free to offer the
    // mail again.
    EXPECT_EQ(servidor.mensagens().size(), 2u);
}
