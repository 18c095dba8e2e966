/*
 * Writes page index files through one TFilePage and reads them back through another, checking both
 * the bytes on disk and the text returned for a page. A writer calls NewFile, then WriteLine with
 * page, line and text, and finally Finish; a reader calls OpenForRead before LastPage and
 * ReadPage. AmbienteImpressao supplies the paths and the raw file contents.
 */
#include "print/filepage.h"

#include "ambienteimpressao.h"

#include <gtest/gtest.h>

namespace {

// Ends each line with CRLF, the last one included, because that is the form in which ReadPage
// returns a page.
QString linhasDe(std::initializer_list<const char*> linhas) {
    QString r;
    for (const char* l : linhas) r += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return r;
}

}  // namespace

TEST(FilePage, PaginasEmOrdemComInicioTextoEFim) {
    AmbienteImpressao amb;
    TFilePage f;
    EXPECT_EQ(f.FileName(), amb.pastaDados() + QStringLiteral("/filepage1.txt"));
    f.SetFileName(amb.caminho(QStringLiteral("paginas.txt")));
    ASSERT_TRUE(f.NewFile());
    f.WriteLine(1, 1, QStringLiteral("ABC"));
    // An empty line still gets its own entry, so it comes back as a bare CRLF and page 1 reads
    // "ABC\r\n\r\n".
    f.WriteLine(1, 2, QString());
    f.WriteLine(2, 1, QStringLiteral("Relação"));
    f.WriteLine(3, 1, QStringLiteral("fim"));
    // No later page follows page 3, so its FIM entry has to come from Finish. The file is compared
    // while f still exists, so its destructor plays no part.
    f.Finish();
    EXPECT_EQ(AmbienteImpressao::le(f.FileName()),
              QByteArray("[Pag1 INICIO]\r\n[Pag1,Lin1]=ABC\r\n[Pag1,Lin2]=\r\n[Pag1 FIM]\r\n"
                         "[Pag2 INICIO]\r\n[Pag2,Lin1]=Rela\xE7\xE3o\r\n[Pag2 FIM]\r\n"
                         "[Pag3 INICIO]\r\n[Pag3,Lin1]=fim\r\n[Pag3 FIM]\r\n"));

    TFilePage l;
    l.SetFileName(f.FileName());
    ASSERT_TRUE(l.OpenForRead());
    EXPECT_EQ(l.LastPage(), 3);
    QString texto;
    EXPECT_TRUE(l.ReadPage(1, texto));
    EXPECT_EQ(texto, QStringLiteral("ABC\r\n\r\n"));
    EXPECT_TRUE(l.ReadPage(2, texto));
    EXPECT_EQ(texto, QStringLiteral("Relação\r\n"));
    EXPECT_TRUE(l.ReadPage(1, texto));  // an earlier page: read again from the top
    EXPECT_EQ(texto, QStringLiteral("ABC\r\n\r\n"));
    EXPECT_TRUE(l.ReadPage(3, texto));
    EXPECT_EQ(texto, QStringLiteral("fim\r\n"));
    // Asking for a page past the last one also clears texto, which still held "fim" from the call
    // before.
    EXPECT_FALSE(l.ReadPage(4, texto));
    EXPECT_TRUE(texto.isEmpty());
}

TEST(FilePage, LinhaQueFaltaPaginaLongaEArquivoVazio) {
    AmbienteImpressao amb;
    TFilePage f;
    f.SetFileName(amb.caminho(QStringLiteral("p.txt")));
    ASSERT_TRUE(f.NewFile());
    f.WriteLine(1, 1, QStringLiteral("um"));
    f.WriteLine(1, 2, QStringLiteral("dois"));
    f.WriteLine(1, 4, QStringLiteral("quatro"));
    for (int n = 1; n <= 120; ++n) f.WriteLine(2, n, QString::number(n));
    f.Finish();

    TFilePage l;
    l.SetFileName(f.FileName());
    ASSERT_TRUE(l.OpenForRead());
    QString texto;
    ASSERT_TRUE(l.ReadPage(1, texto));
    EXPECT_EQ(texto, linhasDe({"um", "dois", "quatro"}));
    ASSERT_TRUE(l.ReadPage(2, texto));
    // SkipEmptyParts drops the empty piece after the final CRLF, which would otherwise make the
    // count 121.
    EXPECT_EQ(texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 120);
    EXPECT_TRUE(texto.endsWith(QStringLiteral("119\r\n120\r\n")));

    QFile vazio(amb.caminho(QStringLiteral("vazio.txt")));
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly));
    vazio.close();
    TFilePage v;
    v.SetFileName(vazio.fileName());
    ASSERT_TRUE(v.OpenForRead());
    // LastPage answers 1 even for an empty file, so ReadPage's result is what tells whether the
    // page exists.
    EXPECT_EQ(v.LastPage(), 1);
    EXPECT_FALSE(v.ReadPage(1, texto));
}

TEST(FilePage, PaginaComLinhaZeroVoltaInteira) {
    // Lines printed without a page header are numbered from 0; line 0 lies
    // before the page's start entry and still belongs to the page.
    AmbienteImpressao amb;
    TFilePage f;
    f.SetFileName(amb.caminho(QStringLiteral("p.txt")));
    ASSERT_TRUE(f.NewFile());
    for (int pagina = 1; pagina <= 2; ++pagina)
        for (int linha = 0; linha <= 2; ++linha) f.WriteLine(pagina, linha, QStringLiteral("P%1L%2").arg(pagina).arg(linha));
    f.Finish();
    EXPECT_EQ(AmbienteImpressao::le(f.FileName()),
              QByteArray("[Pag1,Lin0]=P1L0\r\n[Pag1 INICIO]\r\n[Pag1,Lin1]=P1L1\r\n[Pag1,Lin2]=P1L2\r\n[Pag1 FIM]\r\n"
                         "[Pag2,Lin0]=P2L0\r\n[Pag2 INICIO]\r\n[Pag2,Lin1]=P2L1\r\n[Pag2,Lin2]=P2L2\r\n[Pag2 FIM]\r\n"));

    TFilePage l;
    l.SetFileName(f.FileName());
    ASSERT_TRUE(l.OpenForRead());
    EXPECT_EQ(l.LastPage(), 2);
    QString texto;
    // Reading page 1 must stop at [Pag2,Lin0], which comes before [Pag2 INICIO]; waiting for the
    // start entry would pull P2L0 into page 1.
    ASSERT_TRUE(l.ReadPage(1, texto));
    EXPECT_EQ(texto, linhasDe({"P1L0", "P1L1", "P1L2"}));
    ASSERT_TRUE(l.ReadPage(2, texto));
    EXPECT_EQ(texto, linhasDe({"P2L0", "P2L1", "P2L2"}));
}

TEST(FilePage, ArquivoQueNaoAbreFicaDesligado) {
    AmbienteImpressao amb;
    TFilePage f;
    // The parent folders do not exist, so neither NewFile nor OpenForRead can open the path.
    f.SetFileName(amb.caminho(QStringLiteral("nao/existe/p.txt")));
    EXPECT_FALSE(f.NewFile());
    EXPECT_TRUE(f.Disabled());
    f.WriteLine(1, 1, QStringLiteral("x"));
    f.Finish();
    EXPECT_FALSE(QFile::exists(f.FileName()));

    EXPECT_FALSE(f.OpenForRead());
    EXPECT_TRUE(f.Disabled());
    // Filled beforehand to show that a failed read empties the text instead of leaving the old
    // value.
    QString texto = QStringLiteral("antes");
    EXPECT_FALSE(f.ReadPage(1, texto));
    EXPECT_TRUE(texto.isEmpty());
}

TEST(FilePage, NumerosDasEntradas) {
    struct Caso { const char* texto; bool temPagina; int pagina; bool temLinha; int linha; };
    const Caso casos[] = {
        {"[Pag12 INICIO]", true, 12, false, 0},
        {"[Pag12,Lin7]=Página: 0012", true, 12, true, 7},
        {"[Pag3 FIM]", true, 3, false, 0},
        {"[Pag,Lin1]=x", false, 0, false, 0},
        {"texto solto", false, 0, false, 0},
        {"[Pag2,Lin]=x", false, 0, false, 0},
    };
    for (const Caso& c : casos) {
        // One variable serves both calls: for "[Pag12,Lin7]" it goes from -1 to 12 and then to 7.
        // It is compared only after a hit, so its value after a miss is left open.
        int n = -1;
        EXPECT_EQ(TFilePage::PageOfLine(QString::fromUtf8(c.texto), n), c.temPagina) << c.texto;
        if (c.temPagina) {
            EXPECT_EQ(n, c.pagina) << c.texto;
        }
        EXPECT_EQ(TFilePage::LineNumberOfLine(QString::fromUtf8(c.texto), n), c.temLinha) << c.texto;
        if (c.temLinha) {
            EXPECT_EQ(n, c.linha) << c.texto;
        }
    }
}
