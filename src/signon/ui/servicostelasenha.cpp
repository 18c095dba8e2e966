/*
 * Implements services that run around a login and plugs them into a TServicosLogin, whose owner
 * calls them later. Connection, user and branch are read when a service runs, not when it is
 * plugged in, so those that need them must run after the session is filled. NF-e, notice and menu
 * order failures are shown and swallowed, and logo failures go to the log; the cash period and
 * favourites menu functions let exceptions reach their caller. The menu order alone keeps state
 * between logins.
 */
#include "signon/ui/servicostelasenha.h"

#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/conexoesmenu.h"
#include "platform/pastaprograma.h"
#include "signon/core/atualizarnfe.h"
#include "signon/core/globaislogin.h"
#include "signon/core/meumenu.h"
#include "signon/core/periodocaixa.h"
#include "signon/ui/configurameumenu.h"
#include "signon/ui/htmlview.h"
#include "signon/ui/ordenamenu.h"
#include "widgets/messageutil.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <memory>

namespace {

const QString kMeuMenu = QStringLiteral("M&eu Menu");

// Runs from a menu click, so it reads the user and system of that moment and shows errors itself
// instead of throwing into the event loop.
void ConfiguracaoMeuMenuClick(const QPointer<QMenuBar>& menu) {
    try {
        TfrmConfiguraMeuMenu::Executa(TMenuPrinConexoes::CnVeltrax(), UsuarioLogadoLogin.get(), CodigoSistemaAtual.get(),
                                      menu);
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

}  // namespace

void PAtualizaPeriodoCaixaLogin() {
    PAtualizaPeriodoCaixa(TMenuPrinConexoes::CnVeltrax(), CodEmpresaLogada.get(), DataMovimentoTexto.get(),
                          [](const QString& texto) { TMessageUtil::Alerta(texto); });
}

// Can run at each login without piling up menus: [M&eu Menu, A, B] first becomes [A, B], then the
// new menu is inserted before A. The old one is recognised by its caption in first position.
void PMontaMeuMenu(QMenuBar* menu) {
    if (!menu || menu->actions().isEmpty()) return;
    TfrmConfiguraMeuMenu janela;
    QAction* primeira = menu->actions().value(0);
    if (primeira && primeira->text() == kMeuMenu) {
        menu->removeAction(primeira);
        // Removing the action only takes it off the bar; the menu object must be deleted too, and
        // deferring that lets pending events on it finish.
        if (QMenu* antigo = primeira->menu()) antigo->deleteLater();
        // Null when the old menu was the only item; insertMenu then appends.
        primeira = menu->actions().value(0);
    }
    auto* meu = new QMenu(kMeuMenu, menu);
    // "Hint" and "Tag" are the properties the rights tree reads from a menu's actions
    // (menudireitos.h).
    meu->menuAction()->setProperty("Hint", QStringLiteral("MeuMeu"));
    meu->menuAction()->setProperty("Tag", -1);
    menu->insertMenu(primeira, meu);
    auto* configuracao = new TItemMeuMenu(QStringLiteral("Configuração"), meu);
    configuracao->setProperty("Hint", QStringLiteral("Configuracao"));
    const QPointer<QMenuBar> barra(menu);
    configuracao->Clique = [barra] { ConfiguracaoMeuMenuClick(barra); };
    meu->addAction(configuracao);
    // Receives the bar rather than the new menu, so the menu must already be inserted.
    janela.MontaMeuMenu(TMenuPrinConexoes::CnVeltrax(), UsuarioLogadoLogin.get(), menu, CodigoSistemaAtual.get());
}

// Both updates share one try: if the NF-e step throws, the NFC-e step is skipped.
void PAtualizaNFeLogin(const QString& codEmpresa) {
    try {
        TAtualizarNFe nfe(TMenuPrinConexoes::CnVeltrax(), codEmpresa);
        nfe.AtualizaNFe(true);
        nfe.AtualizaNFCe(true);
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void PAvisoCodigoBeneficio() {
    try {
        if (AvisoCodigoBeneficioPendente(UFFilialLogada.get()))
            TfHTMLView::Exibe(QStringLiteral("CODIGOBENEFICIO"), true, true);
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(mensagemDe(e));
    }
}

void PExtraiLogosBancos(const QString& raizRecursos) {
    const QString raiz = raizRecursos.endsWith(QLatin1Char('/')) ? raizRecursos : raizRecursos + QLatin1Char('/');
    const std::pair<const char*, const char*> logos[] = {{"CREDISISBMP", "097.bmp"}, {"BBBMP", "001.bmp"}};
    // One logo found is enough to go on; with none, the function leaves before creating the
    // folder.
    bool algum = false;
    for (const auto& [recurso, arquivo] : logos)
        algum = algum || QFile::exists(raiz + QStringLiteral("RCDATA/") + QLatin1String(recurso));
    if (!algum) return;  // this build carries no logos
    try {
        const QString pasta = platform::pastaGravacao(platform::Gravacao::Dados) + QStringLiteral("Logos");
        if (!QDir().mkpath(pasta)) throw Erro(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
        for (const auto& [recurso, arquivo] : logos) {
            const QString destino = QDir(pasta).filePath(QLatin1String(arquivo));
            if (QFile::exists(destino)) continue;
            QFile origem(raiz + QStringLiteral("RCDATA/") + QLatin1String(recurso));
            if (!origem.open(QIODevice::ReadOnly))
                throw Erro(QStringLiteral("Recurso %1 não encontrado.").arg(QLatin1String(recurso)));
            const QByteArray dados = origem.readAll();
            // QSaveFile replaces the target only on commit. A half-written logo would otherwise
            // pass the exists test above and be kept at later runs.
            QSaveFile f(destino);
            if (!f.open(QIODevice::WriteOnly) || f.write(dados) != dados.size() || !f.commit())
                throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(destino));
        }
    } catch (const std::exception& e) {
        getLogArquivo()->Debug(QStringLiteral("TTelaSenha"),
                               QStringLiteral("Erro ao extrair logos dos bancos. Motivo: ") + mensagemDe(e));
    }
}

void PreencheServicosTelaSenha(TServicosLogin& servicos) {
    servicos.AtualizaPeriodoCaixa = &PAtualizaPeriodoCaixaLogin;
    servicos.MontaMeuMenu = &PMontaMeuMenu;
    // One TOrdemMenu shared by all copies of the callback: the design order taken when
    // quantidadeLogins is 0 must still be there for later logins to restore.
    auto ordem = std::make_shared<TOrdemMenu>();
    servicos.OrdenaMenu = [ordem](QMenuBar* menu, int quantidadeLogins) {
        try {
            ordem->POrdenaMenu(menu, quantidadeLogins,
                               TMeuMenuDao(TMenuPrinConexoes::CnVeltrax()).OrdenaMenu(UsuarioLogadoLogin.get()));
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(mensagemDe(e));
        }
    };
    servicos.AtualizaNFe = &PAtualizaNFeLogin;
    servicos.AvisoCodigoBeneficio = &PAvisoCodigoBeneficio;
    // The lambda supplies the default resource root, which a plain function pointer would not
    // carry.
    servicos.ExtraiLogosBancos = [] { PExtraiLogosBancos(); };
}
