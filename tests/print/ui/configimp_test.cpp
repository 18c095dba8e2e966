/*
 * Tests the window that edits a report's print settings, against a test database. Ambiente
 * supplies a row of defaults and resets the global values; the window shows the report's stored
 * row or, without one, those defaults. OK then either saves a row, for this computer or as the
 * default, or leaves the values in VetorImpressao, where ConfiguraImpressao takes them for one
 * report.
 */
#include "print/ui/configimp.h"

#include "base/globais.h"
#include "data/funcoesbd.h"
#include "print/ambienteimpressao.h"
#include "print/configuraimpressao.h"
#include "print/printfast.h"
#include "print/relatorp.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"
#include "widgets/numedit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Lets GoogleTest show a QString as text in failure messages. The lookup goes by the argument's
// namespace, so this stands in the global one, outside the unnamed namespace below.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// The members are built before the constructor's body runs, so the database is ready for the
// INSERT. The values set here are global to the process, hence the same clean-up in the
// destructor: one-time settings left over would reach the next test.
struct Ambiente {
    Ambiente() {
        CodigoSistemaAtual.set(QStringLiteral("STG"));
        CodEmpresaLogada.set(QStringLiteral("001"));
        VetorImpressao.set(TVetorImpressao{});
        PreviewPrintForWindows.set(false);
        banco.executa(QStringLiteral(
            "INSERT INTO RLPADRAO (SISTEMA, OPCAOMENU, TAMANHOFORM, LINHASCABECALHO, LINHASRODAPE, PORTA, IMPRESSORA, "
            "COMPRESSAO, NEGRITO, EXPANDIDO, XL_P) VALUES ('STG', 'SINTEGRA', 70, 2, 4, 'LPT2', 'pfRima', 'pCompr20', "
            "'V', 'F', 'V')"));
    }
    ~Ambiente() {
        VetorImpressao.set(TVetorImpressao{});
        PreviewPrintForWindows.set(false);
        CodigoSistemaAtual.limpa();
        CodEmpresaLogada.limpa();
    }
    // The RELATORP rows as "CONFIGLOCAL TAMANHOFORM PORTA NEGRITO ESTILOWINDOWS PAISAGEM".
    QStringList linhas() {
        QSqlDatabase db = banco.db();
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT CONFIGLOCAL, TAMANHOFORM, PORTA, NEGRITO, ESTILOWINDOWS, PAISAGEM "
                                          "FROM RELATORP ORDER BY CONFIGLOCAL")));
        QStringList r;
        while (q.next()) {
            QStringList campos;
            // Trimmed so that padding in a column does not matter. An empty or null field keeps
            // its place and shows as two blanks in a row.
            for (int i = 0; i < 6; ++i) campos << q.value(i).toString().trimmed();
            r << campos.join(QLatin1Char(' '));
        }
        return r;
    }
    BancoTeste banco;
    AmbienteImpressao amb;
    // The name under which this computer's own row is stored in CONFIGLOCAL.
    const QString computador = getNomeComputador();
};

// Needs a ticked button in the group, since checkedButton() is null without one. The setting is
// read from the button's "valor" property, not from its caption.
QString compressao(const TConfigImp& j) {
    return j.GrupoCompressao->checkedButton()->property("valor").toString();
}

}  // namespace

TEST(ConfigImp, SemLinhaMostraOsPadroesEAjusteDeUmaVez) {
    Ambiente a;
    GravadorMensagens caixas;
    TConfigImp janela(QStringLiteral("SINTEGRA"), a.banco.db());
    janela.show();
    // Handles the events queued by show() before the fields are read.
    QApplication::processEvents();
    EXPECT_EQ(janela.Linhas->Value(), 70);
    EXPECT_EQ(janela.Cabecalho->Value(), 2);
    EXPECT_EQ(janela.Rodape->Value(), 4);
    EXPECT_EQ(janela.PortaEscolhida(), QStringLiteral("LPT2"));
    EXPECT_EQ(janela.MostraImpressoras->currentData().toString(), QStringLiteral("pfRima"));
    EXPECT_EQ(compressao(janela), QStringLiteral("pCompr20"));
    EXPECT_TRUE(janela.CheckNegrito->isChecked());
    EXPECT_FALSE(janela.CheckExpandido->isChecked());
    // Comes from XL_P = 'V' in the defaults row.
    EXPECT_TRUE(janela.Check8Linhas->isChecked());
    EXPECT_FALSE(janela.CheckLocal->isChecked());
    // With no row for this computer the box is free to tick; GravaLocalEComoPadrao shows it fixed
    // once there is one.
    EXPECT_TRUE(janela.CheckLocal->isEnabled());

    // OK with neither box: the values once, as the window shows them.
    janela.CheckNegrito->setChecked(false);
    janela.ChkImpWindows->setChecked(true);
    janela.ckImprimePaisagem->setChecked(true);
    janela.BtOK->click();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_TRUE(caixas.registros.empty());
    EXPECT_TRUE(a.linhas().isEmpty());
    // In order: form, header and footer lines, port, compression, bold, expanded, 8 lines,
    // printer, Windows printing, landscape. Flags are "True" or "False" here, not the 'V' and 'F'
    // of the tables, and bold is "False" because the box was just cleared.
    const TVetorImpressao esperado = {QStringLiteral("70"),    QStringLiteral("2"),     QStringLiteral("4"),
                                      QStringLiteral("LPT2"),  QStringLiteral("pCompr20"), QStringLiteral("False"),
                                      QStringLiteral("False"), QStringLiteral("True"),  QStringLiteral("pfRima"),
                                      QStringLiteral("True"),  QStringLiteral("True")};
    EXPECT_EQ(VetorImpressao.get(), esperado);

    // The next report prints with them once ...
    {
        TPrintFast p;
        p.Preview = true;
        ASSERT_TRUE(ConfiguraImpressao(p, QStringLiteral("SINTEGRA"), a.banco.db()));
        EXPECT_EQ(p.QtLines, 64);  // 70 - 2 - 4, through the system's printer
        EXPECT_TRUE(p.Windows.PrintForWindows);
        EXPECT_TRUE(p.Paisagem);
        EXPECT_EQ(p.PrinterName, TPrinterName::pfRima);
    }
    // ... and the one after it with the stored row.
    a.banco.executa(QStringLiteral(
        "INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASCABECALHO, "
        "LINHASRODAPE) VALUES ('STG', 'SINTEGRA', '0', '*DEFAULT*', 30, 1, 1)"));
    // A fresh engine gets 30 - 1 - 1 = 28 lines from the row; 64 again would mean that the
    // one-time values had not been used up.
    TPrintFast seguinte;
    seguinte.Preview = true;
    ASSERT_TRUE(ConfiguraImpressao(seguinte, QStringLiteral("SINTEGRA"), a.banco.db()));
    EXPECT_EQ(seguinte.QtLines, 28);
    EXPECT_FALSE(seguinte.Paisagem);
}

TEST(ConfigImp, GravaLocalEComoPadrao) {
    Ambiente a;
    GravadorMensagens caixas;
    {
        TConfigImp janela(QStringLiteral("SINTEGRA"), a.banco.db());
        janela.show();
        QApplication::processEvents();
        janela.Linhas->setValue(66);
        // Set as edit text because the port is not an entry of the list; unescaped it reads
        // \\servidor\epson.
        janela.MostraPorta->setEditText(QStringLiteral("\\\\servidor\\epson"));  // a shared printer, typed
        janela.CheckLocal->setChecked(true);
        janela.ChkImpWindows->setChecked(true);
        // Planted so that there is something to clear: without it the vector would be empty before
        // the save as well.
        VetorImpressao.set({QStringLiteral("40")});
        janela.BtOK->click();
        EXPECT_EQ(VetorImpressao.get(), TVetorImpressao{});  // a save clears the one-time values
    }
    // One row, under the computer's name. Bold is 'V' from the defaults, as its box was not
    // touched, and landscape stays 'F'.
    EXPECT_EQ(a.linhas(), QStringList{a.computador + QStringLiteral(" 66 \\\\servidor\\epson V V F")});
    {
        // The computer's own row: "Configuração Local" ticked and fixed; the typed port as typed.
        TConfigImp janela(QStringLiteral("SINTEGRA"), a.banco.db());
        janela.show();
        QApplication::processEvents();
        EXPECT_TRUE(janela.LinhaPropria());
        EXPECT_TRUE(janela.CheckLocal->isChecked());
        // Disabled stops the user, not the code: the setChecked(false) further down still works
        // and leads to the save as default.
        EXPECT_FALSE(janela.CheckLocal->isEnabled());
        EXPECT_EQ(janela.MostraPorta->currentText(), QStringLiteral("\\\\servidor\\epson"));
        // Ambiente starts this flag at false, so it was turned on along the way, in line with the
        // stored Windows printing.
        EXPECT_TRUE(PreviewPrintForWindows.get());
        EXPECT_TRUE(janela.Panel1->text().endsWith(QStringLiteral(" (") + a.computador + QLatin1Char(')')));
        // Saved as the default: this computer's row goes.
        janela.CheckLocal->setChecked(false);
        janela.CheckPadrao->setChecked(true);
        // Entry 3 is stored as LPT3; entry 0 stands for no port, as LinhaAntigaComSMarcaAsCaixas
        // shows.
        janela.MostraPorta->setCurrentIndex(3);
        janela.BtOK->click();
    }
    // The default row replaces the local one instead of joining it. Its 66 lines and flags were
    // loaded from the local row, and the port is the new choice.
    EXPECT_EQ(a.linhas(), QStringList{QStringLiteral("*DEFAULT* 66 LPT3 V V F")});
    EXPECT_TRUE(caixas.registros.empty()) << caixas.textos().join('|').toStdString();
}

TEST(ConfigImp, MinimoDeDezLinhas) {
    Ambiente a;
    GravadorMensagens caixas;
    TConfigImp janela(QStringLiteral("SINTEGRA"), a.banco.db());
    janela.show();
    QApplication::processEvents();
    // Ticked so that OK would write a row; otherwise the empty table after the refusal would prove
    // nothing.
    janela.CheckLocal->setChecked(true);
    janela.Linhas->setValue(9);
    janela.BtOK->click();
    EXPECT_EQ(caixas.textos(), QStringList{QStringLiteral("A quantidade mínima permitida para o número de linhas é 10!")});
    EXPECT_TRUE(janela.isVisible());
    EXPECT_TRUE(a.linhas().isEmpty());
    // The limit itself is accepted: 9 is refused with the window left open and nothing stored, 10
    // saves and closes it.
    janela.Linhas->setValue(10);
    janela.BtOK->click();
    EXPECT_FALSE(janela.isVisible());
    EXPECT_EQ(a.linhas().size(), 1);
}

TEST(ConfigImp, LinhaAntigaComSMarcaAsCaixas) {
    Ambiente a;
    // Flags stored as 'S' have to tick the boxes just as 'V' does. Form, port and compression
    // differ from the defaults row, so a window showing the defaults by mistake would fail.
    a.banco.executa(QStringLiteral(
        "INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, LINHASCABECALHO, "
        "LINHASRODAPE, PORTA, COMPRESSAO, NEGRITO, EXPANDIDO, XL_P, IMPRESSORA, ESTILOWINDOWS, PAISAGEM) VALUES "
        "('STG', 'SINTEGRA', '0', '*DEFAULT*', 66, 3, 3, '', 'pElite12', 'S', 'F', 'S', 'pfPadraoIBM', 'S', 'S')"));
    TConfigImp janela(QStringLiteral("SINTEGRA"), a.banco.db());
    janela.show();
    QApplication::processEvents();
    // The row found is the shared "*DEFAULT*" one, so it does not count as this computer's own and
    // the local box stays clear.
    EXPECT_FALSE(janela.LinhaPropria());
    EXPECT_FALSE(janela.CheckLocal->isChecked());
    EXPECT_EQ(janela.Linhas->Value(), 66);
    EXPECT_EQ(janela.MostraPorta->currentIndex(), 0);
    // An empty port in the row selects the first entry and reads back as an empty string, without
    // falling back to the LPT2 of the defaults.
    EXPECT_EQ(janela.PortaEscolhida(), QString());
    EXPECT_EQ(compressao(janela), QStringLiteral("pElite12"));
    EXPECT_TRUE(janela.CheckNegrito->isChecked());
    EXPECT_FALSE(janela.CheckExpandido->isChecked());
    EXPECT_TRUE(janela.Check8Linhas->isChecked());
    EXPECT_TRUE(janela.ChkImpWindows->isChecked());
    EXPECT_TRUE(janela.ckImprimePaisagem->isChecked());
    // "&Restaura Padrão": the defaults, Windows printing and landscape left alone.
    janela.BtPadrao->click();
    // Back from 66 to the 70 of the row Ambiente inserted; the port likewise goes from empty to
    // LPT2.
    EXPECT_EQ(janela.Linhas->Value(), 70);
    EXPECT_EQ(janela.PortaEscolhida(), QStringLiteral("LPT2"));
    EXPECT_FALSE(janela.CheckExpandido->isChecked());
    // The INSERT for the defaults names no column for Windows printing or landscape, so the ticks
    // loaded from the report's row remain.
    EXPECT_TRUE(janela.ChkImpWindows->isChecked());
    EXPECT_TRUE(janela.ckImprimePaisagem->isChecked());
}
