/*
 * Fills a TPrintFast from one of three sources, tried in this order: the one-time values in
 * VetorImpressao, the settings row found by AbreLinhaRelatorP, and the defaults read by
 * LeRlPadrao. Each path runs the same sequence: line counts, port and model go into the engine,
 * abreJob opens the job, and ligaModos then sends the printer codes. The global values defined
 * here carry the dialogs' answers into that sequence, and the one-time path writes VetorImpressao
 * back once its job is open.
 */
#include "print/configuraimpressao.h"

#include "base/erro.h"
#include "data/conexoesmenu.h"
#include "data/funcoesbd.h"
#include "print/avisosimpressao.h"
#include "print/printfast.h"
#include "print/relatorp.h"

#include <QSqlError>
#include <QSqlQuery>

ValorGlobal<QString> EscolhaImpressao;
ValorGlobal<QString> PaginasImpressao;
ValorGlobal<bool> TodasPaginas;
ValorGlobal<QString> ArquivoImpressao;
ValorGlobal<bool> ImprimeArquivo;
ValorGlobal<TVetorImpressao> VetorImpressao;

namespace {

const QString msgSemImpressora = QStringLiteral("Não conseguiu acessar a impressora!");
constexpr int limiteLinhas = 64;  // lines per page of a character printer

// Spaces around the number are allowed, so " 66 " gives 66, but an empty text or "6,5" raises
// Erro. Once a one-time form length is set, the header and footer fields must therefore be filled
// in too.
int inteiroDoVetor(const QString& texto) {
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) throw Erro(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

void enviaCodigo(TPrintFast& p, TCodigoImpressora codigo) { p.SendControl(p.PrinterCode(codigo)); }

// The modes after the job is open: all off, then the pitch, bold, expanded
// and 8 lines per inch that the settings ask for.
void ligaModos(TPrintFast& p, const QString& compressao, bool negrito, bool expandido, bool oitoLinhas) {
    // Switching everything off first keeps a mode left on by an earlier job from carrying over
    // into this one.
    DesligaModos(p);
    // At most one pitch code is sent; a text other than these three adds none after the off codes.
    if (compressao == QLatin1String("pCompr20"))
        enviaCodigo(p, TCodigoImpressora::Compr20Liga);
    else if (compressao == QLatin1String("pCompr175"))
        enviaCodigo(p, TCodigoImpressora::Compr175Liga);
    else if (compressao == QLatin1String("pElite12"))
        enviaCodigo(p, TCodigoImpressora::Elite12Liga);
    if (negrito) enviaCodigo(p, TCodigoImpressora::NegritoLiga);
    if (expandido) enviaCodigo(p, TCodigoImpressora::ExpandidoLiga);
    if (oitoLinhas) enviaCodigo(p, TCodigoImpressora::OitoLinhasLiga);
}

// Opens the job; a printer that cannot be reached is said so.
bool abreJob(TPrintFast& p) {
    if (p.BeginDoc()) return true;
    // In preview the failure goes back as false without a message from here; the alert is for a
    // job meant for the printer.
    if (!p.Preview) AvisosImpressao().Alerta(msgSemImpressora);
    return false;
}

// An unknown or empty name leaves the model already in the engine.
void defineModelo(TPrintFast& p, const QString& nome) {
    if (const std::optional<TPrinterName> modelo = PrinterNamePorNome(nome)) p.PrinterName = *modelo;
}

// Needs QtLines and PrintForWindows already set: a form of 88 lines less 4 and 4 gives 80, cut to
// 64 on a character printer and left at 80 when printing through Windows.
void limitaLinhas(TPrintFast& p) {
    if (!p.Windows.PrintForWindows) p.QtLines = qMin(p.QtLines, limiteLinhas);
}

void defineChave(TPrintFast& p, const TChaveRelatorP& chave) {
    p.Sistema = chave.Sistema;
    p.OpcaoMenu = chave.OpcaoMenu;
    p.ConfigLocal = chave.ConfigLocal;
}

}  // namespace

bool UsaPreviewFastReport(const QSqlDatabase& conexao) {
    // The column is looked up first because the query below would fail on a database that lacks
    // it.
    if (!ExisteCampo(conexao, QStringLiteral("PARAFAT"), QStringLiteral("USARPREVIEWFASTREPORT"))) return false;
    QSqlQuery q(conexao);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("Select ParaFat.UsarPreviewFastReport From ParaFat"))) throw Erro(q.lastError().text());
    // Only the first row counts; no row, NULL or a lower-case "s" gives false, while padding
    // spaces are trimmed off.
    return q.next() && q.value(0).toString().trimmed() == QLatin1String("S");
}

void DesligaModos(TPrintFast& p) {
    for (TCodigoImpressora c : {TCodigoImpressora::Compr175Desliga, TCodigoImpressora::Compr20Desliga,
                                TCodigoImpressora::Elite12Desliga, TCodigoImpressora::NegritoDesliga,
                                TCodigoImpressora::ExpandidoDesliga, TCodigoImpressora::OitoLinhasDesliga})
        enviaCodigo(p, c);
}

bool ConfiguraImpressao(TPrintFast& p, const QString& rotina) {
    return ConfiguraImpressao(p, rotina, TMenuPrinConexoes::CnVeltrax());
}

bool ConfiguraImpressao(TPrintFast& p, const QString& rotina, const QSqlDatabase& conexao, int quantidade,
                        const QString& tipo) {
    // The && binds before the ?:, so MARKUPANA with 20001 lines skips the query, and with 20000
    // the database still decides.
    p.UtilizarFastReport =
        tipo == QLatin1String("MARKUPANA") && quantidade > 20000 ? false : UsaPreviewFastReport(conexao);
    p.SetPageSelection(PaginasImpressao.get());
    p.SetAllPages(TodasPaginas.get());
    p.SetPageFileName(ArquivoImpressao.get());
    p.SetReprintMode(ImprimeArquivo.get());

    // Reports whose names share their first eight characters share one set of settings.
    const QString nome = rotina.left(8);
    const QString sistema = CodigoSistemaAtual.get();
    p.MargemSuperior = 0;

    TVetorImpressao vetor = VetorImpressao.get();
    if (!vetor[viTamanhoForm].isEmpty()) {
        // The one-time settings of the settings window.
        const int tamanho = inteiroDoVetor(vetor[viTamanhoForm]);
        const int cabecalho = inteiroDoVetor(vetor[viLinhasCabecalho]);
        const int rodape = inteiroDoVetor(vetor[viLinhasRodape]);
        p.QtLines = tamanho - cabecalho - rodape;
        p.LinesHeader = cabecalho;
        p.LinesFooter = rodape;
        p.PrinterPort = vetor[viPorta];
        defineModelo(p, vetor[viImpressora]);
        p.Windows.PrintForWindows = vetor[viWindows] == QLatin1String("True");
        p.Paisagem = vetor[viPaisagem] == QLatin1String("True");
        if (p.Paisagem) p.MargemSuperior = 1;
        limitaLinhas(p);
        // Formulario keeps the form as entered, before the subtraction and the 64-line limit: with
        // 88, 4 and 4 it holds 88 while QtLines may be 64.
        p.Formulario = {tamanho, cabecalho, rodape, vetor[viPorta]};
        if (!abreJob(p)) return false;
        ligaModos(p, vetor[viCompressao], vetor[viNegrito] == QLatin1String("True"),
                  vetor[viExpandido] == QLatin1String("True"), vetor[viXL_P] == QLatin1String("True"));
        // Cleared only once the job is open, so after a failed start the one-time settings still
        // apply to the next try. The emptied viTamanhoForm is what sends the next call to the
        // stored settings.
        for (int i = viTamanhoForm; i <= viImpressora; ++i) vetor[i].clear();
        VetorImpressao.set(vetor);
        // The key the preview stores its choices under: the report's own
        // (with the branch prefix), this computer's or the shared one.
        TChaveRelatorP chave;
        // Only the key is wanted here; the row is ignored because the one-time values stand in for
        // it.
        AbreLinhaRelatorP(conexao, sistema, nome, &chave);
        defineChave(p, chave);
        return true;
    }

    TChaveRelatorP chave;
    const std::optional<TLinhaRelatorP> linha = AbreLinhaRelatorP(conexao, sistema, nome, &chave);
    defineChave(p, chave);

    if (!linha) {
        // No settings: the report's defaults.
        const TLinhaRlPadrao padrao = LeRlPadrao(conexao, sistema, nome).value_or(TLinhaRlPadrao{});
        p.QtLines = padrao.TamanhoForm - padrao.LinhasCabecalho - padrao.LinhasRodape;
        p.LinesHeader = padrao.LinhasCabecalho;
        p.LinesFooter = padrao.LinhasRodape;
        p.PrinterPort = padrao.Porta;
        p.Windows.PrintForWindows = vetor[viWindows] == QLatin1String("True");
        limitaLinhas(p);
        defineModelo(p, padrao.Impressora);
        p.Formulario = {padrao.TamanhoForm, padrao.LinhasCabecalho, padrao.LinhasRodape, padrao.Porta};
        if (!abreJob(p)) return false;
        ligaModos(p, padrao.Compressao, Marcado(padrao.Negrito), Marcado(padrao.Expandido), Marcado(padrao.XL_P));
        return true;
    }

    p.QtLines = linha->TamanhoForm - linha->LinhasCabecalho - linha->LinhasRodape;
    p.LinesHeader = linha->LinhasCabecalho;
    p.LinesFooter = linha->LinhasRodape;
    p.PrinterPort = linha->Porta;
    p.Windows.PrintForWindows = false;
    p.Paisagem = false;
    if (Marcado(linha->EstiloWindows)) {
        p.Windows.PrintForWindows = true;
        PreviewPrintForWindows.set(true);
    }
    if (Marcado(linha->Paisagem)) {
        p.Paisagem = true;
        p.MargemSuperior = 1;
    }
    limitaLinhas(p);
    defineModelo(p, linha->Impressora);
    // Font and zoom come only from a stored row; the other two paths leave the engine's own
    // values.
    p.TamFonteWin = linha->TamFonteWin;
    p.Zoom = linha->Zoom;
    p.NomeFonte = linha->NomeFonte;
    p.EstiloFonte = TextoParaEstiloFonte(linha->EstiloFonte);
    p.Formulario = {linha->TamanhoForm, linha->LinhasCabecalho, linha->LinhasRodape, linha->Porta};
    if (!abreJob(p)) return false;
    ligaModos(p, linha->Compressao, Marcado(linha->Negrito), Marcado(linha->Expandido), Marcado(linha->XL_P));
    return true;
}
