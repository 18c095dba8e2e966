/*
 * Asks for the new password twice, checks both entries and writes it through GravaNovaSenha for
 * the login typed in the login window. Keys pressed in the edits and buttons pass through one
 * event filter, which moves the focus on Enter and runs the check of the edit being left. A click
 * on BtOk repeats the checks, so reaching the button with the mouse skips none of them. The window
 * is accepted only after a row was written; both edits are emptied whenever it becomes active.
 */
#include "signon/ui/fnovasenha.h"

#include "base/erro.h"
#include "data/conexoesmenu.h"
#include "signon/core/novasenha.h"
#include "signon/ui/telasenha.h"
#include "signon/ui/validadormaiusculas.h"
#include "widgets/messageutil.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

QPointer<TFNovaSenha> FNovaSenha;

namespace {

const QString kNovaEmBranco = QStringLiteral("Nova Senha não pode ficar em Branco !!!");
const QString kConfirmacaoEmBranco = QStringLiteral("Senha de Confirmação não pode ficar em Branco !!!");
const QString kConfirmacaoDiferente = QStringLiteral("Senha de Confirmação diferente da Nova Senha !!!");

}  // namespace

TFNovaSenha::TFNovaSenha(TTelaSenha* telaSenha, std::function<void(const QString&)> registraRotina)
    : QDialog(telaSenha, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_telaSenha(telaSenha),
      m_registraRotina(std::move(registraRotina)) {
    setObjectName(QStringLiteral("FNovaSenha"));
    setWindowTitle(QStringLiteral("Altera Senha"));
    setModal(true);

    // Both edits take at most 8 characters, shown masked, through the same validator. The filter
    // installed here brings their keys to eventFilter; an edit without it would miss the Enter and
    // Up handling.
    auto edit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(8);
        e->setEchoMode(QLineEdit::Password);
        e->setValidator(new TValidadorMaiusculas(e));
        e->installEventFilter(this);
        return e;
    };
    m_senhaNova = edit("SenhaNova");
    m_confirmaSenha = edit("ConfirmaSenha");
    auto botao = [this](const char* nome, QStyle::StandardPixmap icone) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setIcon(style()->standardIcon(icone));
        b->setToolTip(QStringLiteral("Confirmar"));
        // Enter belongs to eventFilter, so no button may answer it as the dialog's automatic
        // default.
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };
    m_btOk = botao("BtOk", QStyle::SP_DialogOkButton);
    m_bitBtn1 = botao("BitBtn1", QStyle::SP_DialogCancelButton);

    auto* formulario = new QFormLayout;
    formulario->addRow(QStringLiteral("Digite a Nova Senha:"), m_senhaNova);
    formulario->addRow(QStringLiteral("Confirme a Senha:"), m_confirmaSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(m_btOk);
    botoes->addWidget(m_bitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formulario);
    layout->addLayout(botoes);
    // Must follow the filling of the layout, because sizeHint() is computed from its contents.
    setFixedSize(sizeHint());

    connect(m_btOk, &QPushButton::clicked, this, &TFNovaSenha::BtOkClick);
    connect(m_bitBtn1, &QPushButton::clicked, this, &TFNovaSenha::BitBtn1Click);

    // FormCreate: 70 pixels below and 50 to the right of the login window's corner.
    if (m_telaSenha) move(m_telaSenha->frameGeometry().topLeft() + QPoint(50, 70));
}

void TFNovaSenha::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (m_registraRotina) m_registraRotina(windowTitle());
    // Runs when control is back in the event loop, after the show event has finished; the window
    // may have been closed by then, hence the visibility test.
    QTimer::singleShot(0, this, [this] {
        if (isVisible()) FormActivate();
    });
}

void TFNovaSenha::changeEvent(QEvent* evento) {
    QDialog::changeEvent(evento);
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFNovaSenha::FormActivate() {
    m_senhaNova->clear();
    m_confirmaSenha->clear();
    TMessageUtil::focaControle(m_senhaNova);
}

bool TFNovaSenha::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::KeyRelease) {
        m_ultimaTecla = 0;
    } else if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        m_ultimaTecla = tecla;
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Returning true keeps Enter away from QDialog: a button is clicked, an edit passes
            // the focus on.
            if (auto* b = qobject_cast<QPushButton*>(alvo)) {
                b->click();
                return true;
            }
            // Leaving with Enter runs the edit's check.
            if (alvo == m_senhaNova) {
                // The focus goes forward before the check, so that the alert of a failed check,
                // which is given the edit just left, comes last.
                TMessageUtil::focaControle(m_confirmaSenha);
                SenhaNovaExit();
            } else if (alvo == m_confirmaSenha) {
                TMessageUtil::focaControle(m_btOk);
                ConfirmaSenhaExit();
            }
            return true;
        }
        if (tecla == Qt::Key_Escape) {
            BitBtn1Click();
            return true;
        }
        if (tecla == Qt::Key_Up) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return QDialog::eventFilter(alvo, evento);
}

void TFNovaSenha::SenhaNovaExit() {
    if (m_senhaNova->text().isEmpty()) TMessageUtil::Alerta(kNovaEmBranco, m_senhaNova);
}

// Emptiness is tested first, so an empty confirmation gets its own message and not the mismatch
// one. With ABC as the new password and ABD here, the comparison fails and the confirmation is
// emptied before the alert.
void TFNovaSenha::ConfirmaSenhaExit() {
    if (m_confirmaSenha->text().isEmpty()) {
        TMessageUtil::Alerta(kConfirmacaoEmBranco, m_confirmaSenha);
    } else if (m_confirmaSenha->text() != m_senhaNova->text()) {
        m_confirmaSenha->clear();
        TMessageUtil::Alerta(kConfirmacaoDiferente, m_confirmaSenha);
    }
}

void TFNovaSenha::BtOkClick() {
    // The checks run on Enter only warn. These return as well, so nothing is stored while an edit
    // is empty or the two differ.
    if (m_senhaNova->text().isEmpty()) {
        TMessageUtil::Alerta(kNovaEmBranco, m_senhaNova);
        return;
    }
    if (m_confirmaSenha->text().isEmpty()) {
        TMessageUtil::Alerta(kConfirmacaoEmBranco, m_confirmaSenha);
        return;
    }
    if (m_confirmaSenha->text() != m_senhaNova->text()) {
        m_confirmaSenha->clear();
        TMessageUtil::Alerta(kConfirmacaoDiferente, m_confirmaSenha);
        return;
    }
    // The login loses its surrounding blanks; the password is passed exactly as typed.
    const QString login = m_telaSenha ? m_telaSenha->Usuario()->text().trimmed() : QString();
    const QString prefixo = QStringLiteral("Ocorreu um erro ao gravar a nova senha :\r");
    try {
        QSqlDatabase conexao = TMenuPrinConexoes::CnVeltrax();
        // A result of 0 means that no row matched the login: the window stays open and the login
        // window's password field is left alone.
        if (GravaNovaSenha(conexao, login, m_senhaNova->text()) == 0) {
            TMessageUtil::Alerta(prefixo + QStringLiteral("O usuário %1 não foi encontrado.").arg(login));
            return;
        }
    } catch (const std::exception& e) {
        // A failure to get the connection ends here too, not only a failed write; in both cases
        // the window stays open for another try.
        TMessageUtil::Alerta(prefixo + mensagemDe(e));
        return;
    }
    if (m_telaSenha) {
        // Done only after the write succeeded, so that the login window holds the password now
        // stored.
        m_telaSenha->Senha()->setText(m_senhaNova->text());
        TMessageUtil::focaControle(m_telaSenha->Usuario());
    }
    accept();
}

void TFNovaSenha::BitBtn1Click() { reject(); }
