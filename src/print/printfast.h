#pragma once
// TPrintFast: the text report engine. A report is a sequence of text lines in
// fixed columns for a character printer (dot-matrix, ink-jet, thermal). The
// engine counts pages and lines, prints a standard header on each page,
// converts accented letters to the printer's code page (850), and sends the
// result to one of four destinations:
//
// - direct: straight to the printer port, segment by segment as printed (a
//   device file), or, for a port mapped to a printer queue, to a spool file
//   that goes to the queue when the job ends;
// - thermal (PrinterTermic): to a spool file copied to the port at the end;
// - preview (Preview): the lines go to the preview window, printed from there;
// - through the system's printer (Windows.PrintForWindows): the lines are laid
//   out as pages by the page printer (previewimpressao.h).
//
// Every selected page also goes, line by line, to the page index file
// (filepage.h), from which a saved report is printed again with Reprint.
// Ports are looked up in the program's port map (portasimpressao.h); spool
// files go to PastaSpool() (pastaimpressao.h).
//
// Calling order of a report: create the engine, set it up (ConfiguraImpressao
// after the print dialog, which calls BeginDoc), set the header texts, call
// PrintText for every field of every line, then NewPage after the last line
// and EndDoc. When the dialog asked to print a saved file, ReprintMode is set
// and the caller calls Reprint instead of printing lines.
//
// Each engine runs its own job: spool file, output, line buffer, column,
// control codes and page index file belong to it, so a job started from the
// preview of another runs beside it, and two jobs in one second get different
// spool files. After a BeginDoc that failed, every call of the job does
// nothing and raises nothing. Main thread only.
//
//   TPrintFast p;
//   p.PrinterPort = QStringLiteral("LPT1");
//   p.HeaderData.Title1 = QStringLiteral("Relação de Usuários");
//   if (p.BeginDoc()) {
//       p.PrintText({}, QStringLiteral("ADMIN"), 0, false);
//       p.PrintText({}, QStringLiteral("Administrador"), 11, true);
//       p.NewPage();
//       p.EndDoc();
//   }

#include "base/funcoes.h"
#include "base/globais.h"
#include "print/previewimpressao.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QFile;
class QTimer;
class TFilePage;
struct TDestinoPorta;

// The printer models, in the order the print settings know them.
enum class TPrinterName {
    pfPadraoIBM, pfDeskjet500, pfDeskjet600, pfRima, pfEpson9pinos, pfEmiliaPS,
    pfEpsonStylusC2, pfCanonBJC4000, pfEpson24pinos, pfBematech
};
// The name the print settings store ("pfEpson9pinos" ...).
QString NomePrinterName(TPrinterName modelo);
// The model of a stored name (exact); nothing for any other text.
std::optional<TPrinterName> PrinterNamePorNome(const QString& nome);

// The 13 control sequences of a model, numbered as the print settings use them.
enum class TCodigoImpressora {
    Compr175Liga = 1, Compr175Desliga, Compr20Liga, Compr20Desliga, Elite12Liga, Elite12Desliga,
    NegritoLiga, NegritoDesliga, ExpandidoLiga, ExpandidoDesliga, OitoLinhasLiga, OitoLinhasDesliga,
    FimDePagina
};
using TPrinterCodes = std::array<QByteArray, 13>;
TPrinterCodes CodigosDoModelo(TPrinterName modelo);

// Header texts.
struct THeaderData {
    int FirstPage = 1;
    bool PrintDateTime = true;     // date and time at the left of header line 1
    bool PrintPageNumber = true;   // "Página:" and the number at the right of line 1
    QString Title1, Title2, Title3, Title4;  // centred titles of lines 1 to 4
    QString Right2, Left2, Right3, Left3, Right4, Left4;
    // Column-title lines: "Título,coluna;Título,coluna;..." (0-based columns,
    // leading zeros allowed), e.g. "Usuário,000;Sistema,011;Opção,024".
    QString ColHeader1, ColHeader2, ColHeader3;
};

// Printing through the system's printer.
struct TPrintWin {
    bool PrintForWindows = false;
    TFonteImpressao Font;  // "Courier New"
    short LineSpace = 20;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
};

class TPrintFast;
// Fired when a page starts; the handler may change the page number.
using TNewPageEvent = std::function<void(TPrintFast& sender, int& newPage)>;

// Print through the system's printer from the preview (set by the print
// settings window). False at start.
extern ValorGlobal<bool> PreviewPrintForWindows;

class TPrintFast : public QObject {
    Q_OBJECT
public:
    explicit TPrintFast(QObject* owner = nullptr);
    ~TPrintFast() override;

    // ---- Settings --------------------------------------------------------
    TNewPageEvent OnBeforeNewPage;
    bool PageHeader = true;          // standard header on each page, and the automatic page break
    int PageNumber = 0;
    int LineNumber = 0;
    TPrinterName PrinterName = TPrinterName::pfEpson9pinos;
    THeaderData HeaderData;
    bool Preview = false;
    // The setters the report code of other windows uses.
    void SetPreview(bool preview) { Preview = preview; }
    void SetPageHeader(bool pageHeader) { PageHeader = pageHeader; }
    bool ForcarGuardarConteudo = false;  // keep every printed line in Conteudo
    bool UtilizarFastReport = false;     // FastReport face of the preview; also keeps Conteudo
    bool GerarRelatorioMemoria = false;  // no spool file, port or page index file
    int QtLines = 60;                    // lines per page
    int LinesHeader = 0;
    int LinesFooter = 0;
    int PageWidth = 80;
    QString PrinterPort;                 // port name, e.g. "LPT1"; empty: the default printer
    TPrintWin Windows;
    bool PrinterTermic = false;
    bool Paisagem = false;
    int Zoom = 0;
    double MargemSuperior = 0;

    QStringList Conteudo;
    QString PageSelection;               // expanded page list "1;3;5;"; empty: all pages
    bool AllPages = true;
    QString PageFileName;                // the page index file; default "filepage1.txt"
    bool ReprintMode = false;
    bool Reprinting = false;
    bool DeletePageFile = false;
    bool InBeforeNewPage = false;
    // The report's print-settings key and font, handed to the preview.
    QString Sistema, OpcaoMenu, ConfigLocal;
    // The form of the job as its print settings gave it (form length and
    // margins in lines, port): the preview stores it with its font choices
    // when it creates the report's settings row.
    struct TFormulario {
        int TamanhoForm = 0;
        int LinhasCabecalho = 0;
        int LinhasRodape = 0;
        QString Porta;
    } Formulario;
    int TamFonteWin = 0;
    QString NomeFonte;
    EstilosFonte EstiloFonte;

    // The clock of the job's date, time and spool name.
    std::function<QDateTime()> Relogio;

    quint8 PRow() const { return static_cast<quint8>(LineNumber & 0xFF); }
    // Length of the last segment written without ending the line.
    quint8 PCol() const { return m_pcol; }

    // ---- The job ---------------------------------------------------------
    // Opens the job. False (after "Impressora sendo utilizada ou não pronta.")
    // when the spool file or the port cannot be opened or the port is not in
    // the port map.
    bool BeginDoc();
    // Writes text from column (0-based) on; prefix, a control sequence, goes
    // just before it. endOfLine ends the line.
    void PrintText(const QByteArray& prefix, const QString& text, int column, bool endOfLine);
    void NewPage();
    // Closes the job and delivers it (preview, system printer, thermal copy, queue).
    void EndDoc();
    // Writes control codes to the output at once (not when printing through
    // the system's printer or in memory).
    void SendControl(const QByteArray& codigos);

    // Whether a job is open (between a successful BeginDoc and its end).
    bool JobAberto() const { return m_estado == Estado::Aberto; }
    const QString& SpoolFileName() const { return m_spoolFileName; }
    const QString& PortName() const { return m_portName; }
    const TPrinterCodes& PrinterCodes() const { return m_printerCodes; }
    const QByteArray& PrinterCode(TCodigoImpressora codigo) const {
        return m_printerCodes[static_cast<int>(codigo) - 1];
    }
    IPreviewImpressao* PreviewForm() const { return m_preview.get(); }

    // ---- Page selection and reprint -------------------------------------
    // Checks and expands a page text ("1;3;5-12;4") into PageSelection; an
    // invalid text leaves it empty.
    void SetPageSelection(const QString& texto);
    // Appends the pages of one item ("7" or "5-9") to the list, each followed
    // by ";". False for an item that is not a number or a rising range.
    static bool AddPageItem(QString& lista, const QString& item);
    bool PageInList(int pagina) const;
    bool IsPageSelected(int pagina) const;
    void SetAllPages(bool todas) { AllPages = todas; }
    void SetReprintMode(bool reimprime) { ReprintMode = reimprime; }
    // The name when its folder exists, else empty.
    void SetPageFileName(const QString& nome);
    // Prints the pages of the saved page index file PageFileName again.
    void Reprint();
    // The page loop of Reprint; with Preview it runs from ReprintTimer.
    void ReprintPages();
    // The reprint timer while a saved report loads into the preview.
    QTimer* ReprintTimer() const { return m_reprintTimer; }

    // ---- Helpers ---------------------------------------------------------
    static QString Replicate(QChar caractere, int quantidade);
    // The text in the printer's bytes: the 43 accented letters of the accent
    // table in code page 850, every other character as in Windows-1252. A
    // character Windows-1252 lacks raises platform::ErroCodificacao.
    static QByteArray ConvertAccents(const QString& texto);

private:
    enum class Estado { Fechado, Aberto, Falhou };

    bool modoJanela() const { return Preview || Windows.PrintForWindows; }
    void escreve(const QByteArray& bytes);
    void PrintPageHeader();
    void imprimeColHeader(const QString& colHeader);
    void DoBeforeNewPage();
    void LoadPrinterCodes() { m_printerCodes = CodigosDoModelo(PrinterName); }
    bool escolheSpool(bool paginaTemporaria);
    void fechaSaida();
    void entregaNaPorta(bool termica);
    void entrega();
    void encerra();
    void liberaNomes();
    void adicionaLinhasJanela(const QString& texto);
    QDateTime agora() const;

    Estado m_estado = Estado::Fechado;
    int m_currentColumn = 0;
    QString m_lineBuffer;
    bool m_headerPending = true;
    bool m_imprimindoCabecalho = false;
    quint8 m_pcol = 0;
    QString m_spoolFileName;
    QString m_portName;
    QString m_data, m_hora;
    std::unique_ptr<QFile> m_outputFile;
    bool m_saidaNoSpool = false;
    std::unique_ptr<TDestinoPorta> m_destino;
    TPrinterCodes m_printerCodes;
    std::unique_ptr<TFilePage> m_pageFile;
    bool m_pageFileCriado = false;
    bool m_pageFileCompleto = false;
    QString m_paginaTemporaria;  // the page index file named after the spool
    std::unique_ptr<IPreviewImpressao> m_preview;
    QTimer* m_reprintTimer = nullptr;
    std::exception_ptr m_erroReimpressao;
    QStringList m_nomesReservados;
};
