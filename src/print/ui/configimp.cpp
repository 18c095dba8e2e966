#include "print/ui/configimp.h"

#include "base/erro.h"
#include "base/globais.h"
#include "data/funcoesbd.h"
#include "print/configuraimpressao.h"
#include "print/printfast.h"
#include "print/relatorp.h"
#include "widgets/areamdi.h"
#include "widgets/messageutil.h"
#include "widgets/numedit.h"
#include "widgets/registrorotina.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct Entrada {
    const char* texto;
    const char* valor;
};

const Entrada impressoras[] = {
    {"Impressora Padrão do Sistema", ""}, {"Canon BJC4000", "pfCanonBJC4000"},
    {"Família HP Deskjet 500", "pfDeskjet500"}, {"Família HP Deskjet 600", "pfDeskjet600"},
    {"Emilia PS", "pfEmiliaPS"}, {"Epson 24 Agulhas", "pfEpson24pinos"},
    {"Epson 9   Agulhas", "pfEpson9pinos"}, {"Epson Stylus C2", "pfEpsonStylusC2"},
    {"Padrão IBM", "pfPadraoIBM"}, {"Rima", "pfRima"}, {"Bematech MP-4200 TH", "pfBematech"},
};

const Entrada compressoes[] = {
    {"Compressão em 10    c/pol", ""}, {"Compressão em 12    c/pol", "pElite12"},
    {"Compressão em 17,5 c/pol", "pCompr175"}, {"Compressão em 20    c/pol", "pCompr20"},
};

const QString msgLinhas = QStringLiteral("A quantidade mínima permitida para o número de linhas é 10!");

TNumEdit* numero(QWidget* pai, const char* nome) {
    auto* n = new TNumEdit(pai);
    n->setObjectName(QLatin1String(nome));
    n->setDecimals(0);
    return n;
}

QCheckBox* caixa(QWidget* pai, const char* nome, const QString& texto) {
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

QPushButton* botao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

int indiceDoValor(const QComboBox* lista, const QString& valor) {
    for (int i = 0; i < lista->count(); ++i)
        if (lista->itemData(i).toString() == valor) return i;
    return -1;
}

QString vf(bool marcado) { return marcado ? QStringLiteral("V") : QStringLiteral("F"); }
QString verdadeiro(bool marcado) { return marcado ? QStringLiteral("True") : QStringLiteral("False"); }

}  // namespace

TConfigImp::TConfigImp(const QString& opcaoMenu, const QSqlDatabase& conexao, QWidget* parent)
    : QDialog(parent), m_opcaoMenu(opcaoMenu), m_conexao(conexao) {
    setObjectName(QStringLiteral("ConfigImp"));
    setWindowTitle(QStringLiteral("Configurar Impressão"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* raiz = new QVBoxLayout(this);
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    Panel1 = new QLabel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    raiz->addWidget(Panel1);

    auto* formulario = new QFormLayout;
    MostraImpressoras = new QComboBox(this);
    MostraImpressoras->setObjectName(QStringLiteral("MostraImpressoras"));
    for (const Entrada& e : impressoras)
        MostraImpressoras->addItem(QString::fromUtf8(e.texto), QString::fromLatin1(e.valor));
    MostraPorta = new QComboBox(this);
    MostraPorta->setObjectName(QStringLiteral("MostraPorta"));
    MostraPorta->setEditable(true);
    MostraPorta->setInsertPolicy(QComboBox::NoInsert);
    MostraPorta->addItem(QStringLiteral("Impressora Padrão do Sistema"), QString());
    for (int i = 1; i <= 9; ++i) MostraPorta->addItem(QStringLiteral("LPT%1").arg(i), QStringLiteral("LPT%1").arg(i));
    for (int i = 1; i <= 4; ++i) MostraPorta->addItem(QStringLiteral("COM%1").arg(i), QStringLiteral("COM%1").arg(i));
    Linhas = numero(this, "Linhas");
    Cabecalho = numero(this, "Cabecalho");
    Cabecalho->setToolTip(QStringLiteral("Em número de linhas"));
    Rodape = numero(this, "Rodape");
    Rodape->setToolTip(QStringLiteral("Em número de linhas"));
    formulario->addRow(QStringLiteral("Impressora"), MostraImpressoras);
    formulario->addRow(QStringLiteral("Porta"), MostraPorta);
    formulario->addRow(QStringLiteral("Número de Linhas"), Linhas);
    formulario->addRow(QStringLiteral("Margem Superior"), Cabecalho);
    formulario->addRow(QStringLiteral("Margem Inferior"), Rodape);
    raiz->addLayout(formulario);

    RGCompressao = new QGroupBox(QStringLiteral("Compressão"), this);
    RGCompressao->setObjectName(QStringLiteral("RGCompressao"));
    GrupoCompressao = new QButtonGroup(this);
    auto* lc = new QVBoxLayout(RGCompressao);
    int id = 0;
    for (const Entrada& e : compressoes) {
        auto* r = new QRadioButton(QString::fromUtf8(e.texto), RGCompressao);
        r->setProperty("valor", QString::fromLatin1(e.valor));
        GrupoCompressao->addButton(r, id++);
        lc->addWidget(r);
    }
    GrupoCompressao->button(0)->setChecked(true);
    raiz->addWidget(RGCompressao);

    CheckNegrito = caixa(this, "CheckNegrito", QStringLiteral("Negrito"));
    CheckExpandido = caixa(this, "CheckExpandido", QStringLiteral("Expandido"));
    Check8Linhas = caixa(this, "Check8Linhas", QStringLiteral("8 Linhas Por Polegada"));
    ChkImpWindows = caixa(this, "ChkImpWindows", QStringLiteral("Impressão Windows"));
    ckImprimePaisagem = caixa(this, "ckImprimePaisagem", QStringLiteral("Impressão em Paisagem"));
    CheckPadrao = caixa(this, "CheckPadrao", QStringLiteral("Salva Alterações Como Padrão"));
    CheckLocal = caixa(this, "CheckLocal", QStringLiteral("Configuração Local"));
    for (QCheckBox* c : {CheckNegrito, CheckExpandido, Check8Linhas, ChkImpWindows, ckImprimePaisagem, CheckPadrao,
                         CheckLocal})
        raiz->addWidget(c);

    auto* botoes = new QHBoxLayout;
    BtOK = botao(this, "BtOK", QStringLiteral("&OK"));
    BtCancelar = botao(this, "BtCancelar", QStringLiteral("&Cancelar"));
    BtPadrao = botao(this, "BtPadrao", QStringLiteral("&Restaura Padrão"));
    botoes->addWidget(BtOK);
    botoes->addWidget(BtCancelar);
    botoes->addWidget(BtPadrao);
    raiz->addLayout(botoes);

    connect(BtOK, &QPushButton::clicked, this, &TConfigImp::BtOKClick);
    connect(BtCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtPadrao, &QPushButton::clicked, this, &TConfigImp::BtPadraoClick);
    for (TNumEdit* n : {Linhas, Cabecalho, Rodape})
        connect(n, &QLineEdit::textEdited, this, [this] { CheckLocal->setEnabled(true); });
    for (QComboBox* lista : {MostraImpressoras, MostraPorta}) lista->view()->installEventFilter(this);
}

// ---- Loading --------------------------------------------------------------------

void TConfigImp::showEvent(QShowEvent* evento) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(evento);
    PCarregaDados();
}

void TConfigImp::PCarregaDados() {
    const QString sistema = CodigoSistemaAtual.get();
    m_linhaPropria = false;
    m_configLocal.clear();
    std::optional<TLinhaRelatorP> linha;
    try {
        TChaveRelatorP chave = AbreParametrosRelatorP(m_conexao, sistema, m_opcaoMenu, getNomeComputador());
        linha = LeRelatorP(m_conexao, chave);
        m_linhaPropria = linha.has_value();
        if (!linha) {
            chave.ConfigLocal = ConfigLocalPadrao;
            linha = LeRelatorP(m_conexao, chave);
        }
        m_configLocal = chave.ConfigLocal;
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
    CheckLocal->setChecked(m_linhaPropria);
    CheckLocal->setEnabled(!m_linhaPropria);

    if (!linha) {
        BtPadraoClick();
    } else {
        Linhas->setValue(linha->TamanhoForm);
        Cabecalho->setValue(linha->LinhasCabecalho);
        Rodape->setValue(linha->LinhasRodape);
        const int porta = linha->Porta.isEmpty() ? 0 : indiceDoValor(MostraPorta, linha->Porta);
        MostraPorta->setCurrentIndex(porta);
        if (porta < 0) MostraPorta->setEditText(linha->Porta);
        MostraImpressoras->setCurrentIndex(qMax(0, indiceDoValor(MostraImpressoras, linha->Impressora)));
        for (QAbstractButton* b : GrupoCompressao->buttons())
            if (b->property("valor").toString() == linha->Compressao) b->setChecked(true);
        CheckNegrito->setChecked(Marcado(linha->Negrito));
        CheckExpandido->setChecked(Marcado(linha->Expandido));
        Check8Linhas->setChecked(Marcado(linha->XL_P));
        ChkImpWindows->setChecked(Marcado(linha->EstiloWindows));
        ckImprimePaisagem->setChecked(Marcado(linha->Paisagem));
    }
    PreviewPrintForWindows.set(ChkImpWindows->isChecked());
    mostraTitulo();
}

void TConfigImp::mostraTitulo() {
    QString titulo = QStringLiteral("Opcões de Impressão para o : ");
    if (QWidget* filha = TAreaMdi::filhaAtiva()) titulo += filha->windowTitle();
    if (m_linhaPropria) titulo += QStringLiteral(" (") + m_configLocal + QLatin1Char(')');
    Panel1->setText(titulo);
}

void TConfigImp::BtPadraoClick() {
    std::optional<TLinhaRlPadrao> padrao;
    try {
        padrao = LeRlPadrao(m_conexao, CodigoSistemaAtual.get(), m_opcaoMenu.toUpper());
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
    if (!padrao) return;
    Linhas->setValue(padrao->TamanhoForm);
    Cabecalho->setValue(padrao->LinhasCabecalho);
    Rodape->setValue(padrao->LinhasRodape);
    const int porta = padrao->Porta.isEmpty() ? 0 : indiceDoValor(MostraPorta, padrao->Porta);
    MostraPorta->setCurrentIndex(porta);
    if (porta < 0) MostraPorta->setEditText(padrao->Porta);
    MostraImpressoras->setCurrentIndex(qMax(0, indiceDoValor(MostraImpressoras, padrao->Impressora)));
    for (QAbstractButton* b : GrupoCompressao->buttons())
        if (b->property("valor").toString() == padrao->Compressao) b->setChecked(true);
    CheckNegrito->setChecked(Marcado(padrao->Negrito));
    CheckExpandido->setChecked(Marcado(padrao->Expandido));
    Check8Linhas->setChecked(Marcado(padrao->XL_P));
}

// ---- OK ---------------------------------------------------------------------------

QString TConfigImp::PortaEscolhida() const {
    const int indice = MostraPorta->currentIndex();
    const QString texto = MostraPorta->currentText();
    if (indice < 0 || texto != MostraPorta->itemText(indice)) return texto.trimmed();
    return MostraPorta->itemData(indice).toString();
}

bool TConfigImp::linhasValidas() {
    if (Linhas->Value() >= 10) return true;
    TMessageUtil::Informacao(msgLinhas, Linhas);
    return false;
}

bool TConfigImp::PGravaDados() {
    TLinhaRelatorP l;
    try {
        l.Chave = AbreParametrosRelatorP(m_conexao, CodigoSistemaAtual.get(), m_opcaoMenu, QString());
        l.TamanhoForm = static_cast<int>(Linhas->Value());
        l.LinhasCabecalho = static_cast<int>(Cabecalho->Value());
        l.LinhasRodape = static_cast<int>(Rodape->Value());
        l.Porta = PortaEscolhida();
        l.Compressao = GrupoCompressao->checkedButton() ? GrupoCompressao->checkedButton()->property("valor").toString()
                                                          : QString();
        l.Negrito = vf(CheckNegrito->isChecked());
        l.Expandido = vf(CheckExpandido->isChecked());
        l.XL_P = vf(Check8Linhas->isChecked());
        l.EstiloWindows = vf(ChkImpWindows->isChecked());
        l.Paisagem = vf(ckImprimePaisagem->isChecked());
        l.Impressora = MostraImpressoras->currentData().toString();
        GravaRelatorP(m_conexao, l, CheckLocal->isChecked());
        return true;
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Ocorreu um erro durante a gravação dos dados:\r") + mensagemDe(e));
        return false;
    }
}

void TConfigImp::BtOKClick() {
    if (!linhasValidas()) return;
    if (CheckPadrao->isChecked() || CheckLocal->isChecked()) {
        PGravaDados();
        VetorImpressao.set(TVetorImpressao{});
    } else {
        // Applied once to the next report, as the window shows them.
        TVetorImpressao v = VetorImpressao.get();
        v[viTamanhoForm] = QString::number(static_cast<int>(Linhas->Value()));
        v[viLinhasCabecalho] = QString::number(static_cast<int>(Cabecalho->Value()));
        v[viLinhasRodape] = QString::number(static_cast<int>(Rodape->Value()));
        v[viPorta] = PortaEscolhida();
        v[viCompressao] =
            GrupoCompressao->checkedButton() ? GrupoCompressao->checkedButton()->property("valor").toString() : QString();
        v[viNegrito] = verdadeiro(CheckNegrito->isChecked());
        v[viExpandido] = verdadeiro(CheckExpandido->isChecked());
        v[viXL_P] = verdadeiro(Check8Linhas->isChecked());
        v[viImpressora] = MostraImpressoras->currentData().toString();
        v[viWindows] = verdadeiro(ChkImpWindows->isChecked());
        v[viPaisagem] = verdadeiro(ChkImpWindows->isChecked() && ckImprimePaisagem->isChecked());
        VetorImpressao.set(v);
    }
    PCarregaDados();
    accept();
}

// ---- Keys ---------------------------------------------------------------------------

bool TConfigImp::listaAberta() const {
    return MostraImpressoras->view()->isVisible() || MostraPorta->view()->isVisible();
}

bool TConfigImp::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
        // Esc in an open list picks its first entry and closes it.
        for (QComboBox* lista : {MostraImpressoras, MostraPorta}) {
            if (objeto != lista->view()) continue;
            lista->setCurrentIndex(0);
            lista->hidePopup();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TConfigImp::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == Linhas && !linhasValidas()) return;
        focusNextChild();
        return;
    case Qt::Key_Up:
        if (!listaAberta()) focusPreviousChild();
        return;
    case Qt::Key_Escape:
        if (!listaAberta()) reject();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}
