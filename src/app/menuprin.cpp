#include "app/menuprin.h"

#include "app/atalhosfilhas.h"
#include "app/iconeprograma.h"
#include "app/imagemtela.h"
#include "services/threaddataanalyticsrest.h"
#include "data/conexoesmenu.h"
#include "base/globais.h"
#include "data/chatkestro.h"
#include "widgets/enderecoweb.h"
#include "base/configuracao.h"
#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/funcoesbd.h"
#include "widgets/messageutil.h"
#include "data/sessao.h"
#include "widgets/tfuncoes.h"
#include "widgets/areamdi.h"
#include "data/conexao.h"
#include "data/empresa.h"
#include "data/paradiv.h"
#include "data/parametros.h"
#include "data/parametrosbo.h"
#include "data/firebird.h"
#include "platform/pastaprograma.h"
#include "signon/ui/menudireitos.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QShowEvent>
#include <QSqlError>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

QPointer<TMenuPrin> MenuPrin;

namespace {

struct ItemMenu {
    const char* nome;
    const char* texto;
    const char* dica;
    void (TMenuPrin::*acao)();
};

const ItemMenu kItens[] = {
    {"Sintegra", "Gerar &Sintegra", "FGeraSintegra", &TMenuPrin::SintegraClick},
    {"DadosZ", "&Dados da Redução Z", "FDadRedZ", &TMenuPrin::DadosZClick},
    {"cadusu", "Cadastro de Usuários", "CadUsuarios", &TMenuPrin::cadusuClick},
    {"N1", "-", "", nullptr},
    {"ChatWeb", "Chat", "Clique aqui para acionar o suporte via chat", &TMenuPrin::btnChatOnlineClick},
    {"INFVER", "O que tem de novo no Veltrax", "Clique aqui para acessar o informativo de versão", &TMenuPrin::INFVERClick},
    {"N2", "-", "", nullptr},
    {"Sair1", "Sai&r", "Exit", &TMenuPrin::Sair1Click},
};

const int kLarguraPaineis[5] = {350, 80, 70, 204, 50};

// How long closing waits to learn whether the internet can be reached before
// the update check at exit (a machine without a network waits this long, no
// more).
constexpr int kEsperaInternetNaSaida = 1000;

// Keeps a module window inside the MDI area when its controls make it grow
// (a fixed-border window takes the size they need): it moves up and left as
// far as needed, never past the area's top left corner.
class TMantemNaArea : public QObject {
public:
    explicit TMantemNaArea(QMdiSubWindow* janela) : QObject(janela) { janela->installEventFilter(this); }
    static void ajusta(QMdiSubWindow* janela) {
        QMdiArea* area = janela->mdiArea();
        if (!area || janela->isMinimized() || janela->isMaximized()) return;
        const QSize cabe = area->viewport()->size();
        QPoint p = janela->pos();
        p.setX(qMax(0, qMin(p.x(), cabe.width() - janela->width())));
        p.setY(qMax(0, qMin(p.y(), cabe.height() - janela->height())));
        if (p != janela->pos()) janela->move(p);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Resize) ajusta(static_cast<QMdiSubWindow*>(objeto));
        return false;
    }
};

// The desktop calculators tried, in order (named in the message when none is found).
const char* const kCalculadoras[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};

QString nomeFabricanteExibido() { return configuracao::valor("NomeFabricanteExibido", QStringLiteral("Veltrax Sistemas")); }

}  // namespace

TMenuPrin::TMenuPrin(std::unique_ptr<ILoginPrograma> login, const QStringList& argumentos, QWidget* parent)
    : QMainWindow(parent), m_login(std::move(login)), m_argumentos(argumentos) {
    setObjectName(QStringLiteral("MenuPrin"));
    MenuPrin = this;
    setWindowIcon(IconePrograma());
    m_mdi = new TAreaMdiFundo(this);
    m_mdi->setObjectName(QStringLiteral("AreaMdi"));
    // A child window larger than the area (a small screen) can still be
    // scrolled into view.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    new TAtalhosFilhas(m_mdi);
    m_image = new TImagemTela(this);
    m_image->setObjectName(QStringLiteral("Image"));
    m_mdi->setImagem(m_image);
    montaMenu();
    montaBarras();
    montaMenuImagem();

    m_timerMenu = new QTimer(this);
    m_timerMenu->setObjectName(QStringLiteral("TimerMenu"));
    m_timerMenu->setInterval(1000);
    connect(m_timerMenu, &QTimer::timeout, this, &TMenuPrin::TimerMenuTimer);
    m_tmrAgendamento = new QTimer(this);
    m_tmrAgendamento->setObjectName(QStringLiteral("tmrAgendamento"));
    m_tmrAgendamento->setInterval(60000);
    connect(m_tmrAgendamento, &QTimer::timeout, this, &TMenuPrin::tmrAgendamentoTimer);
    m_temInternet = [] { return TFuncoes::VerificaConexaoInternet(false, kEsperaInternetNaSaida); };
    TimerMenuTimer();  // the picture of "Menu Veltrax" before the first tick

    PIniciaImagemFundo();
    FormCreate();
    if (m_criada) {
        m_timerMenu->start();
        m_tmrAgendamento->start();
    }
}

TMenuPrin::~TMenuPrin() {
    LiberaAcessos();  // its queries hold the connection
    m_imagemFundo.setConexao(QSqlDatabase());
    TMenuPrinConexoes::limpa();
    for (const QString& nome : {m_nomeCnVeltraxLocal, m_nomeCnVeltrax}) {
        if (nome.isEmpty() || !QSqlDatabase::contains(nome)) continue;
        LimpaCacheCatalogo(nome);
        firebird::preparaChamadaMotor();
        QSqlDatabase::database(nome, false).close();
        QSqlDatabase::removeDatabase(nome);
    }
}

void TMenuPrin::montaMenu() {
    QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    arquivo->setObjectName(QStringLiteral("Arquivo1"));
    for (const ItemMenu& item : kItens) {
        QAction* a = QString::fromUtf8(item.texto) == QLatin1String("-") ? arquivo->addSeparator()
                                                                          : arquivo->addAction(QString::fromUtf8(item.texto));
        a->setObjectName(QString::fromLatin1(item.nome));
        const QString dica = QString::fromUtf8(item.dica);
        // The hint names the windows the item opens, for the rights; it is
        // not a text for the user, so it never shows in the status bar.
        a->setProperty("Hint", dica);
        if (item.acao) connect(a, &QAction::triggered, this, item.acao);
        m_itens[a->objectName()] = a;
    }
    // The menu also lists the open module windows; rights leave the list alone.
    QAction* janelas = arquivo->addSeparator();
    janelas->setObjectName(QStringLiteral("ListaJanelas"));
    janelas->setProperty(PropriedadeListaJanelas, true);
    connect(arquivo, &QMenu::aboutToShow, this, [this, arquivo, janelas] {
        const auto acoes = arquivo->actions();
        bool depois = false;
        for (QAction* a : acoes) {
            if (depois) arquivo->removeAction(a), a->deleteLater();
            if (a == janelas) depois = true;
        }
        const auto filhas = m_mdi->subWindowList();
        janelas->setVisible(!filhas.isEmpty());
        int n = 0;
        for (QMdiSubWindow* sw : filhas) {
            QAction* a = arquivo->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sw->windowTitle()));
            a->setProperty(PropriedadeListaJanelas, true);
            a->setCheckable(true);
            a->setChecked(sw == m_mdi->activeSubWindow());
            connect(a, &QAction::triggered, m_mdi, [this, sw] { m_mdi->setActiveSubWindow(sw); });
        }
    });
}

// The background picture's popup menu, opened by a right click on the empty
// area behind the child windows.
void TMenuPrin::montaMenuImagem() {
    m_pImagem = new QMenu(this);
    m_pImagem->setObjectName(QStringLiteral("PImagem"));
    m_gravaImagem = m_pImagem->addAction(QStringLiteral("Gravar Imagem no fundo de tela"));
    m_gravaImagem->setObjectName(QStringLiteral("GravaImagem"));
    connect(m_gravaImagem, &QAction::triggered, this, &TMenuPrin::GravaImagemClick);
    m_limpaImagem = m_pImagem->addAction(QStringLiteral("&Limpar Imagem do fundo de tela"));
    m_limpaImagem->setObjectName(QStringLiteral("LimpaImagem"));
    connect(m_limpaImagem, &QAction::triggered, this, &TMenuPrin::LimpaImagemClick);
    m_ampliar1 = m_pImagem->addAction(QStringLiteral("Ampliar Imagem"));
    m_ampliar1->setObjectName(QStringLiteral("Ampliar1"));
    m_ampliar1->setCheckable(true);
    connect(m_ampliar1, &QAction::triggered, this, &TMenuPrin::Ampliar1Click);
    m_mdi->setMenuFundo(m_pImagem);
}

void TMenuPrin::montaBarras() {
    m_toolBar = addToolBar(QStringLiteral("Ferramentas"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolBar->setMovable(false);
    struct Botao { const char* nome; const char* texto; const char* dica; QStyle::StandardPixmap icone; void (TMenuPrin::*acao)(); };
    const Botao botoes[] = {
        {"SBSintegra", "Sintegra", "", QStyle::SP_FileDialogDetailedView, &TMenuPrin::SintegraClick},
        {"SBSair", "Sair", "", QStyle::SP_DialogCloseButton, &TMenuPrin::Sair1Click},
        {"btnChatOnline", "Chat", "Clique aqui para acionar o suporte via chat", QStyle::SP_MessageBoxQuestion,
         &TMenuPrin::btnChatOnlineClick},
    };
    for (const Botao& b : botoes) {
        QAction* a = m_toolBar->addAction(style()->standardIcon(b.icone), QString::fromUtf8(b.texto));
        a->setObjectName(QString::fromLatin1(b.nome));
        if (*b.dica) a->setToolTip(QString::fromUtf8(b.dica));
        connect(a, &QAction::triggered, this, b.acao);
    }
    // The tool buttons follow their menu items' enabled state.
    for (auto [botao, item] : {std::pair{"SBSintegra", "Sintegra"}, std::pair{"btnChatOnline", "ChatWeb"}}) {
        QAction* b = m_toolBar->findChild<QAction*>(QString::fromLatin1(botao));
        QAction* i = m_itens[QString::fromLatin1(item)];
        connect(i, &QAction::changed, b, [b, i] { b->setEnabled(i->isEnabled()); });
    }

    QToolBar* painel = new QToolBar(QStringLiteral("Painel"), this);
    painel->setObjectName(QStringLiteral("Panel1"));
    painel->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, painel);
    struct Inferior { const char* nome; const char* texto; void (TMenuPrin::*acao)(); };
    const Inferior inferiores[] = {
        {"btAgenda", "Agenda", nullptr},
        {"BitBtn2", "Calendário", nullptr},
        {"BitBtn1", "Calculadora", &TMenuPrin::BitBtn1Click},
        {"btSenhaIni", "Troca usuário/empresa", &TMenuPrin::btSenhaIniClick},
        {"BitBtn5", "Help", nullptr},
        {"btMenu", "Menu Veltrax", &TMenuPrin::btMenuClick},
    };
    for (const Inferior& b : inferiores) {
        auto* botao = new QToolButton(painel);
        botao->setObjectName(QString::fromLatin1(b.nome));
        botao->setText(QString::fromUtf8(b.texto));
        botao->setToolTip(QString::fromUtf8(b.texto));
        botao->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        if (b.acao) connect(botao, &QToolButton::clicked, this, b.acao);
        // The suite's agenda, calendar and help are not part of this system:
        // their buttons stay hidden rather than do nothing.
        painel->addWidget(botao)->setVisible(b.acao != nullptr);
        if (botao->objectName() == QLatin1String("btMenu")) m_btMenu = botao;
    }

    m_status = statusBar();
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    for (int i = 0; i < 5; ++i) {
        m_paineis[i] = new QLabel(m_status);
        m_paineis[i]->setObjectName(QStringLiteral("Painel%1").arg(i));
        m_paineis[i]->setMinimumWidth(kLarguraPaineis[i]);
        m_paineis[i]->setFrameShape(QFrame::StyledPanel);
        m_status->addWidget(m_paineis[i]);
    }
    m_paineis[4]->setAlignment(Qt::AlignCenter);
    m_paineis[4]->setText(nomeFabricanteExibido());
}

void TMenuPrin::FormCreate() {
    setWindowTitle(QStringLiteral("Veltrax / Sintegra - ") + QString::fromLatin1(VersaoPrograma));
    if (!PConectaBanco()) return;
    TAreaMdi::setAreaMdi(m_mdi);
    m_imagemFundo.setConexao(CnVeltrax());
    try {
        CarregaAcessos(CnVeltrax());
        std::unique_ptr<TEmpresa> empresa;
        try {
            empresa = TEmpresaDao(CnVeltrax()).busca();
        } catch (const std::exception& e) {
            throw Erro(TraduzErroBanco(e));
        }
        const int anoBase = TParacadDao(CnVeltrax()).buscaAnobase();

        NomeEmpresaGeral.set(empresa ? empresa->Empresa : QString());
        NomeEmpresaRelatorio.set(empresa ? empresa->EmpresaRel : QString());
        TituloJanelaPrincipal.set(windowTitle());
        AnoBaseGlobal.set(anoBase);
        CodigoSistemaAtual.set(QStringLiteral("STG"));
        m_jaAtivado = false;
        m_usuarioTrocado = false;
        m_criada = true;
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Não foi possível abrir as tabelas do sistema.\rMotivo: ") + mensagemDe(e));
    }
}

bool TMenuPrin::PConectaBanco() {
    ConexoesMenu conexoes;
    try {
        conexoes = ResolveConexoesMenu(platform::pastaPrograma());
    } catch (const ErroCaminhoDir&) {
        TMessageUtil::Alerta(QStringLiteral("Você passou o caminho errado para o BDE , e será restaurdado a configuração anterior"));
        return false;
    } catch (const std::exception& e) {
        TMessageUtil::Informacao(QStringLiteral("Impossível conectar ao banco de dados pelo seguinte motivo: \r") + mensagemDe(e));
        return false;
    }
    auto abre = [](const QString& nome, const firebird::Parametros& p) {
        QSqlDatabase db = firebird::configura(nome, p);
        firebird::preparaChamadaMotor();
        if (!db.open()) {
            const QString motivo = TraduzErroBanco(db.lastError().text());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(nome);
            throw Erro(motivo);
        }
        return db;
    };
    try {
        m_nomeCnVeltrax = firebird::novoNomeConexao(QStringLiteral("IBConnection"));
        QSqlDatabase principal = abre(m_nomeCnVeltrax, conexoes.principal);
        TMenuPrinConexoes::setCnVeltrax(principal);
        if (conexoes.localSeparada) {
            m_nomeCnVeltraxLocal = firebird::novoNomeConexao(QStringLiteral("IBConnectionLocal"));
            TMenuPrinConexoes::setCnVeltraxLocal(abre(m_nomeCnVeltraxLocal, conexoes.local));
        } else {
            TMenuPrinConexoes::setCnVeltraxLocal(principal);
        }
    } catch (const std::exception& e) {
        TMessageUtil::Informacao(QStringLiteral("Impossível conectar ao banco de dados pelo seguinte motivo: \r") + mensagemDe(e));
        return false;
    }
    return true;
}

QMdiArea* TMenuPrin::areaMdi() const { return m_mdi; }

QSqlDatabase TMenuPrin::CnVeltrax() const { return TMenuPrinConexoes::CnVeltrax(); }
QSqlDatabase TMenuPrin::CnVeltraxLocal() const { return TMenuPrinConexoes::CnVeltraxLocal(); }

void TMenuPrin::defineFabrica(const QString& item, FabricaJanela fabrica) { m_fabricas[item] = std::move(fabrica); }

void TMenuPrin::showEvent(QShowEvent* e) {
    if (!e->spontaneous()) TThreadDataAnalyticsRest::RegistraRotina(windowTitle());
    QMainWindow::showEvent(e);
    // Activation may not reach a window on every platform (offscreen):
    // the first showing counts as the first activation.
    if (!m_jaAtivado) QTimer::singleShot(0, this, &TMenuPrin::FormActivate);
}

void TMenuPrin::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) QTimer::singleShot(0, this, &TMenuPrin::FormActivate);
}

void TMenuPrin::FormActivate() {
    if (m_ativando || !m_criada) return;
    m_ativando = true;
    if (!m_jaAtivado) {
        m_jaAtivado = true;
        bool logado = false;
        // Nothing raised here may leave the event handler: a login that
        // cannot run says why and ends the program.
        try {
            if (TParametrosMenu::temParametroMenu(m_argumentos)) {
                m_parametrosMenu = TParametrosMenu::getParametros(m_argumentos[1]);
                logado = m_login && m_login->loginAutomatico(m_parametrosMenu, this);
            } else {
                logado = m_login && m_login->loginJanela(this);
            }
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(QStringLiteral("Não foi possível entrar no sistema.\rMotivo: ") + mensagemDe(e));
            logado = false;
        }
        if (!logado) {
            m_ativando = false;
            encerraPrograma();
            return;
        }
    }
    atualizaPaineis(true);
    try {
        CarregaImagemFundo(m_image, this, m_imagemFundo);
        m_falhaImagemMostrada.clear();
    } catch (const std::exception& e) {
        // Shown once: the message box itself activates the window again.
        const QString falha = mensagemDe(e);
        if (falha != m_falhaImagemMostrada) {
            m_falhaImagemMostrada = falha;
            TMessageUtil::Alerta(falha);
        }
    }
    PAtualizaMenuImagem();
    m_ativando = false;
}

// The design-time picture is kept as the default (none in this build).
void TMenuPrin::PIniciaImagemFundo() {
    m_imagemPadrao = m_image->Picture();
    PAtualizaMenuImagem();  // nothing stored is open yet: the default picture
}

void TMenuPrin::PAtualizaMenuImagem() {
    const bool temImagem = !m_imagemFundo.IsEmpty();
    m_ampliar1->setEnabled(temImagem);
    m_limpaImagem->setEnabled(temImagem);
    PAjustaImagem(m_ampliar1->isEnabled());
}

void TMenuPrin::PAjustaImagem(bool usaGravada) {
    if (usaGravada) {
        m_image->setStretch(m_ampliar1->isChecked());
        m_image->setProportional(false);
    } else {
        m_ampliar1->setChecked(false);
        m_image->setStretch(true);
        m_image->setProportional(true);
        m_image->setPicture(m_imagemPadrao);
    }
}

void TMenuPrin::GravaImagemClick() {
    GravaImagemFundo(m_abreImagem, m_image, this, m_imagemFundo);
    PAtualizaMenuImagem();
}

void TMenuPrin::LimpaImagemClick() {
    ApagaImagemFundo(m_imagemFundo, this, m_image);
    PAtualizaMenuImagem();
}

void TMenuPrin::Ampliar1Click() {
    // A checkable action has already inverted its mark when it is triggered;
    // EsticaImagemFundo inverts it itself.
    m_ampliar1->setChecked(!m_ampliar1->isChecked());
    EsticaImagemFundo(m_image, m_ampliar1);
}

void TMenuPrin::atualizaPaineis(bool comPainel3) {
    TSessao& sessao = TSessao::getInstancia();
    m_paineis[0]->setText(sessao.getDescricaoEmpresa());
    if (comPainel3) m_paineis[3]->setText(nomeFabricanteExibido());
    m_paineis[1]->setText(UsuarioLogadoLogin.get());
    const QDateTime movimento = sessao.getDataMovimento();
    m_paineis[2]->setText(movimento.isValid() ? movimento.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

void TMenuPrin::EncerraPorSinal(const QString& sinal, int codigoSaida) {
    if (EncerramentoPedido.get()) return;
    EncerramentoPedido.set(true);
    getLogArquivo()->Info(QStringLiteral("TMenuPrin"), QStringLiteral("Programa encerrado pelo sinal %1.").arg(sinal));
    m_timerMenu->stop();
    m_tmrAgendamento->stop();
    // Every event loop ends, those of modal windows too; what they were
    // asking is left unanswered and nothing is saved.
    QCoreApplication::exit(codigoSaida);
}

void TMenuPrin::encerraPrograma() {
    m_timerMenu->stop();
    m_tmrAgendamento->stop();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

void TMenuPrin::abreFilha(const QString& item) {
    QPointer<QWidget>& janela = m_janelas[item];
    QMdiSubWindow* nova = nullptr;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (!janela) {
            auto fabrica = m_fabricas.find(item);
            if (fabrica == m_fabricas.end() || !fabrica->second) {
                QApplication::restoreOverrideCursor();
                return;
            }
            QWidget* w = fabrica->second();
            if (w) {
                w->setAttribute(Qt::WA_DeleteOnClose);
                QMdiSubWindow* sw = m_mdi->addSubWindow(w, TAreaMdi::bordaFixa(w) ? TAreaMdi::FlagsBordaFixa : Qt::WindowFlags());
                sw->setAttribute(Qt::WA_DeleteOnClose);
                sw->setWindowIcon(windowIcon());
                if (TAreaMdi::bordaFixa(w)) sw->layout()->setSizeConstraint(QLayout::SetFixedSize);
                new TMantemNaArea(sw);
                janela = w;
                nova = sw;
            }
        }
        if (janela) {
            if (auto* sw = qobject_cast<QMdiSubWindow*>(janela->parentWidget())) {
                sw->show();
                m_mdi->setActiveSubWindow(sw);
            }
            janela->show();
        }
        if (nova) {
            // A new window opens in the middle of the area.
            const QSize area = m_mdi->viewport()->size();
            nova->move(qMax(0, (area.width() - nova->width()) / 2), qMax(0, (area.height() - nova->height()) / 2));
        }
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        TMessageUtil::Alerta(mensagemDe(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TMenuPrin::SintegraClick() { abreFilha(QStringLiteral("Sintegra")); }
void TMenuPrin::DadosZClick() { abreFilha(QStringLiteral("DadosZ")); }
void TMenuPrin::cadusuClick() { abreFilha(QStringLiteral("cadusu")); }
void TMenuPrin::Sair1Click() { close(); }

void TMenuPrin::btSenhaIniClick() {
    auto* botao = findChild<QToolButton*>(QStringLiteral("btSenhaIni"));
    botao->setEnabled(false);
    bool logado = true;
    try {
        logado = !m_login || m_login->loginJanela(this);
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Não foi possível entrar no sistema.\rMotivo: ") + mensagemDe(e));
        logado = false;
    }
    if (!logado) {  // the user ended the program
        encerraPrograma();
        return;
    }
    botao->setEnabled(true);
    m_jaAtivado = true;
    atualizaPaineis(false);
    m_usuarioTrocado = true;
}

void TMenuPrin::BitBtn1Click() {
    for (const char* programa : kCalculadoras) {
        const QString caminho = QStandardPaths::findExecutable(QString::fromLatin1(programa));
        if (!caminho.isEmpty() && QProcess::startDetached(caminho, {})) return;
    }
    TMessageUtil::Alerta(QStringLiteral("Nenhuma calculadora foi encontrada neste computador.\rInstale uma destas: "
                                        "gnome-calculator, kcalc, galculator, mate-calc ou xcalc."));
}

void TMenuPrin::btMenuClick() {
    try {
        TParametrosMenu::ativaMenu(m_usuarioTrocado, m_argumentos);
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void TMenuPrin::btnChatOnlineClick() {
    const QString falha = QStringLiteral("Ocorreu um erro ao tentar abrir o atendimento online: \r");
    try {
        AbreEnderecoWeb(TChatKestroBO::getInstancia().getLink(),
                        [falha](const QString& motivo) { TMessageUtil::Alerta(falha + motivo); });
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(falha + mensagemDe(e));
    }
}

void TMenuPrin::INFVERClick() {
    const QString falha = QStringLiteral("Ocorreu um erro ao tentar abrir o informativo de versão: \r");
    try {
        const auto parametro = TParametrosBO::getInstancia()->getParaDiv(QStringLiteral("LINKINFORMATIVOVERSAO"));
        AbreEnderecoWeb(parametro ? parametro->CampoString : QString(),
                        [falha](const QString& motivo) { TMessageUtil::Alerta(falha + motivo); });
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(falha + mensagemDe(e));
    }
}

void TMenuPrin::TimerMenuTimer() {
    const bool doMenu = !m_usuarioTrocado && TParametrosMenu::abertoPeloMenu(m_argumentos);
    m_btMenu->setIcon(doMenu ? style()->standardIcon(QStyle::SP_ArrowBack) : IconePrograma());
    m_btMenu->setProperty("imagem", doMenu ? 1 : 0);
}

void TMenuPrin::tmrAgendamentoTimer() {
    m_tmrAgendamento->stop();
    try {
        if (m_verificaAgendamento) m_verificaAgendamento();
    } catch (...) {
    }
    m_tmrAgendamento->start();
}

void TMenuPrin::closeEvent(QCloseEvent* e) {
    const auto filhas = m_mdi->subWindowList();
    for (QMdiSubWindow* sw : filhas) {
        QPointer<QMdiSubWindow> ref(sw);
        sw->close();
        QCoreApplication::processEvents();
        if (ref && ref->isVisible()) {  // it refused: the program stays open
            e->ignore();
            return;
        }
    }
    bool temInternet = false;
    if (m_atualizaNaSaida && m_temInternet) {
        // The check waits on the network: the user sees why the window is
        // still there.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_status->showMessage(QStringLiteral("Verificando atualizações do sistema..."));
        m_status->repaint();
        temInternet = m_temInternet();
        m_status->clearMessage();
        QApplication::restoreOverrideCursor();
    }
    if (temInternet) {
        try {
            m_atualizaNaSaida(this);
        } catch (const std::exception& erro) {
            TMessageUtil::Alerta(mensagemDe(erro));
        }
    }
    m_timerMenu->stop();
    m_tmrAgendamento->stop();
    e->accept();
}
