#include "print/ui/telaimp.h"

#include "base/erro.h"
#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "print/configuraimpressao.h"
#include "print/printfast.h"
#include "print/relatorp.h"
#include "print/ui/configimp.h"
#include "widgets/areamdi.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString msgPaginasInvalidas = QStringLiteral("Intervalo de páginas inválido!");
const QString filtroTexto = QStringLiteral("*.txt");

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);  // Enter moves to the next control
    return b;
}

}  // namespace

TTelaImp::TTelaImp(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TelaImp"));
    setWindowTitle(QStringLiteral("Você Deseja?"));
    EscolhaImpressao.set(QStringLiteral("C"));

    auto* raiz = new QVBoxLayout(this);
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    auto* botoes = new QHBoxLayout;
    BtImprimir = botao(this, "BtImprimir", QStringLiteral("&Imprimir"));
    BtConfigurar = botao(this, "BtConfigurar", QStringLiteral("C&onfigurar"));
    BtVisualizar = botao(this, "BtVisualizar", QStringLiteral("&Visualizar"));
    BtArqPag = botao(this, "BtArqPag", QStringLiteral("&Arquivo/Pag(s)"));
    BtCancelar = botao(this, "BtCancelar", QStringLiteral("&Cancelar"));
    auto* coluna1 = new QVBoxLayout;
    coluna1->addWidget(BtImprimir);
    coluna1->addWidget(BtVisualizar);
    auto* coluna2 = new QVBoxLayout;
    coluna2->addWidget(BtConfigurar);
    coluna2->addWidget(BtArqPag);
    coluna2->addWidget(BtCancelar);
    botoes->addLayout(coluna1);
    botoes->addLayout(coluna2);
    raiz->addLayout(botoes);

    gbArquivo = new QGroupBox(QStringLiteral("Arquivo"), this);
    gbArquivo->setObjectName(QStringLiteral("gbArquivo"));
    auto* ga = new QGridLayout(gbArquivo);
    cbSalvarArq = new QCheckBox(QStringLiteral("&Salvar Arquivo p/ imprimir posteriormente"), gbArquivo);
    cbSalvarArq->setObjectName(QStringLiteral("cbSalvarArq"));
    edSalvarArq = new QLineEdit(gbArquivo);
    edSalvarArq->setObjectName(QStringLiteral("edSalvarArq"));
    btMostrarArq1 = new QToolButton(gbArquivo);
    btMostrarArq1->setObjectName(QStringLiteral("btMostrarArq1"));
    btMostrarArq1->setText(QStringLiteral("..."));
    cbImprimirArq = new QCheckBox(QStringLiteral("Im&primir um Arquivo já salvo"), gbArquivo);
    cbImprimirArq->setObjectName(QStringLiteral("cbImprimirArq"));
    edImprimirArq = new QLineEdit(gbArquivo);
    edImprimirArq->setObjectName(QStringLiteral("edImprimirArq"));
    btMostrarArq2 = new QToolButton(gbArquivo);
    btMostrarArq2->setObjectName(QStringLiteral("btMostrarArq2"));
    btMostrarArq2->setText(QStringLiteral("..."));
    ga->addWidget(cbSalvarArq, 0, 0, 1, 2);
    ga->addWidget(edSalvarArq, 1, 0);
    ga->addWidget(btMostrarArq1, 1, 1);
    ga->addWidget(cbImprimirArq, 2, 0, 1, 2);
    ga->addWidget(edImprimirArq, 3, 0);
    ga->addWidget(btMostrarArq2, 3, 1);
    raiz->addWidget(gbArquivo);

    gbIntervalo = new QGroupBox(QStringLiteral("Intervalo de Páginas"), this);
    gbIntervalo->setObjectName(QStringLiteral("gbIntervalo"));
    auto* gi = new QGridLayout(gbIntervalo);
    pgTodas = new QRadioButton(QStringLiteral("&Todas"), gbIntervalo);
    pgTodas->setObjectName(QStringLiteral("pgTodas"));
    pgPaginas = new QRadioButton(QStringLiteral("Pá&ginas:"), gbIntervalo);
    pgPaginas->setObjectName(QStringLiteral("pgPaginas"));
    edPaginas = new QLineEdit(gbIntervalo);
    edPaginas->setObjectName(QStringLiteral("edPaginas"));
    auto* nota = new QLabel(QStringLiteral("Separe com ponto-e-vírgula os números e/ou intervalos de páginas a "
                                           "serem impressos.  Ex.: 1;3;5-12;4"),
                            gbIntervalo);
    nota->setWordWrap(true);
    gi->addWidget(pgTodas, 0, 0);
    gi->addWidget(pgPaginas, 1, 0);
    gi->addWidget(edPaginas, 1, 1);
    gi->addWidget(nota, 2, 0, 1, 2);
    raiz->addWidget(gbIntervalo);
    pgTodas->setChecked(true);

    connect(BtImprimir, &QPushButton::clicked, this, &TTelaImp::BtImprimirClick);
    connect(BtVisualizar, &QPushButton::clicked, this, &TTelaImp::BtVisualizarClick);
    connect(BtCancelar, &QPushButton::clicked, this, &TTelaImp::BtCancelarClick);
    connect(BtConfigurar, &QPushButton::clicked, this, &TTelaImp::BtConfigurarClick);
    connect(BtArqPag, &QPushButton::clicked, this, &TTelaImp::BtArqPagClick);

    // The page range.
    connect(edPaginas, &QLineEdit::textEdited, this, [this](const QString& texto) {
        (texto.isEmpty() ? pgTodas : pgPaginas)->setChecked(true);
    });
    connect(pgTodas, &QRadioButton::clicked, this, [this] { edPaginas->clear(); });
    connect(pgPaginas, &QRadioButton::clicked, this, [this] { edPaginas->setFocus(); });

    // The files: the two boxes exclude each other.
    connect(cbSalvarArq, &QCheckBox::clicked, this, [this](bool v) { marcaArquivo(cbSalvarArq, v); });
    connect(cbImprimirArq, &QCheckBox::clicked, this, [this](bool v) { marcaArquivo(cbImprimirArq, v); });
    for (auto [campo, caixa] : {std::pair{edSalvarArq, cbSalvarArq}, std::pair{edImprimirArq, cbImprimirArq}}) {
        connect(campo, &QLineEdit::textEdited, this, [this, caixa = caixa](const QString& texto) {
            if (texto.isEmpty() == caixa->isChecked()) marcaArquivo(caixa, !texto.isEmpty());
        });
    }
    connect(btMostrarArq1, &QToolButton::clicked, this, [this] { procuraArquivo(edSalvarArq); });
    connect(btMostrarArq2, &QToolButton::clicked, this, [this] { procuraArquivo(edImprimirArq); });

    for (QWidget* w : {static_cast<QWidget*>(edPaginas), static_cast<QWidget*>(edSalvarArq),
                       static_cast<QWidget*>(edImprimirArq)})
        w->installEventFilter(this);
    expande(false);
}

bool TTelaImp::Expandido() const { return !gbArquivo->isHidden(); }

void TTelaImp::expande(bool sim) {
    gbArquivo->setVisible(sim);
    gbIntervalo->setVisible(sim);
    BtArqPag->setIcon(style()->standardIcon(sim ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    adjustSize();
}

// ---- Showing and activation ---------------------------------------------------

void TTelaImp::showEvent(QShowEvent* evento) {
    RegistraRotina(windowTitle());
    EscolhaImpressao.set(QString());
    m_mostrando = true;
    m_ultimaTecla = 0;
    expande(false);
    for (QCheckBox* c : {cbSalvarArq, cbImprimirArq}) c->setChecked(false);
    for (QLineEdit* e : {edSalvarArq, edImprimirArq}) {
        e->clear();
        e->setEnabled(false);
    }
    m_conferidoSalvar.clear();
    m_conferidoImprimir.clear();
    btMostrarArq1->setEnabled(false);
    btMostrarArq2->setEnabled(false);
    pgTodas->setChecked(true);
    edPaginas->setText(Paginas);
    if (!Paginas.isEmpty()) pgPaginas->setChecked(true);
    QDialog::showEvent(evento);
    m_ativacaoPendente = true;
    // The activation's work runs once per showing, also where the window
    // system does not activate the dialog.
    QTimer::singleShot(0, this, [this] { ativa(); });
}

void TTelaImp::changeEvent(QEvent* evento) {
    QDialog::changeEvent(evento);
    if (evento->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    if (!m_mostrando) {
        // Activated after its answer: it comes to the front, nothing else.
        raise();
        return;
    }
    ativa();
}

void TTelaImp::ativa() {
    if (!m_mostrando || !m_ativacaoPendente || !isVisible()) return;
    m_ativacaoPendente = false;
    for (QPushButton* b : {BtImprimir, BtVisualizar, BtConfigurar, BtArqPag, BtCancelar}) b->setEnabled(true);
    OpcaoMenu = OpcaoMenu.left(8);
    if (OpcaoMenu.isEmpty()) {
        if (QWidget* filha = TAreaMdi::filhaAtiva()) OpcaoMenu = filha->objectName().left(8);
    }
    verificaConfiguracao();
}

void TTelaImp::verificaConfiguracao() {
    const QSqlDatabase conexao = TMenuPrinConexoes::CnVeltrax();
    if (!conexao.isValid() || !conexao.isOpen()) return;
    try {
        const QString sistema = CodigoSistemaAtual.get();
        if (AbreLinhaRelatorP(conexao, sistema, OpcaoMenu)) return;
        LeRlPadrao(conexao, sistema, OpcaoMenu.toUpper());
        TMessageUtil::Informacao(
            QStringLiteral("Relatório não configurado.\rClique no botão CONFIGURAR para configurá-lo."));
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

// ---- Buttons -------------------------------------------------------------------

bool TTelaImp::validaPaginas() {
    const QString texto = edPaginas->text();
    if (!pgPaginas->isChecked() || texto.trimmed().isEmpty()) return true;
    TPrintFast temporaria;
    temporaria.SetPageSelection(texto);
    if (!temporaria.PageSelection.isEmpty()) return true;
    edPaginas->clear();
    TMessageUtil::Alerta(msgPaginasInvalidas, edPaginas);
    return false;
}

void TTelaImp::escolhe(const QString& escolha) {
    // The page field is checked again: a shortcut key leaves it unchecked.
    if (!validaPaginas()) return;
    if (!validaArquivoEscolhido()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EscolhaImpressao.set(escolha);
    armazenaEscolhas();
    QApplication::restoreOverrideCursor();
    m_mostrando = false;
    accept();
}

// The file fields are checked again on the way out, unless the name was
// checked as it stands (leaving its field): a shortcut key may press a button
// while the caret is still in a field. A name the check changes (".txt"
// added, a replacement declined) or refuses keeps the dialog open on it.
bool TTelaImp::validaArquivoEscolhido() {
    if (m_validando) return false;  // a check of a field is still asking
    QLineEdit* campo = cbSalvarArq->isChecked() ? edSalvarArq : cbImprimirArq->isChecked() ? edImprimirArq : nullptr;
    if (!campo) return true;
    if (campo->text().trimmed().isEmpty()) {
        TMessageUtil::Alerta(QStringLiteral("Informe o nome do arquivo ou desmarque a opção."));
        campo->setFocus();
        return false;
    }
    if (campo->text() == conferido(campo)) return true;
    const QString antes = campo->text();
    m_validando = true;
    const bool valido = FValidaArquivo(campo, campo == edSalvarArq ? QStringLiteral("S") : QStringLiteral("I"));
    m_validando = false;
    if (!valido) campo->clear();
    if (!valido || campo->text() != antes) {
        campo->setFocus();
        return false;
    }
    return true;
}

QString& TTelaImp::conferido(QLineEdit* campo) { return campo == edSalvarArq ? m_conferidoSalvar : m_conferidoImprimir; }

void TTelaImp::BtImprimirClick() { escolhe(QStringLiteral("I")); }
void TTelaImp::BtVisualizarClick() { escolhe(QStringLiteral("V")); }

void TTelaImp::BtCancelarClick() {
    EscolhaImpressao.set(QStringLiteral("C"));
    m_mostrando = false;
    reject();
}

void TTelaImp::BtConfigurarClick() {
    {
        TConfigImp janela(OpcaoMenu, TMenuPrinConexoes::CnVeltrax(), this);
        janela.exec();
    }
    // Back from the settings: the dialog looks for them again.
    m_ativacaoPendente = true;
    ativa();
}

void TTelaImp::BtArqPagClick() {
    const bool sim = !Expandido();
    expande(sim);
    if (sim) cbSalvarArq->setFocus();
}

void TTelaImp::armazenaEscolhas() {
    PaginasImpressao.set(QString());
    ArquivoImpressao.set(QString());
    TodasPaginas.set(true);
    ImprimeArquivo.set(false);
    if (pgPaginas->isChecked()) {
        PaginasImpressao.set(edPaginas->text());
        if (!edPaginas->text().isEmpty()) TodasPaginas.set(pgTodas->isChecked());
    }
    if (cbSalvarArq->isChecked() && !edSalvarArq->text().trimmed().isEmpty())
        ArquivoImpressao.set(edSalvarArq->text().trimmed());
    if (cbImprimirArq->isChecked() && !edImprimirArq->text().trimmed().isEmpty()) {
        ArquivoImpressao.set(edImprimirArq->text().trimmed());
        ImprimeArquivo.set(true);
    }
}

int TTelaImp::exec() {
    const int resultado = QDialog::exec();
    if (!isVisible() && !m_mostrando) return resultado;
    done(QDialog::Rejected);  // no answer: nothing is printed
    return QDialog::Rejected;
}

void TTelaImp::done(int resultado) {
    if (EscolhaImpressao.get().isEmpty()) EscolhaImpressao.set(QStringLiteral("C"));  // closed by its own button
    m_mostrando = false;
    m_ativacaoPendente = false;
    OpcaoMenu.clear();
    Paginas.clear();
    QDialog::done(resultado);
}

// ---- Files -----------------------------------------------------------------------

void TTelaImp::marcaArquivo(QCheckBox* caixa, bool marcado) {
    QCheckBox* outra = caixa == cbSalvarArq ? cbImprimirArq : cbSalvarArq;
    QLineEdit* campo = caixa == cbSalvarArq ? edSalvarArq : edImprimirArq;
    QLineEdit* outroCampo = caixa == cbSalvarArq ? edImprimirArq : edSalvarArq;
    QToolButton* botao = caixa == cbSalvarArq ? btMostrarArq1 : btMostrarArq2;
    QToolButton* outroBotao = caixa == cbSalvarArq ? btMostrarArq2 : btMostrarArq1;
    caixa->setChecked(marcado);
    if (marcado) {
        outra->setChecked(false);
        outroCampo->clear();
        outroCampo->setEnabled(false);
        outroBotao->setEnabled(false);
    }
    campo->setEnabled(marcado);
    botao->setEnabled(marcado);
    if (marcado && !campo->hasFocus()) campo->setFocus();
}

void TTelaImp::procuraArquivo(QLineEdit* campo) {
    const bool salvar = campo == edSalvarArq;
    const QString inicio = campo->text().trimmed().isEmpty() ? QDir::currentPath() : campo->text().trimmed();
    QString nome;
    if (salvar) {
        QFileDialog dialogo(this, QStringLiteral("Indique o local e digite o nome do arquivo a ser salvo."), inicio,
                            filtroTexto);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setFileMode(QFileDialog::AnyFile);
        dialogo.setDefaultSuffix(QStringLiteral("txt"));
        dialogo.setOption(QFileDialog::DontConfirmOverwrite);  // the check below asks
        if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
            nome = dialogo.selectedFiles().front();
    } else {
        nome = QFileDialog::getOpenFileName(this, QStringLiteral("Selecione o arquivo que deve ser impresso."), inicio,
                                            filtroTexto);
    }
    if (nome.isEmpty()) return;
    campo->setText(QDir::toNativeSeparators(nome));
    if (!FValidaArquivo(campo, salvar ? QStringLiteral("S") : QStringLiteral("I"))) {
        campo->clear();
        campo->setFocus();
    }
}

bool TTelaImp::FValidaArquivo(QLineEdit* campo, const QString& modo) {
    QString nome = campo->text().trimmed();
    if (nome.isEmpty()) return true;
    QFileInfo info(nome);
    bool foca = false;
    if (info.suffix().toUpper() != QLatin1String("TXT")) {
        TMessageUtil::Alerta(QStringLiteral("Os Arquivos devem ser do Tipo Texto (.txt)!"));
        const QString semExtensao =
            info.suffix().isEmpty() ? nome : nome.left(nome.size() - info.suffix().size() - 1);
        nome = semExtensao + QStringLiteral(".txt");
        campo->setText(nome);
        info = QFileInfo(nome);
        foca = true;
        // The new name goes through the checks below like a typed one.
    }
    if (!info.absoluteDir().exists()) {
        TMessageUtil::Alerta(QStringLiteral("Nome de arquivo inválido!\rVerifique se o caminho informado existe."));
        return false;
    }
    if (info.exists() && modo == QLatin1String("S")) {
        if (TMessageUtil::Confirmacao(QStringLiteral("Arquivo já existente. Deseja substituí-lo ?"))) {
            pgTodas->setFocus();
            conferido(campo) = campo->text();
        } else {
            campo->clear();
        }
        return true;
    }
    if (!info.exists() && modo == QLatin1String("I")) {
        TMessageUtil::Alerta(QStringLiteral("Este arquivo não existe no diretório atual!"));
        return false;
    }
    if (foca) campo->setFocus();
    conferido(campo) = campo->text();
    return true;
}

void TTelaImp::saiDoArquivo(QLineEdit* campo) {
    QCheckBox* caixa = campo == edSalvarArq ? cbSalvarArq : cbImprimirArq;
    if (campo->text().trimmed().isEmpty()) {
        if (!caixa->isChecked()) return;
        if (m_ultimaTecla == Qt::Key_Return || m_ultimaTecla == Qt::Key_Enter)
            procuraArquivo(campo);
        else
            marcaArquivo(caixa, false);
        return;
    }
    if (!FValidaArquivo(campo, campo == edSalvarArq ? QStringLiteral("S") : QStringLiteral("I"))) {
        campo->clear();
        campo->setFocus();
    }
}

// ---- The page field -------------------------------------------------------------

void TTelaImp::saiDasPaginas(QWidget* destino) {
    if (edPaginas->text().isEmpty()) {
        pgTodas->setChecked(true);
        return;
    }
    if (destino == pgTodas) return;
    TPrintFast temporaria;
    temporaria.SetPageSelection(edPaginas->text());
    if (!temporaria.PageSelection.isEmpty()) return;
    TMessageUtil::Alerta(msgPaginasInvalidas);
    edPaginas->clear();
    edPaginas->setFocus();
}

// ---- Keys and focus -----------------------------------------------------------------

bool TTelaImp::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) m_ultimaTecla = static_cast<QKeyEvent*>(evento)->key();
    if (objeto == edPaginas && evento->type() == QEvent::MouseButtonPress) pgPaginas->setChecked(true);
    if (evento->type() == QEvent::FocusOut && !m_validando) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // The dialog losing the activation (a message, another window) is no leaving.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && isVisible()) {
            m_validando = true;
            const QPointer<QWidget> destino = QApplication::focusWidget();
            if (objeto == edPaginas) saiDasPaginas(destino);
            else if (objeto == edSalvarArq || objeto == edImprimirArq) saiDoArquivo(static_cast<QLineEdit*>(objeto));
            m_validando = false;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TTelaImp::keyPressEvent(QKeyEvent* evento) {
    m_ultimaTecla = evento->key();
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// ---- The program's dialog ---------------------------------------------------------------

namespace {
QPointer<TTelaImp> g_telaImp;
}

void CriaTelaImp() {
    if (!g_telaImp) g_telaImp = new TTelaImp();  // kept for the life of the process
}

void LiberaTelaImp() { delete g_telaImp.data(); }

TTelaImp& TelaImp() {
    CriaTelaImp();
    return *g_telaImp;
}
