/*
 * Runs the modal window in which a person's fingerprints are enrolled and tested through the
 * shared reader LeitorBiometrico. CadastrarDigitais loads the other people's templates, hooks the
 * window to the reader's two capture events, hands over the current templates and then waits in
 * exec(). The buttons only set the reader's mode; the work goes on in the events, where
 * VerificaDuplicidade may stop a capture and MostraMensagem shows its outcome and frees the
 * buttons. The templates being worked on live in the reader, not in the window, and are copied to
 * the caller at the end if they qualify.
 */
#include "signon/ui/caddigital.h"

#include "base/erro.h"
#include "data/conexoesmenu.h"
#include "signon/core/usuariosbiometricos.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kReativacaoNaoRealizada = QStringLiteral("Reativação não realizada.");

}  // namespace

TCadDigitais::TCadDigitais(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CadDigitais"));
    setWindowTitle(QStringLiteral("Cadastro de Digitais"));
    setModal(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    montaTela();
}

TCadDigitais::~TCadDigitais() = default;

void TCadDigitais::montaTela() {
    auto rotulo = [this](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto botao = [this](const char* nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(dica);
        // A QDialog makes its push buttons auto-default, so Enter would click one. Here Enter
        // moves the focus instead (see trataTecla).
        b->setAutoDefault(false);
        b->setDefault(false);
        return b;
    };
    LbMensagem = rotulo("LbMensagem", QStringLiteral("Nenhum dispositivo Ativado!"));
    QFont fonte = LbMensagem->font();
    fonte.setBold(true);
    LbMensagem->setFont(fonte);
    LbMensagem->setWordWrap(true);
    QLabel* label1 = rotulo("Label1", QStringLiteral("Número de Leitores:"));
    LbNumLeitores = rotulo("LbNumLeitores", QString());
    QLabel* label2 = rotulo("Label2", QStringLiteral("Leitor Atual:"));
    LbLeitorAtual = rotulo("LbLeitorAtual", QString());
    QLabel* label3 = rotulo("Label3", QStringLiteral("Número de Série:"));
    MeNumSerie = new QPlainTextEdit(this);
    MeNumSerie->setObjectName(QStringLiteral("MeNumSerie"));
    MeNumSerie->setReadOnly(true);
    MeNumSerie->setMaximumHeight(48);
    BtnOK = botao("BtnOK", QStringLiteral("&Sair"), QStringLiteral("Sair"));
    BtnCadastrar = botao("BtnCadastrar", QStringLiteral("&Inclusão"), QStringLiteral("F3"));
    BtnTestar = botao("BtnTestar", QStringLiteral("&Testar"), QStringLiteral("F4"));
    BtReativarLeitor = botao("BtReativarLeitor", QStringLiteral("Reativar Leitor"), QStringLiteral("F2"));
    // Both stay off until CadastrarDigitais finds the reader active or ReativaLeitor has run.
    BtnCadastrar->setEnabled(false);
    BtnTestar->setEnabled(false);

    auto* grade = new QGridLayout(this);
    grade->setSizeConstraint(QLayout::SetFixedSize);
    grade->addWidget(LbMensagem, 0, 0, 1, 2);
    grade->addWidget(label1, 1, 0);
    grade->addWidget(LbNumLeitores, 1, 1);
    grade->addWidget(label2, 2, 0);
    grade->addWidget(LbLeitorAtual, 2, 1);
    grade->addWidget(label3, 3, 0);
    grade->addWidget(MeNumSerie, 3, 1);
    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {BtnCadastrar, BtnTestar, BtReativarLeitor, BtnOK}) botoes->addWidget(b);
    grade->addLayout(botoes, 4, 0, 1, 2);

    setTabOrder(BtnCadastrar, BtnTestar);
    setTabOrder(BtnTestar, BtReativarLeitor);
    setTabOrder(BtReativarLeitor, BtnOK);
    // The filter sees a key before the focused control does. Without it the text box would keep
    // the Up key for its own cursor and the buttons would handle the arrows themselves.
    for (QWidget* w : std::initializer_list<QWidget*>{BtnCadastrar, BtnTestar, BtReativarLeitor, BtnOK, MeNumSerie})
        w->installEventFilter(this);

    connect(BtnOK, &QPushButton::clicked, this, &TCadDigitais::BtnOKClick);
    connect(BtnCadastrar, &QPushButton::clicked, this, &TCadDigitais::BtnCadastrarClick);
    connect(BtnTestar, &QPushButton::clicked, this, &TCadDigitais::BtnTestarClick);
    connect(BtReativarLeitor, &QPushButton::clicked, this, &TCadDigitais::BtReativarLeitorClick);
}

void TCadDigitais::ligaEventos() {
    // The handlers are stored in the reader and are not taken off when the window closes. The
    // QPointer turns null when the window is destroyed, so a later capture finds nothing to call
    // instead of a dangling pointer.
    QPointer<TCadDigitais> janela(this);
    LeitorBiometrico->OnAntesCaptura = [janela](TSenhaBiometrica* sender) {
        if (janela) janela->VerificaDuplicidade(sender);
    };
    LeitorBiometrico->OnAposCaptura = [janela](TSenhaBiometrica* sender, const QString& mensagem) {
        if (janela) janela->MostraMensagem(sender, mensagem);
    };
}

void TCadDigitais::CadastrarDigitais(const TDigitais& Digitais, const QString& Usuario, TDigitais& Resultado) {
    // Set first, so that leaving early, by the missing reader or by an exception, gives the caller
    // back its own templates.
    Resultado = Digitais;
    if (!LeitorBiometrico) {
        TMessageUtil::Informacao(QStringLiteral("Não foi identificado um leitor digital instalado.\rPara maiores "
                                                "informações entre em contato com o suporte."));
        return;
    }
    m_usuario = Usuario;
    // Reads the database before the events are hooked up and the window is shown, so an error here
    // leaves the reader's handlers and templates untouched. m_usuario must already be set, because
    // the filter uses it.
    CarregaDigitais();
    ligaEventos();
    LeitorBiometrico->SetDigitais(Digitais);
    BtnCadastrar->setText(LeitorBiometrico->Digitais.Vazias() ? QStringLiteral("&Inclusão")
                                                              : QStringLiteral("&Alteração"));
    if (LeitorBiometrico->Ativo()) {
        LbMensagem->setText(QStringLiteral("Dispositivo pronto."));
        BtnCadastrar->setEnabled(true);
        BtnTestar->setEnabled(true);
        LbNumLeitores->setText(QString::number(LeitorBiometrico->QuantidadeLeitores()));
        LbLeitorAtual->setText(QString::number(LeitorBiometrico->LeitorAtual()));
        MeNumSerie->appendPlainText(LeitorBiometrico->NumeroSerie());
    }
    // The return value is not looked at: Sair and Escape have the same effect, and the reader's
    // state alone decides below what is handed back.
    exec();
    // Only a completed enrolment or a successful test hands templates back,
    // and never an incomplete set (saving it would wipe the user's prints).
    if (LeitorBiometrico && LeitorBiometrico->Resultado == 1 && LeitorBiometrico->Digitais.Completas())
        Resultado = LeitorBiometrico->Digitais;
}

void TCadDigitais::CarregaDigitais() {
    const QSqlDatabase conexao = TMenuPrinConexoes::DbVeltrax();
    // TipoCadastro has to be set before CadastrarDigitais is called, since the list is loaded
    // right at its start. Each load replaces the whole previous list.
    if (TipoCadastro == 1) {
        m_outros = CarregaClientesBiometricos(conexao);
    } else {
        TFiltroUsuariosBiometricos filtro;
        filtro.ExcetoUsuario = m_usuario;
        m_outros = CarregaUsuariosBiometricos(conexao, filtro);
    }
}

void TCadDigitais::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; they must not record the routine a second time.
    if (!evento->spontaneous()) RegistraRotina(windowTitle());
}

void TCadDigitais::BtnOKClick() { done(QDialog::Accepted); }

void TCadDigitais::BtnCadastrarClick() {
    if (!LeitorBiometrico) return;
    try {
        // Enrolment starts from an empty set. If the user leaves after one or two captures, the
        // set is not complete and CadastrarDigitais returns the templates it was given, so
        // clearing here does not lose the stored ones.
        LeitorBiometrico->LimparDigitais();
        LbMensagem->setText(QStringLiteral("Posicione o dedo 3 vezes."));
        LeitorBiometrico->SetModo(1);
        // Both buttons stay off during the captures; MostraMensagem turns them on again when a
        // final message arrives.
        BtnCadastrar->setEnabled(false);
        BtnTestar->setEnabled(false);
        // Loaded again so that people enrolled since the window opened, perhaps at another
        // workstation, also count in the duplicate check.
        CarregaDigitais();
        VerificaDuplicidade(LeitorBiometrico.get());
        QPointer<TCadDigitais> janela(this);
        LeitorBiometrico->OnAposCaptura = [janela](TSenhaBiometrica* sender, const QString& mensagem) {
            if (janela) janela->MostraMensagem(sender, mensagem);
        };
    } catch (const TAbortoSilencioso&) {
        // a duplicate, already told
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void TCadDigitais::BtnTestarClick() {
    if (!LeitorBiometrico) return;
    try {
        // A test compares the finger with the templates held by the reader, so with none there the
        // mode and the buttons are left alone.
        if (!LeitorBiometrico->Digitais.Vazias()) {
            LbMensagem->setText(QStringLiteral("Posicione o dedo para testar digitais."));
            LeitorBiometrico->SetModo(2);
            BtnCadastrar->setEnabled(false);
            BtnTestar->setEnabled(false);
        } else {
            LbMensagem->setText(QStringLiteral("Não existem digitais cadastradas."));
        }
    } catch (const TAbortoSilencioso&) {
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void TCadDigitais::MostraMensagem(TSenhaBiometrica*, const QString& Mensagem) {
    if (LeitorBiometrico && LeitorBiometrico->Modo == 1 && LeitorBiometrico->Digitais.Completas())
        BtnCadastrar->setText(QStringLiteral("&Alteração"));
    LbMensagem->setText(Mensagem);
    // Lets the label repaint at once, since this runs in the middle of the reader's capture
    // handling. User input is held back so that no click or key can start another action from
    // inside it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Read back from the label because the events just processed may have changed it; the buttons
    // then follow the text on the screen.
    const QString texto = LbMensagem->text();
    // The outcome is recognised by the exact wording of the reader's message. A text not listed
    // here, such as a request for the next capture, leaves the buttons as they are, so rewording a
    // message in the reader means changing it here too. Success also moves the focus to Sair; a
    // mismatch only frees the buttons for another try.
    if (texto == QLatin1String("Captura realizada com sucesso.") ||
        texto == QLatin1String("Digitais comparadas com sucesso.")) {
        BtnTestar->setEnabled(true);
        BtnCadastrar->setEnabled(true);
        TMessageUtil::focaControle(BtnOK);
    } else if (texto == QStringLiteral("Digital não confere com digital anterior.") ||
               texto == QStringLiteral("Digitais não conferem.")) {
        BtnTestar->setEnabled(true);
        BtnCadastrar->setEnabled(true);
    }
}

void TCadDigitais::VerificaDuplicidade(TSenhaBiometrica*) {
    if (!LeitorBiometrico || !m_outros) return;
    // Identificar works on the same reader, so its templates are saved first and put back both
    // when it fails and when nobody matches. For an enrolment in progress the check thus leaves no
    // trace.
    TDigitais copia = LeitorBiometrico->Digitais;
    std::unique_ptr<TUsuarioBiometrico> outro;
    try {
        outro = LeitorBiometrico->Identificar(*m_outros);
    } catch (...) {
        LeitorBiometrico->SetDigitais(copia);
        throw;
    }
    if (!outro) {
        LeitorBiometrico->SetDigitais(copia);
        return;
    }
    // Refused: nothing of this enrolment may reach the caller.
    copia = TDigitais{};
    LeitorBiometrico->SetDigitais(copia);
    // With Resultado at 0 and the set empty, the condition at the end of CadastrarDigitais fails
    // and the caller keeps the templates it handed in.
    LeitorBiometrico->Resultado = 0;
    TMessageUtil::Informacao(QStringLiteral("Digital já cadastrada na base de dados."));
    LbMensagem->setText(QStringLiteral("Informe outra digital no leitor biométrico."));
    // Being an exception, this also leaves the code that called the check: BtnCadastrarClick ends
    // quietly, and in a capture event the step that would store the finger is not reached.
    throw TAbortoSilencioso();
}

void TCadDigitais::BtReativarLeitorClick() { ReativaLeitor(); }

void TCadDigitais::ReativaLeitor() {
    LbMensagem->setText(QStringLiteral("Aguarde... reativando."));
    BtReativarLeitor->setEnabled(false);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The error text is kept until the buttons are usable again, because the alert is modal and
    // would otherwise hold them disabled while it is open.
    QString erro;
    try {
        if (!LeitorBiometrico) {
            TMessageUtil::Alerta(QStringLiteral("Não foi encontrado leitor biométrico para ativar.\rVerifique se o "
                                                "leitor esta instalado corretamente e reinicie o sistema."));
            LbMensagem->setText(kReativacaoNaoRealizada);
        } else if (!LeitorBiometrico->Reativar()) {
            TMessageUtil::Informacao(
                QStringLiteral("Reativação não realizada.\rVerifique se o leitor esta instalado corretamente."));
            LbMensagem->setText(kReativacaoNaoRealizada);
        } else {
            LeitorBiometrico->Ativar();
            // The duplicate check stays on for the captures after a reactivation.
            ligaEventos();
            LbMensagem->setText(QStringLiteral("Reativação feita com sucesso."));
        }
    } catch (const std::exception& e) {
        erro = mensagemDe(e);
    }
    BtReativarLeitor->setEnabled(true);
    // Enabled whatever the outcome; without a reader the two click handlers return at once.
    BtnCadastrar->setEnabled(true);
    BtnTestar->setEnabled(true);
    if (!erro.isEmpty()) TMessageUtil::Alerta(erro);
}

bool TCadDigitais::trataTecla(QObject* alvo, QKeyEvent* tecla) {
    // Returns true for a disabled button too: the shortcut is then used up without effect and goes
    // no further.
    auto clica = [](QPushButton* b) {
        if (b->isEnabled()) b->click();
        return true;
    };
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter works like Tab, also on a button, so a button is pressed with Space, the mouse or
        // its function key.
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        done(QDialog::Rejected);
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    case Qt::Key_F2:
        return clica(BtReativarLeitor);
    case Qt::Key_F3:
        return clica(BtnCadastrar);
    case Qt::Key_F4:
        return clica(BtnTestar);
    case Qt::Key_F5:
        return clica(BtnOK);
    default:
        return false;
    }
}

bool TCadDigitais::eventFilter(QObject* alvo, QEvent* evento) {
    // Returning true ends the event here, so a key handled by trataTecla does not reach the
    // control as well.
    if (evento->type() == QEvent::KeyPress && trataTecla(alvo, static_cast<QKeyEvent*>(evento))) return true;
    return QDialog::eventFilter(alvo, evento);
}

void TCadDigitais::keyPressEvent(QKeyEvent* evento) {
    // Serves keys that arrive at the dialog itself, for example when none of the filtered controls
    // has the focus.
    if (!trataTecla(this, evento)) QDialog::keyPressEvent(evento);
}
