/*
 * Runs the window where an e-mail account is configured, saved and tried out with a test message.
 * The widgets hold what is being typed; paraNucleo copies it into FEmail before a check, a save or
 * a send, and FEmail does that work. During a send the form passes itself along, so warnings, the
 * wait text and the exchange come back to its own methods. Loading goes the other way, from the
 * saved settings to the widgets. Setting a box from code runs its click handler when the value
 * changes, so the order of assignments matters throughout.
 */
#include "mail/ui/fenviaremail.h"

#include "base/erro.h"
#include "data/conexoesmenu.h"
#include "mail/configmail.h"
#include "mail/ui/esperaenvio.h"
#include "platform/pastaprograma.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString TextoProvedor = QStringLiteral("Servidor da hospedagem (smtp.hospedagem.com.br)");
const QString InfoProvedor = QStringLiteral(
    "Com esta opção marcada, somente servidores cujo SMTP é o da hospedagem\r"
    "(smtp.hospedagem.com.br) são autenticados: a conexão é criptografada\r"
    "desde o primeiro byte (porta 465).");

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression.
template <class T>
T* nomeado(T* w, const char* nome) {
    w->setObjectName(QLatin1String(nome));
    return w;
}

}  // namespace

TfEnviarEmail::TfEnviarEmail(QWidget* parent) : TfEnviarEmail(TMenuPrinConexoes::CnVeltrax(), parent) {}

TfEnviarEmail::TfEnviarEmail(const QSqlDatabase& conexao, QWidget* parent) : QWidget(parent), FEmail(conexao) {
    setObjectName(QStringLiteral("fEnviarEmail"));
    setWindowTitle(QStringLiteral("Formulário de Configuração e Envio de E-mails"));
    // The controls must exist before FormCreate, which checks boxes and fills fields at once.
    criaControles();
    // Kept as a callable so that btAnexoClick does not depend on the file dialog itself.
    m_escolheArquivo = [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("Anexar arquivo")); };
    FormCreate();
}

TfEnviarEmail::~TfEnviarEmail() = default;

void TfEnviarEmail::criaControles() {
    auto* raiz = new QVBoxLayout(this);
    tbsMain = nomeado(new QTabWidget(this), "tbsMain");
    tbsMain->setToolTip(QStringLiteral("Configuração (Ctrl + Home)"));
    raiz->addWidget(tbsMain);

    // Settings page.
    tsConfiguracao = nomeado(new QWidget, "tsConfiguracao");
    tsConfiguracao->setToolTip(QStringLiteral("Envio (Ctrl + End)"));
    auto* cfg = new QVBoxLayout(tsConfiguracao);
    openvio = nomeado(new QGroupBox(QStringLiteral(" Opção de envio: "), tsConfiguracao), "openvio");
    grupoEnvio = new QButtonGroup(this);
    auto* lo = new QHBoxLayout(openvio);
    auto* rbNativo = nomeado(new QRadioButton(QStringLiteral("Via Componente Nativo"), openvio), "rbComponenteNativo");
    auto* rbCliente = nomeado(new QRadioButton(QStringLiteral("Via Cliente de E-mail do Sistema"), openvio), "rbClienteEmail");
    // The ids 0 and 1 are the values opcaoEnvio returns and setOpcaoEnvio looks up, and the ones
    // stored as OpcaoEnvio; changing them changes the meaning of saved settings.
    grupoEnvio->addButton(rbNativo, 0);
    grupoEnvio->addButton(rbCliente, 1);
    // Checked before the signals are connected further down, so openvioClick does not run while
    // the other controls are still missing.
    rbNativo->setChecked(true);
    lo->addWidget(rbNativo);
    lo->addWidget(rbCliente);
    cfg->addWidget(openvio);

    auto* form = new QFormLayout;
    // Created without a parent, like most fields here: adding the layouts and the tabs brings them
    // under the window. By the end of this method findChildren therefore reaches them, which is
    // why the event filters are installed last.
    edtNomeEmpresa = nomeado(new QLineEdit, "edtNomeEmpresa");
    edtDe = nomeado(new QLineEdit, "edtDe");
    edtSMTP = nomeado(new QLineEdit, "edtSMTP");
    form->addRow(QStringLiteral("Nome do remetente:"), edtNomeEmpresa);
    form->addRow(QStringLiteral("Email do remetente:"), edtDe);
    form->addRow(QStringLiteral("Servidor SMTP:"), edtSMTP);
    cfg->addLayout(form);

    cbxAutenticado = nomeado(new QCheckBox(QStringLiteral("Autenticado")), "cbxAutenticado");
    cbxAutenticado->setChecked(true);
    chkAutenticaServidorhh = nomeado(new QCheckBox(TextoProvedor), "chkAutenticaServidorhh");
    btnAutenticaServidorInfo = nomeado(new QToolButton, "btnAutenticaServidorInfo");
    btnAutenticaServidorInfo->setText(QStringLiteral("?"));
    auto* linhaProvedor = new QHBoxLayout;
    linhaProvedor->addWidget(cbxAutenticado);
    linhaProvedor->addWidget(chkAutenticaServidorhh);
    linhaProvedor->addWidget(btnAutenticaServidorInfo);
    linhaProvedor->addStretch();
    cfg->addLayout(linhaProvedor);

    pnlAutenticado = nomeado(new QWidget, "pnlAutenticado");
    auto* pa = new QFormLayout(pnlAutenticado);
    edtUsuario = nomeado(new QLineEdit, "edtUsuario");
    edtSenha = nomeado(new QLineEdit, "edtSenha");
    // Neither credential is ever shown on screen.
    edtUsuario->setEchoMode(QLineEdit::Password);
    edtSenha->setEchoMode(QLineEdit::Password);
    lblUsuario = nomeado(new QLabel(QStringLiteral("Usuário:")), "lblUsuario");
    lblSenha = nomeado(new QLabel(QStringLiteral("Senha:")), "lblSenha");
    pa->addRow(lblUsuario, edtUsuario);
    pa->addRow(lblSenha, edtSenha);
    cfg->addWidget(pnlAutenticado);

    chkCriptoSSL = nomeado(new QCheckBox(QStringLiteral("Criptografia SSL")), "chkCriptoSSL");
    cfg->addWidget(chkCriptoSSL);
    cfg->addStretch();
    tbsMain->addTab(tsConfiguracao, QStringLiteral("Configuração"));

    // Send page.
    tsTeste = nomeado(new QWidget, "tsTeste");
    auto* env = new QVBoxLayout(tsTeste);
    lblDe = nomeado(new QLabel, "lblDe");
    env->addWidget(lblDe);
    auto* fe = new QFormLayout;
    edtPara = nomeado(new QLineEdit, "edtPara");
    edtAssunto = nomeado(new QLineEdit, "edtAssunto");
    fe->addRow(QStringLiteral("Para:"), edtPara);
    fe->addRow(QStringLiteral("Assunto:"), edtAssunto);
    env->addLayout(fe);
    mmMensagem = nomeado(new QPlainTextEdit, "mmMensagem");
    env->addWidget(mmMensagem);
    // This label never appears, yet it is where the attachment's path is kept: btAnexoClick writes
    // it and paraNucleo reads it.
    lblAnexo = nomeado(new QLabel, "lblAnexo");
    lblAnexo->hide();
    env->addWidget(lblAnexo);
    lblWait = nomeado(new QLabel(QStringLiteral("Aguarde... enviando e-mail")), "lblWait");
    lblWait->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblWait->hide();
    env->addWidget(lblWait);
    auto* botoesEnvio = new QHBoxLayout;
    btAnexo = nomeado(new QPushButton(QStringLiteral("&Anexar")), "btAnexo");
    btEnviar = nomeado(new QPushButton(QStringLiteral("&Testar Envio")), "btEnviar");
    botoesEnvio->addWidget(btAnexo);
    botoesEnvio->addStretch();
    botoesEnvio->addWidget(btEnviar);
    env->addLayout(botoesEnvio);
    tbsMain->addTab(tsTeste, QStringLiteral("Envio"));

    auto* botoes = new QHBoxLayout;
    btOk = nomeado(new QPushButton(QStringLiteral("&Salvar configurações")), "btOk");
    btLimpar = nomeado(new QPushButton(QStringLiteral("&Limpar")), "btLimpar");
    btCancelar = nomeado(new QPushButton(QStringLiteral("S&air")), "btCancelar");
    botoes->addStretch();
    botoes->addWidget(btOk);
    botoes->addWidget(btLimpar);
    botoes->addWidget(btCancelar);
    raiz->addLayout(botoes);

    // The toggled signal also fires when code changes the box, not just on a click, so loading the
    // settings runs these handlers too.
    connect(cbxAutenticado, &QCheckBox::toggled, this, &TfEnviarEmail::cbxAutenticadoClick);
    connect(chkAutenticaServidorhh, &QCheckBox::toggled, this, &TfEnviarEmail::chkAutenticaServidorhhClick);
    // Switching the option emits this twice, once for the button that goes off and once for the
    // one that goes on; the test lets openvioClick run once.
    connect(grupoEnvio, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        if (marcado) openvioClick();
    });
    // Connected after both addTab calls, so the page change caused by adding the first tab does
    // not reach tbsMainChange.
    connect(tbsMain, &QTabWidget::currentChanged, this, &TfEnviarEmail::tbsMainChange);
    connect(btOk, &QPushButton::clicked, this, &TfEnviarEmail::btOkClick);
    connect(btLimpar, &QPushButton::clicked, this, &TfEnviarEmail::btLimparClick);
    connect(btEnviar, &QPushButton::clicked, this, &TfEnviarEmail::btEnviarClick);
    connect(btCancelar, &QPushButton::clicked, this, &TfEnviarEmail::btCancelarClick);
    connect(btnAutenticaServidorInfo, &QToolButton::clicked, this, &TfEnviarEmail::btnAutenticaServidorInfoClick);
    connect(btAnexo, &QPushButton::clicked, this, &TfEnviarEmail::btAnexoClick);

    // The form sees the keys first (Enter, Esc, arrow up).
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// ---- Creation and showing ----------------------------------------------------------------

void TfEnviarEmail::FormCreate() {
    // Being already connected, this also checks chkCriptoSSL through its handler. Both stay as the
    // starting values when there are no saved settings to load.
    chkAutenticaServidorhh->setChecked(true);
    FPastaPrograma = platform::pastaPrograma();
    CarregaConfiguracao();
}

// Fields edited but not saved are replaced by the saved settings when the window is shown again;
// with no saved settings they stay as they were.
void TfEnviarEmail::FormShow() { CarregaConfiguracao(); }

void TfEnviarEmail::showEvent(QShowEvent* e) {
    // Spontaneous events come from the window system, for example on restoring a minimized window.
    // Skipping them keeps the routine from being registered again and the typed fields from being
    // reloaded.
    if (!e->spontaneous()) RegistraRotina(windowTitle());
    QWidget::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

// ---- Settings ------------------------------------------------------------------------------

int TfEnviarEmail::opcaoEnvio() const { return grupoEnvio->checkedId() == 1 ? 1 : 0; }

// Any value other than 0 selects button 1. If the selection changes, openvioClick runs and may
// clear or reset other fields.
void TfEnviarEmail::setOpcaoEnvio(int opcao) { grupoEnvio->button(opcao == 0 ? 0 : 1)->setChecked(true); }

// Fills the widgets from the saved settings, or just opens the settings page when there are none.
// It can also write: credentials not marked as encoded are saved again on the way.
void TfEnviarEmail::CarregaConfiguracao() {
    if (!TConfigMail::Existe()) {
        MostraConfiguracao();
        return;
    }
    const TConfigMail c = TConfigMail::Le();
    edtNomeEmpresa->setText(c.NomeEmpresa);
    edtDe->setText(c.De);
    edtSMTP->setText(c.Servidor_smtp);
    cbxAutenticado->setChecked(c.Autenticado == QLatin1String("S"));
    chkCriptoSSL->setChecked(c.SSL == QLatin1String("S"));
    chkAutenticaServidorhh->setChecked(c.AUTENTICASERVIDORHH == QLatin1String("S"));
    // Must come before the credentials are filled in, because a change to option 1 makes
    // openvioClick clear the user and password fields.
    setOpcaoEnvio(c.OpcaoEnvio);
    if (c.Criptografia != QLatin1String("S")) {
        // Credentials kept in clear by an older version: saved encoded now.
        edtUsuario->setText(c.Usuario);
        edtSenha->setText(c.Senha);
        // Saving reads the widgets through paraNucleo, so both credential fields have to be filled
        // before this call.
        SalvaConfiguracao();
    } else {
        setCredenciais(c.Usuario, c.Senha);
    }
    lblDe->setText(edtNomeEmpresa->text() + QStringLiteral(" - ") + edtDe->text());
    // Called directly because the signal comes only on a change. If the box was already unchecked
    // and the file does not say "S", no signal fires, and the credentials just filled in would
    // stay in the disabled panel.
    cbxAutenticadoClick();
}

void TfEnviarEmail::SalvaConfiguracao() {
    paraNucleo();
    FEmail.SalvaConfiguracao();
}

void TfEnviarEmail::setCredenciais(const QString& usuario, const QString& senha) {
    // Copies the other fields first. Done after FEmail.setCredenciais, it would overwrite the new
    // credentials with the old text of the fields.
    paraNucleo();
    FEmail.setCredenciais(usuario, senha);
    // The fields take what FEmail holds afterwards, not the arguments, so a later paraNucleo
    // copies the same values back.
    edtUsuario->setText(FEmail.Usuario);
    edtSenha->setText(FEmail.Senha);
}

// One-way copy from the widgets to FEmail, with texts untrimmed. FEmail does not follow the
// typing, so anything that validates, saves or sends must call this first or it works on old
// values.
void TfEnviarEmail::paraNucleo() {
    FEmail.NomeEmpresa = edtNomeEmpresa->text();
    FEmail.De = edtDe->text();
    FEmail.SMTP = edtSMTP->text();
    FEmail.Autenticado = cbxAutenticado->isChecked();
    FEmail.AutenticaServidorhh = chkAutenticaServidorhh->isChecked();
    FEmail.Usuario = edtUsuario->text();
    FEmail.Senha = edtSenha->text();
    FEmail.CriptoSSL = chkCriptoSSL->isChecked();
    FEmail.OpcaoEnvio = opcaoEnvio();
    FEmail.Para = edtPara->text();
    FEmail.Assunto = edtAssunto->text();
    FEmail.Mensagem = mmMensagem->toPlainText();
    FEmail.Anexo = lblAnexo->text();
}

void TfEnviarEmail::doNucleo() {
    // Only the message text comes back from FEmail. The comparison matters because setPlainText
    // resets the cursor and the undo history even when the text is the same.
    if (mmMensagem->toPlainText() != FEmail.Mensagem) mmMensagem->setPlainText(FEmail.Mensagem);
}

// ---- Sending -------------------------------------------------------------------------------

bool TfEnviarEmail::Envia(bool levantaErro) {
    paraNucleo();
    // The destructor runs doNucleo on every way out, including an exception from FEmail.Envia, so
    // the message on screen matches FEmail after a failed send too.
    struct Volta {
        TfEnviarEmail* f;
        ~Volta() { f->doNucleo(); }
    } volta{this};
    return FEmail.Envia(levantaErro, this);
}

// Maps a field reported by FEmail to its widget; a value without one here, such as Nenhum, gives
// null, and callers must allow for that.
QWidget* TfEnviarEmail::controleDe(TCampoEmail campo) const {
    switch (campo) {
    case TCampoEmail::NomeEmpresa: return edtNomeEmpresa;
    case TCampoEmail::De: return edtDe;
    case TCampoEmail::SMTP: return edtSMTP;
    case TCampoEmail::Usuario: return edtUsuario;
    case TCampoEmail::Senha: return edtSenha;
    case TCampoEmail::Para: return edtPara;
    case TCampoEmail::Assunto: return edtAssunto;
    default: return nullptr;
    }
}

void TfEnviarEmail::Alerta(const QString& mensagem, TCampoEmail campo) {
    QWidget* controle = controleDe(campo);
    // A disabled field cannot take the focus, so it is passed as null. With cbxAutenticado
    // unchecked, for instance, edtUsuario is disabled through its panel and the warning comes
    // without a control.
    TMessageUtil::Alerta(mensagem, controle && controle->isEnabled() ? controle : nullptr);
}

void TfEnviarEmail::Aguarde(const QString& texto) {
    lblWait->setText(texto);
    lblWait->setVisible(!texto.isEmpty());
    // Paints at once instead of waiting for the event loop, so the text is visible even if the
    // caller goes on working.
    lblWait->repaint();
}

void TfEnviarEmail::Enviado(const QString& texto) {
    Aguarde(texto);
    // The label is the timer's context object: if the window is destroyed within the 3.5 seconds,
    // the call is dropped instead of reaching a dead label.
    QTimer::singleShot(3500, lblWait, [this] { lblWait->hide(); });
}

TResultadoSMTP TfEnviarEmail::Executa(const QString& servidor, const TEnvio& envio) {
    // The exchange runs on a worker thread, so envio must not touch widgets; this call returns
    // once that thread has finished.
    return EnviaSemTravar(servidor, envio);
}

void TfEnviarEmail::MostraConfiguracao() {
    // The flag makes tbsMainChange return at once, so a page change made by code triggers no
    // checks or messages.
    m_mudandoPagina = true;
    tbsMain->setCurrentWidget(tsConfiguracao);
    m_mudandoPagina = false;
}

// ---- Handlers ---------------------------------------------------------------------------------

void TfEnviarEmail::cbxAutenticadoClick() {
    const bool autenticado = cbxAutenticado->isChecked();
    // Emptying the fields means a save without authentication writes no leftover credentials.
    // Checking the box again does not bring them back.
    if (!autenticado) {
        edtUsuario->clear();
        edtSenha->clear();
    }
    pnlAutenticado->setEnabled(autenticado);
    lblUsuario->setEnabled(autenticado);
    lblSenha->setEnabled(autenticado);
}

void TfEnviarEmail::chkAutenticaServidorhhClick() {
    // Works in one direction: unchecking this box leaves chkCriptoSSL as it is.
    if (chkAutenticaServidorhh->isChecked()) chkCriptoSSL->setChecked(true);
}

void TfEnviarEmail::openvioClick() {
    const bool smtp = opcaoEnvio() == 0;
    // The system's e-mail client needs no server account, so these settings are emptied as well as
    // disabled; switching back to option 0 does not restore them.
    if (!smtp) {
        edtSMTP->clear();
        cbxAutenticado->setChecked(false);
        chkCriptoSSL->setChecked(false);
        chkAutenticaServidorhh->setChecked(false);
        edtUsuario->clear();
        edtSenha->clear();
    }
    edtSMTP->setEnabled(smtp);
    cbxAutenticado->setEnabled(smtp);
    pnlAutenticado->setEnabled(smtp);
    chkCriptoSSL->setEnabled(smtp);
    chkAutenticaServidorhh->setEnabled(smtp);
    if (smtp) {
        cbxAutenticado->setChecked(true);
        chkCriptoSSL->setChecked(false);
        chkAutenticaServidorhh->setChecked(false);
        // Needed when cbxAutenticado was already checked: setChecked then emits nothing, and the
        // panel and labels would not be brought up to date.
        cbxAutenticadoClick();
    }
}

void TfEnviarEmail::tbsMainChange() {
    // Leaving the settings page needs a complete, saved account.
    if (m_mudandoPagina || tbsMain->currentWidget() == tsConfiguracao) return;
    paraNucleo();
    if (!FEmail.CredenciaisPreenchidas()) {
        // The signal arrives after the page has changed, so the visit is undone rather than
        // prevented. Going back first puts the settings page behind the message.
        MostraConfiguracao();
        TMessageUtil::Alerta(QStringLiteral("Preencher todas as informações de configuração. "));
    } else if (!TConfigMail::Existe()) {
        MostraConfiguracao();
        TMessageUtil::Alerta(
            QStringLiteral("É necessário antes salvar as configurações para ser gerado o arquivo ConfigMail.ini."));
    }
}

void TfEnviarEmail::btOkClick() {
    paraNucleo();
    const auto branco = [](const QLineEdit* e) { return e->text().trimmed().isEmpty(); };
    // Five blank fields mean the settings are to be removed: the file is deleted and validation is
    // skipped, since it would have nothing to check. Spaces alone count as blank, and the window
    // stays open.
    if (branco(edtNomeEmpresa) && branco(edtDe) && branco(edtSMTP) && branco(edtUsuario) && branco(edtSenha)) {
        try {
            TConfigMail::Apaga();
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(QStringLiteral("Ocorreu o seguinte erro ao salvar os dados :") + mensagemDe(e));
            return;
        }
        TMessageUtil::Informacao(QStringLiteral("Configurações salvas com sucesso."));
        return;
    }
    // Purely informative: the save goes on after the message.
    if (edtDe->text().contains(QStringLiteral("yahoo")))
        TMessageUtil::Informacao(QStringLiteral(
            "O Yahoo não oferece mais a opção de gerar senhas de aplicativo,\r\nque são necessárias para configurar "
            "o acesso à sua conta de e-mail.\r\nIsso pode resultar em problemas de funcionamento."));
    if (const auto falha = FEmail.ValidaConfiguracao()) {
        // The page is shown before the warning so that the field handed to it is visible.
        MostraConfiguracao();
        TMessageUtil::Alerta(falha->mensagem, controleDe(falha->campo));
        return;
    }
    try {
        SalvaConfiguracao();
        // Reading back what was just written makes the widgets show the stored settings. An
        // exception from either step skips the success message and leaves the window open for
        // another try.
        CarregaConfiguracao();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Ocorreu o seguinte erro ao salvar os dados :") + mensagemDe(e));
        return;
    }
    TMessageUtil::Informacao(QStringLiteral(
        "As configurações foram salvas com sucesso.\rO formulário irá ser fechado para que as informações sejam gravadas."));
    close();
}

// Clears the screen only; the saved settings remain. Pressing btOk right afterwards, however,
// finds the five account fields blank and deletes them.
void TfEnviarEmail::btLimparClick() {
    for (QLineEdit* e : {edtNomeEmpresa, edtDe, edtSMTP, edtUsuario, edtSenha, edtPara, edtAssunto}) e->clear();
    mmMensagem->clear();
    lblDe->clear();
    MostraConfiguracao();
    edtNomeEmpresa->setFocus();
}

void TfEnviarEmail::btEnviarClick() { Envia(false); }

void TfEnviarEmail::btCancelarClick() { close(); }

void TfEnviarEmail::btnAutenticaServidorInfoClick() { TMessageUtil::Informacao(InfoProvedor); }

void TfEnviarEmail::btAnexoClick() {
    const QString arquivo = m_escolheArquivo ? m_escolheArquivo() : QString();
    // A cancelled dialog returns an empty path, which keeps the attachment chosen before. A
    // chooser that is not set is treated the same way.
    if (!arquivo.isEmpty()) lblAnexo->setText(arquivo);
}

// ---- Keys --------------------------------------------------------------------------------------

bool TfEnviarEmail::verificaSaida(QWidget* campo) {
    TCampoEmail qual = TCampoEmail::Nenhum;
    if (campo == edtNomeEmpresa) qual = TCampoEmail::NomeEmpresa;
    else if (campo == edtDe) qual = TCampoEmail::De;
    else if (campo == edtSMTP) qual = TCampoEmail::SMTP;
    else if (campo == edtUsuario) qual = TCampoEmail::Usuario;
    else if (campo == edtSenha) qual = TCampoEmail::Senha;
    else if (campo == edtPara) qual = TCampoEmail::Para;
    // Widgets without a check of their own, edtAssunto among them, can be left freely.
    if (qual == TCampoEmail::Nenhum) return true;
    // VerificaCampo receives just the field's identity, so the text to be checked must already be
    // in FEmail.
    paraNucleo();
    if (const auto falha = FEmail.VerificaCampo(qual)) {
        TMessageUtil::Alerta(falha->mensagem, campo);
        return false;
    }
    return true;
}

bool TfEnviarEmail::eventFilter(QObject* alvo, QEvent* evento) {
    // Returning false lets the event continue to the widget; returning true consumes it.
    if (evento->type() == QEvent::KeyRelease) {
        FUltimaTecla = 0;  // FormKeyUp
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return false;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    FUltimaTecla = tecla->key();  // FormKeyDown
    auto* campo = qobject_cast<QWidget*>(alvo);
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In the message Enter starts a new line, and on a button the key is left to the button
        // itself.
        if (campo == mmMensagem || qobject_cast<QPushButton*>(campo) || qobject_cast<QToolButton*>(campo)) return false;
        if (verificaSaida(campo)) focusNextChild();
        // Consumed even when the check fails: the focus then stays on the field after the warning.
        return true;
    case Qt::Key_Escape:
        // Closes from any field without running verificaSaida or saving.
        close();
        return true;
    case Qt::Key_Up:
        // Inside the message the arrow moves the text cursor; elsewhere it goes back one field,
        // without checking the one being left.
        if (campo == mmMensagem) return false;
        focusPreviousChild();
        return true;
    default:
        return false;
    }
}
