#include "base/datas.h"

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

const QDate kHoje(2024, 3, 15);

TEST(CompletaData, CompletaDatasDigitadasEmParte) {
    struct Caso { const char* digitado; int anoBase; const char* esperado; };
    const Caso casos[] = {
        {"5", 50, "05/03/2024"},
        {"5 /  /    ", 50, "05/03/2024"},  // masked box
        {"5/", 50, "05/03/2024"},
        {"05/1", 50, "05/01/2024"},
        {"05/03/24", 50, "05/03/2024"},
        {"05/03/24  ", 50, "05/03/2024"},
        {"05/03/75", 50, "05/03/1975"},
        {"05/03/2024", 50, "05/03/2024"},
        {"05/03/00", 50, "05/03/2000"},  // v is 0
        {"05/03/024", 50, "05/03/2024"},  // three digits: first digit of this year
        {"05/03/24", 0, "05/03/1924"},    // pivot 0: every two-digit year in the 1900s
        {"05/03/49", 50, "05/03/2049"},
        {"05/03/50", 50, "05/03/1950"},
        {"31/02/24", 50, "31/02/2024"},   // no range check here
        {"  /  /    ", 50, "  /  /    "},  // nothing typed
        {"", 50, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(CompletaDataEm(QString::fromLatin1(c.digitado), c.anoBase, kHoje, true), QString::fromLatin1(c.esperado))
            << c.digitado << " / " << c.anoBase;
}

TEST(CompletaData, AnoComLetraEhErroDeConversao) {
    EXPECT_THROW(CompletaDataEm(QStringLiteral("05/03/2a"), 50, kHoje, true), ErroConversao);
}

TEST(CompletaData, AnoDeTresDigitosQueNaoCompletaAvisaOuLevanta) {
    // "2 4" counts as a three-digit year, completes to "224": still three digits.
    try {
        CompletaDataEm(QStringLiteral("05/03/2 4"), 50, kHoje, true);
        FAIL() << "deveria levantar";
    } catch (const ErroConversao&) {
        FAIL() << "não é erro de conversão";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Período inválido.\r05/03/224"));
    }

    bool invalido = false;
    EXPECT_EQ(CompletaDataEm(QStringLiteral("05/03/2 4"), 50, kHoje, false, &invalido), QStringLiteral("05/03/224"));
    EXPECT_TRUE(invalido);
}

TEST(CompletaData, VersaoComAnoBaseLeSublinhadoComoBranco) {
    const QString esperado = QStringLiteral("05/%1").arg(QDate::currentDate().toString(QStringLiteral("MM/yyyy")));
    EXPECT_EQ(CompletaDataAnoBase(QStringLiteral("05/__/____"), 50), esperado);
}

TEST(DataSQL, PoeMesNaFrente) {
    EXPECT_EQ(DataSQL(QStringLiteral("01/02/2024")), QStringLiteral("02/01/2024"));
    EXPECT_EQ(DataSQL(QStringLiteral("25/12/2024 10:30")), QStringLiteral("12/25/2024 10:30"));
    EXPECT_EQ(DataSQL(QString()), QString());
}

TEST(DataValida, ConverteSomenteDatasReais) {
    EXPECT_TRUE(DataValida(QStringLiteral("29/02/2024")));
    EXPECT_TRUE(DataValida(QStringLiteral("5/3/2024")));
    EXPECT_FALSE(DataValida(QStringLiteral("29/02/2023")));
    EXPECT_FALSE(DataValida(QStringLiteral("31/02/2024")));
    EXPECT_FALSE(DataValida(QStringLiteral("  /  /    ")));
    EXPECT_FALSE(DataValida(QStringLiteral("aa/03/2024")));
}

TEST(FormataDataHoraSQL, DiaMesAnoComPontos) {
    EXPECT_EQ(FormataDataHoraSQL(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), QStringLiteral("05.03.2024 14:07:09"));
    EXPECT_EQ(FormataDataHoraSQL(QDateTime()), QStringLiteral("30.12.1899 00:00:00"));
    EXPECT_TRUE(EhDataZero(DataZero()));
    EXPECT_TRUE(EhDataZero(QDateTime()));
}

TEST(ValidaHora, HoraEMinutosComDoisCaracteres) {
    struct Caso { const char* hora; bool ok; const char* mensagem; };
    const Caso casos[] = {
        {"9:30", false, ""},  // one-character hour: no message
        {"12:3", false, ""},
        {"25:00", false, "Hora inválida"},
        {"09:30", true, ""},
        {"23:59", true, ""},
    };
    for (const Caso& c : casos) {
        QString mensagem;
        EXPECT_EQ(ValidaHora(QString::fromLatin1(c.hora), mensagem), c.ok) << c.hora;
        EXPECT_EQ(mensagem, QString::fromUtf8(c.mensagem)) << c.hora;
    }
}

}  // namespace
