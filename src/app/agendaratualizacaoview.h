#pragma once
// The scheduling dialog: after refusing an offered update the user picks the
// day (today up to DIASPARAATUALIZAR days ahead) and the time at which the
// suite's update server is to run it.

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmAgendarAtualizacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAgendarAtualizacao(QWidget* parent = nullptr);

    // The checks; each warns and focuses its box on failure. The date check
    // fills an empty box with today. Reading a parameter may raise Erro.
    bool FValidaDataAgendamento();
    bool FValidaHoraAgendamento();
    // Stores the schedule; true when a row changed. Raises Erro on failure.
    bool FGravaAgendamento();

public slots:
    void btnAgendarClick();
    void btnCancelarClick();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;  // reports the opening to the usage service

private:
    void verificaAoSair(QObject* caixa);

    QLabel* lblMsg = nullptr;
    QLabel* lblDataAgendamento = nullptr;
    QLineEdit* edtDataAgendamento = nullptr;
    QLabel* lblHoraAgendamento = nullptr;
    QLineEdit* edtHoraAgendamento = nullptr;
    QPushButton* btnAgendar = nullptr;
    QPushButton* btnCancelar = nullptr;
    int m_tecla = 0;          // the key held down
    bool m_verificando = false;
};

// The open dialog (none otherwise); it frees itself when closed.
extern QPointer<TfrmAgendarAtualizacao> frmAgendarAtualizacao;
