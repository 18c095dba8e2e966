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
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <deque>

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

// "&Imprimir" and "&Visualizar" pressed while the caret is still in a file
// field (by their Alt letters): the name is checked on the way out, and a
// name refused or changed by the check keeps the dialog open.
TEST(TelaImp, BotoesConferemOArquivoAntesDeFechar) {
    QTemporaryDir dir;
    const QString existente = dir.filePath(QStringLiteral("salvo.txt"));
    for (const QString& nome : {existente, dir.filePath(QStringLiteral("outro.txt"))}) {
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteúdo antigo");
    }
    const QString substitui = QStringLiteral("Arquivo já existente. Deseja substituí-lo ?");
    const QString tipo = QStringLiteral("Os Arquivos devem ser do Tipo Texto (.txt)!");
    struct Caso {
        const char* nome;
        bool salvar;  // else: print a saved report
        QString arquivo;
        std::deque<bool> respostas;
        QStringList mensagens;
        bool fecha;
        QString campoDepois;
    };
    const Caso casos[] = {
        {"existente, substituir", true, existente, {true}, {substitui}, true, existente},
        {"existente, não substituir", true, existente, {false}, {substitui}, false, QString()},
        {"pasta que não existe", true, dir.filePath(QStringLiteral("nao/existe/r.txt")), {},
         {QStringLiteral("Nome de arquivo inválido!\rVerifique se o caminho informado existe.")}, false, QString()},
        {".doc que vira um .txt existente", true, dir.filePath(QStringLiteral("outro.doc")), {true},
         {tipo, substitui}, false, dir.filePath(QStringLiteral("outro.txt"))},
        {"novo", true, dir.filePath(QStringLiteral("novo.txt")), {}, {}, true, dir.filePath(QStringLiteral("novo.txt"))},
        {"reimprimir um que não existe", false, dir.filePath(QStringLiteral("sumiu.txt")), {},
         {QStringLiteral("Este arquivo não existe no diretório atual!")}, false, QString()},
        {"marcado sem nome", true, QString(), {}, {QStringLiteral("Informe o nome do arquivo ou desmarque a opção.")},
         false, QString()},
    };
    TTelaImp tela;
    for (const Caso& c : casos) {
        for (QPushButton* botao : {tela.BtImprimir, tela.BtVisualizar}) {
            SCOPED_TRACE(std::string(c.nome) + " / " + botao->objectName().toStdString());
            GravadorMensagens caixas;
            caixas.respostas = c.respostas;
            mostra(tela);
            tela.BtArqPag->click();
            (c.salvar ? tela.cbSalvarArq : tela.cbImprimirArq)->click();
            QLineEdit* campo = c.salvar ? tela.edSalvarArq : tela.edImprimirArq;
            campo->setText(c.arquivo);
            botao->click();
            EXPECT_EQ(caixas.textos(), c.mensagens);
            EXPECT_EQ(tela.isVisible(), !c.fecha);
            EXPECT_EQ(campo->text(), c.campoDepois);
            if (c.fecha) {
                EXPECT_EQ(ArquivoImpressao.get(), c.arquivo);
                continue;
            }
            EXPECT_TRUE(EscolhaImpressao.get().isEmpty());
            if (!c.campoDepois.isEmpty()) {
                // The name as the check left it: the next press goes without asking again.
                botao->click();
                EXPECT_FALSE(tela.isVisible());
                EXPECT_EQ(ArquivoImpressao.get(), c.campoDepois);
                EXPECT_EQ(caixas.textos(), c.mensagens);
            } else {
                tela.close();
            }
        }
    }
    // Untouched unless the user agreed.
    QFile f(existente);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("conteúdo antigo"));
}

// A name checked as the field is left is not asked about again.
TEST(TelaImp, NomeConferidoAoSairDoCampoNaoPerguntaDeNovo) {
    QTemporaryDir dir;
    const QString existente = dir.filePath(QStringLiteral("salvo.txt"));
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    GravadorMensagens caixas;
    caixas.respostas = {true};
    TTelaImp tela;
    mostra(tela);
    tela.BtArqPag->click();
    tela.cbSalvarArq->click();
    tela.edSalvarArq->setText(existente);
    QApplication::setActiveWindow(&tela);
    tela.edSalvarArq->setFocus();
    QTest::keyClick(tela.edSalvarArq, Qt::Key_Tab);  // leaves the field: checked, replacing agreed
    EXPECT_NE(QApplication::focusWidget(), tela.edSalvarArq);
    tela.BtImprimir->click();
    EXPECT_EQ(caixas.textos(), QStringList{QStringLiteral("Arquivo já existente. Deseja substituí-lo ?")});
    EXPECT_FALSE(tela.isVisible());
    EXPECT_EQ(ArquivoImpressao.get(), existente);
}

// A showing that ends without an answer (the program is ending: every event
// loop stops) cancels the report.
TEST(TelaImp, SemRespostaAoEncerrarOProgramaCancela) {
    TTelaImp tela;
    QCoreApplication::exit(0);  // as the ending by a signal does
    EXPECT_EQ(tela.exec(), int(QDialog::Rejected));
    EXPECT_EQ(EscolhaImpressao.get(), QStringLiteral("C"));
    EXPECT_FALSE(tela.isVisible());
    EXPECT_FALSE(tela.Mostrando());
    // Back to a running application for the next tests.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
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
