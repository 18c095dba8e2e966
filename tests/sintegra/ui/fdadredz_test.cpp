/*
 * Drives the real TFDadRedZ window through simulated keys, clicks and direct handler calls, and
 * checks its fields, focus, recorded message boxes and the rows of ECFGERAL. Janela gives each
 * test a database, a message recorder and an active window; chave types the ECF and date that
 * identify a row, and linha reads that row back. An operation starts from rest, takes the key,
 * then the values, and ends with OK, Cancel or a delete, after which emRepouso tells whether the
 * window is idle again. Answers to questions must be queued before the call that asks them. The
 * printing test also sets program-wide values and clears them when it ends.
 */
#include "sintegra/ui/fdadredz.h"

#include "base/funcoes.h"
#include "base/globais.h"
#include "data/conexoesmenu.h"
#include "print/ambienteimpressao.h"
#include "print/configuraimpressao.h"
#include "print/ui/respostasimpressao.h"
#include "support/bancoteste.h"
#include "support/relatorioimpresso.h"
#include "support/caixasmascaradas.h"
#include "support/gravadormensagens.h"
#include "widgets/numedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Gives gtest a readable form of a QString in failure messages. It stands outside the unnamed
// namespace because gtest finds it by argument-dependent lookup, which searches the namespace of
// QString and would not look into an unnamed one.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A row of ECFGERAL for the branch given.
QString linhaEcf(const QString& empresa, const QString& pdv, const QString& data, const QString& num,
                 std::initializer_list<std::pair<const char*, double>> valores = {}) {
    // The two lists grow in step, one column name with one value, so the statement stays valid for
    // whatever extra columns are passed. With none, the row holds just its key and counter.
    QString colunas = QStringLiteral("CODEMPRESA, PDV, DTULTRED, NUMULTRED");
    // The four values go in with a single arg call, so a percent sign inside one is not taken for
    // another placeholder. They are quoted but not escaped: pass texts without apostrophes, and
    // the date as yyyy-mm-dd.
    QString dados = QStringLiteral("'%1', '%2', '%3', '%4'").arg(empresa, pdv, data, num);
    for (const auto& [coluna, valor] : valores) {
        colunas += QStringLiteral(", ") + QLatin1String(coluna);
        // Fixed notation with two decimals keeps large totals exact: 1234567.89 is written as
        // 1234567.89, where the default format of QString::number would give 1.23457e+06.
        dados += QStringLiteral(", ") + QString::number(valor, 'f', 2);
    }
    return QStringLiteral("INSERT INTO ECFGERAL (%1) VALUES (%2)").arg(colunas, dados);
}

// The window on a fresh database of branch "01", shown and active, with its
// message boxes recorded.
struct Janela {
    // The script given in antes runs before the window is created, so the window meets the changed
    // tables and rows from the start. An empty text runs nothing.
    explicit Janela(const QString& antes = QString()) {
        if (!antes.isEmpty()) banco.executa(antes);
        w = std::make_unique<TFDadRedZ>(banco.db(), QStringLiteral("01"));
        w->show();
        // The window has to be the active one because hasFocus is true just for a widget of the
        // active window, and many checks below rest on it.
        QApplication::setActiveWindow(w.get());
        // A gtest ASSERT macro returns from the function it is in, which a constructor does not
        // allow, so a window that fails to become active is reported and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Puts the focus on the field first, so that the key press is followed by the move to the next
    // field as it would be for a user; the tests then check where the focus went.
    static void enter(QWidget* campo) {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_Return);
    }
    // Types the key of a row and leaves both fields with Enter.
    void chave(const QString& ecf, const QString& data) {
        // The ECF goes first because Enter on the date is what looks the pair up. Enter on the ECF
        // also fills it with zeros, so "1" is looked up as "0001".
        w->ECF->setText(ecf);
        enter(w->ECF);
        w->DtUltRed->setText(data);
        enter(w->DtUltRed);
    }
    // Reads the stored row straight from the table, past the window. It looks at branch '01' alone
    // and needs the ECF with its zeros. No row gives an empty record, which the callers test with
    // isEmpty.
    QSqlRecord linha(const QString& pdv, const QString& data) {
        QSqlDatabase db = banco.db();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT * FROM ECFGERAL WHERE CODEMPRESA = '01' AND PDV = ? AND DTULTRED = ?"));
        q.addBindValue(pdv);
        // Converts the date as the window shows it, 05/02/2024, to a QDate for the bind. A text in
        // another format gives an invalid date, which looks the same to the caller as a missing
        // row.
        q.addBindValue(QDate::fromString(data, QStringLiteral("dd/MM/yyyy")));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.next() ? q.record() : QSqlRecord();
    }
    // The idle state seen from outside: no operation code, Include and Consult open, the buttons
    // that need a record or an operation closed, the key field closed and the first status panel
    // blank. The terms are joined, so a failure does not tell which one broke.
    bool emRepouso() const {
        return w->Opcao.isEmpty() && w->BtInc->isEnabled() && w->BtCons->isEnabled() && !w->BtAlt->isEnabled() &&
               !w->BtExc->isEnabled() && !w->BtOk->isEnabled() && !w->BtCancelar->isEnabled() &&
               !w->ECF->isEnabled() && w->textoPainel(0).isEmpty();
    }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // window goes while its database and the message recorder still exist.
    BancoTeste banco;
    GravadorMensagens caixas;
    std::unique_ptr<TFDadRedZ> w;
};

}  // namespace

// Takes one record through its whole life in a single window. Each step starts from what the step
// before left in the table, so the steps cannot be moved or run alone.
TEST(DadosReducaoZ, IncluiConsultaAlteraEExclui) {
    Janela j;
    TFDadRedZ& w = *j.w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Dados Gerais da Redução Z"));
    EXPECT_TRUE(j.emRepouso());

    // Include.
    QTest::keyClick(&w, Qt::Key_F2);
    EXPECT_EQ(w.Opcao, QStringLiteral("I"));
    EXPECT_EQ(w.textoPainel(0), QStringLiteral("Inclusão"));
    j.chave(QStringLiteral("1"), QStringLiteral("05/02/2024"));
    EXPECT_EQ(w.ECF->text(), QStringLiteral("0001"));
    // Once the key is accepted both key fields close, so the values typed from here on cannot end
    // up under another key.
    EXPECT_FALSE(w.ECF->isEnabled());
    EXPECT_FALSE(w.DtUltRed->isEnabled());
    EXPECT_TRUE(w.NumUltRed->hasFocus());
    w.NumUltRed->setText(QStringLiteral("12"));
    Janela::enter(w.NumUltRed);
    EXPECT_EQ(w.NumUltRed->text(), QStringLiteral("0012"));
    // The grand total takes no part in the net sale: the result checked below is 300 + 200 - 10 -
    // 5 = 485.
    w.GrdTotal->setValue(123456.78);
    w.TotalDinheiro->setValue(300);
    w.TotalCartao->setValue(200);
    w.TotalTroco->setValue(10);
    w.Suprimentos->setValue(5);
    w.Sangria->setValue(40);  // not part of the net sale
    EXPECT_DOUBLE_EQ(w.TotVendLiq->Value(), 485);
    // This has to come after the payment totals. Changing one of them computes the net sale again
    // and would replace the 480 with 485.
    w.TotVendLiq->setValue(480);  // typed by hand over the computed value
    // These two values come after the hand-typed net sale and must leave it alone; the row saved
    // below still has 480.
    w.Cancelamentos->setValue(7.5);
    w.AcrescimoFinanc->setValue(1.25);
    // Enter on the change total leads to the OK button, which closes the path through the fields
    // by keyboard.
    Janela::enter(w.TotalTroco);
    EXPECT_TRUE(w.BtOk->hasFocus());
    w.BtOkClick();
    // An inclusion that works shows no message. If one does appear, its text is printed with the
    // failure.
    EXPECT_TRUE(j.caixas.registros.empty()) << j.caixas.textos().join('|').toStdString();
    EXPECT_TRUE(j.emRepouso());
    QSqlRecord r = j.linha(QStringLiteral("0001"), QStringLiteral("05/02/2024"));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.value("NUMULTRED").toString(), QStringLiteral("0012"));
    // The column names differ from the field names, so these checks also prove that each value
    // went to its own column: Suprimentos to SUPRIMENTO, AcrescimoFinanc to ACRESFINAN.
    EXPECT_DOUBLE_EQ(r.value("GRADTOTAL").toDouble(), 123456.78);
    EXPECT_DOUBLE_EQ(r.value("TOTVENDLIQ").toDouble(), 480);
    EXPECT_DOUBLE_EQ(r.value("SANGRIA").toDouble(), 40);
    EXPECT_DOUBLE_EQ(r.value("SUPRIMENTO").toDouble(), 5);
    EXPECT_DOUBLE_EQ(r.value("TOTALTROCO").toDouble(), 10);
    EXPECT_DOUBLE_EQ(r.value("CANCELAMENTO").toDouble(), 7.5);
    EXPECT_DOUBLE_EQ(r.value("ACRESFINAN").toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(r.value("TOTALFINANCIAMENTO").toDouble(), 0);

    // Consult: the stored values, the stored net sale included.
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(w.textoPainel(0), QStringLiteral("Consulta"));
    j.chave(QStringLiteral("1"), QStringLiteral("05/02/2024"));
    EXPECT_EQ(w.NumUltRed->text(), QStringLiteral("0012"));
    EXPECT_DOUBLE_EQ(w.GrdTotal->Value(), 123456.78);
    // Loading the payment totals must not leave a computed value here: they would give 485, while
    // the stored net sale is 480.
    EXPECT_DOUBLE_EQ(w.TotVendLiq->Value(), 480);
    EXPECT_FALSE(w.NumUltRed->isEnabled());
    EXPECT_TRUE(w.BtAlt->isEnabled());
    EXPECT_TRUE(w.BtExc->isEnabled());
    EXPECT_FALSE(w.BtOk->isEnabled());
    // After a consultation the focus rests on Cancel, so a stray Enter does not lead to a change
    // or a delete.
    EXPECT_TRUE(w.BtCancelar->hasFocus());

    // Alter the consulted record.
    w.BtAltClick();
    EXPECT_EQ(w.textoPainel(0), QStringLiteral("Alteração"));
    EXPECT_TRUE(w.NumUltRed->hasFocus());
    // The key stays closed during a change, so the record altered is the one that was consulted.
    EXPECT_FALSE(w.ECF->isEnabled());
    w.NumUltRed->setText(QStringLiteral("13"));
    w.GrdTotal->setValue(200000);
    w.TotalDinheiro->setValue(310);  // the net sale follows: 310 + 200 - 10 - 5
    // A real click moves the focus away from the counter, and that is what turns "13" into "0013".
    // Where BtOkClick is called directly, the counter is first left with Enter or typed in full.
    QTest::mouseClick(w.BtOk, Qt::LeftButton);  // leaving the counter zero-fills it
    EXPECT_TRUE(j.emRepouso());
    r = j.linha(QStringLiteral("0001"), QStringLiteral("05/02/2024"));
    EXPECT_EQ(r.value("NUMULTRED").toString(), QStringLiteral("0013"));
    EXPECT_DOUBLE_EQ(r.value("GRADTOTAL").toDouble(), 200000);
    // The stored 480 gave way to the computed value as soon as the cash total changed. Sangria,
    // checked next, keeps its 40 and had no part in the sum.
    EXPECT_DOUBLE_EQ(r.value("TOTVENDLIQ").toDouble(), 495);
    EXPECT_DOUBLE_EQ(r.value("SANGRIA").toDouble(), 40);

    // Delete: No keeps the row, Yes deletes it at once.
    for (bool sim : {false, true}) {
        // Each pass consults the record again, because the delete acts on the record on screen.
        // The No pass comes first: after Yes there would be no row left to consult.
        w.BtConsClick();
        j.chave(QStringLiteral("0001"), QStringLiteral("05/02/2024"));
        j.caixas.registros.clear();
        j.caixas.respostas = {sim};
        w.BtExcClick();
        EXPECT_EQ(j.caixas.textos(), QStringList{QStringLiteral("Deseja realmente excluir esta Redução Z?")});
        EXPECT_TRUE(j.caixas.registros[0].padraoNao);  // Enter keeps the row
        // With No the row must be there and isEmpty is false; with Yes it must be gone. Comparing
        // with sim covers both passes.
        EXPECT_EQ(j.linha(QStringLiteral("0001"), QStringLiteral("05/02/2024")).isEmpty(), sim);
        EXPECT_EQ(j.emRepouso(), sim);
        if (!sim) {
            // No leaves the window in the delete operation with the record loaded, so Cancel has
            // to bring it back to rest before the next pass can consult.
            EXPECT_EQ(w.Opcao, QStringLiteral("E"));
            w.BtCancelarClick();
        }
    }
}

// Walks through the refusals of the key and counter fields in one window, using a stored row for
// key 0001 and 05/02/2024 as the duplicate.
TEST(DadosReducaoZ, ChavesMensagensEDuplicidade) {
    Janela j(linhaEcf("01", "0001", "2024-02-05", "0012"));
    TFDadRedZ& w = *j.w;

    w.BtIncClick();
    // The letter is dropped as the text goes in, giving "123". The zeros come later, when Enter
    // leaves the field, and make it "0123".
    w.ECF->setText(QStringLiteral("12a3"));
    EXPECT_EQ(w.ECF->text(), QStringLiteral("123"));
    Janela::enter(w.ECF);
    EXPECT_EQ(w.ECF->text(), QStringLiteral("0123"));
    EXPECT_TRUE(w.DtUltRed->hasFocus());

    // Each case holds the action that provokes a message, the exact text and the field that must
    // have the focus afterwards. The actions capture the window by reference, and the cases share
    // one open inclusion, so their order counts.
    struct Caso {
        const char* nome;
        std::function<void()> acao;
        QString mensagem;
        QWidget* foco;
    } casos[] = {
        {"ECF em branco", [&] { w.ECF->clear(); Janela::enter(w.ECF); },
         QStringLiteral("Código do Emissor de Cupom Fiscal não pode ficar em branco!"), w.ECF},
        {"data em branco", [&] { w.DtUltRed->clear(); Janela::enter(w.DtUltRed); },
         QStringLiteral("Data da última Redução Z não pode ficar em branco!"), w.DtUltRed},
        {"já cadastrada", [&] { j.chave(QStringLiteral("1"), QStringLiteral("05/02/2024")); },
         QStringLiteral("Dados da Redução já cadastrado!"), w.ECF},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Drops the messages of the case before, so the comparison sees just what this action
        // raised.
        j.caixas.registros.clear();
        c.acao();
        // Stops the test if the count or the text is wrong, since the next line reads the first
        // record and needs it to exist.
        ASSERT_EQ(j.caixas.textos(), QStringList{c.mensagem});
        EXPECT_EQ(j.caixas.registros[0].tipo, TipoMensagem::Alerta);
        EXPECT_TRUE(c.foco->hasFocus());
        // A refusal does not end the operation, not even the duplicate, which empties the fields:
        // the user can type another key straight away.
        EXPECT_EQ(w.Opcao, QStringLiteral("I"));
    }
    EXPECT_TRUE(w.ECF->text().isEmpty());  // the duplicate cleared the window

    // Counter: blank refused; a number is zero-filled.
    j.chave(QStringLiteral("2"), QStringLiteral("05/02/2024"));
    // The message about the duplicate is still recorded from the last case and has to go before
    // the counter is tested.
    j.caixas.registros.clear();
    Janela::enter(w.NumUltRed);
    EXPECT_EQ(j.caixas.textos(),
              QStringList{QStringLiteral("Número da última Redução Z não pode ficar em Branco!")});
    EXPECT_TRUE(w.NumUltRed->hasFocus());
    w.NumUltRed->setText(QStringLiteral("7"));
    Janela::enter(w.NumUltRed);
    EXPECT_EQ(w.NumUltRed->text(), QStringLiteral("0007"));

    // Consulting a key that is not stored.
    w.BtCancelarClick();
    w.BtConsClick();
    j.caixas.registros.clear();
    // The same typing that an inclusion accepts is refused here: a consultation needs the key to
    // be stored. The focus returns to the ECF for another try.
    j.chave(QStringLiteral("9"), QStringLiteral("05/02/2024"));
    EXPECT_EQ(j.caixas.textos(),
              QStringList{QStringLiteral("Não foi localizado dados da Redução Z neste ECF e data!")});
    EXPECT_TRUE(w.ECF->hasFocus());

    // Esc during an operation goes back to idle; Esc on the empty window closes it.
    w.ECF->setText(QStringLiteral("9"));
    QTest::keyClick(w.ECF, Qt::Key_Escape);
    EXPECT_TRUE(j.emRepouso());
    EXPECT_TRUE(w.isVisible());
    // At rest the ECF field is disabled, so this second Esc is sent to the Include button, which
    // is enabled.
    QTest::keyClick(w.BtInc, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// The reduction date left empty after a click right of its mask: after the
// message the date typed goes in whole; the search's date box likewise.
TEST(DadosReducaoZ, DatasMascaradasRecebemADigitacaoInteira) {
    // The stored row has two uses: its date differs from the 06/02/2024 typed below, so there is
    // no duplicate, and the search opens just when the branch has a row.
    Janela j(linhaEcf("01", "0001", "2024-02-05", "0012"));
    TFDadRedZ& w = *j.w;
    w.BtIncClick();
    w.ECF->setText(QStringLiteral("1"));
    Janela::enter(w.ECF);
    ASSERT_TRUE(w.DtUltRed->hasFocus());
    // Three pixels from the right edge is past the text of the mask. The click leaves the cursor
    // at that end, where a masked field has no room for the digits that follow.
    QTest::mouseClick(w.DtUltRed, Qt::LeftButton, {}, QPoint(w.DtUltRed->width() - 3, w.DtUltRed->height() / 2));
    QTest::keyClick(w.DtUltRed, Qt::Key_Return);
    EXPECT_EQ(j.caixas.textos(), QStringList{QStringLiteral("Data da última Redução Z não pode ficar em branco!")});
    ASSERT_TRUE(w.DtUltRed->hasFocus());
    // Eight digits without the slashes, since the mask supplies them. If the cursor had stayed at
    // the end, part of the date would be lost.
    QTest::keyClicks(w.DtUltRed, QStringLiteral("06022024"));
    EXPECT_EQ(w.DtUltRed->text(), QStringLiteral("06/02/2024"));
    ConfereCaixasMascaradas(&w, 1);

    j.caixas.respostas = {true};  // abandon the inclusion
    w.BtCancelarClick();
    w.BtPesqClick();
    ASSERT_TRUE(w.DtUltRedPesq->isVisible());
    // The check starts from the search panel and not from the window, so it covers the date box of
    // the search.
    ConfereCaixasMascaradas(w.Panel2, 1);
}

// Tries negative values on OK and checks that one message names the field, the focus goes there
// and nothing is stored.
TEST(DadosReducaoZ, ValorNegativoRecusadoPeloCampo) {
    Janela j;
    TFDadRedZ& w = *j.w;
    // A case with two negative values shows the order of the check: the message names the first in
    // that order. With -1 on the card the net sale is -1 too, yet the card is reported. In the
    // last case no typed value is negative, but the net sale is 0 - 600 = -600.
    struct Caso {
        std::vector<std::pair<TNumEdit*, double>> valores;
        QString dica;
        TNumEdit* foco;
    } casos[] = {
        {{{w.TotalCartao, -1}, {w.Sangria, -2}}, QStringLiteral("Total Cartão"), w.TotalCartao},
        {{{w.Sangria, -2}, {w.AcrescimoFinanc, -1}}, QStringLiteral("Sangria"), w.Sangria},
        {{{w.AcrescimoFinanc, -0.01}}, QStringLiteral("Acréscimos Financeiro"), w.AcrescimoFinanc},
        {{{w.TotalChqPre, -3}, {w.Descontos, -1}}, QStringLiteral("Total Cheque Pré"), w.TotalChqPre},
        {{{w.TotalTroco, 600}}, QStringLiteral("Total Venda Líquida"), w.TotVendLiq},  // net sale below 0
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.dica.toStdString());
        w.BtIncClick();
        j.chave(QStringLiteral("1"), QStringLiteral("05/02/2024"));
        // Typed with its zeros because BtOkClick is called directly, without the focus leaving the
        // counter.
        w.NumUltRed->setText(QStringLiteral("0001"));
        for (const auto& [edit, valor] : c.valores) edit->setValue(valor);
        j.caixas.registros.clear();
        w.BtOkClick();
        ASSERT_EQ(j.caixas.textos(),
                  QStringList{QStringLiteral("Campo ") + c.dica + QStringLiteral(" está com o valor negativo!")});
        EXPECT_TRUE(c.foco->hasFocus());
        EXPECT_EQ(w.Opcao, QStringLiteral("I"));
        EXPECT_TRUE(j.linha(QStringLiteral("0001"), QStringLiteral("05/02/2024")).isEmpty());
        // The refused inclusion is still open, so it is abandoned with a Yes and the next case can
        // start a new one on the same key.
        j.caixas.respostas = {true};
        w.BtCancelarClick();
    }
}

// Uses a constraint of the database to make the save itself fail after the window has accepted the
// values, then corrects the value and saves in the same operation.
TEST(DadosReducaoZ, GravacaoQueFalhaMantemOQueFoiDigitado) {
    // The database refuses a grand total of a million or more.
    Janela j(QStringLiteral("ALTER TABLE ECFGERAL ADD CONSTRAINT CK_TESTE_GT CHECK (GRADTOTAL < 1000000)"));
    TFDadRedZ& w = *j.w;
    w.BtIncClick();
    j.chave(QStringLiteral("1"), QStringLiteral("05/02/2024"));
    w.NumUltRed->setText(QStringLiteral("0012"));
    // 2000000 breaks the added constraint, which wants less than 1000000, while to the window it
    // is an ordinary positive value.
    w.GrdTotal->setValue(2000000);
    w.TotalDinheiro->setValue(50);
    w.BtOkClick();
    ASSERT_EQ(j.caixas.registros.size(), 1u);
    // Just the start of the text is compared, since what follows the reason label comes from the
    // database.
    EXPECT_TRUE(j.caixas.registros[0].texto.startsWith(QStringLiteral("Erro ao gravar os dados\nMotivo: ")))
        << j.caixas.registros[0].texto.toStdString();
    // The operation, the buttons and the values must stay as they were, or the user would have to
    // type everything again after an error.
    EXPECT_EQ(w.Opcao, QStringLiteral("I"));
    EXPECT_EQ(w.textoPainel(0), QStringLiteral("Inclusão"));
    EXPECT_TRUE(w.BtOk->isEnabled());
    EXPECT_EQ(w.ECF->text(), QStringLiteral("0001"));
    EXPECT_DOUBLE_EQ(w.GrdTotal->Value(), 2000000);
    EXPECT_DOUBLE_EQ(w.TotalDinheiro->Value(), 50);
    EXPECT_TRUE(j.linha(QStringLiteral("0001"), QStringLiteral("05/02/2024")).isEmpty());

    // Corrected, the same operation saves.
    j.caixas.registros.clear();
    w.GrdTotal->setValue(900000);
    // There is no new Include here: the failed save left the inclusion open, and 900000 is within
    // the limit.
    w.BtOkClick();
    EXPECT_TRUE(j.caixas.registros.empty());
    EXPECT_TRUE(j.emRepouso());
    EXPECT_DOUBLE_EQ(j.linha(QStringLiteral("0001"), QStringLiteral("05/02/2024")).value("GRADTOTAL").toDouble(), 900000);
}

namespace {

// Sales of printer 0001 on 05/02/2024: two valid sales, one cancelled sale,
// one sale of another day and one of another printer.
const QString kVendas = QStringLiteral(
    "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, VLRDESCONTO, VLRACRESCIMO, CANCELADO, "
    " VLRDINHEIRO, VLRTROCO, VLRCARTAO, VLRCONVENIO, VLRTICKET, VLRCHEQUE, VLRCHPREDATADO, VLRRECEBER, VLRFINANCEIRA)"
    " VALUES ('01', '0001', '000001', '0001', '2024-02-05', 1, 2, 'N', 100, 5, 50, 10, 4, 20, 30, 40, 60);"
    "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, VLRDESCONTO, VLRACRESCIMO, CANCELADO, "
    " VLRDINHEIRO, VLRTROCO, VLRCARTAO) VALUES ('01', '0001', '000002', '0001', '2024-02-05', 0.5, 0, NULL, 200, 1, 0);"
    "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, VLRDESCONTO, VLRACRESCIMO, CANCELADO, "
    " VLRDINHEIRO) VALUES ('01', '0001', '000003', '0001', '2024-02-05', 9, 9, 'S', 999);"
    "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, VLRDINHEIRO) "
    " VALUES ('01', '0001', '000004', '0001', '2024-02-06', 999);"
    "INSERT INTO ENCERRA (CODEMPRESA, PDV, CUPOM, MAQUINA, DT_MOVIMENTO, VLRDINHEIRO) "
    " VALUES ('01', '0002', '000001', '0002', '2024-02-05', 999);"
    // Items: discounts of valid items count; cancelled items and the items of
    // the cancelled sale are the cancellations.
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, QUANTIDADE, VLRUNIT, VLRDESC, CANCELADO) "
    " VALUES ('01', '0001', '000001', 1, 2, 10, 0.25, 'N');"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, QUANTIDADE, VLRUNIT, VLRDESC, CANCELADO) "
    " VALUES ('01', '0001', '000001', 2, 3, 4, 1, 'S');"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, QUANTIDADE, VLRUNIT, VLRDESC, CANCELADO) "
    " VALUES ('01', '0001', '000002', 1, 1, 7, 0.75, NULL);"
    "INSERT INTO VENDPDV (CODEMPRESA, PDV, CUPOM, ITEM, QUANTIDADE, VLRUNIT, VLRDESC, CANCELADO) "
    " VALUES ('01', '0001', '000003', 1, 5, 2, 3, 'N')");

}  // namespace

// Typing a new key fills the fields with the sales of that printer and day. The test runs once
// with the CANCELADO column in ENCERRA and once without it, and expects zeros in the second run.
TEST(DadosReducaoZ, TotaisDoDiaNaInclusao) {
    struct Caso {
        const char* nome;
        bool comColuna;
    } casos[] = {{"com CANCELADO", true}, {"sem CANCELADO", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The same sales either way; an older database lacks the column.
        Janela j(c.comColuna ? kVendas : kVendas + QStringLiteral(";ALTER TABLE ENCERRA DROP CANCELADO"));
        TFDadRedZ& w = *j.w;
        // The flag follows the table as it is in this database, which the script changed before
        // the window was created.
        EXPECT_EQ(w.ColunaCancelado, c.comColuna);
        w.BtIncClick();
        j.chave(QStringLiteral("1"), QStringLiteral("05/02/2024"));
        EXPECT_TRUE(j.caixas.registros.empty());
        EXPECT_TRUE(w.NumUltRed->hasFocus());
        // Turns one list of expected totals into two: times 1 with the column, times 0 without it,
        // when the totals stay at zero and no message appears.
        const double e = c.comColuna ? 1 : 0;
        // 100 + 200 of the two valid sales, the second with CANCELADO null, which counts as not
        // cancelled. The three sales of 999 stay out: one cancelled, one of another day, one of
        // another printer.
        EXPECT_DOUBLE_EQ(w.TotalDinheiro->Value(), 300 * e);
        EXPECT_DOUBLE_EQ(w.TotalTroco->Value(), 6 * e);
        EXPECT_DOUBLE_EQ(w.TotalCartao->Value(), 50 * e);
        EXPECT_DOUBLE_EQ(w.TotalConvenio->Value(), 10 * e);
        EXPECT_DOUBLE_EQ(w.TotalTicket->Value(), 4 * e);
        EXPECT_DOUBLE_EQ(w.TotalCheque->Value(), 20 * e);
        EXPECT_DOUBLE_EQ(w.TotalChqPre->Value(), 30 * e);
        EXPECT_DOUBLE_EQ(w.TotalAPrazo->Value(), 40 * e);
        EXPECT_DOUBLE_EQ(w.TotalFinanciamento->Value(), 60 * e);
        EXPECT_DOUBLE_EQ(w.Descontos->Value(), 2.5 * e);      // 1 + 0.5 of the sales, 0.25 + 0.75 of the items
        // The 2 of the first sale; the 9 of the cancelled sale is left out.
        EXPECT_DOUBLE_EQ(w.Acrescimos->Value(), 2 * e);
        EXPECT_DOUBLE_EQ(w.Cancelamentos->Value(), 22 * e);   // 3 x 4 cancelled item, 5 x 2 of the cancelled sale
        EXPECT_DOUBLE_EQ(w.TotVendLiq->Value(), 508 * e);     // 300 - 6 + 20 + 50 + 30 + 10 + 40 + 4 + 60
        // The net sale follows the payment totals; Sangria is not part of it.
        w.TotalTroco->setValue(w.TotalTroco->Value() + 10);
        // 508 - 10 = 498 with the column, and 0 - 10 = -10 without it. A negative net sale is
        // accepted while typing and refused on OK.
        EXPECT_DOUBLE_EQ(w.TotVendLiq->Value(), 508 * e - 10);
        w.Sangria->setValue(33);
        EXPECT_DOUBLE_EQ(w.TotVendLiq->Value(), 508 * e - 10);
        w.Suprimentos->setValue(5);
        // The supply is subtracted like the change: 508 - 10 - 5 = 493, or -15 without the column.
        EXPECT_DOUBLE_EQ(w.TotVendLiq->Value(), 508 * e - 15);
    }
}

TEST(DadosReducaoZ, PesquisaEConsultaPelaGrade) {
    // Three rows of branch 01 and one of branch 02. The last shares ECF and date with the first,
    // so a search that ignored the branch would return one row too many.
    Janela j(linhaEcf("01", "0001", "2024-02-05", "0012") + ";" + linhaEcf("01", "0002", "2024-02-05", "0007") + ";" +
             linhaEcf("01", "0001", "2024-02-06", "0013", {{"GRADTOTAL", 55.5}}) + ";" +
             linhaEcf("02", "0001", "2024-02-05", "0099"));
    TFDadRedZ& w = *j.w;
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_EQ(w.Opcao, QStringLiteral("P"));
    EXPECT_TRUE(w.EmPesquisa);
    EXPECT_EQ(w.textoPainel(0), QStringLiteral("Pesquisa"));
    EXPECT_TRUE(w.Panel2->isVisible());
    // The grid fills the panel under the keys, its columns titled as the fields.
    EXPECT_TRUE(w.GridDados->isVisible());
    // The geometry of a widget is in the coordinates of its parent, so it is compared with the
    // panel's own rectangle and not with the panel's place in the window.
    EXPECT_TRUE(w.Panel2->rect().contains(w.GridDados->geometry()));
    EXPECT_GT(w.GridDados->geometry().top(), w.DtUltRedPesq->geometry().bottom());
    EXPECT_EQ(w.GridDados->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Data Redução Z"));
    EXPECT_EQ(w.GridDados->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Grande Total"));
    EXPECT_EQ(w.GridDados->model()->rowCount(), 0);  // starts empty
    EXPECT_FALSE(w.BtInc->isEnabled());
    EXPECT_TRUE(w.ECFPesq->hasFocus());

    // A blank key does not filter: nothing typed gives the three rows of the branch, the date
    // alone 2, ECF 1 alone 2, both keys 1. ECF 3 has no row and gives the message.
    struct Caso {
        const char* ecf;
        const char* data;
        int linhas;
    } casos[] = {{"", "", 3}, {"", "05/02/2024", 2}, {"1", "", 2}, {"2", "05/02/2024", 1}, {"3", "", 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ecf) + "/" + c.data);
        j.caixas.registros.clear();
        w.ECFPesq->setText(QLatin1String(c.ecf));
        Janela::enter(w.ECFPesq);
        w.DtUltRedPesq->setText(QLatin1String(c.data));
        Janela::enter(w.DtUltRedPesq);
        EXPECT_EQ(w.GridDados->model()->rowCount(), c.linhas);
        if (c.linhas == 0) {
            EXPECT_EQ(j.caixas.textos(),
                      QStringList{QStringLiteral("Não foi localizado dados da Redução neste ECF e data!")});
            // Finding nothing empties the keys and returns to the first of them, ready for another
            // search.
            EXPECT_TRUE(w.ECFPesq->text().isEmpty());
            EXPECT_TRUE(w.ECFPesq->hasFocus());
        } else {
            EXPECT_TRUE(j.caixas.registros.empty());
            // The rows found: the focus on the grid's first row.
            EXPECT_TRUE(w.GridDados->hasFocus());
            EXPECT_EQ(w.GridDados->currentIndex().row(), 0);
            EXPECT_TRUE(w.GridDados->selectionModel()->isRowSelected(0, QModelIndex()));
        }
        // Clears the search so that the next case does not start with the rows and keys of this
        // one.
        w.btLimparClick();
    }

    // The Enter that follows the look-up consults the first row.
    w.ECFPesq->setText(QStringLiteral("1"));
    Janela::enter(w.ECFPesq);
    EXPECT_EQ(w.ECFPesq->text(), QStringLiteral("0001"));
    w.DtUltRedPesq->setText(QStringLiteral("06/02/2024"));
    Janela::enter(w.DtUltRedPesq);
    ASSERT_EQ(w.GridDados->model()->rowCount(), 1);
    ASSERT_EQ(QApplication::focusWidget(), w.GridDados);
    // Sent to whichever widget has the focus, as a keyboard would do, so it works just if the
    // look-up really moved the focus to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(w.Panel2->isVisible());
    EXPECT_EQ(w.Opcao, QStringLiteral("C"));
    // Choosing a row leaves the search and becomes an ordinary consultation, with Alter open, as
    // if the key had been typed.
    EXPECT_FALSE(w.EmPesquisa);
    EXPECT_EQ(w.ECF->text(), QStringLiteral("0001"));
    EXPECT_EQ(w.NumUltRed->text(), QStringLiteral("0013"));
    EXPECT_DOUBLE_EQ(w.GrdTotal->Value(), 55.5);
    EXPECT_TRUE(w.BtAlt->isEnabled());
    EXPECT_TRUE(w.BtCancelar->hasFocus());

    // Without rows the search does not open.
    Janela vazia;
    // A second window with its own empty database and its own message recorder, so the rows above
    // do not count here.
    vazia.w->BtPesqClick();
    EXPECT_EQ(vazia.caixas.textos(), QStringList{QStringLiteral("Não Existe Redução Z cadastrada!")});
    EXPECT_FALSE(vazia.w->Panel2->isVisible());
}

namespace {

}  // namespace

// Prints the listing to a file that stands for the printer port and compares the bytes with a page
// built from expected lines, once with rows and once with none.
TEST(DadosReducaoZ, ListagemNaPortaByteAByte) {
    // linhas holds the SQL that stores the rows and corpo the lines expected between the page
    // header and the end. The totals add the two rows of branch 01, 1234567.89 + 5000 =
    // 1239567.89, and leave out the 777 of branch 02. Without rows the totals still print, as
    // zeros.
    struct Caso {
        const char* nome;
        QString linhas;
        QStringList corpo;
    } casos[] = {
        {"com linhas",
         linhaEcf("01", "0001", "2024-02-05", "0012",
                  {{"GRADTOTAL", 1234567.89}, {"TOTVENDLIQ", 1500.5}, {"CANCELAMENTO", 10}, {"DESCONTOS", 2.25},
                   {"SANGRIA", 100}, {"SUPRIMENTO", 50}, {"ACRESCIMOS", 3.5}, {"ACRESFINAN", 0}}) +
             ";" +
             linhaEcf("01", "0002", "2024-02-06", "0007",
                      {{"GRADTOTAL", 5000}, {"TOTVENDLIQ", 800}, {"ACRESFINAN", 1.25}}) +
             ";" + linhaEcf("02", "0001", "2024-02-05", "0099", {{"GRADTOTAL", 777}}),
         {
             LinhaRelatorio({{0, "0001"}, {6, "05/02/2024"}, {20, "0012"}, {29, "    1.234.567,89"}, {46, "        1.500,50"},
                       {63, "           10,00"}, {80, "            2,25"}, {97, "          100,00"},
                       {114, "           50,00"}, {131, "          3,50"}, {146, "          0,00"}}),
             LinhaRelatorio({{0, "0002"}, {6, "06/02/2024"}, {20, "0007"}, {29, "        5.000,00"}, {46, "          800,00"},
                       {63, "            0,00"}, {80, "            0,00"}, {97, "            0,00"},
                       {114, "            0,00"}, {131, "          0,00"}, {146, "          1,25"}}),
             QString(160, QLatin1Char('-')),
             LinhaRelatorio({{0, "TOTAIS ............:"}, {29, "    1.239.567,89"}, {46, "        2.300,50"},
                       {63, "           10,00"}, {80, "            2,25"}, {97, "          100,00"},
                       {114, "           50,00"}, {131, "          3,50"}, {146, "          1,25"}}),
             QString(160, QLatin1Char('-')),
         }},
        {"sem linhas",
         QString(),
         {
             QString(160, QLatin1Char('-')),
             LinhaRelatorio({{0, "TOTAIS ............:"}, {29, "            0,00"}, {46, "            0,00"},
                       {63, "            0,00"}, {80, "            0,00"}, {97, "            0,00"},
                       {114, "            0,00"}, {131, "          0,00"}, {146, "          0,00"}}),
             QString(160, QLatin1Char('-')),
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        AmbienteImpressao impressao;
        const QString porta = impressao.caminho(QStringLiteral("lpt1.prn"));
        // What the program sends to LPT1 lands in this file, so the test needs no printer.
        impressao.mapa({{QStringLiteral("LPT1"), porta}});
        // The listing needs its own print settings row, so this goes in first; the rows of the
        // case follow after a semicolon when there are some.
        Janela j(QStringLiteral("INSERT INTO RELATORP (SISTEMA, OPCAOMENU, NUMERORELATORIO, CONFIGLOCAL, TAMANHOFORM, "
                                "LINHASCABECALHO, LINHASRODAPE, PORTA) VALUES ('STG', 'FDadRedZ', '0', '*DEFAULT*', "
                                "66, 0, 0, 'LPT1')") +
                 (c.linhas.isEmpty() ? QString() : ";" + c.linhas));
        // These values are shared by the whole program and feed the listing: the connection for
        // the print settings, the system code that matches 'STG' in the row above, and the company
        // name and window title printed in the header.
        TMenuPrinConexoes::setCnVeltrax(j.banco.db());
        CodigoSistemaAtual.set(QStringLiteral("STG"));
        NomeEmpresaRelatorio.set(QStringLiteral("Comércio Ltda"));
        TituloJanelaPrincipal.set(QStringLiteral("Veltrax / Sintegra - 1.0.0"));
        VetorImpressao.set(TVetorImpressao{});
        // Runs at the end of each case, even when a check leaves early. It was declared after the
        // window and its database, so it lets go of the connection before that database is closed.
        const auto fim = qScopeGuard([] {
            TMenuPrinConexoes::limpa();
            CodigoSistemaAtual.limpa();
            NomeEmpresaRelatorio.limpa();
            TituloJanelaPrincipal.limpa();
        });
        {
            // The answer must be in place before F6, since the print dialog opens inside that key
            // press and waits there.
            RespostasImpressao respostas({QStringLiteral("BtImprimir")});
            QTest::keyClick(j.w.get(), Qt::Key_F6);
            EXPECT_EQ(respostas.respondidas, 1);
        }
        EXPECT_TRUE(j.w->textoPainel(0).isEmpty());

        const QString titulo = QStringLiteral("RELATÓRIO DADOS GERAIS DA REDUÇÃO Z");
        // The title is centred on column 80: its 35 characters start at 80 - 17 = 63. The date and
        // time are a pattern here, because the printed moment changes from run to run.
        QStringList linhas = {
            LinhaRelatorio({{0, "dd/mm/aaaa hh:mm:ss"}, {80 - static_cast<int>(titulo.size()) / 2, titulo},
                      {148, "Página:"}, {156, "0001"}}),
            LinhaRelatorio({{0, "Comércio Ltda"}, {160, ""}}),
            LinhaRelatorio({{0, "Veltrax / Sintegra - 1.0.0"}, {160, ""}}),
            QString(),
            LinhaRelatorio({{0, "ECF"}, {6, "DT.ULT.RED."}, {18, "NºULT.RED."}, {33, "GRANDE TOTAL"}, {48, "TOT.VENDA LIQ."},
                      {66, "CANCELAMENTOS"}, {87, "DESCONTOS"}, {106, "SANGRIA"}, {120, "SUPRIMENTO"},
                      {135, "ACRESCIMOS"}, {147, "ACRESC.FINAN."}}),
            QString(160, QLatin1Char('-')),
        };
        linhas += c.corpo;
        const QByteArray impresso = AmbienteImpressao::le(porta);
        ComparaImpressoComHora(impresso, PaginaEpson9(linhas));
    }
}

// The questions that would drop what the user typed default to No: Enter
// keeps the work.
TEST(DadosReducaoZ, PerguntasDeAbandonoTemNaoComoPadrao) {
    Janela j(linhaEcf("01", "0001", "2024-02-05", "0012"));
    TFDadRedZ& w = *j.w;
    // Each case names two handlers of the window, the one that starts the operation and the one
    // that asks, so the same steps run for Cancel and for Exit.
    struct Caso {
        const char* nome;
        void (TFDadRedZ::*inicia)();
        void (TFDadRedZ::*pergunta)();
        QString texto;
    } casos[] = {
        {"Cancelar na inclusão", &TFDadRedZ::BtIncClick, &TFDadRedZ::BtCancelarClick,
         QStringLiteral("Deseja realmente abortar esta operação?")},
        {"Sair na inclusão", &TFDadRedZ::BtIncClick, &TFDadRedZ::BtSairClick,
         QStringLiteral("Deseja realmente abortar esta operação e sair?")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        (w.*c.inicia)();
        j.caixas.registros.clear();
        // The recorder answers No, the same as Enter on the default button, and the operation must
        // go on.
        j.caixas.respostas = {false};
        (w.*c.pergunta)();
        ASSERT_EQ(j.caixas.textos(), QStringList{c.texto});
        EXPECT_TRUE(j.caixas.registros[0].padraoNao);
        EXPECT_EQ(w.Opcao, QStringLiteral("I"));  // No: the inclusion goes on
        j.caixas.respostas = {true};
        // Both cases end through Cancel with a Yes, because the inclusion is still open after the
        // No and the next case starts its own.
        w.BtCancelarClick();
    }
}
