/*
 * Checks how a print job gets its settings before the first line is printed, and how rows of
 * RELATORP are saved and read back. A test builds a fresh Ambiente, puts rows or dialog values in
 * place, passes a TPrintFast to ConfiguraImpressao and then looks at the job's fields or at the
 * bytes that reached the port. The module, the company and the dialog's values are program-wide
 * globals, so the fixture sets them on entry and clears them on exit. The last two tests leave the
 * job aside and work on the table's functions, transactions included.
 */
#include "print/configuraimpressao.h"

#include "ambienteimpressao.h"
#include "base/erro.h"
#include "base/globais.h"
#include "data/conexao.h"
#include "data/funcoesbd.h"
#include "print/printfast.h"
#include "print/relatorp.h"
#include "support/bancoteste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// GoogleTest prints a value in a failure message through a PrintTo found by argument-dependent
// lookup. QString belongs to the global namespace, so this overload has to stay there: inside the
// unnamed namespace below, the lookup would miss it.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A database, the print folder and port map, the module "STG" and the print
// dialog's values as a fresh program has them.
struct Ambiente {
    // The members are built before this body runs, so the database and the temporary folders
    // already exist when the globals are set. Clearing the dialog's values here as well keeps a
    // test independent of what ran before it.
    Ambiente() {
        CodigoSistemaAtual.set(QStringLiteral("STG"));
        CodEmpresaLogada.set(QStringLiteral("001"));
        limpaValores();
    }
    // Runs before the members are destroyed: the globals are back to empty while the database and
    // the folders still exist.
    ~Ambiente() {
        limpaValores();
        CodigoSistemaAtual.limpa();
        CodEmpresaLogada.limpa();
    }
    // All pages is the resting state, hence true here while the other flags go to false.
    // PreviewPrintForWindows is on the list because ConfiguraImpressao itself writes it, so one
    // job's answer would otherwise reach the next test.
    static void limpaValores() {
        VetorImpressao.set(TVetorImpressao{});
        PaginasImpressao.limpa();
        TodasPaginas.set(true);
        ArquivoImpressao.limpa();
        ImprimeArquivo.set(false);
        PreviewPrintForWindows.set(false);
    }
    // A RELATORP row of "SINTEGRA" (opcao) for a local configuration.
    void relatorP(const QString& configLocal, int tamanho, int cabecalho, int rodape, const QString& extras = {},
                  const QString& valoresExtras = {}, const QString& opcao = QStringLiteral("SINTEGRA")) {
        // The extra columns and their values are pasted right behind the fixed ones, so both
        // strings must begin with a comma and match in number: ", PORTA" goes with ", 'LPT1'". The
        // three texts are replaced in a single step, %1 to %3; each later arg() then fills the
        // lowest marker still left, so the order of the calls decides which column gets which
        // number.
        banco.executa(QStringLiteral("INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, "
                                     "TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE%1) VALUES ('STG', '%2', '0', '%3', "
                                     "%4, %5, %6%7)")
                          .arg(extras, opcao, configLocal)
                          .arg(tamanho)
                          .arg(cabecalho)
                          .arg(rodape)
                          .arg(valoresExtras));
    }
    // The port's destination is a plain file in the temporary folder, so a test can read back the
    // exact bytes a job sent.
    QString porta() const { return amb.caminho(QStringLiteral("lpt1.prn")); }
    void mapaLpt1() { amb.mapa({{QStringLiteral("LPT1"), porta()}}); }

    // Members are built in this order and destroyed in reverse: the print folder and the message
    // recorder go first, the database last.
    BancoTeste banco;
    AmbienteImpressao amb;
    // Rows saved under this name belong to this computer; those under ConfigLocalPadrao are
    // shared.
    const QString computador = getNomeComputador();
};

}  // namespace

TEST(ConfiguraImpressao, LinhasPorPaginaDaConfiguracao) {
    struct Caso {
        int tamanho, cabecalho, rodape;
        const char* windows;
        int linhas;
        bool impressaoWindows;
    };
    // The lines left for the text are the form less header and footer: 66 - 3 - 3 = 60. A form of
    // 72 with neither would give 72, but is held to 64 unless the row asks for Windows printing.
    const Caso casos[] = {
        {66, 3, 3, "F", 60, false},
        {72, 0, 0, "F", 64, false},   // the limit of a character printer
        {72, 0, 0, "V", 72, true},    // through the system's printer
        {72, 0, 0, "S", 72, true},    // older rows say "S"
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tamanho);
        Ambiente a;
        a.relatorP(ConfigLocalPadrao, c.tamanho, c.cabecalho, c.rodape, QStringLiteral(", ESTILOWINDOWS"),
                   QStringLiteral(", '%1'").arg(QLatin1String(c.windows)));
        TPrintFast p;
        // No port is mapped in this test; a job for the preview must be configured all the same.
        p.Preview = true;
        ASSERT_TRUE(ConfiguraImpressao(p, QStringLiteral("SINTEGRA"), a.banco.db()));
        EXPECT_EQ(p.QtLines, c.linhas);
        EXPECT_EQ(p.LinesHeader, c.cabecalho);
        EXPECT_EQ(p.LinesFooter, c.rodape);
        EXPECT_EQ(p.Windows.PrintForWindows, c.impressaoWindows);
        // The answer goes to two places, the job and the global, and they must agree.
        EXPECT_EQ(PreviewPrintForWindows.get(), c.impressaoWindows);
        EXPECT_EQ(p.Formulario.TamanhoForm, c.tamanho);
    }
}

// The row's columns map to the tail of the byte string: pCompr20 gives 1E35, NEGRITO 'V' gives
// 1B45 and XL_P 'V' gives 1B30, while EXPANDIDO 'F' adds nothing after the common reset.
TEST(ConfiguraImpressao, CodigosDosModosLogoDepoisDeAbrirOJob) {
    Ambiente a;
    a.mapaLpt1();
    a.relatorP(a.computador, 60, 0, 0,
               QStringLiteral(", PORTA, IMPRESSORA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P"),
               QStringLiteral(", 'LPT1', 'pfPadraoIBM', 'pCompr20', 'V', 'F', 'V'"));
    TPrintFast p;
    ASSERT_TRUE(ConfiguraImpressao(p, QStringLiteral("SINTEGRA"), a.banco.db()));
    EXPECT_EQ(p.PrinterName, TPrinterName::pfPadraoIBM);
    EXPECT_EQ(p.PrinterPort, QStringLiteral("LPT1"));
    // Nothing was printed, so the file holds just the codes sent when the job opened.
    p.EndDoc();
    // All modes off (17.5 and 20 cpi, elite, bold, expanded, 8 lpi), then
    // 20 cpi, bold and 8 lpi on.
    EXPECT_EQ(AmbienteImpressao::le(a.porta()).toHex().toUpper(),
              QByteArray("12" "1E30" "1E30" "1B46" "1B5700" "1B32" "1E35" "1B45" "1B30"));

    // The defaults of RLPADRAO send theirs the same way.
    Ambiente b;
    // The constructor of b has pointed the program folder at its own temporary folder. From here
    // LPT1 leads to b's file, although a is still alive.
    b.mapaLpt1();
    b.banco.executa(QStringLiteral(
        "INSERT INTO RLPADRAO (SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, IMPRESSORA, "
        "COMPRESSAO, NEGRITO, EXPANDIDO, XL_P) VALUES ('STG', 'SINTEGRA', 66, 2, 2, 'LPT1', 'pfPadraoIBM', "
        "'pElite12', 'F', 'V', 'F')"));
    TPrintFast q;
    ASSERT_TRUE(ConfiguraImpressao(q, QStringLiteral("SINTEGRA"), b.banco.db()));
    // 66 - 2 - 2 = 62. Below, the same reset comes first, then 1E32 for pElite12 and 1B5701 for
    // EXPANDIDO 'V'; bold and 8 lpi are 'F' and add nothing.
    EXPECT_EQ(q.QtLines, 62);
    q.EndDoc();
    EXPECT_EQ(AmbienteImpressao::le(b.porta()).toHex().toUpper(),
              QByteArray("12" "1E30" "1E30" "1B46" "1B5700" "1B32" "1E32" "1B5701"));
}

TEST(ConfiguraImpressao, ComputadorAntesDoPadraoAntesDoRlPadrao) {
    struct Caso {
        const char* nome;
        bool computador, padrao, rlPadrao, rlOutro;
        int linhas;
        bool local;  // the key is the computer's
    };
    // Each source has a form length of its own and no header or footer, so the number of lines
    // tells which row was used. A default kept for another report (20) still comes before the
    // built-in 60.
    const Caso casos[] = {
        {"os três", true, true, true, false, 50, true},
        {"padrão e RLPADRAO", false, true, true, false, 40, false},
        {"só RLPADRAO", false, false, true, false, 30, false},
        {"RLPADRAO de outro relatório", false, false, false, true, 20, false},
        {"nada", false, false, false, false, 60, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Ambiente a;
        if (c.computador) a.relatorP(a.computador, 50, 0, 0);
        if (c.padrao) a.relatorP(ConfigLocalPadrao, 40, 0, 0);
        if (c.rlPadrao)
            a.banco.executa(QStringLiteral("INSERT INTO RLPADRAO (SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASCABECALHO, "
                                           "LINHASRODAPE) VALUES ('STG', 'SINTEGRA', 30, 0, 0)"));
        if (c.rlOutro)
            a.banco.executa(QStringLiteral("INSERT INTO RLPADRAO (SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASCABECALHO, "
                                           "LINHASRODAPE) VALUES ('STG', 'CADUSUAR', 20, 0, 0)"));
        TPrintFast p;
        p.Preview = true;
        ASSERT_TRUE(ConfiguraImpressao(p, QStringLiteral("SINTEGRA"), a.banco.db()));
        EXPECT_EQ(p.QtLines, c.linhas);
        EXPECT_EQ(p.Sistema, QStringLiteral("STG"));
        EXPECT_EQ(p.OpcaoMenu, QStringLiteral("SINTEGRA"));
        // The key stays the shared one even when no RELATORP row was found, as in the last three
        // cases.
        EXPECT_EQ(p.ConfigLocal, c.local ? a.computador : ConfigLocalPadrao);
    }
}

// With the setting at 'S' the company code set by the fixture, 001, goes in front of the option.
// Both rows exist in both rounds, so 30 or 20 lines show which key was looked up.
TEST(ConfiguraImpressao, OpcaoComAFilialNaFrente) {
    for (const char* porFilial : {"S", "N"}) {
        SCOPED_TRACE(porFilial);
        Ambiente a;
        a.banco.executa(QStringLiteral("INSERT INTO PARACAD (CONFIGIMPRESSORAPORFILIAL) VALUES ('%1')")
                            .arg(QLatin1String(porFilial)));
        const bool filial = QLatin1String(porFilial) == QLatin1String("S");
        a.relatorP(ConfigLocalPadrao, 30, 0, 0, {}, {}, QStringLiteral("001SINTEGRA"));
        a.relatorP(ConfigLocalPadrao, 20, 0, 0, {}, {}, QStringLiteral("SINTEGRA"));
        EXPECT_EQ(OpcaoMenuPorFilial(a.banco.db(), QStringLiteral("SINTEGRA")),
                  filial ? QStringLiteral("001SINTEGRA") : QStringLiteral("SINTEGRA"));
        TPrintFast p;
        p.Preview = true;
        // The cut to 8 characters comes before the branch is added: SINTEGRAX becomes SINTEGRA and
        // then 001SINTEGRA. Cutting afterwards would leave 001SINTE, which matches no row.
        ASSERT_TRUE(ConfiguraImpressao(p, QStringLiteral("SINTEGRAX"), a.banco.db()));  // 8 characters count
        EXPECT_EQ(p.QtLines, filial ? 30 : 20);
        EXPECT_EQ(p.OpcaoMenu, filial ? QStringLiteral("001SINTEGRA") : QStringLiteral("SINTEGRA"));
    }
}

// Values left by the print dialog win over the stored row for one job. The row has a form of 20,
// the dialog 66 with 3 and 3, so the first job gets 60 lines and the next one 20.
TEST(ConfiguraImpressao, AjusteDeUmaVezSoEDepoisALinhaGravada) {
    Ambiente a;
    a.mapaLpt1();
    a.banco.executa(QStringLiteral("INSERT INTO PARACAD (CONFIGIMPRESSORAPORFILIAL) VALUES ('S')"));
    a.relatorP(a.computador, 20, 0, 0, QStringLiteral(", PORTA"), QStringLiteral(", 'LPT1'"),
               QStringLiteral("001SINTEGRA"));
    // The position in the list gives the meaning, and flags are the words True and False here, not
    // the V and F of the table.
    VetorImpressao.set({QStringLiteral("66"), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("LPT1"),
                        QStringLiteral("pElite12"), QStringLiteral("True"), QStringLiteral("False"),
                        QStringLiteral("False"), QStringLiteral("pfPadraoIBM"), QStringLiteral("False"),
                        QStringLiteral("True")});
    {
        TPrintFast p;
        ASSERT_TRUE(ConfiguraImpressao(p, QStringLiteral("SINTEGRA"), a.banco.db()));
        EXPECT_EQ(p.QtLines, 60);
        EXPECT_EQ(p.PrinterName, TPrinterName::pfPadraoIBM);
        EXPECT_TRUE(p.Paisagem);
        EXPECT_EQ(p.MargemSuperior, 1);
        // The same key as every other path: the option with the branch in front.
        EXPECT_EQ(p.OpcaoMenu, QStringLiteral("001SINTEGRA"));
        EXPECT_EQ(p.ConfigLocal, a.computador);
        p.EndDoc();
        EXPECT_EQ(AmbienteImpressao::le(a.porta()).toHex().toUpper(),
                  QByteArray("12" "1E30" "1E30" "1B46" "1B5700" "1B32" "1E32" "1B45"));
    }
    // The first nine are used once; Windows printing and landscape stay.
    const TVetorImpressao depois = VetorImpressao.get();
    // An emptied form length is what sends the next job back to the stored row.
    for (int i = viTamanhoForm; i <= viImpressora; ++i) EXPECT_TRUE(depois[i].isEmpty()) << i;
    EXPECT_EQ(depois[viWindows], QStringLiteral("False"));
    EXPECT_EQ(depois[viPaisagem], QStringLiteral("True"));

    TPrintFast seguinte;
    seguinte.Preview = true;
    ASSERT_TRUE(ConfiguraImpressao(seguinte, QStringLiteral("SINTEGRA"), a.banco.db()));
    EXPECT_EQ(seguinte.QtLines, 20);
    // Landscape is still True in the list, yet it does not apply to a job configured from the row.
    EXPECT_FALSE(seguinte.Paisagem);

    // A form length that is no number.
    VetorImpressao.set({QStringLiteral("6x")});
    // A bad number must stop the configuration with an Erro instead of falling back to the stored
    // row's 20.
    TPrintFast errado;
    errado.Preview = true;
    EXPECT_THROW(ConfiguraImpressao(errado, QStringLiteral("SINTEGRA"), a.banco.db()), Erro);
}

// LPT7 has no entry in a port map and the job is not a preview, so the printer cannot be opened.
// That is reported by a false result and two messages, first the port's and then the general one,
// not by an exception.
TEST(ConfiguraImpressao, ValoresDoDialogoEImpressoraInacessivel) {
    Ambiente a;
    a.relatorP(ConfigLocalPadrao, 66, 0, 0, QStringLiteral(", PORTA"), QStringLiteral(", 'LPT7'"));
    PaginasImpressao.set(QStringLiteral("2-3"));
    TodasPaginas.set(false);
    ArquivoImpressao.set(a.amb.caminho(QStringLiteral("salvo.txt")));
    TPrintFast p;
    EXPECT_FALSE(ConfiguraImpressao(p, QStringLiteral("SINTEGRA"), a.banco.db()));
    // The dialog's range 2-3 is written out page by page as "2;3;". These values are on the job
    // even though the call returned false.
    EXPECT_EQ(p.PageSelection, QStringLiteral("2;3;"));
    EXPECT_FALSE(p.AllPages);
    EXPECT_EQ(p.PageFileName, a.amb.caminho(QStringLiteral("salvo.txt")));
    EXPECT_FALSE(p.ReprintMode);
    EXPECT_EQ(a.amb.avisos.textos(), (QStringList{AmbienteImpressao::semDestino(QStringLiteral("LPT7")),
                                                   QStringLiteral("Não conseguiu acessar a impressora!")}));
}

TEST(ConfiguraImpressao, PreviewDoDesignerDeRelatorios) {
    Ambiente a;
    EXPECT_FALSE(UsaPreviewFastReport(a.banco.db()));
    a.banco.executa(QStringLiteral("INSERT INTO PARAFAT (USARPREVIEWFASTREPORT) VALUES ('S')"));
    EXPECT_TRUE(UsaPreviewFastReport(a.banco.db()));
    TPrintFast p;
    p.Preview = true;
    ASSERT_TRUE(ConfiguraImpressao(p, QStringLiteral("SINTEGRA"), a.banco.db()));
    EXPECT_TRUE(p.UtilizarFastReport);
    TPrintFast grande;
    grande.Preview = true;
    // The setting in PARAFAT is still 'S'; with these last two arguments the job must nevertheless
    // refuse the report designer's preview.
    ASSERT_TRUE(ConfiguraImpressao(grande, QStringLiteral("SINTEGRA"), a.banco.db(), 20001, QStringLiteral("MARKUPANA")));
    EXPECT_FALSE(grande.UtilizarFastReport);
}

// Follows one option through both kinds of row: saved for this computer, then changed by the
// preview on the shared row, then saved as the default.
TEST(RelatorP, GravacaoLocalEPadrao) {
    Ambiente a;
    QSqlDatabase db = a.banco.db();
    TLinhaRelatorP l;
    l.Chave.Sistema = QStringLiteral("STG");
    l.Chave.OpcaoMenu = QStringLiteral("SINTEGRA");
    l.TamanhoForm = 66;
    l.LinhasCabecalho = 3;
    l.Porta = QStringLiteral("\\\\servidor\\epson");
    l.Negrito = QStringLiteral("V");
    // The key's ConfigLocal was left empty: the last argument picks it, true for this computer and
    // false for the shared row.
    GravaRelatorP(db, l, true);
    TChaveRelatorP chave;
    // The key handed back through the pointer tells which row answered, this computer's or the
    // shared one.
    std::optional<TLinhaRelatorP> lida = AbreLinhaRelatorP(db, QStringLiteral("STG"), QStringLiteral("SINTEGRA"), &chave);
    ASSERT_TRUE(lida);
    EXPECT_EQ(chave.ConfigLocal, a.computador);
    EXPECT_EQ(lida->Porta, QStringLiteral("\\\\servidor\\epson"));
    EXPECT_EQ(lida->Negrito, QStringLiteral("V"));
    // Expandido and NumeroRelatorio were not set above; they must read back as "F" and "0".
    EXPECT_EQ(lida->Expandido, QStringLiteral("F"));
    EXPECT_EQ(lida->NumeroRelatorio, QStringLiteral("0"));

    // The preview's choices on the shared row, then saved as the default:
    // this computer's row goes, the shared row keeps its font.
    SalvaFonteRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), ConfigLocalPadrao}, 120, 9,
                       EstilosFonte(EstiloFonte::fsBold) | EstiloFonte::fsItalic, QStringLiteral("Courier New"),
                       {72, 1, 2, QStringLiteral("LPT2")});
    std::optional<TLinhaRelatorP> padrao =
        LeRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), ConfigLocalPadrao});
    ASSERT_TRUE(padrao);
    EXPECT_EQ(padrao->TamanhoForm, 72);  // a row the preview makes carries the job's form
    EXPECT_EQ(padrao->Porta, QStringLiteral("LPT2"));
    EXPECT_EQ(padrao->EstiloFonte, QStringLiteral("[fsBold,fsItalic]"));
    l.TamanhoForm = 60;
    // Changes the form from 72 to 60 but must leave font size 9 and zoom 120, which l does not
    // carry from the preview.
    GravaRelatorP(db, l, false);
    EXPECT_FALSE(LeRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), a.computador}));
    padrao = LeRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), ConfigLocalPadrao});
    ASSERT_TRUE(padrao);
    EXPECT_EQ(padrao->TamanhoForm, 60);
    EXPECT_EQ(padrao->TamFonteWin, 9);
    EXPECT_EQ(padrao->Zoom, 120);
    // The preview on an existing row keeps its form.
    SalvaFonteRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), ConfigLocalPadrao}, 1, 11, {},
                       QStringLiteral("Courier New"), {99, 9, 9, QStringLiteral("LPT9")});
    padrao = LeRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), ConfigLocalPadrao});
    EXPECT_EQ(padrao->TamanhoForm, 60);
    EXPECT_EQ(padrao->TamFonteWin, 11);
    EXPECT_EQ(padrao->EstiloFonte, QStringLiteral("[]"));
}

// GravaRelatorP opens a transaction when none is running and then has to end it; inside a caller's
// transaction the outcome belongs to the caller.
TEST(RelatorP, ConfirmaOuDesfazSoATransacaoQueAbriu) {
    Ambiente a;
    QSqlDatabase db = a.banco.db();
    TLinhaRelatorP l;
    l.Chave = {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), QString()};
    l.TamanhoForm = 66;

    // A transaction of someone else's: joined, left running.
    IniciaTransacao(db, 1);
    GravaRelatorP(db, l, false);
    EXPECT_TRUE(TConexao::getInstancia().emTransacao(&db));
    // Had the save committed by itself, the row would survive this rollback.
    CancelaTransacao(db, 1);
    EXPECT_FALSE(LeRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), ConfigLocalPadrao}));

    // Its own: committed; a failure rolls it back and is raised.
    GravaRelatorP(db, l, false);
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
    EXPECT_TRUE(LeRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), ConfigLocalPadrao}));
    l.TamanhoForm = 10;
    l.Porta = QString(200, QLatin1Char('x'));  // longer than the column
    EXPECT_THROW(GravaRelatorP(db, l, false), Erro);
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
    // Still 66, not 10: the failed save left nothing of the new values behind.
    EXPECT_EQ(LeRelatorP(db, {QStringLiteral("STG"), QStringLiteral("SINTEGRA"), ConfigLocalPadrao})->TamanhoForm, 66);

    EXPECT_EQ(FontStyleToText({}), QStringLiteral("[]"));
    // The styles come out in a fixed order, bold before strikeout, however they were combined.
    EXPECT_EQ(FontStyleToText(EstilosFonte(EstiloFonte::fsStrikeOut) | EstiloFonte::fsBold),
              QStringLiteral("[fsBold,fsStrikeOut]"));
}
