/*
 * Asks a second user for login and password, or a fingerprint, and ends as accepted once a check
 * passes. The constructor builds the controls and reads the ParaCad settings; the caller then sets
 * the inputs, and showing the window prepares the reader. Typed and fingerprint input meet in
 * valida, which picks the permission or the limits check; aplica turns a refusal into a message
 * and focus, and Confirma records the login and closes. The reader lives outside the window, so
 * m_eventosNossos tracks whether its callback is ours, and done gives it back.
 */
#include "signon/ui/senhaalcada.h"

#include "base/erro.h"
#include "base/globais.h"
#include "data/conexao.h"
#include "signon/core/usuariosbiometricos.h"
#include "signon/ui/validadormaiusculas.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kProblemasLeitor = QStringLiteral("Problemas ao iniciar leitor biométrico.\rMotivo: ");

}  // namespace

// montaTela comes first because FormCreate clears the fields and hides the panel it builds.
// FormCreate also resets some inputs, so callers set theirs after construction.
TFSenhaAlcada::TFSenhaAlcada(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FSenhaAlcada"));
    setWindowTitle(QStringLiteral("Senha Alçada"));
    setModal(true);
    montaTela();
    FormCreate();
}

// Covers a window destroyed without passing through done. After FormClose the flag is false, so
// callbacks that another window has installed since are left alone.
TFSenhaAlcada::~TFSenhaAlcada() {
    if (LeitorBiometrico && m_eventosNossos) {
        LeitorBiometrico->OnAposCaptura = nullptr;
        LeitorBiometrico->OnAntesCaptura = nullptr;
    }
}

void TFSenhaAlcada::montaTela() {
    auto* rotuloUsuario = new QLabel(QStringLiteral("Usuário"), this);
    auto* rotuloSenha = new QLabel(QStringLiteral("Senha"), this);
    EdUsuario = new QLineEdit(this);
    EdUsuario->setObjectName(QStringLiteral("EdUsuario"));
    EdUsuario->setMaxLength(10);
    EdUsuario->setValidator(new TValidadorMaiusculas(EdUsuario));
    EdSenha = new QLineEdit(this);
    EdSenha->setObjectName(QStringLiteral("EdSenha"));
    EdSenha->setMaxLength(8);
    EdSenha->setValidator(new TValidadorMaiusculas(EdSenha));
    EdSenha->setEchoMode(QLineEdit::Password);
    BtOk = new QPushButton(QStringLiteral("&Ok"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtCancelar->setObjectName(QStringLiteral("BtCancelar"));

    PanelBiometria = new QWidget(this);
    PanelBiometria->setObjectName(QStringLiteral("PanelBiometria"));
    lbMensagemSenhaBiometrica = new QLabel(PanelBiometria);
    lbMensagemSenhaBiometrica->setObjectName(QStringLiteral("lbMensagemSenhaBiometrica"));
    lbMensagemSenhaBiometrica->setWordWrap(true);
    LbAguardaLeitor = new QLabel(QStringLiteral("Aguarde..."), PanelBiometria);
    LbAguardaLeitor->setObjectName(QStringLiteral("LbAguardaLeitor"));
    LbAguardaLeitor->hide();
    BtReativarLeitor = new QPushButton(QStringLiteral("F2 - Reativar Leitor"), PanelBiometria);
    BtReativarLeitor->setObjectName(QStringLiteral("BtReativarLeitor"));
    // Without a default button, Enter in a field is no implied Ok; trataTecla moves the focus
    // instead.
    for (QPushButton* b : {BtOk, BtCancelar, BtReativarLeitor}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* painel = new QVBoxLayout(PanelBiometria);
    painel->setContentsMargins(0, 0, 0, 0);
    painel->addWidget(lbMensagemSenhaBiometrica);
    painel->addWidget(LbAguardaLeitor);
    painel->addWidget(BtReativarLeitor);

    auto* grade = new QGridLayout(this);
    // The window follows its layout's size hint, so it shrinks when PanelBiometria is hidden and
    // grows when it is shown.
    grade->setSizeConstraint(QLayout::SetFixedSize);
    grade->addWidget(rotuloUsuario, 0, 0);
    grade->addWidget(EdUsuario, 0, 1);
    grade->addWidget(rotuloSenha, 1, 0);
    grade->addWidget(EdSenha, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BtOk);
    botoes->addWidget(BtCancelar);
    grade->addLayout(botoes, 2, 0, 1, 2);
    grade->addWidget(PanelBiometria, 3, 0, 1, 2);

    // Enter follows this order too, through focusNextChild: from EdUsuario to EdSenha, then to
    // BtOk, where the next Enter clicks.
    setTabOrder(EdUsuario, EdSenha);
    setTabOrder(EdSenha, BtOk);
    setTabOrder(BtOk, BtCancelar);
    setTabOrder(BtCancelar, BtReativarLeitor);
    // The filter lets trataTecla see keys before the control does. A new focusable control needs
    // it too, or Enter, Escape and the arrows will act differently there.
    for (QWidget* w : std::initializer_list<QWidget*>{EdUsuario, EdSenha, BtOk, BtCancelar, BtReativarLeitor})
        w->installEventFilter(this);

    connect(BtOk, &QPushButton::clicked, this, &TFSenhaAlcada::BtOkClick);
    connect(BtCancelar, &QPushButton::clicked, this, &TFSenhaAlcada::BtCancelarClick);
    connect(BtReativarLeitor, &QPushButton::clicked, this, &TFSenhaAlcada::BtReativarLeitorClick);
}

// A failed read of ParaCad does not stop the window: m_paraCad keeps its default values, and
// m_paraCadAberta stays false, which keeps PreparaLeitor from starting the reader.
void TFSenhaAlcada::FormCreate() {
    Autorizado = false;
    UsuarioLiberacao.clear();
    SomenteGerentes = false;
    ValidaAlteraPreco = false;
    EdUsuario->clear();
    EdSenha->clear();
    try {
        m_paraCad = LeParaCadAlcada(TConexao::getInstancia().getConexao());
        m_paraCadAberta = true;
    } catch (const std::exception&) {
        m_paraCadAberta = false;
        TMessageUtil::Alerta(QStringLiteral(
            "Problemas ao abrir tabela ParaCad. Atualize a base de dados para solucionar o problema."));
    }
    PanelBiometria->hide();
}

void TFSenhaAlcada::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // they must not register the routine or prepare the reader again.
    if (evento->spontaneous()) return;
    RegistraRotina(windowTitle());
    // Done on show rather than in the constructor, because the candidate list depends on
    // SomenteGerentes, which the caller sets in between.
    PreparaLeitor();
}

void TFSenhaAlcada::mostraPainel(bool visivel) {
    PanelBiometria->setVisible(visivel);
    adjustSize();
}

// Copied afresh for each check, so the inputs count as they stand at that moment, not as they were
// when the window opened.
TEntradasAlcada TFSenhaAlcada::entradas() const {
    TEntradasAlcada e;
    e.PermissaoEspecifica = PermissaoEspecifica;
    e.TipoLiberacao = TipoLiberacao;
    e.Troca = Troca;
    e.FormaPagamento = FormaPagamento;
    e.ValorTotal = ValorTotal;
    e.ValorDesconto = ValorDesconto;
    e.PercDesconto = PercDesconto;
    e.PrazoMedio = PrazoMedio;
    e.ExigeGerente = ExigeGerente;
    e.ValidaDescontoTroca = ValidaDescontoTroca;
    e.ValidaDevolucaoDiferenca = ValidaDevolucaoDiferenca;
    e.ValidaAlteraPreco = ValidaAlteraPreco;
    e.SomenteGerentes = SomenteGerentes;
    return e;
}

// Returns true without touching the fields when authorised, so Confirma can still read the login
// from EdUsuario. A refusal clears what the answer asks for, shows its message and returns false
// with the window still open.
bool TFSenhaAlcada::aplica(const TRespostaAlcada& r) {
    if (r.Autorizado) return true;
    if (r.LimpaUsuario) EdUsuario->clear();
    if (r.LimpaSenha) EdSenha->clear();
    // Any focus value other than Senha falls back to the login field.
    QLineEdit* foco = r.Foco == TFocoAlcada::Senha ? EdSenha : EdUsuario;
    if (r.Alerta)
        TMessageUtil::Alerta(r.Mensagem, foco);
    else
        TMessageUtil::Informacao(r.Mensagem, foco);
    return false;
}

// Runs the limits check whatever PermissaoEspecifica holds; choosing between the two checks is
// left to valida. The false in the credential marks it as typed, not read from a finger.
bool TFSenhaAlcada::ValidaLimites() {
    const TCredencialAlcada credencial{EdUsuario->text(), EdSenha->text(), false};
    return aplica(ValidaLimitesAlcada(TConexao::getInstancia().getConexao(), entradas(), m_paraCad, credencial,
                                      CodEmpresaLogada.get()));
}

bool TFSenhaAlcada::ValidaPermissao() {
    const TCredencialAlcada credencial{EdUsuario->text(), EdSenha->text(), false};
    return aplica(ValidaPermissaoAlcada(TConexao::getInstancia().getConexao(), entradas(), credencial));
}

// Shared by the Ok button and the reader. With porDigital the password goes in empty and the flag
// tells the check that a finger replaced it.
bool TFSenhaAlcada::valida(bool porDigital) {
    const TCredencialAlcada credencial{EdUsuario->text(), porDigital ? QString() : EdSenha->text(), porDigital};
    const QSqlDatabase conexao = TConexao::getInstancia().getConexao();
    // A name made of blanks counts as none: "  " trims to empty and leads to the limits check,
    // while a column name leads to the permission check.
    if (!PermissaoEspecifica.trimmed().isEmpty())
        return aplica(ValidaPermissaoAlcada(conexao, entradas(), credencial));
    return aplica(ValidaLimitesAlcada(conexao, entradas(), m_paraCad, credencial, CodEmpresaLogada.get()));
}

// The outputs are set before done, since done ends the caller's exec and the caller reads them
// right after.
void TFSenhaAlcada::Confirma() {
    Autorizado = true;
    UsuarioLiberacao = EdUsuario->text();
    done(QDialog::Accepted);
}

void TFSenhaAlcada::BtOkClick() {
    // A failure of the check, such as a database error, is shown here and the window stays open
    // for another try; an exception must not escape into Qt's event loop.
    try {
        if (valida(false)) Confirma();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void TFSenhaAlcada::BtCancelarClick() { done(QDialog::Rejected); }

// The manager filter is taken at load time. Changing SomenteGerentes later has no effect on a list
// already loaded.
void TFSenhaAlcada::CarregaDigitais() {
    TFiltroUsuariosBiometricos filtro;
    filtro.SomenteGerentes = SomenteGerentes;
    // Inactive users come too: the checks refuse them.
    m_candidatos = CarregaUsuariosBiometricos(TConexao::getInstancia().getConexao(), filtro);
}

// Starts with the panel hidden and leaves it so when ParaCad was not read, no reader model is set
// or there is no reader object; the password still works then. It can run again after F2, reusing
// a list already loaded.
void TFSenhaAlcada::PreparaLeitor() {
    mostraPainel(false);
    if (!m_paraCadAberta || !m_paraCad.ModeloLeitorDigital || m_paraCad.ModeloLeitorDigital->trimmed().isEmpty() ||
        !LeitorBiometrico)
        return;
    try {
        if (!LeitorBiometrico->Ativo()) {
            lbMensagemSenhaBiometrica->setText(QStringLiteral("Efetuando ativação do leitor biométrico..."));
            if (!LeitorBiometrico->Ativar()) {
                lbMensagemSenhaBiometrica->setText(
                    QStringLiteral("Não foi possível ativar o leitor(Tecle F2 para tentar novamente.)"));
                // The panel has to be visible even on failure, because trataTecla obeys F2 only
                // while it is.
                mostraPainel(true);
                return;
            }
        }
        lbMensagemSenhaBiometrica->setText(QStringLiteral("Leitor biométrico ativado."));
        LeitorBiometrico->OnAntesCaptura = nullptr;
        // The reader can outlive this window; the guarded pointer turns null on destruction, so a
        // late capture does nothing.
        QPointer<TFSenhaAlcada> janela(this);
        LeitorBiometrico->OnAposCaptura = [janela](TSenhaBiometrica* sender, const QString& mensagem) {
            if (janela) janela->LeituraDigital(sender, mensagem);
        };
        // Set as soon as the callback is in place, so the destructor removes it even if a later
        // step here throws.
        m_eventosNossos = true;
        // The list first: the call-driven reader captures as soon as its mode is set.
        if (!m_candidatos) CarregaDigitais();
        mostraPainel(true);
        LeitorBiometrico->SetModo(3);
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(kProblemasLeitor + mensagemDe(e));
    }
}

void TFSenhaAlcada::LeituraDigital(TSenhaBiometrica*, const QString& Mensagem) {
    if (!LeitorBiometrico) return;
    const TColecaoUsuarioBiometrico vazia;
    // Identificar takes a collection by reference, so an empty one stands in when no list is
    // loaded.
    const std::unique_ptr<TUsuarioBiometrico> pessoa = LeitorBiometrico->Identificar(m_candidatos ? *m_candidatos : vazia);
    if (!pessoa) {
        TMessageUtil::Alerta(QStringLiteral("Permissão não concedida."));
        lbMensagemSenhaBiometrica->clear();
        return;
    }
    // The owner's login goes into the field because valida and Confirma both read it from there.
    EdUsuario->setText(pessoa->Nome);
    EdSenha->clear();  // the finger stands for the password; the stored one is never decoded
    if (valida(true)) {
        lbMensagemSenhaBiometrica->setText(Mensagem);
        Confirma();
    } else {
        lbMensagemSenhaBiometrica->setText(QStringLiteral("Não foi possível validar usuário."));
    }
}

void TFSenhaAlcada::BtReativarLeitorClick() { ReativaLeitor(); }

void TFSenhaAlcada::ReativaLeitor() {
    lbMensagemSenhaBiometrica->hide();
    LbAguardaLeitor->show();
    BtReativarLeitor->setEnabled(false);
    // Paints "Aguarde..." before the blocking call below; user input is held back so that no key
    // or click can re-enter this method.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Kept until the panel is restored, so the alert does not appear over a disabled button and
    // the waiting label.
    QString erro;
    try {
        if (!LeitorBiometrico) {
            TMessageUtil::Alerta(QStringLiteral("Não foi encontrado leitor biométrico para ativar.\rVerifique se o "
                                                "leitor esta instalado corretamente e reinicie o sistema."));
        } else if (LeitorBiometrico->Reativar()) {
            // Sets the callback and the reading mode again for this window.
            PreparaLeitor();
            TMessageUtil::Informacao(QStringLiteral("Reativação feita com sucesso."));
        } else {
            TMessageUtil::Informacao(
                QStringLiteral("Reativação não realizada.\rVerifique se o leitor esta instalado corretamente."));
        }
    } catch (const std::exception& e) {
        erro = mensagemDe(e);
    }
    TMessageUtil::focaControle(EdUsuario);
    LbAguardaLeitor->hide();
    lbMensagemSenhaBiometrica->show();
    BtReativarLeitor->setEnabled(true);
    if (!erro.isEmpty()) TMessageUtil::Alerta(erro);
}

// Stops the reading before removing the callbacks, then drops the candidates so that a later
// showing loads them with the filter of that time.
void TFSenhaAlcada::FormClose() {
    if (LeitorBiometrico) {
        LeitorBiometrico->ZerarModo();
        LeitorBiometrico->OnAposCaptura = nullptr;
        LeitorBiometrico->OnAntesCaptura = nullptr;
        m_candidatos.reset();
    }
    m_eventosNossos = false;
}

// Ok, Cancel, Escape and the window's close button all end here, which makes it the one place to
// release the reader.
void TFSenhaAlcada::done(int resultado) {
    FormClose();
    QDialog::done(resultado);
}

// True means the key is used up and goes no further. From keyPressEvent the target is the dialog
// itself, so Enter just moves the focus.
bool TFSenhaAlcada::trataTecla(QObject* alvo, QKeyEvent* tecla) {
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto* botao = qobject_cast<QPushButton*>(alvo)) {
            botao->click();
            return true;
        }
        focusNextChild();
        return true;
    case Qt::Key_Escape:
        // Escape works in two stages: with "ANA" typed, the first press empties both fields and
        // the second closes as rejected. Using up the key keeps QDialog from closing at the first
        // press.
        if (!EdUsuario->text().isEmpty() || !EdSenha->text().isEmpty()) {
            EdUsuario->clear();
            EdSenha->clear();
        } else {
            done(QDialog::Rejected);
        }
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    case Qt::Key_F2:
        if (PanelBiometria->isVisible()) ReativaLeitor();
        return true;
    default:
        return false;
    }
}

bool TFSenhaAlcada::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && trataTecla(alvo, static_cast<QKeyEvent*>(evento))) return true;
    return QDialog::eventFilter(alvo, evento);
}

// Takes keys that reach the dialog itself, for instance when none of the filtered controls has the
// focus.
void TFSenhaAlcada::keyPressEvent(QKeyEvent* evento) {
    if (!trataTecla(this, evento)) QDialog::keyPressEvent(evento);
}

// No input is set, so PermissaoEspecifica is empty and valida takes the limits check. Usuario is
// filled only on authorisation; after a cancel the login typed is not passed on.
TLiberacaoSupervisor LiberacaoPorSenhaAlcada(QWidget* pai) {
    TFSenhaAlcada janela(pai);
    janela.exec();
    TLiberacaoSupervisor liberacao;
    liberacao.Liberado = janela.Autorizado;
    if (janela.Autorizado) liberacao.Usuario = janela.EdUsuario->text();
    return liberacao;
}
