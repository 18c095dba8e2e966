#include "base/globais.h"
#include "support/gravadormensagens.h"
#include "widgets/caixasdata.h"

#include "widgets/messageutil.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

TEST(CompletaData, UsaOAnoBaseGlobalEAvisaDoPeriodoInvalido) {
    AnoBaseGlobal.set(50);
    EXPECT_EQ(CompletaData(QStringLiteral("05/03/24")), QStringLiteral("05/03/2024"));
    AnoBaseGlobal.set(0);
    EXPECT_EQ(CompletaData(QStringLiteral("05/03/24")), QStringLiteral("05/03/1924"));

    GravadorMensagens msgs;
    EXPECT_EQ(CompletaData(QStringLiteral("05/03/2 4")), QStringLiteral("05/03/224"));
    ASSERT_EQ(msgs.registros.size(), 1u);
    EXPECT_EQ(msgs.registros[0].tipo, TipoMensagem::Alerta);
    EXPECT_EQ(msgs.registros[0].titulo, QStringLiteral("Alerta"));
    EXPECT_EQ(msgs.registros[0].texto, QStringLiteral("Período inválido.\r05/03/224"));
}

// A window with two masked date boxes on the second page of a tab widget.
struct Janela {
    Janela() {
        abas.addTab(new QWidget, QStringLiteral("Um"));
        abas.addTab(pagina, QStringLiteral("Dois"));
        for (QLineEdit* e : {inicio, fim}) e->setInputMask(QStringLiteral("99/99/9999; "));
        abas.show();
        abas.setCurrentIndex(0);
    }
    QTabWidget abas;
    QWidget* pagina = new QWidget;
    QLineEdit* inicio = new QLineEdit(pagina);
    QLineEdit* fim = new QLineEdit(pagina);
};

TEST(ValidaData, CompletaEscreveDeVoltaOuAvisa) {
    AnoBaseGlobal.set(50);
    GravadorMensagens msgs;
    Janela j;

    j.inicio->setText(QStringLiteral("5"));
    EXPECT_TRUE(ValidaData(j.inicio, QStringLiteral("Data inicial"), false));
    EXPECT_EQ(j.inicio->text(), QStringLiteral("05/") + QDate::currentDate().toString(QStringLiteral("MM/yyyy")));
    EXPECT_TRUE(msgs.registros.empty());

    j.inicio->clear();
    EXPECT_TRUE(ValidaData(j.inicio, QStringLiteral("Data inicial"), true));  // empty allowed: nothing shown
    EXPECT_TRUE(msgs.registros.empty());

    EXPECT_FALSE(ValidaData(j.inicio, QStringLiteral("Data inicial"), false));
    ASSERT_EQ(msgs.textos(), QStringList{QStringLiteral("Data inicial não pode ficar em branco.")});
    EXPECT_EQ(j.abas.currentIndex(), 1);  // the box's page is shown
    EXPECT_EQ(msgs.registros[0].titulo, QStringLiteral("Alerta"));

    j.abas.setCurrentIndex(0);
    j.inicio->setText(QStringLiteral("31/02/2024"));
    EXPECT_FALSE(ValidaData(j.inicio, QStringLiteral("Data inicial"), true));
    EXPECT_EQ(msgs.textos().last(), QStringLiteral("Data inicial inválida.  "));
    EXPECT_EQ(j.inicio->displayText(), kDataVazia);
    EXPECT_EQ(j.abas.currentIndex(), 1);

    j.inicio->setText(QStringLiteral("31/02/2024"));
    j.inicio->setEnabled(false);
    EXPECT_TRUE(ValidaData(j.inicio, QStringLiteral("Data inicial"), false));  // disabled: untouched
    EXPECT_EQ(j.inicio->text(), QStringLiteral("31/02/2024"));
    LimpaGlobais();
}

TEST(ValidaPeriodo, ConfereCadaCaixaAoSairDela) {
    GravadorMensagens msgs;
    Janela j;
    const QString ini = QStringLiteral("data inicial"), fim = QStringLiteral("data final");
    auto periodo = [&](const char* a, const char* b) {
        j.inicio->setText(QString::fromLatin1(a));
        j.fim->setText(QString::fromLatin1(b));
    };

    periodo("10/03/2024", "10/03/2024");
    EXPECT_TRUE(ValidaPeriodo(j.inicio, j.fim, ini, fim, QStringLiteral("Ini"), QString(), 50, true));  // equal dates pass

    periodo("31/02/2024", "10/03/2024");
    EXPECT_TRUE(ValidaPeriodo(j.inicio, j.fim, ini, fim, QStringLiteral("Fim"), QString(), 50, true));  // start checked when left
    EXPECT_TRUE(msgs.registros.empty());
    EXPECT_FALSE(ValidaPeriodo(j.inicio, j.fim, ini, fim, QStringLiteral("Ini"), QString(), 50, true));
    EXPECT_EQ(msgs.textos().last(), QStringLiteral("Data inicial inválida."));

    periodo("20/03/24", "10/03/24");
    EXPECT_TRUE(ValidaPeriodo(j.inicio, j.fim, ini, fim, QStringLiteral("Ini"), QString(), 50, false));  // order not checked
    EXPECT_EQ(j.inicio->text(), QStringLiteral("20/03/2024"));  // completed
    EXPECT_FALSE(ValidaPeriodo(j.inicio, j.fim, ini, fim, QStringLiteral("Ini"), QString(), 50, true));
    EXPECT_EQ(msgs.textos().last(), QStringLiteral("Data inicial não pode ser maior que data final."));
    EXPECT_EQ(j.inicio->displayText(), kDataVazia);

    periodo("20/03/2024", "10/03/2024");
    EXPECT_FALSE(ValidaPeriodo(j.inicio, j.fim, ini, fim, QStringLiteral("Fim"), QString(), 50, false));
    EXPECT_EQ(msgs.textos().last(), QStringLiteral("Data final não pode ser menor que data inicial."));
    EXPECT_EQ(j.fim->displayText(), kDataVazia);
    EXPECT_EQ(j.inicio->text(), QStringLiteral("20/03/2024"));

    periodo("20/03/2024", "");
    EXPECT_FALSE(ValidaPeriodo(j.inicio, j.fim, ini, fim, QStringLiteral("Fim"), QString(), 50, false));
    EXPECT_EQ(msgs.textos().last(), QStringLiteral("Data final não pode ficar em branco."));

    j.fim->setEnabled(false);
    EXPECT_TRUE(ValidaPeriodo(j.inicio, j.fim, ini, fim, QStringLiteral("Fim"), QString(), 50, false));
}

}  // namespace

namespace {

// A shown, active window with a plain box and a masked date box prepared as
// the windows prepare theirs.
struct JanelaMascarada {
    JanelaMascarada() {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(outra);
        l->addWidget(data);
        PreparaCaixaMascarada(data, QStringLiteral("99/99/9999; "));
        janela.show();
        QApplication::setActiveWindow(&janela);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    void envia(QWidget* alvo, QEvent::Type tipo, Qt::FocusReason motivo) {
        QFocusEvent e(tipo, motivo);
        QApplication::sendEvent(alvo, &e);
    }
    QWidget janela;
    QLineEdit* outra = new QLineEdit(&janela);
    QLineEdit* data = new QLineEdit(&janela);
};

}  // namespace

// While the box holds only the empty mask, what is typed starts at its first
// position, however the caret got where it is.
TEST(CaixaMascarada, VaziaRecebeADigitacaoDesdeOInicio) {
    GravadorMensagens msgs;
    JanelaMascarada j;
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
    };
    const Caso casos[] = {
        {"foco dado pelo programa com o cursor depois da máscara",
         [&] {
             j.outra->setFocus();
             j.data->setCursorPosition(10);
             j.data->setFocus(Qt::OtherFocusReason);
         }},
        {"foco devolvido depois de uma mensagem, já estando nela",
         [&] {
             j.data->setFocus();
             j.data->setCursorPosition(10);
             TMessageUtil::Alerta(QStringLiteral("Data não pode ficar em branco!"), j.data);
         }},
        {"clique à direita do texto",
         [&] { QTest::mouseClick(j.data, Qt::LeftButton, {}, QPoint(j.data->width() - 3, j.data->height() / 2)); }},
        {"clique no meio", [&] { QTest::mouseClick(j.data, Qt::LeftButton, {}, j.data->rect().center()); }},
        {"duplo clique no meio", [&] { QTest::mouseDClick(j.data, Qt::LeftButton, {}, j.data->rect().center()); }},
        {"Tab", [&] {
             j.outra->setFocus();
             QTest::keyClick(j.outra, Qt::Key_Tab);
         }},
        {"End antes de digitar", [&] {
             j.data->setFocus();
             QTest::keyClick(j.data, Qt::Key_End);
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        j.data->clear();
        c.prepara();
        EXPECT_TRUE(j.data->hasFocus());
        QTest::keyClicks(j.data, QStringLiteral("31012024"));
        EXPECT_EQ(j.data->text(), QStringLiteral("31/01/2024"));
    }
}

// When the program hands the focus back (after a message) a filled box has
// its text selected, so that what is typed replaces it; a user coming back
// to the window finds the caret where it was.
TEST(CaixaMascarada, FocoDevolvidoSelecionaOTexto) {
    GravadorMensagens msgs;
    JanelaMascarada j;

    j.data->setText(QStringLiteral("15/02/2024"));
    j.outra->setFocus();
    TMessageUtil::Alerta(QStringLiteral("Data de movimento não pode ser maior que a data do servidor."), j.data);
    EXPECT_TRUE(j.data->hasFocus());
    EXPECT_EQ(j.data->selectedText(), QStringLiteral("15/02/2024"));
    QTest::keyClicks(j.data, QStringLiteral("31012024"));
    EXPECT_EQ(j.data->text(), QStringLiteral("31/01/2024"));

    // Already in the box, the caret in the middle: selected all the same.
    j.data->setCursorPosition(3);
    TMessageUtil::focaControle(j.data);
    EXPECT_EQ(j.data->selectedText(), QStringLiteral("31/01/2024"));

    // The focus moved to the box while the window was away (the program's
    // hand-over after a message box): selected when the window comes back.
    j.outra->setFocus();
    j.data->deselect();
    j.envia(j.outra, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    j.envia(j.data, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(j.data->selectedText(), QStringLiteral("31/01/2024"));

    // The user's own return to the window keeps the caret.
    j.data->setFocus();
    j.data->setCursorPosition(4);
    j.envia(j.data, QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    j.envia(j.data, QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(j.data->hasSelectedText());
    EXPECT_EQ(j.data->cursorPosition(), 4);

    // A plain box keeps the caret where the program leaves it.
    j.outra->setText(QStringLiteral("abc"));
    j.outra->setCursorPosition(1);
    TMessageUtil::focaControle(j.outra);
    EXPECT_FALSE(j.outra->hasSelectedText());
    EXPECT_TRUE(msgs.registros.size() == 1u);
}
