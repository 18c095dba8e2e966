/*
 * Builds the modal settings window and carries four flags between its check boxes and the stored
 * configuration. Executa drives it: it decides whether the decree box shows, loads the boxes, runs
 * the dialog and saves after an accepted close, so BtOkClick and BtSairClick do no more than close
 * with a result. Keys pass through an event filter on the controls and through the dialog's own
 * handler, and both end in trataTecla.
 */
#include "sintegra/ui/configurasintegra.h"

#include "base/erro.h"
#include "base/globais.h"
#include "data/conexao.h"
#include "sintegra/core/configuracaosintegra.h"
#include "widgets/messageutil.h"
#include "widgets/registrorotina.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kMensagemDecreto = QStringLiteral(
    "Como a opção \"Gerar registros do decreto 47547 MG\" está marcada,\r"
    "será obrigatória a geração dos Registros 88EAN, 88DV, 88STES e 88STITNF.\r"
    "Os seus respectivos parâmetros permanecerão marcados.");

}  // namespace

TFormConfiguraSintegra::TFormConfiguraSintegra(QWidget* dono, const QSqlDatabase& conexao)
    : QDialog(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), FConexao(conexao) {
    setObjectName(QStringLiteral("FormConfiguraSintegra"));
    setWindowTitle(QStringLiteral("Configurações do Sintegra/Livros Fiscais"));
    setModal(true);

    // Each box gets the name of its member as object name, so findChild can reach it by that name.
    auto caixa = [this](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QLatin1String(nome));
        return c;
    };
    ChkControlaEstoqueLocalizacao =
        caixa("ChkControlaEstoqueLocalizacao", QStringLiteral("Considerar notas fiscais com Frete CIF"));
    ckConsiderarVlrContabilNFImportacao =
        caixa("ckConsiderarVlrContabilNFImportacao",
              QStringLiteral("Considerar valor contábil para notas fiscais de saída importadas de ECF"));
    chkApuracaoICMSST = caixa("chkApuracaoICMSST", QStringLiteral("Gerar registros do decreto 47547 MG"));
    chkMapaResumo = caixa("chkMapaResumo", QStringLiteral("Emite mapa resumo"));
    btnHelp = new QToolButton(this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnHelp->setAutoRaise(true);
    btnHelp->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    BtOk = new QPushButton(QStringLiteral("&OK"), this);
    BtOk->setObjectName(QStringLiteral("BtOk"));
    BtSair = new QPushButton(QStringLiteral("&Sair"), this);
    BtSair->setObjectName(QStringLiteral("BtSair"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ChkControlaEstoqueLocalizacao);
    layout->addWidget(ckConsiderarVlrContabilNFImportacao);
    layout->addWidget(chkApuracaoICMSST);
    auto* mapa = new QHBoxLayout;
    mapa->addWidget(chkMapaResumo);
    mapa->addWidget(btnHelp);
    mapa->addStretch();
    layout->addLayout(mapa);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtOk);
    botoes->addWidget(BtSair);
    layout->addLayout(botoes);

    connect(BtOk, &QPushButton::clicked, this, &TFormConfiguraSintegra::BtOkClick);
    connect(BtSair, &QPushButton::clicked, this, &TFormConfiguraSintegra::BtSairClick);
    connect(btnHelp, &QToolButton::clicked, this, &TFormConfiguraSintegra::btnHelpClick);
    // Only the user's clicks: loading the boxes shows nothing.
    connect(chkApuracaoICMSST, &QCheckBox::clicked, this, &TFormConfiguraSintegra::chkApuracaoICMSSTClick);
    // The map box shares the decree box's slot, so a click on it, ticking or unticking, shows the
    // notice too while the decree box is ticked.
    connect(chkMapaResumo, &QCheckBox::clicked, this, &TFormConfiguraSintegra::chkApuracaoICMSSTClick);
    // This has to come after the controls are created, since findChildren returns the ones that
    // exist now. Without the filter, Enter on a check box would travel up to QDialog, which
    // presses its default button instead of moving the focus.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void TFormConfiguraSintegra::Executa() {
    // The decree concerns branches in Minas Gerais only.
    chkApuracaoICMSST->setVisible(EstadoFilial(FConexao, CodEmpresaLogada.get()) == QLatin1String("MG"));
    // The save comes after exec() has closed the window. A failure is told by GravaParametros in a
    // message box, and the window does not open again.
    CarregaParametros();
    if (exec() == QDialog::Accepted) GravaParametros();
}

void TFormConfiguraSintegra::CarregaParametros() {
    const TConfiguracaoSintegra c = LeConfiguracaoSintegra(FConexao, CodEmpresaLogada.get());
    ChkControlaEstoqueLocalizacao->setChecked(c.FreteCIFnoSintegra);
    ckConsiderarVlrContabilNFImportacao->setChecked(c.VlrContabilNfImportadaEcf);
    chkMapaResumo->setChecked(c.EmiteMapaResumo);
    // The decree flag is loaded even when its box is hidden; GravaParametros looks at the hidden
    // state, so the tick alone does not decide what is saved.
    chkApuracaoICMSST->setChecked(c.GeraDecreto47547);
}

// Builds a new record from the boxes instead of changing the loaded one. It runs after the dialog
// has closed, when isVisible() is false for every control, so the decree box is tested with
// isHidden(), which stays false for a box that was not hidden on its own account.
bool TFormConfiguraSintegra::GravaParametros() {
    TConfiguracaoSintegra c;
    c.FreteCIFnoSintegra = ChkControlaEstoqueLocalizacao->isChecked();
    c.VlrContabilNfImportadaEcf = ckConsiderarVlrContabilNFImportacao->isChecked();
    c.EmiteMapaResumo = chkMapaResumo->isChecked();
    // A hidden box is unticked: the branch's decree row gets 0.
    c.GeraDecreto47547 = !chkApuracaoICMSST->isHidden() && chkApuracaoICMSST->isChecked();
    try {
        GravaConfiguracaoSintegra(FConexao, CodEmpresaLogada.get(), c);
        return true;
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Ocorreu erro ao tentar gravar parâmetros.\rMotivo: ") + TraduzErroBanco(e));
        return false;
    }
}

void TFormConfiguraSintegra::BtOkClick() { accept(); }

void TFormConfiguraSintegra::BtSairClick() { reject(); }

void TFormConfiguraSintegra::btnHelpClick() {
    TMessageUtil::Informacao(QStringLiteral(
        "Este parâmetro deve ser marcado em caso de divergência nos valores apontados nos registros 60A e as "
        "Reduções Z."));
}

void TFormConfiguraSintegra::chkApuracaoICMSSTClick() {
    // Reads the decree box itself rather than the sender, which is why two boxes can use this
    // slot. Unticking it shows nothing.
    if (isVisible() && chkApuracaoICMSST->isChecked()) TMessageUtil::Informacao(kMensagemDecreto);
}

void TFormConfiguraSintegra::showEvent(QShowEvent* evento) {
    // A spontaneous show comes from the window system, such as a restore after minimising; it is
    // not registered as a new opening of the routine.
    if (!evento->spontaneous()) RegistraRotina(windowTitle());
    QDialog::showEvent(evento);
}

// ---- Keys ----------------------------------------------------------------------------------

bool TFormConfiguraSintegra::trataTecla(QKeyEvent* tecla) {
    FUltimaTecla = tecla->key();
    switch (tecla->key()) {
    case Qt::Key_Escape:
        reject();   // nothing saved
        return true;
    case Qt::Key_Up:
        focusPreviousChild();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        return true;
    default:
        return false;
    }
}

bool TFormConfiguraSintegra::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyRelease) FUltimaTecla = 0;
    if (evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Return is the main keyboard's key and Enter the keypad's, so both are tested. btnHelp is
        // a QToolButton and not a QPushButton, so Enter on it moves the focus on and does not open
        // the help.
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Enter on a button presses it.
        if (enter && qobject_cast<QPushButton*>(objeto)) return false;
        // Returning true stops the key at the control, so neither the check box nor QDialog acts
        // on it a second time.
        if (trataTecla(tecla)) return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFormConfiguraSintegra::keyPressEvent(QKeyEvent* evento) {
    // The filter sits on the child controls and not on the dialog, so a key that reaches the
    // dialog itself is treated here by the same rules.
    if (!trataTecla(evento)) QDialog::keyPressEvent(evento);
}
