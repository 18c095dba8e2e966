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
//
// The steps that other modules provide are hooks (TGanchosGeraSintegra),
// called in the generation's order: the NFC-e contingency question before the
// run, the XML side file before the file is put in place, then the record of
// the generation for the fiscal alert and the two printouts (a printout that
// fails is reported as a printing error and the next step still runs);
// "&Configurar" opens the SINTEGRA settings window. A new window takes its
// hooks from GanchosPadrao(), where those modules register them; an empty
// hook does nothing (the contingency check then finds nothing).

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/interfacessintegra.h"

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

struct TGanchosGeraSintegra {
    // True when the branch has NFC-e in contingency in the period (dates
    // "dd/mm/yyyy"; empresas: other branches, comma-separated, or empty).
    std::function<bool(const QString& dataInicial, const QString& dataFinal, const QString& empresas,
                       const QString& codEmpresa)>
        ExisteNfceContingencia;
    // Writes the XML side file for Tron beside the file (when "Integração com
    // Tron " is ticked).
    std::function<void(TDMSintegra& dm, const QString& nomeArquivo)> GeraXMLTron;
    // Records the generation for the fiscal alert (branch code, month "mm/yyyy",
    // user's login, file name); may offer the e-mail to the accountant. What
    // it raises is shown as a failure after a good file; the printouts still
    // run.
    std::function<void(const QString& codEmpresa, const QString& mesAno, const QString& usuario,
                       const QString& nomeArquivo)>
        RegistraGeracao;
    // The divergence printout (progress in the window).
    std::function<void(TDMSintegra& dm, const QStringList& divergencias, IProgressoSintegra& progresso)>
        ImprimeDivergencias;
    // The inventory-price printout and the storing of those prices (only
    // with "Registro de inventário" and "Gravar o preço utilizado no
    // inventário ..." both ticked).
    std::function<void(TDMSintegra& dm, IProgressoSintegra& progresso)> ImprimePrecoInventario;
    // The SINTEGRA settings window, run modally on the local connection.
    std::function<void(const QSqlDatabase& cnVeltraxLocal)> ConfiguraSintegra;
};

class TFGeraSintegra : public QWidget, public IProgressoSintegra, public IDialogoSintegra {
    Q_OBJECT
public:
    TFGeraSintegra(const QSqlDatabase& cnVeltrax, const QSqlDatabase& cnVeltraxLocal,
                   const QString& codEmpresa = QString(), QWidget* parent = nullptr);
    // The main window's connections and the logged branch.
    explicit TFGeraSintegra(QWidget* parent = nullptr);
    ~TFGeraSintegra() override;

    // The file where the options are remembered: "Brenomix.ini" in the program
    // folder, or in the user's configuration folder when the program folder
    // cannot be written (platform::arquivoGravacao); read from the same place.
    static QString ArquivoOpcoes();

    // The hooks new windows start with.
    static TGanchosGeraSintegra& GanchosPadrao();
    TGanchosGeraSintegra Ganchos;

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
    // IDialogoSintegra
    void aviso(const QString& mensagem) override;
    bool pergunta(const QString& mensagem) override;
    void informacao(const QString& mensagem) override;

public slots:
    void BtGerarClick();
    void BtLimparClick();
    void BtSairClick();
    void BtModNFClick();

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
    bool ValidaSerieECF();
    bool GeraDecretoMG() const;
    void LimpaCampos();
    void LeOpcoes();
    void GravaOpcoes();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;  // reports the opening to the usage service

private:
    void criaControles();
    void ligaRegras();
    void regraInventario();
    void AjustaCusto();
    // False when the file could not be created: the window then stays open
    // with what was typed.
    bool GeraArquivo();
    void recarregaContato();
    bool ValidaCampoFilial(const QSqlRecord& filial, const QString& coluna, const QString& rotulo);
    QSqlRecord leFilial() const;
    QString pastaInicial() const;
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
