/*
 * Builds the dialogs that fill in a user's record: code selections, prices, operation types,
 * replication marks, copying of rights, user search and the identification card. Each dialog
 * creates its controls in the constructor, keeps the choice in a member while it runs, and the
 * caller reads that choice once exec returns. The queries, the conversion between lists and stored
 * text and the drawing of the bar code are done by functions called from here. The grids share
 * small helpers, and their handlers read cells without testing for a missing item, so whoever adds
 * a row must fill each of its columns.
 */
#include "usuarios/ui/dialogosusuarios.h"

#include "base/erro.h"
#include "base/globais.h"
#include "base/textoutf8.h"
#include "data/parametrosbo.h"
#include "usuarios/core/code128.h"
#include "usuarios/core/importacaoacessos.h"
#include "usuarios/ui/pintorcode128.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a button owned by pai and adds it to l. The object name goes through fromLatin1, so nome
// must be plain ASCII, while texto may hold accents and the & of the shortcut key.
QPushButton* botao(QWidget* pai, const char* nome, const char* texto, QLayout* l) {
    auto* b = new QPushButton(P(texto), pai);
    b->setObjectName(QString::fromLatin1(nome));
    l->addWidget(b);
    return b;
}

// Starts with no rows and one column per title. In-place editing is off because double click,
// Enter and Space act on the row in these dialogs and must not open a cell editor.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos) {
    auto* g = new QTableWidget(0, titulos.size(), pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

// The table takes ownership of the new item and deletes the one it replaces, so a cell may be
// filled again without freeing anything. The row must already exist. On a table with sorting on,
// setting an item can move its row, which is why Pesquisar turns sorting off first.
void celula(QTableWidget* g, int linha, int coluna, const QString& texto) {
    g->setItem(linha, coluna, new QTableWidgetItem(texto));
}

// The type is tested before the cast because an event filter receives events of every kind and
// only key events may be read as QKeyEvent. Both Enter keys count: Key_Return is the main one,
// Key_Enter the one on the numeric keypad.
bool teclaDeMarcar(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space;
}

}  // namespace

// ---- Multi-selection ---------------------------------------------------------

TFDlgMultiSelecao::TFDlgMultiSelecao(const QSqlDatabase& conexao, const QString& sql, const QString& titulo,
                                     const QString& selecionados, const QString& tabela, const QString& info,
                                     QWidget* parent)
    : QDialog(parent) {
    // Marcados holds the selection and the grid only mirrors it through pinta. The codes already
    // selected are therefore read before the rows are painted, and a handler that changes Marcados
    // has to call pinta afterwards.
    setObjectName(P("FDlgMultiSelecao"));
    setWindowTitle(titulo);
    auto* l = new QVBoxLayout(this);
    GridDados = grade(this, "GridDados", {P("Selec."), P("Código"), P("Descrição")});
    l->addWidget(GridDados);
    auto* b = new QHBoxLayout;
    l->addLayout(b);
    btnInfo = new QToolButton(this);
    btnInfo->setObjectName(P("btnInfo"));
    btnInfo->setText(P("?"));
    b->addWidget(btnInfo);
    btnMarcaTodos = botao(this, "btnMarcaTodos", "Marcar Todos", b);
    btnDesmarcaTodos = botao(this, "btnDesmarcaTodos", "Desmarcar Todos", b);
    // Marking or clearing everything is offered only for this one table. The name is trimmed and
    // upper-cased first, so " statusprevenda " also shows the two buttons.
    const bool status = tabela.trimmed().toUpper() == QLatin1String("STATUSPREVENDA");
    btnMarcaTodos->setVisible(status);
    btnDesmarcaTodos->setVisible(status);
    auto* ok = botao(this, "btOk", "&Ok", b);
    auto* cancela = botao(this, "btCancela", "&Cancelar", b);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    // The help button appears only when info carries this exact key, in this letter case; with
    // other values the button exists but stays hidden.
    btnInfo->setVisible(info.trimmed() == QLatin1String("InfoTpLancaBanc"));
    connect(btnInfo, &QToolButton::clicked, this, [] {
        TMessageUtil::Informacao(P("Esta seleção de tipos indicará na tela de lançamentos bancários (avulsos), quais tipos de lançamento\r"
                                   "poderão ser utilizados pelo usuário. Caso nenhum tipo de lançamento seja configurado, todos serão permitidos."));
    });
    // Appends only the codes that are not yet in the list, so earlier ones keep their place and
    // none is doubled. With Marcados = {02} and rows 01, 02, 03 the list becomes 02, 01, 03. The
    // code is trimmed because pinta compares trimmed text.
    connect(btnMarcaTodos, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < GridDados->rowCount(); ++i) {
            const QString c = GridDados->item(i, 1)->text().trimmed();
            if (!Marcados.contains(c)) Marcados << c;
        }
        pinta();
    });
    connect(btnDesmarcaTodos, &QPushButton::clicked, this, [this] {
        Marcados.clear();
        pinta();
    });
    connect(GridDados, &QTableWidget::cellDoubleClicked, this, [this] { AlternaLinhaAtual(); });
    GridDados->installEventFilter(this);
    Marcados = CodigosDaSelecao(selecionados);
    int i = 0;
    for (const TItemSelecao& item : ItensSelecao(conexao, sql)) {
        GridDados->insertRow(i);
        celula(GridDados, i, 0, QString());
        celula(GridDados, i, 1, item.Codigo);
        celula(GridDados, i, 2, item.Descricao);
        ++i;
    }
    pinta();
}

// The window title is what gets registered, so the constructor must have set it before the dialog
// is shown, and changing a title changes what is registered. The other dialogs here do the same.
void TFDlgMultiSelecao::showEvent(QShowEvent* e) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(e);
}

// Returning true stops the key at the grid. If Enter went on, QDialog could press its default
// button and close the window instead of marking the row.
bool TFDlgMultiSelecao::eventFilter(QObject* o, QEvent* e) {
    if (o == GridDados && teclaDeMarcar(e)) {
        AlternaLinhaAtual();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// The current row is -1 while no cell is current, for example in an empty grid, and then nothing
// changes.
void TFDlgMultiSelecao::AlternaLinhaAtual() {
    const int r = GridDados->currentRow();
    if (r < 0) return;
    AlternaCodigo(Marcados, GridDados->item(r, 1)->text());
    pinta();
}

// Repaints every row from Marcados, both the tick and the background of the three columns.
// Unmarked rows are reset as well, so the method can be called after any change without knowing
// which row it touched.
void TFDlgMultiSelecao::pinta() {
    for (int i = 0; i < GridDados->rowCount(); ++i) {
        const bool m = Marcados.contains(GridDados->item(i, 1)->text().trimmed());
        GridDados->item(i, 0)->setText(m ? P("✔") : QString());
        for (int c = 0; c < 3; ++c)
            GridDados->item(i, c)->setBackground(m ? palette().toolTipBase() : palette().base());
    }
}

// On cancel the caller gets back the very text it passed in, not a rebuilt one, so cancelling
// cannot alter the stored form. Only Ok converts the marked codes to text.
QString SelecionaCodigos(const QSqlDatabase& conexao, const QString& tabela, const QString& campoCodigo,
                         const QString& campoDescricao, const QString& titulo, const QString& selecionados,
                         const QString& condicao, const QString& info, QWidget* parent) {
    TFDlgMultiSelecao d(conexao, MontaSqlSelecao(tabela, campoCodigo, campoDescricao, condicao), titulo, selecionados,
                        tabela, info, parent);
    if (d.exec() != QDialog::Accepted) return selecionados;
    return TextoDaSelecao(d.Marcados);
}

// ---- Prices --------------------------------------------------------------------

TFSelecaoAvulso::TFSelecaoAvulso(QWidget* parent) : QDialog(parent) {
    setObjectName(P("FSelecaoAvulso"));
    setWindowTitle(P("Seleção de Preços (PDV)"));
    auto* l = new QVBoxLayout(this);
    auto* titulo = new QLabel(P("Preços"), this);
    titulo->setObjectName(P("LblTitulo"));
    l->addWidget(titulo);
    ListItens = new QListWidget(this);
    ListItens->setObjectName(P("ListItens"));
    // The position in this list is the index used by marca and selecao, and by the vectors
    // exchanged with PrecosDaSelecao and SelecaoDePrecos. Adding or reordering an item means
    // changing the two loops of five and those functions together.
    for (const char* t : {"Preço 1", "Preço 2", "Preço 3", "Preço 4", "Preço Custo"}) {
        auto* i = new QListWidgetItem(P(t), ListItens);
        i->setCheckState(Qt::Unchecked);
    }
    l->addWidget(ListItens);
    auto* b = new QHBoxLayout;
    l->addLayout(b);
    auto* marcaTodos = botao(this, "MarcaTodos", "&Marca Todos", b);
    auto* desmarca = botao(this, "DesmarcaTodos", "&Desmarca Todos", b);
    auto* ok = botao(this, "BtOk", "&Ok", b);
    auto* cancela = botao(this, "BtCancel", "&Cancela", b);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(marcaTodos, &QPushButton::clicked, this, [this] { this->marca(P("1234C")); });
    connect(desmarca, &QPushButton::clicked, this, [this] { this->marca(QString()); });
}

void TFSelecaoAvulso::showEvent(QShowEvent* e) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(e);
}

void TFSelecaoAvulso::marca(const QString& selecionados) {
    const auto m = PrecosDaSelecao(selecionados);
    for (int i = 0; i < 5; ++i) ListItens->item(i)->setCheckState(m[i] ? Qt::Checked : Qt::Unchecked);
}

QString TFSelecaoAvulso::selecao() const {
    std::vector<bool> m;
    for (int i = 0; i < 5; ++i) m.push_back(ListItens->item(i)->checkState() == Qt::Checked);
    return SelecaoDePrecos(m);
}

// The received text is passed through the boxes once before the dialog opens, and that rebuilt
// form is what a cancel returns. Unlike SelecionaCodigos, the result can therefore differ in form
// from the argument even when the user changed nothing.
QString TFSelecaoAvulso::Executa(const QString& selecionados, QWidget* parent) {
    TFSelecaoAvulso d(parent);
    d.marca(selecionados);
    const QString normal = d.selecao();
    return d.exec() == QDialog::Accepted ? d.selecao() : normal;
}

// ---- Operation types per user ----------------------------------------------------

TFDlgTpOperUsua::TFDlgTpOperUsua(const QSqlDatabase& conexao, QWidget* parent) : QDialog(parent), m_conexao(conexao) {
    setObjectName(P("FDlgTpOperUsua"));
    setWindowTitle(P("Tipo de Operação por Usuário"));
    auto* l = new QVBoxLayout(this);
    GridDados = grade(this, "GridDados", {P("Selec."), P("Código"), P("Descrição")});
    l->addWidget(GridDados);
    auto* b = new QHBoxLayout;
    l->addLayout(b);
    auto* ok = botao(this, "btOk", "&Ok", b);
    auto* cancela = botao(this, "btCancela", "&Cancela", b);
    connect(ok, &QPushButton::clicked, this, &TFDlgTpOperUsua::confirma);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    connect(GridDados, &QTableWidget::cellDoubleClicked, this, [this] { AlternaLinhaAtual(); });
    GridDados->installEventFilter(this);
}

void TFDlgTpOperUsua::showEvent(QShowEvent* e) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(e);
}

bool TFDlgTpOperUsua::eventFilter(QObject* o, QEvent* e) {
    if (o == GridDados && teclaDeMarcar(e)) {
        AlternaLinhaAtual();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// Marks come from the database first, but a choice already held in Selecionados replaces them all.
// With Selecionados = {01}, and the database marking only 02, the grid shows 01 marked and 02
// blank. Selecionados is not reset here, so a choice confirmed earlier survives a reload.
// m_carregado stays false when there are no types, which keeps AlternaLinhaAtual from acting.
void TFDlgTpOperUsua::Carrega(const QString& usuario) {
    m_carregado = false;
    GridDados->setRowCount(0);
    const auto tipos = CarregaTiposOperacao(m_conexao, usuario);
    for (size_t i = 0; i < tipos.size(); ++i) {
        GridDados->insertRow(static_cast<int>(i));
        celula(GridDados, static_cast<int>(i), 0, tipos[i].Marcado ? P("X") : QString());
        celula(GridDados, static_cast<int>(i), 1, tipos[i].Codigo);
        celula(GridDados, static_cast<int>(i), 2, tipos[i].Descricao);
    }
    m_carregado = !tipos.empty();
    if (!Selecionados.isEmpty())
        for (int i = 0; i < GridDados->rowCount(); ++i)
            GridDados->item(i, 0)->setText(Selecionados.contains(GridDados->item(i, 1)->text().trimmed()) ? P("X") : QString());
}

// Here the X in column 0 is itself the state, unlike the multi-selection, and confirma collects
// the codes from it.
void TFDlgTpOperUsua::AlternaLinhaAtual() {
    const int r = GridDados->currentRow();
    if (!m_carregado || r < 0) return;
    QTableWidgetItem* m = GridDados->item(r, 0);
    m->setText(m->text().isEmpty() ? P("X") : QString());
    // When the last mark goes away, Selecionados gets the entry XXX instead of becoming empty.
    // Carrega takes an empty list as no choice made and would bring the database marks back, while
    // XXX makes the list non-empty and leaves unmarked each row whose code is different. Example:
    // only 01 is marked, the user clears it, algum ends false and the list becomes {XXX}.
    bool algum = false;
    for (int i = 0; i < GridDados->rowCount(); ++i) algum = algum || !GridDados->item(i, 0)->text().isEmpty();
    if (!algum) Selecionados = QStringList{P("XXX")};
}

// With nothing marked, Selecionados keeps what it had. That is the XXX set by AlternaLinhaAtual
// after the last mark was cleared, or an empty list if nothing was ever chosen or touched.
void TFDlgTpOperUsua::confirma() {
    QStringList marcados;
    for (int i = 0; i < GridDados->rowCount(); ++i)
        if (!GridDados->item(i, 0)->text().isEmpty()) marcados << GridDados->item(i, 1)->text().trimmed();
    if (!marcados.isEmpty()) Selecionados = marcados;
    accept();
}

// ---- Replication -------------------------------------------------------------------

TFrmPermUsua::TFrmPermUsua(QWidget* parent) : QDialog(parent) {
    setObjectName(P("FrmPermUsua"));
    setWindowTitle(P("Replicar Permissões aos Usuários"));
    auto* l = new QVBoxLayout(this);
    DBGPermissao = grade(this, "DBGPermissao", {P("X"), P("Usuário")});
    l->addWidget(DBGPermissao);
    auto* b = new QHBoxLayout;
    l->addLayout(b);
    auto* todos = botao(this, "BTMarcaTodos", "Marcar Todos", b);
    auto* nenhum = botao(this, "BTDesmarcaTodos", "Desmarcar Todos", b);
    auto* ok = botao(this, "BtOk", "OK", b);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Writes the marker of every user in the caller's vector, M for marked and D for unmarked. The
    // two connections below capture this lambda by value, because the local variable is gone when
    // a button is clicked.
    auto marcaTodos = [this](const QString& m) {
        if (!m_usuarios) return;
        for (auto& u : *m_usuarios) u.Marcador = m;
        mostra();
    };
    connect(todos, &QPushButton::clicked, this, [=] { marcaTodos(P("M")); });
    connect(nenhum, &QPushButton::clicked, this, [=] { marcaTodos(P("D")); });
    // Only a click in the first column toggles. The grid row is used directly as the index in the
    // vector, so this table must not be sorted.
    connect(DBGPermissao, &QTableWidget::cellClicked, this, [this](int linha, int coluna) {
        if (!m_usuarios || coluna != 0 || linha < 0 || linha >= static_cast<int>(m_usuarios->size())) return;
        auto& u = (*m_usuarios)[linha];
        u.Marcador = u.Marcador == QLatin1String("M") ? P("D") : P("M");
        mostra();
    });
}

void TFrmPermUsua::showEvent(QShowEvent* e) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(e);
}

// Needs m_usuarios set; Executa and the handlers that call it make sure of that.
void TFrmPermUsua::mostra() {
    DBGPermissao->setRowCount(static_cast<int>(m_usuarios->size()));
    for (int i = 0; i < static_cast<int>(m_usuarios->size()); ++i) {
        celula(DBGPermissao, i, 0, (*m_usuarios)[i].Marcador == QLatin1String("M") ? P("✔") : QString());
        celula(DBGPermissao, i, 1, (*m_usuarios)[i].Usuario);
    }
}

// The dialog works directly on the caller's vector and the result of exec is not looked at, so
// marks stay changed however the window is closed. The pointer is valid only during exec and is
// cleared afterwards, since the vector belongs to the caller.
void TFrmPermUsua::Executa(std::vector<TUsuarioReplicacao>& usuarios) {
    m_usuarios = &usuarios;
    mostra();
    exec();
    m_usuarios = nullptr;
}

// ---- Copy of rights -------------------------------------------------------------

TFImportaPermissao::TFImportaPermissao(const QSqlDatabase& conexao, const QString& usuarioDestino, QWidget* parent)
    : QDialog(parent), UsuarioDestino(usuarioDestino), m_conexao(conexao) {
    setObjectName(P("FImportaPermissao"));
    setWindowTitle(P("Importar Configurações de Acesso de Outro Usuário"));
    auto* l = new QVBoxLayout(this);
    GridUsurLista = grade(this, "GridUsurLista", {P("Marcar"), P("Usuário")});
    l->addWidget(GridUsurLista);
    auto* grupo = new QWidget(this);
    grupo->setObjectName(P("RgDadosImpor"));
    auto* gl = new QHBoxLayout(grupo);
    gl->addWidget(new QLabel(P("Dados a serem importados:"), grupo));
    TodosModulos = new QRadioButton(P("De todos os módulos"), grupo);
    auto* este = new QRadioButton(P("Somente este módulo"), grupo);
    TodosModulos->setChecked(true);
    gl->addWidget(TodosModulos);
    gl->addWidget(este);
    l->addWidget(grupo);
    auto* b = new QHBoxLayout;
    l->addLayout(b);
    auto* ok = botao(this, "BtOk", "&OK", b);
    auto* cancela = botao(this, "BtCancelar", "&Cancelar", b);
    cancela->setToolTip(P("Cancelar"));
    connect(ok, &QPushButton::clicked, this, &TFImportaPermissao::BtOkClick);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    // Selecting a row is not enough to choose the source user: UsuarioOrigem is filled only by a
    // double click.
    connect(GridUsurLista, &QTableWidget::cellDoubleClicked, this, [this] { escolheLinhaAtual(); });
    const QStringList usuarios = UsuariosParaImportacao(m_conexao, UsuarioDestino);
    GridUsurLista->setRowCount(usuarios.size());
    for (int i = 0; i < usuarios.size(); ++i) {
        celula(GridUsurLista, i, 0, QString());
        celula(GridUsurLista, i, 1, usuarios[i]);
    }
}

void TFImportaPermissao::showEvent(QShowEvent* e) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(e);
}

// Keeps a single choice by clearing the mark of every row before setting the new one. The dot is
// only for display; the value used later is UsuarioOrigem.
void TFImportaPermissao::escolheLinhaAtual() {
    const int r = GridUsurLista->currentRow();
    if (r < 0) return;
    for (int i = 0; i < GridUsurLista->rowCount(); ++i) GridUsurLista->item(i, 0)->setText(QString());
    GridUsurLista->item(r, 0)->setText(P("."));
    UsuarioOrigem = GridUsurLista->item(r, 1)->text();
}

// Without a source user the dialog stays open so that one can be chosen. Answering no to the
// confirmation closes it as cancelled, and resultado then returns nothing.
void TFImportaPermissao::BtOkClick() {
    if (UsuarioOrigem.isEmpty()) {
        TMessageUtil::Alerta(P("Selecione o usuário para importar os acessos!"));
        return;
    }
    if (!TMessageUtil::Confirmacao(P("Todas as configurações de acesso do usuário ") + UsuarioDestino +
                                   P(" serão perdidas!\rConfirma importação?"))) {
        reject();
        return;
    }
    accept();
}

// Meant to be read after exec, because it depends on the dialog's result code. The second value is
// true for all modules and false for this module only.
std::optional<TImportacaoAcessos> TFImportaPermissao::resultado() const {
    if (result() != QDialog::Accepted || UsuarioOrigem.isEmpty()) return std::nullopt;
    return TImportacaoAcessos{UsuarioOrigem, TodosModulos->isChecked()};
}

// ---- Search -------------------------------------------------------------------------

TFrmPesquisaUsuarios::TFrmPesquisaUsuarios(const QSqlDatabase& conexao, QWidget* parent)
    : QDialog(parent), m_conexao(conexao) {
    setObjectName(P("FrmPesquisaUsuarios"));
    setWindowTitle(P("Pesquisa de Usuários"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QHBoxLayout;
    l->addLayout(f);
    edtUsuario = new QLineEdit(this);
    edtUsuario->setObjectName(P("edtUsuario"));
    edtUsuario->setMaxLength(10);
    // textEdited fires only for the user's typing, so the setText here does not call the handler
    // again. setText also sends the cursor to the end, hence the saved position: typing a after
    // the M of MIA gives MAIA with the cursor back at 2 instead of 4.
    connect(edtUsuario, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int c = edtUsuario->cursorPosition();
        edtUsuario->setText(t.toUpper());
        edtUsuario->setCursorPosition(c);
    });
    cmbStatus = new QComboBox(this);
    cmbStatus->setObjectName(P("cmbStatus"));
    cmbStatus->addItems({P("TODOS"), P("ATIVO"), P("INATIVO")});
    cmbAcesso = new QComboBox(this);
    cmbAcesso->setObjectName(P("cmbAcesso"));
    cmbAcesso->addItems({P("TODOS"), P("TOTAL"), P("TOTAL AO MÓDULO"), P("PERSONALIZADO")});
    f->addWidget(edtUsuario);
    f->addWidget(cmbStatus);
    f->addWidget(cmbAcesso);
    auto* pesquisar = botao(this, "btnPesquisar", "&Pesquisar", f);
    connect(pesquisar, &QPushButton::clicked, this, &TFrmPesquisaUsuarios::Pesquisar);
    grdUsuarios = grade(this, "grdUsuarios", {P("Usuário"), P("Status"), P("Tipo de Acesso")});
    grdUsuarios->setSortingEnabled(true);
    l->addWidget(grdUsuarios);
    auto* b = new QHBoxLayout;
    l->addLayout(b);
    lblContadorUsuarios = new QLabel(this);
    lblContadorUsuarios->setObjectName(P("lblContadorUsuarios"));
    b->addWidget(lblContadorUsuarios);
    btnOk = botao(this, "btnOk", "&OK", b);
    auto* sair = botao(this, "btnSair", "&Sair", b);
    sair->setToolTip(P("<ESC> Sair"));
    auto* limpar = botao(this, "btnLimpar", "&Limpar", b);
    connect(btnOk, &QPushButton::clicked, this, &TFrmPesquisaUsuarios::btnOkClick);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(limpar, &QPushButton::clicked, this, &TFrmPesquisaUsuarios::Limpa);
    connect(grdUsuarios, &QTableWidget::cellDoubleClicked, this, &TFrmPesquisaUsuarios::btnOkClick);
}

// Each opening starts blank. Limpa runs after the base handler, and it also disables OK until a
// search finds someone.
void TFrmPesquisaUsuarios::showEvent(QShowEvent* e) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(e);
    Limpa();
}

void TFrmPesquisaUsuarios::Pesquisar() {
    lblContadorUsuarios->hide();
    // Sorting must be off while the rows are filled. With it on, setting the name in row 0 could
    // move that row at once, and the status and access type would land on another user.
    grdUsuarios->setSortingEnabled(false);
    grdUsuarios->setRowCount(0);
    const auto r = PesquisaUsuarios(m_conexao, {edtUsuario->text(), cmbStatus->currentIndex(), cmbAcesso->currentIndex()},
                                    CodigoSistemaAtual.get());
    if (r.empty()) {
        TMessageUtil::Alerta(P("Usuário não encontrado."));
        Limpa();
        return;
    }
    grdUsuarios->setRowCount(static_cast<int>(r.size()));
    for (int i = 0; i < static_cast<int>(r.size()); ++i) {
        celula(grdUsuarios, i, 0, r[i].Usuario);
        celula(grdUsuarios, i, 1, r[i].StatusAtivo);
        celula(grdUsuarios, i, 2, r[i].NomeAcesso);
    }
    // Turning sorting on sorts the rows at once, so row 0 is selected after it: the selection
    // falls on the first user as displayed, not on the first one returned by the search.
    grdUsuarios->setSortingEnabled(true);
    grdUsuarios->selectRow(0);
    btnOk->setEnabled(true);
    lblContadorUsuarios->setText(TextoContadorUsuarios(static_cast<int>(r.size())));
    lblContadorUsuarios->show();
    grdUsuarios->setFocus();
}

void TFrmPesquisaUsuarios::Limpa() {
    edtUsuario->clear();
    cmbStatus->setCurrentIndex(0);
    cmbAcesso->setCurrentIndex(0);
    grdUsuarios->setRowCount(0);
    btnOk->setEnabled(false);
    lblContadorUsuarios->hide();
    edtUsuario->setFocus();
}

// Escolhido is cleared first, so an attempt with no row selected leaves it blank and the window
// open. The name is read from the grid and not from the search result, because sorting may have
// changed the order.
void TFrmPesquisaUsuarios::btnOkClick() {
    Escolhido.clear();
    const int r = grdUsuarios->currentRow();
    if (grdUsuarios->rowCount() == 0 || r < 0) return;
    Escolhido = grdUsuarios->item(r, 0)->text();
    accept();
}

// Replaces QDialog's own handling, where Escape closes and Enter presses the default button. With
// users listed, Escape asks first and a yes only clears the search; the grid is then empty, so a
// second Escape closes the window. Enter in the grid chooses the user, and elsewhere it moves on
// to the next control.
void TFrmPesquisaUsuarios::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (grdUsuarios->rowCount() == 0) reject();
        else if (TMessageUtil::Confirmacao(P("Deseja sair da pesquisa?"))) Limpa();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (focusWidget() == grdUsuarios) btnOkClick();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// A cancelled search returns a blank string, so callers can tell it from a chosen user. A
// std::exception is thrown again as Erro, with its message placed between the texts of this
// window.
QString TFrmPesquisaUsuarios::Pesquisa(const QSqlDatabase& conexao, QWidget* parent) {
    try {
        TFrmPesquisaUsuarios d(conexao, parent);
        return d.exec() == QDialog::Accepted ? d.Escolhido : QString();
    } catch (const std::exception& e) {
        throw Erro(P("Houve um erro ao abrir a tela de pesquisa de usuários.\r") + mensagemDe(e) + P("\rErro"));
    }
}

// ---- ID card ---------------------------------------------------------------------

namespace {

// One field of the card's settings: the parameter key it is read from and saved to, the object
// name and label of its edit, the smallest value accepted in centimetres and the message shown
// below that.
struct TCampoCartao {
    const char* chave;
    const char* nome;
    const char* rotulo;
    double minimo;
    const char* mensagem;
};
// The order is fixed: the constructor, carregaConfiguracao, ValidaCampos and btnOKClick each pair
// this table by index with their own array of six edits. A new or moved entry has to be changed in
// all of them.
const TCampoCartao kCamposCartao[] = {
    {"CONFIGCARTAOIDENT_LARGURA", "edtLargura", "Largura (cm)", 8, "A largura não pode ser menor que 8 centímetros."},
    {"CONFIGCARTAOIDENT_ALTURA", "edtAltura", "Altura (cm)", 3, "A altura não pode ser menor que 3 centímetros."},
    {"CONFIGCARTAOIDENT_MARGEMSUP", "edtMargemSup", "Margem superior (cm)", 0, "A margem superior não pode ser menor que zero."},
    {"CONFIGCARTAOIDENT_MARGEMINF", "edtMargemInf", "Margem inferior (cm)", 0, "A margem inferior não pode ser menor que zero."},
    {"CONFIGCARTAOIDENT_MARGEMESQ", "edtMargemEsq", "Margem esquerda (cm)", 0, "A margem esquerda não pode ser menor que zero."},
    {"CONFIGCARTAOIDENT_MARGEMDIR", "edtMargemDir", "Margem direita (cm)", 0, "A margem direita não pode ser menor que zero."},
};

// Reads with the default locale, the same one that writes the values in carregaConfiguracao, so
// the decimal separator matches. Text that is not a number gives 0: a blank width fails its
// minimum of 8, while a blank margin passes as 0.
double numero(const QLineEdit* e) { return QLocale().toDouble(e->text()); }

}  // namespace

TfrmGeraCartaoIdentificacao::TfrmGeraCartaoIdentificacao(QWidget* parent) : QDialog(parent) {
    setObjectName(P("frmGeraCartaoIdentificacao"));
    setWindowTitle(P("Gerar Cartão Identificação"));
    auto* l = new QVBoxLayout(this);
    auto* config = new QWidget(this);
    auto* f = new QFormLayout(config);
    // Holds the addresses of the members so that the loop can create each edit and store it in its
    // own pointer.
    QLineEdit** edits[] = {&edtLargura, &edtAltura, &edtMargemSup, &edtMargemInf, &edtMargemEsq, &edtMargemDir};
    for (int i = 0; i < 6; ++i) {
        auto* e = new QLineEdit(config);
        e->setObjectName(QString::fromLatin1(kCamposCartao[i].nome));
        e->setAlignment(Qt::AlignRight);
        e->setValidator(new QDoubleValidator(-999, 999, 2, e));
        f->addRow(P(kCamposCartao[i].rotulo), e);
        *edits[i] = e;
    }
    // The text uses carriage returns like the messages of the program, and they are turned into
    // line feeds so that the label breaks the lines.
    f->addRow(new QLabel(P("Observação: \rA largura mínima da etiqueta deve ser de 8 centímetros.\r"
                           "A altura mínima da etiqueta deve ser de 3 centímetros.").replace(QLatin1Char('\r'), QLatin1Char('\n')),
                         config));
    auto* b = new QHBoxLayout;
    auto* ok = botao(config, "btnOK", "&OK", b);
    auto* cancelar = botao(config, "btnCancelar", "&Cancelar", b);
    f->addRow(b);
    l->addWidget(config);
    pnlOpcoes = new QWidget(this);
    pnlOpcoes->setObjectName(P("pnlOpcoes"));
    auto* o = new QVBoxLayout(pnlOpcoes);
    auto* gera = botao(pnlOpcoes, "btnGerarCodigoCartao", "&Gerar cartão de identificação", o);
    auto* configura = botao(pnlOpcoes, "btnConfigurarImpressao", "Configurar &impressão", o);
    auto* sair = botao(pnlOpcoes, "btnSair", "&Sair", o);
    l->addWidget(pnlOpcoes);
    // The settings and the options share the window and are shown one at a time, starting with the
    // options. The handlers below swap them, and OK swaps back only when btnOKClick reports that
    // the values were saved.
    config->hide();
    connect(configura, &QPushButton::clicked, this, [this, config] {
        pnlOpcoes->hide();
        config->show();
    });
    connect(cancelar, &QPushButton::clicked, this, [this, config] {
        config->hide();
        pnlOpcoes->show();
    });
    connect(ok, &QPushButton::clicked, this, [this, config] {
        if (btnOKClick()) {
            config->hide();
            pnlOpcoes->show();
        }
    });
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    connect(gera, &QPushButton::clicked, this, [this] {
        if (GeraCartao()) done(QDialog::Accepted);
    });
}

void TfrmGeraCartaoIdentificacao::showEvent(QShowEvent* e) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(e);
}

void TfrmGeraCartaoIdentificacao::carregaConfiguracao() {
    QLineEdit* edits[] = {edtLargura, edtAltura, edtMargemSup, edtMargemInf, edtMargemEsq, edtMargemDir};
    for (int i = 0; i < 6; ++i)
        edits[i]->setText(QLocale().toString(TParametrosBO::getInstancia()->getParaDiv(P(kCamposCartao[i].chave))->CampoFloat, 'f', 2));
}

bool TfrmGeraCartaoIdentificacao::ValidaCampos() {
    QLineEdit* edits[] = {edtLargura, edtAltura, edtMargemSup, edtMargemInf, edtMargemEsq, edtMargemDir};
    for (int i = 0; i < 6; ++i) {
        if (numero(edits[i]) < kCamposCartao[i].minimo) {
            TMessageUtil::Alerta(P(kCamposCartao[i].mensagem), edits[i]);
            edits[i]->setText(QLocale().toString(kCamposCartao[i].minimo, 'f', 2));
            return false;
        }
    }
    return true;
}

bool TfrmGeraCartaoIdentificacao::btnOKClick() {
    if (!ValidaCampos()) return false;
    QLineEdit* edits[] = {edtLargura, edtAltura, edtMargemSup, edtMargemInf, edtMargemEsq, edtMargemDir};
    try {
        for (int i = 0; i < 6; ++i) TParametrosBO::getInstancia()->gravaParaDiv(P(kCamposCartao[i].chave), P("F"), numero(edits[i]));
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(P("Falha ao gravar as configurações. ") + mensagemDe(e));
        return false;
    }
    TMessageUtil::Informacao(P("Dados gravados com sucesso."));
    return true;
}

// The number is drawn and the code built once, before the preview. paintRequested can fire many
// times, on each refresh and again when printing, and every one of them must draw the same code.
bool TfrmGeraCartaoIdentificacao::GeraCartao() {
    if (!TMessageUtil::Confirmacao(P("Atenção! O sistema irá gerar o código de identificação para o usuário ") + Usuario +
                                   P(".\rPara que seja realizada a impressão é recomendada a utilização de impressora a laser ou térmica.\r\rDeseja continuar?")))
        return false;
    const int novo = SorteiaNumeroCartao(Numero);
    const QString codigo = CodigoCartaoIdentificacao(novo, Usuario);
    const double cm = 10.0;  // centimetres to millimetres
    QPrinter impressora(QPrinter::HighResolution);
    // The fields are in centimetres and the page in millimetres: 8 by 3 becomes a page of 80 by
    // 30.
    impressora.setPageSize(QPageSize(QSizeF(numero(edtLargura) * cm, numero(edtAltura) * cm), QPageSize::Millimeter));
    impressora.setPageMargins(QMarginsF(numero(edtMargemEsq) * cm, numero(edtMargemSup) * cm, numero(edtMargemDir) * cm,
                                        numero(edtMargemInf) * cm),
                              QPageLayout::Millimeter);
    QPrintPreviewDialog previa(&impressora, this);
    connect(&previa, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) {
        QPainter pintor(p);
        // The painter's origin is the corner of the printable area, inside the margins. Only the
        // size of pageRect is used, starting at (0, 0); using its position too would count the
        // left and top margins twice.
        PintaCode128B(pintor, QRectF(QPointF(0, 0), p->pageRect(QPrinter::DevicePixel).size()), codigo);
    });
    previa.exec();
    // The new number is kept once the preview closes, whether or not the card was printed. It
    // reaches the caller through Executa and, as the message says, is saved only with the user's
    // record.
    Numero = novo;
    TMessageUtil::Informacao(P("O código de identificação foi gerado com sucesso. \rPor favor, clique no botão \"OK\" no cadastro de usuários para salvar as alterações."));
    return true;
}

// One window is kept and used again, so the user, the number and the settings are loaded anew on
// each call. QPointer becomes null if the parent deletes the window, and the next call then builds
// another; while it lives, a different parent argument has no effect. codigoAleatorio is changed
// only when a card was generated.
bool TfrmGeraCartaoIdentificacao::Executa(const QString& usuario, int& codigoAleatorio, QWidget* parent) {
    static QPointer<TfrmGeraCartaoIdentificacao> janela;
    if (!janela) janela = new TfrmGeraCartaoIdentificacao(parent);
    janela->Usuario = usuario;
    janela->Numero = codigoAleatorio;
    janela->carregaConfiguracao();
    if (janela->exec() != QDialog::Accepted) return false;
    codigoAleatorio = janela->Numero;
    return true;
}
