#pragma once
// The login window "Senha Inicial": login, password, movement date and
// branch. One window per process serves the first login, the user switch of
// the main window and the idle lock; it also runs the silent login with the
// suite menu's hand-over, and shows itself only when that is refused.
//
// Each field is checked when it is left with Enter (UsuarioExit2,
// DataMovExit2, CodEmpresaExit2); "&Ok" first checks the Firebird
// installation, then runs the login (PValidaLogin), the records after the
// login and the archiving of large log files. A successful login fills the
// program-wide values and the session, enables the main menu by the user's
// rights and ends the window's modal showing. Five refused users, passwords
// or inactive accounts in one process end the program.
//
// The idle lock asks the logged user's password again. When it comes while
// another program has the keyboard, it is shown without taking the focus and
// without letting input reach the module's other windows; it takes the focus
// when the module is activated (a click on it or on the module, the window
// switcher). In the lock only a password typed into it is an attempt: an
// empty or untouched password field checks nothing and counts nothing.
//
// The window reads the database through the main window's connection
// (TMenuPrinConexoes::CnVeltrax). The services around the login come from
// TServicosLogin; the fingerprint reader calls LoginPorDigital.

#include "signon/core/usuariologin.h"
#include "signon/core/consultaslogin.h"
#include "signon/ui/servicoslogin.h"

#include <QDialog>
#include <QPointer>
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IVersaoFirebirdLocal;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolButton;
class TTempoOcioso;
struct TDireitosUsuario;

class TTelaSenha : public QDialog {
    Q_OBJECT
public:
    // principal: the main window (its menu, caption and button
    // "Troca usuário/empresa"). Reads the company, the server's date and the
    // active branches; raises Erro when the database cannot be read.
    explicit TTelaSenha(QWidget* principal, TServicosLogin servicos = {},
                        std::shared_ptr<IVersaoFirebirdLocal> versaoLocal = {});
    ~TTelaSenha() override;

    // Shows the window modally; true when a user logged in.
    bool Executa();
    // The silent login with the hand-over; when it is refused the window is
    // shown and the typed login takes over. True when a user logged in.
    bool PLoginAutomatico(const QString& usuario, const QString& senha, const QString& data, const QString& filial);
    // A finger recognised by the reader: the user's login goes into its field
    // and the login runs with the finger in place of the password (every
    // other check stays: active account, branch, update lock).
    void LoginPorDigital(const QString& usuario);

    // The field checks: true when the field passes (or is disabled).
    bool UsuarioExit2();
    bool DataMovExit2();
    bool CodEmpresaExit2();

    // Shows the window for the idle lock without taking the focus from the
    // program that has it; true when the user got in.
    bool ExecutaSemFoco();
    // The login itself; true when the user got in.
    bool PValidaLogin();
    // The user's profile: rights on the menu, branch data, caption, cash
    // period, idle time, favourites; ends the modal showing. False when the
    // menu's design stopped the program.
    bool PCarregaPerfil(const QString& codigoCliente);
    // Rights on the menu; false when the menu's design stopped the program.
    bool PCarregaOpcoes(bool mostraProgresso);
    void PContaTentativa();
    QString FBuscaCodigoCliente();
    // The Firebird check of "&Ok"; false when the login may not go on.
    bool VerificaFirebird();

    void PTravaFilialLocal();
    void PAjustaDataMovimento();
    void PFinalizaSistema();
    void PDesabilitaCampos();
    void PHabilitaCampos();
    void PIniciaLeitorBiometrico();

    int TentativasLogin() const { return m_tentativasLogin; }
    int QuantidadeLogins() const { return m_quantidadeLogins; }
    bool ModoBloqueioOcioso() const { return m_modoBloqueioOcioso; }
    // The idle lock is on screen and waits for the module to be activated.
    bool BloqueioSemFoco() const { return m_bloqueioSemFoco; }
    // The program was told to end (Sair, Esc, the fifth refusal, the update
    // lock, a refused Firebird installation, a badly designed menu).
    bool Finalizado() const { return m_finalizando; }
    TTempoOcioso* TempoOcioso1() const { return m_tempoOcioso; }
    QLineEdit* Usuario() const { return m_usuario; }
    QLineEdit* Senha() const { return m_senha; }

    // How the program is told to end (default: the application quits once
    // control is back in its event loop).
    void defineFinalizador(std::function<void()> finalizador) { m_finalizador = std::move(finalizador); }
    // Whether the program is the active application (default: Qt's state).
    void defineProgramaAtivo(std::function<bool()> ativo) { m_programaAtivo = std::move(ativo); }

public slots:
    void FormActivate();
    void Timer1Timer();
    void BtOkClick();
    void BtCancelarClick();
    void Image1Click();
    void lblinformacoesClick();
    void TempoOcioso1Ocioso();
    void PReativaLeitor();
    // The program became the active application: an idle lock shown without
    // the focus becomes modal and takes it.
    void ProgramaAtivado();

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    void hideEvent(QHideEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void reject() override;

private:
    void montaTela();
    void FormCreate();
    QSqlDatabase conexao() const;
    QMenuBar* menuPrincipal() const;
    void reabreFiliais();
    void reabreCadUsua(const QString& login);
    QString podeMexerData() const;
    void habilitaTrocaUsuario();
    void agendaAtivacao();
    void avancaCampo(QWidget* saindo);
    void voltaCampo(QWidget* atual);
    QWidget* vizinho(QWidget* atual, int passo) const;
    void PAnimaTitulo();
    bool carregaOpcoes(bool mostraProgresso, const TDireitosUsuario& direitos);
    // Every menu item off, the session's levels and the access table emptied.
    void retiraDireitos();
    // A refusal in the file log, with the user typed or handed over (never a
    // password); recusaCampo also shows it.
    void registraRecusa(const QString& motivo, const QString& usuario);
    void recusaCampo(const QString& motivo, QWidget* foco, bool comoInformacao = false);
    // A refused user, password or account: counts, beeps, tells why.
    void recusa(const QString& motivo, bool informacao, QWidget* foco, bool limpaUsuario);
    // The update lock: false when the login may not go on.
    bool verificaBloqueio(const QString& login);
    // The login's last steps shared by the typed and the silent login.
    void completaSessao();
    void protegido(const std::function<void()>& acao);

    QWidget* m_principal = nullptr;
    TServicosLogin m_servicos;
    std::shared_ptr<IVersaoFirebirdLocal> m_versaoLocal;
    std::function<void()> m_finalizador;
    std::function<bool()> m_programaAtivo;

    QLabel* m_lbEmpresa = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_imgSistema = nullptr;
    QLabel* m_lbAguardaLeitor = nullptr;
    QLabel* m_lblinformacoes = nullptr;
    QLineEdit* m_usuario = nullptr;
    QLineEdit* m_senha = nullptr;
    QLineEdit* m_dataMov = nullptr;
    QLineEdit* m_codEmpresa = nullptr;
    QComboBox* m_mostraEmpresa = nullptr;
    QPushButton* m_btOk = nullptr;
    QPushButton* m_btCancelar = nullptr;
    QPushButton* m_btReativarLeitor = nullptr;
    QToolButton* m_image1 = nullptr;
    TTempoOcioso* m_tempoOcioso = nullptr;
    QTimer* m_timer1 = nullptr;

    std::vector<TFilialLogin> m_filiais;     // the active branches
    std::optional<TUsuarioLogin> m_cadUsua;  // the typed user's row
    int m_ultimaTeclaLogin = 0;
    int m_tentativasLogin = 0;
    int m_quantidadeLogins = 0;
    bool m_modoBloqueioOcioso = false;
    bool m_capturaDigitalAtiva = false;
    bool m_keyPreview = true;
    bool m_finalizando = false;
    bool m_emLogin = false;
    bool m_ativacaoAgendada = false;
    bool m_preservaCampos = false;  // the next activation keeps the password handed back by the change
    bool m_bloqueioSemFoco = false;  // the idle lock is shown without the focus
    bool m_reexibindo = false;       // hidden and shown again to become modal
    bool m_senhaDigitada = false;    // the password field holds what the user typed
    QString m_filialTrocada;        // a branch typed and replaced by the user's own, told at Ok
    QString m_loginPorDigital;      // the login a finger proved, during its login only
    QString m_prefixoLegenda;  // the customer-code prefix put on the main window's caption
};

// The program's login window (none before the first login).
extern QPointer<TTelaSenha> TelaSenha;
