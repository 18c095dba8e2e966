/*
 * Builds and runs the user maintenance window. ModoOperacao drives it: empty at rest, "I"
 * including, "A" altering, "E" deleting, "C" asking for a login to show and "P" showing one. The
 * tables at the top name the controls, and loops create, clear and enable them by object name. A
 * record goes through CarregaUsuario into the controls and Carregado and returns through
 * usuarioDaTela. BtOkClick validates it, adds the grid, import and replication marks, asks
 * VerificaPermissaoGravacao and then calls GravaUsuario. voltaAoRepouso clears the shared state
 * after a save, a deletion or a cancel.
 */
#include "usuarios/ui/cadusuarios.h"

#include "base/diagnostico.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "base/globais.h"
#include "base/textoutf8.h"
#include "data/conexoesmenu.h"
#include "data/funcoesbd.h"
#include "data/paradiv.h"
#include "data/parametros.h"
#include "data/parametrosbo.h"
#include "data/sessao.h"
#include "data/tratamentooffline.h"
#include "print/configuraimpressao.h"
#include "print/printfast.h"
#include "print/ui/telaimp.h"
#include "signon/core/usuariologin.h"
#include "signon/ui/caddigital.h"
#include "signon/ui/menudireitos.h"
#include "widgets/areamdi.h"
#include "widgets/acessosjanela.h"
#include "widgets/messageutil.h"
#include "widgets/numedit.h"
#include "widgets/registrorotina.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <span>

namespace {

// nome becomes the object name by which edit() finds the control, so renaming an entry means
// changing the strings that ask for it as well. tamanho is the longest input in characters.
struct CampoTexto { const char* nome; const char* rotulo; int tamanho; };
// The order counts: criaGrupoUsuario takes the first three by position and criaCamposOpcionais
// takes the rest from the fourth on.
const CampoTexto kTextos[] = {
    {"Usuario", "Usuário", 10}, {"Senha", "Senha", 8}, {"ReSenha", "Redigite a Senha", 8},
    {"Nome", "Nome", 40}, {"Lotacao", "Lotação", 30}, {"Cargo", "Cargo", 30}, {"RE", "RE", 20},
    {"Ramal", "Ramal", 20}, {"Departamento", "Departamento", 20}, {"Equipamento", "Equipamento", 20},
    {"Impressora", "Impressora", 20}, {"CodVendedor", "Vendedor", 4}, {"CodEmpresa", "Empresa ", 2},
    {"CodPerfilCE", "Perfil Entregas", 2}, {"CodComprador", "Comprador", 3}};
// nome is the object name, as in CampoTexto, and must also be the name LimiteNegativo answers
// with, because BtOkClick uses that answer to find the field.
struct CampoNumero { const char* nome; const char* rotulo; int decimais; };
// The last entry is where ordenaCaixasNoTeclado starts, so a limit added at the end moves the
// permission boxes behind it in the tab order.
const CampoNumero kNumeros[] = {
    {"PercDescMax", "% Desc. Max. Finalização Orc/Pré-venda", 2}, {"PercDescMaxCart", "% Desc. Max. Cartão Orc.", 2},
    {"PrazoMedioMax", "Prazo Médio Max. Orc.", 0}, {"MaxDescLiq", "% Desc. Max. Liquidação Individual/Agrupamentos/Checkout", 2},
    {"edtPercMaxDescontoCheckout", "% Máximo Desconto (Checkout)", 0}, {"TempoOcioso", "Tempo Ocioso (Min)", 0}};
// Where a permission box goes: the shorter ones in the user's group, three
// long ones under the optional fields, the two longest over the rights; the
// order types in their own group.
enum class LugarCaixa { Usuario, Autoriza, Permissoes, TiposPedido };
// lugar decides which group creates the box. An entry with info gets a row of its own with the "?"
// button, and explica must then be filled, since the button's click is connected to it.
struct Caixa {
    const char* nome;
    const char* texto;
    LugarCaixa lugar = LugarCaixa::Usuario;
    const char* info = nullptr;  // the "?" button beside the box, and what it explains
    void (TCadUsuarios::*explica)() = nullptr;
};
// In the order of the keyboard.
const Caixa kCaixas[] = {
    {"CBAutorizaOC", "Autoriza O.C´s"},
    {"CBAutorizaSolicitacao", "Autoriza Solicitação"},
    {"CBAutorizacaoDireta", "Solicitações feitas por este usuário viram cotações autorizadas", LugarCaixa::Autoriza},
    {"ChkHabilitaPrecodeCusto", "Habilitar opção Mostrar Preço de Custo no relatório de Ordem de Produção",
     LugarCaixa::Permissoes},
    {"ckAutorizaLimCli", "Autoriza Limite de Crédito (Cliente)"},
    {"ckGerente", "É Gerente"},
    {"cbLiberaTroca", "Autoriza Liberação de Troca"},
    {"cbAutorizaDesconto", "Autoriza Desconto"},
    {"cbPodeBaixarCheque", "Pode Baixar Cheque"},
    {"cbPodeEstornarCheque", "Pode Estornar Cheque"},
    {"ChkAlteraExcluiCliente", "Não altera e nem exclui clientes"},
    {"chkUtilizaPipedrive", "Utiliza o Pipedrive"},
    {"chkCancFaturamentoAposPrazo", "Cancela faturamento após bloqueio por prazo. ", LugarCaixa::Usuario,
     "btnInfoCancFatAposPrazo", &TCadUsuarios::btnInfoCancFatAposPrazoClick},
    {"chHabilitado", "Ativo"},
    {"chbAprovaConfOc", "Aprova Conferência de OC's"},
    {"ckAlteraDescProd", "Altera Descrição Produto no Orçamento/NF"},
    {"Tipo51", "51- NF", LugarCaixa::TiposPedido},
    {"Tipo55", "55- PDV", LugarCaixa::TiposPedido},
    {"chkAlteraVoid", "Pode Alterar Serial"},
    {"CkImprimeVendaaPrazo", "Permite imprimir vendas a prazo no relatório de fechamento de caixa",
     LugarCaixa::Permissoes},
    {"chkAtualizaPrecoCustoVendaManual", "Configura Preços de Custo e Venda Manualmente (Cad. Produtos)",
     LugarCaixa::Autoriza},
    {"chkBaixaNegativacaoCliente", "Baixa negativação de cliente"},
    {"chkExibeStatusBackupNow", "Exibe Status Backup Now"},
    {"chkImpOutrasFiliais", "Imprime relatórios de vendas de outras filiais", LugarCaixa::Autoriza,
     "btnInfImpOutrasFiliais", &TCadUsuarios::btnInfImpOutrasFiliaisClick},
    {"chkAgendaEnvioXML", "Agendar Envio de XML"}};
// tabela is both the source of the list and what picks its condition when the button is clicked.
// info is handed on to the selection dialog and may be empty.
struct Selecao { const char* botao; const char* texto; const char* titulo; const char* tabela; const char* chave;
                 const char* info; const char* coluna; };
// coluna is the key of the selection in m_selecoes. It must match the keys in CarregaUsuario and
// usuarioDaTela; with a different key the dialog would start empty and its result would not reach
// the record.
const Selecao kSelecoes[] = {
    {"btCodOpercAutorizados", "Tipos de Operação Pré-venda", "Seleção de Tipos de Operação", "CdOperc", "CodOper", "", "CODOPERCAUTORIZADOS"},
    {"BtnTpVendas", "Tipos de Venda PDV", "Seleção de Tipos de Venda", "TipoVenda", "CodTVenda", "", "TPVENDAAUTORIZADOS"},
    {"BtnTpVendaOrc", "Tipos de Venda Orçamento", "Seleção de Tipos de Venda Orçamento", "TipoVenda", "CodTVenda", "", "TPVENDAAUTORIZADOSORC"},
    {"btnTpVendaCkt", "Tipos de Venda Checkout", "Seleção de Tipos de Venda", "TipoVenda", "CodTVenda", "", "TPVENDAAUTCHECKOUT"},
    {"btnTpLancaBanc", "Tipos de lançamento bancário", "Tipo de Lançamento bancário", "TIPOLAN", "Codigo", "InfoTpLancaBanc", "TPLANCBANCARIO"}};

// Index 0 is the option itself and 1 to 4 are the levels. criaFiltroAcessos uses the same titles
// for its radio buttons but numbers them from 0.
const char* kTitulosGrade[] = {"Opção", "Sem Acesso", "Acesso/Consulta", "Só Não Exclui", "Acesso Total"};
// The grid's column titles: the boxes' in two lines, to leave the option room.
const char* kTitulosColunas[] = {"Opção", "Sem\nAcesso", "Acesso/\nConsulta", "Só Não\nExclui", "Acesso\nTotal"};

// The rights grid asks for little height: the column gives it what the
// other columns leave.
class TGradeAcessos : public QTableView {
public:
    using QTableView::QTableView;
    // 110 pixels stand in for the table view's own height; the stretch given to the grid in the
    // constructor lets it grow from there.
    QSize sizeHint() const override { return {QTableView::sizeHint().width(), 110}; }
    // The same height is the minimum, so a crowded column does not squeeze the grid to less than a
    // few rows.
    QSize minimumSizeHint() const override { return {QTableView::minimumSizeHint().width(), 110}; }
};

// The code edits with a look-up box beside them.
struct CampoConsulta {
    // Must equal the entry's position in kConsultas, because campoConsulta uses the value as an
    // index.
    TConsultaCodigo tipo;
    const char* edit;
    const char* caixa;
    const char* naoCadastrado;
    bool alerta;  // warning, else information
};
// Keep the entries in the order of the TConsultaCodigo values. Nothing searches this table by
// type, so a swapped pair would tie a code to the wrong box and message.
const CampoConsulta kConsultas[] = {
    {TConsultaCodigo::Vendedor, "CodVendedor", "MostraVendedor", "Código Vendedor não cadastrado.", true},
    {TConsultaCodigo::Filial, "CodEmpresa", "MostraEmpresa", "Filial não cadastrada.", false},
    {TConsultaCodigo::Comprador, "CodComprador", "MostraComprador", "Comprador não cadastrado.", true},
    {TConsultaCodigo::PerfilEntrega, "CodPerfilCE", "MostraPerfilCE", "Perfil de controle de entregas não cadastrado.", false}};

const CampoConsulta& campoConsulta(TConsultaCodigo t) { return kConsultas[static_cast<int>(t)]; }
// A null answer means a plain text field without a look-up; criaCamposOpcionais uses it to choose
// the layout the field goes to.
const CampoConsulta* consultaDoEdit(const char* nome) {
    for (const CampoConsulta& c : kConsultas)
        if (qstrcmp(c.edit, nome) == 0) return &c;
    return nullptr;
}

// The group boxes' layouts: close lines, a little room at the borders.
void justa(QLayout* l) {
    // Sets both spacing and margins, so a caller that wants another spacing has to set it after
    // this call, as criaTiposPedido does with 12.
    l->setSpacing(1);
    l->setContentsMargins(6, 2, 6, 4);
}

// A text field of the table and its label.
QLineEdit* novoCampoTexto(QWidget* janela, const CampoTexto& c, QLabel*& rotulo) {
    // Only creates the pair and leaves the placing to the caller; rotulo is an output. The label
    // is named "lbl" plus the field's name, and eventFilter and ajustaAoAmbiente look for
    // "lblReSenha" and "lblCodPerfilCE" by that rule.
    auto* e = new QLineEdit(janela);
    e->setObjectName(QString::fromLatin1(c.nome));
    e->setMaxLength(c.tamanho);
    rotulo = new QLabel(P(c.rotulo), janela);
    rotulo->setObjectName(P("lbl") + QString::fromLatin1(c.nome));
    rotulo->setBuddy(e);
    return e;
}

// The permission boxes of one group, in the table's order.
void criaCaixas(TCadUsuarios* janela, LugarCaixa lugar, QBoxLayout* destino) {
    for (const Caixa& c : kCaixas) {
        // Each group calls this with its own place, so a box appears once, and a place no group
        // asks for would leave its boxes uncreated, with caixa() returning null for them.
        if (c.lugar != lugar) continue;
        auto* b = new QCheckBox(P(c.texto), janela);
        b->setObjectName(QString::fromLatin1(c.nome));
        if (!c.info) {
            destino->addWidget(b);
            continue;
        }
        auto* linha = new QHBoxLayout;
        linha->setSpacing(4);
        linha->addWidget(b);
        auto* bi = new QPushButton(P("?"), janela);
        bi->setObjectName(QString::fromLatin1(c.info));
        bi->setToolTip(P("Informações"));
        // The button is as wide as the "?" in the current font plus 18 pixels, and 2 pixels taller
        // than the box, so that the row stays about as low as a row without a button.
        bi->setFixedSize(bi->fontMetrics().horizontalAdvance(P("?")) + 18, b->sizeHint().height() + 2);
        linha->addWidget(bi);
        linha->addStretch();
        destino->addLayout(linha);
        QObject::connect(bi, &QPushButton::clicked, janela, c.explica);
    }
}

// The explanation beside "Cancela faturamento após bloqueio por prazo. ".
QString textoCancFatAposPrazo() {
    return QString::fromUtf8("Quindor e Pembrin:\r"
                             "Prazo definido em \"Cadastro > Parâmetros > Faturamento > aba Outros\".\r"
                             "\r"
                             "ERP Faturamento (Brenomix):\r"
                             "Prazo definido em \"Cadastro > Parâmetros > Locais > aba Outros\".");
}


}  // namespace

// ---- Grid model ---------------------------------------------------------------

void TModeloGradeAcessos::define(std::vector<TLinhaGrade> linhas) {
    // The reset makes the filter and the view drop the indexes they hold, which would otherwise
    // point into the old rows.
    beginResetModel();
    Linhas = std::move(linhas);
    // The sort is stable, so rows with the same Extenso keep the order they came in. The
    // comparison goes by character code: capitals come before small letters and accented letters
    // after the plain ones.
    std::stable_sort(Linhas.begin(), Linhas.end(), [](const TLinhaGrade& a, const TLinhaGrade& b) { return a.Extenso < b.Extenso; });
    endResetModel();
}

// Column 0 answers with text only and columns 1 to 4 with a check state only. The levels are
// indexed by column minus one, so column 2 shows l.Consulta.
QVariant TModeloGradeAcessos::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= rowCount()) return {};
    const TLinhaGrade& l = Linhas[i.row()];
    if (i.column() == 0) return role == Qt::DisplayRole ? QVariant(l.Extenso) : QVariant();
    const bool v[] = {l.SemAcesso, l.Consulta, l.NaoExclui, l.AcessoTotal};
    if (role == Qt::CheckStateRole) return v[i.column() - 1] ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant TModeloGradeAcessos::headerData(int s, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && s < 5) return P(kTitulosColunas[s]);
    return QAbstractTableModel::headerData(s, o, role);
}

// Keeps at most one level ticked in a row. A line or column out of range, including column 0, is
// ignored, so callers may pass the clicked cell as it is.
void TModeloGradeAcessos::alterna(int linha, int coluna) {
    if (linha < 0 || linha >= rowCount() || coluna < 1 || coluna > 4) return;
    TLinhaGrade& l = Linhas[linha];
    bool* v[] = {&l.SemAcesso, &l.Consulta, &l.NaoExclui, &l.AcessoTotal};
    // Read before the four are cleared, or a click on a ticked box would tick it again. With
    // Consulta ticked, a click on Consulta gives false and leaves the row empty, while a click on
    // AcessoTotal gives true and moves the tick.
    const bool novo = !*v[coluna - 1];
    for (bool* b : v) *b = false;
    *v[coluna - 1] = novo;
    atualiza(linha);
}

// Must follow a direct change to a row of Linhas, which the view cannot notice by itself. It
// announces the whole row because one tick may clear another column.
void TModeloGradeAcessos::atualiza(int linha) { emit dataChanged(index(linha, 0), index(linha, 4)); }

// ---- Window -----------------------------------------------------------------------

TCadUsuarios::TCadUsuarios(QWidget* parent) : QWidget(parent) {
    // The name is also a key: operador() asks for the access level by it, and BtListaClick hands
    // it over as the report's menu option.
    setObjectName(P("CadUsuarios"));
    setWindowTitle(P("Cadastro de Usuários"));
    TAreaMdi::marcaBordaFixa(this);  // a single border: minimise, no maximise
    // Three columns, each as tall as its controls need, so that the window
    // fits an office screen (1366 x 768) in every state: the user (login,
    // passwords and the shorter permission boxes); the optional fields and
    // three long boxes; the access type, the selection buttons and the
    // rights grid. All buttons in the row below. The groups are made in the
    // order of the keyboard; the permission boxes, spread over four groups,
    // are put in the table's order afterwards.
    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(6, 6, 6, 0);
    principal->setSpacing(4);
    auto* corpo = new QHBoxLayout;
    corpo->setSpacing(6);
    principal->addLayout(corpo);
    QVBoxLayout* coluna[3];
    for (auto*& c : coluna) {
        c = new QVBoxLayout;
        c->setSpacing(4);
        corpo->addLayout(c);
    }
    coluna[0]->addWidget(criaGrupoUsuario());
    coluna[1]->addWidget(criaCamposOpcionais());
    coluna[1]->addWidget(criaGrupoAutoriza());
    // These three are created before the access type although the column shows them below or
    // beside it: Qt's default tab order follows creation, not position.
    QWidget* permissoes = criaGrupoPermissoes();
    QWidget* mudarData = criaMudarData();
    QWidget* autorizacoes = criaAutorizacoes();
    auto* acessoData = new QHBoxLayout;  // the access type and "Pode Mudar Data?"
    acessoData->setSpacing(6);
    acessoData->addWidget(criaTipoAcesso());
    acessoData->addWidget(mudarData);
    acessoData->addStretch();
    coluna[2]->addLayout(acessoData);
    coluna[2]->addWidget(autorizacoes);
    coluna[2]->addWidget(permissoes);
    coluna[2]->addWidget(criaFiltroAcessos());
    coluna[2]->addWidget(criaGradeAcessos(), 1);
    for (QVBoxLayout* c : {coluna[0], coluna[1]}) c->addStretch();
    coluna[2]->addStretch(0);  // takes the grid's room while the access type hides it
    principal->addLayout(criaBotoes());
    auto* status = new QStatusBar(this);
    status->setObjectName(P("BarraStatus"));
    status->setSizeGripEnabled(false);
    principal->addWidget(status);
    // Has to come after the groups, since it looks up each box and its "?" button by name.
    ordenaCaixasNoTeclado();

    // Dialogs and the menu by default.
    Dialogos.Pesquisa = [this] { return TFrmPesquisaUsuarios::Pesquisa(conexao(), this); };
    // The dialogs and the menu are held as functions so that they can be replaced from outside.
    // The code that calls them tests for an empty function first.
    Dialogos.Importa = [this](const QString& destino) {
        TFImportaPermissao d(conexao(), destino, this);
        d.exec();
        return d.resultado();
    };
    // The list is passed by reference: the marks made in the dialog land in Replicacao, where
    // BtOkClick looks for "M".
    Dialogos.Replica = [this](std::vector<TUsuarioReplicacao>& u) {
        TFrmPermUsua d(this);
        d.Executa(u);
    };
    Dialogos.AbreUrl = [](const QUrl& u) { return QDesktopServices::openUrl(u); };
    // The menu is searched when a grid is built, not now. Without a main window called "MenuPrin"
    // an empty item is returned, and the grid is built from that.
    MenuPrincipal = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMainWindow*>(w); m && m->objectName() == QLatin1String("MenuPrin"))
                return ArvoreDoMenu(m->menuBar());
        return TItemMenu{};
    };

    // Needs the finished controls, because it finds them by name and uses the pointers at once.
    ajustaAoAmbiente();
    // Key preview: the window sees the keys of its controls first.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // The list is read once per window. A failure leaves it empty and the window opens all the
    // same, with nobody to replicate to.
    try {
        Replicacao = UsuariosReplicacao(conexao());
    } catch (const std::exception& e) {
        qCDebug(lcUsuarios) << "usuários da replicação não lidos:" << mensagemDe(e);
    }
    // The resting state, in the order voltaAoRepouso also uses: fields off, contents cleared, then
    // the buttons by level. The buttons come last because the two calls before them also touch
    // buttons.
    HabilitaCamposUsuario(false);
    LimpaCamposUsuario();
    AjustaBotoesPorNivel();
}

QGroupBox* TCadUsuarios::criaGrupoUsuario() {
    auto* grupo = new QGroupBox(this);
    grupo->setObjectName(P("GrupoUsuario"));
    auto* gu = new QVBoxLayout(grupo);
    justa(gu);
    auto* identidade = new QGridLayout;
    identidade->setVerticalSpacing(2);
    gu->addLayout(identidade);
    // Usuário and Senha side by side; the retype under the password.
    static const int pos[3][2] = {{0, 0}, {0, 2}, {1, 2}};
    // pos holds the row and column of each label, and its edit takes the next column. The retype's
    // edit therefore lands in row 1, column 3, right under the password, while its label spans
    // columns 0 and 1.
    for (int n = 0; n < 3; ++n) {
        QLabel* rotulo = nullptr;
        QLineEdit* e = novoCampoTexto(this, kTextos[n], rotulo);
        // Room for as many "W" as the field accepts, 10 for the login and 8 for the passwords,
        // plus 12 pixels for the frame.
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('W')) * (n == 0 ? 10 : 8) + 12);
        if (n == 2) identidade->addWidget(rotulo, 1, 0, 1, 2, Qt::AlignRight);
        else identidade->addWidget(rotulo, pos[n][0], pos[n][1]);
        identidade->addWidget(e, pos[n][0], pos[n][1] + 1);
        // Login and passwords in capitals.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // setText puts the cursor at the end, so its place is kept and restored; otherwise
            // correcting a letter in the middle would throw the user to the end. setText does not
            // emit textEdited, so the handler does not call itself.
            const int c = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(c);
        });
        // The constructor installs the filter on the children again. Qt keeps one registration per
        // filter object, so a key is still handled once.
        e->installEventFilter(this);
    }
    edit("Senha")->setEchoMode(QLineEdit::Password);
    edit("ReSenha")->setEchoMode(QLineEdit::Password);
    criaCaixas(this, LugarCaixa::Usuario, gu);
    gu->addWidget(criaTiposPedido());
    return grupo;
}

QGroupBox* TCadUsuarios::criaTiposPedido() {
    auto* grupo = new QGroupBox(P("Tipos de pedidos que podem ser cancelados"), this);
    grupo->setObjectName(P("GrupoTiposPedido"));
    auto* gt = new QHBoxLayout(grupo);
    justa(gt);
    // After justa, which would set the spacing back to 1.
    gt->setSpacing(12);
    criaCaixas(this, LugarCaixa::TiposPedido, gt);
    gt->addStretch();
    return grupo;
}

QGroupBox* TCadUsuarios::criaCamposOpcionais() {
    auto* grupo = new QGroupBox(P(" Campos Opcionais "), this);
    grupo->setObjectName(P("GrupoOpcionais"));
    auto* vo = new QVBoxLayout(grupo);
    justa(vo);
    vo->setSpacing(2);
    auto* textos = new QGridLayout;   // the personal data, two a row
    auto* codigos = new QGridLayout;  // the codes with their look-ups
    auto* numeros = new QFormLayout;  // the limits
    for (QGridLayout* g : {textos, codigos}) g->setVerticalSpacing(2);
    numeros->setVerticalSpacing(2);
    vo->addLayout(textos);
    vo->addLayout(codigos);
    vo->addLayout(numeros);
    int nTexto = 0, nCodigo = 0;
    // Skips the login and the two passwords, which criaGrupoUsuario has already made.
    for (const CampoTexto& c : std::span(kTextos).subspan(3)) {
        QLabel* rotulo = nullptr;
        QLineEdit* e = novoCampoTexto(this, c, rotulo);
        const CampoConsulta* cc = consultaDoEdit(c.nome);
        if (!cc) {
            // Two label and edit pairs to a row: the fourth plain field has nTexto 3 and goes to
            // row 1, label in column 2 and edit in column 3.
            textos->addWidget(rotulo, nTexto / 2, (nTexto % 2) * 2);
            textos->addWidget(e, nTexto / 2, (nTexto % 2) * 2 + 1);
            ++nTexto;
            continue;
        }
        // The look-up box follows its code in the tab order.
        auto* caixaConsulta = new QComboBox(this);
        caixaConsulta->setObjectName(QString::fromLatin1(cc->caixa));
        caixaConsulta->setMinimumContentsLength(14);
        caixaConsulta->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // One digit more than the code's length, plus 14 pixels, so that the look-up box beside it
        // gets the rest of the line.
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * (c.tamanho + 1) + 14);
        codigos->addWidget(rotulo, nCodigo, 0);
        codigos->addWidget(e, nCodigo, 1);
        codigos->addWidget(caixaConsulta, nCodigo, 2);
        ++nCodigo;
        const TConsultaCodigo tipo = cc->tipo;
        // The look-up follows the typing. Seller and buyer codes are filled with zeros for the
        // search only, since the box holds them in full length; the text itself is filled later by
        // validaCodigo. textEdited comes from the keyboard alone, so loading a record has to
        // position the boxes itself.
        connect(e, &QLineEdit::textEdited, this, [this, tipo](const QString& t) {
            const bool zeros = tipo == TConsultaCodigo::Vendedor || tipo == TConsultaCodigo::Comprador;
            posicionaConsulta(tipo, zeros && !t.trimmed().isEmpty() ? ZeroEsquerda(t, TamanhoCodigo(tipo)) : t.trimmed());
        });
        // activated is emitted for a choice of the user and not for setCurrentIndex, so
        // posicionaConsulta does not write back into the code being typed.
        connect(caixaConsulta, &QComboBox::activated, this, [this, tipo](int i) {
            codigo(tipo)->setText(consulta(tipo)->itemData(i).toString());
        });
    }
    codigos->setColumnStretch(2, 1);
    // The profiles are keyed by four characters; the zero-filled code must fit.
    edit("CodPerfilCE")->setMaxLength(TamanhoCodigo(TConsultaCodigo::PerfilEntrega));
    for (const CampoNumero& c : kNumeros) {
        auto* e = new TNumEdit(this);
        e->setObjectName(QString::fromLatin1(c.nome));
        e->setDecimals(c.decimais);
        // The width is measured on a sample number, so the six limits line up whatever their
        // decimals.
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000.000,00")) + 14);
        e->installEventFilter(this);
        numeros->addRow(P(c.rotulo), e);
    }
    return grupo;
}

// The authorisations' boxes under the optional fields.
QGroupBox* TCadUsuarios::criaGrupoAutoriza() {
    auto* grupo = new QGroupBox(this);
    grupo->setObjectName(P("GrupoAutoriza"));
    auto* ga = new QVBoxLayout(grupo);
    justa(ga);
    criaCaixas(this, LugarCaixa::Autoriza, ga);
    // Uses boxes and edits of two other groups, so criaGrupoUsuario and criaCamposOpcionais must
    // have run before. The direct authorisation can be changed only while the request
    // authorisation is ticked and is itself enabled.
    connect(caixa("CBAutorizaSolicitacao"), &QCheckBox::toggled, this, [this](bool v) {
        caixa("CBAutorizacaoDireta")->setVisible(v);
        caixa("CBAutorizacaoDireta")->setEnabled(v && caixa("CBAutorizaSolicitacao")->isEnabled());
    });
    // textChanged also fires for setText, so the rule holds while a record loads: a blank branch
    // ticks the box and locks it. A filled branch leaves the tick alone and frees the box only
    // where the branch itself can be edited, which HabilitaCamposUsuario reserves for the master
    // login.
    connect(edit("CodEmpresa"), &QLineEdit::textChanged, this, [this](const QString& t) {
        const bool vazio = t.trimmed().isEmpty();
        if (vazio) caixa("chkImpOutrasFiliais")->setChecked(true);
        caixa("chkImpOutrasFiliais")->setEnabled(!vazio && edit("CodEmpresa")->isEnabled());
    });
    return grupo;
}

// The two longest boxes, over the rights.
QGroupBox* TCadUsuarios::criaGrupoPermissoes() {
    auto* grupo = new QGroupBox(this);
    grupo->setObjectName(P("GrupoPermissoes"));
    auto* gl = new QVBoxLayout(grupo);
    justa(gl);
    criaCaixas(this, LugarCaixa::Permissoes, gl);
    return grupo;
}

// The boxes are made group by group; the keyboard takes them in the table's
// order, after the limits.
void TCadUsuarios::ordenaCaixasNoTeclado() {
    // Starts at the last limit and chains box after box. A box with a "?" button is followed by
    // that button, which then becomes the predecessor of the next box.
    QWidget* anterior = numero(kNumeros[std::size(kNumeros) - 1].nome);
    for (const Caixa& c : kCaixas) {
        QWidget::setTabOrder(anterior, caixa(c.nome));
        anterior = caixa(c.nome);
        if (c.info) {
            QWidget::setTabOrder(anterior, botao(c.info));
            anterior = botao(c.info);
        }
    }
}

QGroupBox* TCadUsuarios::criaMudarData() {
    auto* grupo = new QGroupBox(P("Pode Mudar Data?"), this);
    grupo->setObjectName(P("MudarData"));
    auto* ml = new QHBoxLayout(grupo);
    justa(ml);
    ml->setSpacing(8);
    // The radio buttons are children of their own group box, which makes the two exclusive among
    // themselves and independent of the access type.
    auto* sim = new QRadioButton(P("S&im"), grupo);
    sim->setObjectName(P("MudarDataSim"));
    auto* nao = new QRadioButton(P("&Não"), grupo);
    nao->setObjectName(P("MudarDataNao"));
    ml->addWidget(sim);
    ml->addWidget(nao);
    return grupo;
}

// The selection buttons and the four dialogs of the user.
QGroupBox* TCadUsuarios::criaAutorizacoes() {
    auto* grupo = new QGroupBox(P(" Autorizações "), this);
    grupo->setObjectName(P("GrupoAutorizacoes"));
    auto* al = new QGridLayout(grupo);
    al->setSpacing(2);
    al->setContentsMargins(6, 2, 6, 4);
    int nBotao = 0;
    for (const Selecao& s : kSelecoes) {
        auto* b = new QPushButton(P(s.texto), this);
        b->setObjectName(QString::fromLatin1(s.botao));
        // Two buttons to a row, with the count carried on into the next loop: the five selections
        // fill places 0 to 4, so "Seleção Preços PDV" takes place 5, in row 2, column 1.
        al->addWidget(b, nBotao / 2, nBotao % 2);
        ++nBotao;
        connect(b, &QPushButton::clicked, this, [this, s] {
            // Operation types and bank entry types have conditions of their own; the three buttons
            // on TipoVenda share the last one. "1 = 1" lets each TIPOLAN row through.
            const QString condicao = QString::fromLatin1(s.tabela) == QLatin1String("CdOperc") ? CondicaoTiposOperacao()
                                     : QString::fromLatin1(s.tabela) == QLatin1String("TIPOLAN") ? P("1 = 1")
                                                                                                 : CondicaoTiposVenda();
            // The entry is created empty when nothing was chosen before. The dialog starts from it
            // and its answer replaces it in the map, where usuarioDaTela picks it up.
            QString& sel = m_selecoes[QString::fromLatin1(s.coluna)];
            sel = SelecionaCodigos(conexao(), QString::fromLatin1(s.tabela), QString::fromLatin1(s.chave), P("Descricao"),
                                   P(s.titulo), sel, condicao, QString::fromLatin1(s.info), this);
        });
    }
    for (auto [nome, texto] : {std::pair{"BtAutorPreco", "Seleção Preços PDV"}, std::pair{"BtAtivaTpOperUsua", "Tipos de Operação"},
                               std::pair{"BtCadDigitais", "Cadastro de Digitais"},
                               std::pair{"btnCartaoIdentificacao", "Cartão de identificação"}}) {
        auto* b = new QPushButton(P(texto), this);
        b->setObjectName(QString::fromLatin1(nome));
        al->addWidget(b, nBotao / 2, nBotao % 2);
        ++nBotao;
    }
    connect(botao("BtAutorPreco"), &QPushButton::clicked, this, [this] {
        m_selecoes[P("PRECOSAALTERAR")] = TFSelecaoAvulso::Executa(m_selecoes[P("PRECOSAALTERAR")], this);
    });
    connect(botao("BtAtivaTpOperUsua"), &QPushButton::clicked, this, [this] {
        // The dialog outlives its closing because BtOkClick reads Selecionados from it. It is
        // created on first use, so a null pointer at save time means that the operation types were
        // not opened.
        if (!DlgTpOperUsua) DlgTpOperUsua = std::make_unique<TFDlgTpOperUsua>(conexao(), this);
        DlgTpOperUsua->Carrega(edit("Usuario")->text().trimmed());
        DlgTpOperUsua->exec();
    });
    connect(botao("BtCadDigitais"), &QPushButton::clicked, this, [this] {
        if (!LeitorBiometrico) {
            TMessageUtil::Informacao(P("Não foi identificado um leitor digital instalado.\rPara maiores informações entre em contato com o suporte."));
            return;
        }
        TCadDigitais cad(this);
        TDigitais resultado;
        cad.CadastrarDigitais(Carregado.Digitais, edit("Usuario")->text().trimmed(), resultado);
        // Fingerprints have no control on the window. They are kept in Carregado, which
        // usuarioDaTela copies first, and so they travel with the record to the save.
        Carregado.Digitais = resultado;
    });
    connect(botao("btnCartaoIdentificacao"), &QPushButton::clicked, this, [this] {
        // The card's code is held in m_codigoCartao, apart from the one in Carregado, so that
        // ConfirmaAbandono can tell whether it has changed since the record was loaded.
        TfrmGeraCartaoIdentificacao::Executa(edit("Usuario")->text().trimmed(), m_codigoCartao, this);
    });
    return grupo;
}

QGroupBox* TCadUsuarios::criaTipoAcesso() {
    auto* grupo = new QGroupBox(P("Acesso"), this);
    grupo->setObjectName(P("TipoAcesso"));
    auto* tl = new QHBoxLayout(grupo);
    justa(tl);
    tl->setSpacing(8);
    int idx = 0;
    for (const char* t : {"&Total", "Total ao M&ódulo", "&Personalizado"}) {
        auto* r = new QRadioButton(P(t), grupo);
        // The number in the name is what tipoAcesso() returns, so the order of the three texts
        // must agree with AcessoTotal, AcessoTotalModulo and AcessoPersonalizado.
        r->setObjectName(P("TipoAcesso") + QString::number(idx++));
        tl->addWidget(r);
        // clicked comes only from the user; a change made with setChecked does not run the
        // handler, which is why setTipoAcesso calls it by hand.
        connect(r, &QRadioButton::clicked, this, &TCadUsuarios::TipoAcessoClick);
    }
    return grupo;
}

// Over the grid: the filter of its options and "Marcar Todos" with "Aplicar",
// which gives every option shown the level chosen.
QWidget* TCadUsuarios::criaFiltroAcessos() {
    auto* filtro = new QWidget(this);
    filtro->setObjectName(P("pnlFiltraMenu"));
    auto* fl = new QGridLayout(filtro);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(4);
    auto* rotuloFiltro = new QLabel(P("Filtrar"), filtro);
    fl->addWidget(rotuloFiltro, 0, 0);
    auto* edtFiltrar = new QLineEdit(filtro);
    edtFiltrar->setObjectName(P("edtFiltrar"));
    rotuloFiltro->setBuddy(edtFiltrar);
    fl->addWidget(edtFiltrar, 0, 1);
    auto* marcar = new QGroupBox(P("Marcar Todos"), filtro);
    marcar->setObjectName(P("rgpMarcarTodos"));
    auto* mtl = new QGridLayout(marcar);
    mtl->setSpacing(1);
    mtl->setContentsMargins(6, 2, 6, 4);
    // i is the title's index and the name is one lower, as alterna and defineNivel count from the
    // first level. i = 3 makes "rgpMarcarTodos2", "Só Não Exclui", in row 1, column 0.
    for (int i = 1; i <= 4; ++i) {
        auto* r = new QRadioButton(P(kTitulosGrade[i]), marcar);
        r->setObjectName(P("rgpMarcarTodos") + QString::number(i - 1));
        mtl->addWidget(r, (i - 1) / 2, (i - 1) % 2);
    }
    fl->addWidget(marcar, 0, 2, 2, 1);
    auto* aplicar = new QPushButton(P("Aplicar"), filtro);
    aplicar->setObjectName(P("btnAplicarPermissao"));
    fl->addWidget(aplicar, 1, 1, Qt::AlignLeft);
    fl->setColumnStretch(1, 1);
    // Filtro does not exist yet when this is connected. criaGradeAcessos creates it right after,
    // so the two calls must both be made before the filter text can change.
    connect(edtFiltrar, &QLineEdit::textChanged, this,
            [this](const QString& t) { Filtro->setFilterFixedString(t.trimmed()); });
    connect(aplicar, &QPushButton::clicked, this, [this] {
        // Nothing is applied at rest or while a user is only being shown, nor for an access type
        // other than the personalised one.
        if ((ModoOperacao != QLatin1String("I") && ModoOperacao != QLatin1String("A")) ||
            tipoAcesso() != AcessoPersonalizado)
            return;
        // -1 means that no level was chosen, and then the button does nothing.
        int escolhido = -1;
        for (int i = 0; i < 4; ++i)
            if (findChild<QRadioButton*>(P("rgpMarcarTodos") + QString::number(i))->isChecked()) escolhido = i;
        if (escolhido < 0) return;
        // Goes through the rows the filter shows, so hidden options keep their level. The view's
        // row is not the model's: with a filter on, row 0 here may be row 12 of Linhas, hence
        // mapToSource.
        for (int r = 0; r < Filtro->rowCount(); ++r) {
            const int linha = Filtro->mapToSource(Filtro->index(r, 0)).row();
            TLinhaGrade& l = Grade->Linhas[linha];
            l.defineNivel(escolhido);
            Grade->atualiza(linha);
        }
    });
    return filtro;
}

QTableView* TCadUsuarios::criaGradeAcessos() {
    // The view sees the model through Filtro, so an index coming from the view belongs to the
    // filter and must be mapped before it is used on Grade->Linhas.
    Grade = new TModeloGradeAcessos(this);
    Filtro = new QSortFilterProxyModel(this);
    Filtro->setSourceModel(Grade);
    // The filter text is matched against column 0, the option's text, because the other columns
    // hold no text.
    Filtro->setFilterKeyColumn(0);
    Filtro->setFilterCaseSensitivity(Qt::CaseInsensitive);
    grdAcessos = new TGradeAcessos(this);
    grdAcessos->setObjectName(P("grdAcessos"));
    grdAcessos->setModel(Filtro);
    grdAcessos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAcessos->verticalHeader()->hide();
    // The option takes what the four boxes leave; the boxes' titles break
    // into two lines so that the options' paths can be read.
    grdAcessos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= 4; ++c) {
        grdAcessos->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Fixed);
        // All four boxes get the same width: the word "Consulta" in the grid's font plus 16
        // pixels.
        grdAcessos->horizontalHeader()->resizeSection(c, grdAcessos->fontMetrics().horizontalAdvance(P("Consulta")) + 16);
    }
    // Space and Enter reach alternaNaGrade through this filter, before the view would use them
    // itself.
    grdAcessos->installEventFilter(this);
    // One click on a box ticks or clears it (a double click is one click
    // more of the same press: it does not undo it); Space and Enter too.
    connect(grdAcessos, &QTableView::clicked, this, &TCadUsuarios::alternaNaGrade);
    return grdAcessos;
}

// The row of buttons under the columns: the operations, the video, and the
// rights' two buttons at the end (the keyboard reaches those first, after
// the grid).
QHBoxLayout* TCadUsuarios::criaBotoes() {
    auto* importar = new QPushButton(P("&Importar &Acessos"), this);
    importar->setObjectName(P("BtImportar"));
    importar->setToolTip(P("Importa configurações de acesso de outro usuário"));
    auto* replicar = new QPushButton(P("&Replicar Acessos"), this);
    replicar->setObjectName(P("BtAcesso"));
    connect(importar, &QPushButton::clicked, this, &TCadUsuarios::BtImportarClick);
    connect(replicar, &QPushButton::clicked, this, &TCadUsuarios::BtAcessoClick);

    auto* botoes = new QHBoxLayout;
    botoes->setSpacing(4);
    // acao is null for BtSair, which has no method of its own and is connected below to
    // TAreaMdi::fecha.
    struct B { const char* nome; const char* texto; void (TCadUsuarios::*acao)(); };
    const B kBotoes[] = {{"BtInc", "&Inclusão", &TCadUsuarios::BtIncClick}, {"BtAlt", "&Alteração", &TCadUsuarios::BtAltClick},
                         {"BtExc", "&Exclusão", &TCadUsuarios::BtExcClick}, {"btnConsultar", "&Consultar", &TCadUsuarios::btnConsultarClick},
                         {"BtLista", "&Lista", &TCadUsuarios::BtListaClick}, {"BtPesq", "&Pesquisar", &TCadUsuarios::BtPesqClick},
                         {"BtOk", "&Ok", &TCadUsuarios::BtOkClick}, {"BtCancelar", "&Cancelar", &TCadUsuarios::BtCancelarClick},
                         {"BtSair", "&Sair", nullptr}};
    for (const B& b : kBotoes) {
        auto* w = new QPushButton(P(b.texto), this);
        w->setObjectName(QString::fromLatin1(b.nome));
        // The "&" only marks the shortcut letter in the button's text and would show up as a
        // character in the tooltip.
        w->setToolTip(P(b.texto).remove(QLatin1Char('&')));
        botoes->addWidget(w);
        if (b.acao) connect(w, &QPushButton::clicked, this, b.acao);
    }
    botao("btnConsultar")->setToolTip(P("Pesquisar"));
    auto* video = new QPushButton(P("Vídeo"), this);
    video->setObjectName(P("btnVideoTrei"));
    video->setToolTip(P("Conheça o funcionamento desta rotina"));
    botoes->addWidget(video);
    botoes->addSpacing(8);
    botoes->addWidget(importar);
    botoes->addWidget(replicar);
    connect(video, &QPushButton::clicked, this, &TCadUsuarios::btnVideoTreiClick);
    connect(botao("BtSair"), &QPushButton::clicked, this, [this] { TAreaMdi::fecha(this); });
    return botoes;
}

// What the logged user, the company and the parameters show or hide.
void TCadUsuarios::ajustaAoAmbiente() {
    const bool mestre = LoginMestre(UsuarioLogadoLogin.get());
    edit("CodEmpresa")->setProperty("somenteMestre", !mestre);
    caixa("chkExibeStatusBackupNow")->setVisible(false);  // not in this module
    // Pipedrive only at the maker's own installation.
    caixa("chkUtilizaPipedrive")->setVisible(EmpresaFabricante(NomeEmpresaGeral.get()));
    // Both start false, so a parameter that cannot be read hides its controls. Each has its own
    // try, so that one failure does not keep the other from being read.
    bool serie = false, entrega = false;
    try {
        serie = RastreaSerie(conexao());
    } catch (const std::exception& e) {
        qCDebug(lcUsuarios) << "rastreio de série não lido:" << mensagemDe(e);
    }
    try {
        entrega = UtilizaControleEntrega(conexao());
    } catch (const std::exception& e) {
        qCDebug(lcUsuarios) << "controle de entregas não lido:" << mensagemDe(e);
    }
    caixa("chkAlteraVoid")->setVisible(serie);
    // The code, its look-up and its label go together; hiding one alone would leave a label or a
    // box without its partner.
    for (QWidget* w : {static_cast<QWidget*>(edit("CodPerfilCE")), static_cast<QWidget*>(consulta(TConsultaCodigo::PerfilEntrega)),
                       findChild<QWidget*>(P("lblCodPerfilCE"))})
        w->setVisible(entrega);
    carregaConsultas();
    // Where pre-sales are used (no fiscal-printer programme, "UTILIZADAV" of
    // the logged branch on), type 55 is the pre-sale.
    caixa("ckAlteraDescProd")->setText(P("Altera Descrição Produto no Orçamento/NF"));
    try {
        const auto bo = TParametrosBO::get(conexao());
        const auto ecf = bo->getParamecf();
        const bool pafEcf = ecf && ecf->Utilizapafecf().trimmed() == QLatin1String("S");
        // ecf may be null, which counts as no fiscal-printer programme. Only the two captions
        // change: the boxes keep their object names, so loading and saving are the same in both
        // cases.
        if (!pafEcf && TParaDivEmp::campoInteger(bo->getParaDivEmp(CodEmpresaLogada.get(), P("UTILIZADAV")).get()) == 1) {
            caixa("Tipo55")->setText(P("55- Pré-Venda"));
            caixa("ckAlteraDescProd")->setText(P("Altera descrição do produto no Orçamento/Pré-venda/NF"));
        }
    } catch (const std::exception& e) {
        qCDebug(lcUsuarios) << "parâmetros da pré-venda não lidos:" << mensagemDe(e);
    }
}

TCadUsuarios::~TCadUsuarios() = default;

// Fetched at each call and returned by value. Copies of a QSqlDatabase refer to the same
// connection, so this costs little and opens nothing new.
QSqlDatabase TCadUsuarios::conexao() const { return TMenuPrinConexoes::CnVeltrax(); }
// Searches the children by object name and returns null for an unknown one. The callers use the
// pointer without a test, so a name passed here must belong to a control that was created.
QLineEdit* TCadUsuarios::edit(const char* nome) const { return findChild<QLineEdit*>(QString::fromLatin1(nome)); }
TNumEdit* TCadUsuarios::numero(const char* nome) const { return findChild<TNumEdit*>(QString::fromLatin1(nome)); }
QCheckBox* TCadUsuarios::caixa(const char* nome) const { return findChild<QCheckBox*>(QString::fromLatin1(nome)); }
QPushButton* TCadUsuarios::botao(const char* nome) const { return findChild<QPushButton*>(QString::fromLatin1(nome)); }
QComboBox* TCadUsuarios::consulta(TConsultaCodigo c) const {
    return findChild<QComboBox*>(QString::fromLatin1(campoConsulta(c).caixa));
}
QLineEdit* TCadUsuarios::codigo(TConsultaCodigo c) const { return edit(campoConsulta(c).edit); }

void TCadUsuarios::carregaConsultas() {
    for (const CampoConsulta& c : kConsultas) {
        // Each item shows the description and carries the code as its data; findData and itemData
        // rely on that to go from code to item and back.
        QComboBox* cb = consulta(c.tipo);
        cb->clear();
        try {
            for (const TItemConsulta& i : ListaConsulta(conexao(), c.tipo)) cb->addItem(i.Descricao, i.Codigo);
        } catch (const std::exception& e) {
            qCDebug(lcUsuarios) << "consulta não carregada:" << mensagemDe(e);
            // Without the table the box stays empty; the check of a code says the rest.
        }
        // addItem selects the first item of an empty box. Without this line a user with no seller
        // would appear to have the first one of the list.
        cb->setCurrentIndex(-1);
    }
}

void TCadUsuarios::posicionaConsulta(TConsultaCodigo c, const QString& cod) {
    QComboBox* cb = consulta(c);
    // An unknown code gives -1 from findData, which also leaves the box without a choice, the same
    // as an empty code.
    cb->setCurrentIndex(cod.isEmpty() ? -1 : cb->findData(cod));
}

// Returns true when the code may stand. It asks the database rather than the box, so a code
// registered after the window opened is accepted. The four ValidaXxx methods below only choose the
// type.
bool TCadUsuarios::validaCodigo(TConsultaCodigo c) {
    QLineEdit* e = codigo(c);
    QComboBox* cb = consulta(c);
    // A buyer field that is not open for editing passes as it is, without being filled with zeros
    // or looked up.
    if (c == TConsultaCodigo::Comprador && !e->isEnabled()) return true;
    const QString texto = e->text().trimmed();
    // A blank code is valid, as the codes are optional.
    if (texto.isEmpty()) {
        if (c == TConsultaCodigo::Comprador) cb->setCurrentIndex(-1);
        return true;
    }
    // The zeros are written back to the field before the search, so the record later receives the
    // code in the same form as it was checked.
    const QString cod = ZeroEsquerda(texto, TamanhoCodigo(c));
    e->setText(cod);
    std::optional<TItemConsulta> item;
    try {
        item = BuscaConsulta(conexao(), c, cod);
    } catch (const std::exception& ex) {
        TMessageUtil::Alerta(mensagemDe(ex), e);
        return false;
    }
    if (!item) {
        e->clear();
        if (c == TConsultaCodigo::Comprador) cb->setCurrentIndex(-1);
        const CampoConsulta& cc = campoConsulta(c);
        if (cc.alerta) TMessageUtil::Alerta(P(cc.naoCadastrado), e);
        else TMessageUtil::Informacao(P(cc.naoCadastrado), e);
        return false;
    }
    if (cb->findData(item->Codigo) < 0) cb->addItem(item->Descricao, item->Codigo);  // registered since the window opened
    posicionaConsulta(c, item->Codigo);
    return true;
}

bool TCadUsuarios::ValidaVendedor() { return validaCodigo(TConsultaCodigo::Vendedor); }
bool TCadUsuarios::ValidaComprador() { return validaCodigo(TConsultaCodigo::Comprador); }
bool TCadUsuarios::ValidaEmpresa() { return validaCodigo(TConsultaCodigo::Filial); }
bool TCadUsuarios::ValidaPerfilCE() { return validaCodigo(TConsultaCodigo::PerfilEntrega); }

void TCadUsuarios::btnVideoTreiClick() {
    try {
        const QString endereco = getUrlVideoTreinamento(conexao(), P("CADUSUA")).trimmed();
        // Thrown inside its own try so that a missing address, a refused one and a browser that
        // does not open end in the same message.
        if (endereco.isEmpty()) throw Erro(P("Nenhum vídeo de treinamento cadastrado para esta rotina."));
        // Only a web address is opened: a path or another scheme from the
        // table would run or open something on this machine.
        const QUrl url(endereco, QUrl::StrictMode);
        const QString esquema = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")))
            throw Erro(P("O endereço cadastrado não é um endereço da web: ") + endereco);
        if (!Dialogos.AbreUrl || !Dialogos.AbreUrl(url)) throw Erro(P("O navegador não pôde ser aberto."));
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(P("Ocorreu um erro ao tentar abrir a URL do vídeo\r") + mensagemDe(e));
    }
}

void TCadUsuarios::btnInfoCancFatAposPrazoClick() { TMessageUtil::Informacao(textoCancFatAposPrazo()); }

void TCadUsuarios::btnInfImpOutrasFiliaisClick() {
    TMessageUtil::Informacao(P("Com esse parâmetro marcado, o usuário poderá gerar relatórios de outras filiais nas seguintes rotinas:\r"
                               "- Relatório de Vendas Por Produto Analítico\r"
                               "- Relatório de Vendas Por Grupo\r"
                               "- Relatório de Curva ABC de Produtos por Vendas\r"
                               "- Relatório de Totalização de Vendas Por Horário."));
}

// Put together afresh on each call, so the answer follows the present login and level.
// SomenteServidor is true when offline treatment is in use and this machine is not the server; the
// buttons that write are then off.
TOperadorCadastro TCadUsuarios::operador() const {
    TOperadorCadastro o;
    o.Login = UsuarioLogadoLogin.get();
    o.Nivel = NivelAcessoDoForm(objectName());
    TTratamentoOffline off(conexao(), true);
    o.SomenteServidor = off.utilizaTratamentoOffline() && !off.ehServidor();
    return o;
}

QSize TCadUsuarios::sizeHint() const {
    QSize s = QWidget::sizeHint();
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    // The layout's own size is kept while the grid is hidden or the window is not in an MDI area.
    // The test for null is there because a layout may ask for a size before the grid exists.
    if (!grdAcessos || grdAcessos->isHidden() || !area) return s;
    // The frame's title bar and borders are the sub-window's margins.
    const QMargins frame = sub->contentsMargins();
    const QMargins disposicao = sub->layout() ? sub->layout()->contentsMargins() : QMargins();
    // The height the area leaves for the contents. With a viewport of 700 and frame margins of 30
    // and 5 it is 665: a hint of 600 grows to 665, while one of 680 stays, since the hint is never
    // reduced.
    const int livre = area->viewport()->height() - frame.top() - frame.bottom() - disposicao.top() - disposicao.bottom();
    if (livre > s.height()) s.setHeight(livre);
    return s;
}

void TCadUsuarios::showEvent(QShowEvent* e) {
    RegistraRotina(windowTitle());
    QWidget::showEvent(e);
    // showEvent comes again whenever the window is shown anew, but the check is made once. The
    // flag is set before the timer so that a second showing cannot queue another check.
    if (!m_ativoVerificado) {
        m_ativoVerificado = true;
        // Waits for the event loop, so that a message or the closing of the window does not happen
        // in the middle of its own showing. With this as context the call is dropped if the window
        // is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (!VerificaAcessoSomenteServidor()) TAreaMdi::fecha(this);
        });
    }
}

bool TCadUsuarios::BancoEmEstacao(const QSqlDatabase& c) {
    // A filled host name is enough to count as a station, whatever the database name says.
    if (!c.hostName().trimmed().isEmpty()) return true;
    const QString nome = c.databaseName();
    // Otherwise the name decides: "srv:/dados/base.fdb" has its colon at 3 and counts as a
    // station, "C:\dados\base.fdb" has it at 1 followed by a slash and is local, and a name
    // without a colon is local too.
    const int dois = nome.indexOf(QLatin1Char(':'));
    if (dois < 0) return false;
    // "C:\..." or "C:/..." is a local drive; "host:path" names a server.
    return !(dois == 1 && nome.size() > 2 && (nome[2] == QLatin1Char('\\') || nome[2] == QLatin1Char('/')));
}

// True lets the window stay open. A parameter that cannot be read counts as a refusal, and
// showEvent then closes the window just as it does for a station.
bool TCadUsuarios::VerificaAcessoSomenteServidor() {
    try {
        if (CadastroSomenteServidor(conexao()) && BancoEmEstacao(conexao())) {
            TMessageUtil::Alerta(P("Impossível acionar esta rotina de uma estação."));
            return false;
        }
    } catch (const std::exception& e) {
        TMessageUtil::Informacao(P("Parametro não encontrado.\rMotivo: ") + mensagemDe(e) + P("\rAtualize a base de dados."));
        return false;
    }
    return true;
}

// With no button ticked, as during construction, the answer is AcessoTotal, the type without a
// grid.
int TCadUsuarios::tipoAcesso() const {
    for (int i = 0; i < 3; ++i)
        if (findChild<QRadioButton*>(P("TipoAcesso") + QString::number(i))->isChecked()) return i;
    return AcessoTotal;
}

void TCadUsuarios::setTipoAcesso(int tipo) {
    // Compared before the button is ticked. setChecked emits no clicked, so the handler is called
    // here, but only for a real change; a caller that needs the grid rebuilt under the same type
    // must call montaGrade itself.
    const bool mudou = tipo != tipoAcesso();
    findChild<QRadioButton*>(P("TipoAcesso") + QString::number(tipo))->setChecked(true);
    if (mudou) TipoAcessoClick();
}

void TCadUsuarios::montaGrade(const QString& origem) {
    // The new rows are computed in full before define replaces the old ones, so an error leaves
    // the grid as it was and shows the message.
    try {
        Grade->define(MontaGradeAcessos(conexao(), MenuPrincipal ? MenuPrincipal() : TItemMenu{}, origem,
                                        CodigoSistemaAtual.get(), tipoAcesso()));
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

// Brings the grid, the filter, the client box and the import button into line with the chosen
// type. It runs for a click and for a change made through setTipoAcesso, and reads ModoOperacao,
// which must therefore be set before.
void TCadUsuarios::TipoAcessoClick() {
    const int t = tipoAcesso();
    auto* filtro = findChild<QWidget*>(P("pnlFiltraMenu"));
    QCheckBox* clientes = caixa("ChkAlteraExcluiCliente");
    // Total access has no options to list. The client restriction is cleared as well, because it
    // can be ticked only under personalised access.
    if (t == AcessoTotal) {
        grdAcessos->hide();
        filtro->hide();
        clientes->setChecked(false);
        clientes->setEnabled(false);
        return;
    }
    // During an import the rows come from the user copied from; otherwise from the login in the
    // field, which must be filled before this runs.
    montaGrade(ModoImportacao && Importacao ? Importacao->Origem : edit("Usuario")->text().trimmed());
    grdAcessos->show();
    // A user who is only being shown has a grid to look at but not to change.
    grdAcessos->setEnabled(ModoOperacao != QLatin1String("P"));
    filtro->show();
    filtro->setEnabled(t == AcessoPersonalizado);
    if (t == AcessoTotalModulo) {
        clientes->setChecked(false);
        clientes->setEnabled(false);
    } else {
        // -1 is taken as no line for the client option, and without that line there is nothing the
        // box could restrict.
        const bool temLinha = NivelPorExtenso(conexao(), edit("Usuario")->text().trimmed(), P(ExtensoClientes)) != -1;
        clientes->setEnabled(temLinha && (ModoOperacao == QLatin1String("I") || ModoOperacao == QLatin1String("A")));
    }
    botao("BtImportar")->setEnabled(t == AcessoTotalModulo && (ModoOperacao == QLatin1String("A") || ModoOperacao == QLatin1String("I")));
}

void TCadUsuarios::alternaNaGrade(const QModelIndex& i) {
    // The grid of a whole-module access is for display: its rows follow from the type, so single
    // ticks are refused.
    if (!i.isValid() || tipoAcesso() == AcessoTotalModulo || ModoOperacao == QLatin1String("P")) return;
    if (ModoOperacao != QLatin1String("I") && ModoOperacao != QLatin1String("A")) return;
    const int linha = Filtro->mapToSource(i).row();
    Grade->alterna(linha, i.column());
    const TLinhaGrade& l = Grade->Linhas[linha];
    // The client option steers a box outside the grid. When the row goes to "Sem Acesso" the box
    // is cleared and locked, so that a restriction on clients is not saved for someone who cannot
    // open them.
    if (l.Extenso == QLatin1String(ExtensoClientes) && tipoAcesso() == AcessoPersonalizado) {
        caixa("ChkAlteraExcluiCliente")->setEnabled(!l.SemAcesso);
        if (l.SemAcesso) caixa("ChkAlteraExcluiCliente")->setChecked(false);
    }
}

void TCadUsuarios::LimpaCamposUsuario() {
    for (const CampoTexto& c : kTextos) edit(c.nome)->clear();
    for (const CampoNumero& c : kNumeros) numero(c.nome)->setValue(0);
    for (const Caixa& c : kCaixas) caixa(c.nome)->setChecked(false);
    // These two are ticked by default and must come after the loop that clears the boxes.
    caixa("ckAlteraDescProd")->setChecked(true);
    caixa("CkImprimeVendaaPrazo")->setChecked(true);
    findChild<QRadioButton*>(P("MudarDataNao"))->setChecked(true);
    findChild<QRadioButton*>(P("TipoAcesso0"))->setChecked(true);
    // setChecked on the first access type does not run TipoAcessoClick, so the grid and its filter
    // are hidden here.
    grdAcessos->hide();
    findChild<QWidget*>(P("pnlFiltraMenu"))->hide();
    findChild<QLineEdit*>(P("edtFiltrar"))->clear();
    botao("BtAcesso")->setEnabled(false);
    for (const CampoConsulta& c : kConsultas) consulta(c.tipo)->setCurrentIndex(-1);
    m_selecoes.clear();
    // usuarioDaTela starts from Carregado. Left as it was, the previous user's fingerprints and
    // stored-password flag would go into the next one included.
    Carregado = TUsuarioCadastro{};
    m_codigoCartao = 0;
    // eventFilter sees the field being hidden and hides its label with it.
    edit("ReSenha")->hide();
}

void TCadUsuarios::CarregaUsuario(const TUsuarioCadastro& u) {
    // Kept whole, including the values that have no control, so that they come back unchanged at
    // the save.
    Carregado = u;
    // Filled before the access type further down, since TipoAcessoClick takes the login for the
    // grid from this field.
    edit("Usuario")->setText(u.Usuario);
    edit("Senha")->clear();  // the stored password is never shown; empty keeps it
    const std::pair<const char*, QString> textos[] = {
        {"Nome", u.Nome}, {"Lotacao", u.Lotacao}, {"Cargo", u.Cargo}, {"RE", u.RE}, {"Ramal", u.Ramal},
        {"Departamento", u.Departamento}, {"Equipamento", u.Equipamento}, {"Impressora", u.Impressora},
        {"CodVendedor", u.CodVendedor}, {"CodEmpresa", u.CodEmpresa}, {"CodPerfilCE", u.CodPerfilCE}, {"CodComprador", u.CodComprador}};
    // The texts go before the boxes: setting the branch runs the rule that may tick
    // chkImpOutrasFiliais, and the record's own value, set later, has the last word.
    for (const auto& [n, v] : textos) edit(n)->setText(v);
    // setText does not emit textEdited, so the look-ups do not follow by themselves.
    for (const CampoConsulta& c : kConsultas) posicionaConsulta(c.tipo, codigo(c.tipo)->text().trimmed());
    const std::pair<const char*, bool> caixas[] = {
        {"CBAutorizaOC", u.AutorizaOC}, {"CBAutorizaSolicitacao", u.AutorizaSolic}, {"CBAutorizacaoDireta", u.AutorizaDireta},
        {"ChkHabilitaPrecodeCusto", u.HabilitaPrecodeCustoOrdProd}, {"ckAutorizaLimCli", u.AutorizaLimCli}, {"ckGerente", u.Gerente},
        {"cbLiberaTroca", u.LiberaTroca}, {"cbAutorizaDesconto", u.UsuariosDescLiq}, {"cbPodeBaixarCheque", u.PodeBaixarCheque},
        {"cbPodeEstornarCheque", u.PodeEstornarCheque}, {"ChkAlteraExcluiCliente", u.NaoAlteraOuExclui},
        {"chkUtilizaPipedrive", u.UtilizaPipedrive}, {"chkCancFaturamentoAposPrazo", u.CancelaFaturamentoAposPrazo},
        {"chHabilitado", u.Ativo}, {"chbAprovaConfOc", u.AprovaConferenciaOc}, {"ckAlteraDescProd", u.AlteraDescProdOrc},
        {"Tipo51", u.Tipo51}, {"Tipo55", u.Tipo55}, {"chkAlteraVoid", u.PodeAlterarNumeroDoVoid},
        {"CkImprimeVendaaPrazo", u.ImprimeVendaaPrazo}, {"chkAtualizaPrecoCustoVendaManual", u.AlteraPrecoCustoVendaManual},
        {"chkBaixaNegativacaoCliente", u.BaixaNegativacaoCliente}, {"chkExibeStatusBackupNow", u.ExibeStatusBackupNow},
        {"chkImpOutrasFiliais", u.ImprimeRelOutrasFiliais}, {"chkAgendaEnvioXML", u.AgendaEnvioXml}};
    for (const auto& [n, v] : caixas) caixa(n)->setChecked(v);
    const std::pair<const char*, double> numeros[] = {
        {"PercDescMax", u.PercDescMax}, {"PercDescMaxCart", u.PercDescMaxCart}, {"PrazoMedioMax", u.PrazoMedioMax},
        {"MaxDescLiq", u.PercMaxDesCliq}, {"edtPercMaxDescontoCheckout", u.PercMaxDescCheckout}, {"TempoOcioso", u.TempoOcioso}};
    for (const auto& [n, v] : numeros) numero(n)->setValue(v);
    findChild<QRadioButton*>(u.PodeMexerData ? P("MudarDataSim") : P("MudarDataNao"))->setChecked(true);
    // The whole map is replaced, so no selection of the previous user stays behind. The keys are
    // the coluna values of kSelecoes plus the one of the price button.
    m_selecoes = {{P("CODOPERCAUTORIZADOS"), u.CodOpercAutorizados}, {P("TPVENDAAUTORIZADOS"), u.TpVendaAutorizados},
                  {P("TPVENDAAUTORIZADOSORC"), u.TpVendaAutorizadosOrc}, {P("TPVENDAAUTCHECKOUT"), u.TpVendaAutCheckout},
                  {P("TPLANCBANCARIO"), u.TpLancBancario}, {P("PRECOSAALTERAR"), u.PrecosAAlterar}};
    m_codigoCartao = u.CodigoAleatorio;
    setTipoAcesso(LeTipoAcesso(conexao(), u.Usuario, CodigoSistemaAtual.get()));
    // Needed when the new user has the same type as the one before: setTipoAcesso then sees no
    // change and does not rebuild the grid.
    if (tipoAcesso() != AcessoTotal) montaGrade(u.Usuario);
}

TUsuarioCadastro TCadUsuarios::usuarioDaTela() const {
    // A copy of what was loaded, overwritten field by field. Values without a control, such as the
    // fingerprints and the stored-password flag, survive this way.
    TUsuarioCadastro u = Carregado;
    u.Usuario = edit("Usuario")->text().trimmed();
    // Taken as typed, without trimming. When altering, an empty text stands for the stored
    // password, which ValidaSenha lets through.
    u.Senha = edit("Senha")->text();
    u.Nome = edit("Nome")->text();
    u.Lotacao = edit("Lotacao")->text();
    u.Cargo = edit("Cargo")->text();
    u.RE = edit("RE")->text();
    u.Ramal = edit("Ramal")->text();
    u.Departamento = edit("Departamento")->text();
    u.Equipamento = edit("Equipamento")->text();
    u.Impressora = edit("Impressora")->text();
    u.CodVendedor = edit("CodVendedor")->text();
    u.CodEmpresa = edit("CodEmpresa")->text();
    u.CodPerfilCE = edit("CodPerfilCE")->text();
    u.CodComprador = edit("CodComprador")->text();
    u.AutorizaOC = caixa("CBAutorizaOC")->isChecked();
    u.AutorizaSolic = caixa("CBAutorizaSolicitacao")->isChecked();
    u.AutorizaDireta = caixa("CBAutorizacaoDireta")->isChecked();
    u.HabilitaPrecodeCustoOrdProd = caixa("ChkHabilitaPrecodeCusto")->isChecked();
    u.AutorizaLimCli = caixa("ckAutorizaLimCli")->isChecked();
    u.Gerente = caixa("ckGerente")->isChecked();
    u.LiberaTroca = caixa("cbLiberaTroca")->isChecked();
    u.UsuariosDescLiq = caixa("cbAutorizaDesconto")->isChecked();
    u.PodeBaixarCheque = caixa("cbPodeBaixarCheque")->isChecked();
    u.PodeEstornarCheque = caixa("cbPodeEstornarCheque")->isChecked();
    u.NaoAlteraOuExclui = caixa("ChkAlteraExcluiCliente")->isChecked();
    u.UtilizaPipedrive = caixa("chkUtilizaPipedrive")->isChecked();
    u.CancelaFaturamentoAposPrazo = caixa("chkCancFaturamentoAposPrazo")->isChecked();
    u.Ativo = caixa("chHabilitado")->isChecked();
    u.AprovaConferenciaOc = caixa("chbAprovaConfOc")->isChecked();
    u.PodeMexerData = findChild<QRadioButton*>(P("MudarDataSim"))->isChecked();
    u.AlteraDescProdOrc = caixa("ckAlteraDescProd")->isChecked();
    u.Tipo51 = caixa("Tipo51")->isChecked();
    u.Tipo55 = caixa("Tipo55")->isChecked();
    u.PodeAlterarNumeroDoVoid = caixa("chkAlteraVoid")->isChecked();
    u.ImprimeVendaaPrazo = caixa("CkImprimeVendaaPrazo")->isChecked();
    u.AlteraPrecoCustoVendaManual = caixa("chkAtualizaPrecoCustoVendaManual")->isChecked();
    u.BaixaNegativacaoCliente = caixa("chkBaixaNegativacaoCliente")->isChecked();
    u.ExibeStatusBackupNow = caixa("chkExibeStatusBackupNow")->isChecked();
    u.ImprimeRelOutrasFiliais = caixa("chkImpOutrasFiliais")->isChecked();
    u.AgendaEnvioXml = caixa("chkAgendaEnvioXML")->isChecked();
    u.PercDescMax = numero("PercDescMax")->Value();
    u.PercDescMaxCart = numero("PercDescMaxCart")->Value();
    u.PrazoMedioMax = numero("PrazoMedioMax")->Value();
    u.PercMaxDesCliq = numero("MaxDescLiq")->Value();
    u.PercMaxDescCheckout = numero("edtPercMaxDescontoCheckout")->Value();
    u.TempoOcioso = numero("TempoOcioso")->Value();
    // find instead of operator[], which would insert and is not possible in a const method. A
    // selection that was never made gives an empty text.
    auto sel = [this](const char* c) {
        const auto it = m_selecoes.find(QString::fromLatin1(c));
        return it == m_selecoes.end() ? QString() : it->second;
    };
    u.CodOpercAutorizados = sel("CODOPERCAUTORIZADOS");
    u.TpVendaAutorizados = sel("TPVENDAAUTORIZADOS");
    u.TpVendaAutorizadosOrc = sel("TPVENDAAUTORIZADOSORC");
    u.TpVendaAutCheckout = sel("TPVENDAAUTCHECKOUT");
    u.TpLancBancario = sel("TPLANCBANCARIO");
    u.PrecosAAlterar = sel("PRECOSAALTERAR");
    u.CodigoAleatorio = m_codigoCartao;
    return u;
}

// Opens or closes the whole form first and then applies the exceptions, so the order counts. It
// reads ModoOperacao, the access type and the login, which must be in place before the call.
void TCadUsuarios::HabilitaCamposUsuario(bool sim) {
    for (const CampoTexto& c : kTextos) edit(c.nome)->setEnabled(sim);
    // Goes through edit() although these are numeric fields, which relies on TNumEdit being a
    // QLineEdit.
    for (const CampoNumero& c : kNumeros) edit(c.nome)->setEnabled(sim);
    for (const Caixa& c : kCaixas) caixa(c.nome)->setEnabled(sim);
    for (const Selecao& s : kSelecoes) botao(s.botao)->setEnabled(sim);
    for (const char* b : {"BtAutorPreco", "BtAtivaTpOperUsua", "BtCadDigitais", "BtAcesso"}) botao(b)->setEnabled(sim);
    findChild<QWidget*>(P("MudarData"))->setEnabled(sim);
    findChild<QWidget*>(P("TipoAcesso"))->setEnabled(sim && ModoOperacao != QLatin1String("E"));
    grdAcessos->setEnabled(sim);
    findChild<QWidget*>(P("pnlFiltraMenu"))->setEnabled(sim && tipoAcesso() == AcessoPersonalizado);
    botao("BtImportar")->setEnabled(sim && tipoAcesso() == AcessoTotalModulo);
    // Left off even when the form opens. The methods that know the level of the client option,
    // TipoAcessoClick, ValidaUsuario and alternaNaGrade, turn it on afterwards.
    caixa("ChkAlteraExcluiCliente")->setEnabled(false);
    // Overrides the loop above: the branch is open to the master login alone.
    edit("CodEmpresa")->setEnabled(sim && LoginMestre(UsuarioLogadoLogin.get()));
    // After the line for the branch, so that each look-up ends up in the same state as its code
    // and a locked code cannot be changed through its box.
    for (const CampoConsulta& c : kConsultas) consulta(c.tipo)->setEnabled(codigo(c.tipo)->isEnabled());
    for (const char* b : {"btnInfoCancFatAposPrazo", "btnInfImpOutrasFiliais"}) botao(b)->setEnabled(sim);
    if (!sim) edit("ReSenha")->hide();
    bool cartao = false;
    // The card needs a loaded user, so it is offered only when altering. Both sides count: the
    // user must be the master login or a manager, the branch must use the checkout, and the one
    // logged in must be the master login or a manager.
    if (sim && ModoOperacao == QLatin1String("A")) {
        try {
            const QString login = edit("Usuario")->text().trimmed();
            const auto filial = TSessao::get().getFilialLogada();
            const auto logado = TSessao::get().getUsuarioLogado();
            cartao = (LoginMestre(login) || caixa("ckGerente")->isChecked()) && filial->UtilizaveltraxCheckout() == 1 &&
                     (LoginMestre(logado->Usuario()) || logado->Gerente().trimmed() == QLatin1String("S"));
        } catch (const std::exception& e) {
            qCDebug(lcUsuarios) << "cartão de identificação: filial ou sessão não lidas:" << mensagemDe(e);
        }
    }
    botao("btnCartaoIdentificacao")->setEnabled(cartao);
}

void TCadUsuarios::AjustaBotoesPorNivel() {
    const TOperadorCadastro o = operador();
    // Level 3 may do all of it, level 2 all but delete, level 1 only search and consult. Another
    // level leaves these buttons off.
    const bool n3 = o.Nivel == QLatin1String("3"), n2 = o.Nivel == QLatin1String("2"), n1 = o.Nivel == QLatin1String("1");
    botao("BtInc")->setEnabled((n3 || n2) && !o.SomenteServidor);
    botao("BtAlt")->setEnabled((n3 || n2) && !o.SomenteServidor);
    botao("BtExc")->setEnabled(n3 && !o.SomenteServidor);
    botao("BtLista")->setEnabled(n3 || n2);
    botao("BtPesq")->setEnabled(n3 || n2 || n1);
    botao("btnConsultar")->setEnabled(n3 || n2 || n1);
    botao("BtOk")->setEnabled(false);
    botao("BtCancelar")->setEnabled(false);
    findChild<QStatusBar*>(P("BarraStatus"))->clearMessage();
}

void TCadUsuarios::voltaAoRepouso() {
    UsuarioSelecionado = false;
    // Cleared before the fields are disabled and emptied, because the methods called next decide
    // by the mode.
    ModoOperacao.clear();
    HabilitaCamposUsuario(false);
    LimpaCamposUsuario();
    AjustaBotoesPorNivel();
    // "D" takes the marks off without losing the list of logins, which is read only when the
    // window opens.
    for (auto& u : Replicacao) u.Marcador = P("D");
    ModoImportacao = false;
    Importacao.reset();
    // Dropped with the operation, so that the next save does not take the operation types chosen
    // for this user.
    DlgTpOperUsua.reset();
}

// Expects ModoOperacao to be set by the button that was pressed. The other operations stay closed
// until voltaAoRepouso, so two cannot run at once.
void TCadUsuarios::IniciaOperacao() {
    botao("BtCancelar")->setEnabled(true);
    for (const char* b : {"BtAlt", "BtExc", "BtPesq", "btnConsultar", "BtInc", "BtLista"}) botao(b)->setEnabled(false);
    auto* status = findChild<QStatusBar*>(P("BarraStatus"));
    if (ModoOperacao == QLatin1String("I")) {
        status->showMessage(P("Inclusão"));
        // Clear, choose the type, then open the form. Clearing sets the type back to total, and
        // HabilitaCamposUsuario looks at the type to decide on the filter and the import button.
        LimpaCamposUsuario();
        // A new user starts with the widest access the operator may give.
        int tipo = AcessoPersonalizado;
        // If the operator's type cannot be read, the personalised one stays, which gives nothing
        // by itself.
        try {
            tipo = TipoAcessoMaisAmplo(conexao(), UsuarioLogadoLogin.get(), CodigoSistemaAtual.get());
        } catch (const std::exception& e) {
            qCDebug(lcUsuarios) << "tipo de acesso do operador não lido:" << mensagemDe(e);
            // the narrowest: the save checks again in any case
        }
        setTipoAcesso(tipo);
        HabilitaCamposUsuario(true);
        botao("BtOk")->setEnabled(true);
        edit("Usuario")->setFocus();
    } else if (ModoOperacao == QLatin1String("C")) {
        LimpaCamposUsuario();
        // Only the login is opened. Enter on it runs ValidaUsuario, which shows the user found.
        edit("Usuario")->setEnabled(true);
        edit("Usuario")->setFocus();
    } else if (ModoOperacao == QLatin1String("A")) {
        status->showMessage(P("Alteração"));
        // With a user already on the window the form opens at once, the login excepted, as it
        // identifies the record being altered. Otherwise the login is asked for and ValidaUsuario
        // opens the rest.
        if (UsuarioSelecionado) {
            HabilitaCamposUsuario(true);
            edit("Usuario")->setEnabled(false);
            botao("BtOk")->setEnabled(true);
            botao("BtImportar")->setEnabled(tipoAcesso() == AcessoTotalModulo);
            edit("Senha")->setFocus();
        } else {
            LimpaCamposUsuario();
            edit("Usuario")->setEnabled(true);
            edit("Usuario")->setFocus();
        }
    } else if (ModoOperacao == QLatin1String("E")) {
        status->showMessage(P("Exclusão"));
        // A user already shown goes straight to the confirmation. Otherwise the login is typed,
        // and Enter or Ok leads to ExcluiUsuario through ValidaUsuario.
        if (UsuarioSelecionado) ExcluiUsuario();
        else {
            botao("BtOk")->setEnabled(true);
            LimpaCamposUsuario();
            edit("Usuario")->setEnabled(true);
            edit("Usuario")->setFocus();
        }
    }
}

void TCadUsuarios::BtIncClick() {
    ModoOperacao = P("I");
    UsuarioSelecionado = false;
    IniciaOperacao();
}

void TCadUsuarios::BtAltClick() {
    // Covers the user already on the window; a login typed later goes through the same two checks
    // in ValidaUsuario.
    if (edit("Usuario")->text().trimmed() == QLatin1String("ADMIN")) {
        TMessageUtil::Alerta(P("Usuário ADMIN não pode ser alterado nem excluído."));
        return;
    }
    // The answer is the reason for the refusal, and an empty one means that the operator may go
    // on.
    if (const QString recusa = VerificaAlvoMestre(operador(), edit("Usuario")->text()); !recusa.isEmpty()) {
        TMessageUtil::Alerta(recusa);
        return;
    }
    ModoOperacao = P("A");
    IniciaOperacao();
}

void TCadUsuarios::BtExcClick() {
    const QString login = edit("Usuario")->text().trimmed();
    if (login.isEmpty() && UsuarioSelecionado) {
        TMessageUtil::Alerta(P("Selecione um usuário antes de excluir."));
        return;
    }
    if (login == QLatin1String("ADMIN")) {
        TMessageUtil::Alerta(P("Usuário ADMIN não pode ser alterado/excluído."));
        return;
    }
    // Asked again here although ExcluiUsuario checks the permission too, so that the window does
    // not even enter the deletion mode.
    if (const QString recusa = VerificaAlvoMestre(operador(), login); !recusa.isEmpty()) {
        TMessageUtil::Alerta(recusa);
        return;
    }
    ModoOperacao = P("E");
    IniciaOperacao();
}

void TCadUsuarios::btnConsultarClick() {
    ModoOperacao = P("C");
    IniciaOperacao();
}

void TCadUsuarios::MostraUsuarioSelecionado(const QString& login) {
    const auto u = LeUsuarioCadastro(conexao(), login);
    // The user may have been removed since the search; the window then stays as it is.
    if (!u) return;
    // Set before the record is loaded, because TipoAcessoClick locks the grid by this mode.
    ModoOperacao = P("P");
    CarregaUsuario(*u);
    HabilitaCamposUsuario(false);
    UsuarioSelecionado = true;
    const TOperadorCadastro o = operador();
    // From here the shown user can be altered or deleted, as the level allows, or left with
    // Cancelar, which brings the other operations back.
    botao("BtAlt")->setEnabled((o.Nivel == QLatin1String("3") || o.Nivel == QLatin1String("2")) && !o.SomenteServidor);
    botao("BtExc")->setEnabled(o.Nivel == QLatin1String("3") && !o.SomenteServidor);
    for (const char* b : {"BtInc", "BtPesq", "btnConsultar", "BtLista"}) botao(b)->setEnabled(false);
    botao("BtCancelar")->setEnabled(true);
    botao("BtOk")->setEnabled(false);
}

void TCadUsuarios::BtPesqClick() {
    const QString login = Dialogos.Pesquisa ? Dialogos.Pesquisa().trimmed() : QString();
    // The login is looked up again instead of trusting the dialog's answer. An empty or unknown
    // one brings the buttons back to the operator's level.
    if (!login.isEmpty() && ExisteUsuario(conexao(), login)) {
        MostraUsuarioSelecionado(login);
        return;
    }
    UsuarioSelecionado = false;
    HabilitaCamposUsuario(false);
    AjustaBotoesPorNivel();
}

bool TCadUsuarios::ValidaUsuario() {
    QLineEdit* e = edit("Usuario");
    // A disabled login was accepted earlier. This lets Ok run the check a second time without
    // reading the record again and losing what was typed.
    if (!e->isEnabled()) return true;
    const QString login = e->text().trimmed();
    auto limpa = [this] {
        for (const char* n : {"Usuario", "Senha", "ReSenha"}) edit(n)->clear();
    };
    if (login.isEmpty()) {
        TMessageUtil::Alerta(P("Usuário não pode ficar em branco."), e);
        return false;
    }
    // Including, altering or deleting ADMIN or MESTRE is theirs alone.
    if (ModoOperacao == QLatin1String("I") || ModoOperacao == QLatin1String("A") || ModoOperacao == QLatin1String("E")) {
        if (const QString recusa = VerificaAlvoMestre(operador(), login); !recusa.isEmpty()) {
            TMessageUtil::Alerta(recusa, e);
            limpa();
            return false;
        }
    }
    const auto u = LeUsuarioCadastro(conexao(), login);
    if (u) {
        // The same lookup serves both ways: when including, a login that exists is the error; in
        // the other modes, one that does not.
        if (ModoOperacao == QLatin1String("I")) {
            TMessageUtil::Alerta(P("Usuário já cadastrado."), e);
            limpa();
            return false;
        }
        if (login == QLatin1String("ADMIN") && (ModoOperacao == QLatin1String("A") || ModoOperacao == QLatin1String("E"))) {
            TMessageUtil::Alerta(P("Usuário ADMIN não pode ser alterado/excluido."), e);
            limpa();
            return false;
        }
        // Loads the record only on Enter. eventFilter stores Key_Return for both Enter keys, while
        // BtOkClick stores 12, so the Ok button does not overwrite the window from the database.
        if (UltimaTecla == Qt::Key_Return && ModoOperacao != QLatin1String("I")) {
            if (ModoOperacao == QLatin1String("C")) {
                MostraUsuarioSelecionado(login);
                return true;
            }
            CarregaUsuario(*u);
        }
        if (ModoOperacao == QLatin1String("A")) {
            // After CarregaUsuario, since the state of the filter, the import and the card depends
            // on the user's type and on the manager box.
            HabilitaCamposUsuario(true);
            // Undoes the general locking of this box when the user has a level for the client
            // option under either of its two texts.
            caixa("ChkAlteraExcluiCliente")->setEnabled(NivelPorExtenso(conexao(), login, P(ExtensoClientes)) != -1 ||
                                                         NivelPorExtenso(conexao(), login, P(ExtensoClientesAntigo)) != -1);
            // From now on the login is fixed, and ValidaUsuario answers true at its first test.
            e->setEnabled(false);
            botao("BtOk")->setEnabled(true);
            botao("BtImportar")->setEnabled(true);
        }
        if (ModoOperacao == QLatin1String("E")) {
            e->setEnabled(false);
            ExcluiUsuario();
        }
    } else if (ModoOperacao != QLatin1String("I")) {
        TMessageUtil::Alerta(P("Usuário não encontrado."), e);
        limpa();
        return false;
    }
    return true;
}

bool TCadUsuarios::ValidaSenha() {
    QLineEdit* s = edit("Senha");
    if (!s->isEnabled()) return true;
    // An empty field means "keep the password", but only when altering a user who has one. A new
    // user, or one without a password, must type it.
    const bool mantem = ModoOperacao == QLatin1String("A") && Carregado.TemSenha && s->text().isEmpty();
    if (mantem) return true;
    if (s->text().isEmpty()) {
        TMessageUtil::Alerta(P("A senha não pode ficar em branco."), s);
        return false;
    }
    // The search for a repeated password is made only for companies that require unique ones; the
    // condition before the && spares the others the reading.
    if (EmpresaExigeSenhaUnica(NomeEmpresaGeral.get()) && SenhaRepetida(conexao(), edit("Usuario")->text(), s->text())) {
        TMessageUtil::Alerta(P("A senha informada já está sendo utilizada por outro usuário."), s);
        s->clear();
        return false;
    }
    // Showing the retype makes it the next field for Enter, and the count of attempts starts again
    // with each password accepted here.
    edit("ReSenha")->show();
    edit("ReSenha")->setEnabled(true);
    m_tentativasSenha = 0;
    return true;
}

bool TCadUsuarios::ConfereSenha() {
    QLineEdit* s = edit("Senha");
    QLineEdit* r = edit("ReSenha");
    if (ModoOperacao == QLatin1String("A") && Carregado.TemSenha && s->text().isEmpty()) return true;
    // Hidden as soon as it matches, so the field and its label are seen only while a confirmation
    // is due.
    if (r->text() == s->text()) {
        m_tentativasSenha = 0;
        r->hide();
        return true;
    }
    // Counts the mismatches since ValidaSenha last ran: the first three, with the count at 0, 1
    // and 2, clear the retype and stay there. The fourth hides it, and the user starts again from
    // the password.
    if (m_tentativasSenha < 3) {
        TMessageUtil::Alerta(P("Senhas incompatíveis."), r);
        r->clear();
        ++m_tentativasSenha;
    } else {
        TMessageUtil::Alerta(P("Senhas incompatíveis. Por favor tente de novo."), s);
        r->hide();
    }
    return false;
}

void TCadUsuarios::BtOkClick() {
    // Any value but Key_Return will do: it tells ValidaUsuario that the call does not come from
    // Enter on the login.
    UltimaTecla = 12;
    // When deleting, ValidaUsuario itself goes on to ExcluiUsuario, so there is nothing to save
    // here.
    if (ModoOperacao == QLatin1String("E")) {
        ValidaUsuario();
        return;
    }
    // Each check shows its own message and the first refusal stops the rest. ValidaSenha comes
    // before ConfereSenha because it brings up the retype and resets the count that the other
    // uses.
    if (!ValidaUsuario() || !ValidaSenha() || !ConfereSenha()) return;
    TGravacaoUsuario g;
    g.Modo = ModoOperacao == QLatin1String("I") ? QLatin1Char('I') : QLatin1Char('A');
    g.Usuario = usuarioDaTela();
    // The answer is the name of the offending field, empty when there is none; it is used as an
    // object name to point the message at that field.
    const QString negativo = LimiteNegativo(g.Usuario);
    if (!negativo.isEmpty()) {
        TMessageUtil::Alerta(P("Valor negativo inválido."), edit(negativo.toLatin1().constData()));
        return;
    }
    g.TipoAcesso = tipoAcesso();
    g.Grade = Grade->Linhas;
    // An import left over from an earlier attempt is not sent when the mode is off.
    g.Importacao = ModoImportacao ? Importacao : std::nullopt;
    // Only the logins marked "M" receive the copy; the others in the list carry "D" or no mark.
    for (const auto& u : Replicacao)
        if (u.Marcador == QLatin1String("M")) g.Replicar << u.Usuario;
    // If the dialog was not opened, the list stays empty, and an empty list leaves the stored
    // operation types untouched in GravaTiposOperacao.
    if (DlgTpOperUsua) g.TiposOperacao = DlgTpOperUsua->Selecionados;
    try {
        g.GravaPerfilCE = UtilizaControleEntrega(conexao());
    } catch (const std::exception& e) {
        qCDebug(lcUsuarios) << "controle de entregas não lido ao gravar:" << mensagemDe(e);
    }
    // Asked on the complete data just before writing, because the state of the buttons only guides
    // the user and does not replace this check.
    const QString recusa = VerificaPermissaoGravacao(conexao(), operador(), g, CodigoSistemaAtual.get());
    if (!recusa.isEmpty()) {
        TMessageUtil::Alerta(recusa);
        return;
    }
    try {
        QSqlDatabase c = conexao();
        GravaUsuario(c, g, CodigoSistemaAtual.get());
    } catch (const std::exception& e) {
        // The window keeps the data typed so that the save can be tried again, but the import is
        // switched off and the grid is sent as it stands.
        ModoImportacao = false;
        TMessageUtil::Alerta(P("Erro ao gravar os Acessos.\rMotivo: ") + mensagemDe(e));
        return;
    }
    try {
        // The user just saved may be the one logged in, so the session reads him again. A failure
        // here is only logged, as the record is already written.
        TSessao::get().setUsuarioLogado(UsuarioLogadoLogin.get());
    } catch (const std::exception& e) {
        qCDebug(lcUsuarios) << "sessão não atualizada:" << mensagemDe(e);
    }
    voltaAoRepouso();
}

void TCadUsuarios::ExcluiUsuario() {
    const QString login = edit("Usuario")->text().trimmed();
    // The permission is checked before the database is asked about the user's links and movements.
    const QString recusa = VerificaPermissaoExclusao(operador(), login);
    if (!recusa.isEmpty()) {
        TMessageUtil::Alerta(recusa);
        return;
    }
    QSqlDatabase c = conexao();
    switch (AvaliaExclusao(c, login)) {
        case TResultadoExclusao::Recusada: TMessageUtil::Alerta(P("Este usuário não pode ser apagado.")); return;
        case TResultadoExclusao::Operador: TMessageUtil::Alerta(P("Este usuário está ligado a um operador.")); return;
        case TResultadoExclusao::TemMovimento:
            // A user with movements cannot be deleted, so he is offered to be deactivated.
            // Answering no changes nothing and also returns the window to rest.
            if (TMessageUtil::Confirmacao(P("Usuário possui movimentos, não podendo assim ser excluído.\rDeseja colocá-lo em situação 'Desativado'?"))) {
                try {
                    DesativaUsuario(c, login);
                } catch (const std::exception& e) {
                    TMessageUtil::Alerta(P("Ocorreu um erro durante a alteração do usuário:\r") + mensagemDe(e));
                    // After an error the window stays on this user, while the normal ends of both
                    // cases go on to voltaAoRepouso.
                    return;
                }
            }
            break;
        case TResultadoExclusao::Confirmar:
            if (TMessageUtil::Confirmacao(P("Confirma exclusão do usuário \"") + login + P("\"?"))) {
                try {
                    ApagaUsuario(c, login);
                } catch (const std::exception& e) {
                    TMessageUtil::Alerta(mensagemDe(e));
                    return;
                }
            }
            break;
    }
    voltaAoRepouso();
}

// True means that the window may drop what was typed. Only including and altering ask, since the
// other modes have nothing to lose.
bool TCadUsuarios::ConfirmaAbandono() {
    if (ModoOperacao != QLatin1String("I") && ModoOperacao != QLatin1String("A")) return true;
    QString texto = P("Deseja realmente abortar esta operação?");
    // The code differs from the one loaded, so a card was generated in this operation and its code
    // would be lost without the save.
    if (m_codigoCartao != Carregado.CodigoAleatorio && botao("btnCartaoIdentificacao")->isEnabled())
        texto = P("O cartão de identificação do usuário foi gerado.\rSe a operação for abortada, esse dado poderá ser perdido.\r\r") + texto;
    return TMessageUtil::ConfirmacaoPadraoNao(texto);
}

void TCadUsuarios::BtCancelarClick() {
    if (!ConfirmaAbandono()) return;
    voltaAoRepouso();
}

void TCadUsuarios::BtImportarClick() {
    if (!Dialogos.Importa) return;
    const auto r = Dialogos.Importa(edit("Usuario")->text().trimmed());
    // No result means that the dialog was cancelled, and nothing changes.
    if (!r) return;
    // Both are set before the access type, because TipoAcessoClick looks at them to take the grid
    // from the user copied from.
    Importacao = r;
    ModoImportacao = true;
    setTipoAcesso(LeTipoAcesso(conexao(), r->Origem, CodigoSistemaAtual.get()));
    // The type belongs to the imported rights, so it is locked; changing it would rebuild the grid
    // and mix the two.
    findChild<QWidget*>(P("TipoAcesso"))->setEnabled(false);
    // Rebuilds also when both users have the same type, a case in which setTipoAcesso does
    // nothing.
    if (tipoAcesso() != AcessoTotal) montaGrade(r->Origem);
}

void TCadUsuarios::BtAcessoClick() {
    if (Dialogos.Replica) Dialogos.Replica(Replicacao);
}

void TCadUsuarios::closeEvent(QCloseEvent* e) {
    // Ignoring the event keeps the window open. Each way of closing it passes here, so the
    // question cannot be skipped with the frame's button.
    if (!ConfirmaAbandono()) {
        e->ignore();
        return;
    }
    DlgTpOperUsua.reset();
    QWidget::closeEvent(e);
}

// Sees the keys of the controls before they do. Returning true keeps the key from the control;
// false, or the base class's answer, lets it through.
bool TCadUsuarios::eventFilter(QObject* o, QEvent* e) {
    // The retype's label shows and hides with it.
    if ((e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) && o == edit("ReSenha")) {
        if (QWidget* rotulo = findChild<QWidget*>(P("lblReSenha"))) rotulo->setVisible(e->type() == QEvent::ShowToParent);
        return false;
    }
    // Off while BtListaClick has the print dialog open.
    if (!KeyPreview) return QWidget::eventFilter(o, e);
    if (e->type() == QEvent::KeyRelease) {
        // UltimaTecla lives from press to release, so a check that runs later does not take an old
        // Enter for a new one.
        UltimaTecla = 0;
        return QWidget::eventFilter(o, e);
    }
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(o, e);
    const int k = static_cast<QKeyEvent*>(e)->key();
    // Handled before the general keys, since the view itself would use Space to change the
    // selection.
    if (o == grdAcessos && k == Qt::Key_Space) {
        UltimaTecla = k;
        alternaNaGrade(grdAcessos->currentIndex());
        return true;
    }
    if (k != Qt::Key_Return && k != Qt::Key_Enter) {
        UltimaTecla = k;
        // Function keys, Esc and the up arrow are the window's; the others go on to the control.
        return trataTecla(o, k) || QWidget::eventFilter(o, e);
    }
    if (o == grdAcessos) {
        alternaNaGrade(grdAcessos->currentIndex());
        return true;
    }
    // The keypad's Enter is stored as Key_Return too, because ValidaUsuario compares with that
    // value alone.
    UltimaTecla = Qt::Key_Return;
    bool passa = true;
    // One check for each field that has one; the others pass. The controls are compared by
    // pointer, so a field needs a line here to be checked on Enter.
    if (o == edit("Usuario")) passa = ValidaUsuario();
    else if (o == edit("Senha")) passa = ValidaSenha();
    else if (o == edit("ReSenha")) passa = ConfereSenha();
    else if (o == codigo(TConsultaCodigo::Vendedor)) passa = ValidaVendedor();
    else if (o == codigo(TConsultaCodigo::Filial)) passa = ValidaEmpresa();
    else if (o == codigo(TConsultaCodigo::Comprador)) passa = ValidaComprador();
    else if (o == codigo(TConsultaCodigo::PerfilEntrega)) passa = ValidaPerfilCE();
    else if (auto* le = qobject_cast<TNumEdit*>(o)) {
        for (const CampoNumero& c : kNumeros)
            if (le->objectName() == QLatin1String(c.nome) && le->Value() < 0) {
                TMessageUtil::Alerta(P("Valor negativo inválido."), le);
                le->clear();
                passa = false;
            }
    }
    // A refused field keeps the focus and the key goes no further.
    if (!passa) return true;
    // The exceptions to the tab order are asked first, and the next control is used only when none
    // applies. Enter on a button also moves on and does not press it.
    if (!focoDepoisDoEnter(o)) {
        focusNextChild();
        // Entering the seller's or buyer's look-up with its code blank drops its list.
        for (TConsultaCodigo c : {TConsultaCodigo::Vendedor, TConsultaCodigo::Comprador})
            if (focusWidget() == consulta(c) && codigo(c)->text().trimmed().isEmpty()) consulta(c)->showPopup();
    }
    return true;
}

void TCadUsuarios::focaGradeOuOk() {
    // isVisibleTo asks whether the grid itself was hidden, as total access does, and not whether
    // the window is on the screen at the moment.
    if (grdAcessos->isEnabled() && grdAcessos->isVisibleTo(this)) grdAcessos->setFocus();
    else botao("BtOk")->setFocus();
}

// Returns true when it has moved the focus itself; false leaves the step to the normal tab order.
bool TCadUsuarios::focoDepoisDoEnter(QObject* o) {
    auto podeFocar = [this](QWidget* w) { return w && w->isEnabled() && w->isVisibleTo(this); };
    // The radio buttons are children of the group, so one test covers the three.
    if (o && o->parent() == findChild<QWidget*>(P("TipoAcesso"))) {
        edit("Nome")->setFocus();
        return true;
    }
    if (o == codigo(TConsultaCodigo::Vendedor) || o == consulta(TConsultaCodigo::Vendedor)) {
        // While the branch can be edited or the buyer is not hidden, the normal order leads to
        // them. Only when neither is the case does the focus jump to the grid or to Ok.
        if (edit("CodEmpresa")->isEnabled() || !edit("CodComprador")->isHidden()) return false;
        focaGradeOuOk();
        return true;
    }
    // With the code blank, the list is opened for a choice. With a code typed there is nothing to
    // choose, and the normal order goes on.
    for (TConsultaCodigo c : {TConsultaCodigo::Filial, TConsultaCodigo::PerfilEntrega})
        if (o == codigo(c) && codigo(c)->text().trimmed().isEmpty() && podeFocar(consulta(c))) {
            consulta(c)->setFocus();
            consulta(c)->showPopup();
            return true;
        }
    // Leaves the branch's list for the buyer if that field exists on the window; otherwise for the
    // first limit or, if that is closed, the grid.
    if (o == consulta(TConsultaCodigo::Filial)) {
        if (!edit("CodComprador")->isHidden()) return false;
        if (podeFocar(edit("PercDescMax"))) edit("PercDescMax")->setFocus();
        else grdAcessos->setFocus();
        return true;
    }
    if (o == consulta(TConsultaCodigo::Comprador)) {
        if (!podeFocar(grdAcessos)) return false;
        grdAcessos->setFocus();
        return true;
    }
    if (o == botao("BtAtivaTpOperUsua")) {
        focaGradeOuOk();
        return true;
    }
    // Enter jumps from the last limit to the selection buttons, past the permission boxes that
    // ordenaCaixasNoTeclado put there; Tab still goes through them.
    if (o == edit("TempoOcioso")) {
        botao("btCodOpercAutorizados")->setFocus();
        return true;
    }
    return false;
}

// Serves both eventFilter and keyPressEvent. True means that the key was used, even if it had no
// visible effect.
bool TCadUsuarios::trataTecla(QObject* o, int tecla) {
    switch (tecla) {
        case Qt::Key_Escape:
            if (ConfirmaAbandono()) {
                // Read before voltaAoRepouso, which may turn the button on again. During an
                // operation Esc therefore only goes back to rest; pressed again with BtInc
                // enabled, it closes the window.
                const bool fecha = botao("BtInc")->isEnabled();
                voltaAoRepouso();
                if (fecha) TAreaMdi::fecha(this);
            }
            return true;
        case Qt::Key_Up: {
            // The grid and the branch list dropped down keep the arrow.
            if (o == grdAcessos || focusWidget() == grdAcessos) return false;
            if (QComboBox* filial = consulta(TConsultaCodigo::Filial); filial->view() && filial->view()->isVisible()) return false;
            // Not Key_Return, so that leaving a field upwards is not taken for an Enter.
            UltimaTecla = 12;
            focusPreviousChild();
            return true;
        }
        default: break;
    }
    const std::pair<int, const char*> teclas[] = {{Qt::Key_F2, "BtInc"}, {Qt::Key_F3, "BtAlt"}, {Qt::Key_F4, "BtExc"},
                                                  {Qt::Key_F5, "btnConsultar"}, {Qt::Key_F6, "BtLista"}, {Qt::Key_F8, "BtPesq"}};
    for (const auto& [k, b] : teclas)
        if (tecla == k) {
            // The key goes through the button, so it obeys the same state as the mouse. With the
            // button off nothing happens, but the key is still used up.
            if (botao(b)->isEnabled()) botao(b)->click();
            return true;
        }
    return false;
}

// For keys that arrive at the window itself, when no control has taken them. Enter only moves on
// here, because there is no field to check.
void TCadUsuarios::keyPressEvent(QKeyEvent* e) {
    UltimaTecla = e->key();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    if (trataTecla(this, e->key())) return;
    QWidget::keyPressEvent(e);
}

void TCadUsuarios::keyReleaseEvent(QKeyEvent* e) {
    UltimaTecla = 0;
    QWidget::keyReleaseEvent(e);
}

// ---- Report ---------------------------------------------------------------------

void TCadUsuarios::BtListaClick() {
    // Keeps eventFilter out of the keys while the print dialog is open; it must be turned on again
    // at the end, or Enter would stop checking the fields.
    KeyPreview = false;
    TTelaImp& tela = TelaImp();
    tela.OpcaoMenu = objectName();  // the report's settings: this window's name
    tela.exec();
    const QString escolha = EscolhaImpressao.get();
    // "C" ends without a report and "V" shows it on the screen first; another choice prints
    // without the preview.
    if (escolha != QLatin1String("C")) {
        // The report's form: 9-pin Epson, 60 lines, no header or footer lines.
        TPrintFast PFCadUsuarios;
        PFCadUsuarios.SetPreview(escolha == QLatin1String("V"));
        PFCadUsuarios.SetPageHeader(true);
        ImprimeRelatorioUsuarios(PFCadUsuarios);
    }
    KeyPreview = true;
    show();
}

void TCadUsuarios::ImprimeRelatorioUsuarios(TPrintFast& p) {
    p.HeaderData.Title1 = P("Relatório de Usuários");
    p.HeaderData.Left2 = NomeEmpresaRelatorio.get();
    p.HeaderData.Left3 = TituloJanelaPrincipal.get();
    p.HeaderData.ColHeader1 = P("Usuário,000;Sistema,011;Opção,024;Acesso,036;Permissão,048");
    p.PageWidth = 130;
    if (!ConfiguraImpressao(p, P("CadUsuarios"), conexao())) return;  // said why
    // A reprint uses what was printed before, so the users are not read and the column logic below
    // is skipped.
    if (p.ReprintMode) {
        p.Reprint();
        return;
    }
    QString usuario, sistema;
    // Needed for the first row: its user could be an empty text, equal to the initial value of
    // usuario, and would not be printed.
    bool primeiro = true;
    for (const TAcessoRelatorio& a : AcessosDoRelatorio(conexao())) {
        const QString& u = a.Usuario;
        const QString& s = a.Sistema;
        // User and system are printed only when they change. Rows ANA/V, ANA/V, ANA/F and BIA/F
        // give a line with both, one with neither, one with the system and one with both. This
        // needs the rows to arrive grouped by user and system.
        if (primeiro || u != usuario) {
            p.PrintText({}, u, 0, false);
            usuario = u;
            p.PrintText({}, s, 13, false);
            sistema = s;
        } else if (s != sistema) {
            p.PrintText({}, s, 13, false);
            sistema = s;
        }
        primeiro = false;
        p.PrintText({}, a.Opcao, 23, false);
        p.PrintText({}, a.Nivel, 38, false);
        p.PrintText({}, a.Extenso, 48, true);
    }
    p.NewPage();
    p.EndDoc();
}
