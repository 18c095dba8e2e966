#pragma once
// TTelaImp, "Você Deseja?": the dialog every report shows before printing:
// print, preview or cancel, with an expandable part for a page range and for
// saving the report to a file or printing a report saved before. One
// instance is made at program start (TelaImp()) and kept; its answer goes to
// the program-wide values of print/configuraimpressao.h (EscolhaImpressao:
// "I", "V" or "C"; PaginasImpressao, TodasPaginas, ArquivoImpressao,
// ImprimeArquivo), which ConfiguraImpressao reads. "C&onfigurar" opens the
// print settings window (TConfigImp).
//
//   TTelaImp& tela = TelaImp();
//   tela.OpcaoMenu = QStringLiteral("SINTEGRA");   // empty: the active window's name
//   tela.exec();
//   if (EscolhaImpressao.get() == QLatin1String("C")) return;
//
// When it opens, the dialog looks for the report's settings (this computer's
// row or the shared one, on the main window's connection); without either it
// says "Relatório não configurado." and the report prints with its defaults.

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TTelaImp : public QDialog {
    Q_OBJECT
public:
    explicit TTelaImp(QWidget* parent = nullptr);

    // The report's option (the key of its print settings); the first 8
    // characters count. Cleared when the dialog closes.
    QString OpcaoMenu;
    // Initial text of the page field. Cleared when the dialog closes.
    QString Paginas;

    bool Mostrando() const { return m_mostrando; }
    bool Expandido() const;

    // Checks a file name of the file fields: modo "S" a file to save to, "I" a
    // saved report to print. An empty name is valid. A name without the
    // extension ".txt" gets it (after a warning) and is then checked as
    // below; a folder that does not exist, and in mode "I" a missing file, are
    // not valid; an existing file in mode "S" is valid after the question
    // whether to replace it (No clears the field). "&Imprimir" and
    // "&Visualizar" run the check again on a name it has not passed as it
    // stands.
    bool FValidaArquivo(QLineEdit* campo, const QString& modo);

public slots:
    void BtImprimirClick();
    void BtVisualizarClick();
    void BtCancelarClick();
    void BtConfigurarClick();
    void BtArqPagClick();

public:
    QPushButton *BtImprimir, *BtConfigurar, *BtVisualizar, *BtArqPag, *BtCancelar;
    QGroupBox *gbArquivo, *gbIntervalo;
    QCheckBox *cbSalvarArq, *cbImprimirArq;
    QLineEdit *edSalvarArq, *edImprimirArq, *edPaginas;
    QToolButton *btMostrarArq1, *btMostrarArq2;
    QRadioButton *pgTodas, *pgPaginas;

    void done(int resultado) override;
    // Shows the dialog modally. A showing that ends without an answer (the
    // program is ending and every event loop stopped) answers "C".
    int exec() override;

protected:
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void ativa();
    void verificaConfiguracao();
    void escolhe(const QString& escolha);
    bool validaArquivoEscolhido();
    QString& conferido(QLineEdit* campo);
    bool validaPaginas();
    void armazenaEscolhas();
    void expande(bool sim);
    void marcaArquivo(QCheckBox* caixa, bool marcado);
    void saiDoArquivo(QLineEdit* campo);
    void procuraArquivo(QLineEdit* campo);
    void saiDasPaginas(QWidget* destino);

    bool m_mostrando = false;
    bool m_ativacaoPendente = false;
    int m_ultimaTecla = 0;
    bool m_validando = false;
    // The names of the file fields as the check last passed them.
    QString m_conferidoSalvar, m_conferidoImprimir;
};

// The program's print dialog, made on first use (the program makes it at
// start) and kept for the life of the process.
TTelaImp& TelaImp();
// Makes the dialog now (at start); nothing when it exists already.
void CriaTelaImp();
// Frees the dialog (end of the program).
void LiberaTelaImp();
