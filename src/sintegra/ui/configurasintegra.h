#pragma once
// "Configurações do Sintegra/Livros Fiscais": the modal settings window that
// the generation window opens from "&Configurar". Three flags of PARALIV and
// the logged branch's flag of the Minas Gerais decree 47547 (shown to a
// branch in "MG" only), read and saved by sintegra/core/configuracaosintegra.h
// on the connection given (the main window's CnVeltraxLocal); "&OK" saves
// them in one transaction, "&Sair" and Esc close without saving.
//
// Keys: Enter moves to the next control, Up arrow to the previous one.

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QPushButton;
class QToolButton;

class TFormConfiguraSintegra : public QDialog {
    Q_OBJECT
public:
    // The window, owned by dono, working on conexao.
    TFormConfiguraSintegra(QWidget* dono, const QSqlDatabase& conexao);

    // Shows the decree box to a branch in "MG" only, loads the settings,
    // runs the window modally and saves when it closes with OK.
    void Executa();
    void CarregaParametros();
    // Saves the boxes; a failure is rolled back and shown as a warning.
    // True when saved.
    bool GravaParametros();

    QCheckBox* ChkControlaEstoqueLocalizacao = nullptr;
    QCheckBox* ckConsiderarVlrContabilNFImportacao = nullptr;
    QCheckBox* chkApuracaoICMSST = nullptr;
    QCheckBox* chkMapaResumo = nullptr;
    QToolButton* btnHelp = nullptr;
    QPushButton* BtOk = nullptr;
    QPushButton* BtSair = nullptr;

public slots:
    void BtOkClick();
    void BtSairClick();
    void btnHelpClick();
    void chkApuracaoICMSSTClick();

protected:
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    bool trataTecla(QKeyEvent* evento);

    QSqlDatabase FConexao;
    int FUltimaTecla = 0;
};
