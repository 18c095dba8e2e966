/*
 * Runs print jobs through TPrintFast and compares what comes out: bytes in a port file, arguments
 * given to lp, lines kept in memory or pages handed to the system's printer. A job is set up
 * through properties, opened by BeginDoc, fed by PrintText, SendControl and NewPage, and completed
 * by EndDoc, which delivers spooled output and removes temporary files. The first page's header is
 * built when its first text arrives, so a bad header surfaces in PrintText and not in BeginDoc.
 * Port names are looked up in a map, and the clock set by relogioFixo makes dates and spool names
 * predictable.
 */
#include "print/printfast.h"

#include "print/filepage.h"

#include "ambienteimpressao.h"
#include "base/erro.h"
#include "platform/win1252.h"

#include <gtest/gtest.h>

namespace {

// An engine printing directly to "LPT1", a file of the test folder.
struct Direta {
    // Maps LPT1 to a file before any job starts, since BeginDoc needs a destination for the port.
    // A test declares its AmbienteImpressao first, so the environment outlives this engine.
    explicit Direta(AmbienteImpressao& amb) : porta(amb.caminho(QStringLiteral("lpt1.prn"))) {
        amb.mapa({{QStringLiteral("LPT1"), porta}});
        AmbienteImpressao::relogioFixo(p);
        p.PrinterPort = QStringLiteral("LPT1");
        p.SetPageFileName(QString());  // a temporary page index file, as after the print dialog
    }
    QByteArray saida() const { return AmbienteImpressao::le(porta); }
    QString porta;
    TPrintFast p;
};

// An engine keeping its lines in memory only (its print folder a temporary one).
struct Memoria {
    // Declared before p, so the environment exists when the engine is constructed and is destroyed
    // after it.
    AmbienteImpressao amb;
    Memoria() {
        AmbienteImpressao::relogioFixo(p);
        p.GerarRelatorioMemoria = true;
        p.ForcarGuardarConteudo = true;
        // With date and page number off, the header shows just what a test puts in it;
        // PosicaoDoCabecalho turns them on case by case.
        p.HeaderData.PrintDateTime = false;
        p.HeaderData.PrintPageNumber = false;
    }
    TPrintFast p;
};

}  // namespace

TEST(PrintFast, CodigosDeControlePorModelo) {
    // Codes 1 to 13 of each model, in hexadecimal.
    const std::vector<const char*> ibm = {"0F", "12", "1E35", "1E30", "1E32", "1E30", "1B45", "1B46", "1B5701", "1B5700", "1B30", "1B32", "0C"};
    const std::vector<const char*> dj500 = {"1B287331362E363748", "1B2873313048", "1B287331362E363748", "1B2873313048",
                                            "1B2873313248", "1B2873313048", "1B28733342", "1B28732D3342", "1B28733342",
                                            "1B28732D3342", "1B28733150", "1B28733050", "0C"};
    const std::vector<const char*> dj600 = {"1B287331362E363748", "1B2873313048", "1B2873323048", "1B2873313048",
                                            "1B2873313248", "1B2873313048", "1B28733342", "1B28732D3342", "1B28733342",
                                            "1B28732D3342", "1B28733150", "1B28733050", "0C"};
    const std::vector<const char*> rima = {"0F", "12", "1B5B05", "1B5B00", "1B5B02", "1B5B01", "1B45", "1B46", "1B5701", "1B5700", "1B30", "1B32", "0C"};
    const std::vector<const char*> epson = {"0F", "12", "1B4D0F", "1B50", "1B4D", "1B50", "1B45", "1B46", "1B5701", "1B5700", "1B30", "1B32", "0C"};
    const std::vector<const char*> emilia = {"0F", "12", "1E35", "1E30", "1E32", "1E30", "1B67", "1B68", "1B5701", "1B5700", "1B30", "1B32", "0C"};
    const std::vector<const char*> bematech = {"1DF92000", "12", "1B4D0F", "1B50", "1B4D", "1B50", "1B45", "1B46", "1B5701", "1B5700", "1B30", "1B32", "1B69"};
    // Holds pointers to the lists above, which lets four models share the epson list.
    const std::vector<std::pair<TPrinterName, const std::vector<const char*>*>> modelos = {
        {TPrinterName::pfPadraoIBM, &ibm},        {TPrinterName::pfDeskjet500, &dj500},
        {TPrinterName::pfDeskjet600, &dj600},     {TPrinterName::pfRima, &rima},
        {TPrinterName::pfEpson9pinos, &epson},    {TPrinterName::pfEmiliaPS, &emilia},
        {TPrinterName::pfEpsonStylusC2, &epson},  {TPrinterName::pfCanonBJC4000, &epson},
        {TPrinterName::pfEpson24pinos, &epson},   {TPrinterName::pfBematech, &bematech},
    };
    for (const auto& [modelo, esperados] : modelos) {
        const TPrinterCodes codigos = CodigosDoModelo(modelo);
        // The array counts from 0 and the codes from 1, so index 12 is code 13, the end of page:
        // 0C for most models but 1B69 for Bematech.
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(codigos[i].toHex().toUpper(), QByteArray((*esperados)[i])) << NomePrinterName(modelo).toStdString() << " code " << i + 1;
        EXPECT_EQ(PrinterNamePorNome(NomePrinterName(modelo)), modelo);
    }
    EXPECT_EQ(NomePrinterName(TPrinterName::pfCanonBJC4000), QStringLiteral("pfCanonBJC4000"));
    // The lookup is case-sensitive, and an unknown or empty name gives no value instead of a
    // default model.
    EXPECT_FALSE(PrinterNamePorNome(QStringLiteral("pfepson9pinos")).has_value());
    EXPECT_FALSE(PrinterNamePorNome(QString()).has_value());
}

TEST(PrintFast, AcentosEmCodePage850) {
    // Each letter becomes one byte at the same position of the expected string: á gives A0, Á
    // gives B5, ã gives C6.
    const QString windows = QStringLiteral("áÁãÃâÂäÄàÀéÉêÊëËíÍîÎïÏóÓõÕôÔöÖúÚûÛüÜçÇ°ñÑªº");
    EXPECT_EQ(TPrintFast::ConvertAccents(windows).toHex().toUpper(),
              QByteArray("A0B5C6C783B6848E85B7829088D289D3A1D68CD78BD8A2E0E4E593E29499A3E996EA819A8780F8A4A5A6A7"));
    // º becomes A7 here, and § keeps its Windows-1252 byte A7 below, so the two print alike and
    // the conversion cannot be undone from the bytes.
    EXPECT_EQ(TPrintFast::ConvertAccents(QStringLiteral("Nº ã")), QByteArray("N\xA7 \xC6"));
    // Every other character as in Windows-1252.
    EXPECT_EQ(TPrintFast::ConvertAccents(QStringLiteral("€ ý ß §")), QByteArray("\x80 \xFD \xDF \xA7"));
    // The arrow has no byte in Windows-1252, so the conversion throws rather than printing a
    // replacement character.
    EXPECT_THROW(TPrintFast::ConvertAccents(QStringLiteral("seta →")), platform::ErroCodificacao);
    EXPECT_EQ(TPrintFast::Replicate(QLatin1Char('='), 3), QStringLiteral("==="));
    EXPECT_TRUE(TPrintFast::Replicate(QLatin1Char('='), 0).isEmpty());
    EXPECT_TRUE(TPrintFast::Replicate(QLatin1Char('='), -2).isEmpty());
}

TEST(PrintFast, PaginaDiretaByteAByte) {
    AmbienteImpressao amb;
    Direta d(amb);
    TPrintFast& p = d.p;
    p.PageWidth = 60;
    p.QtLines = 10;
    // Titles are centred with a half rounded up: (60 - 5) / 2 = 27.5 puts "Teste" at column 28,
    // which is 19 characters of date and time plus 9 blanks. "Relação" goes to 27 in the same way,
    // 7 letters of "Empresa" plus 20 blanks.
    p.HeaderData.Title1 = QStringLiteral("Teste");
    p.HeaderData.Left2 = QStringLiteral("Empresa");
    p.HeaderData.Title2 = QStringLiteral("Relação");
    p.HeaderData.Right2 = QStringLiteral("Nº 1");
    p.HeaderData.ColHeader1 = QStringLiteral("Código,0;Descrição,10");
    ASSERT_TRUE(p.BeginDoc());
    // With false as the last argument the line stays open, so the next call continues it from
    // column 1 and pads up to column 10.
    p.PrintText({}, QStringLiteral("1"), 0, false);
    p.PrintText({}, QStringLiteral("Pão de açúcar"), 10, true);
    p.PrintText(p.PrinterCode(TCodigoImpressora::NegritoLiga), QStringLiteral("Total"), 0, false);
    // PCol counts the two bytes of the bold code together with the five letters of "Total".
    EXPECT_EQ(p.PCol(), 7);
    // Padding goes by the printed letters and not by PCol: five letters and five blanks put "2" on
    // column 10 of the paper, whatever control bytes lie between.
    p.PrintText(p.PrinterCode(TCodigoImpressora::NegritoDesliga), QStringLiteral("2"), 10, true);
    EXPECT_EQ(p.PCol(), 0);
    // LineNumber is the line about to be printed: five header lines and two body lines are done,
    // so it is 8.
    EXPECT_EQ(p.LineNumber, 8);
    p.NewPage();
    p.EndDoc();

    // Some literals are split because a hex escape takes every hex digit that follows it:
    // "\xA2digo" would swallow the d, and "\x1BETotal" the E. A direct job ends the page with the
    // form feed alone and does not fill it up to QtLines.
    const QByteArray esperado =
        QByteArray("15/12/2024 14:30:45") + QByteArray(9, ' ') + "Teste" + QByteArray(15, ' ') + "P\xA0gina: 0001\r\n" +
        "Empresa" + QByteArray(20, ' ') + "Rela\x87\xC6o" + QByteArray(22, ' ') + "N\xA7 1\r\n" +
        "\r\n" +
        "C\xA2" "digo    Descri\x87\xC6o\r\n" +
        QByteArray(60, '-') + "\r\n" +
        "1" + QByteArray(9, ' ') + "P\xC6o de a\x87\xA3" "car\r\n" +
        "\x1B" "ETotal\x1B" "F     2\r\n" +
        "\x0C";
    EXPECT_EQ(d.saida(), esperado);
    EXPECT_TRUE(amb.avisos.avisos.empty()) << amb.avisos.textos().join(QLatin1Char('|')).toStdString();
    // The temporary page index file is gone, and nothing was spooled.
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());
}

TEST(PrintFast, PosicaoDoCabecalho) {
    struct Caso { int largura; const char* titulo; int primeira; bool dataHora; bool numero; int brancos; const char* texto; };
    const Caso casos[] = {
        {80, "ABCDE", 1, false, false, 38, "ABCDE"},
        {80, "", 7, false, true, 68, "Página: 0007"},
        {80, "", 12345, false, true, 68, "Página: 12345"},
        {40, "Título do relatório", 1, false, false, 11, "Título do relatório"},
        {20, "Um título bem longo demais", 1, true, false, 0, "15/12/2024 14:30:45Um título bem longo demais"},
    };
    for (const Caso& c : casos) {
        Memoria m;
        m.p.PageWidth = c.largura;
        m.p.HeaderData.Title1 = QString::fromUtf8(c.titulo);
        m.p.HeaderData.FirstPage = c.primeira;
        m.p.HeaderData.PrintDateTime = c.dataHora;
        m.p.HeaderData.PrintPageNumber = c.numero;
        m.p.HeaderData.Right2 = QStringLiteral("fim");
        ASSERT_TRUE(m.p.BeginDoc());
        // The header appears with the first text, so one line has to be printed before Conteudo
        // can be checked.
        m.p.PrintText({}, QStringLiteral("x"), 0, true);
        ASSERT_GE(m.p.Conteudo.size(), 4);
        EXPECT_EQ(m.p.Conteudo[0], QString(c.brancos, QLatin1Char(' ')) + QString::fromUtf8(c.texto)) << c.titulo;
        // Right-hand text ends on the last column, hence width minus the three letters of "fim".
        EXPECT_EQ(m.p.Conteudo[1], QString(c.largura - 3, QLatin1Char(' ')) + QStringLiteral("fim")) << c.titulo;
        EXPECT_EQ(m.p.Conteudo[2], QString(c.largura, QLatin1Char('-')));
        EXPECT_EQ(m.p.Conteudo[3], QStringLiteral("x"));
        EXPECT_EQ(m.p.LinesHeader, 3);
    }
}

TEST(PrintFast, LinhasTresEQuatroSoComTexto) {
    Memoria m;
    m.p.PageWidth = 20;
    m.p.HeaderData.Left3 = QStringLiteral("esq");
    m.p.HeaderData.Title4 = QStringLiteral("T4");
    m.p.HeaderData.Right4 = QStringLiteral("d");
    ASSERT_TRUE(m.p.BeginDoc());
    m.p.PrintText({}, QStringLiteral("corpo"), 0, true);
    EXPECT_EQ(m.p.Conteudo.mid(0, 6), (QStringList{QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("esq") + QString(17, QLatin1Char(' ')),
                                                   QString(9, QLatin1Char(' ')) + QStringLiteral("T4") + QString(8, QLatin1Char(' ')) + QStringLiteral("d"), QString(20, QLatin1Char('-')),
                                                   QStringLiteral("corpo")}));
    EXPECT_EQ(m.p.LinesHeader, 5);
}

TEST(PrintFast, TitulosDeColunas) {
    struct Caso { const char* colHeader; const char* linha; };
    // Titles are separated by semicolons, each with its column after the comma. Leading zeros do
    // not make the number octal: "Sistema,011" starts at column 11, after 7 letters and 4 blanks.
    // In "ABCDEFGH,0;B,3;C,10" the B is pushed to column 8, and one blank then brings C to column
    // 10.
    const Caso casos[] = {
        {"A,0;B,10", "A         B"},
        {"Usuário,000;Sistema,011;Opção,024;Acesso,036;Permissão,048",
         "Usuário    Sistema      Opção       Acesso      Permissão"},
        {",5;X,7", "       X"},            // an empty title prints nothing
        {"Nome longo,0;B,3", "Nome longoB"},  // left of the end of the previous title: appended
        {"ABCDEFGH,0;B,3;C,10", "ABCDEFGHB C"},  // the next title still lands on its own column
        {"Com blanks,2", "  Com blanks"},
    };
    for (const Caso& c : casos) {
        Memoria m;
        // ColHeader2 alone is enough to get the blank line and a titles line; the unset ColHeader1
        // takes up no line.
        m.p.HeaderData.ColHeader2 = QString::fromUtf8(c.colHeader);
        ASSERT_TRUE(m.p.BeginDoc());
        m.p.PrintText({}, QStringLiteral("x"), 0, true);
        // Lines: 1, 2, the empty line, the column titles, the rule, "x".
        ASSERT_EQ(m.p.Conteudo.size(), 6) << c.colHeader;
        EXPECT_EQ(m.p.Conteudo[2], QStringLiteral(" "));
        EXPECT_EQ(m.p.Conteudo[3], QString::fromUtf8(c.linha)) << c.colHeader;
        EXPECT_EQ(m.p.LinesHeader, 4);
    }
    // In turn a column that is no number, a last title without a column, a comma with nothing
    // after it, and a first title without a column.
    for (const char* errado : {"A,x", "A,0;B", "A,0;", "A;B,3"}) {
        Memoria m;
        m.p.HeaderData.ColHeader1 = QString::fromUtf8(errado);
        // BeginDoc accepts the bad titles because they are parsed later, when the first text
        // brings the header out.
        ASSERT_TRUE(m.p.BeginDoc());
        EXPECT_THROW(m.p.PrintText({}, QStringLiteral("x"), 0, true), Erro) << errado;
    }
}

TEST(PrintFast, RelatorioEmMemoriaGuardaTudo) {
    Memoria m;
    AmbienteImpressao& amb = m.amb;
    m.p.SetPageFileName(QString());
    m.p.PrinterPort = QStringLiteral("LPT9");  // not in any map: nothing is opened
    m.p.QtLines = 10;
    ASSERT_TRUE(m.p.BeginDoc());
    // Page 1 holds 3 header lines, these 3 and 4 blanks of filling, which makes 10. Index 3 is
    // therefore the first body line, index 9 the last filling, and 10 + 3 = 13 the first body line
    // of page 2.
    for (int i = 1; i <= 3; ++i) m.p.PrintText({}, QStringLiteral("linha %1").arg(i), 0, true);
    m.p.NewPage();
    m.p.PrintText({}, QStringLiteral("outra"), 0, true);
    m.p.NewPage();
    m.p.EndDoc();
    ASSERT_EQ(m.p.Conteudo.size(), 20);  // two pages of QtLines lines: header, body and filling
    EXPECT_EQ(m.p.Conteudo[3], QStringLiteral("linha 1"));
    EXPECT_EQ(m.p.Conteudo[9], QStringLiteral(" "));
    EXPECT_EQ(m.p.Conteudo[13], QStringLiteral("outra"));
    // The second NewPage moves on to page 3, but with no text on it no header is built, and
    // Conteudo stays at 20 lines.
    EXPECT_EQ(m.p.PageNumber, 3);
    EXPECT_TRUE(amb.avisos.avisos.empty());
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());
    // BeginDoc creates the working folder even for a job in memory, which then leaves it empty.
    EXPECT_TRUE(QDir(amb.pastaDados() + QStringLiteral("/Tavrenis/Tmp")).exists());
}

TEST(PrintFast, QuebraDePaginaECodigoDeFimDePagina) {
    {
        // No lines: no header, one end-of-page code.
        AmbienteImpressao amb;
        Direta d(amb);
        ASSERT_TRUE(d.p.BeginDoc());
        d.p.NewPage();
        d.p.EndDoc();
        EXPECT_EQ(d.saida(), QByteArray("\x0C"));
    }
    {
        // A full page breaks at the line end of its last line and prints the
        // next header at once; Bematech ends pages with its own code.
        AmbienteImpressao amb;
        Direta d(amb);
        d.p.PrinterName = TPrinterName::pfBematech;
        // Three header lines plus "a" and "b" fill the page, so the break happens inside the
        // second PrintText. Page 2 then has its three header lines out already, which puts
        // LineNumber at 4.
        d.p.QtLines = 5;
        d.p.PageWidth = 30;
        d.p.HeaderData.PrintDateTime = false;
        ASSERT_TRUE(d.p.BeginDoc());
        d.p.PrintText({}, QStringLiteral("a"), 0, true);
        d.p.PrintText({}, QStringLiteral("b"), 0, true);
        EXPECT_EQ(d.p.PageNumber, 2);
        EXPECT_EQ(d.p.LineNumber, 4);
        // Ends page 2, which holds nothing but its header. No header for page 3 follows, since
        // that would need text or a full page.
        d.p.NewPage();
        d.p.EndDoc();
        const QByteArray cabecalho1 = QByteArray(18, ' ') + "P\xA0gina: 0001\r\n" + QByteArray(30, ' ') + "\r\n" + QByteArray(30, '-') + "\r\n";
        // Both headers differ in the page number alone, so the second is derived from the first.
        QByteArray cabecalho2 = cabecalho1;
        cabecalho2.replace("0001", "0002");
        EXPECT_EQ(d.saida(), cabecalho1 + "a\r\nb\r\n\x1Bi" + cabecalho2 + "\x1Bi");
    }
}

TEST(PrintFast, SoAsPaginasEscolhidasSaem) {
    AmbienteImpressao amb;
    Direta d(amb);
    const QString salvo = amb.caminho(QStringLiteral("relatorio.txt"));
    d.p.SetPageFileName(salvo);
    d.p.SetAllPages(false);
    // Pages outside the selection are still counted, and PageNumber runs from 1 to 5, but they
    // send neither text nor end-of-page code to the port and add no entry to the page file.
    d.p.SetPageSelection(QStringLiteral("2;5"));
    d.p.PageHeader = false;
    d.p.OnBeforeNewPage = [](TPrintFast&, int&) {};  // lines then count from 1
    ASSERT_TRUE(d.p.BeginDoc());
    for (int pagina = 1; pagina <= 5; ++pagina) {
        EXPECT_EQ(d.p.PageNumber, pagina);
        for (int linha = 1; linha <= 3; ++linha) d.p.PrintText({}, QStringLiteral("Pág %1 lin %2").arg(pagina).arg(linha), 0, true);
        d.p.NewPage();
    }
    d.p.EndDoc();
    EXPECT_EQ(d.saida(), QByteArray("P\xA0g 2 lin 1\r\nP\xA0g 2 lin 2\r\nP\xA0g 2 lin 3\r\n\x0C"
                                    "P\xA0g 5 lin 1\r\nP\xA0g 5 lin 2\r\nP\xA0g 5 lin 3\r\n\x0C"));
    // The same text has two encodings: á is \xA0 at the port, in code page 850, and \xE1 in the
    // page file, in Windows-1252.
    EXPECT_EQ(AmbienteImpressao::le(salvo),
              QByteArray("[Pag2 INICIO]\r\n[Pag2,Lin1]=P\xE1g 2 lin 1\r\n[Pag2,Lin2]=P\xE1g 2 lin 2\r\n[Pag2,Lin3]=P\xE1g 2 lin 3\r\n[Pag2 FIM]\r\n"
                         "[Pag5 INICIO]\r\n[Pag5,Lin1]=P\xE1g 5 lin 1\r\n[Pag5,Lin2]=P\xE1g 5 lin 2\r\n[Pag5,Lin3]=P\xE1g 5 lin 3\r\n[Pag5 FIM]\r\n"));

    TFilePage l;
    l.SetFileName(salvo);
    ASSERT_TRUE(l.OpenForRead());
    // LastPage gives the highest page number in the file and not how many pages it has: here 5,
    // with two pages stored. Page 3 lies inside that range and still cannot be read.
    EXPECT_EQ(l.LastPage(), 5);
    QString texto;
    EXPECT_FALSE(l.ReadPage(3, texto));
    EXPECT_TRUE(l.ReadPage(5, texto));
    EXPECT_EQ(texto, QStringLiteral("Pág 5 lin 1\r\nPág 5 lin 2\r\nPág 5 lin 3\r\n"));
    // The saved file stays; nothing else is left.
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.dir.path()),
              (QStringList{QStringLiteral("Pelvantori.ini"), QStringLiteral("lpt1.prn"), QStringLiteral("relatorio.txt")}));
}

TEST(PrintFast, DepoisDeBeginDocFalhoNadaAcontece) {
    AmbienteImpressao amb;
    Direta d(amb);
    // LPT7 has no entry in the map, so BeginDoc shows one alert and opens nothing.
    d.p.PrinterPort = QStringLiteral("LPT7");
    EXPECT_FALSE(d.p.BeginDoc());
    EXPECT_FALSE(d.p.JobAberto());
    ASSERT_EQ(amb.avisos.avisos.size(), 1u);
    EXPECT_TRUE(amb.avisos.avisos[0].alerta);
    EXPECT_EQ(amb.avisos.avisos[0].texto, AmbienteImpressao::semDestino(QStringLiteral("LPT7")));
    // After the failure each call has to return before doing any work. The column "inválida" is no
    // number and would throw if a header were built, so the second PrintText shows that none is.
    EXPECT_NO_THROW({
        d.p.SendControl(d.p.PrinterCode(TCodigoImpressora::NegritoLiga));
        d.p.PrintText({}, QStringLiteral("x"), 0, true);
        d.p.HeaderData.ColHeader1 = QStringLiteral("coluna,inválida");
        d.p.PrintText({}, QStringLiteral("y"), 0, true);
        d.p.NewPage();
        d.p.Reprint();
        d.p.ReprintPages();
        d.p.EndDoc();
    });
    // Still the one alert from BeginDoc: a caller that ignores its result does not get a message
    // per line.
    EXPECT_EQ(amb.avisos.avisos.size(), 1u);
    EXPECT_FALSE(QFile::exists(d.porta));
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());

    // A port file that cannot be opened fails the same way.
    amb.mapa({{QStringLiteral("LPT1"), amb.caminho(QStringLiteral("nao/existe/lpt1.prn"))}});
    // The same engine can try again after a failed BeginDoc; this time the port is mapped, but the
    // folder of its file does not exist.
    d.p.PrinterPort = QStringLiteral("LPT1");
    EXPECT_FALSE(d.p.BeginDoc());
    EXPECT_EQ(amb.avisos.textos().last(), QStringLiteral("Impressora sendo utilizada ou não pronta."));
    EXPECT_NO_THROW(d.p.PrintText({}, QStringLiteral("x"), 0, true));
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());
}

TEST(PrintFast, ImpressoraTermicaCopiaParaAPorta) {
    AmbienteImpressao amb;
    Direta d(amb);
    // Sends the job through a spool file that EndDoc copies to the port, so the port file does not
    // exist until then.
    d.p.PrinterTermic = true;
    d.p.PageHeader = false;
    ASSERT_TRUE(d.p.BeginDoc());
    d.p.SendControl(d.p.PrinterCode(TCodigoImpressora::ExpandidoLiga));
    d.p.PrintText({}, QStringLiteral("Cupom nº 1"), 0, true);
    EXPECT_FALSE(QFile::exists(d.porta));  // spooled until the end
    EXPECT_TRUE(QFile::exists(d.p.SpoolFileName()));
    // The name comes from the clock, 15/12 at 14:30:45: day, month, hour and minute form the base
    // name and the seconds the extension.
    EXPECT_EQ(d.p.SpoolFileName(), amb.pastaDados() + QStringLiteral("/Tavrenis/Tmp/15121430.45"));
    d.p.NewPage();
    d.p.EndDoc();
    // The code sent by SendControl stays in front of the text, in the order of the calls. The
    // literal is split after \x01 because the C of "Cupom" is a hex digit.
    EXPECT_EQ(d.saida(), QByteArray("\x1BW\x01" "Cupom n\xA7 1\r\n\x0C"));
    ASSERT_EQ(amb.avisos.avisos.size(), 1u);
    // A finished copy is reported too, but as information and not as an alert.
    EXPECT_FALSE(amb.avisos.avisos[0].alerta);
    EXPECT_EQ(amb.avisos.avisos[0].texto, QStringLiteral("Printed Termic"));
    EXPECT_EQ(amb.avisos.avisos[0].titulo, QStringLiteral("Information"));
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());
}

TEST(PrintFast, FilaDeImpressaoRecebeOJobPeloLp) {
    AmbienteImpressao amb;
    // Puts an lp into the folder bin that records its arguments and keeps a copy of the file it
    // receives.
    amb.instalaLp();
    // The queue name goes to lp as one argument, shell characters and all.
    amb.mapa({{QStringLiteral("COM1"), QStringLiteral("cups:Epson;touch marca")}, {QStringLiteral("*PADRAO*"), QStringLiteral("cups:")}});
    TPrintFast p;
    AmbienteImpressao::relogioFixo(p);
    p.SetPageFileName(QString());
    // Port names are matched without regard to case or surrounding blanks, so this finds the COM1
    // entry.
    p.PrinterPort = QStringLiteral("com1 ");
    p.PageHeader = false;
    ASSERT_TRUE(p.BeginDoc());
    // Read while the job is open, to be compared with lp's last argument after EndDoc has removed
    // the file itself.
    const QString spool = p.SpoolFileName();
    p.PrintText({}, QStringLiteral("Olá"), 2, true);
    p.NewPage();
    p.EndDoc();
    EXPECT_EQ(amb.argumentosLp(), (QStringList{QStringLiteral("-d"), QStringLiteral("Epson;touch marca"), QStringLiteral("-o"),
                                               QStringLiteral("raw"), spool}));
    // The spool file is gone by now, so lp's copy is what shows the bytes it was given: two blanks
    // for column 2, then á in code page 850.
    EXPECT_EQ(AmbienteImpressao::le(amb.caminho(QStringLiteral("bin/lp_copia.bin"))), QByteArray("  Ol\xA0\r\n\x0C"));
    EXPECT_TRUE(amb.avisos.avisos.empty()) << amb.avisos.textos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());
    // Had the queue name passed through a shell, touch would have left a file "marca" in one of
    // these two folders.
    EXPECT_FALSE(QFile::exists(amb.caminho(QStringLiteral("marca"))));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("marca"))));

    // The empty port is the default printer: lp without a queue.
    QFile::remove(amb.caminho(QStringLiteral("bin/lp_argumentos.txt")));
    p.PrinterPort.clear();
    ASSERT_TRUE(p.BeginDoc());
    const QString spool2 = p.SpoolFileName();
    p.PrintText({}, QStringLiteral("x"), 0, true);
    p.EndDoc();
    EXPECT_EQ(amb.argumentosLp(), (QStringList{QStringLiteral("-o"), QStringLiteral("raw"), spool2}));
}

// Without a port map the default printer prints to CUPS's default
// destination when there is one; otherwise the message says how to write
// the map. Any other port name still needs its entry.
TEST(PrintFast, ImpressoraPadraoSemMapaVaiParaOPadraoDoCups) {
    struct Caso {
        const char* nome;
        const char* padraoCups;  // nullptr: no lpstat at all
        QString porta;
        bool comMapa;            // a map without the port
        bool imprime;  // else the message of a port without destination
    };
    // CUPS's default stands in for an empty port whether or not a map exists, as the first two
    // cases show. The last case has the same default but names LPT2, which is not mapped and
    // therefore fails.
    const Caso casos[] = {
        {"padrão do CUPS, sem mapa", "Escritorio", QString(), false, true},
        {"padrão do CUPS, mapa sem a porta", "Escritorio", QString(), true, true},
        {"CUPS sem padrão", "", QString(), false, false},
        {"sem CUPS", nullptr, QString(), false, false},
        {"outra porta não mapeada", "Escritorio", QStringLiteral("LPT2"), true, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteImpressao amb;
        amb.instalaLp();
        if (c.padraoCups) amb.instalaLpstat(QString::fromLatin1(c.padraoCups));
        else qputenv("PATH", amb.caminho(QStringLiteral("bin")).toLocal8Bit());  // lp only
        if (c.comMapa) amb.mapa({{QStringLiteral("LPT1"), amb.caminho(QStringLiteral("lpt1.prn"))}});
        TPrintFast p;
        AmbienteImpressao::relogioFixo(p);
        p.SetPageFileName(QString());
        p.PageHeader = false;
        p.PrinterPort = c.porta;
        EXPECT_EQ(p.BeginDoc(), c.imprime);
        const QString spool = p.SpoolFileName();
        // Called in the failing cases too, where it must do nothing and add no second message.
        p.PrintText({}, QStringLiteral("Olá"), 0, true);
        p.EndDoc();
        if (c.imprime) {
            EXPECT_TRUE(amb.avisos.avisos.empty()) << amb.avisos.textos().join(QLatin1Char('|')).toStdString();
            // There is no -d option, which leaves the choice of the queue to CUPS.
            EXPECT_EQ(amb.argumentosLp(), (QStringList{QStringLiteral("-o"), QStringLiteral("raw"), spool}));
        } else {
            EXPECT_EQ(amb.avisos.textos(), QStringList{AmbienteImpressao::semDestino(c.porta)});
            EXPECT_TRUE(amb.argumentosLp().isEmpty());
        }
    }
}

TEST(PrintFast, MensagemDePortaSemDestinoEnsinaOMapa) {
    AmbienteImpressao amb;
    // The message breaks its lines with a bare \r. An empty port is explained through the key
    // *PADRAO*, any other through its own name with the blanks around it removed.
    EXPECT_EQ(ComoConfigurarPorta(QString()),
              QStringLiteral("Não há impressora padrão do sistema (CUPS) neste computador.\r"
                             "Informe-a na seção [PortasImpressao] do arquivo \"") +
                  amb.caminho(QStringLiteral("Pelvantori.ini")) +
                  QStringLiteral("\", por exemplo:\r*PADRAO*=cups:NomeDaFila\rou, para um dispositivo, *PADRAO*=/dev/usb/lp0"));
    EXPECT_TRUE(ComoConfigurarPorta(QStringLiteral(" COM2 "))
                    .startsWith(QStringLiteral("A porta \"COM2\" não está configurada neste computador.\r")));
    EXPECT_TRUE(ComoConfigurarPorta(QStringLiteral("COM2")).endsWith(QStringLiteral("COM2=/dev/usb/lp0")));
}

TEST(PrintFast, NomeDePortaNaoViraCaminhoNemComando) {
    AmbienteImpressao amb;
    amb.instalaLp();
    const QString alvo = amb.caminho(QStringLiteral("saida.prn"));
    // The map has LPT1 and COM1, so names that merely begin with one of them show that the whole
    // name must match.
    amb.mapa({{QStringLiteral("LPT1"), amb.caminho(QStringLiteral("lpt1.prn"))}, {QStringLiteral("COM1"), QStringLiteral("cups:fila")}});
    const QString marca = amb.caminho(QStringLiteral("marca"));
    // Names with shell syntax, absolute and relative paths, a trailing colon and a network path:
    // each is looked up as a plain name, and none has an entry. The second map entry leads to lp,
    // so a partial match on COM1 would leave lp's argument file behind.
    const QStringList portas = {
        QStringLiteral("LPT1; touch ") + marca,
        QStringLiteral("$(touch ") + marca + QLatin1Char(')'),
        QStringLiteral("`touch ") + marca + QLatin1Char('`'),
        QStringLiteral("COM1 | touch ") + marca,
        alvo,
        QStringLiteral("../saida.prn"),
        QStringLiteral("LPT1:"),
        QStringLiteral("\\\\servidor\\epson"),
    };
    // The thermal route is tried as well because it reaches the port by another path, through the
    // spool file.
    for (const bool termica : {false, true}) {
        for (const QString& porta : portas) {
            // The environment serves all the rounds, so earlier messages are cleared to leave this
            // round's one.
            amb.avisos.avisos.clear();
            TPrintFast p;
            p.SetPageFileName(QString());
            p.PrinterPort = porta;
            p.PrinterTermic = termica;
            EXPECT_FALSE(p.BeginDoc()) << porta.toStdString();
            EXPECT_EQ(amb.avisos.textos(), QStringList{AmbienteImpressao::semDestino(porta)});
            p.PrintText({}, QStringLiteral("x"), 0, true);
            p.EndDoc();
        }
    }
    EXPECT_FALSE(QFile::exists(marca));
    EXPECT_FALSE(QFile::exists(alvo));
    // "LPT1:" and "LPT1; touch ..." must not be cut down to LPT1, which would have created this
    // file.
    EXPECT_FALSE(QFile::exists(amb.caminho(QStringLiteral("lpt1.prn"))));
    EXPECT_FALSE(QFile::exists(amb.caminho(QStringLiteral("bin/lp_argumentos.txt"))));
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());

    // Without a map every port fails, the default printer included.
    QFile::remove(amb.caminho(QStringLiteral("Pelvantori.ini")));
    TPrintFast p;
    EXPECT_FALSE(p.BeginDoc());
}

namespace {

// A preview that, when shown, prints the spool file from the window through
// an engine of its own, as the preview's print button does.
class PreviewQueImprime : public TPreviewSemJanela {
public:
    // Keeps a reference to the test's list, which therefore has to outlive this form.
    PreviewQueImprime(TPrintFast& dono, QStringList& nomes) : TPreviewSemJanela(dono), m_nomes(nomes) {}
    void MostraModal() override {
        TPrintFast interno;
        AmbienteImpressao::relogioFixo(interno);
        interno.SetPageFileName(QString());
        interno.PrinterPort = Porta;
        interno.PageHeader = false;
        ASSERT_TRUE(interno.BeginDoc());
        // Records the outer job's spool name and then the inner one's, so the test can see that
        // they differ.
        m_nomes << Configuracao.SpoolPath << interno.SpoolFileName();
        QFile spool(Configuracao.SpoolPath);
        // The outer job's spool file must still exist while the form is shown, so the outer EndDoc
        // may delete it only afterwards.
        ASSERT_TRUE(spool.open(QIODevice::ReadOnly));
        interno.SendControl(spool.readAll());  // already converted: sent as it is
        // Ends the inner job while the outer one is still inside its EndDoc; it may remove its own
        // files but not the outer job's. No NewPage comes before it, so it adds no form feed to
        // the one in the copied bytes.
        interno.EndDoc();
    }

private:
    QStringList& m_nomes;
};

}  // namespace

TEST(PrintFast, JobDaVisualizacaoNaoApagaNadaDoOutro) {
    AmbienteImpressao amb;
    const QString porta = amb.caminho(QStringLiteral("lpt1.prn"));
    amb.mapa({{QStringLiteral("LPT1"), porta}});
    QStringList nomes;
    // DefineFabricaPreview returns the factory it replaces, kept here so that it can be put back.
    const TFabricaPreview anterior = DefineFabricaPreview([&nomes](TPrintFast& dono) {
        return std::make_unique<PreviewQueImprime>(dono, nomes);
    });

    TPrintFast p;
    AmbienteImpressao::relogioFixo(p);
    p.SetPageFileName(QString());
    p.PrinterPort = QStringLiteral("LPT1");
    p.Preview = true;
    p.PageHeader = false;
    ASSERT_TRUE(p.BeginDoc());
    // BeginDoc has created the form by now, so the earlier factory can return at once and the
    // second job below does not get the printing preview.
    DefineFabricaPreview(anterior);
    EXPECT_TRUE(dynamic_cast<PreviewQueImprime*>(p.PreviewForm()));
    // A second job in the same second gets spool and page files of its own.
    TPrintFast outro;
    // Both engines have the same time, so the second finds the names taken and adds "-1" to the
    // base name. Each job holds two files, the spool with the seconds as extension and the page
    // file ending in .txt.
    AmbienteImpressao::relogioFixo(outro);
    outro.SetPageFileName(QString());
    outro.Preview = true;
    ASSERT_TRUE(outro.BeginDoc());
    EXPECT_NE(outro.SpoolFileName(), p.SpoolFileName());
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()),
              (QStringList{QStringLiteral("Tavrenis/Tmp/15121430-1.45"), QStringLiteral("Tavrenis/Tmp/15121430-1.txt"),
                           QStringLiteral("Tavrenis/Tmp/15121430.45"), QStringLiteral("Tavrenis/Tmp/15121430.txt")}));

    p.PrintText({}, QStringLiteral("Relatório"), 0, true);
    p.NewPage();
    // Shows the preview, whose inner job does the printing. The text reaches the port once, so the
    // outer job in preview sends nothing there itself.
    p.EndDoc();

    ASSERT_EQ(nomes.size(), 2);
    EXPECT_NE(nomes[0], nomes[1]);
    EXPECT_EQ(AmbienteImpressao::le(porta), QByteArray("Relat\xA2rio\r\n\x0C"));
    // Only the other open job's files remain; it then ends and takes them away.
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()),
              (QStringList{QStringLiteral("Tavrenis/Tmp/15121430-1.45"), QStringLiteral("Tavrenis/Tmp/15121430-1.txt")}));
    outro.EndDoc();
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());
    EXPECT_TRUE(amb.avisos.avisos.empty()) << amb.avisos.textos().join(QLatin1Char('|')).toStdString();
}

TEST(PrintFast, ImpressaoPeloSistemaPrecisaDaImpressoraDePaginas) {
    AmbienteImpressao amb;
    TPrintFast p;
    p.SetPageFileName(QString());
    // Printing through the system needs a page printer defined beforehand; with none, BeginDoc
    // refuses the job before any text is accepted.
    p.Windows.PrintForWindows = true;
    EXPECT_FALSE(p.BeginDoc());
    EXPECT_EQ(amb.avisos.textos(), QStringList{QStringLiteral("Impressora sendo utilizada ou não pronta.")});

    std::vector<TPaginasWindows> impressas;
    // Collects the pages instead of printing them and keeps the earlier page printer, which is put
    // back after EndDoc.
    const TImpressoraPaginas anterior = DefineImpressoraPaginas([&](const TPaginasWindows& pg) { impressas.push_back(pg); });
    p.QtLines = 4;
    p.PageWidth = 30;
    p.Paisagem = true;
    p.TamFonteWin = 9;
    p.PageHeader = false;
    ASSERT_TRUE(p.BeginDoc());
    p.SendControl(p.PrinterCode(TCodigoImpressora::NegritoLiga));  // no codes for the system's printer
    p.PrintText(p.PrinterCode(TCodigoImpressora::NegritoLiga), QStringLiteral("Ação"), 0, true);
    p.NewPage();
    p.EndDoc();
    DefineImpressoraPaginas(anterior);
    ASSERT_EQ(impressas.size(), 1u);
    EXPECT_EQ(impressas[0].Linhas, (QStringList{QStringLiteral("Ação"), QStringLiteral(" "), QStringLiteral(" "),
                                                QStringLiteral(" "), QStringLiteral(" ")}));
    EXPECT_TRUE(impressas[0].Paisagem);
    EXPECT_EQ(impressas[0].LinhasPorPagina, 4);
    EXPECT_EQ(impressas[0].LarguraPagina, 30);
    EXPECT_EQ(impressas[0].TamanhoFonte, 9);
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.pastaDados()), QStringList());
}

// The system's printer missing: the page printer's reason reaches the
// report, and a report the user asked to save says that it is saved.
TEST(PrintFast, SemImpressoraDoSistemaDizQueGravouOArquivo) {
    AmbienteImpressao amb;
    const TImpressoraPaginas anterior = DefineImpressoraPaginas(
        [](const TPaginasWindows&) { throw Erro(QStringLiteral("Nenhuma impressora está configurada neste computador.")); });
    const QString salvo = amb.caminho(QStringLiteral("salvo.txt"));
    // The first round uses a temporary page file, the second one chosen by the user; the message
    // mentions a file just in the second.
    for (const QString& arquivo : {QString(), salvo}) {
        SCOPED_TRACE(arquivo.toStdString());
        TPrintFast p;
        p.SetPageFileName(arquivo);
        p.Windows.PrintForWindows = true;
        p.PageHeader = false;
        // Succeeds because a page printer is defined; the failure comes when EndDoc calls it.
        ASSERT_TRUE(p.BeginDoc());
        p.PrintText({}, QStringLiteral("linha"), 0, true);
        p.NewPage();
        QString mensagem;
        try {
            p.EndDoc();
        } catch (const std::exception& e) {
            mensagem = mensagemDe(e);
        }
        if (arquivo.isEmpty()) {
            EXPECT_EQ(mensagem, QStringLiteral("Nenhuma impressora está configurada neste computador."));
        } else {
            // The original reason stays first and the note on the file follows after \r, with the
            // path in the separators of the system.
            EXPECT_EQ(mensagem, QStringLiteral("Nenhuma impressora está configurada neste computador.\r"
                                               "O relatório foi gravado no arquivo \"%1\".")
                                    .arg(QDir::toNativeSeparators(salvo)));
            // The failed printing does not take the saved report away, otherwise the message would
            // name a file that is gone.
            EXPECT_TRUE(QFile::exists(salvo));
        }
    }
    DefineImpressoraPaginas(anterior);
}

TEST(PrintFast, ErroNoMeioDoRelatorioNaoDeixaArquivos) {
    AmbienteImpressao amb;
    const QString salvo = amb.caminho(QStringLiteral("salvo.txt"));
    {
        // The inner block destroys the engine without an EndDoc, as when an exception leaves a
        // report halfway, so cleaning up falls to the destructor.
        TPrintFast p;
        p.SetPageFileName(salvo);
        p.Preview = true;
        // No port map exists in this test: a job in preview opens without a destination.
        ASSERT_TRUE(p.BeginDoc());
        p.PrintText({}, QStringLiteral("linha"), 0, true);
        // The first line is already written when the arrow fails to convert, so the files on disk
        // hold a partial report at this point.
        EXPECT_THROW(p.PrintText({}, QStringLiteral("seta →"), 0, true), platform::ErroCodificacao);
    }
    // A half-written saved report is not left looking complete.
    EXPECT_EQ(AmbienteImpressao::arquivos(amb.dir.path()), QStringList());
}
