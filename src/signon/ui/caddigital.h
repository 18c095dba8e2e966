#pragma once
// "Cadastro de Digitais": takes three fingerprints of one user (or customer)
// through the program's reader, lets them be tested, and refuses a finger
// that is already enrolled for somebody else. The user registration opens
// it, hands over the user's templates and login, and stores what it gets
// back when the user record is saved.
//
// Usage: create, CadastrarDigitais (shows the window modally), free. The
// caller gets new templates only after a completed enrolment or a successful
// test; otherwise, and always when a duplicate was refused, the templates it
// handed in.

#include "signon/core/senhabiometrica.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TCadDigitais : public QDialog {
    Q_OBJECT
public:
    explicit TCadDigitais(QWidget* parent = nullptr);
    ~TCadDigitais() override;

    // 1: the people are customers (CLIENTE); any other value: users (CADUSUA).
    int TipoCadastro = 0;

    // Components (names as on the form).
    QLabel* LbMensagem = nullptr;
    QLabel* LbNumLeitores = nullptr;
    QLabel* LbLeitorAtual = nullptr;
    QPlainTextEdit* MeNumSerie = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCadastrar = nullptr;
    QPushButton* BtnTestar = nullptr;
    QPushButton* BtReativarLeitor = nullptr;

    // The entry: Resultado gets the templates to keep. Raises Erro when the
    // other people cannot be read (the window is then not shown).
    void CadastrarDigitais(const TDigitais& Digitais, const QString& Usuario, TDigitais& Resultado);
    // Everybody else with three templates (the user being edited left out).
    void CarregaDigitais();
    // Before each capture, and once per enrolment start: a finger of somebody
    // else empties the templates and drops the capture (TAbortoSilencioso).
    void VerificaDuplicidade(TSenhaBiometrica* Sender);
    // After each capture: the reader's message and the buttons.
    void MostraMensagem(TSenhaBiometrica* Sender, const QString& Mensagem);
    void ReativaLeitor();

    const TColecaoUsuarioBiometrico* Outros() const { return m_outros.get(); }

public slots:
    void BtnOKClick();
    void BtnCadastrarClick();
    void BtnTestarClick();
    void BtReativarLeitorClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void montaTela();
    void ligaEventos();
    bool trataTecla(QObject* alvo, QKeyEvent* tecla);

    std::unique_ptr<TColecaoUsuarioBiometrico> m_outros;
    QString m_usuario;
};
