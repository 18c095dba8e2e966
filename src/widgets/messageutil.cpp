#include "widgets/messageutil.h"

#include "widgets/caixasdata.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <optional>

namespace {

class ManipuladorQMessageBox : public TManipuladorMensagens {
public:
    bool mostra(TipoMensagem tipo, const QString& mensagem, QWidget* controle) override {
        return mostraComTitulo(tipo, QString(), mensagem, controle);
    }
    bool mostraComTitulo(TipoMensagem tipo, const QString& titulo, const QString& mensagem, QWidget*) override {
        QWidget* pai = QApplication::activeWindow();
        auto caption = [&](const char* padrao) { return titulo.isEmpty() ? QString::fromUtf8(padrao) : titulo; };
        switch (tipo) {
        case TipoMensagem::Alerta:
            QMessageBox::warning(pai, caption("Aviso"), mensagem, QMessageBox::Ok);
            return true;
        case TipoMensagem::Informacao:
            QMessageBox::information(pai, caption("Informação"), mensagem, QMessageBox::Ok);
            return true;
        case TipoMensagem::Confirmacao:
            return QMessageBox::question(pai, caption("Confirmação"), mensagem,
                                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
        }
        return false;
    }
    bool mostraPerguntaPadraoNao(const QString& mensagem) override {
        QMessageBox caixa(QMessageBox::Question, QStringLiteral("Confirmação"), mensagem,
                          QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        caixa.setDefaultButton(QMessageBox::No);
        caixa.setEscapeButton(QMessageBox::No);
        return caixa.exec() == QMessageBox::Yes;
    }
};

ManipuladorQMessageBox g_padrao;
TManipuladorMensagens* g_manipulador = nullptr;
std::optional<bool> g_console;

}  // namespace

bool TMessageUtil::modoConsole() {
    if (g_console) return *g_console;
    return qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr;
}

void TMessageUtil::setModoConsole(bool console) { g_console = console; }
void TMessageUtil::restauraModoConsole() { g_console.reset(); }

TManipuladorMensagens* TMessageUtil::setManipulador(TManipuladorMensagens* manipulador) {
    TManipuladorMensagens* anterior = g_manipulador;
    g_manipulador = manipulador;
    return anterior;
}

TManipuladorMensagens* TMessageUtil::manipulador() { return g_manipulador ? g_manipulador : &g_padrao; }

bool TMessageUtil::focaControle(QWidget* controle) {
    if (!controle || !controle->isVisible() || !controle->isEnabled() || !controle->window()->isVisible() ||
        controle->focusPolicy() == Qt::NoFocus)
        return false;
    controle->setFocus(Qt::OtherFocusReason);
    // Also when it had the focus already (no focus event comes then).
    PosicionaEntradaCaixa(controle);
    return true;
}

bool TMessageUtil::exibe(TipoMensagem tipo, const QString& mensagem, QWidget* controle, const QString& titulo) {
    if (modoConsole()) return true;
    if (titulo.isEmpty()) return manipulador()->mostra(tipo, mensagem, controle);
    return manipulador()->mostraComTitulo(tipo, titulo, mensagem, controle);
}

bool TMessageUtil::Alerta(const QString& mensagem, QWidget* controle, const QString& titulo) {
    exibe(TipoMensagem::Alerta, mensagem, controle, titulo);
    focaControle(controle);
    return true;
}

bool TMessageUtil::Informacao(const QString& mensagem, QWidget* controle) {
    exibe(TipoMensagem::Informacao, mensagem, controle);
    focaControle(controle);
    return true;
}

bool TMessageUtil::Confirmacao(const QString& mensagem) { return exibe(TipoMensagem::Confirmacao, mensagem, nullptr); }

bool TMessageUtil::ConfirmacaoPadraoNao(const QString& mensagem) {
    if (modoConsole()) return true;
    return manipulador()->mostraPerguntaPadraoNao(mensagem);
}

bool TMessageUtil::ConfirmacaoFoco(const QString& mensagem, QWidget* controle) {
    const bool sim = exibe(TipoMensagem::Confirmacao, mensagem, controle);
    focaControle(controle);
    return sim;
}
