/*
 * Runs a Qt sign-on window through whole logins and checks what each one leaves behind: session
 * values, enabled menu items, messages, counters, log files and program endings. The tests share a
 * fixture that supplies the window through tela(), its fields through campo(), the recorded
 * messages, the main window and the test database. A typed login goes through abre(), digita() and
 * BtOkClick(), or through entra() in one step; the hand-over route uses PLoginAutomatico().
 * Messages pile up until registros.clear(), and the window keeps its counters between logins, so
 * tests clear the first and sometimes delete the second. Where a call waits on the window, a zero
 * timer queued beforehand plays the user.
 */
#include "signon/ui/apoiotelasenha.h"

#include "data/sessao.h"
#include "signon/ui/fnovasenha.h"
#include "signon/ui/tempoocioso.h"
#include "widgets/messageutil.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

namespace {

using TelaSenhaTest = TelaSenhaBase;

// Today's date from this machine's clock, in the format of the date field. The tests compare it
// with what the login takes as the server's date, so the database server and the test must agree
// on the day.
QString hoje() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

// A log file big enough to be archived, in the program's log folder.
QString criaLogGrande() {
    // File names are appended straight to this path, here and in the tests that read the logs, so
    // it has to end with its separator.
    const QString pasta = TLogArquivo::pastaLog();
    QDir().mkpath(pasta);
    QFile f(pasta + QStringLiteral("LogGrande.txt"));
    if (!f.open(QIODevice::WriteOnly)) return QString();
    // One byte over the limit is the smallest file that is too large, so a change to the threshold
    // or to its comparison shows up here.
    f.write(QByteArray(TValidaLogThread::TamanhoMaximo + 1, 'a'));
    return pasta;
}

QStringList logsGrandes(const QString& pasta) {
    // Pending log work has to finish before the folder is listed; otherwise the list could still
    // show the text file that is about to be replaced by its archive.
    TLogArquivo::aguardaGravacao();
    // The pattern matches both the text file and the archive made from it. A list with a single
    // .zip entry therefore also proves that the original is gone.
    return QDir(pasta).entryList({QStringLiteral("LogGrande*")}, QDir::Files, QDir::Name);
}

}  // namespace

TEST_F(TelaSenhaTest, LoginAceitoPreencheASessaoELiberaOMenuEArquivaOsLogs) {
    // The file must exist before the login runs, because the archiving under test happens during
    // BtOkClick().
    const QString pasta = criaLogGrande();
    ASSERT_FALSE(pasta.isEmpty());
    abre();
    EXPECT_EQ(tela().windowTitle(), QStringLiteral("Senha Inicial"));
    // The branch code is "00" before the login, so the "01" expected further down can only come
    // from the login itself.
    EXPECT_EQ(CodEmpresaLogada.get(), QStringLiteral("00"));
    QTest::keyClicks(campo("Usuario"), QStringLiteral("caio"));  // typed letters become capitals
    EXPECT_EQ(campo("Usuario")->text(), QStringLiteral("CAIO"));
    campo("Senha")->setText(QStringLiteral("S3NHA"));
    // The code is entered without its leading zero; the login has to pad "1" to "01" before it
    // looks up the branch and stores it in the session.
    campo("CodEmpresa")->setText(QStringLiteral("1"));
    campo("DataMov")->setText(QStringLiteral("10/12/2026"));
    tela().BtOkClick();

    // Checked first, with the message texts printed on failure: a refusal would make all the later
    // checks fail, and its text gives the reason.
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(tela().isVisible());
    EXPECT_EQ(tela().result(), QDialog::Accepted);
    EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("CAIO"));
    EXPECT_EQ(CodEmpresaLogada.get(), QStringLiteral("01"));
    EXPECT_EQ(DataMovimentoTexto.get(), hoje());  // no date right: the server's date
    EXPECT_EQ(NomeEmpresaGeral.get(), QStringLiteral("Ferragens Teste"));
    EXPECT_EQ(NomeEmpresaTela.get(), QStringLiteral("Ferragens Teste"));
    // The report name takes the name of the branch, while the two names above take that of the
    // company. Swapping them would go unnoticed in a company whose branch has the same name.
    EXPECT_EQ(NomeEmpresaRelatorio.get(), QStringLiteral("Matriz"));
    EXPECT_EQ(UFFilialLogada.get(), QStringLiteral("SP"));
    EXPECT_EQ(CodigoClienteKestro.get(), QStringLiteral("12345678"));

    TSessao& sessao = TSessao::getInstancia();
    EXPECT_EQ(sessao.getFilialLogada()->Codempresa(), QStringLiteral("01"));
    EXPECT_EQ(sessao.getUsuarioLogado()->Usuario(), QStringLiteral("CAIO"));
    EXPECT_EQ(sessao.getDataMovimento().date(), QDate::currentDate());
    EXPECT_EQ(sessao.getSiglaSistema(), QStringLiteral("STG"));
    EXPECT_EQ(sessao.getVersao(), QStringLiteral("v.29.06da0(QZ)"));
    EXPECT_EQ(sessao.getCodigoCliente(), QStringLiteral("12345678"));
    // Put together as company name, slash, branch code, dash, branch name.
    EXPECT_EQ(sessao.getDescricaoEmpresa(), QStringLiteral("Ferragens Teste/01-Matriz"));

    // CAIO carries the full-access marker: every item with a hint.
    EXPECT_EQ(principal->habilitados(), (QStringList{"Sintegra", "DadosZ", "cadusu", "ChatWeb", "INFVER", "Sair1"}));
    EXPECT_TRUE(principal->item("JanelaAberta")->isEnabled());  // the window list is left alone
    EXPECT_EQ(getNivelForm(QStringLiteral("FGeraSintegra")), QStringLiteral("3"));
    // Access rows are looked up by the hint of a menu item, and a hint may be a whole sentence
    // instead of a form name.
    EXPECT_TRUE(TabelaAcessos::existe(QStringLiteral("Clique aqui para acionar o suporte via chat")));
    EXPECT_TRUE(principal->findChild<QToolButton*>(QStringLiteral("btSenhaIni"))->isEnabled());
    EXPECT_EQ(principal->windowTitle(), QStringLiteral("12345678-Veltrax / Sintegra - v.29.06da0(QZ)"));
    // Two separate counters: this one grows with each accepted login, TentativasLogin() with each
    // refusal that counts. A success does not set the refusals back to zero.
    EXPECT_EQ(tela().QuantidadeLogins(), 1);
    EXPECT_EQ(tela().TentativasLogin(), 0);
    EXPECT_FALSE(tela().TempoOcioso1()->Active());  // CAIO has no idle time

    // The last step of "&Ok": the log files grown too large are archived.
    const QStringList depois = logsGrandes(pasta);
    // The size is asserted, not just expected, because the next check reads element 0 of the list.
    ASSERT_EQ(depois.size(), 1) << depois.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(depois[0].startsWith(QStringLiteral("LogGrande-")) && depois[0].endsWith(QStringLiteral(".zip")));
}

// Refused user, password and account: the reason, the fields emptied, one
// attempt counted each, nobody logged in; "&Ok" still archives the logs.
TEST_F(TelaSenhaTest, RecusasContamTentativas) {
    const QString pasta = criaLogGrande();
    struct Caso {
        const char* usuario;
        const char* senha;
        const char* motivo;
        TipoMensagem tipo;
        const char* titulo;
        // Name of the field the message is tied to. usuarioDepois is what the user field holds
        // after the refusal: a wrong password keeps the login typed, a disabled account empties
        // it.
        const char* foco;
        const char* usuarioDepois;
    };
    const Caso casos[] = {
        {"ANA", "ERRADA", "Senha inválida!", TipoMensagem::Alerta, "", "Senha", "ANA"},
        {"GIL", "", "Senha inválida!", TipoMensagem::Alerta, "", "Senha", "GIL"},  // stored code that does not decode
        {"BIA", "S3NHA", "Usuário desativado!", TipoMensagem::Informacao, "Informação! ", "Usuario", ""},
    };
    // Runs on across the cases because they share one window and its counter. The three refusals
    // end at 3; a table with five counted refusals would reach the limit that ends the program,
    // and the visibility check below would fail.
    int tentativas = 0;
    for (const Caso& c : casos) {
        mensagens.registros.clear();
        abre();
        digita(QString::fromLatin1(c.usuario), QString::fromLatin1(c.senha));
        tela().BtOkClick();
        ASSERT_EQ(mensagens.registros.size(), 1u) << c.usuario << mensagens.textos().join(QLatin1Char('|')).toStdString();
        const auto& m = mensagens.registros[0];
        EXPECT_EQ(m.texto, QString::fromUtf8(c.motivo));
        EXPECT_EQ(m.tipo, c.tipo);
        EXPECT_EQ(m.titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(m.controle, campo(c.foco));
        EXPECT_EQ(campo("Usuario")->text(), QString::fromLatin1(c.usuarioDepois));
        EXPECT_TRUE(campo("Senha")->text().isEmpty());
        // The increment inside the macro is sound because EXPECT_EQ evaluates each argument once:
        // the first case expects 1, the second 2, the third 3.
        EXPECT_EQ(tela().TentativasLogin(), ++tentativas);
        EXPECT_TRUE(tela().isVisible());
        EXPECT_TRUE(UsuarioLogadoLogin.get().isEmpty());
        // Eight items are enabled before anyone logs in, more than the six that full access leaves
        // on. Still finding eight shows that the refusal did not reach the step that sets the
        // menu.
        EXPECT_TRUE(principal->habilitados().size() == 8);  // the menu as it was
    }
    // An unknown login is refused by the check of the user field, which "&Ok"
    // runs first: it does not count.
    mensagens.registros.clear();
    digita(QStringLiteral("ZECA"), QStringLiteral("S3NHA"));
    tela().BtOkClick();
    // The final full stop matters. The check of the user field says "Usuário inválido.", while the
    // login check says "Usuário inválido!", so the text tells which of the two refused.
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Usuário inválido.")});
    EXPECT_EQ(tela().TentativasLogin(), tentativas);
    EXPECT_EQ(finalizacoes, 0);
    const QStringList depois = logsGrandes(pasta);
    ASSERT_EQ(depois.size(), 1);
    EXPECT_TRUE(depois[0].endsWith(QStringLiteral(".zip")));
}

// Four refusals and a right password log in; the fifth refusal of the process,
// in a later user switch, ends the program.
TEST_F(TelaSenhaTest, QuintaRecusaEncerraOPrograma) {
    for (int i = 0; i < 4; ++i) {
        abre();
        digita(QStringLiteral("ANA"), QStringLiteral("ERRADA"));
        tela().BtOkClick();
    }
    EXPECT_EQ(tela().TentativasLogin(), 4);
    // The accepted login comes between the fourth and fifth refusals to show that it does not
    // restart the count: 4 before it plus 1 after it reaches the limit of 5.
    ASSERT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA")));
    EXPECT_EQ(finalizacoes, 0);

    mensagens.registros.clear();
    abre();
    digita(QStringLiteral("EDU"), QStringLiteral("ERRADA"));
    tela().BtOkClick();
    EXPECT_EQ(finalizacoes, 1);
    EXPECT_TRUE(tela().Finalizado());
    // The refusal that reaches the limit shows only this message; the usual "Senha inválida!" is
    // left out.
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Você não tem permissão para usar o sistema!")});
    EXPECT_FALSE(tela().isVisible());
    EXPECT_EQ(tela().result(), QDialog::Rejected);
    // The failed switch leaves the previous user's login in the session value, as it is replaced
    // only when a login is accepted.
    EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("ANA"));
}

TEST_F(TelaSenhaTest, AtualizacaoEmAndamentoSoOAdminEntraELibera) {
    // The first row is the flag, where 1 means an update is in progress; the second names the
    // machine quoted in the message. Without the second row the message is built with an empty
    // name, as the hand-over test further down expects.
    banco.executa(QStringLiteral(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('ATUALIZANDO_BD', 'I', 1);"
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) VALUES ('MAQUINA_ATLZ_BD', 'S', 'SRV01')"));
    abre();
    digita(QStringLiteral("ANA"), QStringLiteral("S3NHA"));
    tela().BtOkClick();
    EXPECT_EQ(mensagens.textos(), QStringList{MensagemBloqueioAtualizacao(QStringLiteral("SRV01"))});
    EXPECT_EQ(mensagens.registros[0].tipo, TipoMensagem::Informacao);
    EXPECT_EQ(finalizacoes, 1);
    EXPECT_TRUE(TabelaAcessos::linhas().empty());
    // An ordinary user's refused login must leave the flag set. Only then does the ADMIN login
    // below prove that it is the one that turns 1 into 0.
    EXPECT_EQ(TParametrosBO::getInstancia()->getParaDiv(QStringLiteral("ATUALIZANDO_BD"))->CampoInteger, 1);

    // Starts again with a new window, which the next call to tela() builds. The ending count and
    // the messages belong to the fixture and outlive the window, so they are reset by hand.
    delete t.data();
    finalizacoes = 0;
    mensagens.registros.clear();
    ASSERT_TRUE(entra(QStringLiteral("ADMIN"), QStringLiteral("S3NHA")));
    EXPECT_EQ(finalizacoes, 0);
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(TParametrosBO::getInstancia()->getParaDiv(QStringLiteral("ATUALIZANDO_BD"))->CampoInteger, 0);
}

TEST_F(TelaSenhaTest, DireitosNoMenuATrocaDeUsuarioRefazTudo) {
    for (const char* total : {"ADMIN", "DUDA"}) {
        ASSERT_TRUE(entra(QString::fromLatin1(total), QStringLiteral("S3NHA"))) << total;
        EXPECT_EQ(principal->habilitados(), (QStringList{"Sintegra", "DadosZ", "cadusu", "ChatWeb", "INFVER", "Sair1"}))
            << total;
    }
    // This login follows two with full access in the same window, so the shorter list proves that
    // a switch turns items off as well as on.
    ASSERT_TRUE(entra(QStringLiteral("EDU"), QStringLiteral("S3NHA")));
    // Sintegra "2", DadosZ "0", cadusu "1"; Sair1 has the hint "Exit" and no row.
    EXPECT_EQ(principal->habilitados(), (QStringList{"Sintegra", "cadusu"}));
    // The form is asked for in capitals here and in mixed case in the first test, and both must
    // find its level: the lookup ignores case.
    EXPECT_EQ(getNivelForm(QStringLiteral("FGERASINTEGRA")), QStringLiteral("2"));
    EXPECT_EQ(getNivelForm(QStringLiteral("CADUSUARIOS")), QStringLiteral("1"));
    // Levels 1 and 2 enable an item and 0 leaves it off. An item whose hint has no row at all
    // stays off too, which the next line covers.
    EXPECT_EQ(getNivelForm(QStringLiteral("FDADREDZ")), QStringLiteral("0"));
    EXPECT_FALSE(TabelaAcessos::existe(QStringLiteral("EXIT")));
    // The level is kept twice, as text for getNivelForm() and as a number in the session. Both
    // have to change with the user: "2" there and 2 here.
    EXPECT_EQ(TSessao::getInstancia().getNiveisAcesso().busca(QStringLiteral("FGeraSintegra")).Nivel, 2);
    // Three logins, one customer-code prefix.
    EXPECT_EQ(principal->windowTitle(), QStringLiteral("12345678-Veltrax / Sintegra - v.29.06da0(QZ)"));
    EXPECT_EQ(tela().QuantidadeLogins(), 3);
}

// An item the user may use with a name over 8 characters ends the program;
// none of the previous user's items stays on.
TEST_F(TelaSenhaTest, MenuMalDesenhadoEncerraSemDeixarItensLigados) {
    // The name has ten characters against a limit of eight. It is an item's object name that is
    // measured, not its caption, and the message quotes it in capitals as RELATORIO9 before the
    // caption.
    principal->adiciona(principal->menuBar()->actions()[0]->menu(), "Relatorio9", "Relatório", "FRelatorio");
    ASSERT_TRUE(entra(QStringLiteral("EDU"), QStringLiteral("S3NHA")));  // no right to it: logs in
    EXPECT_EQ(principal->habilitados(), (QStringList{"Sintegra", "cadusu"}));

    mensagens.registros.clear();
    // The same item is met again by a user with rights to everything, and this time it stops the
    // login. A name over the limit thus matters only when the item would be enabled.
    EXPECT_FALSE(entra(QStringLiteral("ADMIN"), QStringLiteral("S3NHA")));
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_EQ(mensagens.registros[0].texto,
              QStringLiteral("O item de menu RELATORIO9: Relatório possui mais de 8 caracteres.\r"
                             "Altere esse item para iniciar o sistema."));
    EXPECT_EQ(mensagens.registros[0].titulo, QStringLiteral("Informação"));
    EXPECT_EQ(finalizacoes, 1);
    // The list must be empty, not back to the two items of EDU: both the previous user's items and
    // those already enabled for ADMIN have to go off.
    EXPECT_TRUE(principal->habilitados().isEmpty()) << principal->habilitados().join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(TabelaAcessos::linhas().empty());
}

TEST_F(TelaSenhaTest, LoginAutomaticoPelaPassagemDoMenu) {
    // Creates the window without showing it; abre() is left out because an accepted hand-over has
    // to finish with the window hidden throughout.
    tela();
    // The date handed over differs from today's, so the check of DataMovimentoTexto can tell a
    // replaced date from one passed through unchanged.
    ASSERT_TRUE(tela().PLoginAutomatico(QStringLiteral("CIDA"), QStringLiteral("S3NHA"), QStringLiteral("01/01/2020"),
                                        QStringLiteral("01")));
    EXPECT_FALSE(tela().isVisible());
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("CIDA"));
    // The hand-over keeps the branch it was given. In a typed login the same user is moved to
    // branch 02, so the two routes differ here and must not be merged without thought.
    EXPECT_EQ(CodEmpresaLogada.get(), QStringLiteral("01"));
    EXPECT_EQ(DataMovimentoTexto.get(), hoje());  // without the date right
    EXPECT_EQ(TSessao::getInstancia().getUsuarioLogado()->Usuario(), QStringLiteral("CIDA"));
    EXPECT_EQ(TSessao::getInstancia().getFilialLogada()->Codempresa(), QStringLiteral("01"));
    EXPECT_EQ(campo("Usuario")->text(), QStringLiteral("CIDA"));
    EXPECT_TRUE(principal->findChild<QToolButton*>(QStringLiteral("btSenhaIni"))->isEnabled());
    EXPECT_EQ(tela().QuantidadeLogins(), 1);
}

// A refused hand-over shows why, then the window with its fields empty; the
// typed login takes over. Refusals of the hand-over are not counted.
TEST_F(TelaSenhaTest, LoginAutomaticoRecusadoCaiNaJanela) {
    tela();
    bool vazios = false;
    // Queued before the call because a refused hand-over does not return until the window has been
    // answered. The timer fires inside that wait, while the captured locals are still alive.
    QTimer::singleShot(0, [&] {
        // The timer handler is called directly and pending events are processed, so the fields are
        // read after the window has finished its deferred work on opening.
        tela().Timer1Timer();
        QCoreApplication::processEvents();
        vazios = tela().isVisible() && campo("Usuario")->text().isEmpty() && campo("Senha")->text().isEmpty();
        digita(QStringLiteral("ANA"), QStringLiteral("S3NHA"));
        tela().BtOkClick();
        // A way out for a failed login: with the window still open the outer call would never
        // return, and the test would hang instead of reporting a failure.
        if (tela().isVisible()) tela().PFinalizaSistema();
    });
    // The result is that of the whole exchange. The password handed over is wrong, yet the call
    // returns true because the login typed into the window was accepted.
    EXPECT_TRUE(tela().PLoginAutomatico(QStringLiteral("ANA"), QStringLiteral("ERRADA"), hoje(), QStringLiteral("01")));
    EXPECT_TRUE(vazios);
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Senha inválida!")});
    EXPECT_EQ(tela().TentativasLogin(), 0);
    EXPECT_EQ(UsuarioLogadoLogin.get(), QStringLiteral("ANA"));

    // Other refusals, each followed by the window (given up here: Sair).
    struct Caso {
        const char* usuario;
        const char* filial;
        const char* motivo;
    };
    // The password sent is the same in the four cases; what differs is the user or the branch. A
    // refusal here therefore comes from an unknown login, a disabled account, an empty branch or a
    // branch code that is not accepted.
    const Caso casos[] = {
        {"ZECA", "01", "Usuário inválido!"},
        {"BIA", "01", "Usuário desativado!"},
        {"ANA", "", "Filial não pode ficar em branco."},
        {"ANA", "03", "Código de filial inválido."},
    };
    for (const Caso& c : casos) {
        // Each case ends with BtCancelarClick(), which finishes the program, so the next one gets
        // a new window and a count back at 0, and expects exactly 1 again.
        delete t.data();
        finalizacoes = 0;
        mensagens.registros.clear();
        tela();
        bool mostrou = false;
        QTimer::singleShot(0, [&] {
            mostrou = tela().isVisible();
            tela().BtCancelarClick();
        });
        EXPECT_FALSE(tela().PLoginAutomatico(QString::fromLatin1(c.usuario), QStringLiteral("S3NHA"), hoje(),
                                             QString::fromLatin1(c.filial)));
        EXPECT_TRUE(mostrou) << c.motivo;
        EXPECT_EQ(mensagens.textos(), QStringList{QString::fromUtf8(c.motivo)});
        EXPECT_EQ(finalizacoes, 1);
    }
}

TEST_F(TelaSenhaTest, LoginAutomaticoRespeitaABloqueioDeAtualizacao) {
    banco.executa(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('ATUALIZANDO_BD', 'I', 1)"));
    tela();
    // No timer is queued because no window may open: the update lock ends the program directly
    // instead of falling back to a typed login. If it did open the window, this call would wait
    // without an answer.
    EXPECT_FALSE(tela().PLoginAutomatico(QStringLiteral("ANA"), QStringLiteral("S3NHA"), hoje(), QStringLiteral("01")));
    EXPECT_EQ(mensagens.textos(), QStringList{MensagemBloqueioAtualizacao(QString())});
    EXPECT_EQ(finalizacoes, 1);
    EXPECT_FALSE(tela().isVisible());
}

TEST_F(TelaSenhaTest, ConferenciaDoUsuarioEDaData) {
    abre();
    QLineEdit* usuario = campo("Usuario");
    QLineEdit* data = campo("DataMov");
    QLineEdit* filial = campo("CodEmpresa");
    // The messages are collected over both calls and compared once, in order: the empty field
    // gives the first text, the unknown login the second.
    EXPECT_FALSE(tela().UsuarioExit2());
    usuario->setText(QStringLiteral("ZECA"));
    EXPECT_FALSE(tela().UsuarioExit2());
    EXPECT_EQ(mensagens.textos(), (QStringList{"O usuário não pode ficar em branco!", "Usuário inválido."}));

    // CIDA has a branch of her own and no date right.
    usuario->setText(QStringLiteral("CIDA"));
    // A date other than today's is put in first, so the later check proves that confirming a user
    // without the date right resets the field as well as disabling it.
    data->setText(QStringLiteral("01/01/2020"));
    EXPECT_TRUE(tela().UsuarioExit2());
    EXPECT_EQ(filial->text(), QStringLiteral("02"));
    EXPECT_FALSE(filial->isEnabled());
    EXPECT_FALSE(tela().findChild<QComboBox*>(QStringLiteral("MostraEmpresa"))->isEnabled());
    EXPECT_EQ(tela().findChild<QComboBox*>(QStringLiteral("MostraEmpresa"))->currentText(), QStringLiteral("Filial Nova"));
    EXPECT_FALSE(data->isEnabled());
    EXPECT_EQ(data->text(), hoje());
    EXPECT_TRUE(tela().DataMovExit2());  // disabled: passes

    // These logins come after the one that disabled the date field, so the check must enable it
    // again and not merely leave it as it was.
    for (const char* login : {"ANA", "ADMIN"}) {
        usuario->setText(QString::fromLatin1(login));
        EXPECT_TRUE(tela().UsuarioExit2());
        EXPECT_TRUE(data->isEnabled()) << login;
    }

    mensagens.registros.clear();
    data->setText(QStringLiteral("31/02/2026"));
    EXPECT_FALSE(tela().DataMovExit2());
    // displayText() keeps the blanks of the input mask, so an emptied date reads as spaces around
    // the two slashes. The next call depends on this emptying: it finds no date and gives the "em
    // branco" message instead of "inválida".
    EXPECT_EQ(data->displayText(), QStringLiteral("  /  /    "));
    EXPECT_FALSE(tela().DataMovExit2());
    data->setText(QStringLiteral("1"));  // completed with this month and year
    EXPECT_TRUE(tela().DataMovExit2());
    EXPECT_EQ(data->text(), QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(mensagens.textos(), (QStringList{"Data de movimento inválida!", "Data de movimento não pode ficar em branco!"}));

    // A date after the server's, where the parameters forbid it.
    banco.executa(QStringLiteral("UPDATE PARACAD SET BLOQLOGINDATASUPSERV = 'S'"));
    mensagens.registros.clear();
    // Tomorrow is the first date that is refused. Unlike an impossible date, which empties the
    // field, a date that is too late is replaced by today's.
    data->setText(QDate::currentDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_FALSE(tela().DataMovExit2());
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Data de movimento não pode ser maior que a data do servidor.")});
    EXPECT_EQ(data->text(), hoje());
}

TEST_F(TelaSenhaTest, ConferenciaDaFilial) {
    abre();
    QLineEdit* filial = campo("CodEmpresa");
    auto* combo = tela().findChild<QComboBox*>(QStringLiteral("MostraEmpresa"));
    EXPECT_EQ(combo->count(), 2);  // the active branches
    // Typing a code has to move the list along with it: "2" is padded to "02", and the list entry
    // is found by the code kept in its item data, not by the branch name shown.
    filial->setText(QStringLiteral("2"));
    EXPECT_TRUE(tela().CodEmpresaExit2());
    EXPECT_EQ(filial->text(), QStringLiteral("02"));
    EXPECT_EQ(combo->currentData().toString(), QStringLiteral("02"));
    // Both codes are refused and the field is emptied each time. The call after the loop relies on
    // that and gets the message for an empty branch, the third in the list.
    for (const char* codigo : {"9", "3"}) {
        filial->setText(QString::fromLatin1(codigo));
        EXPECT_FALSE(tela().CodEmpresaExit2()) << codigo;
        EXPECT_TRUE(filial->text().isEmpty());
    }
    EXPECT_FALSE(tela().CodEmpresaExit2());
    EXPECT_EQ(mensagens.textos(), (QStringList{"Código de filial inválido.", "Código de filial inválido.",
                                               "Filial não pode ficar em branco."}));

    // A workstation pinned to its branch.
    banco.executa(QStringLiteral("UPDATE PARACAD SET ACESSOFILIALLOCAL = 1, FILIALLOCAL = '02'"));
    tela().PHabilitaCampos();
    EXPECT_EQ(filial->text(), QStringLiteral("02"));
    EXPECT_FALSE(filial->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("01")));
    EXPECT_EQ(CodEmpresaLogada.get(), QStringLiteral("02"));
}

// A user tied to a branch enters it whatever was chosen before his login
// was confirmed; Ok says so when it replaces the branch chosen (and only
// after the password was accepted).
TEST_F(TelaSenhaTest, FilialDoUsuarioSubstituiAEscolhidaEAvisa) {
    // mensagens and entra hold the expected texts, in order, and the expected result. They share
    // names with fixture members but are reached through c, so the loop can use both sets.
    struct Caso {
        const char* nome;
        const char* filial;
        const char* senha;
        QStringList mensagens;
        bool entra;
    } casos[] = {
        // (Branch 02 lacks its CNPJ and address: the login asks to complete them.)
        {"outra filial", "01", "S3NHA",
         {QStringLiteral("O usuário CIDA só pode entrar na filial 02: a filial 01 escolhida foi trocada por ela."),
          QStringLiteral("Atualize o cadastro da filial.")},
         true},
        {"a própria filial", "02", "S3NHA", {QStringLiteral("Atualize o cadastro da filial.")}, true},
        {"senha errada", "01", "ERRADA", {QStringLiteral("Senha inválida!")}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        abre();
        // Cleared after abre(), so that the list compared holds only what the login itself shows.
        mensagens.registros.clear();
        // The branch picked with the mouse before the login was confirmed.
        EXPECT_EQ(entra(QStringLiteral("CIDA"), QString::fromLatin1(c.senha), QString::fromLatin1(c.filial)), c.entra);
        EXPECT_EQ(mensagens.textos(), c.mensagens);
        if (c.entra) {
            EXPECT_EQ(CodEmpresaLogada.get(), QStringLiteral("02"));
        }
    }
}

TEST_F(TelaSenhaTest, SemFilialAtivaEntraNaFilial00) {
    banco.executa(QStringLiteral("UPDATE FILIAIS SET FILIALATIVA = 'N'"));
    abre();
    // isHidden() asks about the field itself. isVisible() would also be false whenever the window
    // around it was not shown, and would prove less.
    EXPECT_TRUE(campo("CodEmpresa")->isHidden());
    EXPECT_TRUE(tela().findChild<QComboBox*>(QStringLiteral("MostraEmpresa"))->isHidden());
    EXPECT_EQ(campo("CodEmpresa")->text(), QStringLiteral("00"));
    EXPECT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA")));
    EXPECT_EQ(CodEmpresaLogada.get(), QStringLiteral("00"));
}

TEST_F(TelaSenhaTest, FilialSemCadastroCompletoAvisaECampoAtivoAusente) {
    // Accepted in spite of the message: an incomplete branch record is a reminder, not a refusal.
    ASSERT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("02")));
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Atualize o cadastro da filial.")});
    // The part before the dash is the customer code, empty for branch 02. The login to branch 01
    // further down shows it again, so the title is rebuilt at each login and not kept from the
    // last one.
    EXPECT_EQ(principal->windowTitle(), QStringLiteral("-Veltrax / Sintegra - v.29.06da0(QZ)"));  // no customer code

    // Removes the column that says whether an account is active. The login must then do without
    // that check: it reports the missing column and still returns true.
    banco.executa(QStringLiteral("ALTER TABLE CADUSUA DROP ATIVO"));
    mensagens.registros.clear();
    ASSERT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA"), QStringLiteral("01")));
    // Asserted because both messages are read by index below; the order, base first and session
    // second, is part of what is checked.
    ASSERT_EQ(mensagens.registros.size(), 2u);
    EXPECT_EQ(mensagens.registros[0].texto,
              QStringLiteral("Atualize a base de dados!\rO campo ativo do cadastro de usuários não foi criado!"));
    EXPECT_EQ(mensagens.registros[0].titulo, QStringLiteral("Informação! "));
    // The session's user model wants the column too: reported in one message,
    // and the login goes on.
    EXPECT_TRUE(mensagens.registros[1].texto.startsWith(
        QStringLiteral("Foram identificados problemas ao iniciar o sistema.\rProblema: Falha ao definir usuário logado.")))
        << mensagens.registros[1].texto.toStdString();
    EXPECT_EQ(principal->windowTitle(), QStringLiteral("12345678-Veltrax / Sintegra - v.29.06da0(QZ)"));
}

// A Firebird installation that does not match the server ends the program
// at once: the login does not run.
TEST_F(TelaSenhaTest, FirebirdIncompativelEncerraSemEntrar) {
    // The fixed local version goes in with the first call to tela(), ahead of abre(), because the
    // window takes its services when it is built.
    tela({}, std::make_shared<VersaoLocalFixa>(QStringLiteral("2.5.9.27139")));
    abre();
    digita(QStringLiteral("ANA"), QStringLiteral("S3NHA"));
    tela().BtOkClick();
    EXPECT_EQ(mensagens.textos(), QStringList{QString::fromUtf8(MensagemFirebirdServidor)});
    EXPECT_EQ(finalizacoes, 1);
    EXPECT_TRUE(UsuarioLogadoLogin.get().isEmpty());
    EXPECT_EQ(tela().TentativasLogin(), 0);
}

TEST_F(TelaSenhaTest, TriggersDesativadosEncerram) {
    // What triggers the message is the INACTIVE state; the empty body has no part in it.
    banco.executa(QStringLiteral(
        "CREATE TRIGGER MVGERAL_AU0 FOR MVGERAL INACTIVE AFTER UPDATE POSITION 0 AS BEGIN END"));
    abre();
    // Reported as soon as the window opens, before anything is typed. The second half repeats the
    // check through the hand-over, which has to make it on its own, without abre().
    EXPECT_EQ(mensagens.textos(), QStringList{QString::fromUtf8(MensagemTriggersMvGeral)});
    EXPECT_EQ(finalizacoes, 1);

    delete t.data();
    mensagens.registros.clear();
    EXPECT_FALSE(tela().PLoginAutomatico(QStringLiteral("ANA"), QStringLiteral("S3NHA"), hoje(), QStringLiteral("01")));
    EXPECT_EQ(mensagens.textos(), QStringList{QString::fromUtf8(MensagemTriggersMvGeral)});
    EXPECT_TRUE(UsuarioLogadoLogin.get().isEmpty());
}

// After the user's idle time the window asks for the password again, with
// the user, date and branch fixed; the lock shows even when the program is
// the active application.
TEST_F(TelaSenhaTest, BloqueioPorTempoOcioso) {
    ASSERT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA")));
    // Stands in for the question whether the program is the active application. Answering true
    // selects the modal form of the lock; the next test answers false first.
    tela().defineProgramaAtivo([] { return true; });
    TTempoOcioso* ocioso = tela().TempoOcioso1();
    EXPECT_TRUE(ocioso->Active());
    // The user's idle time is set in minutes and the timer works in milliseconds: 5 minutes give
    // 300000.
    EXPECT_EQ(ocioso->TempoOcioso(), 5u * 60000u);

    bool emBloqueio = false;
    QTimer::singleShot(0, [&] {
        tela().Timer1Timer();
        QCoreApplication::processEvents();
        // Read while the lock is showing and checked after it has closed. The idle timer must be
        // off in the meantime, since the lock is already up, and running again after the unlock.
        emBloqueio = tela().isVisible() && tela().isModal() && tela().ModoBloqueioOcioso() && !ocioso->Active() &&
                     !campo("Usuario")->isEnabled() && campo("Usuario")->text() == QLatin1String("ANA") &&
                     campo("Senha")->isEnabled() && campo("Senha")->text().isEmpty() && !campo("CodEmpresa")->isEnabled();
        // A second idle signal during the lock must return at once; opening the lock again from
        // inside itself would nest one wait within another.
        tela().TempoOcioso1Ocioso();  // already showing: nothing
        QTest::keyClicks(campo("Senha"), QStringLiteral("s3nha"));
        tela().BtOkClick();
        if (tela().isVisible()) tela().PFinalizaSistema();
    });
    tela().TempoOcioso1Ocioso();
    EXPECT_TRUE(emBloqueio);
    EXPECT_FALSE(tela().isVisible());
    EXPECT_FALSE(tela().ModoBloqueioOcioso());
    // Unlocking runs the same login as the first entry, so it counts as the second.
    EXPECT_EQ(tela().QuantidadeLogins(), 2);
    EXPECT_TRUE(ocioso->Active());
    EXPECT_EQ(finalizacoes, 0);
    EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
}

// While another program has the keyboard the lock shows without taking it:
// it is not modal, and a click or a key meant for the module's window under
// it does not reach that window. An Enter with no password typed is no
// attempt. Once the module is activated the lock is modal with the password
// field focused, and a password typed into it counts as usual.
TEST_F(TelaSenhaTest, BloqueioSobreOutroProgramaNaoTomaOFoco) {
    // The main window has to be on screen, since the test sends clicks and keys to one of its
    // buttons.
    principal->show();
    ASSERT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA")));
    bool ativo = false;
    // The answer is read from a local by reference, so the test can switch from inactive to active
    // while the lock is showing.
    tela().defineProgramaAtivo([&] { return ativo; });
    auto* botao = principal->findChild<QToolButton*>(QStringLiteral("btSenhaIni"));
    ASSERT_TRUE(botao->isEnabled());
    int cliques = 0;
    QObject::connect(botao, &QToolButton::clicked, [&] { ++cliques; });

    bool semFoco = false;
    bool tomouFoco = false;
    // Starts at -1 so that a timer that never ran cannot pass for zero attempts.
    int tentativasAntes = -1;
    QStringList avisosAntes;
    QTimer::singleShot(0, [&] {
        semFoco = tela().isVisible() && tela().BloqueioSemFoco() && !tela().isModal() &&
                  tela().testAttribute(Qt::WA_ShowWithoutActivating) && !QApplication::activeModalWidget();
        // The lock is not modal at this point, so Qt does not block the main window by itself. The
        // lock has to keep both the click and the key from the button, or cliques would leave
        // zero.
        QTest::mouseClick(botao, Qt::LeftButton);
        QTest::keyClick(botao, Qt::Key_Space);
        QTest::keyClick(campo("Senha"), Qt::Key_Return);  // to "&Ok"
        tela().BtOkClick();                               // nothing typed: nothing checked
        tentativasAntes = tela().TentativasLogin();
        avisosAntes = mensagens.textos();

        // Both steps are needed to play the activation: the predicate must already answer true
        // when ProgramaAtivado() gives notice.
        ativo = true;
        tela().ProgramaAtivado();
        tomouFoco = tela().isVisible() && !tela().BloqueioSemFoco() && tela().isModal() &&
                    !tela().testAttribute(Qt::WA_ShowWithoutActivating) &&
                    QApplication::activeModalWidget() == &tela() && tela().focusWidget() == campo("Senha");
        QTest::keyClicks(campo("Senha"), QStringLiteral("errada"));
        // The refusal empties the field. Without that, the password typed next would be added to
        // the wrong one and refused as well, and the count expected below would be 2.
        tela().BtOkClick();
        QTest::keyClicks(campo("Senha"), QStringLiteral("s3nha"));
        tela().BtOkClick();
        if (tela().isVisible()) tela().PFinalizaSistema();
    });
    EXPECT_TRUE(tela().TempoOcioso1()->Active());
    tela().TempoOcioso1Ocioso();

    EXPECT_TRUE(semFoco);
    EXPECT_EQ(cliques, 0);
    EXPECT_EQ(tentativasAntes, 0);
    EXPECT_TRUE(avisosAntes.isEmpty()) << avisosAntes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(tomouFoco);
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Senha inválida!")});
    EXPECT_EQ(tela().TentativasLogin(), 1);
    EXPECT_EQ(tela().QuantidadeLogins(), 2);
    EXPECT_FALSE(tela().isVisible());
    EXPECT_TRUE(tela().isModal());  // the next login is modal again
    EXPECT_EQ(finalizacoes, 0);
    // The same button that took nothing during the lock now takes a click, which also shows that
    // the earlier zero was the lock's doing and not a button that never responds.
    QTest::mouseClick(botao, Qt::LeftButton);  // the module's window takes input again
    EXPECT_EQ(cliques, 1);
}

// In the lock the user field is fixed: a login that has lost its row is a
// refused user, and counts.
TEST_F(TelaSenhaTest, NoBloqueioUsuarioSemCadastroContaTentativa) {
    ASSERT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA")));
    tela().defineProgramaAtivo([] { return true; });
    // Removed after the login and before the lock, so the window still holds a login that the
    // database no longer knows.
    banco.executa(QStringLiteral("DELETE FROM CADUSUA WHERE USUARIO = 'ANA'"));
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(campo("Senha"), QStringLiteral("S3NHA"));
        tela().BtOkClick();
        // Called without a condition, because the refusal leaves the lock open and nothing else
        // would end the wait.
        tela().PFinalizaSistema();
    });
    tela().TempoOcioso1Ocioso();
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Usuário inválido!")});
    EXPECT_EQ(tela().TentativasLogin(), 1);
}

// The movement date left empty after a click right of its mask: after the
// message the date typed goes in whole.
TEST_F(TelaSenhaTest, DataDeMovimentoRecebeADigitacaoInteira) {
    abre();
    // Real keyboard focus is needed here, and a field has it only in the active window, so the
    // test waits for the activation before typing.
    QApplication::setActiveWindow(&tela());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tela()));
    // The user is typed and confirmed with Enter first, because it is this check that finds the
    // date right and enables the date field.
    QTest::keyClicks(campo("Usuario"), QStringLiteral("ana"));
    QTest::keyClick(campo("Usuario"), Qt::Key_Return);
    QLineEdit* data = campo("DataMov");
    ASSERT_TRUE(data->isEnabled());
    data->clear();
    data->setFocus();
    // Three pixels from the right edge and halfway down: past the last position of the mask, where
    // the cursor would otherwise stay.
    QTest::mouseClick(data, Qt::LeftButton, {}, QPoint(data->width() - 3, data->height() / 2));
    QTest::keyClick(data, Qt::Key_Return);
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Data de movimento não pode ficar em branco!")});
    ASSERT_TRUE(data->hasFocus());
    // Eight digits fill the whole mask, which supplies the slashes. They fit only if the cursor
    // went back to the start after the message; from the end of the mask they would be lost.
    QTest::keyClicks(data, QStringLiteral("31012024"));
    EXPECT_EQ(data->text(), QStringLiteral("31/01/2024"));
    tela().PFinalizaSistema();
}

TEST_F(TelaSenhaTest, TeclasEnterEscECima) {
    abre();
    QLineEdit* usuario = campo("Usuario");
    usuario->setText(QStringLiteral("ZECA"));
    QTest::keyClick(usuario, Qt::Key_Return);  // leaving with Enter checks the field
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Usuário inválido.")});
    mensagens.registros.clear();
    usuario->setText(QStringLiteral("ANA"));
    QTest::keyClick(usuario, Qt::Key_Return);
    EXPECT_TRUE(mensagens.registros.empty());
    // focusWidget() gives the field that holds the focus within the window even when the window is
    // not active, so no activation is needed, unlike in the previous test.
    EXPECT_EQ(tela().focusWidget(), campo("Senha"));
    QTest::keyClick(campo("Senha"), Qt::Key_Up);
    EXPECT_EQ(tela().focusWidget(), usuario);
    QTest::keyClick(usuario, Qt::Key_Escape);
    EXPECT_EQ(finalizacoes, 1);
    EXPECT_FALSE(tela().isVisible());
}

TEST_F(TelaSenhaTest, TrocaDaPropriaSenha) {
    abre();
    // ADMIN is not offered the change.
    digita(QStringLiteral("ADMIN"), QStringLiteral("S3NHA"));
    // FNovaSenha is set only while the password change window exists, so testing it tells whether
    // this call opened one.
    tela().Image1Click();
    EXPECT_FALSE(FNovaSenha);
    EXPECT_TRUE(mensagens.registros.empty());

    // A wrong current password is refused and counts.
    digita(QStringLiteral("ANA"), QStringLiteral("ERRADA"));
    tela().Image1Click();
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Senha inválida!")});
    // A wrong password given here goes to the same counter as one refused by BtOkClick(), so it
    // also counts towards the limit that ends the program.
    EXPECT_EQ(tela().TentativasLogin(), 1);

    mensagens.registros.clear();
    digita(QStringLiteral("ANA"), QStringLiteral("S3NHA"));
    QStringList avisos;
    QTimer::singleShot(0, [&] {
        // On failure this leaves only the lambda, which is enough to keep the lines below from
        // using a null pointer.
        ASSERT_TRUE(FNovaSenha);
        auto* nova = FNovaSenha->findChild<QLineEdit*>(QStringLiteral("SenhaNova"));
        auto* confirma = FNovaSenha->findChild<QLineEdit*>(QStringLiteral("ConfirmaSenha"));
        FNovaSenha->BtOkClick();  // both empty
        QTest::keyClicks(nova, QStringLiteral("nova1"));
        FNovaSenha->BtOkClick();  // no confirmation
        confirma->setText(QStringLiteral("NOVA2"));
        FNovaSenha->BtOkClick();  // differs
        EXPECT_TRUE(confirma->text().isEmpty());
        // A copy is taken before the attempt that succeeds, so the three messages match the three
        // refusals one to one: no new password, no confirmation, a different confirmation.
        avisos = mensagens.textos();
        confirma->setText(QStringLiteral("NOVA1"));
        FNovaSenha->BtOkClick();
        // After a successful change the window may already be gone, hence the pointer test. If it
        // is still open it is closed here, or Image1Click() would not return.
        if (FNovaSenha && FNovaSenha->isVisible()) FNovaSenha->reject();
    });
    tela().Image1Click();
    EXPECT_EQ(avisos, (QStringList{"Nova Senha não pode ficar em Branco !!!", "Senha de Confirmação não pode ficar em Branco !!!",
                                   "Senha de Confirmação diferente da Nova Senha !!!"}));
    EXPECT_FALSE(FNovaSenha);
    EXPECT_EQ(campo("Senha")->text(), QStringLiteral("NOVA1"));
    tela().FormActivate();  // the window active again keeps what was handed back
    EXPECT_EQ(campo("Senha")->text(), QStringLiteral("NOVA1"));
    EXPECT_EQ(campo("Usuario")->text(), QStringLiteral("ANA"));
    QSqlQuery q(banco.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SENHA FROM CADUSUA WHERE USUARIO = 'ANA'")) && q.next());
    // The column must hold the encoded form. The login that follows uses the new password and so
    // checks the stored value from the other side.
    EXPECT_EQ(q.value(0).toString(), CodificaSenha(QStringLiteral("NOVA1"), 8));
    EXPECT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("NOVA1")));
}

// A login without a CADUSUA row: reported, the window stays open.
TEST_F(TelaSenhaTest, TrocaDeSenhaSemUsuarioNaoFechaComoFeita) {
    abre();
    campo("Usuario")->setText(QStringLiteral("NINGUEM"));
    // Built directly and shown without a wait of its own, so the test can press its button and
    // look at the window afterwards. It takes the login from the sign-on window, which is why the
    // message quotes NINGUEM.
    TFNovaSenha janela(&tela());
    janela.show();
    QCoreApplication::processEvents();
    janela.findChild<QLineEdit*>(QStringLiteral("SenhaNova"))->setText(QStringLiteral("NOVA1"));
    janela.findChild<QLineEdit*>(QStringLiteral("ConfirmaSenha"))->setText(QStringLiteral("NOVA1"));
    janela.BtOkClick();
    EXPECT_EQ(mensagens.textos(),
              QStringList{QStringLiteral("Ocorreu um erro ao gravar a nova senha :\rO usuário NINGUEM não foi encontrado.")});
    EXPECT_TRUE(janela.isVisible());
    // The new password goes back to the sign-on window only after it has been saved; this failure
    // must leave that field empty.
    EXPECT_TRUE(campo("Senha")->text().isEmpty());
}

// Passwords, plain or encoded, reach neither the file log nor MOVLOG nor a
// message, whether the login was right or wrong.
TEST_F(TelaSenhaTest, SenhasNaoChegamAosLogsNemAsMensagens) {
    // Collects what the login passes to the routine service, a further way out for a password
    // besides the two logs and the messages.
    std::vector<QString> relatados;
    TServicosLogin servicos;
    servicos.RegistraRotina = [&](const QString& rotina) { relatados.push_back(rotina); };
    tela(servicos);
    abre();
    // The passwords used here contain a digit or an unusual spelling, so that searching for them
    // cannot match an ordinary word in a log. The three refusals stay below the five that would
    // end the program.
    digita(QStringLiteral("ANA"), QStringLiteral("ERRAD4"));
    tela().BtOkClick();
    abre();
    digita(QStringLiteral("GIL"), QStringLiteral("QUALQR"));
    tela().BtOkClick();
    abre();
    digita(QStringLiteral("ANA"), QStringLiteral("ERRAD4"));
    tela().Image1Click();
    ASSERT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA")));
    ASSERT_TRUE(tela().PLoginAutomatico(QStringLiteral("ADMIN"), QStringLiteral("S3NHA"), hoje(), QStringLiteral("01")));
    TLogArquivo::aguardaGravacao();

    QString logs;
    for (const QString& arquivo : QDir(TLogArquivo::pastaLog()).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile f(TLogArquivo::pastaLog() + arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        logs += QString::fromLatin1(f.readAll());
    }
    // These two checks prove that the log was written and read, for both an accepted and a refused
    // login. An empty text would pass all the searches for passwords below.
    EXPECT_TRUE(logs.contains(QStringLiteral("ANA entrou no sistema"))) << logs.toStdString();
    EXPECT_TRUE(logs.contains(QStringLiteral("Login recusado")));
    QString movlog;
    QSqlQuery q(banco.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT * FROM MOVLOG")));
    // Each column of each row is included, so a column added to MOVLOG is covered as well. The
    // separator keeps neighbouring values from joining into a match.
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i) movlog += q.value(i).toString() + QLatin1Char('|');
    const QString textos = mensagens.textos().join(QLatin1Char('|'));
    QString relatos;
    for (const QString& r : relatados) relatos += r + QLatin1Char('|');

    // Each password is searched for as typed and, for two of them, as encoded too, since the
    // stored form gives access to the same secret.
    for (const QString& segredo : {QStringLiteral("S3NHA"), QStringLiteral("ERRAD4"), QStringLiteral("QUALQR"),
                                   CodificaSenha(QStringLiteral("S3NHA"), 8), CodificaSenha(QStringLiteral("ERRAD4"), 8),
                                   QStringLiteral("051050A49")}) {
        EXPECT_FALSE(logs.contains(segredo)) << segredo.toStdString();
        EXPECT_FALSE(movlog.contains(segredo)) << segredo.toStdString();
        EXPECT_FALSE(textos.contains(segredo)) << segredo.toStdString();
        EXPECT_FALSE(relatos.contains(segredo)) << segredo.toStdString();
    }
}

TEST_F(TelaSenhaTest, ServicosDoLoginNaOrdem) {
    QStringList chamados;
    // Each service adds its mark and argument to one list. A single comparison then checks that it
    // was called, how often, with what value and in what order; a step moved in the login shows up
    // as a changed list.
    TServicosLogin s;
    s.ExtraiLogosBancos = [&] { chamados << QStringLiteral("logos"); };
    s.RegistraRotina = [&](const QString& r) { chamados << QStringLiteral("rotina ") + r; };
    s.AtualizaPeriodoCaixa = [&] { chamados << QStringLiteral("caixa"); };
    s.VerificaAlertaFiscal = [&](const QString& f) { chamados << QStringLiteral("alerta ") + f; };
    s.CarregaServicoUso = [&] { chamados << QStringLiteral("uso"); };
    // The first number is 1 when a menu bar was passed and 0 for null, so "ordem 1 0" means a menu
    // bar and the value 0.
    s.OrdenaMenu = [&](QMenuBar* m, int n) { chamados << QStringLiteral("ordem %1 %2").arg(m != nullptr).arg(n); };
    s.AtualizaNFe = [&](const QString& f) { chamados << QStringLiteral("nfe ") + f; };
    s.AvisoCodigoBeneficio = [&] { chamados << QStringLiteral("aviso"); };
    s.RegistrosAposOk = [&] { chamados << QStringLiteral("registros"); };
    tela(s);
    ASSERT_TRUE(entra(QStringLiteral("ANA"), QStringLiteral("S3NHA")));
    EXPECT_EQ(chamados, (QStringList{"logos", "rotina Senha Inicial", "caixa", "alerta 01", "uso", "ordem 1 0", "nfe 01",
                                     "aviso", "registros"}));
    EXPECT_TRUE(UrlDataAnalytics.get().isEmpty());  // read by the service given
}

namespace {

// Joins all the text logs into one string for searching, once pending writes are done. The text is
// read as Latin-1, which the accented messages expected in it depend on; a file that cannot be
// opened is passed over.
QString logsDoPrograma() {
    TLogArquivo::aguardaGravacao();
    QString r;
    for (const QString& arquivo : QDir(TLogArquivo::pastaLog()).entryList({QStringLiteral("*.txt")}, QDir::Files)) {
        QFile f(TLogArquivo::pastaLog() + arquivo);
        if (f.open(QIODevice::ReadOnly)) r += QString::fromLatin1(f.readAll());
    }
    return r;
}

}  // namespace

// A user switch whose rights cannot be read leaves none of the previous
// user's items on, and no level of his in the session.
TEST_F(TelaSenhaTest, FalhaAoLerOsDireitosNaTrocaNaoDeixaOMenuAnterior) {
    ASSERT_TRUE(entra(QStringLiteral("CAIO"), QStringLiteral("S3NHA")));  // the marker: every item
    EXPECT_EQ(principal->habilitados(), (QStringList{"Sintegra", "DadosZ", "cadusu", "ChatWeb", "INFVER", "Sair1"}));
    EXPECT_EQ(getNivelForm(QStringLiteral("CADUSUARIOS")), QStringLiteral("3"));
    banco.executa(QStringLiteral("DROP TABLE ACESSOMODULO"));  // EDU's rights cannot be read
    mensagens.registros.clear();
    // The result is not checked: whether this login counts as accepted is left open. What the test
    // fixes is that a message appears and that nothing remains of the previous user's rights.
    entra(QStringLiteral("EDU"), QStringLiteral("S3NHA"));
    ASSERT_FALSE(mensagens.registros.empty());
    EXPECT_TRUE(principal->habilitados().isEmpty()) << principal->habilitados().join(QLatin1Char(',')).toStdString();
    EXPECT_NE(getNivelForm(QStringLiteral("CADUSUARIOS")), QStringLiteral("3"));
    EXPECT_NE(getNivelForm(QStringLiteral("FGERASINTEGRA")), QStringLiteral("3"));
    EXPECT_TRUE(TabelaAcessos::linhas().empty());
    // Zero and negative levels both pass, since either means no access; what must not survive is
    // the 3 of the previous user.
    EXPECT_TRUE(TSessao::getInstancia().getNiveisAcesso().busca(QStringLiteral("CadUsuarios")).Nivel <= 0);
}

// Every refusal goes to the log, with the user and never the password, and
// is answered in Portuguese: a user too long for the field is no user.
TEST_F(TelaSenhaTest, RecusasNoLogEEmPortugues) {
    struct Caso {
        const char* nome;
        QString usuario;
        const char* senha;
        const char* filial;
        QString resposta;
        QString noLog;
    };
    // Far longer than the user field allows, which only the hand-over can deliver, as it passes
    // the login without typing.
    const QString longo(10000, QLatin1Char('X'));
    const Caso casos[] = {
        {"usuário em branco", QString(), "S3NHA", "01", QStringLiteral("O usuário não pode ficar em branco!"),
         QStringLiteral("Login recusado: O usuário não pode ficar em branco!")},
        {"usuário errado", QStringLiteral("ZECA"), "S3NHA", "01", QStringLiteral("Usuário inválido."),
         QStringLiteral("Login recusado (usuário ZECA): Usuário inválido.")},
        {"senha errada", QStringLiteral("ANA"), "ERRAD4", "01", QStringLiteral("Senha inválida!"),
         QStringLiteral("Login recusado (usuário ANA): Senha inválida!")},
        {"filial que não existe", QStringLiteral("ANA"), "S3NHA", "09", QStringLiteral("Código de filial inválido."),
         QStringLiteral("Login recusado (usuário ANA): Código de filial inválido.")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        mensagens.registros.clear();
        EXPECT_FALSE(entra(c.usuario, QString::fromLatin1(c.senha), QString::fromLatin1(c.filial)));
        // value(0) gives an empty string when there was no message, so a missing refusal fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(mensagens.textos().value(0), c.resposta);
        // The log keeps growing over the cases, so each expected line carries its own user and
        // reason. With an empty user the part in brackets is left out.
        EXPECT_TRUE(logsDoPrograma().contains(c.noLog)) << c.noLog.toStdString();
        // A refused login leaves the window open, so it is hidden before the next case.
        tela().hide();
    }

    // The hand-over of a user of 10,000 characters: refused, in Portuguese,
    // without asking the database.
    delete t.data();
    mensagens.registros.clear();
    tela();
    // The refused hand-over falls back to the window, as in the tests above, and this cancels it
    // so that the call can return false.
    QTimer::singleShot(0, [&] { tela().BtCancelarClick(); });
    EXPECT_FALSE(tela().PLoginAutomatico(longo, QStringLiteral("S3NHA"), hoje(), QStringLiteral("01")));
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Usuário inválido!")});
    const QString logs = logsDoPrograma();
    EXPECT_TRUE(logs.contains(QStringLiteral("Login recusado (usuário XXXXXXXXXX): Usuário inválido!")));
    // The log cuts the login to ten characters: the line above finds ten between the brackets, and
    // this one makes sure that no run of eleven got in anywhere.
    EXPECT_FALSE(logs.contains(QString(11, QLatin1Char('X'))));
    for (const QString& segredo : {QStringLiteral("S3NHA"), QStringLiteral("ERRAD4")}) EXPECT_FALSE(logs.contains(segredo));
}
