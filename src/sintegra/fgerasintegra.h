#pragma once
// The generation window "Gerador Sintegra": period, contact data of register
// 11, the registers to produce and the options; "&Gerar" checks the fields
// and the branch, asks for the file name and runs TGeradorSintegra. Options
// are remembered in "Brenomix.ini", section "FGeraSintegra".
//
// Seams for tests: the file-name question (setEscolheArquivo) and the
// closing of the window (setFechamento). The window closes itself after a
// generation through a queued call, never inside its own handler; a run is
// never re-entered.

#include "sintegra/dmsintegra.h"
#include "sintegra/progressosintegra.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFGeraSintegra : public QWidget, public IProgressoSintegra {
    Q_OBJECT
public:
    TFGeraSintegra(const QSqlDatabase& cnVeltrax, const QSqlDatabase& cnVeltraxLocal,
                   const QString& codEmpresa = QString(), QWidget* parent = nullptr);
    // The main window's connections and the logged branch.
    explicit TFGeraSintegra(QWidget* parent = nullptr);
    ~TFGeraSintegra() override;

    // The file where the options are remembered: "Brenomix.ini" in the program
    // folder, or in the user's configuration folder when the program folder
    // cannot be written.
    static QString ArquivoOpcoes();

    void setEscolheArquivo(std::function<QString()> f) { m_escolheArquivo = std::move(f); }
    void setFechamento(std::function<void()> f) { m_fechamento = std::move(f); }

    QCheckBox* caixa(const QString& nome) const;
    QButtonGroup* grupo(const QString& nome) const;
    QString textoPainel(int painel) const;
    const QStringList& Divergencias() const { return m_divergencias; }
    bool EmExecucao() const { return m_gerando; }
    TDMSintegra& DMSintegra() { return *FDMSintegra; }

    // IProgressoSintegra
    void texto(int painel, const QString& texto) override;
    void gauge(int posicao, int maximo) override;
    void mostraGauge(bool visivel) override;
    void processaEventos() override;

public slots:
    void BtGerarClick();
    void BtLimparClick();
    void BtSairClick();

public:
    bool ValidaCampos();
    bool ValidaDataInicial();
    bool ValidaDataFinal();
    bool ValidaContato();
    bool ValidaTelefone();
    bool ValidaFax();
    bool ValidaNumero();
    bool ValidaCEP();
    bool ValidaDataInventarioSapi();
    bool ValidaDataEstoque();
    bool ValidaDataMudancaST();
    bool GeraDecretoMG();
    void LimpaCampos();
    void LeOpcoes();
    void GravaOpcoes();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void criaControles();
    void ligaRegras();
    void regraInventario();
    void AjustaCusto();
    void GeraArquivo();
    void recarregaContato();
    bool ValidaCampoFilial(const QSqlRecord& filial, const QString& coluna, const QString& rotulo);
    QSqlRecord leFilial() const;
    void habilitaBotoes(bool sim);
    QCheckBox* novaCaixa(QWidget* pai, const char* nome, const QString& texto, bool marcado,
                         const QString& dica = QString());
    QButtonGroup* novoGrupo(QWidget* pai, const char* nome, const QString& titulo, const QStringList& itens,
                            int indice);

    QSqlDatabase m_cnVeltrax;
    QSqlDatabase m_cnVeltraxLocal;
    QString m_codEmpresa;
    std::unique_ptr<TDMSintegra> FDMSintegra;
    std::function<QString()> m_escolheArquivo;
    std::function<void()> m_fechamento;
    QString FNomeArquivo;
    int FUltimaTecla = 0;
    bool m_gerando = false;
    bool m_validandoGerar = false;
    QStringList m_divergencias;

public:
    QLineEdit *DataIni = nullptr, *DataFim = nullptr, *Contato = nullptr, *Telefone = nullptr, *Fax = nullptr,
              *Numero = nullptr, *CEP = nullptr, *DtInventarioSapi = nullptr, *DataEstoque = nullptr,
              *dataMudancaST = nullptr;
    QLabel* LabelDataEst = nullptr;
    QGroupBox* Registro60 = nullptr;
    QPushButton *BtGerar = nullptr, *BtLimpar = nullptr, *BtSair = nullptr, *BtModNF = nullptr;
    QProgressBar* Status = nullptr;

private:
    QLabel* m_paineis[2] = {nullptr, nullptr};
    std::vector<QCheckBox*> m_caixas;                 // component order
    std::vector<std::pair<QString, QButtonGroup*>> m_grupos;
    std::map<QString, QGroupBox*> m_quadrosGrupo;
};
