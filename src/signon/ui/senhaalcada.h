#pragma once
// "Senha Alçada": a modal window that asks for the login and password, or the
// fingerprint, of a user who may allow what the logged user may not (a
// larger discount, a longer payment term, an exchange, a price change, a
// permission of CADUSUA, the acknowledgement of a notice), and tells the
// caller whether it was authorised and by whom.
//
// The caller creates it, sets the inputs, shows it modally (exec) and reads
// Autorizado and UsuarioLiberacao (or EdUsuario). With every input at its
// default the window accepts an active manager with his password or finger.
// The checks themselves are in signon/core/regrasalcada.h. While shown the
// window owns the reader's events; on closing it hands the reader back in
// mode 0 with no events.

#include "signon/core/regrasalcada.h"
#include "signon/core/senhabiometrica.h"
#include "signon/ui/liberacaosupervisor.h"

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class TFSenhaAlcada : public QDialog {
    Q_OBJECT
public:
    explicit TFSenhaAlcada(QWidget* parent = nullptr);
    ~TFSenhaAlcada() override;

    // Inputs (empty, zero or false on a new window).
    QString PermissaoEspecifica;       // a CADUSUA column: the permission check instead of the limits
    QString TipoLiberacao;             // "V", "T" or anything else
    QString Troca;                     // "S": discount on an exchange
    QString FormaPagamento;
    double ValorTotal = 0;
    double ValorDesconto = 0;
    double PercDesconto = 0;
    double PrazoMedio = 0;
    bool ExigeGerente = false;
    bool ValidaDescontoTroca = false;
    bool ValidaDevolucaoDiferenca = false;
    bool ValidaAlteraPreco = false;
    bool SomenteGerentes = false;      // fingerprint candidates: managers only

    // Outputs.
    bool Autorizado = false;
    QString UsuarioLiberacao;

    // Components (names as on the form).
    QLineEdit* EdUsuario = nullptr;
    QLineEdit* EdSenha = nullptr;
    QPushButton* BtOk = nullptr;
    QPushButton* BtCancelar = nullptr;
    QWidget* PanelBiometria = nullptr;
    QLabel* lbMensagemSenhaBiometrica = nullptr;
    QLabel* LbAguardaLeitor = nullptr;
    QPushButton* BtReativarLeitor = nullptr;

    // The checks of the typed login and password; true when authorised.
    bool ValidaLimites();
    bool ValidaPermissao();
    // Authorised: records the login and closes.
    void Confirma();
    // The fingerprint candidates (loaded once per window).
    void CarregaDigitais();
    // Puts the reader to read fingers for this window (on show, after F2).
    void PreparaLeitor();
    // The reader's after-capture event: the finger's owner, when found, is
    // checked as the caller asked, without any password.
    void LeituraDigital(TSenhaBiometrica* Sender, const QString& Mensagem);
    void ReativaLeitor();

    // The candidates of this window (none before the reader was prepared).
    const TColecaoUsuarioBiometrico* Candidatos() const { return m_candidatos.get(); }

public slots:
    void BtOkClick();
    void BtCancelarClick();
    void BtReativarLeitorClick();

protected:
    void showEvent(QShowEvent* evento) override;
    void done(int resultado) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void montaTela();
    void FormCreate();
    void FormClose();
    TEntradasAlcada entradas() const;
    // Runs the check the caller asked for (permission or limits).
    bool valida(bool porDigital);
    bool aplica(const TRespostaAlcada& resposta);
    void mostraPainel(bool visivel);
    bool trataTecla(QObject* alvo, QKeyEvent* tecla);

    TParaCadAlcada m_paraCad;
    bool m_paraCadAberta = false;
    std::unique_ptr<TColecaoUsuarioBiometrico> m_candidatos;
    bool m_eventosNossos = false;
};

// A supervisor's release asked through this window with every input at its
// default (an active manager), modally over pai; install it with
// DefineLiberacaoSupervisor.
TLiberacaoSupervisor LiberacaoPorSenhaAlcada(QWidget* pai);
