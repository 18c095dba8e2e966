#include "print/ui/pfpreview.h"

#include "base/erro.h"
#include "data/conexoesmenu.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"
#include "print/avisosimpressao.h"
#include "print/printfast.h"
#include "print/relatorp.h"
#include "print/ui/rpfqreport.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressBar>
#include <QSaveFile>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString msgNaoPronta = QStringLiteral("Impressora sendo utilizada ou não pronta.");
const QString msgSemImpressora = QStringLiteral("Nenhuma impressora está configurada neste computador.");

// A printer with no system printer behind it: Qt falls back to writing a
// PDF, and no file was chosen.
bool semImpressora(const QPrinter& impressora) {
    return impressora.outputFormat() == QPrinter::PdfFormat && impressora.outputFileName().trimmed().isEmpty();
}

// The name with the extension of its kind when it has none of them
// ("relatorio" saved as PDF is "relatorio.pdf").
QString comExtensao(const QString& arquivo, const QStringList& extensoes) {
    const QString sufixo = QFileInfo(arquivo).suffix().toLower();
    if (extensoes.contains(sufixo)) return arquivo;
    return arquivo + QLatin1Char('.') + extensoes.front();
}

// A printer that writes a PDF file writes it under a ".pdf" name.
void extensaoDoArquivoPdf(QPrinter& impressora) {
    if (impressora.outputFormat() != QPrinter::PdfFormat || impressora.outputFileName().trimmed().isEmpty()) return;
    impressora.setOutputFileName(comExtensao(impressora.outputFileName(), {QStringLiteral("pdf")}));
}
const QString zoomLargura = QStringLiteral("Largura da página");
const QString zoomPagina = QStringLiteral("Página inteira");
constexpr int tamanhoRelatorioVazio = 5;
constexpr int margemTopo = 10;  // pixels of the view above and left of a page's corner

QToolButton* botao(QWidget* pai, QLayout* layout, const char* nome, const QString& texto, const QString& dica) {
    auto* b = new QToolButton(pai);
    b->setObjectName(QLatin1String(nome));
    b->setText(texto);
    b->setToolTip(dica);
    b->setAutoRaise(true);
    layout->addWidget(b);
    return b;
}

}  // namespace

TPFPreview::TPFPreview(TPrintFast& dono, QWidget* parent)
    : QDialog(parent), m_dono(dono), m_impressora(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("PFPreview"));
    setWindowTitle(QStringLiteral("Visualização de Impressão"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    criaControles();
}

TPFPreview::~TPFPreview() = default;

void TPFPreview::criaControles() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    // The tool panel of both faces.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* lp = new QHBoxLayout(Panel1);
    SpeedButton1 = botao(Panel1, lp, "SpeedButton1", QStringLiteral("Sair"), QStringLiteral("Sair do Preview de Impressão"));
    SpeedButton2 = botao(Panel1, lp, "SpeedButton2", QStringLiteral("Imprimir"), QStringLiteral("Imprime Relatório"));
    SpeedButton3 = botao(Panel1, lp, "SpeedButton3", QStringLiteral("Impressora"), QStringLiteral("Selecionar Impressora"));
    SpeedButton4 = botao(Panel1, lp, "SpeedButton4", QString(), QString());
    SpeedButton4->hide();  // no action of its own
    SpeedButton5 = botao(Panel1, lp, "SpeedButton5", QStringLiteral("Salvar"), QStringLiteral("Salvar em Arquivo TXT"));
    SpeedButton13 = botao(Panel1, lp, "SpeedButton13", QStringLiteral("Localizar"), QStringLiteral("Localizar texto"));
    CheckBox1 = new QCheckBox(QStringLiteral("Im&prime para Windows"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    lp->addWidget(CheckBox1);
    lblCancelamento = new QLabel(QStringLiteral("Aguarde, saindo do relatório..."), Panel1);
    lblCancelamento->setObjectName(QStringLiteral("lblCancelamento"));
    lblCancelamento->hide();
    lp->addWidget(lblCancelamento);
    lp->addStretch();
    raiz->addWidget(Panel1);

    // The page face's tools.
    PanWindows = new QWidget(this);
    PanWindows->setObjectName(QStringLiteral("PanWindows"));
    auto* lw = new QHBoxLayout(PanWindows);
    SpeedButton6 = botao(PanWindows, lw, "SpeedButton6", QStringLiteral("|<"), QStringLiteral("Vai para a primeira página"));
    SpeedButton7 = botao(PanWindows, lw, "SpeedButton7", QStringLiteral("<"), QStringLiteral("Vai para a página anterior"));
    PageE = new QLineEdit(PanWindows);
    PageE->setObjectName(QStringLiteral("PageE"));
    PageE->setMaximumWidth(60);
    lw->addWidget(PageE);
    SpeedButton8 = botao(PanWindows, lw, "SpeedButton8", QStringLiteral(">"), QStringLiteral("Vai para a próxima página"));
    SpeedButton9 = botao(PanWindows, lw, "SpeedButton9", QStringLiteral(">|"), QStringLiteral("Vai para a última página"));
    SpeedButton10 = botao(PanWindows, lw, "SpeedButton10", QStringLiteral("100%"), QStringLiteral("Tamanho natural"));
    SpeedButton11 = botao(PanWindows, lw, "SpeedButton11", QStringLiteral("Página"), QStringLiteral("Página completa"));
    SpeedButton12 = botao(PanWindows, lw, "SpeedButton12", QStringLiteral("Largura"), QStringLiteral("Ajustar à largura da página"));
    Zoom = new QSpinBox(PanWindows);
    Zoom->setObjectName(QStringLiteral("Zoom"));
    Zoom->setRange(1, 800);
    Zoom->setSuffix(QStringLiteral("%"));
    lw->addWidget(Zoom);
    ZoomCB = new QComboBox(PanWindows);
    ZoomCB->setObjectName(QStringLiteral("ZoomCB"));
    ZoomCB->setEditable(true);
    ZoomCB->setInsertPolicy(QComboBox::NoInsert);
    ZoomCB->addItems({QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                      QStringLiteral("150%"), QStringLiteral("200%"), zoomLargura, zoomPagina});
    ZoomCB->setCurrentText(QStringLiteral("100%"));
    lw->addWidget(ZoomCB);
    auto* rotuloFonte = new QLabel(QStringLiteral("Fonte"), PanWindows);
    lw->addWidget(rotuloFonte);
    Fonte = new QSpinBox(PanWindows);
    Fonte->setObjectName(QStringLiteral("Fonte"));
    Fonte->setRange(1, 20);  // the report designer's face: 5 to 30 (showEvent)
    Fonte->setToolTip(QStringLiteral("Tamanho da Fonte"));
    lw->addWidget(Fonte);
    FindB = botao(PanWindows, lw, "FindB", QStringLiteral("Localizar"), QStringLiteral("Localizar texto"));
    PageSettingsB = botao(PanWindows, lw, "PageSettingsB", QStringLiteral("Página..."), QStringLiteral("Configurar página"));
    ThumbB = botao(PanWindows, lw, "ThumbB", QStringLiteral("Miniaturas"), QStringLiteral("Miniaturas das páginas"));
    ThumbB->setCheckable(true);
    FullScreenBtn = botao(PanWindows, lw, "FullScreenBtn", QStringLiteral("Tela cheia"), QStringLiteral("Tela cheia (F11)"));
    PdfB = botao(PanWindows, lw, "PdfB", QStringLiteral("PDF"), QStringLiteral("Exportar para PDF"));
    WordB = botao(PanWindows, lw, "WordB", QStringLiteral("Word"), QStringLiteral("Exportar para Word"));
    ExportB = botao(PanWindows, lw, "ExportB", QStringLiteral("Exportar"), QStringLiteral("Exportar"));
    ExportB->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(ExportB);
    menu->setObjectName(QStringLiteral("ExportPopup"));
    menu->addAction(QStringLiteral("PDF..."), this, [this] { exporta(QStringLiteral("PDF")); });
    menu->addAction(QStringLiteral("Word (RTF)..."), this, [this] { exporta(QStringLiteral("RTF")); });
    menu->addAction(QStringLiteral("Figura BMP..."), this, [this] { exporta(QStringLiteral("BMP")); });
    menu->addAction(QStringLiteral("Figura JPEG..."), this, [this] { exporta(QStringLiteral("JPEG")); });
    menu->addAction(QStringLiteral("Arquivo Texto..."), this, [this] { exporta(QStringLiteral("TXT")); });
    ExportB->setMenu(menu);
    PanStatus = new QLabel(PanWindows);
    PanStatus->setObjectName(QStringLiteral("PanStatus"));
    lw->addWidget(PanStatus);
    lw->addStretch();
    PanWindows->hide();
    raiz->addWidget(PanWindows);

    // The faces.
    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    Miniaturas = new QListWidget(this);
    Miniaturas->setObjectName(QStringLiteral("Miniaturas"));
    Miniaturas->setViewMode(QListView::IconMode);
    Miniaturas->setFlow(QListView::TopToBottom);
    Miniaturas->setIconSize(QSize(90, 128));
    Miniaturas->setMaximumWidth(140);
    Miniaturas->hide();
    corpo->addWidget(Miniaturas);
    RichEdit1 = new QPlainTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setFont(TRPFQReport::FonteMonoespacada(QString(), 10));
    corpo->addWidget(RichEdit1);
    QRPreview1 = new QPrintPreviewWidget(m_impressora.get(), this);
    QRPreview1->setObjectName(QStringLiteral("QRPreview1"));
    QRPreview1->hide();
    corpo->addWidget(QRPreview1);
    raiz->addLayout(corpo, 1);

    // The status bar and gauge of a report that loads.
    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    auto* lc = new QHBoxLayout(CoolBar1);
    StatusBar1 = new QLabel(CoolBar1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    ProgressBar1 = new QProgressBar(CoolBar1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    lc->addWidget(StatusBar1, 1);
    lc->addWidget(ProgressBar1);
    CoolBar1->hide();
    raiz->addWidget(CoolBar1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TPFPreview::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TPFPreview::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TPFPreview::SpeedButton3Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TPFPreview::SpeedButton5Click);
    connect(SpeedButton13, &QToolButton::clicked, this, &TPFPreview::SpeedButton13Click);
    connect(FindB, &QToolButton::clicked, this, &TPFPreview::SpeedButton13Click);
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool marcado) {
        WindowsMode = marcado;
        ApplyMode();
    });
    connect(SpeedButton6, &QToolButton::clicked, this, &TPFPreview::PrimeiraPagina);
    connect(SpeedButton7, &QToolButton::clicked, this, &TPFPreview::PaginaAnterior);
    connect(SpeedButton8, &QToolButton::clicked, this, &TPFPreview::ProximaPagina);
    connect(SpeedButton9, &QToolButton::clicked, this, &TPFPreview::UltimaPagina);
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { DefineZoom(100); });
    connect(SpeedButton11, &QToolButton::clicked, this, &TPFPreview::ZoomPaginaCompleta);
    connect(SpeedButton12, &QToolButton::clicked, this, &TPFPreview::ZoomLarguraPagina);
    connect(Zoom, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_ajustandoZoom) DefineZoom(v);
    });
    connect(ZoomCB, &QComboBox::textActivated, this, &TPFPreview::AplicaZoomTexto);
    connect(Fonte, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_ajustandoZoom) DefineTamanhoFonte(v);
    });
    connect(PageE, &QLineEdit::returnPressed, this, [this] {
        bool ok = false;
        const int pagina = PageE->text().trimmed().toInt(&ok);
        if (ok) IrParaPagina(pagina);
    });
    connect(PageSettingsB, &QToolButton::clicked, this, &TPFPreview::ConfiguraPagina);
    connect(ThumbB, &QToolButton::clicked, this, &TPFPreview::AlternaMiniaturas);
    connect(FullScreenBtn, &QToolButton::clicked, this, &TPFPreview::AlternaTelaCheia);
    connect(PdfB, &QToolButton::clicked, this, [this] { exporta(QStringLiteral("PDF")); });
    connect(WordB, &QToolButton::clicked, this, [this] { exporta(QStringLiteral("RTF")); });
    connect(Miniaturas, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { IrParaPagina(Miniaturas->row(item) + 1); });
    connect(QRPreview1, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* impressora) {
        if (m_pagina) m_pagina->Desenha(*impressora);
    });
    connect(QRPreview1, &QPrintPreviewWidget::previewChanged, this, [this] {
        mostraPagina();
        sincronizaZoom();
    });
    for (QWidget* w : QRPreview1->findChildren<QWidget*>()) w->installEventFilter(this);
    if (QGraphicsView* v = Vista()) {
        // The user scrolls: the place kept through zoom and size is his.
        for (QScrollBar* barra : {v->horizontalScrollBar(), v->verticalScrollBar()})
            connect(barra, &QScrollBar::valueChanged, this, [this] {
                if (!m_posicionando && !m_reajustePendente) m_paginaNoTopo = 0;
            });
    }
}

// ---- The engine's side -----------------------------------------------------------

void TPFPreview::AdicionaLinha(const QString& linha) {
    m_linhas << linha;
    if (m_textoCarregado) RichEdit1->appendPlainText(linha);
}

void TPFPreview::LimpaLinhas() {
    m_linhas.clear();
    RichEdit1->clear();
}

void TPFPreview::SelecionaInicio() {
    QTextCursor c = RichEdit1->textCursor();
    c.movePosition(QTextCursor::Start);
    RichEdit1->setTextCursor(c);
}

void TPFPreview::EscondeTexto() { RichEdit1->hide(); }

void TPFPreview::DefineConfiguracao(const TConfiguracaoPreview& c) {
    SpoolPath = c.SpoolPath;
    WindowsMode = c.WindowsMode;
    RowSpacing = static_cast<short>(c.RowSpacing);
    PageOrientation = c.PageOrientation;
    LinesPerPage = c.LinesPerPage;
    PageWidthChars = c.PageWidthChars;
    QtLinesMotor = c.QtLinesMotor;
    if (c.UsaFastReport) {
        UseFastReport = true;
        Landscape = c.Landscape;
        FontSize = c.FontSize;
        FontName = c.FontName;
        FontStyle = c.FontStyle;
        EmptyReport = c.EmptyReport;
    }
}

void TPFPreview::DefineMaximoProgresso(int maximo) { ProgressBar1->setMaximum(maximo); }

void TPFPreview::HabilitaBotoes() { habilitaCarregamento(true); }

void TPFPreview::habilitaCarregamento(bool habilita) {
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4,
                                                      SpeedButton5, CheckBox1})
        w->setEnabled(habilita);
}

void TPFPreview::MostraModal() {
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// ---- Status ---------------------------------------------------------------------------

void TPFPreview::PZeraStatus() {
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    StatusBar1->clear();
    QCoreApplication::processEvents();
}

void TPFPreview::PAguardaStatus() {
    StatusBar1->setText(QStringLiteral("Aguarde, processando..."));
    QCoreApplication::processEvents();
}

void TPFPreview::PPaginaStatus(int pagina) {
    StatusBar1->setText(QStringLiteral("Carregando página %1 de %2 ...").arg(pagina).arg(ProgressBar1->maximum()));
    ProgressBar1->setValue(pagina);
    QCoreApplication::processEvents();
}

void TPFPreview::PConcluiStatus() {
    ProgressBar1->setMinimum(ProgressBar1->maximum());
    ProgressBar1->setValue(ProgressBar1->maximum());
    StatusBar1->setText(QStringLiteral("Concluído !"));
    m_loadFinished = true;
    CoolBar1->hide();
    if (CheckBox1->isChecked()) preparaPaginas();  // the pages of what loaded
    else RichEdit1->show();
    QCoreApplication::processEvents();
}

QString TPFPreview::TextoStatus() const { return StatusBar1->text(); }

// ---- Showing and closing -------------------------------------------------------------------

void TPFPreview::showEvent(QShowEvent* evento) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(evento);
    if (!m_textoCarregado) {
        RichEdit1->setPlainText(m_linhas.join(QLatin1Char('\n')));
        m_textoCarregado = true;
        SelecionaInicio();
    }
    m_impressora->setPageOrientation(PageOrientation == TPrinterOrientation::poLandscape ? QPageLayout::Landscape
                                                                                        : QPageLayout::Portrait);
    // The status is cleared without running the event queue: the window is
    // not in its own loop yet, and a close that ran now would be lost.
    ProgressBar1->setMinimum(0);
    ProgressBar1->setValue(0);
    StatusBar1->clear();
    CoolBar1->hide();
    if (UseFastReport && FontSize < 1) {
        // The report designer's face takes the size that fits, 5 for an empty report.
        const bool temTexto = !m_linhas.join(QString()).trimmed().isEmpty();
        TRPFQReport medida;
        medida.Linhas = m_linhas;
        medida.LinesPerPage = LinesPerPage;
        medida.PageWidthChars = PageWidthChars;
        medida.Paisagem = Landscape;
        medida.FontName = FontName;
        FontSize = temTexto ? medida.TamanhoEfetivo() : tamanhoRelatorioVazio;
    }
    if (UseFastReport) Fonte->setRange(5, 30);
    if (Loading) {
        habilitaCarregamento(false);
        CoolBar1->show();
        m_loadFinished = false;
        if (QTimer* timer = m_dono.ReprintTimer()) timer->start();
    }
    CheckBox1->setChecked(WindowsMode);
    ApplyMode();
}

void TPFPreview::done(int resultado) {
    if (Loading && !m_loadFinished) {
        TMessageUtil::Informacao(QStringLiteral("Aguarde, carregando relatório..."));
        return;
    }
    if (isVisible()) salvaConfiguracoes();
    if (m_telaCheia) AlternaTelaCheia();
    QDialog::done(resultado);
}

void TPFPreview::salvaConfiguracoes() {
    QSqlDatabase conexao = TMenuPrinConexoes::CnVeltrax();
    if (!conexao.isValid() || !conexao.isOpen()) return;
    // Never a settings row without its whole key.
    const TChaveRelatorP chave{m_dono.Sistema, m_dono.OpcaoMenu, m_dono.ConfigLocal};
    if (!chave.Completa()) return;
    const TFormularioRelatorP formulario{m_dono.Formulario.TamanhoForm, m_dono.Formulario.LinhasCabecalho,
                                         m_dono.Formulario.LinhasRodape, m_dono.Formulario.Porta};
    try {
        if (UseFastReport) {
            SalvaFonteRelatorP(conexao, chave, 1, FontSize, FontStyle, FontName, formulario);
        } else if (m_pagina && CheckBox1->isChecked()) {
            m_dono.TamFonteWin = m_pagina->FontSize;
            m_dono.Zoom = Zoom->value();
            SalvaFonteRelatorP(conexao, chave, m_dono.Zoom, m_dono.TamFonteWin, m_dono.EstiloFonte, m_dono.NomeFonte,
                               formulario);
        }
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Ocorreu um erro ao tentar salvar as configurações de impressão:\r") +
                             mensagemDe(e));
    }
}

// ---- The faces ------------------------------------------------------------------------------

void TPFPreview::ApplyMode() {
    const bool paginas = CheckBox1->isChecked();
    WindowsMode = paginas;
    PanWindows->setVisible(paginas);
    for (QToolButton* b : {SpeedButton5, SpeedButton13}) b->setVisible(!paginas);
    QRPreview1->setVisible(paginas);
    Miniaturas->setVisible(paginas && ThumbB->isChecked());
    RichEdit1->setVisible(!paginas && m_loadFinished);
    if (paginas) {
        PanStatus->setText(QStringLiteral("Aguarde..."));
        preparaPaginas();
        QRPreview1->setFocus();
    } else {
        RichEdit1->setFocus();
    }
}

void TPFPreview::preparaPaginas() {
    if (!m_pagina) m_pagina = std::make_unique<TRPFQReport>();
    TRPFQReport& r = *m_pagina;
    r.Paisagem = UseFastReport ? Landscape : m_dono.Paisagem;
    r.Linhas = m_linhas;
    r.LinesPerPage = LinesPerPage;
    r.PageWidthChars = PageWidthChars;
    r.FontName = UseFastReport ? FontName : m_dono.NomeFonte;
    r.FontStyle = UseFastReport ? FontStyle : m_dono.EstiloFonte;
    if (UseFastReport && FontSize > 0) {
        r.FontSize = FontSize;
    } else if (!UseFastReport && m_dono.TamFonteWin > 0) {
        r.FontSize = m_dono.TamFonteWin;
    } else {
        r.FontSize = 0;
        r.FontSize = r.TamanhoEfetivo();
    }
    m_ajustandoZoom = true;
    Fonte->setValue(r.FontSize);
    m_ajustandoZoom = false;
    atualizaPaginas();
    if (!UseFastReport && m_dono.Zoom != 0)
        DefineZoom(m_dono.Zoom);
    else
        ZoomLarguraPagina();
    mostraTopo(1);
}

void TPFPreview::atualizaPaginas() {
    m_impressora->setPageLayout(m_pagina->Layout());
    m_posicionando = true;
    QRPreview1->updatePreview();
    m_posicionando = false;
    PageCount = m_pagina->PageCount();
    if (Miniaturas->isVisible()) preencheMiniaturas();
}

void TPFPreview::mostraPagina() {
    const int atual = PaginaAtual();
    PageE->setText(QString::number(atual));
    PanStatus->setText(QStringLiteral("%1/%2").arg(atual).arg(PageCount));
}

void TPFPreview::preencheMiniaturas() {
    Miniaturas->clear();
    if (!m_pagina) return;
    for (int i = 0; i < m_pagina->PageCount(); ++i) {
        const QImage imagem = m_pagina->Imagem(i, 24);
        Miniaturas->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(imagem)), QString::number(i + 1)));
    }
}

// ---- Navigation, zoom and font ----------------------------------------------------------------

int TPFPreview::PaginaAtual() const { return QRPreview1->pageCount() > 0 ? QRPreview1->currentPage() : 1; }

void TPFPreview::IrParaPagina(int pagina) {
    if (PageCount < 1) return;
    mostraTopo(qBound(1, pagina, PageCount));
}

QGraphicsView* TPFPreview::Vista() const { return QRPreview1->findChild<QGraphicsView*>(); }

QPointF TPFPreview::cantoDaVista() const {
    QGraphicsView* v = Vista();
    return v ? v->mapToScene(QPoint(0, 0)) : QPointF();
}

void TPFPreview::posicionaEm(const QPointF& cena) {
    QGraphicsView* v = Vista();
    if (!v) return;
    const bool antes = m_posicionando;
    m_posicionando = true;
    const QPoint desvio = v->mapFromScene(cena);
    v->horizontalScrollBar()->setValue(v->horizontalScrollBar()->value() + desvio.x());
    v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + desvio.y());
    m_posicionando = antes;
}

void TPFPreview::mostraTopo(int pagina) {
    QGraphicsView* v = Vista();
    if (v && v->scene() && PageCount > 0) {
        m_posicionando = true;
        QRPreview1->setCurrentPage(pagina);
        m_posicionando = false;
        // The pages lie one under the other: the n-th from the top is page n.
        QList<QGraphicsItem*> paginas = v->scene()->items();
        paginas.removeIf([](const QGraphicsItem* i) { return i->parentItem() != nullptr; });
        std::sort(paginas.begin(), paginas.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
            return a->pos().y() < b->pos().y() || (a->pos().y() == b->pos().y() && a->pos().x() < b->pos().x());
        });
        if (pagina >= 1 && pagina <= paginas.size()) {
            const qreal escala = v->transform().m11() > 0 ? v->transform().m11() : 1.0;
            posicionaEm(paginas[pagina - 1]->pos() - QPointF(margemTopo, margemTopo) / escala);
            m_paginaNoTopo = pagina;
        }
    }
    mostraPagina();
}

void TPFPreview::mantemLugar(const std::function<void()>& muda) {
    const int pagina = m_paginaNoTopo;
    const QPointF canto = cantoDaVista();
    m_posicionando = true;
    muda();
    m_posicionando = false;
    if (pagina > 0)
        mostraTopo(pagina);
    else
        posicionaEm(canto);
}

void TPFPreview::mudaZoom(const std::function<void()>& muda) {
    mantemLugar(muda);
    sincronizaZoom();
}

void TPFPreview::ajustaAoVisor() {
    // The preview's own fit, then that zoom cut to a whole percentage and
    // kept fixed, so that what the spin shows is what is drawn.
    if (m_modoZoom == ModoZoom::Largura)
        QRPreview1->fitToWidth();
    else
        QRPreview1->fitInView();
    const int percentual = qBound(1, static_cast<int>(std::floor(QRPreview1->zoomFactor() * 100 + 1e-6)), 800);
    QRPreview1->setZoomFactor(percentual / 100.0);
}

void TPFPreview::sincronizaZoom() {
    const int percentual = qBound(1, static_cast<int>(std::lround(QRPreview1->zoomFactor() * 100)), 800);
    const QString texto = QStringLiteral("%1%").arg(percentual);
    m_ajustandoZoom = true;
    if (Zoom->value() != percentual) Zoom->setValue(percentual);
    if (ZoomCB->currentText() != texto) ZoomCB->setCurrentText(texto);
    m_ajustandoZoom = false;
}

void TPFPreview::PrimeiraPagina() { IrParaPagina(1); }
void TPFPreview::PaginaAnterior() { IrParaPagina(qMax(1, PaginaAtual() - 1)); }
void TPFPreview::ProximaPagina() { IrParaPagina(qMin(PageCount, PaginaAtual() + 1)); }
void TPFPreview::UltimaPagina() { IrParaPagina(PageCount); }

void TPFPreview::DefineZoom(int percentual) {
    percentual = qBound(Zoom->minimum(), percentual, Zoom->maximum());
    m_modoZoom = ModoZoom::Fixo;
    mudaZoom([&] {
        QRPreview1->setZoomMode(QPrintPreviewWidget::CustomZoom);
        QRPreview1->setZoomFactor(percentual / 100.0);
    });
    m_dono.Zoom = percentual;
}

void TPFPreview::AplicaZoomTexto(const QString& texto) {
    const QString t = texto.trimmed();
    if (t == zoomLargura) {
        ZoomLarguraPagina();
        return;
    }
    if (t == zoomPagina) {
        ZoomPaginaCompleta();
        return;
    }
    QString numero = t;
    numero.remove(QLatin1Char('%'));
    numero.remove(QLatin1Char(' '));
    numero.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valor = numero.toDouble(&ok);
    if (ok && valor > 0) DefineZoom(static_cast<int>(std::lround(valor)));
}

void TPFPreview::ZoomLarguraPagina() {
    m_modoZoom = ModoZoom::Largura;
    mudaZoom([this] { ajustaAoVisor(); });
}

void TPFPreview::ZoomPaginaCompleta() {
    m_modoZoom = ModoZoom::Pagina;
    mudaZoom([this] { ajustaAoVisor(); });
}

void TPFPreview::DefineTamanhoFonte(int tamanho) {
    if (!m_pagina || tamanho < 1 || tamanho == m_pagina->FontSize) return;
    m_pagina->FontSize = tamanho;
    FontSize = tamanho;
    m_ajustandoZoom = true;
    Fonte->setValue(tamanho);
    m_ajustandoZoom = false;
    const int atual = PaginaAtual();
    atualizaPaginas();
    mostraTopo(atual);
}

void TPFPreview::AlternaTelaCheia() {
    m_telaCheia = !m_telaCheia;
    Panel1->setVisible(!m_telaCheia);
    PanWindows->setVisible(!m_telaCheia && CheckBox1->isChecked());
    if (m_telaCheia) {
        showFullScreen();
    } else {
        showNormal();
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void TPFPreview::AlternaMiniaturas() {
    const bool mostra = !Miniaturas->isVisible() && CheckBox1->isChecked();
    ThumbB->setChecked(mostra);
    Miniaturas->setVisible(mostra);
    if (mostra) preencheMiniaturas();
}

void TPFPreview::ConfiguraPagina() {
    if (!m_pagina) return;
    QPageSetupDialog dialogo(m_impressora.get(), this);
    if (dialogo.exec() != QDialog::Accepted) return;
    m_pagina->LayoutProprio = m_impressora->pageLayout();
    const int atual = PaginaAtual();
    atualizaPaginas();
    if (m_modoZoom != ModoZoom::Fixo) mudaZoom([this] { ajustaAoVisor(); });
    mostraTopo(atual);
}

// ---- Buttons ----------------------------------------------------------------------------------

void TPFPreview::SpeedButton1Click() { close(); }

void TPFPreview::SpeedButton2Click() {
    try {
        if (CheckBox1->isChecked()) {
            ImprimePaginas();
            return;
        }
        QString selecionado = RichEdit1->textCursor().selectedText();
        selecionado.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        if (!selecionado.trimmed().isEmpty() &&
            TMessageUtil::Confirmacao(QStringLiteral("Imprimir apenas o Texto Selecionado ?")))
            ImprimeSelecao(selecionado.split(QLatin1Char('\n')));
        else
            ImprimeNaPorta();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void TPFPreview::ImprimeSelecao(const QStringList& linhas) {
    TPrintFast p;
    p.PageHeader = false;
    p.PrinterName = TPrinterName::pfEpson9pinos;
    p.QtLines = QtLinesMotor;
    p.PrinterPort = PortaImpressora;
    p.SetPageFileName(QString());
    if (!p.BeginDoc()) return;
    for (qsizetype i = 0; i < linhas.size(); ++i) p.PrintText({}, linhas[i], 0, i + 1 < linhas.size());
    p.EndDoc();
}

void TPFPreview::ImprimeNaPorta() {
    QFile spool(SpoolPath);
    if (!spool.open(QIODevice::ReadOnly)) {
        TMessageUtil::Alerta(msgNaoPronta + QLatin1Char('\r') + spool.errorString());
        return;
    }
    const QByteArray dados = spool.readAll();
    spool.close();
    // The spool holds the printer's bytes already (code page, control codes,
    // page ends): they go to the port line by line, unchanged.
    QList<QByteArray> linhas = dados.split('\n');
    if (!linhas.isEmpty() && linhas.back().isEmpty()) linhas.removeLast();
    TPrintFast p;
    p.PageHeader = false;
    p.PrinterName = TPrinterName::pfEpson9pinos;
    p.QtLines = QtLinesMotor;
    p.PrinterPort = PortaImpressora;
    p.SetPageFileName(QString());
    if (!p.BeginDoc()) return;
    for (QByteArray linha : linhas) {
        if (linha.endsWith('\r')) linha.chop(1);
        p.PrintText(linha, QString(), 0, true);
    }
    p.EndDoc();
}

bool TPFPreview::ImprimePaginas() {
    if (!m_pagina) preparaPaginas();
    if (semImpressora(*m_impressora)) {
        TMessageUtil::Alerta(msgSemImpressora);
        return false;
    }
    extensaoDoArquivoPdf(*m_impressora);
    if (!m_pagina->Desenha(*m_impressora)) {
        TMessageUtil::Alerta(msgNaoPronta);
        return false;
    }
    if (m_impressora->outputFormat() == QPrinter::PdfFormat)
        TMessageUtil::Informacao(QStringLiteral("O relatório foi gravado no arquivo \"%1\".")
                                     .arg(QDir::toNativeSeparators(m_impressora->outputFileName())));
    return true;
}

void TPFPreview::SpeedButton3Click() {
    QPrintDialog dialogo(m_impressora.get(), this);
    dialogo.setWindowTitle(QStringLiteral("Selecionar Impressora"));
    dialogo.exec();
    extensaoDoArquivoPdf(*m_impressora);
    if (m_pagina && CheckBox1->isChecked()) {
        const int atual = PaginaAtual();
        atualizaPaginas();
        mostraTopo(atual);
    }
}

void TPFPreview::SpeedButton5Click() { exporta(QStringLiteral("TXT")); }

void TPFPreview::SpeedButton13Click() {
    bool ok = false;
    const QString texto =
        QInputDialog::getText(this, QStringLiteral("Localizar"), QStringLiteral("Localizar:"), QLineEdit::Normal,
                              QString(), &ok);
    if (ok && !texto.isEmpty()) Procura(texto);
}

bool TPFPreview::Procura(const QString& texto) {
    bool achou = false;
    if (!CheckBox1->isChecked()) {
        achou = RichEdit1->find(texto);
        if (achou) RichEdit1->ensureCursorVisible();
    } else if (m_pagina) {
        for (int p = PaginaAtual() + 1; p <= m_pagina->PageCount() && !achou; ++p) {
            if (m_pagina->Pagina(p - 1).join(QLatin1Char('\n')).contains(texto, Qt::CaseInsensitive)) {
                IrParaPagina(p);
                achou = true;
            }
        }
    }
    if (!achou) TMessageUtil::Informacao(QStringLiteral("Texto não encontrado!"));
    return achou;
}

// ---- Saving and exports ------------------------------------------------------------------------

bool TPFPreview::RelatorioVazio() const { return EmptyReport || m_linhas.join(QString()).trimmed().isEmpty(); }

bool TPFPreview::SalvaTexto(const QString& nome) {
    const QString arquivo = comExtensao(nome, {QStringLiteral("txt")});
    QByteArray bytes;
    for (const QString& linha : m_linhas) bytes += platform::paraWin1252(linha) + "\r\n";
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        TMessageUtil::Alerta(QStringLiteral("Não foi possível gravar o arquivo %1.\r%2").arg(arquivo, f.errorString()));
        return false;
    }
    return true;
}

bool TPFPreview::ExportaPDF(const QString& arquivo) {
    if (RelatorioVazio()) return false;
    if (!m_pagina) preparaPaginas();
    QString erro;
    if (m_pagina->ExportaPDF(comExtensao(arquivo, {QStringLiteral("pdf")}), &erro)) return true;
    TMessageUtil::Alerta(erro);
    return false;
}

bool TPFPreview::ExportaWord(const QString& arquivo) {
    if (RelatorioVazio()) return false;
    if (!m_pagina) preparaPaginas();
    QString erro;
    if (m_pagina->ExportaRTF(comExtensao(arquivo, {QStringLiteral("rtf")}), &erro)) return true;
    TMessageUtil::Alerta(erro);
    return false;
}

QStringList TPFPreview::ExportaImagens(const QString& arquivo, const char* formato) {
    if (RelatorioVazio()) return {};
    if (!m_pagina) preparaPaginas();
    QString erro;
    const QStringList extensoes = qstrcmp(formato, "JPEG") == 0
                                      ? QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg")}
                                      : QStringList{QString::fromLatin1(formato).toLower()};
    const QStringList arquivos = m_pagina->ExportaImagens(comExtensao(arquivo, extensoes), formato, &erro);
    if (arquivos.isEmpty()) TMessageUtil::Alerta(erro);
    return arquivos;
}

void TPFPreview::exporta(const QString& tipo) {
    if (tipo != QLatin1String("TXT") && RelatorioVazio()) return;
    struct Filtro {
        const char* tipo;
        const char* filtro;
    };
    static const Filtro filtros[] = {
        {"PDF", "Arquivo PDF (*.pdf)"},         {"RTF", "Documento do Word (*.rtf)"},
        {"BMP", "Figura BMP (*.bmp)"},          {"JPEG", "Figura JPEG (*.jpg *.jpeg)"},
        {"TXT", "Documentos de Texto (*.txt)"},
    };
    QString filtro;
    for (const Filtro& f : filtros)
        if (tipo == QLatin1String(f.tipo)) filtro = QString::fromUtf8(f.filtro);
    // The dialog starts in the program folder, or in the home folder when the
    // user cannot write there (an installed program).
    const QString inicio =
        platform::pastaGravavel(platform::pastaPrograma()) ? platform::pastaPrograma() : QDir::homePath();
    const QString arquivo = QFileDialog::getSaveFileName(this, windowTitle(), inicio, filtro);
    if (arquivo.isEmpty()) return;
    if (tipo == QLatin1String("PDF")) ExportaPDF(arquivo);
    else if (tipo == QLatin1String("RTF")) ExportaWord(arquivo);
    else if (tipo == QLatin1String("BMP")) ExportaImagens(arquivo, "BMP");
    else if (tipo == QLatin1String("JPEG")) ExportaImagens(arquivo, "JPEG");
    else SalvaTexto(arquivo);
}

// ---- Keys -----------------------------------------------------------------------------------------

void TPFPreview::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        SpeedButton1Click();
        return;
    }
    if (evento->key() == Qt::Key_F11 && CheckBox1->isChecked()) {
        AlternaTelaCheia();
        return;
    }
    if (evento->key() == Qt::Key_P && (evento->modifiers() & Qt::ControlModifier)) {
        if (SpeedButton2->isEnabled()) SpeedButton2Click();
        return;
    }
    QDialog::keyPressEvent(evento);
}

bool TPFPreview::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonDblClick && m_telaCheia) {
        AlternaTelaCheia();
        return true;
    }
    QGraphicsView* v = Vista();
    if (evento->type() == QEvent::Resize && v && objeto == v->viewport() && m_pagina && !m_reajustePendente) {
        // The corner seen before the view changes size stays in place; a
        // fitted zoom is worked out again for the new size.
        m_reajustePendente = true;
        m_cantoAntesDoReajuste = cantoDaVista();
        QTimer::singleShot(0, this, [this] {
            const int pagina = m_paginaNoTopo;
            m_posicionando = true;
            m_reajustePendente = false;
            if (m_modoZoom != ModoZoom::Fixo) ajustaAoVisor();
            m_posicionando = false;
            if (pagina > 0)
                mostraTopo(pagina);
            else
                posicionaEm(m_cantoAntesDoReajuste);
            sincronizaZoom();
            mostraPagina();
        });
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- Printing without a preview ----------------------------------------------------------------------

void ImprimePaginasWindows(const TPaginasWindows& paginas, QPrinter* impressora) {
    TRPFQReport r;
    r.Paisagem = paginas.Paisagem;
    r.Linhas = paginas.Linhas;
    r.LinesPerPage = paginas.LinhasPorPagina;
    r.PageWidthChars = paginas.LarguraPagina;
    r.FontSize = paginas.TamanhoFonte;
    r.FontName = paginas.NomeFonte;
    r.FontStyle = paginas.EstiloFonte;
    std::unique_ptr<QPrinter> padrao;
    if (!impressora) {
        padrao = std::make_unique<QPrinter>(QPrinter::HighResolution);
        impressora = padrao.get();
    }
    if (semImpressora(*impressora)) throw Erro(msgSemImpressora);
    extensaoDoArquivoPdf(*impressora);
    impressora->setPageLayout(r.Layout());
    impressora->setDocName(QStringLiteral("Relatório"));
    if (!r.Desenha(*impressora)) throw Erro(msgNaoPronta);
}
