/*
 * Collects the period, the contact data and the options of a Sintegra generation, checks them,
 * runs the generator and remembers the options in an ini file. Check boxes and radio groups are
 * registered in m_caixas and m_grupos under their object names, which serve both to look them up
 * and as their ini keys. The constructor creates the controls, connects the rules between them and
 * then reads the saved options, so that restoring a choice also shows or hides what depends on it.
 * BtGerarClick drives a run: ValidaCampos, GeraArquivo, GravaOpcoes and then, unless the file
 * could not be created, the closing of the window.
 */
#include "sintegra/ui/fgerasintegra.h"

#include "data/conexoesmenu.h"
#include "base/datas.h"
#include "widgets/areamdi.h"
#include "widgets/caixasdata.h"
#include "base/erro.h"
#include "base/globais.h"
#include "base/funcoes.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"
#include "data/sessao.h"
#include "data/cadusua.h"
#include "platform/inifile.h"
#include "platform/pastaprograma.h"
#include "sintegra/core/geradorsintegra.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The ini section that GravaOpcoes writes and LeOpcoes reads; changing it makes the window open
// with its defaults, as the saved values are no longer found.
const QString kSecao = QStringLiteral("FGeraSintegra");

const QString kDicaConverter = QStringLiteral(
    "Se este checkbox estiver marcado, os registros do Sintegra referentes aos\r"
    "itens das notas fiscais de saída serão gravados com a quantidade e preço na\r"
    "unidade padrão, ao invés da unidade utilizada na venda. Isto é feito porque\r"
    "a fiscalização pode desejar comparar a diferença entre as entradas com as saídas,\r"
    "o que pode gerar valores espúrios se toda a movimentação de um dado produto não\r"
    "estiver na mesma unidade.\r"
    "Caso prefira que seja utilizado o valor da unidade de saída ao invés da\r"
    "unidade padrão, basta desmarcar esta opção, mas tenha em mente que, neste caso,\r"
    "os valores de entradas podem não bater com as saídas,\r"
    "devido a diferenças de unidades.");

// A masked date box is never an empty string, because its slashes remain in the text. Counting
// digits makes a box that holds just the mask empty too.
bool vazia(const QString& data) { return SomenteNumeros(data).isEmpty(); }
// Asks whether the control itself was hidden, not whether it can be seen now: isVisible() would be
// false for all controls until the window is shown, and the rules already run while the
// constructor restores the options.
bool visivel(const QWidget* w) { return !w->isHidden(); }
QString digitos(const QLineEdit* e) { return SomenteNumeros(e->text()); }

// An empty mascara leaves a plain text box, as for Contato and Numero, whose length is then
// limited by tamanho.
QLineEdit* novaCaixaTexto(QWidget* pai, const char* nome, const QString& mascara, int tamanho) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (!mascara.isEmpty()) PreparaCaixaMascarada(e, mascara);
    e->setMaxLength(tamanho);
    return e;
}

}  // namespace

// Takes both connections from the main menu and passes on no branch code; the constructor below
// does the real work.
TFGeraSintegra::TFGeraSintegra(QWidget* parent)
    : TFGeraSintegra(TMenuPrinConexoes::CnVeltrax(), TMenuPrinConexoes::CnVeltraxLocal(), QString(), parent) {}

// The order of the steps in the body matters: ligaRegras looks the controls up by name and
// dereferences them, so criaControles comes first, and LeOpcoes relies on the rules being
// connected already.
TFGeraSintegra::TFGeraSintegra(const QSqlDatabase& cnVeltrax, const QSqlDatabase& cnVeltraxLocal,
                               const QString& codEmpresa, QWidget* parent)
    : QWidget(parent),
      Ganchos(GanchosPadrao()),
      m_cnVeltrax(cnVeltrax),
      m_cnVeltraxLocal(cnVeltraxLocal),
      m_codEmpresa(codEmpresa) {
    setObjectName(QStringLiteral("FGeraSintegra"));
    setWindowTitle(QStringLiteral("Gerador Sintegra"));
    TAreaMdi::marcaBordaFixa(this);  // a single border: minimise, no maximise
    criaControles();
    ligaRegras();
    LeOpcoes();
    // Overrides what LeOpcoes has just restored: this option starts unmarked in each new window,
    // whatever was saved. LimpaCampos resets it as well.
    caixa("cbProdDesativado")->setChecked(false);
    // Until here FDMSintegra is null, and GeraDecretoMG() dereferences it. The rule in ligaRegras
    // for the three decree boxes therefore tests the pointer before it asks.
    FDMSintegra = std::make_unique<TDMSintegra>(m_cnVeltrax, m_cnVeltraxLocal, m_codEmpresa);
    // With the decree setting on, the three boxes are mandatory, so they are marked even if the
    // ini file had them unmarked.
    if (GeraDecretoMG()) {
        for (const char* n : {"reg88EAN", "reg88DV", "reg88STETSTITNF"}) caixa(QLatin1String(n))->setChecked(true);
    }
    // Held in a function member, so the file choice can be replaced without changing ValidaCampos.
    // An empty result means that the user cancelled.
    m_escolheArquivo = [this] {
        QString nome = QFileDialog::getSaveFileName(this, QStringLiteral("Gerar o arquivo Sintegra em:"),
                                                    QDir(pastaInicial()).filePath(QStringLiteral("Lerme.TXT")),
                                                    QStringLiteral("Arquivos TXT (*.txt)"));
        // Completes a name typed without an extension: "abril" becomes "abril.txt", while
        // "abril.dat" stays as typed.
        if (!nome.isEmpty() && QFileInfo(nome).suffix().isEmpty()) nome += QStringLiteral(".txt");
        return nome;
    };
    // Inside an MDI area the parent is the frame around this widget, and it is the frame that must
    // close; outside one the widget closes itself.
    m_fechamento = [this] {
        QWidget* alvo = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        alvo->close();
    };
}

// Defined here, where the includes give TDMSintegra in full: a unique_ptr needs the complete type
// to delete its object.
TFGeraSintegra::~TFGeraSintegra() = default;

// One set of hooks for the whole program, built at the first call and returned by reference so
// that a caller can fill it. The constructor initialises Ganchos from it, and the code that uses a
// hook tests first whether it is set.
TGanchosGeraSintegra& TFGeraSintegra::GanchosPadrao() {
    static TGanchosGeraSintegra ganchos;
    return ganchos;
}

// The save dialog starts in the folder "tavrenis" of the program folder (the
// suite's "c:\tavrenis") when there is one, else in the user's home folder.
QString TFGeraSintegra::pastaInicial() const {
    const QString pasta = platform::localizaArquivo(platform::pastaPrograma(), QStringLiteral("tavrenis"));
    // isDir() is false both for a missing path and for a plain file with that name, so either case
    // ends in the home folder.
    return QFileInfo(pasta).isDir() ? pasta : QDir::homePath();
}

QString TFGeraSintegra::ArquivoOpcoes() { return platform::arquivoGravacao(QStringLiteral("Brenomix.ini")); }

// ---- Controls -------------------------------------------------------------------------

QCheckBox* TFGeraSintegra::novaCaixa(QWidget* pai, const char* nome, const QString& texto, bool marcado,
                                     const QString& dica) {
    // The object name must be unique among the boxes, since caixa() returns the first match. The
    // state given in marcado is also the default that LeOpcoes keeps when the ini file has no
    // value for the box.
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    c->setChecked(marcado);
    if (!dica.isEmpty()) c->setToolTip(dica);
    // pai must already have a layout, or this dereferences null; that is why colunaJusta runs on a
    // frame before its first box is created.
    pai->layout()->addWidget(c);
    // Creation order becomes the order in which LeOpcoes restores the boxes, and some rules depend
    // on it; see there before moving a box.
    m_caixas.push_back(c);
    return c;
}

// A radio group with its two choices side by side.
QButtonGroup* TFGeraSintegra::novoGrupo(QWidget* pai, const char* nome, const QString& titulo,
                                        const QStringList& itens, int indice) {
    // The frame and the button group share one object name. The frame is what the rules show and
    // hide, through m_quadrosGrupo; the group holds the choice, through grupo().
    auto* quadro = new QGroupBox(titulo, pai);
    quadro->setObjectName(QLatin1String(nome));
    auto* l = new QHBoxLayout(quadro);
    l->setContentsMargins(6, 2, 6, 2);
    auto* g = new QButtonGroup(quadro);
    g->setObjectName(QLatin1String(nome));
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], quadro);
        // The id is the position in itens, counted from 0. That number is saved in the ini file,
        // tested by the rules and handed to the generator, so reordering the texts would change
        // the meaning of saved choices.
        g->addButton(r, i);
        l->addWidget(r);
    }
    l->addStretch();
    // indice has to be a valid position in itens; for another number button() returns null.
    g->button(indice)->setChecked(true);
    // When the window itself is the parent, the frame is not placed here: criaControles puts it in
    // the right column afterwards.
    if (pai != this && pai->layout()) pai->layout()->addWidget(quadro);
    m_grupos.emplace_back(QLatin1String(nome), g);
    m_quadrosGrupo[QLatin1String(nome)] = quadro;
    return g;
}

namespace {

// A column of check boxes close together, as the suite's forms have them.
QVBoxLayout* colunaJusta(QWidget* quadro) {
    auto* l = new QVBoxLayout(quadro);
    l->setSpacing(1);
    l->setContentsMargins(6, 2, 6, 4);
    return l;
}

}  // namespace

// Some steps depend on earlier ones: DtInventarioSapi lends its width to the other two narrow date
// boxes, a frame needs its layout before its boxes, and the event filter goes in last so that it
// reaches every control.
void TFGeraSintegra::criaControles() {
    // Three columns, each as tall as its controls need: the fields, the 60
    // options and the purpose; what to generate with the inventory choices
    // under it; the 88 registers and the other options. The window keeps the
    // size they need (fixed border), so a choice that shows controls makes
    // it grow instead of squeezing the others. Buttons below; the progress
    // gauge lives in the status bar.
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 0);
    raiz->setSpacing(4);
    auto* colunas = new QHBoxLayout;
    colunas->setSpacing(8);
    raiz->addLayout(colunas);
    QVBoxLayout* coluna[3];
    for (auto*& c : coluna) {
        c = new QVBoxLayout;
        c->setSpacing(4);
        colunas->addLayout(c);
    }
    auto* campos = new QGridLayout;
    campos->setVerticalSpacing(3);
    coluna[0]->addLayout(campos);
    DataIni = novaCaixaTexto(this, "DataIni", QStringLiteral("99/99/9999; "), 10);
    DataFim = novaCaixaTexto(this, "DataFim", QStringLiteral("99/99/9999; "), 10);
    Contato = novaCaixaTexto(this, "Contato", QString(), 30);
    Telefone = novaCaixaTexto(this, "Telefone", QStringLiteral("(99) 9999-9999;_"), 14);
    Fax = novaCaixaTexto(this, "Fax", QStringLiteral("(99) 9999-9999;_"), 14);
    Numero = novaCaixaTexto(this, "Numero", QString(), 5);
    CEP = novaCaixaTexto(this, "CEP", QStringLiteral("99999-999;_"), 9);
    const std::pair<const char*, QLineEdit*> linhas[] = {
        {"Período:", DataIni}, {"à", DataFim}, {"Contato:", Contato}, {"Telefone:", Telefone},
        {"Fax:", Fax}, {"Nº Endereço:", Numero}, {"Cep:", CEP}};
    int lin = 0;
    for (const auto& [rotulo, edit] : linhas) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(edit);
        campos->addWidget(l, lin, 0);
        // The row advances here and not at the label, so both calls use the same row.
        campos->addWidget(edit, lin++, 1);
    }
    // Turns what the user types into capitals. textEdited is not emitted by setText(), so the
    // correction does not call this handler again, and values set by the program stay as they are.
    // The comparison avoids a needless setText(), which would move the cursor to the end.
    for (QLineEdit* e : {Contato, Numero})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper()) e->setText(t.toUpper());
        });

    auto* grupo1 = new QGroupBox(QStringLiteral(" Gerar "), this);
    grupo1->setObjectName(QStringLiteral("GroupBox1"));
    colunaJusta(grupo1);
    coluna[1]->addWidget(grupo1);
    novaCaixa(grupo1, "ckNfSaidC", QStringLiteral("Notas emitidas (Registro 50, 51, 53, 54, 61, 61R, 70, 71, 88EGam)"), true);
    novaCaixa(grupo1, "ckNfEntrC", QStringLiteral("Notas recebidas (Registro 50, 51, 54, 70, 88SP04, 88SP03, 88EGam)"), true);
    novaCaixa(grupo1, "ckECF", QStringLiteral("E.C.F. (Registro 60M, 60A, 60D, 60R, 60I, 60R, 75)"), true);
    novaCaixa(grupo1, "GeraInventario", QStringLiteral("Registro de inventário (Registro 74)"), false);
    novaCaixa(grupo1, "CkSAPI", QStringLiteral("Registros SAPI (Registro 74)"), false);
    // Starts hidden; the CkSAPI rule in ligaRegras shows it.
    novaCaixa(grupo1, "CkSAPIEst", QStringLiteral("Reg. inventário (Registro 88SP02)"), false)->hide();
    novaCaixa(grupo1, "CkGam", QStringLiteral("Registros GAM-57 (Registro 88QGam)"), false);
    DtInventarioSapi = novaCaixaTexto(grupo1, "DtInventarioSapi", QStringLiteral("99/99/9999; "), 10);
    DtInventarioSapi->setToolTip(QStringLiteral("Informe a data do inventário do SAPI"));
    // Measures one digit more than a date has, plus 16 pixels for the frame and margins, so a full
    // date fits in the current font.
    DtInventarioSapi->setMaximumWidth(DtInventarioSapi->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    grupo1->layout()->addWidget(DtInventarioSapi);
    DtInventarioSapi->hide();
    novaCaixa(grupo1, "GeraIntegTron", QStringLiteral("Integração com Tron "), false);
    const QString dicaST = QStringLiteral("Registros de restituição de substituição tributária (Somente MG)");
    novaCaixa(grupo1, "GeraRestituicaoST", QStringLiteral("Restituição de substituição tributária"), false, dicaST);
    novaCaixa(grupo1, "GNRE", QStringLiteral("GNRE (Registro 55)"), false, dicaST);
    novaCaixa(grupo1, "CkSerieUEmBranco", QStringLiteral("Série 'U' lançar em branco"), false);

    Registro60 = new QGroupBox(QStringLiteral(" Registro 60 do E.C.F. "), this);
    Registro60->setObjectName(QStringLiteral("Registro60"));
    colunaJusta(Registro60);
    coluna[0]->addWidget(Registro60);
    novaCaixa(Registro60, "Reg60d", QStringLiteral("60 D"), true);
    novaCaixa(Registro60, "Reg60I", QStringLiteral("60 I"), true);
    novaCaixa(Registro60, "CkAjustaPreco60I", QStringLiteral("Ajustar preços zerados no Registro 60 I"), false);
    novaCaixa(Registro60, "chkRegistro60R", QStringLiteral("60 R"), true);

    // A plain widget instead of a titled frame; it gets a layout so that novaCaixa can add to it.
    // It is created before GroupBox2 but placed below it in the third column.
    auto* opcoes = new QWidget(this);
    colunaJusta(opcoes)->setContentsMargins(0, 0, 0, 0);
    novaCaixa(opcoes, "ckAjustar", QStringLiteral("Ajustar diferenças de centavos"), false);

    auto* grupo2 = new QGroupBox(this);
    grupo2->setObjectName(QStringLiteral("GroupBox2"));
    colunaJusta(grupo2);
    coluna[2]->addWidget(grupo2);
    coluna[2]->addWidget(opcoes);
    novaCaixa(grupo2, "reg88SME", QStringLiteral("Registros 88SME - mês sem movimentos de entradas"), false);
    novaCaixa(grupo2, "reg88SMS", QStringLiteral("Registros 88SMS - mês sem movimentos de saídas"), false);
    novaCaixa(grupo2, "reg88EAN", QStringLiteral("Registros 88EAN - código de barras dos produtos"), false);
    novaCaixa(grupo2, "reg88DV", QStringLiteral("Registros 88DV - entrada de produtos em devolução/troca"), false);
    novaCaixa(grupo2, "reg88STETSTITNF", QStringLiteral("Registros 88STES e 88STITNF"), false,
              QStringLiteral(" Informações referentes a estoque de produtos sujeitos ao regime de ST."));
    novaCaixa(grupo2, "reg88STESMudancaST", QStringLiteral("Mudança na tributação. Data:"), false,
              QStringLiteral("Produtos que tiveram mudança na forma de tributação"));
    dataMudancaST = novaCaixaTexto(grupo2, "dataMudancaST", QStringLiteral("99/99/9999; "), 10);
    dataMudancaST->setMaximumWidth(DtInventarioSapi->maximumWidth());
    grupo2->layout()->addWidget(dataMudancaST);
    // Hidden and disabled until reg88STESMudancaST is marked; ValidaDataMudancaST skips the check
    // while the box is hidden.
    dataMudancaST->hide();
    dataMudancaST->setEnabled(false);

    novaCaixa(opcoes, "CbNotasInutilizadas", QStringLiteral("Considerar notas inutilizadas"), false);
    novaCaixa(opcoes, "ConverterUnidadeNF", QStringLiteral("Converter qtde. NF p/unidade padrão"), true, kDicaConverter);
    novaCaixa(opcoes, "MostraMensagens", QStringLiteral("Mostrar mensagens de advertência"), false);
    novaCaixa(opcoes, "EncargosForaNF", QStringLiteral("Encargos fora NF é substituição tributária paga na Barreira"), false);
    novaCaixa(opcoes, "chkCodBarra", QStringLiteral("Utilizar ref. fabr. p/ código de barras"), false);
    // Hidden until regraInventario finds an inventory option marked. Its value does not go into
    // TOpcoesGeracao: GeraArquivo reads it afterwards to decide on the price printout.
    novaCaixa(opcoes, "cbGravaPrecoInventario",
              QStringLiteral("Gravar o preço utilizado no inventário para ser usado no SPED Fiscal"), false)->hide();
    novaCaixa(opcoes, "cbProdDesativado", QStringLiteral("Considerar produtos desativados no inventário"), false);

    // The purpose under the 60 options; the inventory's price, cost and
    // date under the boxes that ask for an inventory.
    novoGrupo(this, "RGFinalidade", QStringLiteral(" Finalidade "), {QStringLiteral("Normal"), QStringLiteral("Retificação")}, 0);
    coluna[0]->addWidget(m_quadrosGrupo[QStringLiteral("RGFinalidade")]);
    auto* precoCusto = new QHBoxLayout;
    precoCusto->setSpacing(6);
    coluna[1]->addLayout(precoCusto);
    novoGrupo(this, "rgPrecoInventario", QStringLiteral(" Utilizar preço "), {QStringLiteral("Médio"), QStringLiteral("Custo")}, 0);
    // Starts at id 1, "Do Dia", whereas the other groups start at 0. The frame appears when
    // "Custo" is chosen as the price.
    novoGrupo(this, "rgCusto", QStringLiteral(" Custo "), {QStringLiteral("Atual"), QStringLiteral("Do Dia")}, 1);
    precoCusto->addWidget(m_quadrosGrupo[QStringLiteral("rgPrecoInventario")]);
    precoCusto->addWidget(m_quadrosGrupo[QStringLiteral("rgCusto")]);
    precoCusto->addStretch();
    novoGrupo(this, "EstAtualOuEmData", QStringLiteral("Registro de Inventário"),
              {QStringLiteral("Atual"), QStringLiteral("Em uma determinada data")}, 0);
    auto* estoque = new QHBoxLayout;
    estoque->setSpacing(6);
    coluna[1]->addLayout(estoque);
    estoque->addWidget(m_quadrosGrupo[QStringLiteral("EstAtualOuEmData")]);
    // These three frames belong to the inventory and stay hidden until the rules in ligaRegras
    // show them. The loop runs before LeOpcoes, so restored options can still bring them back.
    for (const char* n : {"rgPrecoInventario", "rgCusto", "EstAtualOuEmData"}) m_quadrosGrupo[QLatin1String(n)]->hide();
    LabelDataEst = new QLabel(QStringLiteral("Data estoque:"), this);
    LabelDataEst->setObjectName(QStringLiteral("LabelDataEst"));
    DataEstoque = novaCaixaTexto(this, "DataEstoque", QStringLiteral("99/99/9999; "), 10);
    DataEstoque->setMaximumWidth(DtInventarioSapi->maximumWidth());
    LabelDataEst->setBuddy(DataEstoque);
    estoque->addWidget(LabelDataEst);
    estoque->addWidget(DataEstoque);
    estoque->addStretch();
    for (QWidget* w : {static_cast<QWidget*>(LabelDataEst), static_cast<QWidget*>(DataEstoque)}) {
        w->hide();
        w->setEnabled(false);
    }

    // The stretch takes the spare height at the bottom, which keeps the controls of a shorter
    // column together at the top.
    for (auto* c : coluna) c->addStretch();
    auto* botoes = new QHBoxLayout;
    raiz->addLayout(botoes);
    // Pairs each object name with the address of the member that receives the button. The captions
    // in textos follow the same order, so both arrays must change together.
    const std::pair<const char*, QPushButton**> defBotoes[] = {
        {"BtGerar", &BtGerar}, {"BtLimpar", &BtLimpar}, {"BtSair", &BtSair}, {"BtModNF", &BtModNF}};
    const QString textos[] = {QStringLiteral("&Gerar"), QStringLiteral("&Limpar"), QStringLiteral("&Sair"),
                              QStringLiteral("&Configurar")};
    for (int i = 0; i < 4; ++i) {
        *defBotoes[i].second = new QPushButton(textos[i], this);
        (*defBotoes[i].second)->setObjectName(QLatin1String(defBotoes[i].first));
        botoes->addWidget(*defBotoes[i].second);
    }
    BtModNF->setToolTip(QStringLiteral("  Configurar"));
    connect(BtGerar, &QPushButton::clicked, this, &TFGeraSintegra::BtGerarClick);
    connect(BtLimpar, &QPushButton::clicked, this, &TFGeraSintegra::BtLimparClick);
    connect(BtSair, &QPushButton::clicked, this, &TFGeraSintegra::BtSairClick);
    connect(BtModNF, &QPushButton::clicked, this, &TFGeraSintegra::BtModNFClick);

    auto* barra = new QStatusBar(this);
    barra->setObjectName(QStringLiteral("Barra"));
    barra->setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        m_paineis[i] = new QLabel(barra);
        m_paineis[i]->setMinimumWidth(i == 0 ? 330 : 120);
        if (i == 1) m_paineis[i]->setAlignment(Qt::AlignCenter);
        // Panel 0 takes the free width of the bar, while panel 1 keeps to what its text and
        // minimum need.
        barra->addWidget(m_paineis[i], i == 0 ? 1 : 0);
    }
    // The gauge takes the right of the status bar while a file is written:
    // the window keeps its size.
    Status = new QProgressBar(barra);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setMaximumHeight(m_paineis[0]->sizeHint().height() + 4);
    Status->setMinimumWidth(300);
    Status->hide();
    barra->addPermanentWidget(Status, 1);
    raiz->addWidget(barra);

    // Sends the key events of all controls created so far through eventFilter. A control added
    // after this line would miss the Enter, Up and Esc handling.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The name must match exactly, including case: "ckECF" and "CkSAPI" are both in use. An unknown
// name gives null, which the callers here dereference without a test, so renaming a box means
// changing its look-ups and giving up its saved value.
QCheckBox* TFGeraSintegra::caixa(const QString& nome) const {
    for (QCheckBox* c : m_caixas)
        if (c->objectName() == nome) return c;
    return nullptr;
}

// Returns null for an unknown name, like caixa(), and the callers do not test for it.
QButtonGroup* TFGeraSintegra::grupo(const QString& nome) const {
    for (const auto& [n, g] : m_grupos)
        if (n == nome) return g;
    return nullptr;
}

// painel must be 0 or 1; unlike texto(), this does not check the range.
QString TFGeraSintegra::textoPainel(int painel) const { return m_paineis[painel]->text(); }

// ---- Rules between controls ------------------------------------------------------------

void TFGeraSintegra::ligaRegras() {
    QCheckBox* serieU = caixa("CkSerieUEmBranco");
    // Unmarking the issued notes also clears the series option, so a hidden box cannot take
    // effect. Marking them again shows the option but leaves it unmarked.
    connect(caixa("ckNfSaidC"), &QCheckBox::toggled, this, [serieU](bool m) {
        serieU->setVisible(m);
        if (!m) serieU->setChecked(false);
    });
    connect(caixa("ckECF"), &QCheckBox::toggled, this, [this](bool m) {
        Registro60->setVisible(m);
        // The three boxes follow ckECF in both directions, so marking it again turns on even those
        // the user had turned off. CkAjustaPreco60I is hidden with the frame but keeps its value.
        for (const char* n : {"Reg60d", "Reg60I", "chkRegistro60R"}) caixa(QLatin1String(n))->setChecked(m);
    });
    // The result depends on CkSAPI alone, whichever of the four connected boxes was toggled.
    // Unmarking CkSAPIEst here fires its own rule, which hides the SAPI date and updates the
    // inventory choices.
    auto sapi = [this] {
        QCheckBox* est = caixa("CkSAPIEst");
        est->setVisible(caixa("CkSAPI")->isChecked());
        if (est->isHidden()) est->setChecked(false);
    };
    for (const char* n : {"CkSAPI", "CkGam", "reg88SME", "reg88SMS"}) connect(caixa(QLatin1String(n)), &QCheckBox::toggled, this, sapi);
    connect(caixa("CkSAPIEst"), &QCheckBox::toggled, this, [this](bool m) {
        regraInventario();
        DtInventarioSapi->setVisible(m);
    });
    // Each toggle takes the stock choice back to "Atual". If a date had been chosen, that change
    // runs the group's rule below, which hides the date box and fills in the session's date.
    connect(caixa("GeraInventario"), &QCheckBox::toggled, this, [this] {
        grupo("EstAtualOuEmData")->button(0)->setChecked(true);
        m_quadrosGrupo["EstAtualOuEmData"]->setVisible(caixa("GeraInventario")->isChecked() ||
                                                       caixa("CkSAPIEst")->isChecked());
        regraInventario();
    });
    // AjustaCusto reads the checked id itself, so it does no harm that this signal comes twice for
    // one change, once for the button left and once for the one chosen.
    connect(grupo("rgPrecoInventario"), &QButtonGroup::idToggled, this, [this] { AjustaCusto(); });
    connect(grupo("EstAtualOuEmData"), &QButtonGroup::idToggled, this, [this](int id, bool marcado) {
        // A change of choice signals both buttons. The one being left is ignored, so the rest runs
        // once, with the id of the new choice.
        if (!marcado) return;
        const bool emData = id == 1;
        for (QWidget* w : {static_cast<QWidget*>(LabelDataEst), static_cast<QWidget*>(DataEstoque)}) {
            w->setVisible(emData);
            w->setEnabled(emData);
        }
        // A chosen date has to be typed, so the box is emptied and focused. For the current stock
        // the hidden box gets the session's movement date, and GeraArquivo passes it on as
        // DataEstoque; without a valid movement date it is left empty.
        if (emData) {
            DataEstoque->clear();
            DataEstoque->setFocus();
        } else {
            const QDateTime mov = TSessao::getInstancia().getDataMovimento();
            DataEstoque->setText(mov.isValid() ? mov.date().toString(QStringLiteral("dd/MM/yyyy")) : QString());
        }
    });
    connect(caixa("reg88STESMudancaST"), &QCheckBox::toggled, this, [this](bool m) {
        dataMudancaST->setVisible(m);
        dataMudancaST->setEnabled(m);
        // A date left in the hidden box would still reach the generator, because GeraArquivo reads
        // the text whatever the visibility.
        if (!m) dataMudancaST->clear();
    });
    for (const char* n : {"reg88EAN", "reg88DV", "reg88STETSTITNF"}) {
        QCheckBox* c = caixa(QLatin1String(n));
        connect(c, &QCheckBox::toggled, this, [this, c](bool m) {
            // Lets the change through when the box was marked, when the data module does not exist
            // yet or when the decree setting is off. What remains is a refused unmarking.
            if (m || !FDMSintegra || !GeraDecretoMG()) return;
            TMessageUtil::Informacao(QStringLiteral(
                "Essa opção deve, obrigatoriamente, permanecer marcada, pois nas configurações\r"
                "a opção \"Gerar registros do decreto 47547 MG\" está marcada."));
            // Marking the box again calls this rule once more, now with m true, and it returns at
            // its first test, so there is no loop.
            c->setChecked(true);
        });
    }
}

// The price choice and the option to record the price appear when at least one of the two
// inventory boxes is marked. AjustaCusto comes last because it looks at the visibility of the
// price frame set here.
void TFGeraSintegra::regraInventario() {
    const bool v = caixa("GeraInventario")->isChecked() || caixa("CkSAPIEst")->isChecked();
    m_quadrosGrupo["rgPrecoInventario"]->setVisible(v);
    caixa("cbGravaPrecoInventario")->setVisible(v);
    AjustaCusto();
}

// The cost choice makes sense just for the price "Custo" (id 1) while the price frame is shown. If
// the inventory boxes are unmarked, it disappears with that frame, though its checked id stays.
void TFGeraSintegra::AjustaCusto() {
    m_quadrosGrupo["rgCusto"]->setVisible(visivel(m_quadrosGrupo["rgPrecoInventario"]) &&
                                          grupo("rgPrecoInventario")->checkedId() == 1);
}

bool TFGeraSintegra::GeraDecretoMG() const { return FDMSintegra->GeraDecretoMG(); }

// ---- Keys --------------------------------------------------------------------------------

bool TFGeraSintegra::eventFilter(QObject* objeto, QEvent* evento) {
    // FUltimaTecla holds the key that is down and goes back to 0 when it is released.
    if (evento->type() == QEvent::KeyRelease) FUltimaTecla = 0;
    if (evento->type() != QEvent::KeyPress) return QWidget::eventFilter(objeto, evento);
    auto* tecla = static_cast<QKeyEvent*>(evento);
    FUltimaTecla = tecla->key();
    if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
        // Returning false lets the button receive Enter itself, instead of the focus moving on to
        // the next control.
        if (qobject_cast<QPushButton*>(objeto)) return false;
        // Pairs each text box with the check that Enter runs on leaving it. A new box that needs a
        // check goes here and also in the list in ValidaCampos, which runs them all before a
        // generation.
        const std::pair<QLineEdit*, bool (TFGeraSintegra::*)()> checagens[] = {
            {DataIni, &TFGeraSintegra::ValidaDataInicial}, {DataFim, &TFGeraSintegra::ValidaDataFinal},
            {Contato, &TFGeraSintegra::ValidaContato}, {Telefone, &TFGeraSintegra::ValidaTelefone},
            {Fax, &TFGeraSintegra::ValidaFax}, {Numero, &TFGeraSintegra::ValidaNumero}, {CEP, &TFGeraSintegra::ValidaCEP},
            {DtInventarioSapi, &TFGeraSintegra::ValidaDataInventarioSapi},
            {DataEstoque, &TFGeraSintegra::ValidaDataEstoque}, {dataMudancaST, &TFGeraSintegra::ValidaDataMudancaST}};
        // A failed check consumes the key, so the focus is not moved on. Up skips these checks, so
        // that the user can go back from a box not yet filled in.
        for (const auto& [edit, checa] : checagens)
            if (objeto == edit && !(this->*checa)()) return true;
        focusNextChild();
        return true;
    }
    if (tecla->key() == Qt::Key_Up) {
        focusPreviousChild();
        return true;
    }
    if (tecla->key() == Qt::Key_Escape) {
        // With nothing in the dates and the contact, Esc closes the window; otherwise it clears
        // the boxes. A filled window thus takes two presses: the first empties these three, the
        // second finds them empty and closes.
        if (vazia(DataIni->text()) && vazia(DataFim->text()) && Contato->text().isEmpty()) {
            BtSairClick();
            return true;
        }
        LimpaCampos();
        DataIni->setFocus();
        return true;
    }
    return QWidget::eventFilter(objeto, evento);
}

// ---- Field checks ----------------------------------------------------------------------------

bool TFGeraSintegra::ValidaDataInicial() {
    if (vazia(DataIni->text())) {
        TMessageUtil::Alerta(QStringLiteral("Data inicial não pode ficar em branco!"), DataIni);
        return false;
    }
    if (!ValidaData(DataIni, QStringLiteral("Data Inicial"), false)) return false;
    // Suggests the last day of the start date's month, but just when the end date is empty, so a
    // typed end date is kept. For example, 05/02/2024 suggests 29/02/2024.
    if (vazia(DataFim->text())) {
        QDate ini;
        if (ConverteData(DataIni->text(), &ini))
            DataFim->setText(TDMSintegra::UltimoDiaMes(ini).toString(QStringLiteral("dd/MM/yyyy")));
    }
    return true;
}

bool TFGeraSintegra::ValidaDataFinal() {
    if (vazia(DataFim->text())) {
        TMessageUtil::Alerta(QStringLiteral("Data final não pode ficar em branco!"), DataFim);
        return false;
    }
    if (!ValidaData(DataFim, QStringLiteral("Data Final"), false)) return false;
    QDate ini, fim;
    // The dates are compared when both can be converted. Equal dates pass, so a period of one day
    // is accepted.
    if (ConverteData(DataIni->text(), &ini) && ConverteData(DataFim->text(), &fim) && fim < ini) {
        TMessageUtil::Alerta(QStringLiteral("Data final não pode ser menor do que a data inicial!"), DataFim);
        return false;
    }
    return true;
}

bool TFGeraSintegra::ValidaContato() {
    if (Contato->text().trimmed().isEmpty()) {
        TMessageUtil::Informacao(QStringLiteral("O Campo \"Pessoa de Contato\" não pode ficar em branco!"), Contato);
        return false;
    }
    // Leaving the contact with Enter refills phone, fax, CEP and number from the branch. During
    // ValidaCampos that would overwrite what the user has typed just before it is checked and
    // used, so the flag prevents it; so does the focus on BtGerar.
    if (!m_validandoGerar && !BtGerar->hasFocus()) recarregaContato();
    return true;
}

// Phone, fax and CEP are replaced even when the branch has them empty. The number is optional in
// the result, and without one the typed number stays.
void TFGeraSintegra::recarregaContato() {
    const TGeradorSintegra::TContatoFilial c = TGeradorSintegra::ContatoDaFilial(leFilial());
    Telefone->setText(c.Telefone);
    Fax->setText(c.Fax);
    CEP->setText(c.Cep);
    if (c.Numero) Numero->setText(*c.Numero);
}

namespace {
// Counts digits, so mask characters make no difference. For a phone minimo is 10, two for the area
// and eight for the number: "(31) 3333-4444" passes, while nine digits are reported as incomplete
// and none as blank.
bool validaNumeroCompleto(QLineEdit* e, int minimo, const QString& branco, const QString& incompleto) {
    const QString t = SomenteNumeros(e->text());
    if (t.isEmpty()) {
        TMessageUtil::Informacao(branco, e);
        return false;
    }
    if (t.size() < minimo) {
        TMessageUtil::Informacao(incompleto, e);
        return false;
    }
    return true;
}
}  // namespace

bool TFGeraSintegra::ValidaTelefone() {
    return validaNumeroCompleto(Telefone, 10, QStringLiteral("O telefone não pode ficar em branco!"),
                                QStringLiteral("O número do telefone não está completo!"));
}

bool TFGeraSintegra::ValidaFax() {
    return validaNumeroCompleto(Fax, 10, QStringLiteral("O fax não pode ficar em branco!"),
                                QStringLiteral("O número do fax não está completo!"));
}

bool TFGeraSintegra::ValidaCEP() {
    return validaNumeroCompleto(CEP, 8, QStringLiteral("O CEP não pode ficar em branco!"),
                                QStringLiteral("O CEP não está completo!"));
}

bool TFGeraSintegra::ValidaNumero() {
    if (Numero->text().isEmpty()) {
        TMessageUtil::Informacao(QStringLiteral("O número do endereço está em branco!"), Numero);
        return false;
    }
    // The result of NumeroEndereco is written back, so the user sees the value that GeraArquivo
    // will later take from this box.
    Numero->setText(TGeradorSintegra::NumeroEndereco(Numero->text()));
    return true;
}

namespace {
// An empty date is refused here. What is optional is the check itself, which the callers skip
// while their box is not in use.
bool validaDataOpcional(QLineEdit* e, const QString& branco, const QString& nome) {
    if (vazia(e->text())) {
        TMessageUtil::Alerta(branco, e);
        return false;
    }
    return ValidaData(e, nome, false);
}
}  // namespace

bool TFGeraSintegra::ValidaDataInventarioSapi() {
    if (!visivel(DtInventarioSapi)) return true;
    return validaDataOpcional(DtInventarioSapi, QStringLiteral("Data não pode ficar em branco!"),
                              QStringLiteral("Data do Inventário"));
}

bool TFGeraSintegra::ValidaDataEstoque() {
    // Skipped when the box is hidden and the choice is not "Em uma determinada data". Either of
    // the two signs is enough to require a date.
    if (!visivel(DataEstoque) && grupo("EstAtualOuEmData")->checkedId() != 1) return true;
    return validaDataOpcional(DataEstoque, QStringLiteral("Data não pode ficar em branco!"),
                              QStringLiteral("Data do Estoque"));
}

bool TFGeraSintegra::ValidaDataMudancaST() {
    if (!visivel(dataMudancaST)) return true;
    return validaDataOpcional(dataMudancaST,
                              QStringLiteral("A data da mudança da tributação não pode ficar em branco."),
                              QStringLiteral("Data da mudança da tributação"));
}

// ---- Buttons ----------------------------------------------------------------------------------

void TFGeraSintegra::LimpaCampos() {
    // Clears the seven identification boxes. The options and the three other dates keep their
    // values, except for the one box unmarked below.
    for (QLineEdit* e : {DataIni, DataFim, Contato, Telefone, Fax, Numero, CEP}) e->clear();
    texto(0, QString());
    habilitaBotoes(true);
    caixa("cbProdDesativado")->setChecked(false);
}

void TFGeraSintegra::BtLimparClick() {
    LimpaCampos();
    DataIni->setFocus();
}

// The call is bound to this window, so Qt drops it if the window is destroyed before the event
// loop gets to it.
void TFGeraSintegra::BtSairClick() {
    // Queued: the window never goes away while one of its handlers runs.
    QMetaObject::invokeMethod(this, [this] { if (m_fechamento) m_fechamento(); }, Qt::QueuedConnection);
}

void TFGeraSintegra::showEvent(QShowEvent* evento) {
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them registers the routine when the program shows the window, not at each
    // restore.
    if (!evento->spontaneous()) RegistraRotina(windowTitle());
    QWidget::showEvent(evento);
}

void TFGeraSintegra::closeEvent(QCloseEvent* evento) {
    // While m_gerando is set, BtGerarClick is still on the stack and goes on using this window and
    // its data module, so a close request is refused. The flag must be cleared before the window
    // can close at the end of a run.
    if (m_gerando) evento->ignore();
    else QWidget::closeEvent(evento);
}

void TFGeraSintegra::habilitaBotoes(bool sim) {
    // BtModNF is not among them; during a generation it is blocked because BtGerarClick disables
    // the whole window.
    for (QPushButton* b : {BtGerar, BtLimpar, BtSair}) b->setEnabled(sim);
}

QSqlRecord TFGeraSintegra::leFilial() const { return FDMSintegra->LeFilial(); }

// A null column reads as an empty text, so it fails like one with nothing but spaces. coluna is
// the database name, rotulo the wording shown to the user.
bool TFGeraSintegra::ValidaCampoFilial(const QSqlRecord& f, const QString& coluna, const QString& rotulo) {
    if (!f.value(coluna).toString().trimmed().isEmpty()) return true;
    TMessageUtil::Informacao(QStringLiteral("O campo ") + rotulo + QStringLiteral(" da tabela Filiais, está em branco.") +
                             QStringLiteral("\rPara continuar a operação é necessário informar um(a) ") + rotulo +
                             QStringLiteral(" para empresa ") + f.value(QStringLiteral("NomeEmpresa")).toString() +
                             QStringLiteral(" ."));
    habilitaBotoes(true);
    return false;
}

bool TFGeraSintegra::ValidaCampos() {
    // Tells ValidaContato not to reload the branch's contact data. The guard clears the flag at
    // every return and also when a database error leaves the method as an exception; otherwise the
    // reload would stay off for later edits.
    m_validandoGerar = true;
    const auto fim = qScopeGuard([this] { m_validandoGerar = false; });
    using Checa = bool (TFGeraSintegra::*)();
    // The end date is checked like the start date (after the start date may
    // have filled it).
    for (Checa c : {&TFGeraSintegra::ValidaDataInicial, &TFGeraSintegra::ValidaDataFinal,
                    &TFGeraSintegra::ValidaContato, &TFGeraSintegra::ValidaTelefone, &TFGeraSintegra::ValidaNumero,
                    &TFGeraSintegra::ValidaCEP, &TFGeraSintegra::ValidaFax, &TFGeraSintegra::ValidaDataInventarioSapi,
                    &TFGeraSintegra::ValidaDataEstoque, &TFGeraSintegra::ValidaDataMudancaST})
        if (!(this->*c)()) return false;
    // Read once for the six checks below, which stop at the first blank column, so the user gets
    // one message at a time.
    const QSqlRecord f = leFilial();
    const std::pair<const char*, const char*> colunas[] = {
        {"CGC", "CGC"}, {"InscEst", "Inscrição Estadual"}, {"NomeEmpresa", "Razão Social"},
        {"CodCidade", "Cidade"}, {"Estado", "Estado"}, {"Endereco", "Endereço"}};
    for (const auto& [coluna, rotulo] : colunas)
        if (!ValidaCampoFilial(f, QLatin1String(coluna), QString::fromUtf8(rotulo))) return false;
    if (caixa("ckECF")->isChecked() && !ValidaSerieECF()) return false;
    // The rule in ligaRegras reacts to a box being unmarked; this tests the state itself just
    // before the run, however the boxes came to it.
    if (GeraDecretoMG() && !(caixa("reg88DV")->isChecked() && caixa("reg88EAN")->isChecked() &&
                             caixa("reg88STETSTITNF")->isChecked())) {
        TMessageUtil::Alerta(QStringLiteral(
            "Para a opção \"Gerar registros do decreto 47547 MG\", as opções:\r"
            "- \"Registros 88EAN - código de barras dos produtos\"\r"
            "- \"Registros 88DV - entrada de produtos em devolução/troca\"\r"
            "- \"Registros 88STES e 88STITNF\"\rdevem estar marcadas!"));
        return false;
    }
    // The file is asked for last, so the dialog does not appear until all checks have passed.
    // Cancelling it ends the attempt without a message, and FNomeArquivo keeps its former value.
    const QString nome = m_escolheArquivo ? m_escolheArquivo() : QString();
    if (nome.isEmpty()) return false;
    FNomeArquivo = nome;
    return true;
}

bool TFGeraSintegra::ValidaSerieECF() {
    QDate ini, fim;
    if (!ConverteData(TextoCaixaData(DataIni), &ini) || !ConverteData(TextoCaixaData(DataFim), &fim)) {
        TMessageUtil::Alerta(QStringLiteral("'%1' não é uma data válida.").arg(TextoCaixaData(DataFim)), DataFim);
        return false;
    }
    // Sales in the period from a printer without a serial number block the generation; 0 is the
    // one result that lets it continue.
    if (FDMSintegra->VendasECFSemSerie(ini, fim) == 0) return true;
    TMessageUtil::Alerta(QStringLiteral(
        "Atenção: O número de série da impressora (na tabela PdvFisc) está em branco ou nulo.\r"
        "Não é possível gerar sintegra nestas condições.\r\r"
        "DICA:* Nas configurações do ECF, capture a série da impressora novamente e salve.\r"
        "Caso esta situação persista, entre em contato com o suporte da Kestro informática."));
    return false;
}

void TFGeraSintegra::BtModNFClick() {
    try {
        // Without a hook no settings window opens, but the boxes and the data module are still
        // brought up to date.
        if (Ganchos.ConfiguraSintegra) Ganchos.ConfiguraSintegra(m_cnVeltraxLocal);
        // The boxes follow the setting both ways: with the decree off, even a box the user marked
        // by hand is unmarked. The rule in ligaRegras does not object then, because it asks for
        // the same setting.
        caixa("reg88EAN")->setChecked(GeraDecretoMG());
        for (const char* n : {"reg88DV", "reg88STETSTITNF"})
            caixa(QLatin1String(n))->setChecked(caixa("reg88EAN")->isChecked());
        FDMSintegra->RecarregaParaLiv();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

// The handler stays on the stack during message boxes, the file dialog and the generation, all of
// which may process events. The flag keeps a second click from starting another run in the
// meantime, and closeEvent uses it as well, so every way out has to clear it.
void TFGeraSintegra::BtGerarClick() {
    if (m_gerando) return;
    m_gerando = true;
    bool valido = false;
    try {
        valido = ValidaCampos();
    } catch (const std::exception& e) {   // a database error while checking
        TMessageUtil::Alerta(mensagemDe(e));
        habilitaBotoes(true);
    }
    if (!valido) {
        m_gerando = false;
        return;
    }
    // Nothing in the window may change while the generator runs. The steps after the try block
    // undo this, the disabled buttons and the wait cursor, and they run after a caught error too.
    setEnabled(false);
    habilitaBotoes(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starts as true, so a run that ends in an exception also closes the window after the message.
    // GeraArquivo returns false just for a file that could not be created.
    bool criado = true;
    try {
        criado = GeraArquivo();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Erro ao gerar o Sintegra\rMotivo: ") + mensagemDe(e));
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    habilitaBotoes(true);
    // Must come before BtSairClick below, because closeEvent refuses to close while the flag is
    // set.
    m_gerando = false;
    // The options are remembered even when the generation failed. An error while saving them is
    // shown and does not prevent the closing.
    try {
        GravaOpcoes();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
    // A generation ends with the window closed, except when the file could
    // not be created: nothing was gathered, and the period, contact and
    // phone stay for another folder.
    if (criado) BtSairClick();
}

// Copies the screen into the generator's options, runs it and then does what follows a written
// file. The result tells BtGerarClick whether to close the window, not whether the file was
// written: declining a question also gives true.
bool TFGeraSintegra::GeraArquivo() {
    auto m = [this](const char* n) { return caixa(QLatin1String(n))->isChecked(); };
    TOpcoesGeracao o;
    o.DataInicial = TextoCaixaData(DataIni);
    o.DataFinal = TextoCaixaData(DataFim);
    o.DataEstoque = TextoCaixaData(DataEstoque);
    o.DataInventarioSapi = TextoCaixaData(DtInventarioSapi);
    o.ckECF = m("ckECF");
    o.ckNfSaidC = m("ckNfSaidC");
    o.ckNfEntrC = m("ckNfEntrC");
    o.GeraInventario = m("GeraInventario");
    o.GeraSAPI = m("CkSAPI");
    o.CkSAPIEst = m("CkSAPIEst");
    o.GeraGAM = m("CkGam");
    o.GeraRestituicaoST = m("GeraRestituicaoST");
    o.GNRE = m("GNRE");
    o.AjustaCentavos = m("ckAjustar");
    o.Gera60D = m("Reg60d");
    o.Gera60I = m("Reg60I");
    o.MostraMensagens = m("MostraMensagens");
    // These are button positions: 1 means a given date here, cost for PrecoInventario and the
    // day's cost for TipoCusto. They are passed as checked even while their frames are hidden.
    o.EstAtualOuEmData = grupo("EstAtualOuEmData")->checkedId();
    o.PrecoInventario = grupo("rgPrecoInventario")->checkedId();
    o.TipoCusto = grupo("rgCusto")->checkedId();
    o.reg88SME = m("reg88SME");
    o.reg88SMS = m("reg88SMS");
    o.reg88EAN = m("reg88EAN");
    o.reg88DV = m("reg88DV");
    o.reg88STETSTITNF = m("reg88STETSTITNF");
    o.SerieUEmBranco = m("CkSerieUEmBranco");
    o.ConverterUnidadeNF = m("ConverterUnidadeNF");
    o.UsaRefFabricanteCodBarra = m("chkCodBarra");
    // Comes from the settings and not from a box; ValidaCampos has already made sure that the
    // three boxes agree with it.
    o.GeraDecreto47547 = GeraDecretoMG();
    o.GeraIntegTron = m("GeraIntegTron");
    o.dataMudancaST = TextoCaixaData(dataMudancaST);
    o.ConsideraNotasInutilizadas = m("CbNotasInutilizadas") ? QStringLiteral("S") : QStringLiteral("N");
    o.ConsideraProdDesativado = m("cbProdDesativado") ? QStringLiteral("S") : QStringLiteral("N");
    o.AjustaPreco60I = m("CkAjustaPreco60I");
    o.Gera60R = m("chkRegistro60R");

    TDadosArquivoSintegra d;
    d.Finalidade = grupo("RGFinalidade")->checkedId();
    // Fax and phone go without their mask, so "(31) 3333-4444" becomes "3133334444". Number and
    // contact go as they stand in their boxes.
    d.Fax = digitos(Fax);
    d.Numero = Numero->text();
    d.Contato = Contato->text();
    d.Telefone = digitos(Telefone);

    TGeradorSintegra gerador(*FDMSintegra);
    gerador.ExisteNfceContingencia = Ganchos.ExisteNfceContingencia;
    // The hook is connected when the box is marked and the hook exists. The lambda adds the data
    // module, so the generator has to supply just the file name.
    if (m("GeraIntegTron") && Ganchos.GeraXMLTron)
        gerador.GeraXMLTron = [this](const QString& nome) { Ganchos.GeraXMLTron(*FDMSintegra, nome); };
    // The window passes itself for both of the last parameters: the methods under "Progress" at
    // the end are its side of the run.
    const TResultadoGeracao r = gerador.Gera(o, d, FNomeArquivo, this, this);
    // Kept before the result is tested, so the list of a run that wrote no file is stored too.
    m_divergencias = r.divergencias;
    if (!r.gravado()) {
        // Declining the contingency question needs no message.
        if (!r.motivo.isEmpty()) TMessageUtil::Alerta(r.motivo);
        // False when the run failed and its reason begins with the generator's own text for a
        // creation error. The test compares message texts, so that reason has to keep its prefix.
        return !(r.situacao == TResultadoGeracao::Situacao::Falhou &&
                 r.motivo.startsWith(TGeradorSintegra::MensagemErroCriacao()));
    }
    TMessageUtil::Informacao(QStringLiteral("O arquivo foi criado no seguinte diretório: ") + FNomeArquivo);

    // What follows a written file. A failure here leaves the file good: it
    // is told as such, and the printouts still run.
    if (Ganchos.RegistraGeracao) {
        try {
            // mid(3, 7) takes month and year from the date text: "01/03/2024" gives "03/2024".
            Ganchos.RegistraGeracao(FDMSintegra->CodEmpresa(), o.DataInicial.mid(3, 7),
                                    TSessao::getInstancia().getUsuarioLogado()->Usuario(), FNomeArquivo);
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(QStringLiteral("O arquivo do Sintegra foi gerado, mas não foi possível registrar a "
                                                "geração para o alerta fiscal.\rMotivo: ") +
                                 mensagemDe(e));
        }
    }
    // The file is good whatever happens to the printouts: a printout that
    // fails says so, and the next one runs.
    if (Ganchos.ImprimeDivergencias) {
        try {
            Ganchos.ImprimeDivergencias(*FDMSintegra, m_divergencias, *this);
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(QStringLiteral("Erro ao imprimir as divergências do Sintegra\rMotivo: ") + mensagemDe(e));
        }
    }
    // Needs the hook, the inventory of register 74 and the option to record the price, all three
    // together.
    if (Ganchos.ImprimePrecoInventario && m("GeraInventario") && m("cbGravaPrecoInventario")) {
        try {
            Ganchos.ImprimePrecoInventario(*FDMSintegra, *this);
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(QStringLiteral("Erro ao imprimir os preços do inventário\rMotivo: ") + mensagemDe(e));
        }
    }
    return true;
}

// ---- Remembered options -------------------------------------------------------------------------

void TFGeraSintegra::GravaOpcoes() {
    // Saves each box and group under its object name, plus the SAPI date. The period and the
    // contact data are not saved, so a new window starts without them.
    platform::IniFile ini(ArquivoOpcoes());
    for (QCheckBox* c : m_caixas) ini.writeBool(kSecao, c->objectName(), c->isChecked());
    for (const auto& [nome, g] : m_grupos) ini.writeInteger(kSecao, nome, g->checkedId());
    ini.writeString(kSecao, QStringLiteral("DtInventarioSapi"), TextoCaixaData(DtInventarioSapi));
    ini.updateFile();
}

void TFGeraSintegra::LeOpcoes() {
    const platform::IniFile ini(ArquivoOpcoes());
    // Each change fires the rules connected in ligaRegras, and the order of m_caixas matters:
    // ckECF comes before Reg60d, Reg60I and chkRegistro60R, so its rule sets those three first and
    // their own saved values then win. In the same way CkSAPI is restored before CkSAPIEst, which
    // its rule could otherwise unmark. A missing key keeps the current state.
    for (QCheckBox* c : m_caixas) c->setChecked(ini.readInteger(kSecao, c->objectName(), c->isChecked()) != 0);
    for (const auto& [nome, g] : m_grupos) {
        // GravaOpcoes writes this group with the others, but it is not restored: its date is not
        // saved, so a new window starts with the current stock.
        if (nome == QLatin1String("EstAtualOuEmData")) continue;
        // button() returns null for an id outside the group, such as 5 in a group of two; the
        // default choice then stays.
        QAbstractButton* b = g->button(ini.readInteger(kSecao, nome, g->checkedId()));
        if (b) b->setChecked(true);
    }
    DtInventarioSapi->setText(ini.readString(kSecao, QStringLiteral("DtInventarioSapi"), DtInventarioSapi->text()));
}

// ---- Progress ----------------------------------------------------------------------------------

void TFGeraSintegra::texto(int painel, const QString& t) {
    // Numbers other than 0 and 1 are ignored.
    if (painel >= 0 && painel < 2) m_paineis[painel]->setText(t);
}

void TFGeraSintegra::gauge(int posicao, int maximo) {
    // The maximum has to come first: QProgressBar ignores a value outside its range, so a position
    // beyond the former maximum would be lost. With a maximum of 0 Qt shows a busy bar without a
    // percentage.
    Status->setMaximum(maximo);
    Status->setValue(posicao);
}

void TFGeraSintegra::mostraGauge(bool v) { Status->setVisible(v); }

void TFGeraSintegra::processaEventos() {
    // Lets the window repaint and timers run during the long generation, while key presses and
    // clicks stay in the queue until it is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The program is ending (a signal): the run stops here and its file is
    // not written.
    if (EncerramentoPedido.get()) throw Erro(QStringLiteral("O programa está sendo encerrado."));
}

void TFGeraSintegra::aviso(const QString& mensagem) { TMessageUtil::Alerta(mensagem); }

bool TFGeraSintegra::pergunta(const QString& mensagem) { return TMessageUtil::ConfirmacaoFoco(mensagem); }

void TFGeraSintegra::informacao(const QString& mensagem) { TMessageUtil::Informacao(mensagem); }
