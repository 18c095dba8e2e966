#pragma once
// TPFPreview, "Visualização de Impressão": the preview of a text report
// built by the print engine (TPrintFast), from which the user prints. It is
// the engine's preview window (IPreviewImpressao): the engine makes one per
// job in window mode, feeds it the report's lines and shows it modally.
//
// Two faces, switched by "Im&prime para Windows" (CheckBox1):
//
// - the text face: the report's lines in a read-only text box, with buttons
//   to print to the report's port (the spool file as the engine wrote it,
//   control codes included, or only the selected text), choose the system's
//   printer, save the text to a file and find text;
// - the page face: the lines laid out as printed pages (TRPFQReport:
//   LinesPerPage lines a page, monospace, the stored font size or the
//   largest that fits), with page navigation, zoom (spin, list, natural
//   size, whole page, page width), font size, find, page settings, full
//   screen (F11, the button again or a double click restores), thumbnails
//   (a side list of page pictures), printing through the system's printer
//   and export to PDF, Word (RTF), BMP and JPEG page pictures and text.
//
// A report the engine sets up for the report designer (UtilizarFastReport)
// shows the same faces; the flag decides only how the window remembers its
// choices when it closes: the font size, zoom 1, font name and style of the
// page face under the report's key when the key is complete; otherwise,
// when the page face is ticked, the page face's font size and zoom with the
// engine's font name and style. They go to the report's settings row
// (RELATORP) on the main window's connection; a row the preview creates
// also carries the form of the job.
//
// While a saved report loads into it (Reprint), its buttons are off and it
// does not close ("Aguarde, carregando relatório...").
//
// The page face opens at the top of page 1; going to a page shows its top,
// and a zoom keeps the point at the top left of the view where it was. The
// zoom spin and list always show the zoom the pages are drawn with: the
// page-width and whole-page choices are worked out to a whole percentage,
// again whenever the view changes size.
//
// Keys: Esc closes, Ctrl+P prints, F11 full screen.

#include "print/previewimpressao.h"

#include <QDialog>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QGraphicsView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPrinter;
class QPrintPreviewWidget;
class QProgressBar;
class QSpinBox;
class QToolButton;
class QWidget;
class TRPFQReport;

class TPFPreview : public QDialog, public IPreviewImpressao {
    Q_OBJECT
public:
    explicit TPFPreview(TPrintFast& dono, QWidget* parent = nullptr);
    ~TPFPreview() override;

    // ---- IPreviewImpressao --------------------------------------------------
    void DefineFastReport(bool usa) override { UseFastReport = usa; }
    void DefinePortaImpressora(const QString& porta) override { PortaImpressora = porta; }
    void AdicionaLinha(const QString& linha) override;
    void LimpaLinhas() override;
    QStringList Linhas() const override { return m_linhas; }
    void SelecionaInicio() override;
    void EscondeTexto() override;
    void DefineConfiguracao(const TConfiguracaoPreview& configuracao) override;
    void DefineCarregando(bool carregando) override { Loading = carregando; }
    void DefineMaximoProgresso(int maximo) override;
    void MostraPaginaCarregando(int pagina) override { PPaginaStatus(pagina); }
    void Concluido() override { PConcluiStatus(); }
    void HabilitaBotoes() override;
    void MostraModal() override;

    // ---- What the engine set --------------------------------------------------
    QString SpoolPath;
    bool WindowsMode = false;
    short RowSpacing = 20;
    TPrinterOrientation PageOrientation = TPrinterOrientation::poPortrait;
    int LinesPerPage = 60;
    int PageWidthChars = 80;
    int QtLinesMotor = 60;
    bool UseFastReport = false;
    int FontSize = 0;
    QString FontName;
    EstilosFonte FontStyle;
    bool Landscape = false;
    bool EmptyReport = false;
    bool Loading = false;
    QString PortaImpressora;
    int PageCount = 0;
    bool LoadFinished() const { return m_loadFinished; }

    // ---- Status -------------------------------------------------------------------
    void PZeraStatus();
    void PAguardaStatus();
    void PPaginaStatus(int pagina);
    void PConcluiStatus();
    QString TextoStatus() const;

    // ---- Actions (the buttons and keys run these) ------------------------------------
    // Shows the face of CheckBox1: text or pages.
    void ApplyMode();
    void SpeedButton1Click();  // leave
    void SpeedButton2Click();  // print
    void SpeedButton3Click();  // choose the printer
    void SpeedButton5Click();  // save the text
    void SpeedButton13Click(); // find
    // Finds the text from the end of the selection (text face) or from the
    // page after the one shown (page face); "Texto não encontrado!" when
    // there is none.
    bool Procura(const QString& texto);
    // Prints the whole report to the port: the spool file line by line, as
    // the engine wrote it; or only the lines given (the selected text), the
    // last one without a line end.
    void ImprimeNaPorta();
    void ImprimeSelecao(const QStringList& linhas);
    // Prints the pages through the window's printer; false (after the
    // warning) when the printer cannot be used or the computer has none. A
    // printer that writes a PDF file gets the ".pdf" name and, once written,
    // says where the file is.
    bool ImprimePaginas();

    // The saves and exports: a name without the extension of its kind gets
    // it (".txt", ".pdf", ".rtf", ".bmp", ".jpg").
    bool SalvaTexto(const QString& arquivo);
    bool ExportaPDF(const QString& arquivo);
    bool ExportaWord(const QString& arquivo);
    QStringList ExportaImagens(const QString& arquivo, const char* formato);
    bool RelatorioVazio() const;

    void PrimeiraPagina();
    void PaginaAnterior();
    void ProximaPagina();
    void UltimaPagina();
    void IrParaPagina(int pagina);
    int PaginaAtual() const;
    void DefineZoom(int percentual);
    // "150%", "150 %", "Largura da página", "Página inteira".
    void AplicaZoomTexto(const QString& texto);
    void ZoomLarguraPagina();
    void ZoomPaginaCompleta();
    // The page face's view (its scroll bars: tests look at them).
    QGraphicsView* Vista() const;
    void DefineTamanhoFonte(int tamanho);
    void AlternaTelaCheia();
    bool TelaCheia() const { return m_telaCheia; }
    void AlternaMiniaturas();
    void ConfiguraPagina();

    QPrinter* Impressora() const { return m_impressora.get(); }
    TRPFQReport* PaginaRelatorio() const { return m_pagina.get(); }

    // ---- Components ------------------------------------------------------------------
    QWidget *Panel1, *PanWindows, *CoolBar1;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton13;
    QToolButton *SpeedButton6, *SpeedButton7, *SpeedButton8, *SpeedButton9, *SpeedButton10, *SpeedButton11,
        *SpeedButton12;
    QToolButton *FindB, *PageSettingsB, *FullScreenBtn, *ThumbB, *PdfB, *WordB, *ExportB;
    QLabel *lblCancelamento, *PanStatus, *StatusBar1;
    QCheckBox* CheckBox1;
    QSpinBox *Zoom, *Fonte;
    QComboBox* ZoomCB;
    QLineEdit* PageE;
    QPlainTextEdit* RichEdit1;
    QPrintPreviewWidget* QRPreview1;
    QListWidget* Miniaturas;
    QProgressBar* ProgressBar1;

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

public:
    void done(int resultado) override;

private:
    void criaControles();
    void preparaPaginas();
    void atualizaPaginas();
    void mostraPagina();
    void preencheMiniaturas();
    void salvaConfiguracoes();
    void habilitaCarregamento(bool habilita);
    void exporta(const QString& tipo);
    // Page n (1-based) at the top of the view.
    void mostraTopo(int pagina);
    QPointF cantoDaVista() const;
    void posicionaEm(const QPointF& cena);
    // A zoom change that keeps the top left corner of the view in place.
    void mudaZoom(const std::function<void()>& muda);
    void ajustaAoVisor();
    void sincronizaZoom();

    TPrintFast& m_dono;
    QStringList m_linhas;
    std::unique_ptr<QPrinter> m_impressora;
    std::unique_ptr<TRPFQReport> m_pagina;
    bool m_loadFinished = true;
    bool m_telaCheia = false;
    bool m_ajustandoZoom = false;
    bool m_textoCarregado = false;
    enum class ModoZoom { Fixo, Largura, Pagina };
    ModoZoom m_modoZoom = ModoZoom::Fixo;
    bool m_reajustePendente = false;  // the view changed size: fit and place again
    QPointF m_cantoAntesDoReajuste;
    bool m_posicionando = false;  // the program moves the view (not the user)
    int m_paginaNoTopo = 0;       // the page whose top the view shows, until the user scrolls
    // Keeps the view's place through a change of zoom or size: the top of
    // the page shown at the top, else the scene point at the top left.
    void mantemLugar(const std::function<void()>& muda);
};

// Prints the pages of a job through the system's printer without a preview
// (the engine's page printer): on the printer given, or on the system's
// default printer. Raises Erro when the printer cannot be used, saying so
// when the computer has no printer at all.
void ImprimePaginasWindows(const TPaginasWindows& paginas, QPrinter* impressora = nullptr);
