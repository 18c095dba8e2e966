#include "base/globais.h"
#include "support/gravadormensagens.h"
#include "widgets/caixasdata.h"

#include <QLineEdit>
#include <QTabWidget>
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
