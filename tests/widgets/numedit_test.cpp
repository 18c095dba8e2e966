#include "base/funcoes.h"
#include "widgets/numedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// The program's Brazilian separators for the test, whatever was set before.
struct Separadores {
    QChar decimal = SeparadorDecimal(), milhar = SeparadorMilhar();
    Separadores() { DefineSeparadores(QLatin1Char(','), QLatin1Char('.')); }
    ~Separadores() { DefineSeparadores(decimal, milhar); }
};

// A window with the box and another control to move the focus to.
struct Janela {
    Janela() {
        auto* l = new QVBoxLayout(&janela);
        l->addWidget(numero);
        l->addWidget(outro);
        janela.show();
        janela.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&janela));
    }
    QWidget janela;
    TNumEdit* numero = new TNumEdit(&janela);
    QLineEdit* outro = new QLineEdit(&janela);
};

}  // namespace

TEST(NumEdit, ValorDoTexto) {
    Separadores s;
    const std::pair<const char*, double> casos[] = {
        {"1.234,50", 1234.5}, {"-12", -12}, {"12-", 12}, {"-", 0}, {"", 0}, {",5", 0.5},
        {"1,2,3", 1.23},      {"a1b2", 12}, {"-0,5", -0.5}, {"-0", 0},
    };
    for (const auto& [texto, valor] : casos) {
        EXPECT_DOUBLE_EQ(TNumEdit::ValorDoTexto(QString::fromUtf8(texto)), valor) << texto;
        EXPECT_FALSE(std::signbit(TNumEdit::ValorDoTexto(QStringLiteral("-0,00"))));
    }
}

TEST(NumEdit, ValorEscritoEExibido) {
    Separadores s;
    TNumEdit e;
    EXPECT_EQ(e.Decimals(), 2);
    EXPECT_TRUE(e.ShowSeparator());
    EXPECT_EQ(e.Alignment(), Qt::AlignRight);
    EXPECT_EQ(e.text(), QStringLiteral("0,00"));

    QSignalSpy mudou(&e, &QLineEdit::textChanged);
    e.setValue(1234.567);
    EXPECT_EQ(mudou.count(), 1);  // the change event, like any change of the text
    EXPECT_EQ(e.text(), QStringLiteral("1234,57"));           // what the box holds (and shows focused)
    EXPECT_EQ(e.TextoExibido(), QStringLiteral("1.234,57"));  // drawn without the focus
    e.setShowSeparator(false);
    EXPECT_EQ(e.TextoExibido(), QStringLiteral("1234,57"));
    EXPECT_DOUBLE_EQ(e.Value(), 1234.57);

    e.setValue(2.5);
    e.setDecimals(0);
    EXPECT_EQ(e.text(), QStringLiteral("3"));  // half away from zero
    e.setValue(-2.5);
    EXPECT_EQ(e.text(), QStringLiteral("-3"));
    e.setDecimals(3);
    EXPECT_EQ(e.text(), QStringLiteral("-3,000"));

    e.setAlignment(Qt::AlignHCenter);
    EXPECT_EQ(e.Alignment(), Qt::AlignHCenter);
    EXPECT_TRUE(e.alignment() & Qt::AlignVCenter);
}

TEST(NumEdit, TabelaDeTeclas) {
    Separadores s;
    struct Caso {
        const char* inicio;
        int decimais;
        int cursor;      // -1: all selected
        QString teclas;  // "\b" Backspace
        const char* fim;
        int cursorFim;   // -1: not checked
        int bipes;
    };
    const Caso casos[] = {
        {"12", 0, 2, ",", "12", 2, 1},          // no separator without decimals
        {"12", 0, 2, ".", "12", 2, 1},
        {"12,34", 2, 5, "5", "12,34", 5, 1},    // decimals complete, caret at the end
        {"12,34", 2, 4, "5", "12,35", 5, 0},    // caret between 3 and 4
        {"12,34", 2, 1, "5", "152,34", 2, 0},   // caret in the whole part
        {"12", 2, 2, "-", "-12", 3, 0},         // the sign toggles
        {"-12", 2, 3, "-", "12", 2, 0},
        {"0", 2, 1, "-", "0", 1, 0},            // zero is left alone
        {"-5", 2, 0, "3", "-5", 0, 1},          // nothing in front of the minus
        {"-5", 2, 0, "-", "5", 0, 0},
        {"12", 2, 2, ".5", "12,5", 4, 0},       // "." is the decimal separator
        {"12,34", 2, 0, ",", "12,34", 3, 0},    // to the separator the text holds
        {"1234", 2, 1, ",", "1,23", 2, 0},      // cut to the caret plus the decimals
        {"12", 2, -1, "-", "-", -1, 0},         // all selected: replaced
        {"12", 2, 2, "a", "12", 2, 1},
        {"12", 2, 2, " ", "12", 2, 1},
        {"12,34", 2, 5, "\b", "12,3", 4, 0},    // Backspace: one character, always
        {"12,34", 2, 4, "\b", "12,4", 3, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.inicio) + " + " + c.teclas.toStdString());
        TNumEdit e;
        e.setDecimals(c.decimais);
        e.setText(QString::fromUtf8(c.inicio));
        if (c.cursor < 0) e.selectAll(); else e.setCursorPosition(c.cursor);
        QSignalSpy bipes(&e, &TNumEdit::Bipe);
        for (const QChar t : c.teclas) {
            if (t == QLatin1Char('\b')) QTest::keyClick(&e, Qt::Key_Backspace);
            else QTest::keyClick(&e, t.toLatin1());
        }
        EXPECT_EQ(e.text(), QString::fromUtf8(c.fim));
        if (c.cursorFim >= 0) {
            EXPECT_EQ(e.cursorPosition(), c.cursorFim);
        }
        EXPECT_EQ(bipes.count(), c.bipes);
    }

    // Copy, paste and cut pass; other control keys do not.
    TNumEdit e;
    e.setText(QStringLiteral("12,00"));
    e.selectAll();
    QSignalSpy bipes(&e, &TNumEdit::Bipe);
    QTest::keyClick(&e, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(&e, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(e.text(), QString());
    QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.text(), QStringLiteral("12,00"));
    EXPECT_EQ(bipes.count(), 0);
    QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(bipes.count(), 1);
    // Keys without a character are the line edit's.
    e.setCursorPosition(0);
    QTest::keyClick(&e, Qt::Key_End);
    EXPECT_EQ(e.cursorPosition(), 5);
    QTest::keyClick(&e, Qt::Key_Home);
    QTest::keyClick(&e, Qt::Key_Delete);
    EXPECT_EQ(e.text(), QStringLiteral("2,00"));
}

TEST(NumEdit, EntradaSelecionaTudoESaidaDesenhaFormatado) {
    Separadores s;
    Janela j;
    j.numero->setValue(1234.5);
    j.numero->setText(QStringLiteral("1234,5"));  // as typed: one decimal
    j.outro->setFocus();
    QTest::mouseClick(j.numero, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(j.numero->hasFocus());
    EXPECT_EQ(j.numero->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(j.numero->selectedText(), QStringLiteral("1234,50"));

    j.outro->setFocus();
    EXPECT_TRUE(j.outro->hasFocus());
    EXPECT_EQ(j.numero->TextoExibido(), QStringLiteral("1.234,50"));
    j.numero->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(j.numero->selectedText(), QStringLiteral("1234,50"));
}

TEST(NumEdit, ForaDaFaixaPrendeOFoco) {
    Separadores s;
    Janela j;
    j.numero->setMinValue(1);
    j.numero->setMaxValue(10);
    j.numero->setValue(0);
    QSignalSpy bipes(j.numero, &TNumEdit::Bipe);
    QSignalSpy saiu(j.numero, &QLineEdit::editingFinished);

    // Nothing connected: a beep, and the focus stays.
    j.numero->setFocus();
    j.outro->setFocus();
    EXPECT_TRUE(j.numero->hasFocus());
    EXPECT_EQ(bipes.count(), 1);
    EXPECT_EQ(j.numero->selectedText(), QStringLiteral("0,00"));
    EXPECT_EQ(saiu.count(), 0);

    // A handler instead of the beep.
    int foraDaFaixa = 0;
    QObject::connect(j.numero, &TNumEdit::OnOutOfRange, [&] { ++foraDaFaixa; });
    j.outro->setFocus();
    EXPECT_TRUE(j.numero->hasFocus());
    EXPECT_EQ(foraDaFaixa, 1);
    EXPECT_EQ(bipes.count(), 1);

    // Within the range the focus leaves.
    j.numero->setValue(10);
    j.outro->setFocus();
    EXPECT_TRUE(j.outro->hasFocus());
    EXPECT_EQ(foraDaFaixa, 1);

    // Without a range any value leaves.
    j.numero->setMinValue(0);
    j.numero->setMaxValue(0);
    j.numero->setFocus();
    j.numero->setValue(-999);
    j.outro->setFocus();
    EXPECT_TRUE(j.outro->hasFocus());
}
