#pragma once
// What the print engine needs of the windows above it, as interfaces the
// widget half fills:
//
// - IPreviewImpressao: the preview window of one job. The engine creates it
//   in BeginDoc when it prints in window mode (preview, or printing through
//   the system's printer), feeds it the report's lines and shows it modally
//   in EndDoc (or in Reprint, which loads the saved pages into it while it
//   shows). Windows install a factory with DefineFabricaPreview; without one
//   the engine uses TPreviewSemJanela, which keeps the lines and shows
//   nothing.
// - TImpressoraPaginas: prints the lines of a job as pages on the system's
//   printer (printing through Windows without a preview, first print and
//   reprint alike). Without one installed, such a job cannot start.

#include "base/funcoes.h"  // EstilosFonte

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TPrintFast;

enum class TPrinterOrientation { poPortrait, poLandscape };

// A font by name, size in points and style.
struct TFonteImpressao {
    QString Nome = QStringLiteral("Courier New");
    int Tamanho = 8;
    EstilosFonte Estilo;
};

// What the engine hands the preview before it shows it.
struct TConfiguracaoPreview {
    QString SpoolPath;              // the job's spool file (already converted, with control codes)
    TFonteImpressao Fonte;          // for its font dialog
    int QtLinesMotor = 60;          // lines per page of its own engine, which prints from it
    bool WindowsMode = false;       // print through the system's printer
    int RowSpacing = 20;
    TPrinterOrientation PageOrientation = TPrinterOrientation::poPortrait;
    int LinesPerPage = 60;
    int PageWidthChars = 80;
    // The FastReport face only (UsaFastReport):
    bool UsaFastReport = false;
    bool Landscape = false;
    int FontSize = 0;
    QString FontName;
    EstilosFonte FontStyle;
    bool EmptyReport = false;
    // Report variables: the lines joined by CR LF, their count, lines per page, top margin.
    QString Dados;
    int TotalLinhas = 0;
    int LinhasPorPagina = 60;
    double MargemSuperior = 0;
};

class IPreviewImpressao {
public:
    virtual ~IPreviewImpressao() = default;

    virtual void DefineFastReport(bool usa) = 0;
    // The port of its own engine, which prints the spool file from the window.
    virtual void DefinePortaImpressora(const QString& porta) = 0;

    // Its text lines.
    virtual void AdicionaLinha(const QString& linha) = 0;
    virtual void LimpaLinhas() = 0;
    virtual QStringList Linhas() const = 0;
    // Selection (and view) at the first line.
    virtual void SelecionaInicio() = 0;
    // Hides the text while a saved report loads into it.
    virtual void EscondeTexto() = 0;

    virtual void DefineConfiguracao(const TConfiguracaoPreview& configuracao) = 0;

    // Loading a saved report: while set, the window keeps its buttons off and
    // does not close; when it shows, it starts the engine's ReprintTimer()
    // (the engine then fills it page by page).
    virtual void DefineCarregando(bool carregando) = 0;
    virtual void DefineMaximoProgresso(int maximo) = 0;
    // "Carregando página %d de %d ..." with the page and the maximum.
    virtual void MostraPaginaCarregando(int pagina) = 0;
    // "Concluído !": loading finished.
    virtual void Concluido() = 0;
    // Exit, print, printer choice, save and the print-through-Windows box on.
    virtual void HabilitaBotoes() = 0;

    // Shows the window and returns when it closes.
    virtual void MostraModal() = 0;
};

using TFabricaPreview = std::function<std::unique_ptr<IPreviewImpressao>(TPrintFast& dono)>;
// Installs the factory of preview windows (empty: TPreviewSemJanela); returns the previous one.
TFabricaPreview DefineFabricaPreview(TFabricaPreview fabrica);
const TFabricaPreview& FabricaPreview();

// The pages of a job printed through the system's printer.
struct TPaginasWindows {
    bool Paisagem = false;
    QStringList Linhas;
    int LinhasPorPagina = 60;
    int LarguraPagina = 80;
    int TamanhoFonte = 0;  // 0: the largest that fits
    QString NomeFonte;
    EstilosFonte EstiloFonte;
};
using TImpressoraPaginas = std::function<void(const TPaginasWindows& paginas)>;
// Installs the page printer (empty: none); returns the previous one.
TImpressoraPaginas DefineImpressoraPaginas(TImpressoraPaginas impressora);
const TImpressoraPaginas& ImpressoraPaginas();

// A preview without a window: keeps the lines, the configuration and the
// status texts; showing it runs a pending reprint at once.
class TPreviewSemJanela : public IPreviewImpressao {
public:
    explicit TPreviewSemJanela(TPrintFast& dono) : m_dono(dono) {}

    void DefineFastReport(bool usa) override { FastReport = usa; }
    void DefinePortaImpressora(const QString& porta) override { Porta = porta; }
    void AdicionaLinha(const QString& linha) override { m_linhas << linha; }
    void LimpaLinhas() override { m_linhas.clear(); }
    QStringList Linhas() const override { return m_linhas; }
    void SelecionaInicio() override {}
    void EscondeTexto() override {}
    void DefineConfiguracao(const TConfiguracaoPreview& configuracao) override { Configuracao = configuracao; }
    void DefineCarregando(bool carregando) override { Carregando = carregando; }
    void DefineMaximoProgresso(int maximo) override { Maximo = maximo; }
    void MostraPaginaCarregando(int pagina) override;
    void Concluido() override { Status << QStringLiteral("Concluído !"); }
    void HabilitaBotoes() override { BotoesHabilitados = true; }
    void MostraModal() override;

    bool FastReport = false;
    QString Porta;
    TConfiguracaoPreview Configuracao;
    bool Carregando = false;
    int Maximo = 0;
    QStringList Status;
    bool BotoesHabilitados = false;

protected:
    TPrintFast& m_dono;

private:
    QStringList m_linhas;
};
