#pragma once
// "Altera Senha": the user replaces his own password from the login window,
// which opens it only after the login and the current password were typed
// right. The new password is asked twice, stored encoded in the user's
// CADUSUA row and handed back to the login window's password field.
//
// Each edit is checked when left with Enter; "Confirmar" checks both again.
// A login without a CADUSUA row is reported and nothing is closed as done.

#include <QDialog>
#include <QPointer>
#include <functional>

class QLineEdit;
class QPushButton;
class TTelaSenha;

class TFNovaSenha : public QDialog {
    Q_OBJECT
public:
    // registraRotina: the usage report of the window's opening (may be empty).
    explicit TFNovaSenha(TTelaSenha* telaSenha, std::function<void(const QString&)> registraRotina = {});

public slots:
    void FormActivate();
    void SenhaNovaExit();
    void ConfirmaSenhaExit();
    void BtOkClick();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    TTelaSenha* m_telaSenha;
    std::function<void(const QString&)> m_registraRotina;
    QLineEdit* m_senhaNova = nullptr;
    QLineEdit* m_confirmaSenha = nullptr;
    QPushButton* m_btOk = nullptr;
    QPushButton* m_bitBtn1 = nullptr;
    int m_ultimaTecla = 0;
};

// The window while it is open (none otherwise).
extern QPointer<TFNovaSenha> FNovaSenha;
