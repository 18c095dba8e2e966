// The SINTEGRA settings window, offscreen on a real database: what it shows,
// what "&OK" saves, what Esc leaves alone, and a failed save.

#include "base/globais.h"
#include "sintegra/ui/configurasintegra.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"

#include <QCheckBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

// Opens the settings window on a new database in each test, acts on it from inside its own modal
// loop and then reads PARALIV and PARADIVEMP to see what was saved. The logged-in branch is set
// before the window is built, because it decides which PARADIVEMP row is used and whether the
// decree box is shown. OK writes both tables as one unit, while Esc and the exit button leave them
// untouched. Message boxes go to a recorder, so their text can be checked without anyone closing
// them.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

const QString kMensagemDecreto = QStringLiteral(
    "Como a opção \"Gerar registros do decreto 47547 MG\" está marcada,\r"
    "será obrigatória a geração dos Registros 88EAN, 88DV, 88STES e 88STITNF.\r"
    "Os seus respectivos parâmetros permanecerão marcados.");

// Gives "<nenhum>" for a failed query or no row and "<nulo>" for a null, so neither is mistaken
// for a stored value.
QString valor(BancoTeste& banco, const QString& sql) {
    QSqlQuery q(banco.db());
    if (!q.exec(sql) || !q.next()) return QStringLiteral("<nenhum>");
    return q.value(0).isNull() ? QStringLiteral("<nulo>") : q.value(0).toString();
}

// Sets the global branch for the length of a scope. The destructor clears it even when a fatal
// check leaves the test early, so the next test does not inherit the branch.
struct Filial {
    explicit Filial(const char* codigo) { CodEmpresaLogada.set(QLatin1String(codigo)); }
    ~Filial() { CodEmpresaLogada.limpa(); }
};

// Runs the window modally; acao works on it while it is open.
template <class F>
void executa(TFormConfiguraSintegra& janela, F acao) {
    // Queued before Executa() blocks, the action runs as soon as the modal loop starts. It must
    // end by closing the window, or Executa() never returns and the test hangs.
    QTimer::singleShot(0, &janela, [&janela, acao] { acao(janela); });
    janela.Executa();
}

// Both branches have the decree set to 1, so the difference between them in the tests comes from
// the state, MG or SP. PARALIV stays empty on purpose.
const QString kBanco = QStringLiteral(
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('01', 'Loja de Minas', 'MG');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, ESTADO) VALUES ('02', 'Loja de SP', 'SP');"
    "INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, CAMPOINTEGER) VALUES ('01', 'GERADECRETO47547', 1);"
    "INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, CAMPOINTEGER) VALUES ('02', 'GERADECRETO47547', 1)");

}  // namespace

TEST(ConfiguraSintegraJanela, ParalivVazioGanhaUmaLinhaNoOk) {
    BancoTeste banco;
    banco.executa(kBanco);
    Filial filial("01");
    GravadorMensagens caixas;
    TFormConfiguraSintegra janela(nullptr, banco.db());
    EXPECT_EQ(janela.windowTitle(), "Configurações do Sintegra/Livros Fiscais");
    executa(janela, [](TFormConfiguraSintegra& j) {
        // With no PARALIV row to read, the boxes open unticked.
        EXPECT_FALSE(j.ChkControlaEstoqueLocalizacao->isChecked());
        EXPECT_FALSE(j.chkMapaResumo->isChecked());
        j.ChkControlaEstoqueLocalizacao->setChecked(true);
        j.ckConsiderarVlrContabilNFImportacao->setChecked(true);
        j.BtOk->click();
    });
    EXPECT_EQ(valor(banco, "SELECT COUNT(*) FROM PARALIV"), "1");
    // The letters follow the column order: S from ChkControlaEstoqueLocalizacao, which is kept in
    // FRETECIFNOSINTEGRA despite its name, S from the import box and N from the untouched
    // chkMapaResumo.
    EXPECT_EQ(valor(banco, "SELECT FRETECIFNOSINTEGRA || VLRCONTABILNFIMPORTADAECF || EMITEMAPARESUMO FROM PARALIV"),
              "SSN");
    EXPECT_EQ(valor(banco, "SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '01'"), "1");
    EXPECT_TRUE(caixas.textos().isEmpty());
}

TEST(ConfiguraSintegraJanela, FilialDeMinasComDecretoAbreMarcadaSemMensagem) {
    BancoTeste banco;
    banco.executa(kBanco);
    banco.executa(QStringLiteral("INSERT INTO PARALIV (FRETECIFNOSINTEGRA, VLRCONTABILNFIMPORTADAECF, EMITEMAPARESUMO)"
                                 " VALUES ('N', 'S', 'N')"));
    Filial filial("01");
    GravadorMensagens caixas;
    TFormConfiguraSintegra janela(nullptr, banco.db());
    executa(janela, [&caixas](TFormConfiguraSintegra& j) {
        // isHidden() tells whether the box itself was hidden, whatever the state of the window
        // around it.
        EXPECT_FALSE(j.chkApuracaoICMSST->isHidden());
        EXPECT_TRUE(j.chkApuracaoICMSST->isChecked());
        EXPECT_TRUE(j.ckConsiderarVlrContabilNFImportacao->isChecked());
        // Loading a ticked decree must not set off the message that a user's click gives.
        EXPECT_TRUE(caixas.textos().isEmpty());
        // Ticking or unticking "Emite mapa resumo" while the decree is ticked
        // repeats what the decree means.
        QTest::mouseClick(j.chkMapaResumo, Qt::LeftButton);
        // The second click undoes the first, so the setting ends as it began and is saved as N
        // below.
        QTest::mouseClick(j.chkMapaResumo, Qt::LeftButton);
        EXPECT_EQ(caixas.textos(), (QStringList{kMensagemDecreto, kMensagemDecreto}));
        QTest::mouseClick(j.chkApuracaoICMSST, Qt::LeftButton);   // unticked: nothing to say
        EXPECT_EQ(caixas.textos().size(), 2);
        QTest::mouseClick(j.btnHelp, Qt::LeftButton);
        EXPECT_EQ(caixas.textos().last(),
                  "Este parâmetro deve ser marcado em caso de divergência nos valores apontados nos registros 60A e "
                  "as Reduções Z.");
        j.BtOk->click();
    });
    EXPECT_EQ(valor(banco, "SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '01'"), "0");
    // Same values as inserted: only the decree was changed for good.
    EXPECT_EQ(valor(banco, "SELECT FRETECIFNOSINTEGRA || VLRCONTABILNFIMPORTADAECF || EMITEMAPARESUMO FROM PARALIV"),
              "NSN");
}

TEST(ConfiguraSintegraJanela, ForaDeMinasSemCaixaDoDecretoEOkGravaZero) {
    BancoTeste banco;
    banco.executa(kBanco);
    Filial filial("02");
    GravadorMensagens caixas;
    TFormConfiguraSintegra janela(nullptr, banco.db());
    executa(janela, [](TFormConfiguraSintegra& j) {
        // The row of branch 02 holds 1, yet outside MG the box is hidden and unticked, so OK
        // writes 0 over it.
        EXPECT_TRUE(j.chkApuracaoICMSST->isHidden());
        EXPECT_FALSE(j.chkApuracaoICMSST->isChecked());
        j.BtOk->click();
    });
    EXPECT_EQ(valor(banco, "SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '02'"), "0");
}

TEST(ConfiguraSintegraJanela, EscESairFechamSemGravar) {
    BancoTeste banco;
    banco.executa(kBanco);
    Filial filial("01");
    GravadorMensagens caixas;
    for (bool esc : {true, false}) {
        TFormConfiguraSintegra janela(nullptr, banco.db());
        executa(janela, [esc](TFormConfiguraSintegra& j) {
            j.ChkControlaEstoqueLocalizacao->setChecked(true);
            j.ChkControlaEstoqueLocalizacao->setFocus();
            // The key goes to the focused check box, as it would for a user, and has to reach the
            // dialog from there.
            if (esc) QTest::keyClick(j.ChkControlaEstoqueLocalizacao, Qt::Key_Escape);
            else j.BtSair->click();
        });
        EXPECT_EQ(janela.result(), QDialog::Rejected);
        EXPECT_EQ(valor(banco, "SELECT COUNT(*) FROM PARALIV"), "0");
        // Still 1, although the box in the window was only discarded and not reset.
        EXPECT_EQ(valor(banco, "SELECT CAMPOINTEGER FROM PARADIVEMP WHERE ID_CODEMPRESA = '01'"), "1");
    }
}

TEST(ConfiguraSintegraJanela, EnterPassaAoProximoControle) {
    BancoTeste banco;
    banco.executa(kBanco);
    Filial filial("01");
    GravadorMensagens caixas;
    TFormConfiguraSintegra janela(nullptr, banco.db());
    executa(janela, [](TFormConfiguraSintegra& j) {
        j.activateWindow();
        j.ChkControlaEstoqueLocalizacao->setFocus();
        QTest::keyClick(j.ChkControlaEstoqueLocalizacao, Qt::Key_Return);
        // focusWidget() asks the window which child holds its focus, so the result does not depend
        // on the window being the active one on the desktop.
        EXPECT_EQ(j.focusWidget(), j.ckConsiderarVlrContabilNFImportacao);
        // The Up key walks the same order backwards.
        QTest::keyClick(j.ckConsiderarVlrContabilNFImportacao, Qt::Key_Up);
        EXPECT_EQ(j.focusWidget(), j.ChkControlaEstoqueLocalizacao);
        EXPECT_TRUE(j.isVisible());   // Enter did not close it
        j.BtSair->click();
    });
}

TEST(ConfiguraSintegraJanela, FalhaAoGravarAvisaEDesfazTudo) {
    BancoTeste banco;
    banco.executa(kBanco);
    // The check refuses 0 and 1, the values the decree box can give, so the write to PARADIVEMP
    // fails while the one to PARALIV is valid.
    banco.executa(QStringLiteral(
        "INSERT INTO PARALIV (FRETECIFNOSINTEGRA, VLRCONTABILNFIMPORTADAECF, EMITEMAPARESUMO) VALUES ('N', 'N', 'N');"
        "ALTER TABLE PARADIVEMP ADD CONSTRAINT CK_TESTE_DECRETO CHECK (CAMPOINTEGER > 5)"));
    Filial filial("01");
    GravadorMensagens caixas;
    TFormConfiguraSintegra janela(nullptr, banco.db());
    executa(janela, [](TFormConfiguraSintegra& j) {
        // Set by code and not by a click, so the decree message stays away and the failure is the
        // only box.
        j.chkMapaResumo->setChecked(true);
        j.BtOk->click();
    });
    ASSERT_EQ(caixas.registros.size(), 1u);
    EXPECT_EQ(caixas.registros[0].tipo, TipoMensagem::Alerta);
    EXPECT_TRUE(caixas.registros[0].texto.startsWith("Ocorreu erro ao tentar gravar parâmetros.\rMotivo: "))
        << caixas.registros[0].texto.toStdString();
    // The window had S for this column. Reading N shows that the PARALIV change was undone
    // together with the failed write.
    EXPECT_EQ(valor(banco, "SELECT EMITEMAPARESUMO FROM PARALIV"), "N");
}
