#include "print/ui/telaimp.h"

#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "print/configuraimpressao.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A dialog on the screen, its activation done.
void mostra(TTelaImp& tela) {
    tela.show();
    QApplication::processEvents();
}

}  // namespace

TEST(TelaImp, ValidacaoDoNomeDoArquivo) {
    QTemporaryDir dir;
    const QString existente = dir.filePath(QStringLiteral("salvo.txt"));
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QString semPasta = dir.filePath(QStringLiteral("nao/existe/relatorio.txt"));
    struct Caso {
        QString nome;
        const char* modo;
        std::deque<bool> respostas;
        bool valido;
        QString campoDepois;
        QStringList mensagens;
    };
    const QString tipo = QStringLiteral("Os Arquivos devem ser do Tipo Texto (.txt)!");
    const QString invalido = QStringLiteral("Nome de arquivo inválido!\rVerifique se o caminho informado existe.");
    const QString substitui = QStringLiteral("Arquivo já existente. Deseja substituí-lo ?");
    const QString naoExiste = QStringLiteral("Este arquivo não existe no diretório atual!");
    const Caso casos[] = {
        {QStringLiteral("   "), "S", {}, true, QStringLiteral("   "), {}},
        {dir.filePath(QStringLiteral("relatorio.doc")), "S", {}, true, dir.filePath(QStringLiteral("relatorio.txt")), {tipo}},
        {dir.filePath(QStringLiteral("relatorio")), "S", {}, true, dir.filePath(QStringLiteral("relatorio.txt")), {tipo}},
        {dir.filePath(QStringLiteral("RELATORIO.TXT")), "S", {}, true, dir.filePath(QStringLiteral("RELATORIO.TXT")), {}},
        {semPasta, "S", {}, false, semPasta, {invalido}},
        {semPasta, "I", {}, false, semPasta, {invalido}},
        {existente, "S", {true}, true, existente, {substitui}},
        {existente, "S", {false}, true, QString(), {substitui}},
        {dir.filePath(QStringLiteral("novo.txt")), "I", {}, false, dir.filePath(QStringLiteral("novo.txt")), {naoExiste}},
        {existente, "I", {}, true, existente, {}},
    };
    TTelaImp tela;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome.toStdString() + " " + c.modo);
        GravadorMensagens caixas;
        caixas.respostas = c.respostas;
        tela.edSalvarArq->setText(c.nome);
        EXPECT_EQ(tela.FValidaArquivo(tela.edSalvarArq, QString::fromLatin1(c.modo)), c.valido);
        EXPECT_EQ(tela.edSalvarArq->text(), c.campoDepois);
        EXPECT_EQ(caixas.textos(), c.mensagens);
    }
}

TEST(TelaImp, IntervaloDePaginasVerificadoOutraVezAoImprimir) {
    GravadorMensagens caixas;
    TTelaImp tela;
    mostra(tela);
    EXPECT_TRUE(tela.Mostrando());
    EXPECT_TRUE(EscolhaImpressao.get().isEmpty());
    QTest::keyClicks(tela.edPaginas, QStringLiteral("5-3"));
    EXPECT_TRUE(tela.pgPaginas->isChecked());
    // "&Imprimir" by its shortcut: the field never lost the focus.
    tela.BtImprimir->click();
    EXPECT_EQ(caixas.textos(), QStringList{QStringLiteral("Intervalo de páginas inválido!")});
    EXPECT_TRUE(tela.isVisible());
    EXPECT_TRUE(tela.edPaginas->text().isEmpty());
    EXPECT_TRUE(EscolhaImpressao.get().isEmpty());

    QTest::keyClicks(tela.edPaginas, QStringLiteral("1;3;5-12;4"));
    tela.BtImprimir->click();
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(EscolhaImpressao.get(), QStringLiteral("I"));
    EXPECT_EQ(PaginasImpressao.get(), QStringLiteral("1;3;5-12;4"));
    EXPECT_FALSE(TodasPaginas.get());
    EXPECT_FALSE(ImprimeArquivo.get());
    EXPECT_EQ(caixas.registros.size(), 1u);

    // A range typed and then "&Todas": every page.
    mostra(tela);
    EXPECT_TRUE(tela.edPaginas->text().isEmpty());
    EXPECT_TRUE(tela.pgTodas->isChecked());
    QTest::keyClicks(tela.edPaginas, QStringLiteral("2-4"));
    tela.pgTodas->click();
    EXPECT_TRUE(tela.edPaginas->text().isEmpty());
    tela.BtVisualizar->click();
    EXPECT_EQ(EscolhaImpressao.get(), QStringLiteral("V"));
    EXPECT_TRUE(PaginasImpressao.get().isEmpty());
    EXPECT_TRUE(TodasPaginas.get());
}

TEST(TelaImp, FecharPelaJanelaDeixaCEApagaAOpcao) {
    TTelaImp tela;
    EXPECT_EQ(EscolhaImpressao.get(), QStringLiteral("C"));  // at creation
    tela.OpcaoMenu = QStringLiteral("SINTEGRA");
    tela.Paginas = QStringLiteral("2");
    mostra(tela);
    EXPECT_EQ(tela.edPaginas->text(), QStringLiteral("2"));
    EXPECT_TRUE(EscolhaImpressao.get().isEmpty());
    tela.close();
    EXPECT_EQ(EscolhaImpressao.get(), QStringLiteral("C"));
    EXPECT_TRUE(tela.OpcaoMenu.isEmpty());
    EXPECT_TRUE(tela.Paginas.isEmpty());
    EXPECT_FALSE(tela.Mostrando());

    mostra(tela);
    QTest::keyClick(&tela, Qt::Key_Escape);
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(EscolhaImpressao.get(), QStringLiteral("C"));
}

TEST(TelaImp, ArquivoParaSalvarOuParaImprimir) {
    GravadorMensagens caixas;
    QTemporaryDir dir;
    const QString salvo = dir.filePath(QStringLiteral("salvo.txt"));
    {
        QFile f(salvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TTelaImp tela;
    mostra(tela);
    EXPECT_FALSE(tela.Expandido());
    tela.BtArqPag->click();
    EXPECT_TRUE(tela.Expandido());
    EXPECT_FALSE(tela.edSalvarArq->isEnabled());
    tela.cbSalvarArq->click();
    EXPECT_TRUE(tela.edSalvarArq->isEnabled());
    EXPECT_TRUE(tela.btMostrarArq1->isEnabled());
    tela.edSalvarArq->setText(dir.filePath(QStringLiteral("novo.txt")));

    // Printing a saved report clears and disables the file to save.
    tela.cbImprimirArq->click();
    EXPECT_FALSE(tela.cbSalvarArq->isChecked());
    EXPECT_TRUE(tela.edSalvarArq->text().isEmpty());
    EXPECT_FALSE(tela.edSalvarArq->isEnabled());
    EXPECT_FALSE(tela.btMostrarArq1->isEnabled());
    EXPECT_TRUE(tela.edImprimirArq->isEnabled());
    tela.edImprimirArq->setText(QStringLiteral("  ") + salvo);
    tela.BtImprimir->click();
    EXPECT_EQ(ArquivoImpressao.get(), salvo);
    EXPECT_TRUE(ImprimeArquivo.get());

    // The next showing starts closed and empty.
    mostra(tela);
    EXPECT_FALSE(tela.Expandido());
    EXPECT_FALSE(tela.cbImprimirArq->isChecked());
    EXPECT_TRUE(tela.edImprimirArq->text().isEmpty());
    tela.BtArqPag->click();
    tela.cbSalvarArq->click();
    tela.edSalvarArq->setText(dir.filePath(QStringLiteral("novo.txt")));
    tela.BtImprimir->click();
    EXPECT_EQ(ArquivoImpressao.get(), dir.filePath(QStringLiteral("novo.txt")));
    EXPECT_FALSE(ImprimeArquivo.get());
    EXPECT_TRUE(caixas.registros.empty());
}

TEST(TelaImp, RelatorioSemConfiguracaoAvisaUmaVez) {
    BancoTeste banco;
    TMenuPrinConexoes::setCnVeltrax(banco.db());
    CodigoSistemaAtual.set(QStringLiteral("STG"));
    const auto fim = qScopeGuard([] {
        TMenuPrinConexoes::limpa();
        CodigoSistemaAtual.limpa();
    });
    const QString aviso = QStringLiteral("Relatório não configurado.\rClique no botão CONFIGURAR para configurá-lo.");
    TTelaImp tela;
    {
        GravadorMensagens caixas;
        tela.OpcaoMenu = QStringLiteral("SINTEGRA-LONGO");
        mostra(tela);
        EXPECT_EQ(caixas.textos(), QStringList{aviso});
        EXPECT_EQ(tela.OpcaoMenu, QStringLiteral("SINTEGRA"));  // the first 8 characters
        tela.BtCancelar->click();
    }
    banco.executa(QStringLiteral(
        "INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM) "
        "VALUES ('STG', 'SINTEGRA', '0', '*DEFAULT*', 66)"));
    {
        GravadorMensagens caixas;
        tela.OpcaoMenu = QStringLiteral("SINTEGRA");
        mostra(tela);
        EXPECT_TRUE(caixas.registros.empty());
        // Activated again while showing: nothing more is said.
        tela.activateWindow();
        QApplication::processEvents();
        EXPECT_TRUE(caixas.registros.empty());
        tela.BtCancelar->click();
    }
}

TEST(TelaImp, UmaSoNoPrograma) {
    CriaTelaImp();
    TTelaImp* primeira = &TelaImp();
    CriaTelaImp();
    EXPECT_EQ(&TelaImp(), primeira);
}
