/*
 * Keeps the Z reduction records of one branch: inclusion, alteration, deletion, consultation,
 * search and a printed listing. Opcao holds the current operation as a letter (I, A, E, C or P,
 * empty when idle); the buttons set it and PreparaOperacao enables the controls for it. Enter on
 * the date runs DtUltRedExit, which looks the record up by ECF and date and opens the next step,
 * and BtOkClick checks and writes through m_dao. Query rows stay in m_ecfGeral, which the fields
 * and the search grid are filled from. voltaAoRepouso brings the form back to idle.
 */
#include "sintegra/ui/fdadredz.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "print/configuraimpressao.h"
#include "print/printfast.h"
#include "print/ui/telaimp.h"
#include "widgets/areamdi.h"
#include "widgets/caixasdata.h"
#include "widgets/messageutil.h"
#include "widgets/numedit.h"
#include "widgets/registrorotina.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kMascaraData = QStringLiteral("99/99/9999; ");
// The masks are as long as the report columns they fill: 16 characters for this one and 14 for the
// short one. ImprimeRelatorio passes the same widths to AlinhaDireita.
const QString kMascaraValor = QStringLiteral("#,###,###,##0.00");
const QString kMascaraValorCurto = QStringLiteral("###,###,##0.00");

bool embranco(const QString& texto) { return texto.trimmed().isEmpty(); }
// Counts digits instead of testing for empty text, because a masked box can hold its slashes with
// nothing typed. A half-typed date therefore counts as filled and is left to the validation.
bool dataEmBranco(const QLineEdit* e) { return SomenteNumeros(TextoCaixaData(e)).isEmpty(); }

QLineEdit* novaCaixa(QWidget* pai, const char* nome, int tamanho, const QString& mascara = QString()) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (!mascara.isEmpty()) PreparaCaixaMascarada(e, mascara);
    e->setMaxLength(tamanho);
    return e;
}

QPushButton* novoBotao(QWidget* pai, const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

// Keeps only the digits of a typed text, leaving the cursor where it was.
void somenteDigitos(QLineEdit* e) {
    const QString t = SomenteNumeros(e->text());
    // setText below emits textChanged and so enters this function again; the second time the text
    // is already clean and this return ends the chain.
    if (t == e->text()) return;
    const int cursor = e->cursorPosition();
    e->setText(t);
    // setText puts the cursor at the end, so it is put back, but never past the shortened text.
    // Typing a letter inside "12" gives "1a2" with the cursor at 2; the text returns to "12" and
    // the cursor stays at 2.
    e->setCursorPosition(qMin(cursor, static_cast<int>(t.size())));
}

// The grid's columns: every column of ECFGERAL, titled as the window's
// fields are.
const QStringList kColunasGrade = {
    QStringLiteral("Filial"),         QStringLiteral("ECF"),            QStringLiteral("Data Redução Z"),
    QStringLiteral("Nº Redução Z"),   QStringLiteral("Grande Total"),   QStringLiteral("Cancelamentos"),
    QStringLiteral("Total Venda Líquida"), QStringLiteral("Descontos"), QStringLiteral("Sangria"),
    QStringLiteral("Acréscimos"),     QStringLiteral("Suprimentos"),    QStringLiteral("Acréscimos Financ."),
    QStringLiteral("Total Dinheiro"), QStringLiteral("Total Cartão"),   QStringLiteral("Total Convênio"),
    QStringLiteral("Total Cheque"),   QStringLiteral("Total Chq. Pre-Datado"), QStringLiteral("Total a Prazo"),
    QStringLiteral("Total Ticket"),   QStringLiteral("Total Financiamento"), QStringLiteral("Troco")};

}  // namespace

// The form as the menu opens it: on the menu's connection and for the branch logged in at that
// moment. Both are fixed for the life of the window.
TFDadRedZ::TFDadRedZ(QWidget* parent)
    : TFDadRedZ(TMenuPrinConexoes::CnVeltrax(), CodEmpresaLogada.get(), parent) {}

TFDadRedZ::TFDadRedZ(const QSqlDatabase& cnVeltrax, const QString& codEmpresa, QWidget* parent)
    : QWidget(parent), m_cnVeltrax(cnVeltrax), m_codEmpresa(codEmpresa), m_dao(cnVeltrax, codEmpresa) {
    setObjectName(QStringLiteral("FDadRedZ"));
    setWindowTitle(QStringLiteral("Dados Gerais da Redução Z"));
    TAreaMdi::marcaBordaFixa(this);  // a single border: minimise, no maximise
    criaControles();
    // Both filter lines must follow criaControles, because findChildren returns only controls that
    // already exist. The controls of the search panel are included, being descendants of the form.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);
    // Read once and kept: DtUltRedExit uses it to decide whether a new record is prefilled with
    // the day's totals.
    ColunaCancelado = m_dao.ColunaCancelado();
    LimpaCampos();
    FormActivate();
}

// Runs a piece of work and turns a standard exception into a warning. Slots and event handlers
// that reach the database go through it, because an exception must not travel through Qt's event
// loop. Whatever f had not yet done when it failed stays undone.
template <class F>
void TFDadRedZ::protegido(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

// ---- Controls --------------------------------------------------------------------------

void TFDadRedZ::criaControles() {
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(4, 4, 4, 0);

    auto* barra = new QHBoxLayout;
    BtInc = novoBotao(this, "BtInc", QStringLiteral("&Inclusão"));
    BtAlt = novoBotao(this, "BtAlt", QStringLiteral("&Alteração"));
    BtExc = novoBotao(this, "BtExc", QStringLiteral("&Exclusão"));
    BtCons = novoBotao(this, "BtCons", QStringLiteral("&Consulta"));
    BtLista = novoBotao(this, "BtLista", QStringLiteral("&Lista"));
    BtPesq = novoBotao(this, "BtPesq", QStringLiteral("&Pesquisa"));
    BtOk = novoBotao(this, "BtOk", QStringLiteral("&Ok"));
    BtCancelar = novoBotao(this, "BtCancelar", QStringLiteral("&Cancelar"));
    BtSair = novoBotao(this, "BtSair", QStringLiteral("Sair"));
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtLista, BtPesq, BtOk, BtCancelar, BtSair}) {
        b->setAutoDefault(false);
        barra->addWidget(b);
    }
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    principal->addLayout(barra);

    auto* grade = new QGridLayout;
    int linha = 0;
    // Captures linha by reference, so the row used is the one current at the time of the call. The
    // label goes in the given column and its field in the next one, so each pair takes two
    // columns.
    auto rotulo = [&](const QString& texto, QWidget* campo, int coluna) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(campo);
        grade->addWidget(l, linha, coluna);
        grade->addWidget(campo, linha, coluna + 1);
    };
    ECF = novaCaixa(this, "ECF", 4);
    DtUltRed = novaCaixa(this, "DtUltRed", 10, kMascaraData);
    NumUltRed = novaCaixa(this, "NumUltRed", 4);
    rotulo(QStringLiteral("ECF"), ECF, 0);
    ++linha;
    rotulo(QStringLiteral("Data Redução Z"), DtUltRed, 0);
    ++linha;
    rotulo(QStringLiteral("Nº Redução Z"), NumUltRed, 0);
    ++linha;

    // edit points to the form's member, so the loop below can create the control and store it
    // there. dica becomes the tool tip, which BtOkClick also quotes as the field's name when its
    // value is negative.
    struct Valor {
        TNumEdit** edit;
        const char* nome;
        QString rotulo;
        QString dica;
    };
    const Valor campos[] = {
        {&GrdTotal, "GrdTotal", QStringLiteral("Grande Total"), QStringLiteral("Grande Total")},
        {&Cancelamentos, "Cancelamentos", QStringLiteral("Cancelamentos"), QStringLiteral("Cancelamentos")},
        {&TotVendLiq, "TotVendLiq", QStringLiteral("Total Venda Líquida"), QStringLiteral("Total Venda Líquida")},
        {&Descontos, "Descontos", QStringLiteral("Descontos"), QStringLiteral("Descontos")},
        {&Sangria, "Sangria", QStringLiteral("Sangria"), QStringLiteral("Sangria")},
        {&Acrescimos, "Acrescimos", QStringLiteral("Acréscimos"), QStringLiteral("Acréscimos")},
        {&Suprimentos, "Suprimentos", QStringLiteral("Suprimentos"), QStringLiteral("Suprimentos")},
        {&AcrescimoFinanc, "AcrescimoFinanc", QStringLiteral("Acréscimos Financ."),
         QStringLiteral("Acréscimos Financeiro")},
        {&TotalDinheiro, "TotalDinheiro", QStringLiteral("Total Dinheiro"), QStringLiteral("Total Dinheiro")},
        {&TotalCartao, "TotalCartao", QStringLiteral("Total Cartão"), QStringLiteral("Total Cartão")},
        {&TotalConvenio, "TotalConvenio", QStringLiteral("Total Convênio"), QStringLiteral("Total Convênio")},
        {&TotalCheque, "TotalCheque", QStringLiteral("Total Cheque"), QStringLiteral("Total Cheque")},
        {&TotalChqPre, "TotalChqPre", QStringLiteral("Total Chq. Pre-Datado"), QStringLiteral("Total Cheque Pré")},
        {&TotalAPrazo, "TotalAPrazo", QStringLiteral("Total a Prazo"), QStringLiteral("Total a Prazo")},
        {&TotalTicket, "TotalTicket", QStringLiteral("Total Ticket"), QStringLiteral("Total Ticket")},
        {&TotalFinanciamento, "TotalFinanciamento", QStringLiteral("Total Financiamento"),
         QStringLiteral("Total Financiamento")},
        {&TotalTroco, "TotalTroco", QStringLiteral("Troco"), QStringLiteral("Total Troco")},
    };
    int i = 0;
    for (const Valor& v : campos) {
        auto* e = new TNumEdit(this);
        e->setObjectName(QLatin1String(v.nome));
        e->setDecimals(2);
        e->setShowSeparator(true);
        e->setAlignment(Qt::AlignRight);
        e->setMaxLength(20);
        e->setToolTip(v.dica);
        *v.edit = e;
        // Two columns of amounts under the key fields.
        linha = 3 + i / 2;
        // Even positions go to the left pair of columns and odd ones to the right. Descontos, at i
        // = 3, gets row 3 + 1 = 4 with its label in column 2; TotalTroco, at i = 16, gets row 11
        // and column 0.
        rotulo(v.rotulo, e, (i % 2) * 2);
        ++i;
    }
    principal->addLayout(grade);
    principal->addStretch();

    BarraStatus = new QStatusBar(this);
    BarraStatus->setObjectName(QStringLiteral("BarraStatus"));
    BarraStatus->setSizeGripEnabled(false);
    const int larguras[2] = {150, 50};
    // Two fixed panels: status() writes to the first, and textoPainel reads either one by its
    // index, 0 or 1.
    for (int p = 0; p < 2; ++p) {
        m_paineis[p] = new QLabel(BarraStatus);
        m_paineis[p]->setFixedWidth(larguras[p]);
        BarraStatus->addWidget(m_paineis[p]);
    }
    principal->addWidget(BarraStatus);

    // The search panel, hidden until "&Pesquisa": the two keys and the two
    // buttons above, the grid below, over the whole window.
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    auto* painel = new QVBoxLayout(Panel2);
    painel->setContentsMargins(4, 4, 4, 4);
    auto* chaves = new QHBoxLayout;
    painel->addLayout(chaves);
    ECFPesq = novaCaixa(Panel2, "ECFPesq", 4);
    DtUltRedPesq = novaCaixa(Panel2, "DtUltRedPesq", 10, kMascaraData);
    // Room for one digit more than the box accepts, plus 16 pixels for the frame and margins.
    ECFPesq->setMaximumWidth(ECFPesq->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    DtUltRedPesq->setMaximumWidth(DtUltRedPesq->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    auto* lEcf = new QLabel(QStringLiteral("ECF"), Panel2);
    auto* lData = new QLabel(QStringLiteral("Data Redução Z"), Panel2);
    lEcf->setBuddy(ECFPesq);
    lData->setBuddy(DtUltRedPesq);
    BtLimpar = novoBotao(Panel2, "BtLimpar", QStringLiteral("&Limpar"));
    BtVoltar = novoBotao(Panel2, "BtVoltar", QStringLiteral("&Voltar"));
    for (QWidget* w : std::initializer_list<QWidget*>{lEcf, ECFPesq, lData, DtUltRedPesq, BtLimpar, BtVoltar})
        chaves->addWidget(w);
    chaves->addStretch();
    GridDados = new QTableView(Panel2);
    GridDados->setObjectName(QStringLiteral("GridDados"));
    GridDados->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDados->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDados->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column count comes from the title list, so a new title widens the model, but
    // preencheGrade must then supply a matching item in the same position.
    m_modeloGrade = new QStandardItemModel(0, static_cast<int>(kColunasGrade.size()), this);
    m_modeloGrade->setHorizontalHeaderLabels(kColunasGrade);
    GridDados->setModel(m_modeloGrade);
    GridDados->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    painel->addWidget(GridDados, 1);
    // The grid is hidden apart from its panel, so showing Panel2 is not enough: BtPesqClick shows
    // both and BtVoltarClick hides both.
    GridDados->hide();
    Panel2->hide();

    // Typing: digits only in the numbers; payment totals recompute the net sale.
    connect(ECF, &QLineEdit::textChanged, this, [this] { somenteDigitos(ECF); });
    connect(NumUltRed, &QLineEdit::textChanged, this, [this] { somenteDigitos(NumUltRed); });
    connect(ECFPesq, &QLineEdit::textChanged, this, [this] { somenteDigitos(ECFPesq); });
    // A change in one of these amounts rewrites Total Venda Líquida, replacing a figure typed
    // there by hand. TotVendLiq itself is not in the list, so writing the result does not start
    // another round.
    for (TNumEdit* e : {TotalDinheiro, TotalCheque, TotalCartao, TotalChqPre, TotalConvenio, TotalAPrazo,
                        TotalFinanciamento, TotalTicket, TotalTroco, Suprimentos, Sangria})
        connect(e, &QLineEdit::textChanged, this, &TFDadRedZ::CalculaVendaLiquida);

    connect(BtInc, &QPushButton::clicked, this, &TFDadRedZ::BtIncClick);
    connect(BtAlt, &QPushButton::clicked, this, &TFDadRedZ::BtAltClick);
    connect(BtExc, &QPushButton::clicked, this, &TFDadRedZ::BtExcClick);
    connect(BtCons, &QPushButton::clicked, this, &TFDadRedZ::BtConsClick);
    connect(BtLista, &QPushButton::clicked, this, &TFDadRedZ::BtListaClick);
    connect(BtPesq, &QPushButton::clicked, this, &TFDadRedZ::BtPesqClick);
    connect(BtOk, &QPushButton::clicked, this, &TFDadRedZ::BtOkClick);
    connect(BtCancelar, &QPushButton::clicked, this, &TFDadRedZ::BtCancelarClick);
    connect(BtSair, &QPushButton::clicked, this, &TFDadRedZ::BtSairClick);
    connect(BtLimpar, &QPushButton::clicked, this, &TFDadRedZ::btLimparClick);
    connect(BtVoltar, &QPushButton::clicked, this, &TFDadRedZ::BtVoltarClick);
}

// The 17 amount fields as one list, for the steps that treat them alike: clearing, enabling,
// disabling and the test for an empty form. An amount missing here would keep its old value from
// one record to the next.
std::vector<TNumEdit*> TFDadRedZ::valores() const {
    return {GrdTotal,      Cancelamentos, TotVendLiq,    Descontos,   Sangria,     Acrescimos,
            Suprimentos,   AcrescimoFinanc, TotalDinheiro, TotalCartao, TotalConvenio, TotalCheque,
            TotalChqPre,   TotalAPrazo,   TotalTicket,   TotalFinanciamento, TotalTroco};
}

// painel is used as an array index unchecked and must be 0 or 1.
QString TFDadRedZ::textoPainel(int painel) const { return m_paineis[painel]->text(); }

void TFDadRedZ::status(const QString& texto) { m_paineis[0]->setText(texto); }

// ---- Window events ---------------------------------------------------------------------

void TFDadRedZ::showEvent(QShowEvent* evento) {
    RegistraRotina(windowTitle());
    QWidget::showEvent(evento);
    // Placing waits for the first show, when the form already sits in its MDI sub-window. Later
    // shows keep the position the user chose and the operation in progress.
    if (!m_ativada) {
        m_ativada = true;
        posiciona();
        FormActivate();
    }
}

// Centred over the main window's client area, below its tool bar.
void TFDadRedZ::posiciona() {
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    // Outside an MDI area there is nothing to centre over, so the window stays where it is.
    if (!area) return;
    QWidget* principal = area->window();
    const QWidget* barra = principal->findChild<QWidget*>(QStringLiteral("ToolBar1"));
    const QWidget* painel = principal->findChild<QWidget*>(QStringLiteral("Panel1"));
    const int barraL = barra ? barra->width() : 0, barraA = barra ? barra->height() : 0;
    const int painelA = painel ? painel->height() : 0;
    const QSize cliente = area->viewport()->size();
    // The bar's width drops out except for rounding. With a client area 1000 wide, a bar of 100
    // and a window of 500, the result is 450 - 200 = 250.
    const int esquerda = (cliente.width() - barraL) / 2 - (sub->width() - barraL) / 2;
    // The window is also raised by half the height of the bar and panel together. With a client
    // height of 600, a bar of 40, a panel of 20 and a window of 400, the result is 280 - 180 - 30
    // = 70.
    const int topo = (cliente.height() - barraA) / 2 - (sub->height() - barraA) / 2 - (barraA + painelA) / 2;
    // A window larger than the area would give a negative position and lose its title bar, so both
    // values stop at 0.
    sub->move(qMax(0, esquerda), qMax(0, topo));
}

void TFDadRedZ::FormActivate() {
    // Resets the operation, the search boxes and the buttons, but neither the record fields nor
    // BtOk and BtCancelar. That is enough at opening, when the fields were just cleared and those
    // two buttons start disabled; voltaAoRepouso does the fuller reset after an operation.
    Opcao.clear();
    ECFPesq->clear();
    DtUltRedPesq->clear();
    Panel2->hide();
    DesabilitaCampos();
    HabilitaBotoes(true);
    BtAlt->setEnabled(false);
    BtExc->setEnabled(false);
    EmPesquisa = false;
    BtInc->setFocus();
}

void TFDadRedZ::fecha() {
    // Inside an MDI area the sub-window is what has to close, so that the frame goes together with
    // the form.
    QWidget* alvo = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    alvo->close();
}

// Idle: no operation, fields cleared and disabled, the main buttons but
// alteration and deletion enabled.
void TFDadRedZ::voltaAoRepouso() {
    // Does not touch EmPesquisa, ConsultaParaAlterar or the search panel; callers that leave a
    // search or a deletion reset those themselves.
    Opcao.clear();
    LimpaCampos();
    DesabilitaCampos();
    HabilitaBotoes(true);
    BtAlt->setEnabled(false);
    BtExc->setEnabled(false);
    BtOk->setEnabled(false);
    BtCancelar->setEnabled(false);
    status(QString());
    BtInc->setFocus();
}

bool TFDadRedZ::eventFilter(QObject* objeto, QEvent* evento) {
    // UltimaTecla holds a key only while it is down. The release is noted and still passed on to
    // the control.
    if (evento->type() == QEvent::KeyRelease) {
        UltimaTecla = 0;
        return false;
    }
    // Leaving the number by mouse or Tab does not run NumUltRedExit, so the zero padding is done
    // here. After Enter that method has already padded it, hence the two key tests.
    if (evento->type() == QEvent::FocusOut && objeto == NumUltRed && UltimaTecla != Qt::Key_Return &&
        UltimaTecla != Qt::Key_Enter && !embranco(NumUltRed->text())) {
        NumUltRed->setText(ZeroEsquerda(NumUltRed->text(), 4));
        return false;
    }
    if (evento->type() != QEvent::KeyPress) return false;
    auto* tecla = static_cast<QKeyEvent*>(evento);
    UltimaTecla = tecla->key();
    // Stays false if trataTecla throws, so after the warning the key still goes on to the control.
    bool tratada = false;
    protegido([&] { tratada = trataTecla(objeto, tecla->key()); });
    return tratada;
}

bool TFDadRedZ::trataTecla(QObject* objeto, int tecla) {
    // The key may arrive at the table, at its viewport or at a parent it was passed up to, so the
    // focus is tested as well.
    const bool naGrade = objeto == GridDados || objeto == GridDados->viewport() || GridDados->hasFocus();
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter on a found row opens it for consultation. EmPesquisa must still be true when
        // BtConsClick runs, as that is what makes it load the grid's row; PreparaOperacao clears
        // it afterwards.
        if (EmPesquisa && naGrade) {
            Panel2->hide();
            ECFPesq->clear();
            DtUltRedPesq->clear();
            BtConsClick();
            return true;
        }
        // Enter presses the button under the focus. On a disabled button the key is swallowed and
        // nothing else happens.
        if (auto* botao = qobject_cast<QPushButton*>(objeto)) {
            if (botao->isEnabled()) botao->click();
            return true;
        }
        bool segue = true;
        // The exit checks answer true when the focus may go on to the next control, and false when
        // they refused the value or placed the focus themselves. They run on Enter, not on Tab or
        // a mouse click.
        if (objeto == ECF || objeto == ECFPesq) segue = ECFExit(static_cast<QLineEdit*>(objeto));
        else if (objeto == DtUltRed) segue = DtUltRedExit();
        else if (objeto == NumUltRed) segue = NumUltRedExit();
        else if (objeto == DtUltRedPesq) segue = DtUltRedPesqExit();
        else if (objeto == TotalTroco) {
            // TotalTroco is the last amount, so Enter there goes straight to the confirmation.
            BtOk->setFocus();
            return true;
        }
        // Moves on only if the control that got the key still has the focus; otherwise a focus
        // already moved elsewhere would be pushed one control too far.
        if (segue && objeto == QApplication::focusWidget()) focusNextChild();
        return true;
    }
    case Qt::Key_Escape:
        // With the record fields empty, Esc closes the window even if an operation has been
        // started; with something in them, the first Esc just cancels, without asking.
        if (TelaVazia()) {
            fecha();
            return true;
        }
        if (QStringList{"I", "A", "E", "C", "P"}.contains(Opcao)) {
            Opcao.clear();
            EmPesquisa = false;
            voltaAoRepouso();
        }
        return true;
    case Qt::Key_Up:
        // In the grid the Up arrow is left to the table, which uses it to change rows.
        if (naGrade) return false;
        focusPreviousChild();
        return true;
    case Qt::Key_F2:
    case Qt::Key_F3:
    case Qt::Key_F4:
    case Qt::Key_F5:
    case Qt::Key_F6:
    case Qt::Key_F8: {
        // The function keys act through the buttons, so an operation blocked by HabilitaBotoes is
        // blocked on the keyboard too. F8 is the case left for the last branch.
        QPushButton* botao = tecla == Qt::Key_F2   ? BtInc
                             : tecla == Qt::Key_F3 ? BtAlt
                             : tecla == Qt::Key_F4 ? BtExc
                             : tecla == Qt::Key_F5 ? BtCons
                             : tecla == Qt::Key_F6 ? BtLista
                                                   : BtPesq;
        if (botao->isEnabled()) botao->click();
        return true;
    }
    default:
        return false;
    }
}

// ---- Fields ----------------------------------------------------------------------------

void TFDadRedZ::LimpaCampos() {
    ECF->clear();
    DtUltRed->clear();
    NumUltRed->clear();
    for (TNumEdit* e : valores()) e->setValue(0);
    // Written again at the end because zeroing the payment amounts recomputes this field after
    // valores() has already passed it.
    TotVendLiq->setValue(0);
}

void TFDadRedZ::DesabilitaCampos() {
    for (QWidget* w : {static_cast<QWidget*>(ECF), static_cast<QWidget*>(DtUltRed), static_cast<QWidget*>(NumUltRed)})
        w->setEnabled(false);
    for (TNumEdit* e : valores()) e->setEnabled(false);
}

// Unlocks the key fields as well as the amounts. A caller that needs ECF and date locked must
// disable them after this call, as the alteration paths do.
void TFDadRedZ::HabilitaCampos() {
    for (QWidget* w : {static_cast<QWidget*>(ECF), static_cast<QWidget*>(DtUltRed), static_cast<QWidget*>(NumUltRed)})
        w->setEnabled(true);
    for (TNumEdit* e : valores()) e->setEnabled(true);
}

void TFDadRedZ::HabilitaBotoes(bool sim) {
    for (QPushButton* b : {BtInc, BtAlt, BtExc, BtCons, BtLista, BtPesq}) b->setEnabled(sim);
}

bool TFDadRedZ::TelaVazia() const {
    if (!embranco(ECF->text()) || !dataEmBranco(DtUltRed) || !embranco(NumUltRed->text())) return false;
    // TotalFinanciamento is not tested itself, but it is a term of Total Venda Líquida: 50 typed
    // there normally makes TotVendLiq 50, and the form no longer counts as empty.
    for (TNumEdit* e : valores())
        if (e != TotalFinanciamento && e->Value() != 0) return false;
    return true;
}

// Loads a row. Total Venda Líquida is written last, so the row's stored value
// is shown, not the one recomputed while the other amounts are written.
void TFDadRedZ::CarregaCampos(const TDadosReducaoZ& d) {
    ECF->setText(d.Pdv);
    DtUltRed->setText(d.DtUltRed.toString(QStringLiteral("dd/MM/yyyy")));
    NumUltRed->setText(d.NumUltRed);
    GrdTotal->setValue(d.GradTotal);
    Cancelamentos->setValue(d.Cancelamento);
    Descontos->setValue(d.Descontos);
    Sangria->setValue(d.Sangria);
    Acrescimos->setValue(d.Acrescimos);
    Suprimentos->setValue(d.Suprimento);
    AcrescimoFinanc->setValue(d.AcresFinan);
    TotalDinheiro->setValue(d.TotalDinheiro);
    TotalCartao->setValue(d.TotalCartao);
    TotalConvenio->setValue(d.TotalConvenio);
    TotalCheque->setValue(d.TotalCheque);
    TotalChqPre->setValue(d.TotalChqPre);
    TotalAPrazo->setValue(d.TotalAPrazo);
    TotalTicket->setValue(d.TotalTicket);
    TotalFinanciamento->setValue(d.TotalFinanciamento);
    TotalTroco->setValue(d.TotalTroco);
    TotVendLiq->setValue(d.TotVendLiq);
}

// Collects the record as it stands on screen, with no checks of its own; BtOkClick makes them
// first. Disabled fields are read like the others, which is how a locked ECF and date still
// identify the row. The branch is not part of the record, as m_dao received it at construction.
TDadosReducaoZ TFDadRedZ::dadosDaTela() const {
    TDadosReducaoZ d;
    d.Pdv = ECF->text();
    d.DtUltRed = dataDe(DtUltRed);
    d.NumUltRed = NumUltRed->text();
    d.GradTotal = GrdTotal->Value();
    d.Cancelamento = Cancelamentos->Value();
    d.TotVendLiq = TotVendLiq->Value();
    d.Descontos = Descontos->Value();
    d.Sangria = Sangria->Value();
    d.Acrescimos = Acrescimos->Value();
    d.Suprimento = Suprimentos->Value();
    d.AcresFinan = AcrescimoFinanc->Value();
    d.TotalDinheiro = TotalDinheiro->Value();
    d.TotalCartao = TotalCartao->Value();
    d.TotalConvenio = TotalConvenio->Value();
    d.TotalCheque = TotalCheque->Value();
    d.TotalChqPre = TotalChqPre->Value();
    d.TotalAPrazo = TotalAPrazo->Value();
    d.TotalTicket = TotalTicket->Value();
    d.TotalFinanciamento = TotalFinanciamento->Value();
    d.TotalTroco = TotalTroco->Value();
    return d;
}

// Gives an invalid QDate for a blank, incomplete or impossible date; it raises nothing, so callers
// check the box beforehand.
QDate TFDadRedZ::dataDe(const QLineEdit* edit) const {
    return QDate::fromString(TextoCaixaData(edit).trimmed(), QStringLiteral("dd/MM/yyyy"));
}

// Adds up the payment forms and takes off the change and Suprimentos. Cash 500, change 20, card
// 300 and Suprimentos 100 give 500 - 20 + 300 - 100 = 680. Sangria is not a term, and the result
// can be negative, which BtOkClick refuses.
void TFDadRedZ::CalculaVendaLiquida() {
    TotVendLiq->setValue(TotalDinheiro->Value() - TotalTroco->Value() + TotalCheque->Value() + TotalCartao->Value() +
                         TotalChqPre->Value() + TotalConvenio->Value() + TotalAPrazo->Value() + TotalTicket->Value() +
                         TotalFinanciamento->Value() - Suprimentos->Value());
}

// Prefills a new record from the day's totals for the ECF and date typed. Each payment written
// here recomputes the net sale through textChanged, so it needs no line of its own. Grande Total,
// Sangria, Suprimentos and Acréscimos Financ. are not filled and remain for the user.
void TFDadRedZ::TotaisDoDia() {
    const TTotaisDiaECF t = m_dao.TotaisDoDia(ECF->text(), dataDe(DtUltRed));
    TotalDinheiro->setValue(t.TotalDinheiro);
    TotalTroco->setValue(t.TotalTroco);
    TotalCartao->setValue(t.TotalCartao);
    TotalConvenio->setValue(t.TotalConvenio);
    TotalTicket->setValue(t.TotalTicket);
    TotalCheque->setValue(t.TotalCheque);
    TotalChqPre->setValue(t.TotalChqPre);
    TotalAPrazo->setValue(t.TotalAPrazo);
    TotalFinanciamento->setValue(t.TotalFinanciamento);
    Descontos->setValue(t.Descontos);
    Acrescimos->setValue(t.Acrescimos);
    Cancelamentos->setValue(t.Cancelamentos);
}

// Runs the query, leaves the rows in m_ecfGeral and answers whether there are any. A date text
// without digits passes a null date to the query. Callers use m_ecfGeral.front() or the grid only
// after a true answer.
bool TFDadRedZ::FMontaSqlECFGeral(const QString& ecf, const QString& dataTexto) {
    QDate dia;
    if (!SomenteNumeros(dataTexto).isEmpty()) {
        dia = QDate::fromString(dataTexto.trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!dia.isValid()) {
            // A date such as 31/02 ends here without a query. The old rows are dropped so that
            // nobody takes them for the answer.
            m_ecfGeral.clear();
            return false;
        }
    }
    m_ecfGeral = m_dao.Consulta(ecf, dia);
    return !m_ecfGeral.empty();
}

// ---- Exit checks -----------------------------------------------------------------------

bool TFDadRedZ::ECFExit(QLineEdit* campo) {
    // In a search the ECF is optional: a blank one passes, and a typed one is padded so that it
    // has the same form as the ECF codes padded on entry.
    if (Opcao == QLatin1String("P")) {
        if (!embranco(ECFPesq->text())) ECFPesq->setText(ZeroEsquerda(ECFPesq->text(), 4));
        return true;
    }
    if (campo != ECF) return true;
    // A blank ECF is refused only while the field is open for typing; a disabled one belongs to a
    // record already chosen or to an idle form.
    if (ECF->isEnabled() && embranco(ECF->text())) {
        TMessageUtil::Alerta(QStringLiteral("Código do Emissor de Cupom Fiscal não pode ficar em branco!"), ECF);
        ECF->setFocus();
        UltimaTecla = 0;
        return false;
    }
    ECF->setText(ZeroEsquerda(ECF->text(), 4));
    return true;
}

bool TFDadRedZ::NumUltRedExit() {
    if (NumUltRed->isEnabled() && embranco(NumUltRed->text())) {
        TMessageUtil::Alerta(QStringLiteral("Número da última Redução Z não pode ficar em Branco!"), NumUltRed);
        NumUltRed->setFocus();
        // Forgets the refused Enter. The message box may have taken the key release that normally
        // does this, and with Enter still noted eventFilter would skip the padding when the field
        // is next left by mouse.
        UltimaTecla = 0;
        return false;
    }
    NumUltRed->setText(ZeroEsquerda(NumUltRed->text(), 4));
    return true;
}

bool TFDadRedZ::DtUltRedExit() {
    if (dataEmBranco(DtUltRed)) {
        TMessageUtil::Alerta(QStringLiteral("Data da última Redução Z não pode ficar em branco!"), DtUltRed);
        DtUltRed->clear();
        TMessageUtil::focaControle(DtUltRed);
        return false;
    }
    if (!ValidaData(DtUltRed, QStringLiteral("Data da Redução"), false)) {
        DtUltRed->clear();
        TMessageUtil::focaControle(DtUltRed);
        return false;
    }
    const bool inclusao = Opcao == QLatin1String("I");
    // The lookup by ECF and date comes before the other fields are opened, so a wrong key is
    // noticed before the amounts are typed.
    const bool existe = FMontaSqlECFGeral(ECF->text(), TextoCaixaData(DtUltRed));
    // One test covers both errors: an inclusion must find no row, and the other operations must
    // find one. Inclusion with a row gives true == true and reports a duplicate; alteration
    // without one gives false == false and reports that nothing was found.
    if (existe == inclusao) {
        TMessageUtil::Alerta(inclusao ? QStringLiteral("Dados da Redução já cadastrado!")
                                      : QStringLiteral("Não foi localizado dados da Redução Z neste ECF e data!"),
                             ECF);
        LimpaCampos();
        ECF->setFocus();
        return false;
    }
    // A row was found, so front() exists. For an inclusion the list is empty and must not be read.
    if (!inclusao) CarregaCampos(m_ecfGeral.front());
    else if (ColunaCancelado) TotaisDoDia();

    // The record is shown locked and the focus goes to BtOk, where BtOkClick asks for confirmation
    // and deletes.
    if (Opcao == QLatin1String("E")) {
        DesabilitaCampos();
        BtOk->setEnabled(true);
        BtOk->setFocus();
    } else if (Opcao == QLatin1String("C")) {
        DesabilitaCampos();
        BtOk->setEnabled(false);
        // The record on screen can now be altered or deleted directly, without typing its key
        // again.
        BtAlt->setEnabled(true);
        BtExc->setEnabled(true);
        BtCancelar->setEnabled(true);
        BtCancelar->setFocus();
    } else if (inclusao || Opcao == QLatin1String("A")) {
        // HabilitaCampos opens everything, so the ECF and date are locked again after it: they
        // were just checked against the table, and changing them now would go round that check.
        HabilitaCampos();
        BtOk->setEnabled(true);
        BtCancelar->setEnabled(true);
        ECF->setEnabled(false);
        DtUltRed->setEnabled(false);
        NumUltRed->setFocus();
    }
    return false;  // the focus has been placed
}

bool TFDadRedZ::DtUltRedPesqExit() {
    // A blank date is allowed here. An invalid one is cleared and the search goes on without it,
    // by the ECF alone.
    if (!dataEmBranco(DtUltRedPesq) && !ValidaData(DtUltRedPesq, QStringLiteral("Data da Redução"), false)) {
        DtUltRedPesq->clear();
        GridDados->setFocus();
    }
    // With nothing found the grid is emptied and both keys are cleared, so the user starts again
    // from the ECF.
    if (!FMontaSqlECFGeral(ECFPesq->text(), TextoCaixaData(DtUltRedPesq))) {
        limpaGrade();
        TMessageUtil::Alerta(QStringLiteral("Não foi localizado dados da Redução neste ECF e data!"), ECFPesq);
        ECFPesq->clear();
        DtUltRedPesq->clear();
        ECFPesq->setFocus();
        return false;
    }
    preencheGrade();
    // The rows found: the first one is ready for Enter to consult it.
    GridDados->setCurrentIndex(m_modeloGrade->index(0, 0));
    GridDados->setFocus(Qt::OtherFocusReason);
    return false;  // the focus has been placed
}

// removeRows keeps the column titles, which clear() on the model would remove.
void TFDadRedZ::limpaGrade() { m_modeloGrade->removeRows(0, m_modeloGrade->rowCount()); }

// Writes one grid row for each entry of m_ecfGeral, in the same order. BtConsClick uses the grid's
// row number as an index into that list, so sorting or filtering the grid alone would open the
// wrong record.
void TFDadRedZ::preencheGrade() {
    limpaGrade();
    for (const TDadosReducaoZ& d : m_ecfGeral) {
        QList<QStandardItem*> linha;
        linha << new QStandardItem(m_codEmpresa) << new QStandardItem(d.Pdv)
              << new QStandardItem(d.DtUltRed.toString(QStringLiteral("dd/MM/yyyy"))) << new QStandardItem(d.NumUltRed);
        // These 17 amounts follow the 4 texts above and must keep the order of kColunasGrade,
        // which has 21 titles. A value out of place would appear under another title with no
        // error.
        for (double v : {d.GradTotal, d.Cancelamento, d.TotVendLiq, d.Descontos, d.Sangria, d.Acrescimos, d.Suprimento,
                         d.AcresFinan, d.TotalDinheiro, d.TotalCartao, d.TotalConvenio, d.TotalCheque, d.TotalChqPre,
                         d.TotalAPrazo, d.TotalTicket, d.TotalFinanciamento, d.TotalTroco}) {
            auto* item = new QStandardItem(TNumEdit::TextoDoValor(v, 2, true));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            linha << item;
        }
        // The model owns the items from here on and deletes them when the rows are removed.
        m_modeloGrade->appendRow(linha);
    }
    if (!m_ecfGeral.empty()) GridDados->selectRow(0);
}

// ---- Operations ------------------------------------------------------------------------

void TFDadRedZ::BtIncClick() {
    Opcao = QStringLiteral("I");
    LimpaCampos();
    PreparaOperacao();
}

void TFDadRedZ::BtAltClick() {
    Opcao = QStringLiteral("A");
    // The alteration can query the database inside PreparaOperacao, so an error there has to be
    // caught.
    protegido([this] { PreparaOperacao(); });
}

void TFDadRedZ::BtExcClick() {
    Opcao = QStringLiteral("E");
    PreparaOperacao();
}

void TFDadRedZ::BtConsClick() {
    if (EmPesquisa) {
        // With no current cell the first row is taken.
        const int linha = GridDados->currentIndex().isValid() ? GridDados->currentIndex().row() : 0;
        // The bounds test covers an empty list, as after &Limpar; nothing is loaded then and the
        // fields keep their content.
        if (linha >= 0 && linha < static_cast<int>(m_ecfGeral.size())) CarregaCampos(m_ecfGeral[linha]);
    }
    Opcao = QStringLiteral("C");
    // Tells a following BtAltClick that the record comes from a consultation, so it goes straight
    // to editing instead of asking for the key.
    ConsultaParaAlterar = true;
    PreparaOperacao();
}

// Puts buttons and fields in the state that Opcao calls for, so Opcao must be set before the call.
// Inclusion, consultation and a direct alteration stop at the ECF field and go on in DtUltRedExit;
// deletion is carried out here, on the record on screen.
void TFDadRedZ::PreparaOperacao() {
    ECF->setEnabled(true);
    DtUltRed->setEnabled(true);
    if (Opcao == QLatin1String("I")) {
        BtOk->setEnabled(true);
        BtCancelar->setEnabled(true);
        // The six main buttons stay blocked while the operation runs, so a second one cannot start
        // over it. BtSair is not one of them and is enabled separately.
        HabilitaBotoes(false);
        BtSair->setEnabled(true);
        status(QStringLiteral("Inclusão"));
        LimpaCampos();
        HabilitaCampos();
        ECF->setFocus();
    } else if (Opcao == QLatin1String("A")) {
        status(QStringLiteral("Alteração"));
        // After a consultation the record is already loaded: the amounts open and the key is
        // locked. Otherwise the form is cleared and only the key opens, and DtUltRedExit loads the
        // record once it is typed.
        if (ConsultaParaAlterar) {
            HabilitaCampos();
            BtOk->setEnabled(true);
            BtCancelar->setEnabled(true);
            ECF->setEnabled(false);
            DtUltRed->setEnabled(false);
            BtAlt->setEnabled(false);
            NumUltRed->setFocus();
            // Reads the row again so that m_ecfGeral holds the record being changed. The fields
            // are not reloaded from it.
            FMontaSqlECFGeral(ECF->text(), TextoCaixaData(DtUltRed));
        } else {
            LimpaCampos();
            DesabilitaCampos();
            HabilitaBotoes(false);
            BtOk->setEnabled(false);
            BtCancelar->setEnabled(true);
            BtSair->setEnabled(true);
            ECF->setEnabled(true);
            DtUltRed->setEnabled(true);
            ECF->setFocus();
        }
        // The flag serves a single alteration; the next one needs its own consultation or the key
        // typed.
        ConsultaParaAlterar = false;
    } else if (Opcao == QLatin1String("E")) {
        status(QStringLiteral("Exclusão"));
        // A refusal returns at once with the record still displayed and nothing deleted.
        if (!TMessageUtil::ConfirmacaoPadraoNao(QStringLiteral("Deseja realmente excluir esta Redução Z?"))) return;
        if (!exclui(ECF->text(), dataDe(DtUltRed))) return;  // the record stays on screen
        voltaAoRepouso();
        ConsultaParaAlterar = false;
    } else if (Opcao == QLatin1String("C")) {
        BtOk->setEnabled(false);
        BtCancelar->setEnabled(true);
        HabilitaBotoes(false);
        BtSair->setEnabled(true);
        status(QStringLiteral("Consulta"));
        DesabilitaCampos();
        // DesabilitaCampos has just locked the key fields together with the rest, so these two are
        // opened after it.
        ECF->setEnabled(true);
        DtUltRed->setEnabled(true);
        ECF->setFocus();
        // Coming from the search, BtConsClick has already loaded the chosen row. The typing of the
        // key is skipped, and the form goes to the state DtUltRedExit leaves after a successful
        // consultation. Clearing EmPesquisa first stops a later consultation from reading the
        // grid.
        if (EmPesquisa) {
            EmPesquisa = false;
            ConsultaParaAlterar = true;
            DesabilitaCampos();
            BtOk->setEnabled(false);
            BtCancelar->setEnabled(true);
            BtAlt->setEnabled(true);
            BtExc->setEnabled(true);
            BtCancelar->setFocus();
        }
    }
}

// Shows a failure itself and answers false, so that callers clear the screen only after the row
// was really deleted.
bool TFDadRedZ::exclui(const QString& pdv, const QDate& dia) {
    try {
        m_dao.Exclui(pdv, dia);
        return true;
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Erro ao excluir os dados\nMotivo: ") + mensagemDe(e));
        return false;
    }
}

// "I" inserts and any other operation updates; BtOkClick calls it for "I" and "A" only. A failure
// is shown here and answered with false.
bool TFDadRedZ::grava() {
    try {
        if (Opcao == QLatin1String("I")) m_dao.Insere(dadosDaTela());
        else m_dao.Altera(dadosDaTela());
        return true;
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Erro ao gravar os dados\nMotivo: ") + mensagemDe(e));
        return false;
    }
}

void TFDadRedZ::BtOkClick() {
    protegido([this] {
        // Refusing the question does not return: the checks below run and, if they pass, the form
        // goes idle with nothing written, because the write step is limited to "I" and "A".
        if (Opcao == QLatin1String("E")) {
            if (TMessageUtil::Confirmacao(QStringLiteral("Confirma exclusão desta Redução Z?"))) {
                // Looks the row up again just before deleting, since it may have gone from the
                // table while it was on screen.
                if (!FMontaSqlECFGeral(ECF->text(), TextoCaixaData(DtUltRed))) {
                    TMessageUtil::Alerta(QStringLiteral("Redução Z não excluída, não foi localizada!"));
                    return;
                }
                if (exclui(ECF->text(), dataDe(DtUltRed))) voltaAoRepouso();
                return;
            }
        }
        if (embranco(ECF->text())) {
            TMessageUtil::Alerta(QStringLiteral("Favor preencher o campo ECF!"), ECF);
            ECF->setFocus();
            return;
        }
        if (dataEmBranco(DtUltRed)) {
            TMessageUtil::Alerta(QStringLiteral("Favor preencher o campo Data Redução Z!"), DtUltRed);
            TMessageUtil::focaControle(DtUltRed);
            return;
        }
        // The field's state is remembered and put back whatever the result, so an alteration keeps
        // its key locked after the check.
        const bool dataHabilitada = DtUltRed->isEnabled();
        DtUltRed->setEnabled(true);  // checked even when the key is locked
        const bool dataValida = ValidaData(DtUltRed, QStringLiteral("Data da Redução"), false);
        DtUltRed->setEnabled(dataHabilitada);
        if (!dataValida) {
            DtUltRed->clear();
            TMessageUtil::focaControle(DtUltRed);
            return;
        }
        if (embranco(NumUltRed->text())) {
            TMessageUtil::Alerta(QStringLiteral("Favor preencher o campo Nº Redução Z!"), NumUltRed);
            NumUltRed->setFocus();
            return;
        }
        // Stops at the first negative amount and puts the focus on it. The computed net sale is
        // checked too: cash 50 with change 80 gives -30 and blocks the write until the amounts are
        // corrected.
        for (TNumEdit* e : {TotalDinheiro, TotalCartao, TotalConvenio, TotalTicket, GrdTotal, Cancelamentos, Sangria,
                            Acrescimos, TotalTroco, TotalCheque, TotalChqPre, TotalAPrazo, TotalFinanciamento,
                            TotVendLiq, Descontos, Suprimentos, AcrescimoFinanc}) {
            if (e->Value() < 0) {
                TMessageUtil::Alerta(QStringLiteral("Campo ") + e->toolTip() + QStringLiteral(" está com o valor negativo!"), e);
                e->setFocus();
                return;
            }
        }
        if (Opcao == QLatin1String("I") || Opcao == QLatin1String("A")) {
            // The fields and Opcao stay as they are after a failed write, so the user can correct
            // the data and press OK again.
            if (!grava()) return;  // the operation goes on with what was typed
            if (Opcao == QLatin1String("A")) DesabilitaCampos();
            ECF->setEnabled(true);
            DtUltRed->setEnabled(true);
        }
        voltaAoRepouso();
    });
}

void TFDadRedZ::BtCancelarClick() {
    // Asks before dropping an inclusion or alteration, except when the focus is on BtOk; other
    // operations have nothing typed to lose and end at once.
    if ((Opcao == QLatin1String("I") || Opcao == QLatin1String("A")) && !BtOk->hasFocus()) {
        if (!TMessageUtil::ConfirmacaoPadraoNao(QStringLiteral("Deseja realmente abortar esta operação?"))) {
            // In an alteration with its key locked the ECF cannot take the focus, so it is left
            // where it is.
            if (ECF->isEnabled() && ECF->isVisible()) ECF->setFocus();
            return;
        }
    }
    voltaAoRepouso();
}

void TFDadRedZ::BtSairClick() {
    // A consultation also asks here, unlike in BtCancelarClick. Idle and the remaining operations
    // close without a question.
    if (Opcao == QLatin1String("I") || Opcao == QLatin1String("A") || Opcao == QLatin1String("C")) {
        if (!TMessageUtil::ConfirmacaoPadraoNao(QStringLiteral("Deseja realmente abortar esta operação e sair?"))) return;
    }
    fecha();
}

// ---- Search ----------------------------------------------------------------------------

void TFDadRedZ::BtPesqClick() {
    protegido([this] {
        // Asked with neither ECF nor date, just to learn whether there is anything to search. With
        // no rows the panel does not open.
        if (!FMontaSqlECFGeral(QString(), QString())) {
            TMessageUtil::Alerta(QStringLiteral("Não Existe Redução Z cadastrada!"));
            LimpaCampos();
            return;
        }
        // Both marks are needed: Opcao "P" makes the ECF optional in ECFExit, and EmPesquisa makes
        // Enter on the grid open the chosen row.
        EmPesquisa = true;
        status(QStringLiteral("Pesquisa"));
        Opcao = QStringLiteral("P");
        ECFPesq->clear();
        DtUltRedPesq->clear();
        // The panel is in no layout, so it is sized to the form at each opening and raised above
        // the fields it covers.
        Panel2->setGeometry(rect());
        Panel2->show();
        Panel2->raise();
        GridDados->show();
        // The rows of the test query are dropped, so the grid starts empty and fills after Enter
        // on the search date.
        m_ecfGeral.clear();
        limpaGrade();
        HabilitaBotoes(false);
        ECFPesq->setFocus();
    });
}

void TFDadRedZ::btLimparClick() {
    DtUltRedPesq->clear();
    ECFPesq->clear();
    // The list and the grid are emptied together, because the row numbers of one are used as
    // indexes into the other.
    m_ecfGeral.clear();
    limpaGrade();
    ECFPesq->setFocus();
}

void TFDadRedZ::BtVoltarClick() {
    // Leaves the search without choosing a row. m_ecfGeral keeps its content, but with EmPesquisa
    // false BtConsClick does not read it.
    Panel2->hide();
    GridDados->hide();
    limpaGrade();
    EmPesquisa = false;
    voltaAoRepouso();
}

// ---- Listing ---------------------------------------------------------------------------

void TFDadRedZ::BtListaClick() {
    status(QStringLiteral("Listar"));
    TTelaImp& tela = TelaImp();
    // The form's object name identifies this listing to the print window, and ImprimeRelatorio
    // passes the same name to ConfiguraImpressao.
    tela.OpcaoMenu = objectName();
    tela.exec();
    // The choice made in the print window comes back through the global EscolhaImpressao: "C"
    // prints nothing, and "V" turns on the preview in ImprimeRelatorio.
    if (EscolhaImpressao.get() != QLatin1String("C")) {
        protegido([this] { ImprimeRelatorio(); });
        status(QString());
    }
    show();
}

void TFDadRedZ::ImprimeRelatorio() {
    TPrintFast p;
    p.Preview = EscolhaImpressao.get() == QLatin1String("V");
    p.PageHeader = true;
    p.HeaderData.Title1 = QStringLiteral("RELATÓRIO DADOS GERAIS DA REDUÇÃO Z");
    p.HeaderData.Left2 = NomeEmpresaRelatorio.get();
    p.HeaderData.Left3 = TituloJanelaPrincipal.get();
    p.HeaderData.ColHeader1 = QStringLiteral(
        "ECF,000;DT.ULT.RED.,006;NºULT.RED.,018;GRANDE TOTAL,033;TOT.VENDA LIQ.,048;CANCELAMENTOS,066;"
        "DESCONTOS,087;SANGRIA,106;SUPRIMENTO,120;ACRESCIMOS,135;ACRESC.FINAN.,147");
    // The full line: the last amount starts at column 146 and takes 14, which ends at 160. The
    // dashed lines use the same length.
    p.PageWidth = 160;
    if (!ConfiguraImpressao(p, objectName(), m_cnVeltrax)) return;  // said why
    // A reprint replaces the whole run, so neither the query nor the totals below are executed.
    if (p.ReprintMode) {
        p.Reprint();
        return;
    }
    const std::vector<TDadosReducaoZ> linhas = m_dao.Consulta();
    // Formats an amount and aligns it to the right within largura, so that the decimals line up
    // from row to row. fim closes the printed line.
    auto valor = [&](double v, int coluna, int largura, const QString& mascara, bool fim) {
        p.PrintText({}, AlinhaDireita(FormataNumeroMascara(mascara, v), largura), coluna, fim);
    };
    double gt = 0, vl = 0, can = 0, desc = 0, san = 0, sup = 0, acr = 0, acf = 0;
    // Prints eight amounts on the current line and closes it with the last. Each column starts one
    // position after the previous one ends: 29 + 16 = 45, and the next begins at 46. Within this
    // method the name hides the member valores().
    auto valores = [&](double a, double b, double c, double d, double e, double f, double g, double h) {
        valor(a, 29, 16, kMascaraValor, false);
        valor(b, 46, 16, kMascaraValor, false);
        valor(c, 63, 16, kMascaraValor, false);
        valor(d, 80, 16, kMascaraValor, false);
        valor(e, 97, 16, kMascaraValor, false);
        valor(f, 114, 16, kMascaraValor, false);
        valor(g, 131, 14, kMascaraValorCurto, false);
        valor(h, 146, 14, kMascaraValorCurto, true);
    };
    for (const TDadosReducaoZ& d : linhas) {
        p.PrintText({}, AlinhaDireita(d.Pdv, 4), 0, false);
        p.PrintText({}, AlinhaDireita(d.DtUltRed.toString(QStringLiteral("dd/MM/yyyy")), 10), 6, false);
        p.PrintText({}, AlinhaDireita(d.NumUltRed, 4), 20, false);
        // The order is that of the report's titles, with the net sale before the cancellations,
        // and not that of the grid. The totals call below must use the same order.
        valores(d.GradTotal, d.TotVendLiq, d.Cancelamento, d.Descontos, d.Sangria, d.Suprimento, d.Acrescimos,
                d.AcresFinan);
        // The totals add the stored values and not the formatted texts, so a figure too wide for
        // its column does not affect them.
        gt += d.GradTotal;
        vl += d.TotVendLiq;
        can += d.Cancelamento;
        desc += d.Descontos;
        san += d.Sangria;
        sup += d.Suprimento;
        acr += d.Acrescimos;
        acf += d.AcresFinan;
    }
    p.PrintText({}, Replica(QStringLiteral("-"), 160), 0, true);
    // The label ends before column 29, so the totals fit on the same line, under the amounts they
    // add up.
    p.PrintText({}, QStringLiteral("TOTAIS ............:"), 0, false);
    valores(gt, vl, can, desc, san, sup, acr, acf);
    p.PrintText({}, Replica(QStringLiteral("-"), 160), 0, true);
    p.NewPage();
    p.EndDoc();
}
