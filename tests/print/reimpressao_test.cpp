/*
 * Tests printing again from a saved page file, from the parsing of a page list to whole jobs.
 * Apart from the job whose file is absent, the job tests let salvaRelatorio save a five-page
 * report and then open a second engine on it. They set the file name, reprint mode and selection
 * before BeginDoc, and Reprint both sends the pages and closes the job. Output is read back from a
 * file mapped to LPT1, from a recording preview or from a replaced page printer, and the folder
 * listing shows that no spool file stays behind.
 */
#include "print/filepage.h"
#include "print/printfast.h"

#include "ambienteimpressao.h"

#include <gtest/gtest.h>
#include <memory>

TEST(Reimpressao, SelecaoDePaginas) {
    struct Caso { const char* texto; const char* selecao; };
    // Accepted lists are expanded in the order typed, with a semicolon after each number:
    // "1;3;5-7;4" becomes "1;3;5;6;7;4;". A separator at the very start is dropped, as is a
    // semicolon at the end, but one bad item empties the whole result: "1;3-5-7;9" keeps neither 1
    // nor 9.
    const Caso casos[] = {
        {"1;3;5-7;4", "1;3;5;6;7;4;"},
        {"2", "2;"},
        {";3", "3;"},
        {"-3", "3;"},
        {" 1-3 ", "1;2;3;"},
        {"1-2;", "1;2;"},
        {"1;3;5-12;4", "1;3;5;6;7;8;9;10;11;12;4;"},
        {"4-4", "4;"},
        {"", ""},
        // invalid: empty selection
        {"7-5", ""},
        {"5-3", ""},
        {"1;;2", ""},
        {"1--2", ""},
        {"1-;2", ""},
        {"1;-2", ""},
        {"1a", ""},
        {"1,2", ""},
        {"3-5-7", ""},
        {"1;3-5-7;9", ""},
        {"5-", ""},
        {"-", ""},
        {";", ""},
        {"1-999999999", ""},
    };
    TPrintFast p;
    for (const Caso& c : casos) {
        // The same engine serves all cases, so a known text goes in first: a rejected list has to
        // clear the old selection, not just leave it alone.
        p.PageSelection = QStringLiteral("antes");
        p.SetPageSelection(QString::fromUtf8(c.texto));
        EXPECT_EQ(p.PageSelection, QString::fromUtf8(c.selecao)) << c.texto;
    }

    p.SetPageSelection(QStringLiteral("1;3;5-7"));
    // The list counts only while all-pages is off; with it on, page 2 passes below although the
    // list lacks it.
    p.SetAllPages(false);
    for (int pagina : {1, 3, 5, 6, 7}) EXPECT_TRUE(p.IsPageSelected(pagina)) << pagina;
    for (int pagina : {0, 2, 4, 8, 13}) EXPECT_FALSE(p.IsPageSelected(pagina)) << pagina;
    p.SetAllPages(true);
    EXPECT_TRUE(p.IsPageSelected(2));
    p.SetAllPages(false);
    p.SetPageSelection(QString());
    EXPECT_TRUE(p.IsPageSelected(2));  // no list: every page
    // Written straight to the field, so the list reaches PageInList without passing through the
    // checks of SetPageSelection.
    p.PageSelection = QStringLiteral("1;x;2;");
    EXPECT_TRUE(p.PageInList(1));
    EXPECT_FALSE(p.PageInList(2));  // an item that is not a number ends the search

    QString lista;
    EXPECT_TRUE(TPrintFast::AddPageItem(lista, QStringLiteral("9")));
    EXPECT_TRUE(TPrintFast::AddPageItem(lista, QStringLiteral("2-3")));
    // A reversed range is refused and must leave the list untouched, so the text checked next
    // still ends at "2;3;".
    EXPECT_FALSE(TPrintFast::AddPageItem(lista, QStringLiteral("3-2")));
    EXPECT_EQ(lista, QStringLiteral("9;2;3;"));
}

TEST(Reimpressao, NomeDoArquivoDePaginas) {
    // Declared before the engine, whose default page file name is expected inside this
    // environment's data folder.
    AmbienteImpressao amb;
    TPrintFast p;
    EXPECT_EQ(p.PageFileName, amb.pastaDados() + QStringLiteral("/filepage1.txt"));
    p.SetPageFileName(amb.caminho(QStringLiteral("rel.txt")));
    EXPECT_EQ(p.PageFileName, amb.caminho(QStringLiteral("rel.txt")));
    // The folder does not exist, so the name ends up empty; the earlier "rel.txt" must not
    // survive, or a job would go on using the wrong file.
    p.SetPageFileName(amb.caminho(QStringLiteral("nao/existe/rel.txt")));
    EXPECT_TRUE(p.PageFileName.isEmpty());
}

namespace {

// The accent matters: paginaImpressa expects it converted for the port, while the preview and page
// printer tests expect it back as readable text.
const char* const textoDasPaginas = "Pág %1, linha %2";

// Prints a 5-page report of 3 lines a page (no page header) to LPT1 and
// saves it in "salvo.txt".
QString salvaRelatorio(AmbienteImpressao& amb) {
    // The mapping outlives this function: the port test that calls it sets no mapping of its own
    // and finds its output in the same file.
    amb.mapa({{QStringLiteral("LPT1"), amb.caminho(QStringLiteral("lpt1.prn"))}});
    const QString salvo = amb.caminho(QStringLiteral("salvo.txt"));
    TPrintFast p;
    AmbienteImpressao::relogioFixo(p);
    p.PrinterPort = QStringLiteral("LPT1");
    p.SetPageFileName(salvo);
    p.PageHeader = false;
    p.OnBeforeNewPage = [](TPrintFast&, int&) {};
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this function
    // returns a QString.
    EXPECT_TRUE(p.BeginDoc());
    for (int pagina = 1; pagina <= 5; ++pagina) {
        for (int linha = 1; linha <= 3; ++linha)
            p.PrintText({}, QString::fromUtf8(textoDasPaginas).arg(pagina).arg(linha), 0, true);
        // Page 5 is ended too, so the file holds five page ends; the preview test still counts 5
        // pages, not an empty sixth.
        p.NewPage();
    }
    p.EndDoc();
    // Without this the port file would still hold the first printing, and the later checks of its
    // bytes and of the folder listing would fail.
    QFile::remove(amb.caminho(QStringLiteral("lpt1.prn")));
    return salvo;
}

// The bytes expected on the port for one page: three converted lines, each ended by CR LF, then a
// form feed.
QByteArray paginaImpressa(int pagina) {
    QByteArray r;
    for (int linha = 1; linha <= 3; ++linha)
        r += TPrintFast::ConvertAccents(QString::fromUtf8(textoDasPaginas).arg(pagina).arg(linha)) + "\r\n";
    return r + "\x0C";
}

}  // namespace

TEST(Reimpressao, PaginasDoisATresDeUmArquivoSalvo) {
    AmbienteImpressao amb;
    const QString salvo = salvaRelatorio(amb);
    // Taken before the second engine touches the file, to compare with its content after the
    // reprint.
    const QByteArray conteudoSalvo = AmbienteImpressao::le(salvo);

    TPrintFast p;
    AmbienteImpressao::relogioFixo(p);
    p.PrinterPort = QStringLiteral("LPT1");
    p.SetPageFileName(salvo);
    p.SetReprintMode(true);
    p.SetAllPages(false);
    p.SetPageSelection(QStringLiteral("2-3"));
    ASSERT_TRUE(p.BeginDoc());
    // Sent between BeginDoc and Reprint, this code must come out ahead of the pages: it is the 1B
    // 46 that opens the expected bytes.
    p.SendControl(p.PrinterCode(TCodigoImpressora::NegritoDesliga));
    ASSERT_TRUE(p.ReprintMode);
    p.Reprint();
    EXPECT_FALSE(p.ReprintMode);
    EXPECT_FALSE(p.Reprinting);
    EXPECT_FALSE(p.JobAberto());

    EXPECT_EQ(AmbienteImpressao::le(amb.caminho(QStringLiteral("lpt1.prn"))),
              QByteArray("\x1B\x46") + paginaImpressa(2) + paginaImpressa(3));
    EXPECT_EQ(AmbienteImpressao::le(salvo), conteudoSalvo);  // the saved file stays as it was
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.dir.path()),
              (QStringList{QStringLiteral("Pelvantori.ini"), QStringLiteral("lpt1.prn"), QStringLiteral("salvo.txt")}));
    EXPECT_TRUE(amb.avisos.avisos.empty()) << amb.avisos.textos().join(QLatin1Char('|')).toStdString();
}

TEST(Reimpressao, ArquivoQueNaoAbreEncerraOJob) {
    AmbienteImpressao amb;
    amb.mapa({{QStringLiteral("LPT1"), amb.caminho(QStringLiteral("lpt1.prn"))}});
    TPrintFast p;
    p.PrinterPort = QStringLiteral("LPT1");
    p.PrinterTermic = true;
    // The folder exists but the file was never written, so the name is accepted and the failure
    // comes when Reprint opens it.
    p.SetPageFileName(amb.caminho(QStringLiteral("nao_salvo.txt")));
    p.SetReprintMode(true);
    ASSERT_TRUE(p.BeginDoc());
    p.SendControl(p.PrinterCode(TCodigoImpressora::NegritoLiga));
    p.Reprint();
    EXPECT_EQ(amb.avisos.textos(), QStringList{QStringLiteral(
        "Atenção !!! Não conseguiu abrir o arquivo que permite a seleção das páginas a serem impressas. ")});
    EXPECT_FALSE(p.JobAberto());
    EXPECT_FALSE(p.ReprintMode);
    // Callers may carry on after the failed reprint: with the job closed, PrintText and EndDoc
    // must neither throw nor produce output.
    EXPECT_NO_THROW({
        p.PrintText({}, QStringLiteral("x"), 0, true);
        p.EndDoc();
    });
    // Nothing reached the port, and the spool file is gone.
    EXPECT_FALSE(QFile::exists(amb.caminho(QStringLiteral("lpt1.prn"))));
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.dir.path()), QStringList{QStringLiteral("Pelvantori.ini")});
}

namespace {

// Keeps what the preview was told after the engine lets it go.
struct Registro {
    QStringList status;
    QStringList linhas;
    bool botoesDepoisDeConcluido = false;
};

// The engine owns the preview and destroys it at the end of the job, so the results go into a
// record shared with the test. Status and lines are copied in the destructor, when they are
// complete and the base part is still alive.
class PreviewGravador : public TPreviewSemJanela {
public:
    PreviewGravador(TPrintFast& dono, std::shared_ptr<Registro> r) : TPreviewSemJanela(dono), m_r(std::move(r)) {}
    ~PreviewGravador() override {
        m_r->status = Status;
        m_r->linhas = Linhas();
    }
    // Notes whether "Concluído !" was already the last status when the buttons were enabled; a
    // later call overwrites the note of an earlier one.
    void HabilitaBotoes() override {
        TPreviewSemJanela::HabilitaBotoes();
        m_r->botoesDepoisDeConcluido = !Status.isEmpty() && Status.back() == QStringLiteral("Concluído !");
    }

private:
    std::shared_ptr<Registro> m_r;
};

}  // namespace

TEST(Reimpressao, NaVisualizacaoCarregaPaginaAPagina) {
    AmbienteImpressao amb;
    const QString salvo = salvaRelatorio(amb);
    auto registro = std::make_shared<Registro>();
    // The factory is global, so the previous one is kept and put back once the reprint is over.
    const TFabricaPreview anterior = DefineFabricaPreview([registro](TPrintFast& dono) {
        return std::make_unique<PreviewGravador>(dono, registro);
    });

    TPrintFast p;
    AmbienteImpressao::relogioFixo(p);
    p.Preview = true;
    p.SetPageFileName(salvo);
    p.SetReprintMode(true);
    ASSERT_TRUE(p.BeginDoc());
    p.Reprint();
    DefineFabricaPreview(anterior);

    QStringList esperado;
    for (int n = 1; n <= 5; ++n) esperado << QStringLiteral("Carregando página %1 de 5 ...").arg(n);
    esperado << QStringLiteral("Concluído !");
    EXPECT_EQ(registro->status, esperado);
    EXPECT_TRUE(registro->botoesDepoisDeConcluido);
    ASSERT_EQ(registro->linhas.size(), 15);
    EXPECT_EQ(registro->linhas[4], QStringLiteral("Pág 2, linha 2"));
    EXPECT_FALSE(p.JobAberto());
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.dir.path()),
              (QStringList{QStringLiteral("Pelvantori.ini"), QStringLiteral("salvo.txt")}));
}

TEST(Reimpressao, PeloSistemaVaiParaAImpressoraDePaginas) {
    AmbienteImpressao amb;
    const QString salvo = salvaRelatorio(amb);
    std::vector<TPaginasWindows> impressas;
    // Collects the pages instead of printing them. The lambda refers to a local vector, so the
    // earlier printer has to be restored before the test returns.
    const TImpressoraPaginas anterior = DefineImpressoraPaginas([&](const TPaginasWindows& pg) { impressas.push_back(pg); });

    TPrintFast p;
    AmbienteImpressao::relogioFixo(p);
    p.Windows.PrintForWindows = true;
    // Matches the three lines a page of the saved report and comes back as LinhasPorPagina below.
    p.QtLines = 3;
    p.SetPageFileName(salvo);
    p.SetReprintMode(true);
    p.SetAllPages(false);
    p.SetPageSelection(QStringLiteral("4"));
    ASSERT_TRUE(p.BeginDoc());
    p.Reprint();
    DefineImpressoraPaginas(anterior);

    ASSERT_EQ(impressas.size(), 1u);
    EXPECT_EQ(impressas[0].Linhas, (QStringList{QStringLiteral("Pág 4, linha 1"), QStringLiteral("Pág 4, linha 2"),
                                                QStringLiteral("Pág 4, linha 3")}));
    EXPECT_EQ(impressas[0].LinhasPorPagina, 3);
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.dir.path()),
              (QStringList{QStringLiteral("Pelvantori.ini"), QStringLiteral("salvo.txt")}));
}
