#pragma once
// The updater window: small and borderless, shown modally while the main
// window closes. One second after it appears it connects to the update
// server and runs the search (TAtualizadorCliente, update/core), showing the
// server's progress: a status line, the download gauge and an activity
// indicator. It closes with OK when the search ran, with Cancel on any
// failure (nothing shown then).

#include "update/core/atualizadorcliente.h"
#include "app/atualizador.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;

class TAtlCliente : public QDialog {
    Q_OBJECT
public:
    // janelaPrincipal: whose timers stop during an update.
    explicit TAtlCliente(QWidget* janelaPrincipal = nullptr);

    // Shows the window modally; true when it closed with OK.
    bool FVerificaAtualizador();

    TAtualizadorCliente* cliente() const { return m_cliente; }
    // Replaces what the client does on the program's behalf, each action
    // given (tests); the others stay.
    void defineAcoes(TAtualizadorCliente::Acoes acoes);

public slots:
    void FormShow();
    void Timer1Timer();
    void Timer2Timer();

protected:
    void showEvent(QShowEvent* e) override;

private:
    TAvisosJanela m_avisos;
    TAtualizadorCliente* m_cliente = nullptr;
    QLabel* ImgFundo = nullptr;
    QLabel* LbMensagem = nullptr;
    QProgressBar* pgrsArquivo = nullptr;
    QLabel* StaticTextLoading = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    bool m_mostrada = false;
};

// The window while an exit check runs (none otherwise).
extern QPointer<TAtlCliente> AtlCliente;
