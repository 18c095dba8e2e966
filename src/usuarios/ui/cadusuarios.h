#pragma once
// The user registration window "Cadastro de Usuários": the user record, its
// access type and rights grid, the operations Inclusão, Alteração, Exclusão,
// Consultar and Pesquisar, the dialogs that fill the record and the users
// report. The rules and the saving are in usuarios/core; Ok checks again who
// may save what.

#include "usuarios/core/cadastrousuario.h"
#include "usuarios/core/consultascadastro.h"
#include "usuarios/ui/dialogosusuarios.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class TNumEdit;
class TPrintFast;

// The rights grid: the rows of TLinhaGrade with four box columns.
class TModeloGradeAcessos : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    std::vector<TLinhaGrade> Linhas;
    void define(std::vector<TLinhaGrade> linhas);
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(Linhas.size()); }
    int columnCount(const QModelIndex& = {}) const override { return 5; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;
    // Toggles the box of the column (1 to 4) and clears the others.
    void alterna(int linha, int coluna);
    void atualiza(int linha);
};

// What the window asks of the dialogs; tests replace them.
struct TDialogosCadUsuarios {
    std::function<QString()> Pesquisa;
    std::function<std::optional<TImportacaoAcessos>(const QString& destino)> Importa;
    std::function<void(std::vector<TUsuarioReplicacao>&)> Replica;
    // Opens a web address in the desktop's browser; false when it could not.
    std::function<bool(const QUrl&)> AbreUrl;
};

class TCadUsuarios : public QWidget {
    Q_OBJECT
public:
    explicit TCadUsuarios(QWidget* parent = nullptr);
    ~TCadUsuarios() override;

    TDialogosCadUsuarios Dialogos;
    // The main menu as a tree (default: the main window's menu bar).
    std::function<TItemMenu()> MenuPrincipal;

    QString ModoOperacao;
    bool UsuarioSelecionado = false;
    int UltimaTecla = 0;
    bool ModoImportacao = false;
    std::optional<TImportacaoAcessos> Importacao;
    std::vector<TUsuarioReplicacao> Replicacao;
    std::unique_ptr<TFDlgTpOperUsua> DlgTpOperUsua;
    TUsuarioCadastro Carregado;

    // Operations.
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void btnConsultarClick();
    void BtPesqClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtListaClick();
    void BtImportarClick();
    void BtAcessoClick();
    bool ValidaUsuario();
    // The code look-ups, run when their edit is left with Enter: a blank code
    // passes; a code is zero-filled and must be registered.
    bool ValidaVendedor();
    bool ValidaComprador();
    bool ValidaEmpresa();
    bool ValidaPerfilCE();
    void btnVideoTreiClick();
    void btnInfoCancFatAposPrazoClick();
    void btnInfImpOutrasFiliaisClick();
    bool ValidaSenha();
    bool ConfereSenha();
    bool ConfirmaAbandono();
    void ExcluiUsuario();
    void AjustaBotoesPorNivel();
    void LimpaCamposUsuario();
    void CarregaUsuario(const TUsuarioCadastro& u);
    TUsuarioCadastro usuarioDaTela() const;
    int tipoAcesso() const;
    void setTipoAcesso(int tipo);
    void TipoAcessoClick();
    bool VerificaAcessoSomenteServidor();
    static bool BancoEmEstacao(const QSqlDatabase& conexao);
    // The users report on the print engine BtListaClick set up (preview,
    // page header): every user's rights, one line per menu option.
    void ImprimeRelatorioUsuarios(TPrintFast& PFCadUsuarios);
    // Off while a modal dialog of the window (the print dialog) has the keys.
    bool KeyPreview = true;

    TModeloGradeAcessos* Grade = nullptr;
    QSortFilterProxyModel* Filtro = nullptr;
    QTableView* grdAcessos = nullptr;

    // While the rights grid is shown inside the main window, the window
    // takes the height of the main window's area and the grid the room that
    // the other controls leave.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The parts of the window, one builder per group box, called in the
    // order of the keyboard.
    QGroupBox* criaGrupoUsuario();
    QGroupBox* criaTiposPedido();
    QGroupBox* criaCamposOpcionais();
    QGroupBox* criaGrupoAutoriza();
    QGroupBox* criaGrupoPermissoes();
    QGroupBox* criaMudarData();
    QGroupBox* criaAutorizacoes();
    QGroupBox* criaTipoAcesso();
    QWidget* criaFiltroAcessos();
    QTableView* criaGradeAcessos();
    QHBoxLayout* criaBotoes();
    void ordenaCaixasNoTeclado();
    void ajustaAoAmbiente();
    QLineEdit* edit(const char* nome) const;
    TNumEdit* numero(const char* nome) const;
    QCheckBox* caixa(const char* nome) const;
    QPushButton* botao(const char* nome) const;
    QComboBox* consulta(TConsultaCodigo c) const;
    QLineEdit* codigo(TConsultaCodigo c) const;
    bool validaCodigo(TConsultaCodigo c);
    void posicionaConsulta(TConsultaCodigo c, const QString& codigo);
    void carregaConsultas();
    bool focoDepoisDoEnter(QObject* origem);
    void focaGradeOuOk();
    bool trataTecla(QObject* origem, int tecla);
    void IniciaOperacao();
    void HabilitaCamposUsuario(bool sim);
    void MostraUsuarioSelecionado(const QString& login);
    void voltaAoRepouso();
    void montaGrade(const QString& origem);
    TOperadorCadastro operador() const;
    QSqlDatabase conexao() const;
    // Ticks or clears the box of the cell (one click, Space, Enter).
    void alternaNaGrade(const QModelIndex& i);
    std::map<QString, QString> m_selecoes;
    int m_tentativasSenha = 0;
    int m_codigoCartao = 0;
    bool m_ativoVerificado = false;
};
