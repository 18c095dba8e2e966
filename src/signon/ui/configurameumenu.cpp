/*
 * Lets a user choose favourite options of the main menu and builds the "Meu Menu" from them.
 * ListaOpcoes flattens the menu bar into m_itens and m_entradas, CarregaOpcoes makes one tickable
 * row for each pair, and GravaMeuMenu writes the differences to the database and calls
 * MontaMeuMenu to rebuild the menu. The three lists are tied together by index alone, so they must
 * be filled in that order and never sorted or filtered separately. Executa runs the whole sequence
 * for the window, while MontaMeuMenu can also be called on its own.
 */
#include "signon/ui/configurameumenu.h"

#include "base/erro.h"
#include "data/conexao.h"
#include "data/funcoesbd.h"
#include "signon/ui/menudireitos.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlError>
#include <QVBoxLayout>

namespace {

// The ampersand marks the shortcut letter. MontaMeuMenu finds the menu it built earlier by this
// exact caption.
const QString kMeuMenu = QStringLiteral("M&eu Menu");
const char* const kTag = "Tag";

// Points to the window on Executa's stack and becomes null by itself when that window is
// destroyed.
QPointer<TfrmConfiguraMeuMenu> g_aberta;

bool ehMeuMenu(const QString& legenda) { return legenda == QLatin1String("Meu Menu") || legenda == kMeuMenu; }

}  // namespace

TItemMeuMenu::TItemMeuMenu(const QString& texto, QObject* pai) : QAction(texto, pai) {
    setProperty(kTag, -1);
    // Clique is looked up when the item is triggered, so it can be assigned after construction, as
    // MontaMeuMenu does.
    connect(this, &QAction::triggered, this, [this] {
        if (Clique) Clique();
    });
}

std::function<void()> CliqueDe(QAction* item) {
    if (!item) return {};
    // A copy of the function does not depend on the item it came from, so it still works after
    // that item is deleted. MontaMeuMenu needs this when it replaces the old menu.
    if (auto* meu = qobject_cast<TItemMeuMenu*>(item)) return meu->Clique;
    QPointer<QAction> origem(item);
    return [origem] {
        // Emitting the signal directly runs the connected slots without QAction's own check for a
        // disabled item. If the original is gone by then, nothing happens.
        if (origem) emit origem->triggered(false);
    };
}

QString LegendaSemE(const QString& legenda) {
    QString r = legenda;
    // "M&eu Menu" becomes "Meu Menu".
    r.remove(QLatin1Char('&'));
    return r;
}

TfrmConfiguraMeuMenu* TfrmConfiguraMeuMenu::Aberta() { return g_aberta.data(); }

TfrmConfiguraMeuMenu::TfrmConfiguraMeuMenu(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("frmConfiguraMeuMenu"));
    setWindowTitle(QStringLiteral("Opção de Menu"));
    setModal(true);

    auto* titulo = new QLabel(QStringLiteral("Marque as Opções para 'Meu Menu'"), this);
    titulo->setObjectName(QStringLiteral("Panel1"));
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setFrameShape(QFrame::Panel);
    m_opcaoMenu = new QListWidget(this);
    m_opcaoMenu->setObjectName(QStringLiteral("OpcaoMenu"));
    m_ckOrdenarMenus = new QCheckBox(QStringLiteral("Ordenar menus"), this);
    m_ckOrdenarMenus->setObjectName(QStringLiteral("ckOrdenarMenus"));
    m_speedButton1 = new QPushButton(QStringLiteral("Desmarcar Todas"), this);
    m_speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_btOk = new QPushButton(QStringLiteral("&Ok"), this);
    m_btOk->setObjectName(QStringLiteral("btOk"));
    m_btCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_btCancelar->setObjectName(QStringLiteral("BtCancelar"));
    m_btSair = new QPushButton(QStringLiteral("&Sair"), this);
    m_btSair->setObjectName(QStringLiteral("btSair"));
    for (QPushButton* b : {m_speedButton1, m_btOk, m_btCancelar, m_btSair}) b->setAutoDefault(false);

    auto* meio = new QHBoxLayout();
    meio->addWidget(m_ckOrdenarMenus);
    meio->addStretch(1);
    meio->addWidget(m_speedButton1);
    auto* botoes = new QHBoxLayout();
    botoes->addStretch(1);
    botoes->addWidget(m_btOk);
    botoes->addWidget(m_btCancelar);
    botoes->addWidget(m_btSair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(m_opcaoMenu, 1);
    layout->addLayout(meio);
    layout->addLayout(botoes);
    resize(420, 460);

    connect(m_btOk, &QPushButton::clicked, this, &TfrmConfiguraMeuMenu::btOkClick);
    connect(m_btSair, &QPushButton::clicked, this, &TfrmConfiguraMeuMenu::btSairClick);
    connect(m_btCancelar, &QPushButton::clicked, this, &TfrmConfiguraMeuMenu::BtCancelarClick);
    connect(m_speedButton1, &QPushButton::clicked, this, &TfrmConfiguraMeuMenu::btMarcaClick);
    // clicked, unlike toggled, is not emitted by setChecked, so loading the stored setting in
    // Executa does not bring up the notice.
    connect(m_ckOrdenarMenus, &QCheckBox::clicked, this, &TfrmConfiguraMeuMenu::ckOrdenarMenusClick);
}

void TfrmConfiguraMeuMenu::showEvent(QShowEvent* evento) {
    RegistraRotina(windowTitle());
    QDialog::showEvent(evento);
}

// The code given to done() is read later by GravaMeuMenu through result(): Ok saves without
// asking, Sair may ask first.
void TfrmConfiguraMeuMenu::btOkClick() { done(QDialog::Accepted); }
void TfrmConfiguraMeuMenu::btSairClick() { done(QDialog::Rejected); }

void TfrmConfiguraMeuMenu::BtCancelarClick() {
    // Drops the ticks made so far and reads the stored ones again; the window stays open. m_itens
    // is not touched, so the new rows line up with it as before.
    m_opcaoMenu->clear();
    try {
        CarregaOpcoes();
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void TfrmConfiguraMeuMenu::btMarcaClick() {
    for (int i = 0; i < m_opcaoMenu->count(); ++i) m_opcaoMenu->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmConfiguraMeuMenu::ckOrdenarMenusClick(bool marcado) {
    if (marcado && m_ckOrdenarMenus->hasFocus())
        TMessageUtil::Informacao(QStringLiteral("Somente a partir do próximo acesso ao sistema os menus serão organizados."));
}

void TfrmConfiguraMeuMenu::defineContexto(const QSqlDatabase& conexao, const QString& login, const QString& sistema,
                                          QMenuBar* menu) {
    m_conexao = conexao;
    m_login = login;
    m_sistema = sistema;
    // A menu bar already set is kept, so a later call changes only the connection, the login and
    // the system.
    if (!m_menu) m_menu = menu;
}

void TfrmConfiguraMeuMenu::ListaOpcoes() {
    m_itens.clear();
    m_entradas.clear();
    if (!m_menu) return;
    std::function<void(const QList<QAction*>&, const QString&)> percorre = [&](const QList<QAction*>& acoes,
                                                                              const QString& caminho) {
        for (QAction* a : acoes) {
            // "Meu Menu" is skipped because its entries are copies of options listed elsewhere.
            // Separators, hidden items and the entries of the window list are no options to choose
            // from.
            if (a->isSeparator() || ehMeuMenu(a->text()) || !a->isVisible() || a->property(PropriedadeListaJanelas).toBool())
                continue;
            // Only items at the end of a branch become options: "&Clientes" under "&Cadastros" is
            // listed as "Cadastros->Clientes". An item whose submenu is empty counts as such an
            // end.
            if (a->menu() && !a->menu()->actions().isEmpty()) {
                percorre(a->menu()->actions(), caminho + LegendaSemE(a->text()) + QStringLiteral("->"));
                continue;
            }
            m_itens.emplace_back(a);
            m_entradas.push_back(caminho + LegendaSemE(a->text()));
        }
    };
    percorre(m_menu->actions(), QString());
}

std::vector<TLinhaMeuMenu> TfrmConfiguraMeuMenu::AbreMeuMenu(const QString& opcao) {
    if (!m_conexao.isOpen() && !m_conexao.open()) throw Erro(TraduzErroBanco(m_conexao.lastError().text()));
    return TMeuMenuDao(m_conexao).Busca(m_login, m_sistema, opcao);
}

void TfrmConfiguraMeuMenu::CarregaOpcoes() {
    // Adds a row even for an action that no longer exists, left unticked, so that row i keeps
    // belonging to m_itens[i]. The rows are appended, so the list must be empty beforehand.
    for (size_t i = 0; i < m_itens.size(); ++i) {
        auto* entrada = new QListWidgetItem(m_entradas[i], m_opcaoMenu);
        entrada->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        const bool favorita = m_itens[i] && !AbreMeuMenu(m_itens[i]->objectName()).empty();
        entrada->setCheckState(favorita ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmConfiguraMeuMenu::GravaMeuMenu() {
    m_alterou = false;
    // This method ends with its own commit or rollback, so it must not run inside a transaction
    // whose outcome other code decides.
    if (TConexao::getInstancia().emTransacao(&m_conexao))
        throw Erro(QStringLiteral("Não foi possível gravar o Meu Menu: há outra transação em andamento no banco de dados."));
    IniciaTransacao(m_conexao, 1);
    try {
        TMeuMenuDao dao(m_conexao);
        for (size_t i = 0; i < m_itens.size(); ++i) {
            QAction* item = m_itens[i];
            if (!item) continue;
            const QString nome = item->objectName();
            const bool marcado = static_cast<int>(i) < m_opcaoMenu->count() &&
                                 m_opcaoMenu->item(static_cast<int>(i))->checkState() == Qt::Checked;
            // Compares each tick with what is stored and writes only the difference. With A and B
            // ticked and B and C stored, A is inserted, C is deleted and B stays untouched.
            const bool gravado = !AbreMeuMenu(nome).empty();
            if (marcado && !gravado) {
                // The name is stored in upper case, which is why MontaMeuMenu compares in upper
                // case. The caption is stored without the path shown in the list.
                dao.Insere({m_login, m_sistema, nome.toUpper(), LegendaSemE(item->text())});
                m_alterou = true;
            } else if (!marcado && gravado) {
                dao.Exclui(m_login, m_sistema, nome);
                m_alterou = true;
            }
        }
        // The sort setting is skipped in a database whose CADUSUA lacks this column, so the
        // favourites can still be saved there.
        if (ExisteCampo(m_conexao, QStringLiteral("CADUSUA"), QStringLiteral("ORDENAMENU")))
            dao.GravaOrdenaMenu(m_login, m_ckOrdenarMenus->isChecked() ? QStringLiteral("S") : QStringLiteral("N"));
        // Asked with the writes made but not yet committed, since only now is it known whether a
        // favourite changed. Answering no rolls everything back, the sort setting included, and
        // leaves the menu bar as it was.
        if (result() != QDialog::Accepted && m_alterou &&
            !TMessageUtil::Confirmacao(QStringLiteral("Deseja salvar as alterações?"))) {
            CancelaTransacao(m_conexao, 1);
            return;
        }
        ConfirmaTransacao(m_conexao, 1);
    } catch (...) {
        // A failing rollback is swallowed so that the first error, which tells the real cause, is
        // the one that reaches the caller.
        try {
            CancelaTransacao(m_conexao, 1);
        } catch (...) {
        }
        throw;
    }
    // Runs after the commit, so the menu is built from the saved rows and an error in building it
    // can no longer undo them.
    MontaMeuMenu(m_conexao, m_login, m_menu, m_sistema);
}

void TfrmConfiguraMeuMenu::MontaMeuMenu(const QSqlDatabase& conexao, const QString& login, QMenuBar* menu,
                                        const QString& sistema) {
    defineContexto(conexao, login, sistema, menu);
    if (!m_menu) return;
    // The options are gathered on the first call only; later rebuilds use the same list.
    if (m_itens.empty()) ListaOpcoes();

    // The click of "Configuração": the first child of the first top-level
    // item, or its "Configuração" when a sorted menu moved another child first.
    QAction* primeira = m_menu->actions().value(0);
    QAction* filhoDaPrimeira = nullptr;
    if (primeira && primeira->menu()) {
        const QList<QAction*> filhos = primeira->menu()->actions();
        filhoDaPrimeira = filhos.value(0);
        for (QAction* f : filhos)
            if (qobject_cast<TItemMeuMenu*>(f) && f->property("Hint").toString() == QLatin1String("Configuracao")) {
                filhoDaPrimeira = f;
                break;
            }
    }
    // Taken before the old menu is removed, because its items die with it. On a first build this
    // is normally a plain action, and the new item will trigger it; on a rebuild it is the
    // function carried over from the previous "Configuração". Without any child it is empty and
    // the item does nothing.
    const std::function<void()> cliqueConfiguracao = CliqueDe(filhoDaPrimeira);

    if (primeira && primeira->text() == kMeuMenu) {
        QMenu* antigo = primeira->menu();
        m_menu->removeAction(primeira);
        if (antigo) antigo->deleteLater();  // it may be the menu whose item is running now
        // Null when the bar has no other item; insertMenu then appends the new menu.
        primeira = m_menu->actions().value(0);
    }
    auto* meu = new QMenu(kMeuMenu, m_menu);
    meu->menuAction()->setProperty("Hint", QStringLiteral("MeuMeu"));
    meu->menuAction()->setProperty(kTag, -1);
    m_menu->insertMenu(primeira, meu);
    auto* configuracao = new TItemMeuMenu(QStringLiteral("Configuração"), meu);
    configuracao->setProperty("Hint", QStringLiteral("Configuracao"));
    configuracao->Clique = cliqueConfiguracao;
    meu->addAction(configuracao);
    QAction* separador = meu->addSeparator();
    separador->setProperty("Hint", QStringLiteral("-"));
    separador->setProperty(kTag, -1);

    // Called without an option, this reads the user's rows for the system as a whole, and their
    // order becomes the order in the menu. A row whose option is not in m_itens, for example
    // because it was hidden when the list was made, matches nothing and is left out.
    for (const TLinhaMeuMenu& linha : AbreMeuMenu()) {
        for (const QPointer<QAction>& item : m_itens) {
            if (!item || item->objectName().toUpper() != linha.OpcaoMenu.toUpper()) continue;
            auto* favorito = new TItemMeuMenu(linha.Extenso, meu);
            favorito->setProperty("Hint", item->property("Hint"));
            favorito->Clique = CliqueDe(item);
            // Needed because the copied click does not check the original's state. It is copied
            // once, so enabling or disabling the original later shows here only after a rebuild.
            favorito->setEnabled(item->isEnabled());
            meu->addAction(favorito);
        }
    }
}

void TfrmConfiguraMeuMenu::Executa(const QSqlDatabase& conexao, const QString& login, const QString& sistema,
                                   QMenuBar* menu) {
    TfrmConfiguraMeuMenu janela;
    g_aberta = &janela;
    janela.defineContexto(conexao, login, sistema, menu);
    // ListaOpcoes must come first, since CarregaOpcoes makes its rows from m_itens.
    janela.ListaOpcoes();
    janela.CarregaOpcoes();
    const auto ordena = TMeuMenuDao(conexao).OrdenaMenu(login);
    // No stored value, or one other than "S", leaves the box unticked.
    janela.m_ckOrdenarMenus->setChecked(ordena && *ordena == QLatin1String("S"));
    janela.exec();
    // Called however the window was closed; GravaMeuMenu itself decides between saving, asking and
    // rolling back. Its errors go on to the caller of Executa.
    janela.GravaMeuMenu();
}
