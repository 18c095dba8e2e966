#pragma once
// TConfigImp, "Configurar Impressão": the print settings of one report,
// opened from the print dialog's "C&onfigurar". Form length and margins in
// lines, port, printer model, pitch, bold, expanded, 8 lines per inch,
// printing through the system's printer and landscape. "&OK" saves them for
// this computer ("Configuração Local"), as the row every computer without
// its own shares ("Salva Alterações Como Padrão", which also removes this
// computer's row), or, with neither ticked, applies them once to the next
// report (VetorImpressao) without saving. "&Restaura Padrão" brings the
// report's defaults (RLPADRAO) back.
//
// Made for each use and shown modally:
//
//   TConfigImp janela(opcaoMenu, TMenuPrinConexoes::CnVeltrax(), this);
//   janela.exec();

#include <QDialog>
#include <QSqlDatabase>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class TNumEdit;

class TConfigImp : public QDialog {
    Q_OBJECT
public:
    TConfigImp(const QString& opcaoMenu, const QSqlDatabase& conexao, QWidget* parent = nullptr);

    // Loads the report's row (this computer's, else the shared one, else the
    // defaults) into the controls.
    void PCarregaDados();
    // Saves the controls into the row this window saves to; false (after the
    // warning) when the database refused.
    bool PGravaDados();

    // The port as it is stored: a typed name as typed, an entry of the list by
    // its value (the first entry is the empty port).
    QString PortaEscolhida() const;
    // Whether the loaded row is this computer's own.
    bool LinhaPropria() const { return m_linhaPropria; }

public slots:
    void BtOKClick();
    void BtPadraoClick();

public:
    QComboBox *MostraImpressoras, *MostraPorta;
    TNumEdit *Linhas, *Cabecalho, *Rodape;
    QGroupBox* RGCompressao;
    QButtonGroup* GrupoCompressao;
    QCheckBox *CheckNegrito, *CheckExpandido, *Check8Linhas, *ChkImpWindows, *ckImprimePaisagem, *CheckPadrao,
        *CheckLocal;
    QLabel* Panel1;
    QPushButton *BtOK, *BtCancelar, *BtPadrao;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool linhasValidas();
    void mostraTitulo();
    bool listaAberta() const;

    QString m_opcaoMenu;
    QSqlDatabase m_conexao;
    bool m_linhaPropria = false;
    QString m_configLocal;
};
