/*
 * Runs the login window of the program and reuses the same window as the lock shown after idle
 * time. Leaving a field with Enter checks that field, and Ok repeats the checks before the
 * password is compared, so both routes share the same methods. An accepted login publishes user,
 * branch and date in shared globals, then loads the user's rights into the main menu, arms the
 * idle timer and closes the window. A silent login goes through the same profile loading and opens
 * the window only when it is refused. Flags shared by the methods tell login, lock, re-showing and
 * shutdown apart, because activation events arrive during each of them.
 */
#include "signon/ui/telasenha.h"

#include "base/configuracao.h"
#include "base/criptografia.h"
#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "base/globais.h"
#include "base/logarquivo.h"
#include "data/conexao.h"
#include "data/conexoesmenu.h"
#include "data/empresa.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "data/sessao.h"
#include "data/tratamentooffline.h"
#include "signon/core/direitosmenu.h"
#include "signon/core/globaislogin.h"
#include "signon/core/sessaologin.h"
#include "signon/core/verificacaofirebird.h"
#include "signon/ui/fnovasenha.h"
#include "signon/ui/menudireitos.h"
#include "signon/ui/validadormaiusculas.h"
#include "signon/ui/tempoocioso.h"
#include "widgets/caixasdata.h"
#include "widgets/enderecoweb.h"
#include "widgets/messageutil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// A QPointer becomes null by itself when the dialog is destroyed, so code holding it can test it
// before use.
QPointer<TTelaSenha> TelaSenha;

namespace {

const char* const kOrigemLog = "TTelaSenha";

// The branch combo: dropping its list down with no branch code typed and no
// branch chosen selects the first branch.
class ComboFiliais : public QComboBox {
public:
    ComboFiliais(QWidget* pai, QLineEdit* codigo) : QComboBox(pai), m_codigo(codigo) {}
    // setCurrentIndex does not emit activated, so preselecting the first row leaves the code field
    // empty. The code is filled in only when the user really picks a row.
    void showPopup() override {
        if (m_codigo->text().isEmpty() && currentIndex() < 0 && count() > 0) setCurrentIndex(0);
        QComboBox::showPopup();
    }

private:
    QLineEdit* m_codigo;
};

// A message with a title goes straight to the message handler, so the console-mode test and the
// return of the focus have to be done here. Without a title TMessageUtil::Informacao receives both
// the text and the control to focus.
void informacao(const QString& texto, QWidget* foco = nullptr, const QString& titulo = QString()) {
    if (titulo.isEmpty()) {
        TMessageUtil::Informacao(texto, foco);
        return;
    }
    if (!TMessageUtil::modoConsole())
        TMessageUtil::manipulador()->mostraComTitulo(TipoMensagem::Informacao, titulo, texto, foco);
    TMessageUtil::focaControle(foco);
}

void alerta(const QString& texto, QWidget* foco = nullptr, const QString& titulo = QString()) {
    TMessageUtil::Alerta(texto, foco, titulo);
}

const QString kTituloInformacao = QStringLiteral("Informação! ");
const QString kProblemasAoIniciar = QStringLiteral("Foram identificados problemas ao iniciar o sistema.\rProblema: ");
const QString kAtualizarBase = QStringLiteral("Atualizar a base de dados pode solucionar o problema.");
const QString kConfigurandoNiveis = QStringLiteral("Configurando Níveis de Acessos");

QString enderecoRequisitosTecnicos() { return configuracao::valor("EnderecoRequisitosTecnicos", QString()); }

// While the idle lock waits without the focus it is not modal (a modal
// window asks for the focus when it is shown): this filter keeps the input
// from the module's other windows instead, so that the click that activates
// the module does not act on the window under the lock.
class FiltroBloqueio : public QObject {
public:
    explicit FiltroBloqueio(const TTelaSenha* tela) : m_tela(tela) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        // The filter stays installed until ExecutaSemFoco returns, but stops blocking as soon as
        // ProgramaAtivado ends the waiting state and the dialog becomes modal.
        if (!m_tela->BloqueioSemFoco()) return false;
        switch (evento->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        // Only widgets outside the lock are blocked. Objects that are not widgets must pass, since
        // Qt first delivers input to a QWindow and then forwards it to the widgets, the lock's own
        // among them.
        auto* w = qobject_cast<QWidget*>(alvo);
        return w && w->window() != m_tela;
    }

private:
    const TTelaSenha* m_tela;
};

// Sets a flag for the length of a scope and puts back the former value on every way out, including
// an early return or an exception. Restoring the old value instead of false makes nesting work: an
// inner mark that found true leaves true behind.
class Marca {
public:
    explicit Marca(bool& valor) : m_valor(valor), m_anterior(valor) { m_valor = true; }
    ~Marca() { m_valor = m_anterior; }

private:
    bool& m_valor;
    bool m_anterior;
};

}  // namespace

TTelaSenha::TTelaSenha(QWidget* principal, TServicosLogin servicos, std::shared_ptr<IVersaoFirebirdLocal> versaoLocal)
    : QDialog(principal, Qt::Dialog | Qt::FramelessWindowHint),
      m_principal(principal),
      m_servicos(std::move(servicos)),
      m_versaoLocal(versaoLocal ? std::move(versaoLocal) : std::make_shared<TVersaoClienteFirebird>()) {
    setObjectName(QStringLiteral("TelaSenha"));
    setWindowTitle(QStringLiteral("Senha Inicial"));
    setModal(true);
    // The quit is posted through the event loop, so the method that ends the program can finish
    // first. It also works when the end is asked for before the application's loop is running,
    // where a direct quit would have no effect.
    m_finalizador = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    m_programaAtivo = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    montaTela();

    m_tempoOcioso = new TTempoOcioso(this);
    m_tempoOcioso->setObjectName(QStringLiteral("TempoOcioso1"));
    // The idle timer stays off until PCarregaPerfil has read the limit of the user who logged in.
    m_tempoOcioso->SetActive(false);
    m_tempoOcioso->SetTempoOcioso(0);
    m_tempoOcioso->SetOnOcioso([this](QObject*) { TempoOcioso1Ocioso(); });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(150);
    connect(m_timer1, &QTimer::timeout, this, &TTelaSenha::Timer1Timer);

    FormCreate();
}

// The reader was given a reference to this dialog when it was started, so it is released and
// closed before the dialog goes away.
TTelaSenha::~TTelaSenha() {
    if (m_servicos.Leitor) {
        m_servicos.Leitor->Libera();
        m_servicos.Leitor->Encerra();
    }
}

void TTelaSenha::montaTela() {
    auto* moldura = new QFrame(this);
    moldura->setFrameShape(QFrame::StyledPanel);
    auto* externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    externo->addWidget(moldura);

    auto rotulo = [&](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, moldura);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto campo = [&](const char* nome, int tamanho) {
        auto* e = new QLineEdit(moldura);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(tamanho);
        return e;
    };

    m_lbEmpresa = rotulo("LbEmpresa", QString());
    QFont fonte = m_lbEmpresa->font();
    fonte.setBold(true);
    m_lbEmpresa->setFont(fonte);
    m_imgSistema = rotulo("imgSistema", QString());
    m_label2 = rotulo("Label2", QStringLiteral("Usuário"));
    m_label3 = rotulo("Label3", QStringLiteral("Senha"));
    m_label1 = rotulo("Label1", QStringLiteral("Data mov.:"));
    m_label5 = rotulo("Label5", QStringLiteral("Filial:"));
    m_lbAguardaLeitor = rotulo("LbAguardaLeitor", QStringLiteral("Aguarde..."));
    m_lbAguardaLeitor->hide();

    m_usuario = campo("Usuario", 10);
    m_usuario->setValidator(new TValidadorMaiusculas(m_usuario));
    m_senha = campo("Senha", 8);
    m_senha->setValidator(new TValidadorMaiusculas(m_senha));
    m_senha->setEchoMode(QLineEdit::Password);
    m_dataMov = campo("DataMov", 10);
    PreparaCaixaMascarada(m_dataMov, QStringLiteral("99/99/9999; "));
    m_dataMov->setEnabled(false);
    m_codEmpresa = campo("CodEmpresa", 2);
    // The validator restrains typing only. A code set by the program is not filtered by it,
    // although the maximum length of 2 still cuts a longer one.
    m_codEmpresa->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_codEmpresa));
    m_codEmpresa->setEnabled(false);
    m_codEmpresa->setFixedWidth(40);
    m_mostraEmpresa = new ComboFiliais(moldura, m_codEmpresa);
    m_mostraEmpresa->setObjectName(QStringLiteral("MostraEmpresa"));
    m_mostraEmpresa->setEnabled(false);
    m_mostraEmpresa->setMinimumWidth(220);

    m_btOk = new QPushButton(QStringLiteral("&Ok"), moldura);
    m_btOk->setObjectName(QStringLiteral("BtOk"));
    m_btCancelar = new QPushButton(QStringLiteral("&Sair"), moldura);
    m_btCancelar->setObjectName(QStringLiteral("BtCancelar"));
    m_btCancelar->setToolTip(QStringLiteral("Sair"));
    m_btReativarLeitor = new QPushButton(QStringLiteral("F2 - Reativar Leitor"), moldura);
    m_btReativarLeitor->setObjectName(QStringLiteral("BtReativarLeitor"));
    m_btReativarLeitor->hide();
    // Push buttons in a QDialog are auto-default, and Enter in a field would then press one of
    // them. Enter has to reach eventFilter instead, where it moves to the next field.
    for (QPushButton* b : {m_btOk, m_btCancelar, m_btReativarLeitor}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    m_image1 = new QToolButton(moldura);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_image1->setToolTip(QStringLiteral("Alterar a senha"));
    m_image1->setAutoRaise(true);
    // Clicking the icon leaves the focus in the field where it was, and the button takes no part
    // in the ring walked by vizinho.
    m_image1->setFocusPolicy(Qt::NoFocus);
    m_lblinformacoes = rotulo("lblinformacoes", QStringLiteral("<a href=\"#\">Requisitos Técnicos</a>"));
    m_lblinformacoes->setTextInteractionFlags(Qt::LinksAccessibleByMouse);

    auto* grade = new QGridLayout(moldura);
    grade->addWidget(m_lbEmpresa, 0, 0, 1, 4);
    grade->addWidget(m_imgSistema, 1, 0, 4, 1, Qt::AlignTop);
    grade->addWidget(m_label2, 1, 1);
    grade->addWidget(m_usuario, 1, 2, 1, 2);
    grade->addWidget(m_label3, 2, 1);
    grade->addWidget(m_senha, 2, 2, 1, 2);
    grade->addWidget(m_label1, 3, 1);
    grade->addWidget(m_dataMov, 3, 2, 1, 2);
    grade->addWidget(m_label5, 4, 1);
    grade->addWidget(m_codEmpresa, 4, 2);
    grade->addWidget(m_mostraEmpresa, 4, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(m_btOk);
    botoes->addWidget(m_btCancelar);
    botoes->addWidget(m_btReativarLeitor);
    grade->addLayout(botoes, 5, 0, 1, 4);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(m_image1);
    rodape->addWidget(m_lblinformacoes);
    rodape->addStretch();
    rodape->addWidget(m_lbAguardaLeitor);
    grade->addLayout(rodape, 6, 0, 1, 4);

    setTabOrder(m_usuario, m_senha);
    setTabOrder(m_senha, m_dataMov);
    setTabOrder(m_dataMov, m_codEmpresa);
    setTabOrder(m_codEmpresa, m_mostraEmpresa);
    setTabOrder(m_mostraEmpresa, m_btOk);
    setTabOrder(m_btOk, m_btCancelar);
    setTabOrder(m_btCancelar, m_btReativarLeitor);

    // The combo's list view needs the filter as well, because an open list receives the keys
    // itself and not through the combo.
    for (QWidget* w : std::initializer_list<QWidget*>{m_usuario, m_senha, m_dataMov, m_codEmpresa, m_mostraEmpresa,
                                                       m_mostraEmpresa->view(), m_btOk, m_btCancelar,
                                                       m_btReativarLeitor})
        w->installEventFilter(this);

    // textEdited fires for the user's typing and not for setText or clear. Code that empties the
    // password therefore has to reset m_senhaDigitada by hand.
    connect(m_senha, &QLineEdit::textEdited, this, [this](const QString& texto) { m_senhaDigitada = !texto.isEmpty(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
        if (estado == Qt::ApplicationActive) ProgramaAtivado();
    });
    connect(m_btOk, &QPushButton::clicked, this, &TTelaSenha::BtOkClick);
    connect(m_btCancelar, &QPushButton::clicked, this, &TTelaSenha::BtCancelarClick);
    connect(m_btReativarLeitor, &QPushButton::clicked, this, &TTelaSenha::PReativaLeitor);
    connect(m_image1, &QToolButton::clicked, this, &TTelaSenha::Image1Click);
    connect(m_lblinformacoes, &QLabel::linkActivated, this, &TTelaSenha::lblinformacoesClick);
    // The branch code and the combo follow each other.
    connect(m_codEmpresa, &QLineEdit::textChanged, this, [this](const QString& codigo) {
        m_mostraEmpresa->setCurrentIndex(m_mostraEmpresa->findData(codigo));
    });
    // activated comes only from a pick by the user, while the code field moves the combo with
    // setCurrentIndex, which does not emit it. That is why the two connections do not call each
    // other in a loop.
    connect(m_mostraEmpresa, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_codEmpresa->setText(m_mostraEmpresa->itemData(i).toString());
    });
}

// ---- Creation, showing, activation ------------------------------------------------

void TTelaSenha::FormCreate() {
    m_modoBloqueioOcioso = false;
    m_imgSistema->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));

    // With no company record the name is empty, and the globals are still written, so they hold an
    // empty text and not an old name.
    const auto empresa = TEmpresaDao(conexao()).busca();
    const QString nome = empresa ? empresa->Empresa : QString();
    NomeEmpresaTela.set(nome);
    NomeEmpresaGeral.set(nome);
    m_lbEmpresa->setText(nome);

    m_tentativasLogin = 0;
    m_quantidadeLogins = 0;

    const QDate hoje = DataServidor(conexao());
    m_dataMov->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));

    // The branches are loaded before the locking below, because PTravaFilialLocal looks the local
    // branch up among the combo's items.
    reabreFiliais();
    // When the setting is absent the combo keeps the disabled state from montaTela. "S" opens it,
    // and any other value leaves it closed and applies the local branch.
    if (const auto abrir = AbrirComboFiliais(conexao())) {
        if (*abrir == QLatin1String("S"))
            m_mostraEmpresa->setEnabled(true);
        else
            PTravaFilialLocal();
    }
    // Applied last so that a local branch wins even when the setting has just opened the combo.
    PTravaFilialLocal();
    m_capturaDigitalAtiva = true;
    m_lblinformacoes->setToolTip(enderecoRequisitosTecnicos());
    if (m_servicos.ExtraiLogosBancos) m_servicos.ExtraiLogosBancos();
}

void TTelaSenha::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // ProgramaAtivado hides and shows the lock merely to change its modality. That is no new
    // opening, so the reader, the timer and the position are left alone, and hideEvent skips its
    // cleanup for the same reason.
    if (m_reexibindo) return;
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    if (m_servicos.RegistraRotina) m_servicos.RegistraRotina(windowTitle());
    // carregaOpcoes uses the title to show progress, so a window opened again needs its own title
    // back.
    setWindowTitle(QStringLiteral("Senha Inicial"));
    PIniciaLeitorBiometrico();
    m_timer1->start();
    agendaAtivacao();  // showing it modally makes it the active window
}

void TTelaSenha::hideEvent(QHideEvent* evento) {
    if (m_reexibindo) {
        QDialog::hideEvent(evento);
        return;
    }
    // A window closed before the 150 ms are over must not have its fields refreshed afterwards,
    // and the reader is let go while there is no login to serve.
    m_timer1->stop();
    if (m_servicos.Leitor) m_servicos.Leitor->Libera();
    QDialog::hideEvent(evento);
}

void TTelaSenha::changeEvent(QEvent* evento) {
    QDialog::changeEvent(evento);
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) agendaAtivacao();
}

// Showing the window and its activation both ask for FormActivate. The flag merges requests made
// before the event loop runs into one call, and the delay lets the show finish first. Visibility
// is tested again then, as the window may have closed in between.
void TTelaSenha::agendaAtivacao() {
    if (m_ativacaoAgendada) return;
    m_ativacaoAgendada = true;
    QTimer::singleShot(0, this, [this] {
        m_ativacaoAgendada = false;
        if (isVisible()) FormActivate();
    });
}

// Runs once, shortly after each opening, and reads the branches again so that changes made since
// the dialog was built are seen. In the idle lock the branch fields stay disabled and the logged
// branch is kept, provided there are active branches.
void TTelaSenha::Timer1Timer() {
    m_timer1->stop();
    if (!isVisible()) return;
    protegido([this] {
        reabreFiliais();
        if (m_filiais.empty()) {
            for (QWidget* w : std::initializer_list<QWidget*>{m_label5, m_codEmpresa, m_mostraEmpresa}) {
                w->setEnabled(false);
                w->hide();
            }
            // With no active branch there is nothing to choose: the fields disappear and "00"
            // stands as the branch, which PValidaLogin accepts when the list is empty.
            m_codEmpresa->setText(QStringLiteral("00"));
            CodEmpresaLogada.set(QStringLiteral("00"));
        } else if (!m_modoBloqueioOcioso) {
            for (QWidget* w : std::initializer_list<QWidget*>{m_label5, m_codEmpresa, m_mostraEmpresa}) {
                w->setEnabled(true);
                w->show();
            }
            // PValidaLogin refuses to go on while this global is empty, and only after that test
            // stores the chosen branch in it. "00" keeps it filled until then.
            CodEmpresaLogada.set(QStringLiteral("00"));
        }
        for (QWidget* w : std::initializer_list<QWidget*>{m_lbEmpresa, m_label1, m_dataMov, m_label2, m_usuario,
                                                           m_label3, m_senha, m_btOk, m_btCancelar})
            w->show();
        // The loop above has just enabled the branch fields, so the local branch must be locked
        // again.
        PTravaFilialLocal();
        // In the idle lock the user field is disabled, and the focus is then not pulled away from
        // the password.
        if (m_usuario->isEnabled()) m_usuario->setFocus();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

void TTelaSenha::FormActivate() {
    if (m_emLogin) return;  // a message of the login itself: the login goes on with its fields
    protegido([this] {
        m_imgSistema->show();
        if (m_finalizando) return;
        // The check is repeated at each activation outside a login, and disabled triggers end the
        // program before anyone can enter.
        if (TriggersMvGeralDesativados(conexao())) {
            informacao(QString::fromUtf8(MensagemTriggersMvGeral));
            BtCancelarClick();
            return;
        }
        // This exemption lasts for a single activation. The next one clears the fields again
        // unless Image1Click sets the flag anew.
        if (m_preservaCampos) {
            m_preservaCampos = false;
            return;
        }
        // PHabilitaCampos empties user and password. The lock must keep the user's name, since its
        // field is disabled and could not be typed again.
        if (!m_modoBloqueioOcioso) PHabilitaCampos();
    });
}

// ---- Keys -----------------------------------------------------------------------------

bool TTelaSenha::eventFilter(QObject* alvo, QEvent* evento) {
    // The last key is remembered only while it is held down: a press stores it and a release sets
    // it back to zero.
    if (evento->type() == QEvent::KeyRelease) {
        m_ultimaTeclaLogin = 0;
        return QDialog::eventFilter(alvo, evento);
    }
    if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    m_ultimaTeclaLogin = tecla->key();
    // While the fields are disabled for loading the rights, keys get no special treatment here, so
    // Escape does not end the program through this filter.
    if (!m_keyPreview) return QDialog::eventFilter(alvo, evento);
    const bool listaAberta = m_mostraEmpresa->view()->isVisible();
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (alvo == m_mostraEmpresa->view()) return false;  // the list picks the branch
        // The button is clicked here and the event consumed, so that the same Enter is not handled
        // a second time by the button or the dialog.
        if (auto* botao = qobject_cast<QPushButton*>(alvo)) {
            botao->click();
            return true;
        }
        if (auto* w = qobject_cast<QWidget*>(alvo)) avancaCampo(w);
        return true;
    case Qt::Key_Escape:
        // Escape on an open list only gives up the choice and returns to an empty branch code.
        // With the list closed it ends the whole program.
        if (listaAberta) {
            m_mostraEmpresa->hidePopup();
            m_codEmpresa->clear();
            TMessageUtil::focaControle(m_codEmpresa);
        } else {
            PFinalizaSistema();
        }
        return true;
    case Qt::Key_Up:
        // With the list open Up must reach it to move between rows. With the list closed it goes
        // back one field, where the combo would otherwise change its branch.
        if (listaAberta || alvo == m_mostraEmpresa->view()) return false;
        if (auto* w = qobject_cast<QWidget*>(alvo)) voltaCampo(w);
        return true;
    case Qt::Key_F2:
        // isHidden looks at the button's own state, which PIniciaLeitorBiometrico sets. While the
        // button is hidden F2 goes on to the focused control.
        if (!m_btReativarLeitor->isHidden()) {
            PReativaLeitor();
            return true;
        }
        return false;
    default:
        return QDialog::eventFilter(alvo, evento);
    }
}

// Walks the fields as a ring and gives the next one that is enabled and not hidden, or null when
// the widget is not in the ring or no other field qualifies. The caller passes 1 to go forward and
// -1 to go back.
QWidget* TTelaSenha::vizinho(QWidget* atual, int passo) const {
    const QWidget* ordem[] = {m_usuario, m_senha, m_dataMov, m_codEmpresa, m_mostraEmpresa, m_btOk, m_btCancelar,
                              m_btReativarLeitor};
    const int n = static_cast<int>(std::size(ordem));
    int i = 0;
    while (i < n && ordem[i] != atual) ++i;
    if (i == n) return nullptr;
    for (int k = 1; k < n; ++k) {
        // In C++ the remainder of a negative number is negative, hence the added n. From the user
        // field (i = 0) going back, k = 1 gives -1 % 8 + 8 = 7, the reader button; if that is
        // hidden, k = 2 gives 6, the exit button.
        QWidget* w = const_cast<QWidget*>(ordem[((i + passo * k) % n + n) % n]);
        if (w->isEnabled() && !w->isHidden()) return w;
    }
    return nullptr;
}

void TTelaSenha::avancaCampo(QWidget* saindo) {
    QWidget* proximo = vizinho(saindo, 1);
    // The focus moves before the check because CodEmpresaExit2 accepts a blank code when the combo
    // has the focus. Checking first would refuse the step from the code to the combo.
    if (proximo) proximo->setFocus(Qt::TabFocusReason);
    // The field left with Enter is checked; a failing check takes the focus back.
    protegido([&] {
        if (saindo == m_usuario)
            UsuarioExit2();
        else if (saindo == m_dataMov)
            DataMovExit2();
        else if (saindo == m_codEmpresa || saindo == m_mostraEmpresa)
            CodEmpresaExit2();
    });
    // Entering the combo with Enter and no branch code drops its list down.
    if (proximo == m_mostraEmpresa && focusWidget() == m_mostraEmpresa && m_codEmpresa->text().isEmpty() &&
        m_mostraEmpresa->isVisible())
        m_mostraEmpresa->showPopup();
}

// Going back runs no check, so the user can leave an unfinished or wrong field to correct an
// earlier one.
void TTelaSenha::voltaCampo(QWidget* atual) {
    if (QWidget* anterior = vizinho(atual, -1)) anterior->setFocus(Qt::BacktabFocusReason);
}

// QDialog calls reject when the window is closed as well as for Escape. Overriding it means that
// neither the login nor the lock can be dismissed while the program stays open.
void TTelaSenha::reject() { PFinalizaSistema(); }

// ---- Fields ---------------------------------------------------------------------------------

QSqlDatabase TTelaSenha::conexao() const { return TMenuPrinConexoes::CnVeltrax(); }

// QMainWindow::menuBar creates an empty bar when there is none. Null therefore results only
// without a main window, or when it is another kind of widget that holds no bar.
QMenuBar* TTelaSenha::menuPrincipal() const {
    if (auto* janela = qobject_cast<QMainWindow*>(m_principal)) return janela->menuBar();
    return m_principal ? m_principal->findChild<QMenuBar*>() : nullptr;
}

// The combo and m_filiais are filled from the same reading, so what can be picked is what
// LocalizaFilial later accepts. The selection is rebuilt from the typed code, and a code that is
// no longer in the list leaves the combo with no choice.
void TTelaSenha::reabreFiliais() {
    m_filiais = FiliaisAtivas(conexao());
    const QString codigo = m_codEmpresa->text();
    m_mostraEmpresa->clear();
    for (const TFilialLogin& f : m_filiais) m_mostraEmpresa->addItem(f.Nome, f.Codigo);
    m_mostraEmpresa->setCurrentIndex(m_mostraEmpresa->findData(codigo));
}

void TTelaSenha::reabreCadUsua(const QString& login) {
    // A login longer than the user field is no user's: it is not looked up
    // (the database would refuse the value in its own words).
    if (login.size() > m_usuario->maxLength()) {
        // Callers take an empty m_cadUsua for an unknown user, so the record of the user read
        // before must not remain.
        m_cadUsua.reset();
        return;
    }
    m_cadUsua = LeUsuarioLogin(conexao(), login);
}

// The name is cut to the length of the user field, because a silent login can pass a longer text
// than the field would take. A blank name leaves the user part out of the log line.
void TTelaSenha::registraRecusa(const QString& motivo, const QString& usuario) {
    const QString quem = usuario.trimmed().left(m_usuario->maxLength());
    getLogArquivo()->Info(QString::fromLatin1(kOrigemLog),
                          QStringLiteral("Login recusado") +
                              (quem.isEmpty() ? QString() : QStringLiteral(" (usuário %1)").arg(quem)) +
                              QStringLiteral(": ") + motivo);
}

// For errors in filling a field: it logs and reports, but unlike recusa it does not count as a
// login attempt.
void TTelaSenha::recusaCampo(const QString& motivo, QWidget* foco, bool comoInformacao) {
    registraRecusa(motivo, m_usuario->text());
    if (comoInformacao)
        informacao(motivo, foco);
    else
        alerta(motivo, foco);
}

// Gives the first letter of the user's right to change the date, or an empty text when there is no
// user or the value is null. Callers test for "S", so both empty cases mean no right.
QString TTelaSenha::podeMexerData() const {
    return m_cadUsua && m_cadUsua->PodeMexerData ? m_cadUsua->PodeMexerData->left(1) : QString();
}

// Fixes the branch to the one configured for this place, and does nothing when none is configured.
// It must run after any code that enables the branch fields, which is why so many methods end with
// it.
void TTelaSenha::PTravaFilialLocal() {
    const QString local = FilialLocal(conexao());
    if (local.isEmpty()) return;
    m_codEmpresa->setText(local);
    // Setting the same text again emits no textChanged, so the combo, which may just have been
    // refilled, has to be positioned explicitly.
    m_mostraEmpresa->setCurrentIndex(m_mostraEmpresa->findData(local));
    m_codEmpresa->setEnabled(false);
    m_mostraEmpresa->setEnabled(false);
}

// A user without the right to change the date gets the server's date back, whatever the field
// showed. The date is then published as text for the rest of the program, so this must come after
// the field has its final content.
void TTelaSenha::PAjustaDataMovimento() {
    const QString login = m_usuario->text().trimmed();
    if (!LoginMestre(login) && !podeMexerData().startsWith(QLatin1Char('S')))
        m_dataMov->setText(DataServidor(conexao()).toString(QStringLiteral("dd/MM/yyyy")));
    DataMovimentoTexto.set(TextoCaixaData(m_dataMov));
}

bool TTelaSenha::UsuarioExit2() {
    // In the idle lock the user cannot be changed. The name needs no checking and only the local
    // branch is applied, so m_cadUsua is not read again here.
    if (!m_usuario->isEnabled()) {
        PTravaFilialLocal();
        return true;
    }
    const QString login = m_usuario->text().trimmed();
    if (login.isEmpty()) {
        recusaCampo(QStringLiteral("O usuário não pode ficar em branco!"), m_usuario);
        return false;
    }
    reabreCadUsua(login);
    if (!m_cadUsua) {
        recusaCampo(QStringLiteral("Usuário inválido."), m_usuario);
        return false;
    }
    // The check can run several times before a login, and a swap noted for a previous user must
    // not be reported for this one.
    m_filialTrocada.clear();
    if (m_cadUsua->PodeMexerData) {
        if (!m_cadUsua->CodEmpresa.isEmpty()) {
            // A user tied to a branch enters only that one; a different
            // branch chosen before is replaced, and the login says so.
            const QString digitada = m_codEmpresa->text().trimmed();
            // Both codes go through ZeroEsquerda with width 2, so the same branch written
            // differently does not count as a swap. PValidaLogin uses the remembered code in its
            // message.
            if (!digitada.isEmpty() && ZeroEsquerda(digitada, 2) != ZeroEsquerda(m_cadUsua->CodEmpresa.trimmed(), 2))
                m_filialTrocada = ZeroEsquerda(digitada, 2);
            m_codEmpresa->setText(m_cadUsua->CodEmpresa);
            m_codEmpresa->setEnabled(false);
            m_mostraEmpresa->setEnabled(false);
        } else {
            m_codEmpresa->setEnabled(true);
            if (const auto abrir = AbrirComboFiliais(conexao())) {
                if (*abrir == QLatin1String("S"))
                    m_mostraEmpresa->setEnabled(true);
                else
                    PTravaFilialLocal();
            }
        }
    }
    PAjustaDataMovimento();
    m_dataMov->setEnabled(LoginMestre(login) || podeMexerData().startsWith(QLatin1Char('S')));
    // Comes after the branch fields may have been opened for a user with no fixed branch, so the
    // local branch still has the last word.
    PTravaFilialLocal();
    return true;
}

// Completes and converts the typed date and writes it back in full form. A conversion error counts
// as an invalid date and does not leave this method. A disabled field is accepted as it is, since
// PAjustaDataMovimento has already set it.
bool TTelaSenha::DataMovExit2() {
    if (!m_dataMov->isEnabled()) return true;
    const QString texto = TextoCaixaData(m_dataMov);
    QDate dia;
    bool valida = false;
    try {
        valida = ConverteData(CompletaData(texto), &dia);
    } catch (const ErroConversao&) {
        valida = false;
    }
    if (valida) {
        m_dataMov->setText(dia.toString(QStringLiteral("dd/MM/yyyy")));
        if (BloqueiaDataAposServidor(conexao())) {
            const QDate servidor = DataServidor(conexao());
            // Tomorrow's date, for example, is replaced by the server's and still refused, so that
            // the user sees the corrected value before going on. Today's date passes.
            if (dia > servidor) {
                m_dataMov->setText(servidor.toString(QStringLiteral("dd/MM/yyyy")));
                recusaCampo(QStringLiteral("Data de movimento não pode ser maior que a data do servidor."), m_dataMov);
                return false;
            }
        }
        return true;
    }
    if (texto == kDataVazia) {
        recusaCampo(QStringLiteral("Data de movimento não pode ficar em branco!"), m_dataMov);
    } else {
        // Invalid text is wiped so that it can be typed afresh. The blank case above has nothing
        // to wipe and gets its own message.
        m_dataMov->clear();
        recusaCampo(QStringLiteral("Data de movimento inválida!"), m_dataMov);
    }
    return false;
}

bool TTelaSenha::CodEmpresaExit2() {
    if (!m_codEmpresa->isEnabled() || m_codEmpresa->isHidden()) return true;
    const QString digitado = m_codEmpresa->text().trimmed();
    if (!digitado.isEmpty()) {
        const QString codigo = ZeroEsquerda(digitado, 2);
        m_codEmpresa->setText(codigo);
        if (!LocalizaFilial(m_filiais, codigo)) {
            m_codEmpresa->clear();
            recusaCampo(QStringLiteral("Código de filial inválido."), m_codEmpresa);
            return false;
        }
    }
    // A blank code is accepted when there are no branches or when the user is in the combo about
    // to choose. If Ok comes before the choice, the lookup in PValidaLogin examines the code
    // again.
    if (m_filiais.empty() || !m_codEmpresa->text().isEmpty() || focusWidget() == m_mostraEmpresa) return true;
    m_codEmpresa->clear();
    recusaCampo(QStringLiteral("Filial não pode ficar em branco."), m_codEmpresa);
    return false;
}

// Also switches off the key handling of eventFilter, so whoever enables fields again must set
// m_keyPreview back, as PHabilitaCampos and TempoOcioso1Ocioso do.
void TTelaSenha::PDesabilitaCampos() {
    m_keyPreview = false;
    for (QWidget* w : std::initializer_list<QWidget*>{m_usuario, m_senha, m_dataMov, m_codEmpresa, m_mostraEmpresa,
                                                       m_btOk, m_btCancelar, m_btReativarLeitor})
        w->setEnabled(false);
    PTravaFilialLocal();
}

void TTelaSenha::PHabilitaCampos() {
    m_keyPreview = true;
    for (QWidget* w : std::initializer_list<QWidget*>{m_usuario, m_senha, m_dataMov, m_codEmpresa, m_mostraEmpresa,
                                                       m_btOk, m_btCancelar, m_btReativarLeitor})
        w->setEnabled(true);
    m_usuario->clear();
    m_senha->clear();
    m_senhaDigitada = false;
    PTravaFilialLocal();
}

// Works on a button of the main window found by its object name. When there is no main window or
// no such button, nothing happens.
void TTelaSenha::habilitaTrocaUsuario() {
    if (!m_principal) return;
    if (auto* botao = m_principal->findChild<QAbstractButton*>(QStringLiteral("btSenhaIni"))) botao->setEnabled(true);
}

// ---- Ending -------------------------------------------------------------------------------------

void TTelaSenha::PFinalizaSistema() {
    if (m_finalizando) return;
    // Set before the window closes, because the methods waiting on it read this flag to tell an
    // ending program from an ordinary result. It also turns repeated calls into no-ops.
    m_finalizando = true;
    m_tempoOcioso->SetActive(false);
    getLogArquivo()->Info(QString::fromLatin1(kOrigemLog), QStringLiteral("Programa encerrado pela janela de login."));
    // done is called directly: the overridden reject would come back to this method, return at the
    // test above and leave the window open.
    if (isVisible()) QDialog::done(QDialog::Rejected);
    if (m_finalizador) m_finalizador();
}

void TTelaSenha::BtCancelarClick() { PFinalizaSistema(); }

// Turns an exception into a log entry and a message, so that it does not escape from a Qt slot
// into the event loop. What the action had already changed is not undone.
void TTelaSenha::protegido(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const std::exception& e) {
        const QString motivo = TraduzErroBanco(e);
        registraRecusa(motivo, m_usuario->text());
        alerta(motivo);
    }
}

// ---- The login ------------------------------------------------------------------------------------

bool TTelaSenha::Executa() {
    if (m_finalizando) return false;
    return exec() == QDialog::Accepted && !m_finalizando;
}

void TTelaSenha::BtOkClick() {
    // The version check comes first, so a refused database is reported before any field is
    // examined or attempt counted.
    if (!VerificaFirebird()) return;
    // The login shows messages and processes events while it runs. The disabled button prevents a
    // second login from starting inside the first.
    m_btOk->setEnabled(false);
    protegido([this] { PValidaLogin(); });
    m_btOk->setEnabled(true);
    // Guarded separately, so this part also runs when the login was refused or raised an error.
    protegido([this] {
        PTravaFilialLocal();
        if (m_servicos.RegistrosAposOk) m_servicos.RegistrosAposOk();
    });
    getLogArquivo()->ValidaLogs();
}

// Versions that cannot be read stop the login but leave the window open. Of the findings, one
// marked Encerra is logged and ends the program, while the others are only shown and the login
// goes on.
bool TTelaSenha::VerificaFirebird() {
    TVersoesFirebird versoes;
    try {
        versoes = LeVersoesFirebird(conexao(), *m_versaoLocal);
    } catch (const std::exception& e) {
        alerta(mensagemDe(e));
        return false;
    }
    for (const TRecusaFirebird& r : AvaliaVersoesFirebird(versoes)) {
        if (r.Encerra) registraRecusa(r.Mensagem, m_usuario->text());
        alerta(r.Mensagem);
        if (r.Encerra) {
            BtCancelarClick();
            return false;
        }
    }
    return true;
}

// Refuses an attempt and counts it. The count comes before the message because the last permitted
// failure closes the window, and then there are no fields left to clear or focus.
void TTelaSenha::recusa(const QString& motivo, bool comoInformacao, QWidget* foco, bool limpaUsuario) {
    registraRecusa(motivo, m_usuario->text());
    PContaTentativa();
    if (m_finalizando) return;
    QApplication::beep();
    if (limpaUsuario) m_usuario->clear();
    m_senha->clear();
    m_senhaDigitada = false;
    if (comoInformacao)
        informacao(motivo, foco, kTituloInformacao);
    else
        alerta(motivo, foco);
}

// Four refusals leave the window open and the fifth ends the program, as 5 > 4. An accepted login
// does not reset the count, so failures in a later lock add to the earlier ones, and so do wrong
// passwords given to Image1Click.
void TTelaSenha::PContaTentativa() {
    ++m_tentativasLogin;
    if (m_tentativasLogin > 4) {
        QApplication::beep();
        alerta(QStringLiteral("Você não tem permissão para usar o sistema!"));
        PFinalizaSistema();
    } else {
        PTravaFilialLocal();
    }
}

// While an update block is active only ADMIN may enter, and that login lifts the block for those
// who follow. Anybody else is told about it and the program ends, so false here means that no
// login window should follow.
bool TTelaSenha::verificaBloqueio(const QString& login) {
    const TBloqueioAtualizacao bloqueio = LeBloqueioAtualizacao();
    if (!bloqueio.Ativo) return true;
    if (login != QLatin1String("ADMIN")) {
        registraRecusa(MensagemBloqueioAtualizacao(bloqueio.Maquina), login);
        informacao(MensagemBloqueioAtualizacao(bloqueio.Maquina));
        PFinalizaSistema();
        return false;
    }
    LiberaBloqueioAtualizacao();
    return true;
}

// Reads the branch from the global and not from the field, so CodEmpresaLogada must be set before
// this is called.
QString TTelaSenha::FBuscaCodigoCliente() { return CodigoClienteDaFilial(conexao(), CodEmpresaLogada.get()); }

bool TTelaSenha::PValidaLogin() {
    bool entrou = false;
    {
        // Messages shown during the login take the activation and give it back. With this flag
        // FormActivate ignores that, where it would otherwise clear the fields under examination.
        Marca emLogin(m_emLogin);
        // The lock checks only a password typed into it (an Enter meant for
        // another program, or none typed, is no attempt).
        if (m_modoBloqueioOcioso && m_loginPorDigital.isEmpty() && !m_senhaDigitada) {
            TMessageUtil::focaControle(m_senha);
            return false;
        }
        // Repeated here because Ok can be reached with the mouse or Tab, without the checks that
        // Enter makes.
        if (!UsuarioExit2() || !DataMovExit2() || !CodEmpresaExit2()) return false;
        habilitaTrocaUsuario();
        TabelaAcessos::limpa();

        const QString login = m_usuario->text().trimmed();
        // Needed for the lock in particular, where UsuarioExit2 returns without reading the user's
        // record.
        reabreCadUsua(login);
        if (!m_cadUsua) {
            recusa(QStringLiteral("Usuário inválido!"), false, m_usuario, true);
            return false;
        }
        // The password is skipped only if the login in the field is exactly the one the
        // fingerprint gave. A name cut or altered by the field no longer matches, and the password
        // is then required.
        const bool porDigital = !m_loginPorDigital.isEmpty() && m_loginPorDigital == login;
        if (!porDigital && !SenhaConfere(m_cadUsua->Senha, m_senha->text())) {
            recusa(QStringLiteral("Senha inválida!"), false, m_senha, false);
            return false;
        }
        // A missing value means the column does not exist in this database, which brings a warning
        // and not a refusal. Only an explicit "N" keeps the user out.
        if (!m_cadUsua->Ativo) {
            informacao(QStringLiteral("Atualize a base de dados!\rO campo ativo do cadastro de usuários não foi criado!"),
                       nullptr, kTituloInformacao);
        } else if (*m_cadUsua->Ativo == QLatin1String("N")) {
            recusa(QStringLiteral("Usuário desativado!"), true, m_usuario, true);
            return false;
        }

        m_usuario->setText(login);
        UsuarioLogadoLogin.set(login);
        if (!m_filialTrocada.isEmpty()) {
            informacao(QStringLiteral("O usuário %1 só pode entrar na filial %2: a filial %3 escolhida foi trocada por ela.")
                           .arg(login, m_codEmpresa->text().trimmed(), m_filialTrocada));
            m_filialTrocada.clear();
        }

        if (CodEmpresaLogada.get().isEmpty()) {
            recusaCampo(QStringLiteral("Filial não pode ficar em branco."), m_codEmpresa);
            return false;
        }
        const QString filial = m_codEmpresa->text();
        CodEmpresaLogada.set(filial);
        // With no active branch the login takes branch "00".
        if (!m_filiais.empty() && !LocalizaFilial(m_filiais, filial)) {
            m_codEmpresa->clear();
            recusaCampo(QStringLiteral("Código de filial inválido."), m_codEmpresa, true);
            return false;
        }

        if (!verificaBloqueio(login)) return false;
        PAjustaDataMovimento();
        const QString codigoCliente = FBuscaCodigoCliente();

        try {
            if (!PCarregaPerfil(codigoCliente)) return false;
            PreencheSessao();
            if (m_servicos.VerificaAlertaFiscal) m_servicos.VerificaAlertaFiscal(filial.trimmed());
            completaSessao();
        } catch (const std::exception& e) {
            alerta(kProblemasAoIniciar + TraduzErroBanco(e) + QStringLiteral("\r") + kAtualizarBase);
        }

        TTratamentoOffline::setRestricaoOffline(false);
        PTravaFilialLocal();
        // The number of earlier logins is passed before it is raised, so the first login hands
        // over 0.
        if (m_servicos.OrdenaMenu) m_servicos.OrdenaMenu(menuPrincipal(), m_quantidadeLogins);
        ++m_quantidadeLogins;
        getLogArquivo()->Info(QString::fromLatin1(kOrigemLog),
                              QStringLiteral("Usuário %1 entrou no sistema na filial %2.").arg(login, filial));
        entrou = true;

        if (ExisteProcedure(QStringLiteral("paltera_contexto"), conexao())) {
            const QString legenda = m_principal ? m_principal->window()->windowTitle().trimmed() : QString();
            AlteraContexto(UsuarioLogadoLogin.get(), CodEmpresaLogada.get(), legenda);
        }
        if (m_servicos.AtualizaNFe) m_servicos.AtualizaNFe(CodEmpresaLogada.get());
    }
    // Placed outside the block so that m_emLogin is already restored when it runs. Refused logins
    // have returned before this point.
    if (m_servicos.AvisoCodigoBeneficio) m_servicos.AvisoCodigoBeneficio();
    return entrou;
}

// Relies on CodigoClienteKestro, which PCarregaPerfil sets, so it comes after the profile and
// after PreencheSessao. Without an injected service the built-in CarregaServicoUso does the work.
void TTelaSenha::completaSessao() {
    TSessao::getInstancia().setCodigoCliente(CodigoClienteKestro.get());
    if (m_servicos.CarregaServicoUso)
        m_servicos.CarregaServicoUso();
    else
        CarregaServicoUso();
}

// Applies the rights, publishes the branch data, arms the idle timer and closes the window. It
// expects the user's name in its field and the branch in CodEmpresaLogada. False means that
// loading the rights was interrupted and the program is ending, while database errors go to the
// caller as exceptions.
bool TTelaSenha::PCarregaPerfil(const QString& codigoCliente) {
    const QString login = m_usuario->text().trimmed();
    // The login already names the new user: the previous user's items and
    // levels go before his rights are read, so a failed read leaves none.
    retiraDireitos();
    const TDireitosUsuario direitos = CarregaDireitos(conexao(), login, CodigoSistemaAtual.get());
    // Progress is shown in the title only for users whose rights are not total.
    if (!carregaOpcoes(!direitos.Total, direitos)) return false;

    const auto filial = LocalizaFilial(m_filiais, CodEmpresaLogada.get());
    NomeEmpresaRelatorio.set(filial ? filial->Nome : QString());
    UFFilialLogada.set(filial ? filial->Estado : QString());

    if (m_principal) {
        // The customer code in front of the main window's caption, once.
        QWidget* janela = m_principal->window();
        QString legenda = janela->windowTitle();
        // Removes the prefix of the previous login before adding the new one. With prefix "12-"
        // and caption "12-Caixa", a login for customer 15 gives "15-Caixa" and not "15-12-Caixa".
        if (!m_prefixoLegenda.isEmpty() && legenda.startsWith(m_prefixoLegenda)) legenda.remove(0, m_prefixoLegenda.size());
        m_prefixoLegenda = codigoCliente + QLatin1Char('-');
        janela->setWindowTitle(m_prefixoLegenda + legenda);
    }
    CodigoClienteKestro.set(codigoCliente);

    if (filial && (filial->Cgc.trimmed().isEmpty() || filial->Endereco.trimmed().isEmpty() ||
                   filial->CodCidade.trimmed().isEmpty()))
        informacao(QStringLiteral("Atualize o cadastro da filial."));

    if (m_servicos.AtualizaPeriodoCaixa) m_servicos.AtualizaPeriodoCaixa();

    // Stopped first so that the previous user's limit does not carry over. A user with no limit,
    // or with zero, leaves the lock off.
    m_tempoOcioso->SetActive(false);
    reabreCadUsua(login);
    if (m_cadUsua && m_cadUsua->TempoOcioso && *m_cadUsua->TempoOcioso > 0) {
        m_tempoOcioso->SetTempoOcioso(TempoOciosoMs(*m_cadUsua->TempoOcioso));
        m_tempoOcioso->SetActive(true);
    }

    // In a silent login the window is not visible and done is not called, so the result is set
    // here for both cases. When it is visible, done also ends the waiting loop of the window.
    setResult(QDialog::Accepted);
    if (isVisible()) QDialog::done(QDialog::Accepted);
    m_modoBloqueioOcioso = false;

    if (m_servicos.MontaMeuMenu && ExisteTabela(conexao(), QStringLiteral("MEUMENU")))
        m_servicos.MontaMeuMenu(menuPrincipal());
    hide();
    return true;
}

// Applies the rights again for the user in the field, outside a login. The old rights are removed
// before the reading, so a failure leaves the user without rights and not with outdated ones.
bool TTelaSenha::PCarregaOpcoes(bool mostraProgresso) {
    retiraDireitos();
    return carregaOpcoes(mostraProgresso,
                         CarregaDireitos(conexao(), m_usuario->text().trimmed(), CodigoSistemaAtual.get()));
}

// Menu items, access levels and the access table describe the same rights, so they are emptied
// together. Clearing only some of them would leave traces of the previous user.
void TTelaSenha::retiraDireitos() {
    DesabilitaItens(ArvoreDoMenu(menuPrincipal()));
    TSessao::getInstancia().limpaNiveisAcesso();
    TabelaAcessos::limpa();
}

bool TTelaSenha::carregaOpcoes(bool mostraProgresso, const TDireitosUsuario& direitos) {
    PDesabilitaCampos();
    if (mostraProgresso) {
        setWindowTitle(kConfigurandoNiveis + QStringLiteral("..."));
        // Lets the new title be painted before the long walk starts, while keystrokes and clicks
        // are held back so that they cannot act on half-loaded rights.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    TSessao::getInstancia().limpaNiveisAcesso();

    // Every item off first: a walk that stops leaves none of an earlier
    // user's items on.
    TItemMenu arvore = ArvoreDoMenu(menuPrincipal());
    DesabilitaItens(arvore);
    std::vector<QString> existentes;
    for (const TLinhaAcesso& l : TabelaAcessos::linhas()) existentes.push_back(l.FORM);
    const TResultadoDireitos resultado = AplicaDireitos(arvore, direitos, existentes, [&] {
        if (mostraProgresso) PAnimaTitulo();
    });
    if (resultado.Interrompido) {
        alerta(resultado.Mensagem, nullptr, QStringLiteral("Informação"));
        PFinalizaSistema();
        return false;
    }
    // Reached only after a complete walk: an interrupted one has returned above and registers
    // nothing in the access table.
    AplicaHabilitacao(arvore);
    RegistraAcessos(resultado);
    return true;
}

void TTelaSenha::PAnimaTitulo() {
    const QString titulo = windowTitle();
    // Counts the dots after the fixed text and writes one more, returning to none after three:
    // "..." gives (3 + 1) % 4 = 0 dots, then 1, 2 and 3.
    const int pontos = static_cast<int>(titulo.mid(kConfigurandoNiveis.size(), 3).count(QLatin1Char('.')));
    setWindowTitle(kConfigurandoNiveis + QString((pontos + 1) % 4, QLatin1Char('.')));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---- Silent login, fingerprint --------------------------------------------------------------------

bool TTelaSenha::PLoginAutomatico(const QString& usuario, const QString& senha, const QString& dataMov,
                                  const QString& filial) {
    // Becomes true when a check refuses the given data. The user is then offered the normal login
    // window in place of a plain failure.
    bool caiNaJanela = false;
    try {
        Marca emLogin(m_emLogin);
        if (TriggersMvGeralDesativados(conexao())) {
            informacao(QString::fromUtf8(MensagemTriggersMvGeral));
            BtCancelarClick();
            return false;
        }
        reabreCadUsua(usuario);
        habilitaTrocaUsuario();
        TabelaAcessos::limpa();

        // Logs the name it was given, as the user field is still empty at this stage. Such a
        // refusal is not counted as an attempt, so the window that follows starts with all of
        // them.
        auto recusada = [&](const QString& motivo, bool comoInformacao, bool bipe, const QString& titulo) {
            registraRecusa(motivo, usuario);
            if (bipe) QApplication::beep();
            if (comoInformacao)
                informacao(motivo, nullptr, titulo);
            else
                alerta(motivo);
            caiNaJanela = true;
        };
        if (!m_cadUsua) {
            recusada(QStringLiteral("Usuário inválido!"), false, true, QString());
        } else if (!SenhaConfere(m_cadUsua->Senha, senha)) {
            recusada(QStringLiteral("Senha inválida!"), false, true, QString());
        } else if (m_cadUsua->Ativo && *m_cadUsua->Ativo == QLatin1String("N")) {
            recusada(QStringLiteral("Usuário desativado!"), true, true, kTituloInformacao);
        }
        if (!caiNaJanela) {
            if (!m_cadUsua->Ativo)
                informacao(QStringLiteral("Atualize a base de dados!\rO campo ativo do cadastro de usuários não foi criado!"),
                           nullptr, kTituloInformacao);
            UsuarioLogadoLogin.set(usuario);
            CodEmpresaLogada.set(filial);
            if (filial.isEmpty())
                recusada(QStringLiteral("Filial não pode ficar em branco."), false, false, QString());
            else if (!LocalizaFilial(m_filiais, filial))
                recusada(QStringLiteral("Código de filial inválido."), true, false, QString());
        }
        if (!caiNaJanela) {
            // False here means the program is ending, so the login window must not be opened as a
            // second chance.
            if (!verificaBloqueio(usuario)) return false;
            // The fields are filled although the window is hidden, because PAjustaDataMovimento
            // and PCarregaPerfil read from them. The given date survives only if the user may
            // change dates.
            m_dataMov->setText(dataMov);
            m_usuario->setText(usuario);
            m_codEmpresa->setText(filial);
            PAjustaDataMovimento();
            try {
                if (!PCarregaPerfil(FBuscaCodigoCliente())) return false;
                PreencheSessao();
                completaSessao();
            } catch (const std::exception& e) {
                alerta(kProblemasAoIniciar + TraduzErroBanco(e) + QStringLiteral("\r") + kAtualizarBase);
            }
            TTratamentoOffline::setRestricaoOffline(false);
            PTravaFilialLocal();
            if (m_servicos.OrdenaMenu) m_servicos.OrdenaMenu(menuPrincipal(), m_quantidadeLogins);
            ++m_quantidadeLogins;
            getLogArquivo()->Info(QString::fromLatin1(kOrigemLog),
                                  QStringLiteral("Usuário %1 entrou no sistema na filial %2 pelo Menu Veltrax.")
                                      .arg(usuario, filial));
            return true;
        }
    } catch (const std::exception& e) {
        const QString motivo = TraduzErroBanco(e);
        registraRecusa(motivo, usuario);
        alerta(motivo);
        caiNaJanela = true;
    }
    // Reached only after a refusal or an error. The answer is then that of the login made by hand,
    // and a program that is ending opens no window.
    if (m_finalizando) return false;
    return Executa();
}

void TTelaSenha::LoginPorDigital(const QString& usuario) {
    protegido([&] {
        m_usuario->setText(usuario);
        m_senha->clear();  // the stored password is never decoded into the field
        // Marks the user as identified for this one call. It is trimmed because PValidaLogin
        // compares it with the trimmed login.
        m_loginPorDigital = usuario.trimmed();
        try {
            PValidaLogin();
        } catch (...) {
            // Cleared before the error is passed on to protegido. Left set, it would let a later
            // login of the same user through without the password.
            m_loginPorDigital.clear();
            throw;
        }
        m_loginPorDigital.clear();
    });
}

// The button to reactivate the reader appears only if the start succeeds. A failing reader brings
// just a message, and the login by password remains available.
void TTelaSenha::PIniciaLeitorBiometrico() {
    m_btReativarLeitor->hide();
    if (!m_servicos.Leitor) return;
    try {
        if (m_servicos.Leitor->Inicia(*this)) m_btReativarLeitor->show();
    } catch (const std::exception& e) {
        alerta(QStringLiteral("Problemas ao iniciar leitor biométrico.\rMotivo: ") + mensagemDe(e));
    }
}

void TTelaSenha::PReativaLeitor() {
    m_lbAguardaLeitor->show();
    m_btReativarLeitor->setEnabled(false);
    // The waiting label must be painted now, since reactivating the reader may hold the event
    // loop.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!m_servicos.Leitor) {
        alerta(QStringLiteral("Não foi encontrado leitor biométrico para ativar.\rVerifique se o leitor está instalado "
                              "corretamente e reinicie o sistema."));
    } else {
        protegido([this] { m_servicos.Leitor->Reativa(*this); });
    }
    TMessageUtil::focaControle(m_usuario);
    m_lbAguardaLeitor->hide();
    m_btReativarLeitor->setEnabled(true);
}

// ---- Own password, links, idle lock ---------------------------------------------------------------------

void TTelaSenha::Image1Click() {
    protegido([this] {
        // Loads the user's record, which the password comparison needs. In the lock it returns
        // without reading, so the record is fetched further down if it is missing.
        if (!UsuarioExit2()) return;
        const QString login = m_usuario->text().trimmed();
        if (login == QLatin1String("ADMIN")) {
            TMessageUtil::focaControle(m_usuario);
            return;
        }
        if (!m_cadUsua) reabreCadUsua(login);
        if (!m_cadUsua || !SenhaConfere(m_cadUsua->Senha, m_senha->text(), false)) {
            getLogArquivo()->Info(QString::fromLatin1(kOrigemLog),
                                  QStringLiteral("Troca de senha recusada: Senha inválida!"));
            // Wrong passwords count here too, under the same limit as the login. After the last
            // one the program is ending, and no further message is shown.
            PContaTentativa();
            if (m_finalizando) return;
            alerta(QStringLiteral("Senha inválida!"), m_senha);
            return;
        }
        if (!FNovaSenha) FNovaSenha = new TFNovaSenha(this, m_servicos.RegistraRotina);
        // Coming back from it activates this window again: the new password it
        // hands back stays for the login.
        m_preservaCampos = FNovaSenha->exec() == QDialog::Accepted;
        // Deleting the dialog sets the QPointer to null, so the next click builds a new one
        // without the passwords typed before.
        delete FNovaSenha.data();
    });
}

void TTelaSenha::lblinformacoesClick() {
    try {
        QString endereco =
            TParametrosBO::getInstancia()->getParaDiv(QStringLiteral("LINKINFORMACOESVELTRAX"))->CampoString.trimmed();
        // An empty parameter falls back to the address that FormCreate took from the configuration
        // and keeps in the label's tooltip.
        if (endereco.isEmpty()) endereco = m_lblinformacoes->toolTip();
        AbreEnderecoWeb(endereco);
    } catch (...) {
        // the link simply does not open
    }
}

void TTelaSenha::TempoOcioso1Ocioso() {
    // An open login window already keeps the program closed, and a second wait on the same window
    // must not begin.
    if (isVisible() || m_finalizando) return;
    // Only the password and the buttons come back. User, date and branch stay as PDesabilitaCampos
    // left them, so the lock opens again for the same user.
    for (QWidget* w : std::initializer_list<QWidget*>{m_senha, m_btOk, m_btReativarLeitor, m_btCancelar})
        w->setEnabled(true);
    m_senha->clear();
    m_senhaDigitada = false;
    m_keyPreview = true;
    // Set before the window is shown, because Timer1Timer and FormActivate depend on it to keep
    // the user and the branch.
    m_modoBloqueioOcioso = true;
    // The timer rests while the lock is up. PCarregaPerfil starts it again once the user is back.
    m_tempoOcioso->SetActive(false);
    getLogArquivo()->Info(QString::fromLatin1(kOrigemLog),
                          QStringLiteral("Tempo ocioso esgotado: o sistema foi bloqueado."));
    // Over another program the lock waits to be activated: the keys typed
    // there stay there.
    if (m_programaAtivo())
        Executa();
    else
        ExecutaSemFoco();
}

// Does the work of exec for a window that must not take the focus: shows it non-modal and waits in
// a loop of its own. The result follows the same rule as Executa.
bool TTelaSenha::ExecutaSemFoco() {
    if (m_finalizando) return false;
    FiltroBloqueio filtro(this);
    qApp->installEventFilter(&filtro);
    m_bloqueioSemFoco = true;
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowModality(Qt::NonModal);
    QEventLoop laco;
    // Connected before the window is shown, so an early close is not missed. Only finished ends
    // this loop; the hide and show in ProgramaAtivado do not emit it, and the wait goes on through
    // them.
    connect(this, &QDialog::finished, &laco, &QEventLoop::quit);
    // The previous login left Accepted as the result, which must not be taken for an unlocking.
    setResult(0);
    show();
    // If the window has closed already, finished is past and the loop would wait for a signal that
    // does not come again.
    if (isVisible()) laco.exec(QEventLoop::DialogExec);
    // Normally cleared by ProgramaAtivado already, but the window can also close without the
    // program having been activated.
    m_bloqueioSemFoco = false;
    qApp->removeEventFilter(&filtro);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    setWindowModality(Qt::ApplicationModal);
    return result() == QDialog::Accepted && !m_finalizando;
}

void TTelaSenha::ProgramaAtivado() {
    // Called whenever the application becomes active, so everything except a lock waiting without
    // the focus is turned away here.
    if (!m_bloqueioSemFoco || !isVisible() || !m_programaAtivo()) return;
    // Cleared before the window is touched, so an activation caused by the hide and show below
    // does not enter again.
    m_bloqueioSemFoco = false;
    {
        // Modal now, in front of any dialog that was open under it.
        Marca reexibindo(m_reexibindo);
        // Qt applies a new modality only when the window is shown, so it has to be hidden first.
        hide();
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        setWindowModality(Qt::ApplicationModal);
        show();
    }
    // The lock was first shown without being activated, so it has to be brought forward and given
    // the focus explicitly.
    raise();
    activateWindow();
    TMessageUtil::focaControle(m_senha);
}
