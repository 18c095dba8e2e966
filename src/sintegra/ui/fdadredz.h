#pragma once
// TFDadRedZ, "Dados Gerais da Redução Z": the general totals of each
// Z-reduction of the logged branch's fiscal printers (table ECFGERAL, one
// row per printer number and reduction date), which the register 60
// gathering reads. The window includes, alters, deletes, consults and
// searches rows and prints the list of all of them.
//
// It works by operation letters (Opcao: "I" include, "A" alter, "E" delete,
// "C" consult, "P" search, empty when idle); F2 to F8 press the operation
// buttons, Enter moves to the next control and runs the checks of the field
// it leaves, Up arrow goes back, Esc closes an empty window or cancels the
// operation. The key fields (printer and date) choose the row; on inclusion
// the day's totals of the printer's closed sales are filled in when table
// ENCERRA has the column CANCELADO. Total Venda Líquida follows the payment
// totals as they change.
//
// A save or a deletion that fails is reported with the database's reason and
// leaves the window in its operation with everything typed still on screen.

#include "sintegra/core/dadosreducaoz.h"

#include <QSqlDatabase>
#include <QWidget>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class TNumEdit;

class TFDadRedZ : public QWidget {
    Q_OBJECT
public:
    TFDadRedZ(const QSqlDatabase& cnVeltrax, const QString& codEmpresa, QWidget* parent = nullptr);
    // The main window's connection and the logged branch.
    explicit TFDadRedZ(QWidget* parent = nullptr);

    // Window state.
    QString Opcao;
    int UltimaTecla = 0;
    bool EmPesquisa = false;
    bool ConsultaParaAlterar = false;
    bool ColunaCancelado = false;

    QString textoPainel(int painel) const;
    // The rows of the last look-up (the grid's rows during a search).
    const std::vector<TDadosReducaoZ>& ECFGeral() const { return m_ecfGeral; }

public slots:
    void BtIncClick();
    void BtAltClick();
    void BtExcClick();
    void BtConsClick();
    void BtPesqClick();
    void BtListaClick();
    void BtOkClick();
    void BtCancelarClick();
    void BtSairClick();
    void btLimparClick();
    void BtVoltarClick();

public:
    // Exit checks; each returns false when the focus must stay in the field.
    bool ECFExit(QLineEdit* campo);
    bool DtUltRedExit();
    bool NumUltRedExit();
    bool DtUltRedPesqExit();

    void LimpaCampos();
    void DesabilitaCampos();
    void HabilitaCampos();
    void HabilitaBotoes(bool sim);
    bool TelaVazia() const;
    void CarregaCampos(const TDadosReducaoZ& dados);
    void TotaisDoDia();
    void CalculaVendaLiquida();
    void PreparaOperacao();
    void ImprimeRelatorio();
    bool FMontaSqlECFGeral(const QString& ecf, const QString& data);

    QLineEdit *ECF = nullptr, *DtUltRed = nullptr, *NumUltRed = nullptr;
    TNumEdit *GrdTotal = nullptr, *Cancelamentos = nullptr, *TotVendLiq = nullptr, *Descontos = nullptr,
             *Sangria = nullptr, *Acrescimos = nullptr, *Suprimentos = nullptr, *AcrescimoFinanc = nullptr,
             *TotalDinheiro = nullptr, *TotalCartao = nullptr, *TotalConvenio = nullptr, *TotalCheque = nullptr,
             *TotalChqPre = nullptr, *TotalAPrazo = nullptr, *TotalTicket = nullptr, *TotalFinanciamento = nullptr,
             *TotalTroco = nullptr;
    QPushButton *BtInc = nullptr, *BtAlt = nullptr, *BtExc = nullptr, *BtCons = nullptr, *BtLista = nullptr,
                *BtPesq = nullptr, *BtOk = nullptr, *BtCancelar = nullptr, *BtSair = nullptr;
    QWidget* Panel2 = nullptr;
    QLineEdit *ECFPesq = nullptr, *DtUltRedPesq = nullptr;
    QTableView* GridDados = nullptr;
    QPushButton *BtLimpar = nullptr, *BtVoltar = nullptr;
    QStatusBar* BarraStatus = nullptr;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void criaControles();
    void FormActivate();
    void posiciona();
    void voltaAoRepouso();
    void status(const QString& texto);
    void fecha();
    bool trataTecla(QObject* objeto, int tecla);
    bool grava();
    bool exclui(const QString& pdv, const QDate& data);
    TDadosReducaoZ dadosDaTela() const;
    QDate dataDe(const QLineEdit* edit) const;
    void preencheGrade();
    void limpaGrade();
    std::vector<TNumEdit*> valores() const;
    // Runs a handler, showing an error it raises (look-ups, listing).
    template <class F>
    void protegido(F&& f);

    QSqlDatabase m_cnVeltrax;
    QString m_codEmpresa;
    TDadosReducaoZDao m_dao;
    std::vector<TDadosReducaoZ> m_ecfGeral;
    QStandardItemModel* m_modeloGrade = nullptr;
    QLabel* m_paineis[2] = {nullptr, nullptr};
    bool m_ativada = false;
};
