#pragma once
// Warning, information and yes/no dialogs of the windows, with the keyboard
// focus put back on the control the message is about. In a console program no
// dialog is shown: warnings and information are skipped and questions count
// as answered Yes, so unattended runs never block.
//
// The dialogs themselves go through a handler. The default one shows a
// QMessageBox; tests install their own (see tests/support/gravadormensagens.h)
// to record what was asked and script the answers without a display.

#include <QString>

class QWidget;

enum class TipoMensagem { Alerta, Informacao, Confirmacao };

class TManipuladorMensagens {
public:
    virtual ~TManipuladorMensagens() = default;
    // Shows one dialog and waits for the answer: true for Yes (the OK of a
    // warning or information counts as true). controle is the control that
    // gets the focus afterwards (none for a plain question).
    virtual bool mostra(TipoMensagem tipo, const QString& mensagem, QWidget* controle) = 0;
    // The same with a caption of its own instead of the standard caption of
    // the kind (the date checks show "Alerta"). By default the caption is
    // left out and mostra shows the dialog.
    virtual bool mostraComTitulo(TipoMensagem tipo, const QString& titulo, const QString& mensagem, QWidget* controle) {
        return mostra(tipo, mensagem, controle);
    }
    // A Yes/No question whose default button (the one Enter presses) is No:
    // the questions that would drop the user's work. By default it is shown
    // as any other question.
    virtual bool mostraPerguntaPadraoNao(const QString& mensagem) {
        return mostra(TipoMensagem::Confirmacao, mensagem, nullptr);
    }
};

class TMessageUtil {
public:
    // Warning with an OK button; always true. titulo: a caption of its own
    // (empty: the standard one).
    static bool Alerta(const QString& mensagem, QWidget* controle = nullptr, const QString& titulo = QString());
    // Information with an OK button; always true.
    static bool Informacao(const QString& mensagem, QWidget* controle = nullptr);
    // Yes/No question; true on Yes.
    static bool Confirmacao(const QString& mensagem);
    // Yes/No question with No as the default button, so that Enter keeps the
    // user's work; true on Yes.
    static bool ConfirmacaoPadraoNao(const QString& mensagem);
    // As Confirmacao, then focuses the control whatever the answer.
    static bool ConfirmacaoFoco(const QString& mensagem, QWidget* controle = nullptr);

    // Console program: true when no QApplication (widgets) runs, unless set.
    static bool modoConsole();
    static void setModoConsole(bool console);
    static void restauraModoConsole();  // back to the automatic choice

    // Installs a handler (none: the QMessageBox one); returns the previous.
    static TManipuladorMensagens* setManipulador(TManipuladorMensagens* manipulador);
    static TManipuladorMensagens* manipulador();

    // Gives the focus to the control when it can take it now (visible,
    // enabled, on a showing window). True when it was focused.
    static bool focaControle(QWidget* controle);

private:
    static bool exibe(TipoMensagem tipo, const QString& mensagem, QWidget* controle,
                      const QString& titulo = QString());
};
