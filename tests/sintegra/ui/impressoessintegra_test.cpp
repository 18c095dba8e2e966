/*
 * Runs ImprimeDivergencias and ImprimePrecoInventario against a test database and a printer port
 * that is mapped to a file, then checks the bytes printed, the dialog answers used, the progress
 * reported and the prices stored. Each test builds an Ambiente first, because it fills the tables
 * and global values the report code reads, and then a TDMSintegra on its connection. A
 * RespostasImpressao in an inner block scripts the button of the print dialog for the call made
 * inside that block. The outcome is then read back from the port file, the recorded messages, the
 * progress recorder and COMPPROD.
 */
#include "sintegra/ui/impressoessintegra.h"

#include "base/funcoes.h"
#include "base/globais.h"
#include "data/conexao.h"
#include "data/conexoesmenu.h"
#include "print/ambienteimpressao.h"
#include "print/configuraimpressao.h"
#include "print/ui/instalaimpressao.h"
#include "print/ui/respostasimpressao.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/interfacessintegra.h"
#include "support/bancoteste.h"
#include "support/relatorioimpresso.h"
#include "support/gravadormensagens.h"

#include <QCheckBox>
#include <QDate>
#include <QSpinBox>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Stays outside the unnamed namespace because googletest finds it by argument-dependent lookup,
// which searches the global namespace where QString lives. With it, a failed comparison shows
// readable text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

class ProgressoGravado : public IProgressoSintegra {
public:
    void texto(int painel, const QString& t) override {
        // Texts for other panels are dropped, so the exact list comparisons in the tests cover
        // panel 0 alone.
        if (painel == 0) textos << t;
    }
    void gauge(int p, int m) override {
        // Each call overwrites the last one, so a test sees where the gauge stopped, not the steps
        // before.
        posicao = p;
        maximo = m;
    }
    void mostraGauge(bool) override {}
    void processaEventos() override {}
    QStringList textos;
    // The value -1 tells a gauge that was never moved from one set to 0.
    int posicao = -1, maximo = -1;
};

// The branch "01", the print settings of "SINTEGRA" (LPT1, a file of the
// program folder, 66 lines) and the program-wide values of a logged-in program.
struct Ambiente {
    Ambiente() {
        banco.executa(QStringLiteral(
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, ESTADO) VALUES ('01', 'Loja', '01234567000190', 'SP');"
            "INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASCABECALHO, "
            "LINHASRODAPE, PORTA) VALUES ('STG', 'SINTEGRA', '0', '*DEFAULT*', 66, 0, 0, 'LPT1')"));
        impressao.mapa({{QStringLiteral("LPT1"), porta()}});
        TMenuPrinConexoes::setCnVeltrax(banco.db());
        // Has to equal the SISTEMA value of the RELATORP row inserted above, 'STG'.
        CodigoSistemaAtual.set(QStringLiteral("STG"));
        NomeEmpresaRelatorio.set(QStringLiteral("Comércio Ltda"));
        TituloJanelaPrincipal.set(QStringLiteral("Veltrax / Sintegra - 1.0.0"));
        // Starts each test from default print settings, so nothing chosen in an earlier test
        // carries over.
        VetorImpressao.set(TVetorImpressao{});
    }
    // The body runs before the members are destroyed, so the global connection is released while
    // banco still exists.
    ~Ambiente() {
        TMenuPrinConexoes::limpa();
        CodigoSistemaAtual.limpa();
        NomeEmpresaRelatorio.limpa();
        TituloJanelaPrincipal.limpa();
    }
    QString porta() const { return impressao.caminho(QStringLiteral("lpt1.prn")); }
    QByteArray impresso() const { return AmbienteImpressao::le(porta()); }
    // Sends the text as one statement, which keeps the semicolons inside an EXECUTE BLOCK or
    // trigger body intact. A failed ASSERT_TRUE returns from this helper only; the calling test
    // goes on.
    void executa(const QString& sql) {
        QSqlDatabase db = banco.db();
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    }

    // Declared first, so it is built before the constructor body needs it and destroyed after the
    // other members.
    BancoTeste banco;
    AmbienteImpressao impressao;
    GravadorMensagens caixas;
    ProgressoGravado progresso;
};

QString hoje() { return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")); }

// Builds an inventory row whose value is already rounded to cents: 1234.5 at 2.125 gives
// 2623.3125, stored as 2623.31.
TRegistro74 registro74(const QDate& data, const QString& codigo, double quantidade, double preco) {
    TRegistro74 r;
    r.DataInventario = data;
    r.CodProd = codigo;
    r.Quantidade = quantidade;
    r.Preco = preco;
    r.ValorProduto = Arredonda(quantidade * preco, 2);
    r.CodPosse = QStringLiteral("1");
    return r;
}

}  // namespace

TEST(ImpressoesSintegra, DivergenciasNaPortaByteAByte) {
    Ambiente a;
    TDMSintegra dm(a.banco.db(), a.banco.db(), QStringLiteral("01"));
    // A character the printer has no byte for (the message gives its code)
    // is printed as "?".
    const QStringList divergencias = {QStringLiteral("Produto 9 Não Encontrado !!!"),
                                      QStringLiteral("Nota Fiscal 12, Serie 1 sem itens"),
                                      QStringLiteral("Registro 75, produto Ł1: \"😀\" (U+1F600)")};
    {
        RespostasImpressao respostas({QStringLiteral("BtImprimir")});
        ImprimeDivergencias(dm, divergencias, a.progresso);
        EXPECT_EQ(respostas.respondidas, 1);
    }
    EXPECT_EQ(a.progresso.textos, QStringList{QStringLiteral("Foram encontradas divergências...")});
    // One gauge step for each of the three messages, ending at the maximum.
    EXPECT_EQ(a.progresso.maximo, 3);
    EXPECT_EQ(a.progresso.posicao, 3);

    const QString titulo = QStringLiteral("DIVERGÊNCIAS NA GERAÇÃO DO ARQUIVO SINTEGRA");
    // Each pair is a start column and its text. The title is centred on column 60 with integer
    // division: 43 characters give 60 - 21 = 39. The emoji takes two UTF-16 units in a QString but
    // must come out as a single "?", just like the one-unit "Ł".
    const QStringList linhas = {
        LinhaRelatorio({{0, QStringLiteral("dd/mm/aaaa hh:mm:ss")}, {60, QString()}, {108, QStringLiteral("Página:")}, {116, QStringLiteral("0001")}}),
        LinhaRelatorio({{0, QStringLiteral("Comércio Ltda")}, {60, QString()}, {120, QString()}}),
        LinhaRelatorio({{0, QString()}, {60 - static_cast<int>(titulo.size()) / 2, titulo}, {120, QString()}}),
        QString(),
        LinhaRelatorio({{0, QStringLiteral("Veltrax / Sintegra - 1.0.0")}, {46, QStringLiteral("EMISSÃO: ") + hoje()}}),
        QString(120, QLatin1Char('=')),
        QStringLiteral("MENSAGENS"),
        QString(120, QLatin1Char('-')),
        divergencias[0],
        divergencias[1],
        QStringLiteral("Registro 75, produto ?1: \"?\" (U+1F600)"),
        QString(120, QLatin1Char('=')),
    };
    const QByteArray impresso = a.impresso();
    // The first line holds a placeholder for date and time, so plain equality with the printed
    // bytes could not succeed.
    ComparaImpressoComHora(impresso, PaginaEpson9(linhas));
}

TEST(ImpressoesSintegra, SemDivergenciasOuCanceladoNadaSai) {
    Ambiente a;
    TDMSintegra dm(a.banco.db(), a.banco.db(), QStringLiteral("01"));
    {
        RespostasImpressao respostas({QStringLiteral("BtImprimir")});
        // An empty list has to return before both the dialog and the progress text, which is why
        // the scripted answer stays unused.
        ImprimeDivergencias(dm, {}, a.progresso);
        EXPECT_EQ(respostas.respondidas, 0);  // no dialog
    }
    EXPECT_TRUE(a.progresso.textos.isEmpty());
    {
        RespostasImpressao respostas({QStringLiteral("BtCancelar")});
        ImprimeDivergencias(dm, {QStringLiteral("Uma divergência")}, a.progresso);
        EXPECT_EQ(respostas.respondidas, 1);
    }
    // Cancelling leaves "C" as the global print choice, and the port file stays empty.
    EXPECT_EQ(EscolhaImpressao.get(), QStringLiteral("C"));
    EXPECT_TRUE(a.impresso().isEmpty());
}

TEST(ImpressoesSintegra, DivergenciasNaVisualizacao) {
    Ambiente a;
    InstalaImpressaoJanelas();
    // Undoes the installation on every way out of the test, so the window-based printing does not
    // leak into later tests.
    const auto fim = qScopeGuard([] { DesinstalaImpressaoJanelas(); });
    TDMSintegra dm(a.banco.db(), a.banco.db(), QStringLiteral("01"));
    QStringList vistas;
    int zoom = 0;
    bool pdfGravado = false;
    const QString pdf = a.impressao.caminho(QStringLiteral("divergencias.pdf"));
    {
        RespostasImpressao respostas({QStringLiteral("BtVisualizar")});
        // The preview is only used inside this callback, so what the checks need is copied into
        // locals that outlive the call.
        respostas.aoVisualizar = [&](TPFPreview& preview) {
            vistas = preview.Linhas();
            // The pages of the list: zoom and PDF.
            preview.CheckBox1->click();
            preview.AplicaZoomTexto(QStringLiteral("150%"));
            zoom = preview.Zoom->value();
            pdfGravado = preview.ExportaPDF(pdf);
        };
        ImprimeDivergencias(dm, {QStringLiteral("Produto 9 Não Encontrado !!!")}, a.progresso);
        EXPECT_EQ(respostas.visualizacoes, 1);
    }
    EXPECT_EQ(zoom, 150);
    EXPECT_TRUE(pdfGravado);
    EXPECT_TRUE(AmbienteImpressao::le(pdf).startsWith("%PDF-"));
    EXPECT_TRUE(vistas.contains(QStringLiteral("Produto 9 Não Encontrado !!!")));
    EXPECT_EQ(vistas.size(), 64);  // one page of 66 - 0 - 0 lines, limited to 64
    // Previewing and exporting to PDF must send nothing to the port.
    EXPECT_TRUE(a.impresso().isEmpty());
}

TEST(ImpressoesSintegra, PrecosDoInventarioImpressosEGravados) {
    Ambiente a;
    // Product 10 has two grades and product 20 exists in two companies, which shows how far one
    // price update reaches: every grade of the product, but only in company 01.
    a.banco.executa(QStringLiteral(
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '10', '000');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '10', '001');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '20', '000');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('02', '20', '000');"
        // A product coded like the material M20: a material's price is never a product's.
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', 'M20', '000')"));
    TDMSintegra dm(a.banco.db(), a.banco.db(), QStringLiteral("01"));
    dm.Tipo74.Adiciona(registro74(QDate(2024, 1, 31), QStringLiteral("10"), 1234.5, 2.125));
    dm.Tipo74.Adiciona(registro74(QDate(2024, 1, 31), QStringLiteral("20"), 3, 10));
    dm.Tipo74.Adiciona(registro74(QDate(2024, 1, 31), QStringLiteral("M20"), 2, 1.5));
    // Repeats product 10 with a later date and another price, to show which of the two ends up
    // stored.
    dm.Tipo74.Adiciona(registro74(QDate(2024, 2, 29), QStringLiteral("10"), 1, 2.5));
    {
        RespostasImpressao respostas({QStringLiteral("BtImprimir")});
        ImprimePrecoInventario(dm, a.progresso);
        EXPECT_EQ(respostas.respondidas, 1);
    }
    EXPECT_TRUE(a.caixas.registros.empty()) << a.caixas.textos().join('|').toStdString();
    EXPECT_EQ(a.progresso.textos, QStringList{QStringLiteral("Imprimindo/Gravando preços gravados para o invetário...")});
    EXPECT_EQ(a.progresso.maximo, 4);
    EXPECT_EQ(a.progresso.posicao, 4);

    QSqlDatabase db = a.banco.db();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT CODEMPRESA, CODPROD, CODGRADE, PRECOINVETARIOSINTEGRA FROM COMPPROD "
                                      "ORDER BY CODEMPRESA, CODPROD, CODGRADE")));
    QStringList precos;
    // A NULL price is written as "-", so a row that was never updated cannot be mistaken for a
    // price of 0.
    while (q.next())
        precos << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                   q.value(2).toString(),
                                                   q.value(3).isNull() ? QStringLiteral("-") : q.value(3).toString());
    // The last row of a product wins: both dates go in, in the table's order.
    EXPECT_EQ(precos, (QStringList{"01 10 000 2.5", "01 10 001 2.5", "01 20 000 10", "01 M20 000 -", "02 20 000 -"}));

    // Latin-1 maps each byte to one character, so printer bytes above 127 survive and can be
    // compared with the converted expected text.
    const QString impresso = QString::fromLatin1(a.impresso());
    const auto contem = [&](const QString& texto) {
        return impresso.contains(QString::fromLatin1(TPrintFast::ConvertAccents(texto)));
    };
    EXPECT_TRUE(contem(QStringLiteral("INVETÁRIO SINTEGRA.")));
    EXPECT_TRUE(contem(QStringLiteral("DATA DO ESTOQUE: 31/01/2024")));  // the first row's date
    // Here the issue date follows the program title directly, unlike the divergence list, which
    // places it at column 46.
    EXPECT_TRUE(contem(QStringLiteral("Veltrax / Sintegra - 1.0.0EMISSAO: ") + hoje()));
    // The heading text is 60 characters long; the 30 blanks fill it up to the 90 columns of the
    // report.
    EXPECT_TRUE(contem(QStringLiteral("Cod. Produto      Quantidade             Preço         Total") + QString(30, ' ')));
    // Quantity has three decimals, price six and value two, right-aligned to end at columns 28, 46
    // and 60.
    EXPECT_TRUE(contem(QStringLiteral("10                 1.234,500          2,125000      2.623,31\r\n")));
    EXPECT_TRUE(contem(QStringLiteral("M20                    2,000          1,500000          3,00\r\n")));
    // The total from price times quantity, each rounded: 2623,31 + 30 + 3 + 2,50.
    EXPECT_TRUE(contem(QString(28, ' ') + QStringLiteral("  TOTAL GERAL....:      2.658,81\r\n") +
                       QString(90, '=') + QStringLiteral("\r\n\x0C")));
}

TEST(ImpressoesSintegra, RespostaCNaoImprimeMasGravaTodosOsPrecos) {
    Ambiente a;
    a.banco.executa(QStringLiteral(
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '10', '000');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', '20', '000')"));
    TDMSintegra dm(a.banco.db(), a.banco.db(), QStringLiteral("01"));
    dm.Tipo74.Adiciona(registro74(QDate(2024, 1, 31), QStringLiteral("10"), 1, 4));
    dm.Tipo74.Adiciona(registro74(QDate(2024, 1, 31), QStringLiteral("20"), 1, 5));
    {
        RespostasImpressao respostas({QStringLiteral("BtCancelar")});
        ImprimePrecoInventario(dm, a.progresso);
        EXPECT_EQ(respostas.respondidas, 1);
    }
    EXPECT_TRUE(a.impresso().isEmpty());
    QSqlDatabase db = a.banco.db();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT SUM(PRECOINVETARIOSINTEGRA) FROM COMPPROD")));
    ASSERT_TRUE(q.next());
    // 4 + 5 = 9 shows that both prices were stored although the dialog was cancelled.
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 9);
}

// Prices are committed in batches of 500, so a failure at row 700 keeps rows 1 to 500 and undoes
// 501 to 699.
TEST(ImpressoesSintegra, FalhaNaLinha700GuardaOPrimeiroLote) {
    Ambiente a;
    a.executa(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1200) DO BEGIN "
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE) VALUES ('01', LPAD(:I, 6, '0'), '000'); "
        "I = I + 1; END END"));
    a.executa(QStringLiteral("CREATE EXCEPTION E_PRECO_RECUSADO 'Preço recusado.'"));
    // Fires on updates only and refuses a single product, so the failure comes at a known row.
    a.executa(QStringLiteral("CREATE TRIGGER T_PRECO_RECUSADO FOR COMPPROD BEFORE UPDATE AS BEGIN "
                             "IF (NEW.CODPROD = '000700') THEN EXCEPTION E_PRECO_RECUSADO; END"));
    TDMSintegra dm(a.banco.db(), a.banco.db(), QStringLiteral("01"));
    // The codes are padded to six digits like those inserted by the block, and row i carries price
    // i.
    for (int i = 1; i <= 1200; ++i)
        dm.Tipo74.Adiciona(registro74(QDate(2024, 1, 31), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), 1, i));
    {
        // Cancelling skips the printing, which leaves the price update as the only work under
        // test.
        RespostasImpressao respostas({QStringLiteral("BtCancelar")});
        ImprimePrecoInventario(dm, a.progresso);
    }
    // Must be an ASSERT, since the next lines read element 0. Exactly one message also means the
    // run stopped at the first failure.
    ASSERT_EQ(a.caixas.registros.size(), 1u);
    EXPECT_EQ(a.caixas.registros[0].tipo, TipoMensagem::Alerta);
    // Only the fixed beginning is compared; the text after it is left open.
    EXPECT_TRUE(a.caixas.textos()[0].startsWith(QStringLiteral(
        "Problemas ao gravar o preço do inventário. \rProblemas ao Atualizar o Preco Sintegra: ")))
        << a.caixas.textos()[0].toStdString();
    // The gauge had already reached the failing row and did not move past it.
    EXPECT_EQ(a.progresso.posicao, 700);
    EXPECT_EQ(a.progresso.maximo, 1200);

    QSqlDatabase db = a.banco.db();
    // The failed batch must be closed, with no transaction left open on the connection.
    EXPECT_FALSE(TConexao::getInstancia().emTransacao(&db));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MIN(CODPROD), MAX(CODPROD) FROM COMPPROD "
                                      "WHERE PRECOINVETARIOSINTEGRA IS NOT NULL")));
    ASSERT_TRUE(q.next());
    // There is one row per code, so a count of 500 with lowest 000001 and highest 000500 proves
    // that exactly the first batch remains, without gaps.
    EXPECT_EQ(q.value(0).toInt(), 500);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("000001"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("000500"));
}
