/*
 * Checks the window that generates the SINTEGRA file, from the typed period and ticked options to
 * the bytes written, the messages, the saved options and the closing. Each test builds a window on
 * a test database, replaces the file question and mostly the closing with functions of its own,
 * fills the fields and calls the generate handler. The stages that belong to other modules are
 * reached through the Ganchos functions, which the tests use to record their order. Settings
 * shared by the whole program are put back at the end by scope guards or destructors, so that one
 * test does not change the next.
 */
#include "platform/inifile.h"
#include "platform/pastaprograma.h"
#include "data/sessao.h"
#include "data/firebird.h"
#include "base/erro.h"
#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "data/empresa.h"
#include "print/ambienteimpressao.h"
#include "print/ui/respostasimpressao.h"
#include "sintegra/core/geradorsintegra.h"
#include "sintegra/ui/fgerasintegra.h"
#include "sintegra/ui/impressoessintegra.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"
#include "support/caixasmascaradas.h"
#include "support/gravadormensagens.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The smallest set of rows for branch 01: its city and the branch itself. Tests that need another
// state or a longer name update this row before they create the window.
const QString kFilial = QStringLiteral(
    "INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('10', 'São Paulo');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, RAZAOSOCIAL, CODCIDADE, ESTADO, ENDERECO, BAIRRO,"
    " CEP, TELEFONE) VALUES ('01', 'Loja', '01234567000190', '110042490114', 'Comércio Ltda', '10', 'SP',"
    " 'Rua A, 12', 'Centro', '01001-000', '(11) 3333-4444')");

// Points the program folder to a temporary one, where the window keeps its options file. The
// destructor clears the path before the folder is removed. Declare it before the windows, so that
// it outlives them and each test starts without saved options.
struct PastaPrograma {
    QTemporaryDir pasta;
    PastaPrograma() { platform::definePastaPrograma(pasta.path()); }
    ~PastaPrograma() { platform::definePastaPrograma(QString()); }
};

// Stands for a stage that gathers into a table no writer walks yet: at the
// gathering's status texts it puts a row into Tipo71.
void preenche(TFGeraSintegra& w) {
    // Types straight into the fields the period, contact, telephone, fax, number and postal code,
    // over whatever is there. No Enter is sent, so the handlers that run on leaving a field do not
    // take part. February of 2024 has 29 days, so the end date is valid.
    w.DataIni->setText("01/02/2024");
    w.DataFim->setText("29/02/2024");
    w.Contato->setText("JOSÉ");
    w.Telefone->setText("1133334444");
    w.Fax->setText("1133334444");
    w.Numero->setText("12");
    w.CEP->setText("01001000");
}

}  // namespace

// A complete generation, followed by what it leaves behind: the file, the message, the queued
// closing and the options that a second window reads.
TEST(SintegraJanela, GeraArquivoLembraOpcoesEFecha) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    GravadorMensagens caixas;
    QTemporaryDir saida;
    const QString nome = saida.filePath("Lerme.TXT");

    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    EXPECT_EQ(w.BtGerar->text(), "&Gerar");
    // The window is not shown in this test, so isVisible would be false for its children whatever
    // the options. isHidden tells whether the group itself was hidden.
    EXPECT_FALSE(w.Registro60->isHidden());
    int pedidos = 0, fechamentos = 0;
    // Called while a generation is already running. The click inside it must do nothing: if it
    // started another run, that run would ask again and the count would pass 1.
    w.setEscolheArquivo([&] {
        ++pedidos;
        w.BtGerarClick();   // a second click during the run is ignored
        return nome;
    });
    // Takes the place of the real closing, so the window stays alive for the checks and the calls
    // can be counted.
    w.setFechamento([&] { ++fechamentos; });
    preenche(w);
    w.caixa("ckECF")->setChecked(false);   // hides the 60 group and unticks 60 D/I/R
    EXPECT_TRUE(w.Registro60->isHidden());
    EXPECT_FALSE(w.caixa("Reg60d")->isChecked());
    w.grupo("RGFinalidade")->button(1)->setChecked(true);

    w.BtGerarClick();
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(fechamentos, 0);   // closing waits for the handler to end
    // The closing was queued during the click and runs now, after the handler has returned.
    QCoreApplication::processEvents();
    EXPECT_EQ(fechamentos, 1);
    EXPECT_EQ(caixas.textos(), QStringList{"O arquivo foi criado no seguinte diretório: " + nome});
    EXPECT_EQ(w.textoPainel(0), "Arquivo Gerado...");

    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Splitting on the line feed leaves the carriage return at the end of each line, which is why
    // the register below is compared with one.
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 3);
    // 30 bytes from position 97: ten digits of the fax, the two dates turned from dd/mm/yyyy to
    // yyyymmdd, three digits of codes and the carriage return, 10 + 8 + 8 + 3 + 1.
    EXPECT_EQ(linhas[0].mid(97, 30), QByteArray("1133334444" "20240201" "20240229" "332\r"));
    // The number 12 typed in the window is written in five positions, filled with zeros.
    EXPECT_EQ(linhas[1].mid(36, 5), "00012");

    // The options were saved by the generation, one key for each box or group under the section of
    // the window: "0" and "1" for a box, the number of the chosen button for a group.
    const platform::IniFile ini(TFGeraSintegra::ArquivoOpcoes());
    EXPECT_TRUE(ini.caminho().startsWith(programa.pasta.path()));
    EXPECT_EQ(ini.readString("FGeraSintegra", "ckECF"), "0");
    EXPECT_EQ(ini.readString("FGeraSintegra", "ckNfSaidC"), "1");
    EXPECT_EQ(ini.readString("FGeraSintegra", "RGFinalidade"), "1");

    // A new window restores them.
    TFGeraSintegra outra(banco.db(), banco.db(), QStringLiteral("01"));
    // Both values differ from what a new window without saved options shows, where the ECF box is
    // ticked, so they can only come from the file.
    EXPECT_FALSE(outra.caixa("ckECF")->isChecked());
    EXPECT_EQ(outra.grupo("RGFinalidade")->checkedId(), 1);
}

// A file that cannot be created stops before the gathering: the window stays
// open with the period, contact and phone typed; after another folder is
// chosen the same fields generate the file.
TEST(SintegraJanela, ArquivoQueNaoPodeSerCriadoMantemAJanelaAberta) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    GravadorMensagens caixas;
    QTemporaryDir saida;
    // The folders in this path do not exist, so creating the file must fail. The question below
    // captures the variable by reference, so changing it later changes the answer too.
    QString nome = saida.filePath("nao/existe/Lerme.TXT");

    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    int fechamentos = 0;
    w.setEscolheArquivo([&] { return nome; });
    w.setFechamento([&] { ++fechamentos; });
    preenche(w);
    w.caixa("ckECF")->setChecked(false);
    // Kept before the click, to compare with the fields after the failure.
    const QStringList digitados = {w.DataIni->text(), w.DataFim->text(), w.Contato->text(), w.Telefone->text()};
    w.BtGerarClick();
    // Gives a queued closing the chance to run; without this the count would be 0 even if one had
    // been asked for.
    QCoreApplication::processEvents();
    EXPECT_EQ(fechamentos, 0);
    ASSERT_EQ(caixas.textos().size(), 1);
    // The message starts with the text for a file that could not be created; the rest depends on
    // the path and is not compared.
    EXPECT_TRUE(caixas.textos()[0].startsWith(TGeradorSintegra::MensagemErroCriacao())) << caixas.textos()[0].toStdString();
    EXPECT_EQ(QStringList({w.DataIni->text(), w.DataFim->text(), w.Contato->text(), w.Telefone->text()}), digitados);
    EXPECT_TRUE(w.BtGerar->isEnabled());
    EXPECT_FALSE(QFile::exists(nome));

    caixas.registros.clear();
    nome = saida.filePath("Lerme.TXT");
    // Nothing is typed again: the second try uses the fields as the failed one left them.
    w.BtGerarClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(caixas.textos(), QStringList{"O arquivo foi criado no seguinte diretório: " + nome});
    EXPECT_EQ(fechamentos, 1);
}

// The program ending (a signal) stops a generation at its next progress:
// no file is left that could pass for the new one.
TEST(SintegraJanela, EncerramentoDoProgramaInterrompeAGeracaoSemArquivo) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    GravadorMensagens caixas;
    QTemporaryDir saida;
    const QString nome = saida.filePath("Lerme.TXT");
    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    w.setEscolheArquivo([&] { return nome; });
    w.setFechamento([] {});
    preenche(w);
    w.caixa("ckECF")->setChecked(false);
    // The request to end is already set when the generation starts, so the first progress step
    // finds it. No real signal is needed.
    EncerramentoPedido.set(true);
    // The flag belongs to the whole program. Left set, it would stop the generations of the tests
    // that follow.
    const auto volta = qScopeGuard([] { EncerramentoPedido.set(false); });
    w.BtGerarClick();
    EXPECT_FALSE(QFile::exists(nome));
    ASSERT_EQ(caixas.textos().size(), 1);
    // The reason closes the text, after whatever the error message puts before it.
    EXPECT_TRUE(caixas.textos()[0].endsWith("O programa está sendo encerrado.")) << caixas.textos()[0].toStdString();
}

// Checks what happens before a file name is known: the order of the dates, a cancelled question
// and the end date filled from the start date.
TEST(SintegraJanela, ChecagensAntesDoArquivo) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    GravadorMensagens caixas;
    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    int pedidos = 0;
    w.setEscolheArquivo([&] {
        ++pedidos;
        // An empty name is how the question reports that the user gave up. The generation then
        // ends without a message.
        return QString();   // cancelled
    });
    struct Caso {
        QString fim, mensagem;
    };
    // In the first case the end, 31/01/2024, comes before the start, 01/02/2024, and stops the run
    // with a message. The second is valid and goes on to the file question.
    const Caso casos[] = {
        {"31/01/2024", "Data final não pode ser menor do que a data inicial!"},
        {"29/02/2024", ""},   // reaches the file question, which is cancelled
    };
    for (const Caso& c : casos) {
        caixas.registros.clear();
        preenche(w);
        w.DataFim->setText(c.fim);
        w.BtGerarClick();
        // With no message recorded the joined text is empty, so an empty expected text means that
        // no box appeared.
        EXPECT_EQ(caixas.textos().join("|"), c.mensagem);
        // After a refusal or a cancelled question the button has to be open again, or the user
        // could not try once more.
        EXPECT_TRUE(w.BtGerar->isEnabled());
    }
    // One question for two cases: the period with its dates reversed was stopped before asking.
    EXPECT_EQ(pedidos, 1);

    // An empty end date is filled from the start date's month.
    preenche(w);
    w.DataIni->setText("15/02/2024");
    w.DataFim->clear();
    // Called directly in place of leaving the field. The start 15/02/2024 gives the last day of
    // its month, 29/02/2024, leap year included.
    EXPECT_TRUE(w.ValidaDataInicial());
    EXPECT_EQ(w.DataFim->text(), "29/02/2024");
}

// The SAPI inventory date left empty with Enter after a click right of its
// mask: the message, then the date typed goes in whole. Every date box of the
// window takes typing from its first position while it is empty.
TEST(SintegraJanela, DatasMascaradasRecebemADigitacaoInteira) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    GravadorMensagens caixas;
    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    // This test needs the window on screen and active, since it checks the focus and sends real
    // clicks and keys.
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The inventory date shows after both boxes are ticked, so they come before the search for the
    // field and the check that it is visible.
    w.caixa(QStringLiteral("CkSAPI"))->setChecked(true);
    w.caixa(QStringLiteral("CkSAPIEst"))->setChecked(true);
    QLineEdit* sapi = w.findChild<QLineEdit*>(QStringLiteral("DtInventarioSapi"));
    ASSERT_TRUE(sapi->isVisible());
    sapi->clear();
    // Clicks near the right edge, past the empty mask, which leaves the cursor at the end. The
    // digits typed after the message must still enter from the first position.
    QTest::mouseClick(sapi, Qt::LeftButton, {}, QPoint(sapi->width() - 3, sapi->height() / 2));
    QTest::keyClick(sapi, Qt::Key_Return);
    EXPECT_EQ(caixas.textos(), QStringList{QStringLiteral("Data não pode ficar em branco!")});
    ASSERT_EQ(QApplication::focusWidget(), sapi);
    QTest::keyClicks(sapi, QStringLiteral("31012024"));
    EXPECT_EQ(sapi->text(), QStringLiteral("31/01/2024"));

    // Brings out the remaining date boxes, so that the last check covers the five of them at once.
    // The stock date depends on a group button, which is clicked so that its click handler runs as
    // well.
    w.caixa(QStringLiteral("GeraInventario"))->setChecked(true);
    w.grupo(QStringLiteral("EstAtualOuEmData"))->button(1)->click();
    w.caixa(QStringLiteral("reg88STESMudancaST"))->setChecked(true);
    ConfereCaixasMascaradas(&w, 5);  // start, end, SAPI inventory, stock date, tax change
}

// Puts the window inside an MDI area, as a child window, and leaves through its own button. The
// closing must wait until the handler has returned, because it destroys the object whose method is
// running.
TEST(SintegraJanela, SairFechaAJanelaFilhaDepoisDoManipulador) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    QMdiArea area;
    // No smart pointer holds the window: once it is in the area it is destroyed by closing,
    // through the two delete-on-close attributes.
    auto* w = new TFGeraSintegra(banco.db(), banco.db(), QStringLiteral("01"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sw = area.addSubWindow(w);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    // Becomes null when the window is destroyed, so the test can ask about it without touching
    // freed memory.
    QPointer<QWidget> ref(w);
    w->BtSairClick();
    EXPECT_TRUE(ref);   // still there while the handler runs
    QCoreApplication::processEvents();
    // Qt holds back deferred deletes when processEvents is called outside an event loop, so they
    // are sent by hand for the windows to really go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

// A sale whose printer has a blank serial number must stop the generation before the file is asked
// for. The cases show which sales count for that check.
TEST(SintegraJanela, SerieDoECFEmBrancoRecusaAGeracao) {
    const QString recusa = QStringLiteral(
        "Atenção: O número de série da impressora (na tabela PdvFisc) está em branco ou nulo.\r"
        "Não é possível gerar sintegra nestas condições.\r\r"
        "DICA:* Nas configurações do ECF, capture a série da impressora novamente e salve.\r"
        "Caso esta situação persista, entre em contato com o suporte da Kestro informática.");
    // One sale of machine "001" (VENDPDV carries one more leading character).
    struct Caso {
        // These fields are pieces of SQL, with their own quotes, so that a case can pass NULL as
        // well as a text.
        const char* nome;
        QString serie, data, empresa, canceladoEncerra, canceladoItem;
        bool ecf;
        bool recusa;
    };
    // The first two cases refuse, one with a null serial and one with an empty one. Each later
    // case changes one condition and goes through: serial filled, sale cancelled, item cancelled,
    // date outside the period, another branch, or the ECF option off.
    const Caso casos[] = {
        {"série nula", "NULL", "'2024-02-10'", "'01'", "'N'", "NULL", true, true},
        {"série vazia", "''", "'2024-02-10'", "'01'", "NULL", "'N'", true, true},
        {"série preenchida", "'ABC123'", "'2024-02-10'", "'01'", "'N'", "'N'", true, false},
        {"cupom cancelado", "NULL", "'2024-02-10'", "'01'", "'S'", "'N'", true, false},
        {"item cancelado", "NULL", "'2024-02-10'", "'01'", "'N'", "'S'", true, false},
        {"fora do período", "NULL", "'2024-03-01'", "'01'", "'N'", "'N'", true, false},
        {"outra filial", "NULL", "'2024-02-10'", "'02'", "'N'", "'N'", true, false},
        {"sem E.C.F.", "NULL", "'2024-02-10'", "'01'", "'N'", "'N'", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        BancoTeste banco;
        banco.executa(kFilial);
        // One arg call fills the five marks, and %3, the branch, appears in three of the inserts.
        // The printer is stored as '001' while the sale has '0001', so the check has to match the
        // two forms.
        banco.executa(QStringLiteral(
            "INSERT INTO PRODUTO (CODPROD, DESCRICAO) VALUES ('000001', 'Caneta');"
            "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIE) VALUES (%3, '001', %1);"
            "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, CANCELADO)"
            " VALUES (%3, '0001', '000010', '0001', %2, %4);"
            "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, MAQUINA, CODPROD, QUANTIDADE, VLRUNIT, CANCELADO)"
            " VALUES (%3, '0001', '000010', 1, '0001', '000001', 1, 10, %5)")
                          .arg(c.serie, c.data, c.empresa, c.canceladoEncerra, c.canceladoItem));
        PastaPrograma programa;
        GravadorMensagens caixas;
        TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
        int pedidos = 0;
        // Counts the question and cancels it, so the accepted cases end here without writing a
        // file.
        w.setEscolheArquivo([&] {
            ++pedidos;
            return QString();
        });
        preenche(w);
        w.caixa("ckECF")->setChecked(c.ecf);
        w.BtGerarClick();
        EXPECT_EQ(caixas.textos(), c.recusa ? QStringList{recusa} : QStringList{});
        // The refusal comes before the question, so a refused case asks 0 times and an accepted
        // one asks once.
        EXPECT_EQ(pedidos, c.recusa ? 0 : 1);
        EXPECT_TRUE(w.BtGerar->isEnabled());
    }
}

// Replaces each stage of the other modules with a function that notes its name and arguments, then
// compares the list. This fixes both the order of the stages and what each receives.
TEST(SintegraJanela, EtapasDeOutrosModulosNaOrdemDaGeracao) {
    BancoTeste banco;
    banco.executa(kFilial);
    banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO, NOME) VALUES ('ANA', 'Ana')"));
    ConexaoPrograma conexao(banco);
    // The name of the user goes into the record of the generation, so it is set here and put back
    // by the guard below.
    TSessao::get().setUsuarioLogado(QStringLiteral("ANA"));
    const auto volta = qScopeGuard([] { TSessao::get().setUsuarioLogado(QStringLiteral("NINGUEM")); });
    QTemporaryDir saida;
    const QString nome = saida.filePath("Lerme.TXT");

    struct Caso {
        const char* nome;
        bool contingencia, continua, tron, inventario;
        QStringList etapas;
    };
    // Without a contingency no question is asked, so the answer in that case does not matter. With
    // one, No ends the run right after the NFC-e stage, even with the other options ticked, and
    // Yes goes through them all with the prices last.
    const Caso casos[] = {
        {"sem contingência", false, false, false, false,
         {"NFC-e 01/02/2024 29/02/2024 [] 01", "registra 01 02/2024 ANA", "divergências 0"}},
        {"contingência, continua, Tron e preços", true, true, true, true,
         {"NFC-e 01/02/2024 29/02/2024 [] 01", "xml (arquivo ainda não gravado)", "registra 01 02/2024 ANA",
          "divergências 0", "preços"}},
        {"contingência, não continua", true, false, true, true, {"NFC-e 01/02/2024 29/02/2024 [] 01"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        {
            // Leaves known content under the same name, so the test can tell the old file from the
            // new one at each stage.
            QFile anterior(nome);  // a file of an earlier run under the same name
            ASSERT_TRUE(anterior.open(QIODevice::WriteOnly | QIODevice::Truncate));
            anterior.write("anterior");
        }
        GravadorMensagens caixas;
        // The answer to the question about the contingency, queued before the window runs.
        caixas.respostas = {c.continua};
        TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
        QStringList etapas;
        w.Ganchos.ExisteNfceContingencia = [&](const QString& ini, const QString& fim, const QString& empresas,
                                               const QString& empresa) {
            etapas << QStringLiteral("NFC-e %1 %2 [%3] %4").arg(ini, fim, empresas, empresa);
            return c.contingencia;
        };
        w.Ganchos.GeraXMLTron = [&](TDMSintegra&, const QString& arquivo) {
            // Reads the file while the XML stage runs. Finding the old content shows that the new
            // file takes its name later, after this stage.
            QFile atual(nome);  // the new file is not in place yet
            const bool antigo = atual.open(QIODevice::ReadOnly) && atual.readAll() == "anterior";
            etapas << (arquivo == nome && antigo ? "xml (arquivo ainda não gravado)" : "xml");
        };
        w.Ganchos.RegistraGeracao = [&](const QString& empresa, const QString& mes, const QString& usuario,
                                        const QString& arquivo) {
            // By the time the generation is recorded, the file must be there under the name that
            // the record receives.
            EXPECT_TRUE(QFile::exists(arquivo));
            etapas << QStringLiteral("registra %1 %2 %3").arg(empresa, mes, usuario);
        };
        w.Ganchos.ImprimeDivergencias = [&](TDMSintegra&, const QStringList& d, IProgressoSintegra&) {
            etapas << QStringLiteral("divergências %1").arg(d.size());
        };
        w.Ganchos.ImprimePrecoInventario = [&](TDMSintegra&, IProgressoSintegra&) { etapas << "preços"; };
        w.setEscolheArquivo([&] { return nome; });
        w.setFechamento([] {});
        preenche(w);
        w.caixa("ckECF")->setChecked(false);
        w.caixa("GeraIntegTron")->setChecked(c.tron);
        w.caixa("GeraInventario")->setChecked(c.inventario);
        w.caixa("cbGravaPrecoInventario")->setChecked(c.inventario);
        w.BtGerarClick();
        // A stage that is skipped, repeated or out of place changes this list, and so does a wrong
        // argument.
        EXPECT_EQ(etapas, c.etapas);
        QFile f(nome);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // No touches nothing: the earlier file stays as it was.
        EXPECT_EQ(f.readAll() == "anterior", c.contingencia && !c.continua);
    }
}

TEST(SintegraJanela, ConfigurarReleParametrosEOpcoesDoDecreto) {
    BancoTeste banco;
    banco.executa(kFilial);
    // The state of the branch is changed before the window is created, so the window meets it from
    // the start.
    banco.executa(QStringLiteral("UPDATE FILIAIS SET ESTADO = 'MG'"));
    PastaPrograma programa;
    GravadorMensagens caixas;
    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    // Checked first, so that the ticks found after the settings window can be traced to the option
    // stored there.
    EXPECT_FALSE(w.caixa("reg88EAN")->isChecked());
    int aberturas = 0;
    // Stands for the settings window: it stores the option in the table, as the user would by
    // saving there. The generating window has to read it after this function returns.
    w.Ganchos.ConfiguraSintegra = [&](const QSqlDatabase&) {
        ++aberturas;   // the settings window marks the decree option
        banco.executa(QStringLiteral("INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, CAMPOINTEGER)"
                                     " VALUES ('01', 'GERADECRETO47547', 1)"));
    };
    w.BtModNF->click();
    EXPECT_EQ(aberturas, 1);
    // One stored option ticks three boxes. The name of the box is printed when one of them fails.
    for (const char* n : {"reg88EAN", "reg88DV", "reg88STETSTITNF"}) EXPECT_TRUE(w.caixa(n)->isChecked()) << n;
    EXPECT_TRUE(caixas.textos().isEmpty());
}

// Generates from the same company data that the expected file was made for and compares the whole
// content, byte for byte.
TEST(SintegraJanela, GravaOMesmoArquivoQueAFerramenta) {
    BancoTeste banco;
    QFile empresa(QStringLiteral(PELVANTORI_SOURCE_DIR "/tests/dados/sintegra/empresa.sql"));
    ASSERT_TRUE(empresa.open(QIODevice::ReadOnly));
    QSqlDatabase db = banco.db();
    firebird::executaScript(db, QString::fromUtf8(empresa.readAll()));
    PastaPrograma programa;
    GravadorMensagens caixas;
    QTemporaryDir saida;
    const QString nome = saida.filePath("Lerme.TXT");
    // The company of the login, whose rules the tool applies too.
    const QString antes = NomeEmpresaGeral.get();
    // The name of the company is a value of the whole program. It is kept before the change and
    // put back at the end, whichever way the test leaves.
    const auto volta = qScopeGuard([antes] { NomeEmpresaGeral.set(antes); });
    NomeEmpresaGeral.set(TEmpresaDao(db).busca()->Empresa);

    // The branch code in this data has three digits, "001", unlike the "01" of the small branch
    // used elsewhere.
    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("001"));
    w.setEscolheArquivo([&] { return nome; });
    w.setFechamento([] {});
    w.DataIni->setText("01/02/2024");
    w.DataFim->setText("29/02/2024");
    w.Contato->setText(QStringLiteral("MARIA DA CONCEIÇÃO"));
    w.Telefone->setText("1133334444");
    w.Fax->setText("1133335555");
    w.Numero->setText("120");
    w.CEP->setText("01001000");
    // Ticks the boxes by name. An option left out or added here changes the registers written, and
    // the comparison with the expected file would fail.
    for (const char* n :
         {"ckECF", "ckNfSaidC", "ckNfEntrC", "MostraMensagens", "GNRE", "CbNotasInutilizadas", "GeraInventario",
          "reg88SME", "reg88SMS", "reg88EAN", "reg88DV", "reg88STETSTITNF"})
        w.caixa(n)->setChecked(true);
    w.BtGerarClick();

    QFile gerado(nome);
    // If there is no file, the recorded messages are printed, since they hold the reason.
    ASSERT_TRUE(gerado.open(QIODevice::ReadOnly)) << caixas.textos().join('|').toStdString();
    QFile esperado(QStringLiteral(PELVANTORI_SOURCE_DIR "/tests/dados/sintegra/esperado.txt"));
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    EXPECT_EQ(gerado.readAll(), esperado.readAll());
}

// What the window takes from the database the tool takes too: the company's
// name (here a firm with rules of its own) and, when the contact is left
// with Enter, the branch's telephone, fax and address number, which the tool
// takes when no option gives them. The same choices give the same bytes.
TEST(SintegraJanela, JanelaEFerramentaTomamOMesmoDoBanco) {
    // Returns empty bytes when the file cannot be opened, so a missing window output is caught by
    // the check for emptiness below.
    const auto le = [](const QString& nome) {
        QFile f(nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QTemporaryDir pasta;
    const firebird::Parametros banco{pasta.filePath(QStringLiteral("empresa.fdb")), QStringLiteral("SYSDBA"), QString()};
    // The scripts run in this order: tables, the company data, and then the exchange of the
    // company for one with rules of its own. The last must follow the data, as it deletes the row
    // that the data stored.
    firebird::criaBancoComScripts(
        banco, {QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/db/schema.sql"))),
                QString::fromUtf8(le(QStringLiteral(PELVANTORI_SOURCE_DIR "/tests/dados/sintegra/empresa.sql"))),
                QStringLiteral("DELETE FROM EMPRESA;"
                               "INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (1, 'DORVELA FERRO E ACO', 'Dorvela')")});
    const QString contato = QStringLiteral("MARIA DA CONCEIÇÃO");

    // The tool first (the database is then free for this process).
    const QString daFerramenta = pasta.filePath(QStringLiteral("ferramenta.txt"));
    QProcess ferramenta;
    // The tool gets the contact but no telephone, fax or number, so it must take those from the
    // branch, as the window does when the contact is left with Enter.
    ferramenta.start(QStringLiteral(PELVANTORI_BINARY_DIR "/gerasintegra"),
                     {"--banco", banco.caminho, "--filial", "001", "--inicio", "01/02/2024", "--fim", "29/02/2024",
                      "--saida", daFerramenta, "--opcao", "ckECF", "--opcao", "ckNfSaidC", "--opcao", "ckNfEntrC",
                      "--opcao", "Gera60D", "--opcao", "Gera60I", "--opcao", "ConverterUnidadeNF", "--opcao",
                      "GeraInventario", "--opcao", "GNRE", "--opcao", "ConsideraNotasInutilizadas=S", "--contato",
                      contato});
    // Waits up to two minutes. The window opens the database just after the tool has ended.
    ASSERT_TRUE(ferramenta.waitForFinished(120000));
    ASSERT_EQ(ferramenta.exitCode(), 0) << ferramenta.readAllStandardError().toStdString();

    const QString conexao = firebird::novoNomeConexao(QStringLiteral("janela"));
    // Qt wants no QSqlDatabase object left on a connection when it is removed. The block below
    // destroys its copies first, and this guard runs at the end of the test.
    const auto fecha = qScopeGuard([conexao] { QSqlDatabase::removeDatabase(conexao); });
    QByteArray daJanela;
    {
        QSqlDatabase db = firebird::configura(conexao, banco);
        ASSERT_TRUE(db.open());
        // The company of the login.
        const QString antes = NomeEmpresaGeral.get();
        const auto volta = qScopeGuard([antes] { NomeEmpresaGeral.set(antes); });
        NomeEmpresaGeral.set(TEmpresaDao(db).busca()->Empresa);
        PastaPrograma programa;
        GravadorMensagens caixas;
        const QString nome = pasta.filePath(QStringLiteral("janela.txt"));
        TFGeraSintegra w(db, db, QStringLiteral("001"));
        w.setEscolheArquivo([&] { return nome; });
        w.setFechamento([] {});
        w.DataIni->setText("01/02/2024");
        w.DataFim->setText("29/02/2024");
        w.Contato->setText(contato);
        // Enter on the contact is what brings the telephone, the fax and the number from the
        // branch. Setting the text alone would leave them blank.
        QTest::keyClick(w.Contato, Qt::Key_Return);
        // Compares the digits alone, as the field shows the number with the punctuation of its
        // format.
        EXPECT_EQ(SomenteNumeros(w.Telefone->text()), "1133334444");
        for (const char* n : {"ckECF", "ckNfSaidC", "ckNfEntrC", "GNRE", "CbNotasInutilizadas", "GeraInventario"})
            w.caixa(n)->setChecked(true);
        w.BtGerarClick();
        // The result is kept outside the block, so the window and its connection can go before the
        // two files are compared.
        daJanela = le(nome);
        ASSERT_FALSE(daJanela.isEmpty()) << caixas.textos().join('|').toStdString();
        db.close();
    }
    const QByteArray arquivo = le(daFerramenta);
    EXPECT_EQ(daJanela, arquivo);

    // Registers 10 and 11 with the branch's telephone (fax too) and number.
    const QList<QByteArray> linhas = arquivo.split('\n');
    // Makes sure that the first two lines exist before they are read by position.
    ASSERT_GT(linhas.size(), 2);
    EXPECT_EQ(linhas[0].mid(97, 10), "1133334444");
    // 27 bytes from position 36: the number 120 as "00120" and 22 blanks, since the branch has no
    // complement to the address here.
    EXPECT_EQ(linhas[1].mid(36, 27), QByteArray("00120") + QByteArray(22, ' '));
    // 28 bytes of contact and 12 of telephone. The contact has 18 characters and gets 10 blanks;
    // in Latin-1 each accented letter is one byte, so the columns stay in place. The ten digits of
    // the telephone get two zeros in front.
    EXPECT_EQ(linhas[1].mid(86, 40), (contato.toLatin1() + QByteArray(28 - contato.size(), ' ')) + "001133334444");
    // The firm's rule: the freight bills it receives are paid by the
    // receiver (bill 000077, paid by the sender in the company's own file).
    QByteArrayList fretes;
    // Picks the lines of register 70 for this bill and keeps the one byte that tells who pays. The
    // list must have exactly one entry, so a repeated or missing line fails too.
    for (const QByteArray& l : linhas)
        if (l.startsWith("70") && l.mid(45, 6) == "000077") fretes << l.mid(124, 1);
    EXPECT_EQ(fretes, QByteArrayList{"2"});
}

// Four windows on the same database: a name that is too long, a character that the file cannot
// hold, a printout that fails and a generation that fails. The last one drops a table, so it has
// to stay at the end.
TEST(SintegraJanela, DivergenciasAparecemDepoisDoArquivoGravado) {
    BancoTeste banco;
    banco.executa(kFilial);
    // The new name has 41 characters and the field 35, so the file gets it cut after "Limita".
    // This is the divergence that the windows below report.
    banco.executa(QStringLiteral("UPDATE FILIAIS SET RAZAOSOCIAL = 'Comércio de Peças Pelvantori Limitada EPP'"));
    // The divergence printout goes to LPT1, a file of the program folder.
    banco.executa(QStringLiteral(
        "INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASCABECALHO, "
        "LINHASRODAPE, PORTA) VALUES ('STG', 'SINTEGRA', '0', '*DEFAULT*', 66, 0, 0, 'LPT1')"));
    AmbienteImpressao impressao;  // the program folder, with the port map
    const QString porta = impressao.caminho(QStringLiteral("lpt1.prn"));
    impressao.mapa({{QStringLiteral("LPT1"), porta}});
    TMenuPrinConexoes::setCnVeltrax(banco.db());
    CodigoSistemaAtual.set(QStringLiteral("STG"));
    // Clears the print connection and the system code when the test ends, before the database
    // declared above them is closed.
    const auto fim = qScopeGuard([] {
        TMenuPrinConexoes::limpa();
        CodigoSistemaAtual.limpa();
    });
    GravadorMensagens caixas;
    QTemporaryDir saida;
    const QString nome = saida.filePath("Lerme.TXT");
    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    bool arquivoGravado = false;
    // Wraps the real printing to note whether the file was already there when the list began.
    w.Ganchos.ImprimeDivergencias = [&](TDMSintegra& dm, const QStringList& d, IProgressoSintegra& progresso) {
        arquivoGravado = QFile::exists(nome);
        ImprimeDivergencias(dm, d, progresso);
    };
    w.setEscolheArquivo([&] { return nome; });
    w.setFechamento([] {});
    preenche(w);
    w.caixa("ckECF")->setChecked(false);
    {
        RespostasImpressao respostas({QStringLiteral("BtImprimir")});
        w.BtGerarClick();
        EXPECT_EQ(respostas.respondidas, 1);
    }
    const QString razao = QStringLiteral(
        "Registro 10, filial 01: o campo Razão Social (\"Comércio de Peças Pelvantori Limitada EPP\") passa de 35 "
        "posições; foi gravado \"Comércio de Peças Pelvantori Limita\".");
    EXPECT_TRUE(arquivoGravado);  // the list comes after the file
    EXPECT_EQ(w.Divergencias(), QStringList{razao});
    EXPECT_EQ(w.textoPainel(0), QStringLiteral("Foram encontradas divergências..."));
    // The progress bar counts divergences while they print: one in the list, so it ends at 1 of 1.
    EXPECT_EQ(w.Status->maximum(), 1);
    EXPECT_EQ(w.Status->value(), 1);

    // The printed list: under its title, one divergence a line.
    const QByteArray impresso = AmbienteImpressao::le(porta);
    const QList<QByteArray> linhas = impresso.split('\n');
    // The printed bytes use the printer's own accents, so the expected text goes through the same
    // conversion before it is searched for.
    EXPECT_TRUE(impresso.contains(TPrintFast::ConvertAccents(QStringLiteral("DIVERGÊNCIAS NA GERAÇÃO DO ARQUIVO SINTEGRA"))));
    EXPECT_TRUE(linhas.contains(TPrintFast::ConvertAccents(razao) + "\r")) << impresso.toStdString();
    EXPECT_TRUE(caixas.textos().contains(QStringLiteral("O arquivo foi criado no seguinte diretório: ") + nome));

    // A contact with a character the file cannot hold: "?" in the file, the
    // character listed, and printed as "?" too (the message names its code).
    QFile::remove(porta);
    // A new window starts its own list of divergences; the long name of the branch is reported
    // again beside the new one.
    TFGeraSintegra w2(banco.db(), banco.db(), QStringLiteral("01"));
    w2.Ganchos.ImprimeDivergencias = &ImprimeDivergencias;
    w2.setEscolheArquivo([&] { return nome; });
    w2.setFechamento([] {});
    preenche(w2);
    w2.Contato->setText(QStringLiteral("JOSÉ Ω"));
    w2.caixa("ckECF")->setChecked(false);
    caixas.registros.clear();
    // The first window wrote under this same name. Removing the file makes sure that the content
    // read below comes from this run.
    QFile::remove(nome);
    {
        RespostasImpressao respostas({QStringLiteral("BtImprimir")});
        w2.BtGerarClick();
        EXPECT_EQ(respostas.respondidas, 1);
    }
    // The mark takes the character as typed for the list of the window, and "?" for the printed
    // line, which cannot show it. The code U+03A9 is the same in both.
    const QString contato = QStringLiteral(
        "Registro 11, filial 01: o campo Contato tem caractere que o arquivo (Windows-1252) não comporta: \"%1\" "
        "(U+03A9); foi gravado \"?\" no lugar.");
    EXPECT_EQ(w2.Divergencias(), (QStringList{razao, contato.arg(QStringLiteral("Ω"))}));
    // The letter with accent is the single byte C9 of Windows-1252, followed by the "?" that took
    // the place of the character the file cannot hold.
    EXPECT_TRUE(AmbienteImpressao::le(nome).split('\n').value(1).contains("JOS\xc9 ? "))
        << AmbienteImpressao::le(nome).toStdString();
    EXPECT_TRUE(AmbienteImpressao::le(porta).split('\n').contains(
        TPrintFast::ConvertAccents(contato.arg(QStringLiteral("?"))) + "\r"));

    // A printout that fails after a good file is a printing error, and the
    // inventory prices still follow.
    TFGeraSintegra w3(banco.db(), banco.db(), QStringLiteral("01"));
    QStringList etapas;
    // Notes that it was called and then fails, as a printer would in the middle of the job.
    w3.Ganchos.ImprimeDivergencias = [&](TDMSintegra&, const QStringList&, IProgressoSintegra&) {
        etapas << "divergências";
        throw Erro(QStringLiteral("Impressora sem papel."));
    };
    // The prices are printed and saved from the 74 lines, after the file
    // is written: they are still there.
    banco.executa(QStringLiteral(
        "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, ALIQICMSREG00, ATIVO)"
        " VALUES ('000123', 'Parafuso', 'UN', '00', 18, 'S');"
        "INSERT INTO COMPPROD (CODEMPRESA, CODPROD, CODGRADE, PRECOCUSTO) VALUES ('01', '000123', '001', 2);"
        "INSERT INTO MVGERAL (CODEMPRESA, CODPROD, CODGRADE, DT_MOVIMENTO, SEQUENCIA, TIPOMOV, ESTOQANT, QUANTIDADE,"
        " PRECOMEDIO, PRECOCUSTO) VALUES ('01', '000123', '001', '2024-01-15', 1, '01', 0, 4, 2.5, 2)"));
    // Counts the lines of register 74 for the product while the stage runs. They must still be in
    // memory after the file was written, since the prices are taken from them.
    w3.Ganchos.ImprimePrecoInventario = [&](TDMSintegra& dm, IProgressoSintegra&) {
        int linhas74 = 0;
        for (const TRegistro74& l : dm.Tipo74) linhas74 += l.CodProd == QLatin1String("000123");
        etapas << QStringLiteral("preços %1").arg(linhas74);
    };
    w3.setEscolheArquivo([&] { return nome; });
    w3.setFechamento([] {});
    preenche(w3);
    w3.caixa("ckECF")->setChecked(false);
    w3.caixa("GeraInventario")->setChecked(true);
    w3.caixa("cbGravaPrecoInventario")->setChecked(true);
    caixas.registros.clear();
    w3.BtGerarClick();
    // The failed printout did not stop the next stage, and the product has its two lines of
    // inventory.
    EXPECT_EQ(etapas, (QStringList{"divergências", "preços 2"}));
    EXPECT_TRUE(QFile::exists(nome));
    EXPECT_TRUE(caixas.textos().contains(
        QStringLiteral("Erro ao imprimir as divergências do Sintegra\rMotivo: Impressora sem papel.")));
    // The file was good, so the failure must not also be told as a failed generation.
    for (const QString& t : caixas.textos()) EXPECT_FALSE(t.startsWith(QStringLiteral("Erro ao gerar o Sintegra")));

    // A generation that fails shows its reason, and no list: here a table
    // the gathering needs is missing.
    QFile::remove(porta);
    // The GNRE option ticked below makes the gathering read this table, so its absence makes the
    // generation fail with an error of the database.
    banco.executa(QStringLiteral("DROP TABLE CADGNRE"));
    TFGeraSintegra w4(banco.db(), banco.db(), QStringLiteral("01"));
    w4.Ganchos.ImprimeDivergencias = &ImprimeDivergencias;
    w4.setEscolheArquivo([&] { return nome; });
    w4.setFechamento([] {});
    preenche(w4);
    w4.caixa("ckECF")->setChecked(false);
    w4.caixa("GNRE")->setChecked(true);
    caixas.registros.clear();
    QFile::remove(nome);
    {
        RespostasImpressao respostas({QStringLiteral("BtImprimir")});
        w4.BtGerarClick();
        // No print dialog opened, so the prepared answer was not used: a failed generation does
        // not print a list.
        EXPECT_EQ(respostas.respondidas, 0);
    }
    ASSERT_EQ(caixas.textos().size(), 1);
    EXPECT_TRUE(caixas.textos()[0].startsWith(QStringLiteral("Erro ao gerar o Sintegra\rMotivo: ")))
        << caixas.textos()[0].toStdString();
    // Both files were removed before the run, so finding them here would mean that the failed
    // generation had written or printed something.
    EXPECT_FALSE(QFile::exists(nome));
    EXPECT_FALSE(QFile::exists(porta));
}

// A sale of a machine with no row at all in PDVFISC. Unlike a registered printer with a blank
// serial, which refuses the generation, this gives a notice and the file is still written.
TEST(SintegraJanela, EcfSemCadastroInformadoSemPararAGeracao) {
    BancoTeste banco;
    banco.executa(kFilial);
    banco.executa(QStringLiteral(
        "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO) VALUES ('01', '0003', '000900', '0003',"
        " '2024-02-10')"));
    PastaPrograma programa;
    GravadorMensagens caixas;
    QTemporaryDir saida;
    const QString nome = saida.filePath("Lerme.TXT");
    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    w.setEscolheArquivo([&] { return nome; });
    w.setFechamento([] {});
    preenche(w);
    w.caixa("ckECF")->setChecked(true);
    w.BtGerarClick();
    const QString texto =
        QStringLiteral("Número de série da máquina 0003 não encontrado.\rVerifique as configurações do ECF.");
    // Counts this text among the messages, because others may appear in the same run, such as the
    // one that tells where the file is.
    int vezes = 0;
    for (const auto& r : caixas.registros)
        if (r.texto == texto) {
            EXPECT_EQ(r.tipo, TipoMensagem::Informacao);
            ++vezes;
        }
    // Exactly one notice for the machine: none would hide the problem, and a second would repeat
    // it to the user.
    EXPECT_EQ(vezes, 1) << caixas.textos().join('|').toStdString();
    EXPECT_TRUE(QFile::exists(nome));
}
