#pragma once
// The small dialogs of the user registration: the multi-selection of codes
// (TFDlgMultiSelecao), the prices (TFSelecaoAvulso), the operation types per
// user (TFDlgTpOperUsua), the users to replicate to (TFrmPermUsua), the copy
// of another user's rights (TFImportaPermissao), the user search
// (TFrmPesquisaUsuarios) and the ID card (TfrmGeraCartaoIdentificacao).

#include "usuarios/core/cadastrousuario.h"
#include "usuarios/core/pesquisausuarios.h"
#include "usuarios/core/selecoes.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QToolButton;
class QWidget;

// The codes of a table, marked by double click, Enter or Space. On OK the
// marked codes joined by "/"; on cancel selecionados unchanged.
class TFDlgMultiSelecao : public QDialog {
    Q_OBJECT
public:
    TFDlgMultiSelecao(const QSqlDatabase& conexao, const QString& sql, const QString& titulo,
                      const QString& selecionados, const QString& tabela, const QString& info, QWidget* parent = nullptr);
    QStringList Marcados;
    QTableWidget* GridDados = nullptr;
    QToolButton* btnInfo = nullptr;
    QPushButton* btnMarcaTodos = nullptr;
    QPushButton* btnDesmarcaTodos = nullptr;
    void AlternaLinhaAtual();
    void pinta();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};
QString SelecionaCodigos(const QSqlDatabase& conexao, const QString& tabela, const QString& campoCodigo,
                         const QString& campoDescricao, const QString& titulo, const QString& selecionados,
                         const QString& condicao, const QString& info, QWidget* parent = nullptr);

class TFSelecaoAvulso : public QDialog {
    Q_OBJECT
public:
    explicit TFSelecaoAvulso(QWidget* parent = nullptr);
    QListWidget* ListItens = nullptr;
    // The selection on OK; selecionados in normal form on cancel.
    static QString Executa(const QString& selecionados, QWidget* parent = nullptr);
    QString selecao() const;
    void marca(const QString& selecionados);

protected:
    void showEvent(QShowEvent* e) override;
};

// Kept by the registration window between openings until the user is saved:
// Selecionados holds the pending marks.
class TFDlgTpOperUsua : public QDialog {
    Q_OBJECT
public:
    TFDlgTpOperUsua(const QSqlDatabase& conexao, QWidget* parent = nullptr);
    void Carrega(const QString& usuario);
    QStringList Selecionados;  // empty: nothing pending; {"XXX"}: none remains
    QTableWidget* GridDados = nullptr;
    void AlternaLinhaAtual();
    void confirma();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QSqlDatabase m_conexao;
    bool m_carregado = false;
};

// The users to receive the copy of the rights (usuarios/core/selecoes.h).
class TFrmPermUsua : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPermUsua(QWidget* parent = nullptr);
    void Executa(std::vector<TUsuarioReplicacao>& usuarios);
    QTableWidget* DBGPermissao = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::vector<TUsuarioReplicacao>* m_usuarios = nullptr;
    void mostra();
};

// Chooses the user whose rights are copied and the scope; the copy itself
// runs when the user registration saves.
class TFImportaPermissao : public QDialog {
    Q_OBJECT
public:
    TFImportaPermissao(const QSqlDatabase& conexao, const QString& usuarioDestino, QWidget* parent = nullptr);
    QString UsuarioDestino;
    QString UsuarioOrigem;
    QTableWidget* GridUsurLista = nullptr;
    QRadioButton* TodosModulos = nullptr;
    void escolheLinhaAtual();
    void BtOkClick();
    std::optional<TImportacaoAcessos> resultado() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QSqlDatabase m_conexao;
};

class TFrmPesquisaUsuarios : public QDialog {
    Q_OBJECT
public:
    TFrmPesquisaUsuarios(const QSqlDatabase& conexao, QWidget* parent = nullptr);
    // The chosen login; empty when none.
    static QString Pesquisa(const QSqlDatabase& conexao, QWidget* parent = nullptr);
    QLineEdit* edtUsuario = nullptr;
    QComboBox* cmbStatus = nullptr;
    QComboBox* cmbAcesso = nullptr;
    QTableWidget* grdUsuarios = nullptr;
    QLabel* lblContadorUsuarios = nullptr;
    QPushButton* btnOk = nullptr;
    QString Escolhido;
    void Pesquisar();
    void Limpa();
    void btnOkClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QSqlDatabase m_conexao;
};

// The ID card: its sizes (PARADIV, centimetres) and the card with a new
// number. Executa gives the new number in codigoAleatorio when a card was
// generated.
class TfrmGeraCartaoIdentificacao : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGeraCartaoIdentificacao(QWidget* parent = nullptr);
    static bool Executa(const QString& usuario, int& codigoAleatorio, QWidget* parent = nullptr);
    QLineEdit* edtLargura = nullptr;
    QLineEdit* edtAltura = nullptr;
    QLineEdit* edtMargemSup = nullptr;
    QLineEdit* edtMargemInf = nullptr;
    QLineEdit* edtMargemEsq = nullptr;
    QLineEdit* edtMargemDir = nullptr;
    QWidget* pnlOpcoes = nullptr;
    QString Usuario;
    int Numero = 0;
    bool ValidaCampos();
    bool btnOKClick();
    bool GeraCartao();
    void carregaConfiguracao();

protected:
    void showEvent(QShowEvent* e) override;
};
