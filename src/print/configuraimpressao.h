#pragma once
// Setting a report's print engine up after the print dialog, and the
// program-wide values through which the print dialog and the print settings
// window hand their answers to the reports.
//
// Every report follows the same protocol (the print dialog is TTelaImp, in
// print/ui/telaimp.h):
//
//   TTelaImp& tela = TelaImp();
//   tela.OpcaoMenu = QStringLiteral("SINTEGRA");
//   tela.exec();
//   if (EscolhaImpressao.get() == QLatin1String("C")) return;
//   TPrintFast p;
//   p.Preview = EscolhaImpressao.get() == QLatin1String("V");
//   if (!ConfiguraImpressao(p, QStringLiteral("SINTEGRA"))) return;  // said why
//   if (p.ReprintMode) { p.Reprint(); return; }   // a saved report
//   p.PageWidth = 120; p.HeaderData.Title1 = ...;
//   p.PrintText({}, ..., 0, true); ...
//   p.NewPage();
//   p.EndDoc();
//
// ConfiguraImpressao reads the report's settings row (RELATORP: this
// computer's, else the shared one; without either, the defaults of
// RLPADRAO), or the one-time settings the print settings window left in
// VetorImpressao, fills the engine (lines per page, margins, port, printer
// model, printing through the system's printer, landscape, the preview's
// font and zoom), opens the job (BeginDoc) and sends the chosen printer
// modes. It takes the page range and the file choices from the print
// dialog's values below.

#include "base/globais.h"

#include <QSqlDatabase>
#include <QString>
#include <array>

class TPrintFast;

// The print dialog's answer: "I" print, "V" preview, "C" cancel.
extern ValorGlobal<QString> EscolhaImpressao;
// The page-range text typed in the dialog (empty: every page).
extern ValorGlobal<QString> PaginasImpressao;
// Print every page.
extern ValorGlobal<bool> TodasPaginas;
// The file to save the report to, or the saved report to print.
extern ValorGlobal<QString> ArquivoImpressao;
// Print the saved report ArquivoImpressao instead of building the report.
extern ValorGlobal<bool> ImprimeArquivo;

// Settings applied once to the next report (the print settings window's OK
// without saving), in this order. ConfiguraImpressao uses them when the form
// length is not empty and then clears the first nine; WINDOWS and PAISAGEM
// stay for later reports until the settings window saves.
enum TIndiceVetorImpressao {
    viTamanhoForm, viLinhasCabecalho, viLinhasRodape, viPorta, viCompressao, viNegrito, viExpandido, viXL_P,
    viImpressora, viWindows, viPaisagem
};
using TVetorImpressao = std::array<QString, 11>;
extern ValorGlobal<TVetorImpressao> VetorImpressao;

// True when PARAFAT has the column USARPREVIEWFASTREPORT set to "S".
bool UsaPreviewFastReport(const QSqlDatabase& conexao);

// Sends the off codes of the loaded model: 17.5 and 20 characters per inch,
// elite 12, bold, expanded, 8 lines per inch.
void DesligaModos(TPrintFast& impressora);

// Sets the engine up for the report rotina (its menu option or the window's
// name; the first 8 characters count) from the settings on the connection
// (the main window's: TMenuPrinConexoes::CnVeltrax), opens the job and sends
// the printer modes. False, after saying why, when the printer cannot be
// reached or the job cannot be opened; the report then prints nothing.
// quantidade and tipo serve reports of other modules ("MARKUPANA" with more
// than 20000 lines gets no report-designer face); this program passes 0 and
// an empty text. A one-time form length, top or bottom margin that is not a
// whole number raises Erro.
bool ConfiguraImpressao(TPrintFast& impressora, const QString& rotina, const QSqlDatabase& conexao,
                        int quantidade = 0, const QString& tipo = QString());
// The same on the main window's connection.
bool ConfiguraImpressao(TPrintFast& impressora, const QString& rotina);
