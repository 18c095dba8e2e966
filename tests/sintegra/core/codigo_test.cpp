// Codes of the register rows: a code reads, orders, compares and hashes as
// the text it was made from, whichever thread made it.

#include "sintegra/core/codigo.h"

#include "base/funcoes.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/codigoscoluna.h"
#include "support/bancoteste.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QStringList>

#include <algorithm>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

TEST(SintegraCodigo, LeOrdenaEComparaComoOTexto) {
    const QStringList textos{QStringLiteral("5102"), QStringLiteral("5102 "), QStringLiteral("ção"),
                             QStringLiteral("cao"),  QStringLiteral("Cao"),   QStringLiteral("10"),
                             QStringLiteral("9"),    QStringLiteral("€"),     QStringLiteral(" 5102"),
                             QString(),              QStringLiteral("")};
    for (const QString& a : textos) {
        const TCodigo ca(a);
        EXPECT_EQ(ca.Texto(), a);
        EXPECT_EQ(ca.isEmpty(), a.isEmpty());
        for (const QString& b : textos) {
            SCOPED_TRACE(qPrintable(a + QStringLiteral(" | ") + b));
            const TCodigo cb(b);
            EXPECT_EQ(ca == cb, a == b);
            EXPECT_EQ(ca < cb, a < b);
            EXPECT_EQ(ca == b, a == b);
            if (a == b) {
                EXPECT_EQ(qHash(ca), qHash(cb));
            }
        }
    }
    // The empty text, null or not, reads as a null text.
    EXPECT_TRUE(TCodigo(QStringLiteral("")).Texto().isNull());
}

TEST(SintegraCodigo, OMesmoTextoEmVariasThreadsEUmCodigo) {
    constexpr int kThreads = 4, kTextos = 5000;
    std::vector<std::vector<TCodigo>> feitos(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&feitos, t] {
            for (int i = 0; i < kTextos; ++i)
                feitos[t].emplace_back(QStringLiteral("thread-%1").arg((i * 7 + t) % kTextos));
        });
    for (std::thread& t : threads) t.join();
    std::vector<TCodigo> todos;
    for (const auto& f : feitos) todos.insert(todos.end(), f.begin(), f.end());
    for (const TCodigo& c : todos) EXPECT_EQ(TCodigo(c.Texto()), c);
    std::sort(todos.begin(), todos.end(), [](TCodigo a, TCodigo b) { return a.Numero() < b.Numero(); });
    todos.erase(std::unique(todos.begin(), todos.end()), todos.end());
    EXPECT_EQ(todos.size(), std::size_t{kTextos});
}

// Codes read in place from a row give what the row's texts, trimmed the
// same way, give: blanks, tabs and no-break spaces at the ends, accents,
// texts past the short ones kept per thread, empty and null, in VARCHAR
// and CHAR columns.
TEST(SintegraCodigo, LidoNaLinhaComoOTextoDaColuna) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE C (ID INTEGER, V VARCHAR(30), F CHAR(6))"));
    const QStringList textos = {QStringLiteral("5102"), QStringLiteral("  5102 "), QStringLiteral("\t060\r"),
                                QStringLiteral("\u00A0A1\u00A0"), QStringLiteral("Ação"), QStringLiteral(" ão "),
                                QStringLiteral("PRODUTO-COM-NOME-LONGO"), QStringLiteral(""), QStringLiteral(" "),
                                QStringLiteral("€")};
    int id = 0;
    for (const QString& t : textos) {
        QSqlQuery q(banco.db());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO C VALUES (?, ?, ?)")));
        q.addBindValue(++id);
        q.addBindValue(t);
        q.addBindValue(t.left(6));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    banco.executa(QStringLiteral("INSERT INTO C VALUES (99, NULL, NULL)"));

    firebird::TLeitor leitor(banco.db());
    firebird::TConsultaLeitor q = leitor.Prepara(QStringLiteral("SELECT V, F FROM C ORDER BY ID"));
    q.Executa();
    int linhas = 0;
    while (q.Proxima()) {
        ++linhas;
        for (int c = 0; c < 2; ++c) {
            const QString texto = q.Texto(c);
            SCOPED_TRACE(texto.toStdString());
            EXPECT_EQ(sintegra::CodigoComoEsta(q, c), TCodigo(texto));
            EXPECT_EQ(sintegra::CodigoSemEspacos(q, c), TCodigo(texto.trimmed()));
            EXPECT_EQ(sintegra::CodigoAparado(q, c), TCodigo(Apara(texto)));
        }
    }
    EXPECT_EQ(linhas, textos.size() + 1);
}
