/*
 * Drives the TFGeraSintegra window without a user: fields are filled in code, and two hooks stand
 * in for the file question and the closing, so the tests can count how often each is reached. A
 * click on BtGerar checks the period, asks for the file name and writes the file; the closing is
 * left to the event loop, which is why processEvents has to run before its effects are checked.
 * The chosen options are kept in an ini file under the program folder.
 */
#include "platform/inifile.h"
#include "platform/pastaprograma.h"
#include "sintegra/fgerasintegra.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kFilial = QStringLiteral(
    "INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('10', 'São Paulo');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, RAZAOSOCIAL, CODCIDADE, ESTADO, ENDERECO, BAIRRO,"
    " CEP, TELEFONE) VALUES ('01', 'Loja', '01234567000190', '110042490114', 'Comércio Ltda', '10', 'SP',"
    " 'Rua A, 12', 'Centro', '01001-000', '(11) 3333-4444')");

// Points the program folder at a temporary directory, to keep the options file of a test out of
// the real one. The destructor body runs before the member pasta is destroyed, so the path is
// withdrawn while the directory still exists. Declare it before the window.
struct PastaPrograma {
    QTemporaryDir pasta;
    PastaPrograma() { platform::definePastaPrograma(pasta.path()); }
    ~PastaPrograma() { platform::definePastaPrograma(QString()); }
};

void preenche(TFGeraSintegra& w) {
    w.DataIni->setText("01/02/2024");
    w.DataFim->setText("29/02/2024");
    w.Contato->setText("JOSÉ");
    w.Telefone->setText("1133334444");
    w.Fax->setText("1133334444");
    w.Numero->setText("12");
    w.CEP->setText("01001000");
}

}  // namespace

TEST(SintegraJanela, GeraArquivoLembraOpcoesEFecha) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    GravadorMensagens caixas;
    QTemporaryDir saida;
    const QString nome = saida.filePath("Lerme.TXT");

    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    EXPECT_EQ(w.BtGerar->text(), "&Gerar");
    EXPECT_FALSE(w.Registro60->isHidden());
    int pedidos = 0, fechamentos = 0;
    // The hook runs inside BtGerarClick, which makes it the place to try a nested click; pedidos
    // staying at 1 shows that the click had no effect.
    w.setEscolheArquivo([&] {
        ++pedidos;
        w.BtGerarClick();   // a second click during the run is ignored
        return nome;
    });
    w.setFechamento([&] { ++fechamentos; });
    preenche(w);
    w.caixa("ckECF")->setChecked(false);   // hides the 60 group and unticks 60 D/I/R
    EXPECT_TRUE(w.Registro60->isHidden());
    EXPECT_FALSE(w.caixa("Reg60d")->isChecked());
    w.grupo("RGFinalidade")->button(1)->setChecked(true);

    w.BtGerarClick();
    EXPECT_EQ(pedidos, 1);
    EXPECT_EQ(fechamentos, 0);   // closing waits for the handler to end
    QCoreApplication::processEvents();
    EXPECT_EQ(fechamentos, 1);
    EXPECT_EQ(caixas.textos(), QStringList{"O arquivo foi criado no seguinte diretório: " + nome});
    EXPECT_EQ(w.textoPainel(0), "Arquivo Gerado...");

    QFile f(nome);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = f.readAll().split('\n');
    ASSERT_EQ(linhas.size(), 3);
    // From the fax column on, 10 + 8 + 8 + 3 bytes and the CR make 30. The final 2 of 332 comes
    // from button 1 of RGFinalidade, plus one.
    EXPECT_EQ(linhas[0].mid(97, 30), QByteArray("1133334444" "20240201" "20240229" "332\r"));
    EXPECT_EQ(linhas[1].mid(36, 5), "00012");

    // The window w is still alive here, so the options were saved during the run and not by its
    // destructor. Check boxes are stored as 0 or 1, the group as the id of its checked button.
    const platform::IniFile ini(TFGeraSintegra::ArquivoOpcoes());
    EXPECT_TRUE(ini.caminho().startsWith(programa.pasta.path()));
    EXPECT_EQ(ini.readString("FGeraSintegra", "ckECF"), "0");
    EXPECT_EQ(ini.readString("FGeraSintegra", "ckNfSaidC"), "1");
    EXPECT_EQ(ini.readString("FGeraSintegra", "RGFinalidade"), "1");

    // A new window restores them.
    TFGeraSintegra outra(banco.db(), banco.db(), QStringLiteral("01"));
    EXPECT_FALSE(outra.caixa("ckECF")->isChecked());
    EXPECT_EQ(outra.grupo("RGFinalidade")->checkedId(), 1);
}

TEST(SintegraJanela, ChecagensAntesDoArquivo) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    GravadorMensagens caixas;
    TFGeraSintegra w(banco.db(), banco.db(), QStringLiteral("01"));
    int pedidos = 0;
    w.setEscolheArquivo([&] {
        ++pedidos;
        return QString();   // cancelled
    });
    struct Caso {
        QString fim, mensagem;
    };
    const Caso casos[] = {
        {"31/01/2024", "Data final não pode ser menor do que a data inicial!"},
        {"29/02/2024", ""},   // reaches the file question, which is cancelled
    };
    for (const Caso& c : casos) {
        caixas.registros.clear();
        preenche(w);
        w.DataFim->setText(c.fim);
        w.BtGerarClick();
        EXPECT_EQ(caixas.textos().join("|"), c.mensagem);
        // The same window serves both cases, so the button has to come back after a refusal as
        // well as after a cancelled question.
        EXPECT_TRUE(w.BtGerar->isEnabled());
    }
    EXPECT_EQ(pedidos, 1);

    // An empty end date is filled from the start date's month.
    preenche(w);
    // 2024 is a leap year, so the month of 15/02 ends on the 29th.
    w.DataIni->setText("15/02/2024");
    w.DataFim->clear();
    EXPECT_TRUE(w.ValidaDataInicial());
    EXPECT_EQ(w.DataFim->text(), "29/02/2024");
}

TEST(SintegraJanela, SairFechaAJanelaFilhaDepoisDoManipulador) {
    BancoTeste banco;
    banco.executa(kFilial);
    PastaPrograma programa;
    QMdiArea area;
    auto* w = new TFGeraSintegra(banco.db(), banco.db(), QStringLiteral("01"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sw = area.addSubWindow(w);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    // QPointer turns null when the window is destroyed, which a raw pointer could not show.
    QPointer<QWidget> ref(w);
    w->BtSairClick();
    EXPECT_TRUE(ref);   // still there while the handler runs
    QCoreApplication::processEvents();
    // With no event loop running, processEvents does not carry out deferred deletions, so they are
    // sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(area.subWindowList().isEmpty());
}
