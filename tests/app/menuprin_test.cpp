#include "app/configconexoesmenu.h"
#include "data/conexoesmenu.h"
#include "base/globais.h"
#include "app/menuprin.h"
#include "data/conexao.h"
#include "base/criptografia.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"
#include "support/programafalso.h"
#include "widgets/enderecoweb.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void escreve(const QString& pasta, const QString& nome, const QString& conteudo) {
    QFile f(QDir(pasta).filePath(nome));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(platform::paraWin1252(conteudo));
}

// Records which road the first activation took.
struct LoginRegistrado : ILoginPrograma {
    int automaticos = 0, janelas = 0;
    TColParametros recebidos;
    bool resposta = true;
    bool loginAutomatico(const TColParametros& p, QWidget*) override { ++automaticos; recebidos = p; return resposta; }
    bool loginJanela(QWidget*) override { ++janelas; return resposta; }
};

// A module window that may refuse to close.
class Filha : public QWidget {
public:
    bool recusa = false;
protected:
    void closeEvent(QCloseEvent* e) override { recusa ? e->ignore() : e->accept(); }
};

class MenuPrinTest : public ::testing::Test {
protected:
    void SetUp() override {
        banco.executa(QStringLiteral("INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (1, 'Ferragens São João', 'FSJ Relatórios');"
                                     "INSERT INTO PARACAD (ANOBASE) VALUES (50)"));
        platform::definePastaPrograma(pasta.path());
        escreve(pasta.path(), QStringLiteral("Caminho.Dir"), banco.caminho() + QStringLiteral("\r\n"));
    }
    void TearDown() override {
        platform::definePastaPrograma(QString());
        LimpaGlobais();
    }
    std::unique_ptr<TMenuPrin> cria(LoginRegistrado** login, const QStringList& argumentos = {QStringLiteral("Pelvantori")}) {
        auto l = std::make_unique<LoginRegistrado>();
        *login = l.get();
        return std::make_unique<TMenuPrin>(std::move(l), argumentos);
    }
    BancoTeste banco;
    QTemporaryDir pasta;
    GravadorMensagens mensagens;
};

}  // namespace

TEST_F(MenuPrinTest, CriacaoConectaELeOsValoresDoPrograma) {
    LoginRegistrado* login;
    auto janela = cria(&login);
    ASSERT_TRUE(janela->criadaComSucesso()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(janela->windowTitle().endsWith(QStringLiteral("v.29.06da0(QZ)")));
    EXPECT_EQ(NomeEmpresaGeral.get(), QStringLiteral("Ferragens São João"));
    EXPECT_EQ(NomeEmpresaRelatorio.get(), QStringLiteral("FSJ Relatórios"));
    EXPECT_EQ(AnoBaseGlobal.get(), 50);
    EXPECT_EQ(CodigoSistemaAtual.get(), QStringLiteral("STG"));
    EXPECT_EQ(TituloJanelaPrincipal.get(), janela->windowTitle());
    // One database: both names reach the same connection.
    EXPECT_EQ(janela->CnVeltraxLocal().connectionName(), janela->CnVeltrax().connectionName());
    EXPECT_TRUE(mensagens.registros.empty());
}

// The suite's tables may lack the schema's CODIGO of EMPRESA and columns of
// PARACAD other than ANOBASE: the window reads only what it shows.
TEST_F(MenuPrinTest, CriacaoComEmpresaSemCodigoEParacadIncompleto) {
    banco.executa(QStringLiteral("DROP TABLE EMPRESA;"
                                 "CREATE TABLE EMPRESA (EMPRESA CHAR(12), EMPRESAREL VARCHAR(60));"
                                 "INSERT INTO EMPRESA (EMPRESA, EMPRESAREL) VALUES ('Loja Única', NULL);"
                                 "INSERT INTO EMPRESA (EMPRESA, EMPRESAREL) VALUES ('Outra', 'Outra Rel');"
                                 "ALTER TABLE PARACAD DROP ACESSACADUSUARIOSOMENTESERVIDOR;"
                                 "ALTER TABLE PARACAD DROP PORTACOMUNICACAO"));
    LoginRegistrado* login;
    auto janela = cria(&login);
    ASSERT_TRUE(janela->criadaComSucesso()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(NomeEmpresaGeral.get(), QStringLiteral("Loja Única  "));  // CHAR(12) at its width
    EXPECT_EQ(NomeEmpresaRelatorio.get(), QString());
    EXPECT_EQ(AnoBaseGlobal.get(), 50);
    EXPECT_TRUE(mensagens.registros.empty());
}

TEST_F(MenuPrinTest, SemEmpresaNemParametrosOsValoresFicamVazios) {
    banco.executa(QStringLiteral("DELETE FROM EMPRESA; DELETE FROM PARACAD"));
    NomeEmpresaGeral.set(QStringLiteral("anterior"));
    AnoBaseGlobal.set(9);
    LoginRegistrado* login;
    auto janela = cria(&login);
    ASSERT_TRUE(janela->criadaComSucesso()) << mensagens.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(NomeEmpresaGeral.get(), QString());
    EXPECT_EQ(NomeEmpresaRelatorio.get(), QString());
    EXPECT_EQ(AnoBaseGlobal.get(), 0);
}

TEST_F(MenuPrinTest, SemATabelaEmpresaAvisaEmPortugues) {
    banco.executa(QStringLiteral("DROP TABLE EMPRESA"));
    LoginRegistrado* login;
    auto janela = cria(&login);
    EXPECT_FALSE(janela->criadaComSucesso());
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_EQ(mensagens.registros[0].texto,
              QStringLiteral("Não foi possível abrir as tabelas do sistema.\rMotivo: ") + TraduzErroBanco(QStringLiteral("Table unknown")));
}

TEST_F(MenuPrinTest, SemConexaoAvisaENaoSegue) {
    escreve(pasta.path(), QStringLiteral("Caminho.Dir"), pasta.filePath(QStringLiteral("naoexiste.fdb")));
    LoginRegistrado* login;
    auto janela = cria(&login);
    EXPECT_FALSE(janela->criadaComSucesso());
    ASSERT_EQ(mensagens.registros.size(), 1u);
    EXPECT_TRUE(mensagens.registros[0].texto.startsWith(QStringLiteral("Impossível conectar ao banco de dados pelo seguinte motivo: \r")));
}

TEST_F(MenuPrinTest, PrimeiraAtivacaoPeloMenuEntraSemJanela) {
    const QString parametro = TParametrosMenu::montaParametro({QStringLiteral("ANA"), QStringLiteral("s3nha"), QStringLiteral("001"),
                                                               QStringLiteral("16/12/2026")});
    LoginRegistrado* login;
    auto janela = cria(&login, {QStringLiteral("Pelvantori"), parametro});
    ASSERT_TRUE(janela->criadaComSucesso());
    janela->FormActivate();
    janela->FormActivate();  // later activations do not log in again
    EXPECT_EQ(login->automaticos, 1);
    EXPECT_EQ(login->janelas, 0);
    EXPECT_EQ(login->recebidos.Usuario, QStringLiteral("ANA"));
    EXPECT_EQ(login->recebidos.Senha, QStringLiteral("s3nha"));
    EXPECT_EQ(login->recebidos.Filial, QStringLiteral("001"));
    EXPECT_EQ(login->recebidos.Data, QStringLiteral("16/12/2026"));
    EXPECT_TRUE(janela->JaAtivado());
}

TEST_F(MenuPrinTest, PrimeiraAtivacaoSemParametroMostraOLogin) {
    // Letter case matters: this is not a hand-over.
    LoginRegistrado* login;
    auto janela = cria(&login, {QStringLiteral("Pelvantori"), QStringLiteral("controleveltrax x")});
    ASSERT_TRUE(janela->criadaComSucesso());
    janela->FormActivate();
    EXPECT_EQ(login->automaticos, 0);
    EXPECT_EQ(login->janelas, 1);
}

TEST_F(MenuPrinTest, FecharFechaAsFilhasEmOrdemOuDesisteSeUmaRecusa) {
    LoginRegistrado* login;
    auto janela = cria(&login);
    ASSERT_TRUE(janela->criadaComSucesso());
    QPointer<Filha> a, b;
    janela->defineFabrica(QStringLiteral("Sintegra"), [&] { return a = new Filha; });
    janela->defineFabrica(QStringLiteral("DadosZ"), [&] { return b = new Filha; });
    janela->show();
    janela->SintegraClick();
    janela->DadosZClick();
    janela->SintegraClick();  // created once, kept
    ASSERT_TRUE(a && b);
    EXPECT_EQ(janela->areaMdi()->subWindowList().size(), 2);

    b->recusa = true;
    EXPECT_FALSE(janela->close());
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(b);

    b->recusa = false;
    EXPECT_TRUE(janela->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

namespace {

// A listening socket whose queue is full: a connection to it is neither
// accepted nor refused (as a host that drops the packets, a machine without
// a way out).
class BuracoNegro {
public:
    BuracoNegro() {
        m_escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        if (::bind(m_escuta, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(m_escuta, 0) != 0 ||
            ::getsockname(m_escuta, reinterpret_cast<sockaddr*>(&a), &n) != 0)
            return;
        m_porta = ntohs(a.sin_port);
        for (int& c : m_cheios) {
            c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
        QThread::msleep(100);
    }
    ~BuracoNegro() {
        for (int c : m_cheios) ::close(c);
        ::close(m_escuta);
    }
    quint16 porta() const { return m_porta; }

private:
    int m_escuta = -1;
    int m_cheios[3] = {-1, -1, -1};
    quint16 m_porta = 0;
};

}  // namespace

// Leaving waits on the exit-time update check only while it learns whether
// the internet can be reached, a short while, and shows it meanwhile (busy
// cursor, a status line); without internet the update is not looked for.
TEST_F(MenuPrinTest, FecharMostraAVerificacaoDeAtualizacaoEEsperaPouco) {
    LoginRegistrado* login;
    auto janela = cria(&login);
    ASSERT_TRUE(janela->criadaComSucesso());
    int atualizacoes = 0;
    janela->defineAtualizaNaSaida([&](QWidget*) { ++atualizacoes; });
    bool cursorOcupado = false;
    QString status;
    janela->defineTemInternet([&] {
        cursorOcupado = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        status = janela->statusBar()->currentMessage();
        return false;
    });
    janela->show();
    EXPECT_TRUE(janela->close());
    EXPECT_TRUE(cursorOcupado);
    EXPECT_EQ(status, QStringLiteral("Verificando atualizações do sistema..."));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(janela->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(atualizacoes, 0);

    // The program's own check, towards a host that never answers: the
    // closing ends well before the 3 s the check took before (about 1 s).
    BuracoNegro buraco;
    ASSERT_NE(buraco.porta(), 0);
    auto outra = cria(&login);
    ASSERT_TRUE(outra->criadaComSucesso());
    outra->defineAtualizaNaSaida([&](QWidget*) { ++atualizacoes; });
    qputenv("PELVANTORI_HOSTINTERNET", QByteArray("127.0.0.1:") + QByteArray::number(buraco.porta()));
    outra->show();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(outra->close());
    const qint64 ms = relogio.elapsed();
    qunsetenv("PELVANTORI_HOSTINTERNET");
    EXPECT_LT(ms, 2500);
    EXPECT_EQ(atualizacoes, 0);
}

// Without any of the desktop calculators the message names them, not Windows.
TEST_F(MenuPrinTest, SemCalculadoraDizQualInstalar) {
    LoginRegistrado* login;
    auto janela = cria(&login);
    ASSERT_TRUE(janela->criadaComSucesso());
    QTemporaryDir vazia;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", vazia.path().toLocal8Bit());
    janela->BitBtn1Click();
    qputenv("PATH", path);
    EXPECT_EQ(mensagens.textos(), QStringList{QStringLiteral("Nenhuma calculadora foi encontrada neste computador.\r"
                                                             "Instale uma destas: gnome-calculator, kcalc, galculator, "
                                                             "mate-calc ou xcalc.")});
}

// Agenda, calendar and help have nothing behind them here: their buttons
// are hidden; the calculator, the user switch and the suite's menu stay.
TEST_F(MenuPrinTest, BotoesSemFuncaoFicamOcultos) {
    LoginRegistrado* login;
    auto janela = cria(&login);
    ASSERT_TRUE(janela->criadaComSucesso());
    janela->show();
    QCoreApplication::processEvents();
    for (const char* nome : {"btAgenda", "BitBtn2", "BitBtn5"}) {
        auto* b = janela->findChild<QToolButton*>(QString::fromLatin1(nome));
        ASSERT_NE(b, nullptr) << nome;
        EXPECT_FALSE(b->isVisible()) << nome;
    }
    for (const char* nome : {"BitBtn1", "btSenhaIni", "btMenu"})
        EXPECT_TRUE(janela->findChild<QToolButton*>(QString::fromLatin1(nome))->isVisible()) << nome;
}

// The news link says why it does not open: no address set, no browser
// program, a browser program that fails; an address that opens says nothing.
TEST_F(MenuPrinTest, InformativoDizPorQueNaoAbre) {
    LoginRegistrado* login;
    auto janela = cria(&login);
    ASSERT_TRUE(janela->criadaComSucesso());
    DefineEsperaNavegadorMs(3000);
    const QString prefixo = QStringLiteral("Ocorreu um erro ao tentar abrir o informativo de versão: \r");

    janela->INFVERClick();
    EXPECT_EQ(mensagens.textos(), QStringList{prefixo + QStringLiteral("Nenhum endereço foi configurado para este link.")});

    banco.executa(QStringLiteral("INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING) "
                                 "VALUES ('LINKINFORMATIVOVERSAO', 'S', 'https://exemplo.com.br/novidades')"));
    struct Caso {
        int codigo;
        bool semPrograma;
        const char* esperado;
    } casos[] = {
        {0, true, "Nenhum navegador de internet pôde ser aberto neste computador.\r"
                  "Instale o pacote xdg-utils e um navegador de internet."},
        {3, false, "Nenhum navegador de internet pôde ser aberto neste computador."},
        {0, false, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        mensagens.registros.clear();
        ProgramaFalso xdg(QStringLiteral("xdg-open"), c.codigo, c.semPrograma);
        janela->INFVERClick();
        if (c.esperado)
            EXPECT_EQ(mensagens.textos(), QStringList{prefixo + QString::fromUtf8(c.esperado)});
        else
            EXPECT_TRUE(mensagens.registros.empty()) << mensagens.textos().join('|').toStdString();
        if (!c.semPrograma) {
            EXPECT_EQ(xdg.argumentos(), QStringList{QStringLiteral("https://exemplo.com.br/novidades")});
        }
    }

    // A browser program that fails only after the wait: the window is free
    // at once, and the message comes when it ends.
    mensagens.registros.clear();
    DefineEsperaNavegadorMs(100);
    {
        ProgramaFalso lento(QStringLiteral("xdg-open"), 4, false, 1);
        janela->INFVERClick();
        EXPECT_TRUE(mensagens.registros.empty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !mensagens.registros.empty(); }, 10000));
    }
    EXPECT_EQ(mensagens.textos(), QStringList{prefixo + QStringLiteral("Nenhum navegador de internet pôde ser aberto neste computador.")});
    DefineEsperaNavegadorMs(1000);
}

TEST(ConexoesMenu, ResolveAsConfiguracoesDosArquivos) {
    QTemporaryDir pasta;
    const QString p = pasta.path();

    // Same path in both sections: one connection; the flag is upper case only.
    escreve(p, QStringLiteral("CAMINHO.INI"),
            QStringLiteral("[DATABASEESTOQUE]\r\nCAMINHO=srv:/e.fdb\r\nUSUARIO=ana\r\nSENHA=x\r\nCRIPTOGRAFADO=sim\r\n"
                           "[DATABASEPAGAR]\r\nCAMINHO=srv:/e.fdb\r\n"));
    ConexoesMenu c = ResolveConexoesMenu(p);
    EXPECT_EQ(c.principal.caminho, QStringLiteral("srv:/e.fdb"));
    EXPECT_EQ(c.principal.usuario, QStringLiteral("ana"));
    EXPECT_FALSE(c.localSeparada);

    // Enciphered credentials; a separate payables database; the flag of the
    // second section has no say.
    escreve(p, QStringLiteral("CAMINHO.INI"),
            QStringLiteral("[DATABASEESTOQUE]\r\nCAMINHO=/e.fdb\r\nUSUARIO=%1\r\nSENHA=%2\r\nCRIPTOGRAFADO=SIM\r\n"
                           "[DATABASEPAGAR]\r\nCAMINHO=/p.fdb\r\nUSUARIO=%1\r\nSENHA=%2\r\n")
                .arg(Cifra(QStringLiteral("GERENTE"), 10), Cifra(QStringLiteral("segredo"), 10)));
    c = ResolveConexoesMenu(p);
    EXPECT_EQ(c.principal.usuario, QStringLiteral("GERENTE"));
    EXPECT_EQ(c.principal.senha, QStringLiteral("segredo"));
    ASSERT_TRUE(c.localSeparada);
    EXPECT_EQ(c.local.caminho, QStringLiteral("/p.fdb"));
    EXPECT_EQ(c.local.usuario, QStringLiteral("GERENTE"));

    escreve(p, QStringLiteral("CAMINHO.INI"),
            QStringLiteral("[DATABASEESTOQUE]\r\nCAMINHO=/e.fdb\r\nUSUARIO=u\r\n[DATABASEPAGAR]\r\nCAMINHO=/p.fdb\r\nCRIPTOGRAFADO=SIM\r\nUSUARIO=v\r\n"));
    c = ResolveConexoesMenu(p);
    EXPECT_EQ(c.local.usuario, QStringLiteral("v"));

    // Without caminho.ini: Caminho.Dir (an empty first line is taken as is)
    // and the login of Veltrax.ini.
    QFile::remove(QDir(p).filePath(QStringLiteral("CAMINHO.INI")));
    escreve(p, QStringLiteral("Caminho.Dir"), QStringLiteral("\r\n/outro.fdb\r\n"));
    escreve(p, QStringLiteral("veltrax.ini"), QStringLiteral("[Conexao]\r\nUsuario=%1\r\n").arg(Cifra(QStringLiteral("CAIXA"), 10)));
    c = ResolveConexoesMenu(p);
    EXPECT_TRUE(c.principal.caminho.isEmpty());
    EXPECT_EQ(c.principal.usuario, QStringLiteral("CAIXA"));
    EXPECT_EQ(c.principal.senha, QStringLiteral("plumtrove"));
    EXPECT_FALSE(c.localSeparada);

    // Nothing at all: the alias is missing, with its reason.
    QFile::remove(QDir(p).filePath(QStringLiteral("Caminho.Dir")));
    EXPECT_THROW(ResolveConexoesMenu(p), platform::ErroPlataforma);
}

TEST(ParametrosMenu, LeAPassagemDoMenu) {
    struct Caso { QString texto; QStringList esperado; };
    const QString u = Cifra(QStringLiteral("ANA"), 0), s = Cifra(QStringLiteral("pw"), 0), f = Cifra(QStringLiteral("001"), 0),
                  d = Cifra(QStringLiteral("01/02/2026"), 0), x = Cifra(QStringLiteral("extra"), 0);
    const QString base = QStringLiteral("ControleVeltrax#");
    const Caso casos[] = {
        {base + u + ';' + s + ';' + f + ';' + d + ';', {"ANA", "pw", "001", "01/02/2026"}},
        {base + u + ';' + s + ';' + f + ';' + d + ';' + x + ';', {"ANA", "pw", "001", "01/02/2026"}},  // fifth ignored
        {base + u + ';' + s + ';' + f + ';' + d, {"ANA", "pw", "001", ""}},                           // no final ';'
        {base + u + ";;" + f + ';' + d + ';', {"ANA", "", "001", "01/02/2026"}},                     // empty password keeps its place
        {base + ";" + s + ';', {"", "pw", "", ""}},                                                   // so does an empty user
        {QStringLiteral("ControleVeltrax"), {"", "", "", ""}},
        {QStringLiteral("controleVeltrax#") + u + ';', {"", "", "", ""}},
    };
    for (const Caso& c : casos) {
        const TColParametros p = TParametrosMenu::getParametros(c.texto);
        EXPECT_EQ(QStringList({p.Usuario, p.Senha, p.Filial, p.Data}), c.esperado) << c.texto.toStdString();
    }
    // What the menu program writes for a user without a password reads back field by field.
    const TColParametros semSenha{QStringLiteral("ANA"), QString(), QStringLiteral("001"), QStringLiteral("01/02/2026")};
    const TColParametros lido = TParametrosMenu::getParametros(TParametrosMenu::montaParametro(semSenha));
    EXPECT_EQ(QStringList({lido.Usuario, lido.Senha, lido.Filial, lido.Data}),
              QStringList({semSenha.Usuario, semSenha.Senha, semSenha.Filial, semSenha.Data}));
}
