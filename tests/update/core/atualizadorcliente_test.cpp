/*
 * Exercises the updater client against ServidorAtualizador, a local test server whose port the
 * client learns from an environment variable. A test decides the server's replies through
 * aoReceber and the user's answers through avisos.respostas, connects, searches, and then checks
 * the commands received, the notices, the VERSOESCAB columns and the recorded actions. The
 * connection must come before the search. The search asks [STATUS] first; it goes on to [BUSCAR],
 * or, when the user accepts the offer, to [CONFIGCLI] and [ATUALIZAR]. Replies end with "|" and
 * may arrive cut at any point.
 */
#include "update/core/atualizadorcliente.h"

#include "base/erro.h"
#include "base/globais.h"
#include "data/conexao.h"
#include "data/conexoesmenu.h"
#include "data/funcoesbd.h"
#include "platform/inifile.h"
#include "platform/pastaprograma.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "update/core/avisosgravados.h"
#include "update/core/servidoratualizador.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AtualizadorClienteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults let the offer through: the updater is on, and the logged user JOAO is in
        // the list of those who may update. Tests change one of these to close the way.
        banco.executa(QStringLiteral(
            "INSERT INTO VERSOESCAB (USAATUALIZADORONLINE, NOMESERVIDOR, USUARIOSATUALIZAVERSAO) "
            "VALUES ('S', '127.0.0.1', 'MARIA,JOAO');"
            "INSERT INTO VERSOESITEM (CODSISTEMA, VERSAO) VALUES ('0000', '1');"
            "INSERT INTO VERSOESITEM (CODSISTEMA, VERSAO) VALUES ('0015', '2')"));
        // This holder, the globals and the environment belong to the whole process, so TearDown
        // has to undo them or they would reach the next test.
        TMenuPrinConexoes::setCnVeltrax(banco.db());
        UsuarioLogadoLogin.set(QStringLiteral("JOAO"));
        TextoVersao.set(QStringLiteral("v.29.06da0(QZ)"));
        // Must be set before a client is made, since the constructor already rejects a bad port.
        qputenv("PELVANTORI_PORTAATUALIZADOR", QByteArray::number(servidor.porta()));
        // The usual server: free for a search, and the update reported in steps.
        servidor.aoReceber = [this](const QString& comando) {
            // No other command is answered by default. The test of the time limit relies on this:
            // its [ATUALIZAR] stays without a reply.
            if (comando == QLatin1String("[STATUS]")) servidor.envia(QStringLiteral("[STATUS]:0|"));
        };
    }
    void TearDown() override {
        // The two limits are set by single tests but removed here, so they go away even when a
        // test ends early on an ASSERT.
        qunsetenv("PELVANTORI_PORTAATUALIZADOR");
        qunsetenv("PELVANTORI_TEMPORESPOSTAATUALIZADOR");
        qunsetenv("PELVANTORI_TEMPOMAXIMOATUALIZACAO");
        // TearDown runs before the fixture's members are destroyed, so the holder lets go of the
        // connection while banco still exists.
        TMenuPrinConexoes::limpa();
        LimpaGlobais();
    }

    // A client with recorded actions.
    std::unique_ptr<TAtualizadorCliente> cliente() {
        // Each call gives a new client with nothing remembered from an earlier one. The actions
        // only record, so ending the program does not end the test process; they write into the
        // fixture, which must outlive the client.
        auto c = std::make_unique<TAtualizadorCliente>(avisos);
        TAtualizadorCliente::Acoes acoes;
        acoes.abreAgendamento = [this] { ++agendamentos; };
        acoes.paraTimersPrincipais = [this] { ++timersParados; };
        // The list keeps both the number of calls and their argument: a single true means one
        // request to end and restart, a single false one request to end for good.
        acoes.encerraPrograma = [this](bool reiniciar) { encerramentos << reiniciar; };
        c->defineAcoes(acoes);
        return c;
    }
    // Connects and searches, as the updater window does.
    void busca(TAtualizadorCliente& c) {
        // With an accepted update, PBuscaAtualizacoes returns only after the end, an error or the
        // time limit, so tests look at encerramentos right after this helper. A failed ASSERT
        // leaves only the helper, not the test.
        ASSERT_TRUE(c.FConectaServidor());
        c.PBuscaAtualizacoes();
    }
    bool recebeu(const QString& comando) {
        // A command can reach the server after the client's call has returned, so it gets up to
        // 3000 ms to appear.
        return EsperaAte([&] { return servidor.comandos.contains(comando); }, 3000);
    }
    // The column name is joined into the SQL because a name cannot be a bound parameter. Without a
    // row the result is an invalid QVariant.
    QVariant valor(const QString& campo) {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM VERSOESCAB"));
        return q.next() ? q.value(0) : QVariant();
    }

    BancoTeste banco;
    ConexaoPrograma conexao{banco};
    ServidorAtualizador servidor;
    AvisosGravados avisos;
    int agendamentos = 0;
    int timersParados = 0;
    QList<bool> encerramentos;
};

const QString kPergunta = QStringLiteral("Existem novas versões disponiveis, atualizar agora?");

}  // namespace

TEST_F(AtualizadorClienteTest, ConectaELembraOServidorNoVeltraxIni) {
    auto c = cliente();
    EXPECT_TRUE(c->FConectaServidor());
    EXPECT_TRUE(c->Conectado);
    const platform::IniFile ini(platform::arquivoNaPastaPrograma(QStringLiteral("Veltrax.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("ATUALIZADOR"), QStringLiteral("Servidor")), QStringLiteral("127.0.0.1"));
    // The server notes the connection on its own side, possibly later than the client, hence the
    // wait.
    ASSERT_TRUE(EsperaAte([&] { return servidor.conexoes == 1; }));
}

TEST_F(AtualizadorClienteTest, ServidorForaDeUsoOuInalcancavel) {
    // With the updater off, the answer is a plain false and the server sees no connection. An
    // unreachable server, below, is an error instead.
    banco.executa(QStringLiteral("UPDATE VERSOESCAB SET USAATUALIZADORONLINE = 'N'"));
    EXPECT_FALSE(cliente()->FConectaServidor());
    EXPECT_EQ(servidor.conexoes, 0);

    banco.executa(QStringLiteral("UPDATE VERSOESCAB SET USAATUALIZADORONLINE = 'S'"));
    quint16 fechada;
    {
        // Port 0 lets the system choose a free port; the server closes at the end of the block,
        // which leaves a port number where nobody listens.
        QTcpServer outro;
        outro.listen(QHostAddress::LocalHost, 0);
        fechada = outro.serverPort();
    }
    qputenv("PELVANTORI_PORTAATUALIZADOR", QByteArray::number(fechada));
    auto c = cliente();
    EXPECT_THROW(c->FConectaServidor(), Erro);
    EXPECT_FALSE(c->Conectado);
    // The error is left to the caller and not also shown as a notice.
    EXPECT_TRUE(avisos.registros.empty());
}

TEST_F(AtualizadorClienteTest, SemAColunaDoAtualizadorNaoConecta) {
    // The program's connection is released before the column is dropped and handed over again
    // before the client is made. A missing column then counts as the updater being off: false,
    // with no exception.
    TMenuPrinConexoes::limpa();
    banco.executa(QStringLiteral("ALTER TABLE VERSOESCAB DROP USAATUALIZADORONLINE"));
    TMenuPrinConexoes::setCnVeltrax(banco.db());
    EXPECT_FALSE(cliente()->FConectaServidor());
}

TEST_F(AtualizadorClienteTest, UsuarioForaDaListaNaoEPerguntadoMasABuscaEPedida) {
    // "joao" shows that case matters in the list, PEDRO is not in it, and the empty login matches
    // nothing.
    for (const char* login : {"joao", "PEDRO", ""}) {
        SCOPED_TRACE(login);
        UsuarioLogadoLogin.set(QString::fromLatin1(login));
        // The server is shared by the rounds, so its record is emptied to allow the exact
        // comparison below.
        servidor.comandos.clear();
        auto c = cliente();
        busca(*c);
        EXPECT_TRUE(recebeu(QStringLiteral("[BUSCAR]")));
        EXPECT_EQ(servidor.comandos, (QStringList{"[STATUS]", "[BUSCAR]"}));
    }
    // A blank after the comma keeps the name from matching.
    banco.executa(QStringLiteral("UPDATE VERSOESCAB SET USUARIOSATUALIZAVERSAO = 'MARIA, JOAO'"));
    UsuarioLogadoLogin.set(QStringLiteral("JOAO"));
    auto c = cliente();
    busca(*c);
    EXPECT_TRUE(recebeu(QStringLiteral("[BUSCAR]")));
    // The notices were never cleared, so this covers all four searches of the test.
    EXPECT_TRUE(avisos.registros.empty()) << avisos.textos().join(QLatin1Char('|')).toStdString();
}

// Status 3, unlike 0, ends the search after [STATUS]: no offer to the user and no [BUSCAR].
TEST_F(AtualizadorClienteTest, ServidorOcupadoEncerraABuscaSemBuscar) {
    servidor.aoReceber = [this](const QString& comando) {
        if (comando == QLatin1String("[STATUS]")) servidor.envia(QStringLiteral("[STATUS]:3|"));
    };
    auto c = cliente();
    busca(*c);
    EXPECT_EQ(c->StatusServidor, 3);
    EsperaAte([] { return false; }, 200);  // anything more would have arrived by now
    EXPECT_EQ(servidor.comandos, QStringList{"[STATUS]"});
    EXPECT_TRUE(avisos.registros.empty());
}

// Joined, the pieces read "[STATUS]:x|[OK]:1|[STATUS]:0|". The x is not a number and is passed
// over, [OK] is no answer to the question, and the last reply, cut both inside its name and before
// its value, gives 0.
TEST_F(AtualizadorClienteTest, NumeroIlegivelEIgnoradoERespostaPartidaEReunida) {
    servidor.aoReceber = [this](const QString& comando) {
        if (comando == QLatin1String("[STATUS]"))
            servidor.enviaEmPartes({QStringLiteral("[STATUS]:x|[OK]:1|[STA"), QStringLiteral("TUS]:"),
                                    QStringLiteral("0|")});
    };
    // PEDRO is not in the list, so no offer comes between the status and [BUSCAR].
    UsuarioLogadoLogin.set(QStringLiteral("PEDRO"));
    auto c = cliente();
    busca(*c);
    EXPECT_EQ(c->StatusServidor, 0);
    EXPECT_TRUE(recebeu(QStringLiteral("[BUSCAR]")));
}

TEST_F(AtualizadorClienteTest, StatusSemRespostaTemLimite) {
    qputenv("PELVANTORI_TEMPORESPOSTAATUALIZADOR", "1");
    servidor.aoReceber = nullptr;  // never answers
    auto c = cliente();
    // Connects and searches separately instead of through busca, because only the search may
    // throw. The exact list of commands below shows that the question is not repeated.
    ASSERT_TRUE(c->FConectaServidor());
    EXPECT_THROW(c->PBuscaAtualizacoes(), Erro);
    EXPECT_EQ(servidor.comandos, QStringList{"[STATUS]"});
}

TEST_F(AtualizadorClienteTest, AgendamentoPendenteSuprimeAOferta) {
    // Tomorrow by the database's own date. The search is still requested; only the question to the
    // user is left out.
    banco.executa(QStringLiteral("UPDATE VERSOESCAB SET DT_AGENDAMENTO = CURRENT_DATE + 1, HR_AGENDAMENTO = '08:00'"));
    auto c = cliente();
    busca(*c);
    EXPECT_TRUE(recebeu(QStringLiteral("[BUSCAR]")));
    EXPECT_FALSE(avisos.tipos().contains(QStringLiteral("pergunta")));

    // A schedule in the past does not.
    banco.executa(QStringLiteral("UPDATE VERSOESCAB SET DT_AGENDAMENTO = CURRENT_DATE - 1"));
    auto outro = cliente();
    busca(*outro);
    // avisos was not emptied, so a single question in the list also proves that the first client
    // asked none.
    EXPECT_EQ(avisos.textos(), QStringList{kPergunta});
}

TEST_F(AtualizadorClienteTest, AgendamentoPendenteEmHojeComparaHoraEMinuto) {
    const QDate hoje(2024, 5, 20);
    // The 45 seconds matter: 14:30 still counts as pending at 14:30:45, so only hour and minute
    // are compared, and 14:29 is past. On another day the hour has no say: tomorrow is pending
    // even without one, yesterday is not even at 23:59. A null date, or today with an empty or
    // unreadable hour, is not pending.
    const QDateTime agora(hoje, QTime(14, 30, 45));
    struct Caso {
        QDate data;
        const char* hora;
        bool pendente;
    };
    const Caso casos[] = {
        {hoje.addDays(1), "", true},      {hoje.addDays(-1), "23:59", false}, {QDate(), "", false},
        {hoje, "", false},                {hoje, "14:30", true},              {hoje, "14:29", false},
        {hoje, "15:00", true},            {hoje, "13:59", false},             {hoje, "xx:yy", false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TAtualizadorCliente::AgendamentoPendenteEm(c.data, QString::fromLatin1(c.hora), agora), c.pendente)
            << c.data.toString().toStdString() << " " << c.hora;
}

TEST_F(AtualizadorClienteTest, DuasRecusasGuardamAPrimeira) {
    // No answer was prepared, so the offer counts as refused. A refusal opens the scheduling,
    // stores its date and the program's version, and still sends [BUSCAR].
    auto c = cliente();
    busca(*c);
    EXPECT_EQ(avisos.textos(), QStringList{kPergunta});
    EXPECT_EQ(agendamentos, 1);
    EXPECT_TRUE(recebeu(QStringLiteral("[BUSCAR]")));
    EXPECT_EQ(valor(QStringLiteral("DATARECUSAATUALIZACAO")).toDate(), QDate::currentDate());
    EXPECT_EQ(valor(QStringLiteral("VERSAORECUSAATUALIZACAO")).toString(), QStringLiteral("v.29.06da0(QZ)"));

    // The stored date is moved three days back and the version changed to v.30, so a second
    // refusal that overwrote either column would show. It opens the scheduling again but leaves
    // both columns alone.
    banco.executa(QStringLiteral("UPDATE VERSOESCAB SET DATARECUSAATUALIZACAO = CURRENT_DATE - 3"));
    TextoVersao.set(QStringLiteral("v.30"));
    auto outro = cliente();
    busca(*outro);
    EXPECT_EQ(agendamentos, 2);
    EXPECT_EQ(valor(QStringLiteral("DATARECUSAATUALIZACAO")).toDate(), QDate::currentDate().addDays(-3));
    EXPECT_EQ(valor(QStringLiteral("VERSAORECUSAATUALIZACAO")).toString(), QStringLiteral("v.29.06da0(QZ)"));
}

// The road of an accepted update: the connections close, the server reports
// its steps (split and joined), drops the connection, the client connects
// again and hears the end; then the connections reopen and the program is
// restarted.
TEST_F(AtualizadorClienteTest, AtualizacaoAceitaSobreviveAQuedaEReinicia) {
    // The one answer is a yes to the offer.
    avisos.respostas = {true};
    QStringList status;
    int progressoVisto = -1;
    bool fechadasDurante = false;
    servidor.aoReceber = [&](const QString& comando) {
        if (comando == QLatin1String("[STATUS]")) servidor.envia(QStringLiteral("[STATUS]:0|"));
        if (comando == QLatin1String("[ATUALIZAR]")) {
            // The cuts fall in bad places on purpose. "[PROGRESSO]:4" followed by "0|" must give
            // 40, not 4; "[ATUALIZAN" and "DO]:2|" make one reply; the loose "texto" before
            // [ATUALIZANDO]:3 must not hide it.
            servidor.enviaEmPartes({QStringLiteral("[OK]:1|[ATUALIZANDO]:1|[PROGRESSO]:4"), QStringLiteral("0|"),
                                    QStringLiteral("[ATUALIZAN"), QStringLiteral("DO]:2|texto[ATUALIZANDO]:3|")});
            // The delay leaves the client time to read the steps. The state of the connections is
            // taken just before the drop, in the middle of the update.
            QTimer::singleShot(200, &servidor, [&] {
                fechadasDurante = !TMenuPrinConexoes::CnVeltrax().isOpen();
                servidor.derruba();
            });
        }
    };
    servidor.aoConectar = [&](int n) {
        // Only the second connection, the one made after the drop, hears the last steps; 5 is the
        // end.
        if (n == 2) servidor.enviaEmPartes({QStringLiteral("[ATUALIZANDO]:4|"), QStringLiteral("[ATUALIZANDO]:5|")});
    };
    auto c = cliente();
    QObject::connect(c.get(), &TAtualizadorCliente::mensagemStatus, [&](const QString& t) { status << t; });
    QObject::connect(c.get(), &TAtualizadorCliente::progresso, [&](int n) { progressoVisto = n; });

    busca(*c);
    // Only the first three commands are compared, so whatever the client sends after connecting
    // again is left open. The company fields are empty because the test sets no company data.
    EXPECT_EQ(servidor.comandos.mid(0, 3),
              (QStringList{"[STATUS]", "[CONFIGCLI]CODEMP:|RAZEMP:|NOMEMP:|CGCEMP:", "[ATUALIZAR]"}));
    EXPECT_EQ(servidor.conexoes, 2);
    EXPECT_TRUE(fechadasDurante);
    EXPECT_EQ(timersParados, 1);
    EXPECT_EQ(progressoVisto, 40);
    // The exact list shows each text once and in order, in spite of the cut replies and the second
    // connection.
    EXPECT_EQ(status, (QStringList{"Buscando atualizações.", "Realizando download de novas versões",
                                   "Realizando backup do banco de dados", "Realizando atualização de base de dados",
                                   "Realizando atualização de versão"}));
    EXPECT_FALSE(c->Aguardando);
    EXPECT_FALSE(c->ErroAtualizacao);
    EXPECT_EQ(encerramentos, QList<bool>{true});
    EXPECT_EQ(avisos.textos(),
              (QStringList{kPergunta, QStringLiteral("O sistema será reiniciado para aplicar as alterações.")}));
    EXPECT_TRUE(TMenuPrinConexoes::CnVeltrax().isOpen());
}

// While the server updates, the database is really free: another program
// opens it (the embedded engine admits one process at a time). The main
// window's kept queries of Acessos and CadUsua held transactions that made
// the engine refuse to let go of the connection.
TEST_F(AtualizadorClienteTest, AtualizacaoLiberaOBancoParaOServidor) {
    CarregaAcessos(banco.db());  // as the main window does at its creation
    // The program's other connection is requested too, so the update has to let go of both.
    TConexao::getInstancia().getConexao();
    avisos.respostas = {true};
    QString outroPrograma;
    servidor.aoReceber = [&](const QString& comando) {
        if (comando == QLatin1String("[STATUS]")) servidor.envia(QStringLiteral("[STATUS]:0|"));
        if (comando != QLatin1String("[ATUALIZAR]")) return;
        QTimer::singleShot(100, &servidor, [&] {
            // The server's part: another process opens the database.
            QTemporaryDir pasta;
            QProcess p;
            p.setWorkingDirectory(pasta.path());
            p.start(QStringLiteral(PELVANTORI_BINARY_DIR "/gerasintegra"),
                    {QStringLiteral("--banco"), banco.caminho(), QStringLiteral("--filial"), QStringLiteral("01"),
                     QStringLiteral("--inicio"), QStringLiteral("01/02/2024"), QStringLiteral("--fim"),
                     QStringLiteral("29/02/2024"), QStringLiteral("--saida"), QStringLiteral("Lerme.txt")});
            // The end of the update is sent only after the tool has finished; sent earlier, the
            // client could reopen the database while the tool was still trying to open it.
            p.waitForFinished(60000);
            outroPrograma = QString::fromUtf8(p.readAllStandardError());
            servidor.envia(QStringLiteral("[ATUALIZANDO]:5|"));
        });
    };
    auto c = cliente();
    busca(*c);
    EXPECT_EQ(encerramentos, QList<bool>{true});
    // An empty text would also pass the next check, for instance if the tool never ran. The tool
    // may complain of something else, but not that it could not open the database.
    EXPECT_FALSE(outroPrograma.isEmpty());
    EXPECT_FALSE(outroPrograma.startsWith(QStringLiteral("Não foi possível abrir o banco"))) << outroPrograma.toStdString();
    EXPECT_TRUE(TMenuPrinConexoes::CnVeltrax().isOpen());  // open again afterwards
    LiberaAcessos();
}

TEST_F(AtualizadorClienteTest, ErrosDoServidorEncerramOPrograma) {
    // alertas lists the alerts expected beyond the question and the closing notice: error 3 has a
    // text of its own, 0 and 12 have none.
    struct Caso {
        const char* resposta;
        QStringList alertas;
    };
    const Caso casos[] = {
        {"[ERRO]:0|", {}},  // no message of its own
        {"[ERRO]:3|", {QStringLiteral("[ERRO 3] Erro ao tentar realizar backup do banco de dados.\rFavor entrar em "
                                      "contato com a Central de Suporte.")}},
        {"[ERRO]:12|", {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.resposta);
        // The fixture serves all the cases, so records and answer are set afresh; otherwise the
        // exact comparisons would include the case before.
        avisos.registros.clear();
        avisos.respostas = {true};
        encerramentos.clear();
        servidor.aoReceber = [&](const QString& comando) {
            if (comando == QLatin1String("[STATUS]")) servidor.envia(QStringLiteral("[STATUS]:0|"));
            if (comando == QLatin1String("[ATUALIZAR]")) servidor.envia(QString::fromLatin1(caso.resposta));
        };
        auto c = cliente();
        busca(*c);
        EXPECT_TRUE(c->ErroAtualizacao);
        // After an error the program is ended without a restart, whether or not the error has a
        // text.
        EXPECT_EQ(encerramentos, QList<bool>{false});
        QStringList alertas;
        for (const auto& r : avisos.registros)
            if (r.tipo == QLatin1String("alerta")) alertas << r.texto;
        EXPECT_EQ(alertas, caso.alertas);
        EXPECT_EQ(avisos.textos().last(),
                  QStringLiteral("O sistema será encerrado. Em caso de dúvida sobre o erro, contate o Suporte Técnico."));
    }
}

TEST_F(AtualizadorClienteTest, AtualizacaoSemFimInformadoTemLimite) {
    // One second, as the message below spells out. The default server never answers [ATUALIZAR],
    // so only this limit ends the wait; the program is then closed without a restart, with the
    // connection open again.
    qputenv("PELVANTORI_TEMPOMAXIMOATUALIZACAO", "1");
    avisos.respostas = {true};
    auto c = cliente();
    busca(*c);
    EXPECT_EQ(encerramentos, QList<bool>{false});
    EXPECT_TRUE(avisos.textos().contains(
        QStringLiteral("O servidor de atualização não informou o fim da atualização em 1 segundo.")));
    EXPECT_TRUE(TMenuPrinConexoes::CnVeltrax().isOpen());
}

// FConectaServidor is never called here. Sending gives false, the status is -1, and the search
// returns without an exception or a notice.
TEST_F(AtualizadorClienteTest, SemConexaoNadaEEnviado) {
    auto c = cliente();
    EXPECT_FALSE(c->FEnviaComando(QStringLiteral("[STATUS]")));
    EXPECT_EQ(c->FStatusServidor(), -1);
    c->PBuscaAtualizacoes();  // stops at once
    EXPECT_TRUE(avisos.registros.empty());
}

TEST_F(AtualizadorClienteTest, ConfiguracaoInvalidaDaPortaEAvisada) {
    qputenv("PELVANTORI_PORTAATUALIZADOR", "porta");
    // The constructor itself throws, so a port that is not a number is noticed before any attempt
    // to connect.
    EXPECT_THROW(TAtualizadorCliente c(avisos), Erro);
}
