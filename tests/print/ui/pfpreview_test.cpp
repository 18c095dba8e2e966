#include "print/ui/pfpreview.h"

#include "base/erro.h"
#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "data/funcoesbd.h"
#include "print/ambienteimpressao.h"
#include "print/printfast.h"
#include "print/ui/rpfqreport.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

QStringList linhasDoRelatorio(int n) {
    QStringList l;
    for (int i = 1; i <= n; ++i) l << QStringLiteral("linha %1 ação").arg(i, 3, 10, QLatin1Char('0'));
    return l;
}

// A preview of the lines on the screen, in the page face.
void preenche(TPFPreview& p, const QStringList& linhas, int porPagina = 60, int largura = 80) {
    for (const QString& l : linhas) p.AdicionaLinha(l);
    p.LinesPerPage = porPagina;
    p.PageWidthChars = largura;
    p.show();
    QApplication::processEvents();
}

void facePaginas(TPFPreview& p) {
    p.CheckBox1->click();
    QApplication::processEvents();
}

// Where the top of page n lies in the view: pixels below the view's top.
int topoDaPagina(const TPFPreview& p, int n) {
    QGraphicsView* v = p.Vista();
    QList<QGraphicsItem*> itens = v->scene()->items();
    itens.removeIf([](const QGraphicsItem* i) { return i->parentItem() != nullptr; });
    std::sort(itens.begin(), itens.end(), [](auto* a, auto* b) { return a->pos().y() < b->pos().y(); });
    return v->mapFromScene(itens.at(n - 1)->pos()).y();
}

// The zoom the pages are drawn with is the one the spin and the list show.
void zoomVerdadeiro(const TPFPreview& p) {
    EXPECT_EQ(p.Zoom->value(), qRound(p.QRPreview1->zoomFactor() * 100));
    EXPECT_EQ(p.ZoomCB->currentText(), QStringLiteral("%1%").arg(p.Zoom->value()));
}

void processa() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

TEST(PFPreview, TamanhoDeFonteQueCabe) {
    // 130 columns on A4 portrait: the largest size of at most 20 points at
    // which 130 underscores and 60 lines fit the printable area.
    TRPFQReport r;
    const QSize area = TRPFQReport::AreaEmPixels(r.Layout());
    const int tamanho = TRPFQReport::FitFontSize(QString(), area.height(), 60, 130, 0, area.width());
    ASSERT_GE(tamanho, 1);
    ASSERT_LE(tamanho, 20);
    QImage medida(1, 1, QImage::Format_RGB32);
    medida.setDotsPerMeterX(3780);
    medida.setDotsPerMeterY(3780);
    const auto cabe = [&](int t) {
        const QFontMetricsF m(TRPFQReport::FonteMonoespacada(QString(), t), &medida);
        return 130 * m.horizontalAdvance(QLatin1Char('_')) <= area.width() && 60 * m.height() <= area.height();
    };
    EXPECT_TRUE(cabe(tamanho) || tamanho == 1);
    if (tamanho < 20) {
        EXPECT_FALSE(cabe(tamanho + 1));
    }
    // A requested size is kept; a short report gets the limit.
    EXPECT_EQ(TRPFQReport::FitFontSize(QString(), area.height(), 60, 130, 11, area.width()), 11);
    EXPECT_EQ(TRPFQReport::FitFontSize(QString(), area.height(), 5, 10, 0, area.width()), 20);
}

TEST(PFPreview, PaginasNavegacaoZoomEFonte) {
    GravadorMensagens caixas;
    TPrintFast dono;
    TPFPreview p(dono);
    preenche(p, linhasDoRelatorio(150));
    EXPECT_TRUE(p.RichEdit1->isVisible());
    EXPECT_FALSE(p.PanWindows->isVisible());
    EXPECT_EQ(p.RichEdit1->toPlainText(), linhasDoRelatorio(150).join('\n'));

    facePaginas(p);
    EXPECT_TRUE(p.WindowsMode);
    EXPECT_TRUE(p.QRPreview1->isVisible());
    EXPECT_FALSE(p.RichEdit1->isVisible());
    EXPECT_FALSE(p.SpeedButton5->isVisible());
    ASSERT_NE(p.PaginaRelatorio(), nullptr);
    EXPECT_EQ(p.PageCount, 3);
    EXPECT_EQ(p.QRPreview1->pageCount(), 3);
    EXPECT_EQ(p.PaginaRelatorio()->Pagina(1).front(), QStringLiteral("linha 061 ação"));
    EXPECT_EQ(p.PaginaRelatorio()->Pagina(2).size(), 30);
    EXPECT_EQ(p.PanStatus->text(), QStringLiteral("1/3"));
    // The font that fits 80 columns and 60 lines.
    EXPECT_EQ(p.Fonte->value(), p.PaginaRelatorio()->TamanhoEfetivo());

    p.ProximaPagina();
    EXPECT_EQ(p.PaginaAtual(), 2);
    EXPECT_EQ(p.PanStatus->text(), QStringLiteral("2/3"));
    p.UltimaPagina();
    p.ProximaPagina();
    EXPECT_EQ(p.PaginaAtual(), 3);
    p.PaginaAnterior();
    EXPECT_EQ(p.PaginaAtual(), 2);
    p.PrimeiraPagina();
    p.PaginaAnterior();
    EXPECT_EQ(p.PaginaAtual(), 1);

    // Zoom: the list's text, with or without a blank, and the buttons.
    for (const QString& texto : {QStringLiteral("150%"), QStringLiteral("150 %")}) {
        p.AplicaZoomTexto(QStringLiteral("50%"));
        p.AplicaZoomTexto(texto);
        EXPECT_EQ(p.Zoom->value(), 150);
        EXPECT_DOUBLE_EQ(p.QRPreview1->zoomFactor(), 1.5);
        EXPECT_EQ(dono.Zoom, 150);
    }
    p.SpeedButton10->click();
    EXPECT_EQ(p.Zoom->value(), 100);
    p.Zoom->setValue(80);
    EXPECT_DOUBLE_EQ(p.QRPreview1->zoomFactor(), 0.8);
    p.SpeedButton12->click();
    zoomVerdadeiro(p);
    p.SpeedButton11->click();
    zoomVerdadeiro(p);
    EXPECT_LT(p.Zoom->value(), 80);

    // A font size of its own.
    p.Fonte->setValue(9);
    EXPECT_EQ(p.PaginaRelatorio()->FontSize, 9);

    // Find goes to the page that holds the text.
    EXPECT_TRUE(p.Procura(QStringLiteral("linha 100")));
    EXPECT_EQ(p.PaginaAtual(), 2);
    EXPECT_FALSE(p.Procura(QStringLiteral("não há")));
    EXPECT_EQ(caixas.textos(), QStringList{QStringLiteral("Texto não encontrado!")});

    // Thumbnails: a side list of the pages; full screen and back.
    p.ThumbB->click();
    EXPECT_TRUE(p.Miniaturas->isVisible());
    EXPECT_EQ(p.Miniaturas->count(), 3);
    p.Miniaturas->itemClicked(p.Miniaturas->item(2));
    EXPECT_EQ(p.PaginaAtual(), 3);
    p.FullScreenBtn->click();
    EXPECT_TRUE(p.TelaCheia());
    EXPECT_FALSE(p.Panel1->isVisible());
    p.AlternaTelaCheia();
    EXPECT_FALSE(p.TelaCheia());
    EXPECT_TRUE(p.Panel1->isVisible());

    // Back to the text face.
    p.CheckBox1->click();
    EXPECT_TRUE(p.RichEdit1->isVisible());
    EXPECT_FALSE(p.PanWindows->isVisible());
    p.close();
}

// The page face on a screen-sized window: it opens at the top of page 1 with
// the width of the page in view and the zoom shown as it is; going to a page
// shows its top, "|<" too when page 1 is already the current one, and a zoom
// or a new size of the window keeps the top in view.
TEST(PFPreview, PaginasAbremNoTopoEOZoomMostradoEOVerdadeiro) {
    TPrintFast dono;
    TPFPreview p(dono);
    for (const QString& l : linhasDoRelatorio(150)) p.AdicionaLinha(l);
    p.LinesPerPage = 60;
    p.PageWidthChars = 130;
    p.WindowsMode = true;  // the page face from the start, as the settings ask
    p.resize(1366, 700);
    p.show();
    processa();
    QGraphicsView* v = p.Vista();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(p.PageCount, 3);

    const auto noTopo = [&](int n) {
        const int y = topoDaPagina(p, n);
        EXPECT_GE(y, 0) << "página " << n;
        EXPECT_LE(y, 20) << "página " << n;
        EXPECT_EQ(p.PaginaAtual(), n);
    };
    noTopo(1);
    zoomVerdadeiro(p);
    EXPECT_GT(p.Zoom->value(), 50);  // worked out on the window's own width
    EXPECT_EQ(v->horizontalScrollBar()->maximum(), 0);  // the page's width in view

    // "|<" on page 1 scrolled down to its middle, and previous page.
    v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + 400);
    ASSERT_LT(topoDaPagina(p, 1), -300);
    p.SpeedButton6->click();
    noTopo(1);
    p.UltimaPagina();
    noTopo(3);
    v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() - 200);
    p.SpeedButton7->click();
    noTopo(2);

    // Zoom changes keep the top of the page in view.
    p.PrimeiraPagina();
    for (const QString& texto : {QStringLiteral("150%"), QStringLiteral("50%"), QStringLiteral("Largura da página")}) {
        SCOPED_TRACE(texto.toStdString());
        p.AplicaZoomTexto(texto);
        noTopo(1);
        zoomVerdadeiro(p);
    }
    p.Zoom->setValue(120);
    noTopo(1);
    zoomVerdadeiro(p);
    p.SpeedButton11->click();  // whole page
    zoomVerdadeiro(p);
    EXPECT_GE(topoDaPagina(p, 1), 0);

    // A smaller window: the page width is worked out again and shown.
    p.SpeedButton12->click();
    const int antes = p.Zoom->value();
    p.resize(900, 600);
    processa();
    EXPECT_LT(p.Zoom->value(), antes);
    zoomVerdadeiro(p);
    noTopo(1);
    EXPECT_EQ(v->horizontalScrollBar()->maximum(), 0);
    p.close();
}

TEST(PFPreview, ExportacoesDasPaginas) {
    GravadorMensagens caixas;
    QTemporaryDir dir;
    TPrintFast dono;
    TPFPreview p(dono);
    preenche(p, linhasDoRelatorio(150), 60, 80);
    facePaginas(p);

    const QString pdf = dir.filePath(QStringLiteral("relatorio.pdf"));
    ASSERT_TRUE(p.ExportaPDF(pdf));
    const QByteArray bytesPdf = AmbienteImpressao::le(pdf);
    EXPECT_TRUE(bytesPdf.startsWith("%PDF-"));
    EXPECT_EQ(bytesPdf.count("/Type /Page\n") + bytesPdf.count("/Type /Page\r") + bytesPdf.count("/Type /Page "), 3)
        << "páginas do PDF";

    const QString rtf = dir.filePath(QStringLiteral("relatorio.rtf"));
    ASSERT_TRUE(p.ExportaWord(rtf));
    const QByteArray bytesRtf = AmbienteImpressao::le(rtf);
    EXPECT_TRUE(bytesRtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_EQ(bytesRtf.count("\\page"), 2);
    EXPECT_TRUE(bytesRtf.contains("linha 061 a\\'e7\\'e3o"));
    EXPECT_TRUE(bytesRtf.contains("\\f0\\fs" + QByteArray::number(p.PaginaRelatorio()->TamanhoEfetivo() * 2)));

    for (const char* formato : {"BMP", "JPEG"}) {
        SCOPED_TRACE(formato);
        const QString nome = dir.filePath(QStringLiteral("pagina.") + QString::fromLatin1(formato).toLower());
        const QStringList arquivos = p.ExportaImagens(nome, formato);
        ASSERT_EQ(arquivos.size(), 3);
        EXPECT_TRUE(arquivos[0].endsWith(QStringLiteral("pagina_1.") + QString::fromLatin1(formato).toLower()));
        QImage imagem;
        ASSERT_TRUE(imagem.load(arquivos[2], formato));
        // A4 at 96 dots per inch.
        EXPECT_NEAR(imagem.width(), 794, 1);
        EXPECT_NEAR(imagem.height(), 1123, 1);
    }

    // Printing the pages through the window's printer (here one that writes a file).
    const QString impresso = dir.filePath(QStringLiteral("impresso.pdf"));
    p.Impressora()->setOutputFormat(QPrinter::PdfFormat);
    p.Impressora()->setOutputFileName(impresso);
    ASSERT_TRUE(p.ImprimePaginas());
    const QByteArray bytesImpresso = AmbienteImpressao::le(impresso);
    EXPECT_TRUE(bytesImpresso.startsWith("%PDF-"));
    EXPECT_EQ(caixas.textos(),
              QStringList{QStringLiteral("O relatório foi gravado no arquivo \"%1\".").arg(QDir::toNativeSeparators(impresso))});
    caixas.registros.clear();

    const QString txt = dir.filePath(QStringLiteral("relatorio.txt"));
    ASSERT_TRUE(p.SalvaTexto(txt));
    QByteArray esperado;
    for (const QString& l : linhasDoRelatorio(150)) esperado += l.toLatin1() + "\r\n";
    EXPECT_EQ(AmbienteImpressao::le(txt), esperado);
    EXPECT_TRUE(caixas.registros.empty()) << caixas.textos().join('|').toStdString();
    p.close();

    // A blank report exports nothing.
    TPrintFast outro;
    TPFPreview vazio(outro);
    preenche(vazio, {QStringLiteral("   "), QString()});
    const QString nada = dir.filePath(QStringLiteral("vazio.pdf"));
    EXPECT_FALSE(vazio.ExportaPDF(nada));
    EXPECT_FALSE(vazio.ExportaWord(dir.filePath(QStringLiteral("vazio.rtf"))));
    EXPECT_FALSE(QFile::exists(nada));
    vazio.close();
}

// "Imprimir" with no printer in the computer says so; a printer that writes
// a PDF file writes it under a ".pdf" name and says where; an export named
// without the extension of its kind gets it.
TEST(PFPreview, SemImpressoraEArquivosComExtensao) {
    GravadorMensagens caixas;
    QTemporaryDir dir;
    TPrintFast dono;
    TPFPreview p(dono);
    preenche(p, linhasDoRelatorio(70), 60, 80);
    facePaginas(p);

    p.Impressora()->setOutputFormat(QPrinter::PdfFormat);  // what Qt falls back to without a printer
    p.Impressora()->setOutputFileName(QString());
    EXPECT_FALSE(p.ImprimePaginas());
    EXPECT_EQ(caixas.textos(), QStringList{QStringLiteral("Nenhuma impressora está configurada neste computador.")});
    TPaginasWindows paginas;
    paginas.Linhas = linhasDoRelatorio(3);
    QPrinter semImpressora;
    semImpressora.setOutputFormat(QPrinter::PdfFormat);
    semImpressora.setOutputFileName(QString());
    try {
        ImprimePaginasWindows(paginas, &semImpressora);
        ADD_FAILURE() << "sem erro";
    } catch (const std::exception& e) {
        EXPECT_EQ(mensagemDe(e), QStringLiteral("Nenhuma impressora está configurada neste computador."));
    }

    caixas.registros.clear();
    p.Impressora()->setOutputFileName(dir.filePath(QStringLiteral("impresso")));
    ASSERT_TRUE(p.ImprimePaginas());
    const QString impresso = dir.filePath(QStringLiteral("impresso.pdf"));
    EXPECT_TRUE(AmbienteImpressao::le(impresso).startsWith("%PDF-"));
    EXPECT_EQ(caixas.textos(),
              QStringList{QStringLiteral("O relatório foi gravado no arquivo \"%1\".").arg(QDir::toNativeSeparators(impresso))});

    struct Caso {
        const char* nome;
        const char* gravado;
        std::function<bool(const QString&)> grava;
    } casos[] = {
        {"relatorio", "relatorio.pdf", [&](const QString& a) { return p.ExportaPDF(a); }},
        {"copia.PDF", "copia.PDF", [&](const QString& a) { return p.ExportaPDF(a); }},
        {"relatorio.v2", "relatorio.v2.pdf", [&](const QString& a) { return p.ExportaPDF(a); }},
        {"documento", "documento.rtf", [&](const QString& a) { return p.ExportaWord(a); }},
        {"texto", "texto.txt", [&](const QString& a) { return p.SalvaTexto(a); }},
        {"figura", "figura_1.jpg", [&](const QString& a) { return !p.ExportaImagens(a, "JPEG").isEmpty(); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(c.grava(dir.filePath(QString::fromLatin1(c.nome))));
        EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(c.gravado))));
    }
    p.close();
}

TEST(PFPreview, FaceDoDesignerTamanhoCincoParaRelatorioVazio) {
    TPrintFast dono;
    TPFPreview p(dono);
    TConfiguracaoPreview c;
    c.UsaFastReport = true;
    c.EmptyReport = true;
    c.WindowsMode = true;
    p.DefineConfiguracao(c);
    preenche(p, {});
    EXPECT_EQ(p.FontSize, 5);
    EXPECT_TRUE(p.RelatorioVazio());
    EXPECT_TRUE(p.QRPreview1->isVisible());
    p.close();
}

TEST(PFPreview, AoFecharGuardaFonteEZoomNaLinhaDoRelatorio) {
    BancoTeste banco;
    TMenuPrinConexoes::setCnVeltrax(banco.db());
    const auto fim = qScopeGuard([] { TMenuPrinConexoes::limpa(); });
    const auto linha = [&](const QString& configLocal) {
        QSqlDatabase db = banco.db();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT TAMFONTEWIN, ZOOM, NOMEFONTE, ESTILOFONTE, TAMANHOFORM, LINHASCABECALHO, "
                                 "LINHASRODAPE, PORTA FROM RELATORP WHERE CONFIGLOCAL = :C"));
        q.bindValue(QStringLiteral(":C"), configLocal);
        EXPECT_TRUE(q.exec());
        QStringList r;
        if (q.next())
            for (int i = 0; i < 8; ++i) r << q.value(i).toString().trimmed();
        return r.join(QLatin1Char(' '));
    };

    // The page face ticked: the font size and zoom with the engine's font name
    // and style; the row it creates carries the form of the job.
    {
        TPrintFast dono;
        dono.Sistema = QStringLiteral("STG");
        dono.OpcaoMenu = QStringLiteral("SINTEGRA");
        dono.ConfigLocal = QStringLiteral("*DEFAULT*");
        dono.Formulario = {66, 3, 3, QStringLiteral("LPT1")};
        dono.NomeFonte = QStringLiteral("Courier New");
        dono.EstiloFonte = EstiloFonte::fsBold;
        TPFPreview p(dono);
        preenche(p, linhasDoRelatorio(10));
        facePaginas(p);
        p.Fonte->setValue(9);
        p.Zoom->setValue(120);
        p.close();
        EXPECT_EQ(dono.TamFonteWin, 9);
        EXPECT_EQ(dono.Zoom, 120);
    }
    EXPECT_EQ(linha(QStringLiteral("*DEFAULT*")), QStringLiteral("9 120 Courier New [fsBold] 66 3 3 LPT1"));

    // A second job keeps the form of the row and takes the new choices.
    {
        TPrintFast dono;
        dono.Sistema = QStringLiteral("STG");
        dono.OpcaoMenu = QStringLiteral("SINTEGRA");
        dono.ConfigLocal = QStringLiteral("*DEFAULT*");
        dono.Formulario = {30, 0, 0, QStringLiteral("LPT2")};
        dono.TamFonteWin = 9;
        dono.Zoom = 120;
        TPFPreview p(dono);
        preenche(p, linhasDoRelatorio(10));
        facePaginas(p);
        EXPECT_EQ(p.Fonte->value(), 9);
        EXPECT_EQ(p.Zoom->value(), 120);
        p.Fonte->setValue(7);
        p.close();
    }
    EXPECT_EQ(linha(QStringLiteral("*DEFAULT*")), QStringLiteral("7 120  [] 66 3 3 LPT1"));

    // The text face, or a key with a blank part: nothing is stored.
    {
        TPrintFast dono;
        dono.Sistema = QStringLiteral("STG");
        dono.OpcaoMenu = QStringLiteral("SINTEGRA");
        dono.ConfigLocal = QStringLiteral("MAQUINA");
        TPFPreview p(dono);
        preenche(p, linhasDoRelatorio(10));
        p.close();
    }
    {
        TPrintFast dono;
        dono.Sistema = QStringLiteral("STG");
        dono.OpcaoMenu = QStringLiteral("SINTEGRA");
        dono.ConfigLocal = QStringLiteral(" ");
        TPFPreview p(dono);
        TConfiguracaoPreview c;
        c.UsaFastReport = true;
        c.WindowsMode = true;
        p.DefineConfiguracao(c);
        preenche(p, linhasDoRelatorio(10));
        p.close();
    }
    QSqlDatabase db = banco.db();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM RELATORP")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST(PFPreview, ImprimeNaPortaOSpoolOuASelecao) {
    AmbienteImpressao amb;
    const QString porta = amb.caminho(QStringLiteral("lpt1.prn"));
    amb.mapa({{QStringLiteral("LPT1"), porta}});
    GravadorMensagens caixas;
    TPrintFast dono;
    TPFPreview p(dono);
    p.PortaImpressora = QStringLiteral("LPT1");

    // Three selected lines: two line ends, the last line not ended.
    p.ImprimeSelecao({QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três")});
    const QByteArray selecao = AmbienteImpressao::le(porta);
    EXPECT_EQ(selecao.count('\n'), 2) << selecao.toHex().toStdString();
    EXPECT_TRUE(selecao.contains("um\r\ndois\r\ntr")) << selecao.toHex().toStdString();

    // The whole report: the spool's bytes (code page, control codes, page
    // end) go to the port unchanged.
    QFile::remove(porta);
    const QString spool = amb.caminho(QStringLiteral("spool.txt"));
    {
        QFile f(spool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x1B" "E" "Relat\xA2rio\r\n" "\x0C" "fim\r\n");
    }
    p.SpoolPath = spool;
    p.ImprimeNaPorta();
    const QByteArray tudo = AmbienteImpressao::le(porta);
    EXPECT_TRUE(tudo.contains("\x1B" "E" "Relat\xA2rio\r\n" "\x0C" "fim\r\n")) << tudo.toHex().toStdString();
    EXPECT_TRUE(caixas.registros.empty()) << caixas.textos().join('|').toStdString();
}
