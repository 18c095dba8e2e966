#pragma once
// The e-mail window "Formulário de Configuração e Envio de E-mails": the
// module's mail account in "ConfigMail.ini" (page "Configuração") and a test
// message (page "Envio"). The work is TEnviarEmail's (mail/enviaremail.h);
// the window keeps its fields in its controls and hands them over before each
// send or save.
//
// The login and the password are masked on screen. The flag and port queries
// run on the connection given (by default the main window's CnVeltrax).
// Creating the window loads the settings; a "ConfigMail.ini" whose
// "OpcaoEnvio" is not a whole number, or whose stored credential is damaged,
// makes the creation raise.
//
// Seam for tests: setEscolheArquivo replaces the file dialog of "Anexar".

#include "mail/enviaremail.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

class TfEnviarEmail : public QWidget, public IAvisosEmail {
    Q_OBJECT
public:
    explicit TfEnviarEmail(QWidget* parent = nullptr);
    explicit TfEnviarEmail(const QSqlDatabase& conexao, QWidget* parent = nullptr);
    ~TfEnviarEmail() override;

    // Decodes the stored login and password (longer than 2 characters) into
    // the fields.
    void setCredenciais(const QString& usuario, const QString& senha);
    // Sends the message of the fields (see TEnviarEmail::Envia).
    bool Envia(bool levantaErro);

    // Further attachments; mail-client sends add the file of lblAnexo.
    QStringList& Anexos() { return FEmail.Anexos; }
    // The core with the window's fields (after the last hand-over).
    const TEnviarEmail& email() const { return FEmail; }

    void CarregaConfiguracao();
    void SalvaConfiguracao();

    void setEscolheArquivo(std::function<QString()> escolhe) { m_escolheArquivo = std::move(escolhe); }

    // IAvisosEmail: what a send shows.
    void Alerta(const QString& mensagem, TCampoEmail campo) override;
    void Aguarde(const QString& texto) override;
    void Enviado(const QString& texto) override;
    void MostraConfiguracao() override;
    TResultadoSMTP Executa(const QString& servidor, const TEnvio& envio) override;

public slots:
    void cbxAutenticadoClick();
    void chkAutenticaServidorhhClick();
    void openvioClick();
    void tbsMainChange();
    void btOkClick();
    void btLimparClick();
    void btEnviarClick();
    void btCancelarClick();
    void btnAutenticaServidorInfoClick();
    void btAnexoClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void FormCreate();
    void FormShow();
    void criaControles();
    // Controls -> core, and what a send changed back to the controls.
    void paraNucleo();
    void doNucleo();
    QWidget* controleDe(TCampoEmail campo) const;
    // The check of a field left with Enter; false when it failed.
    bool verificaSaida(QWidget* campo);
    int opcaoEnvio() const;
    void setOpcaoEnvio(int opcao);

    TEnviarEmail FEmail;
    QString FPastaPrograma;
    int FUltimaTecla = 0;
    bool m_mudandoPagina = false;
    std::function<QString()> m_escolheArquivo;

    QTabWidget* tbsMain = nullptr;
    QWidget* tsConfiguracao = nullptr;
    QWidget* tsTeste = nullptr;
    QGroupBox* openvio = nullptr;
    QButtonGroup* grupoEnvio = nullptr;
    QLineEdit* edtNomeEmpresa = nullptr;
    QLineEdit* edtDe = nullptr;
    QLineEdit* edtSMTP = nullptr;
    QCheckBox* cbxAutenticado = nullptr;
    QCheckBox* chkAutenticaServidorhh = nullptr;
    QToolButton* btnAutenticaServidorInfo = nullptr;
    QWidget* pnlAutenticado = nullptr;
    QLabel* lblUsuario = nullptr;
    QLabel* lblSenha = nullptr;
    QLineEdit* edtUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    QCheckBox* chkCriptoSSL = nullptr;
    QLabel* lblDe = nullptr;
    QLineEdit* edtPara = nullptr;
    QLineEdit* edtAssunto = nullptr;
    QPlainTextEdit* mmMensagem = nullptr;
    QLabel* lblAnexo = nullptr;
    QLabel* lblWait = nullptr;
    QPushButton* btEnviar = nullptr;
    QPushButton* btAnexo = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btLimpar = nullptr;
    QPushButton* btCancelar = nullptr;
};
