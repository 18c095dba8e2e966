// Codes of the register rows: a code reads, orders, compares and hashes as
// the text it was made from, whichever thread made it.

#include "sintegra/core/codigo.h"

#include "base/funcoes.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/codigoscoluna.h"
#include "sintegra/core/ordenacao.h"
#include "support/bancoteste.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QDate>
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

// A code found by bytes is the code of the text the bytes make, bytes that
// are not valid UTF-8 and halves of surrogate pairs included.
TEST(SintegraCodigo, PelosBytesComoPeloTexto) {
    const QByteArray bytes[] = {"5102", "A\xc3\xa7\xc3\xa3o", "\xff\xfe", "A\xc3", "\xe2\x82\xac",
                                "TEXTO-MAIS-LONGO-QUE-OS-CURTOS", "x\xed\xa0\x80y"};
    for (const QByteArray& b : bytes) {
        SCOPED_TRACE(b.toHex().toStdString());
        EXPECT_EQ(TCodigo::DeUtf8(b), TCodigo(QString::fromUtf8(b)));
        EXPECT_EQ(TCodigo::DeUtf8(b).Texto(), QString::fromUtf8(b));
    }
    const QChar alta(char16_t(0xD800)), baixa(char16_t(0xDC00));
    const QString meias[] = {QString(alta), QString(baixa), QStringLiteral("a") + alta, QString(baixa) + alta};
    for (const QString& a : meias)
        for (const QString& b : meias) EXPECT_EQ(TCodigo(a) == TCodigo(b), a == b);
    for (const QString& a : meias) EXPECT_EQ(TCodigo(a).Texto(), a);
}

// Codes of every length around the 11 bytes a slot of the table holds
// whole (with zero bytes, accents, prefixes of one another) stay apart, and
// are found again once the table has grown past them.
TEST(SintegraCodigo, CurtosELongosSeparadosDepoisDeCrescer) {
    std::vector<QByteArray> bytes;
    const QByteArray base("0123456789ABCDEFG");
    for (int n = 1; n <= 16; ++n) {
        bytes.push_back(base.left(n));
        bytes.push_back(base.left(n - 1) + '\0');
        bytes.push_back(QByteArray(n, '\0'));
        bytes.push_back(base.left(n - 1) + "\xc3\xa7");
    }
    std::vector<TCodigo> antes;
    for (const QByteArray& b : bytes) antes.push_back(TCodigo::DeUtf8(b));
    for (int i = 0; i < 20000; ++i) TCodigo::DeUtf8(QByteArray("cresce-") + QByteArray::number(i));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE(bytes[i].toHex().toStdString());
        EXPECT_EQ(TCodigo::DeUtf8(bytes[i]), antes[i]);
        EXPECT_EQ(antes[i].Texto(), QString::fromUtf8(bytes[i]));
        for (std::size_t j = 0; j < i; ++j) EXPECT_EQ(antes[i] == antes[j], bytes[i] == bytes[j]) << j;
    }
}

// What the file writes for a code: the Windows-1252 bytes of the text
// without its blanks at both ends, when every character is printable and
// has such a byte (and the blanks before them are not tens of thousands). The text itself stays as it was made,
// whatever happens later to the QString it came from.
TEST(SintegraCodigo, OQueOArquivoGravaDoCodigo) {
    struct Caso {
        QString texto;
        QByteArray bytes;
        std::uint32_t inicio;
        bool simples, algarismos;
    };
    const Caso casos[] = {
        {QStringLiteral("arquivo-5102"), "arquivo-5102", 0, true, false},
        {QStringLiteral("12345678"), "12345678", 0, true, true},
        {QStringLiteral(" 123456789"), "123456789", 1, true, true},
        {QStringLiteral("  0099 "), "0099", 2, true, true},
        {QStringLiteral(" Ação "), "A\xe7\xe3o", 1, true, false},
        {QStringLiteral("€ 10"), "\x80 10", 0, true, false},
        {QStringLiteral("   "), "", 3, true, true},
        {QStringLiteral("a\tb"), "", 0, false, false},
        // More leading blanks than the record of a code counts: the file
        // takes the text itself.
        {QString(70000, QLatin1Char(' ')) + QLatin1Char('X'), "", 0, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(qPrintable(c.texto));
        QString origem = c.texto;
        const TCodigo codigo(origem);
        origem[0] = QLatin1Char('#');
        EXPECT_EQ(codigo.Texto(), c.texto);
        const TCodigo::TArquivo& a = codigo.Arquivo();
        EXPECT_EQ(a.simples, c.simples);
        EXPECT_EQ(a.algarismos, c.algarismos);
        if (!c.simples) continue;
        EXPECT_EQ(QByteArray(a.Bytes(), a.tamanho), c.bytes);
        EXPECT_EQ(a.inicio, c.inicio);
    }
}

// A code is blank when Apara leaves nothing of its text: blanks and control
// characters go, any other character stays.
TEST(SintegraCodigo, EmBrancoComoApara) {
    const QString textos[] = {QString(),
                              QStringLiteral("   "),
                              QStringLiteral("\t \r\n"),
                              QStringLiteral(" a "),
                              QStringLiteral("\t7\t"),
                              QString(QChar(0xA0)),
                              QStringLiteral("\x7f")};
    for (const QString& t : textos) {
        SCOPED_TRACE(qPrintable(t));
        EXPECT_EQ(TCodigo(t).EmBranco(), Apara(t).isEmpty());
    }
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

// The ranks of the codes order them as their texts, for codes made before
// and after an earlier taking of the ranks.
TEST(SintegraCodigo, PostosOrdenamComoOsTextos) {
    std::vector<TCodigo> codigos;
    const QStringList primeiros = {QStringLiteral("5102"), QStringLiteral("Ação"), QStringLiteral("10"),
                                   QStringLiteral("9"), QString(), QStringLiteral("€"), QStringLiteral("cao")};
    for (const QString& t : primeiros) codigos.emplace_back(t);
    (void)TPostosCodigos::Atuais();
    const QStringList depois = {QStringLiteral("5101"), QStringLiteral("Acao"), QStringLiteral("zz-posto"),
                                QStringLiteral(" 9"), QStringLiteral("A1-posto-novo")};
    for (const QString& t : depois) codigos.emplace_back(t);
    const TPostosCodigos postos = TPostosCodigos::Atuais();
    for (const TCodigo a : codigos)
        for (const TCodigo b : codigos) {
            SCOPED_TRACE(qPrintable(a.Texto() + QStringLiteral(" | ") + b.Texto()));
            EXPECT_EQ(postos(a) < postos(b), a.Texto() < b.Texto());
            EXPECT_EQ(postos(a) == postos(b), a == b);
        }
    // A key's codes are replaced, its other fields kept.
    const auto chave = postos.Chave(std::make_tuple(QDate(2024, 2, 1), codigos[0], 7));
    EXPECT_EQ(std::get<0>(chave), QDate(2024, 2, 1));
    EXPECT_EQ(std::get<1>(chave), postos(codigos[0]));
    EXPECT_EQ(std::get<2>(chave), 7);
}

// A column's memo gives the codes the column's bytes give, for values met
// again, values past its size and more values than it keeps.
namespace {

// One row (ID, V) per text, ID from 1 in the list's order.
void insereTextos(BancoTeste& banco, const QString& tabela, const QStringList& textos) {
    int id = 0;
    for (const QString& t : textos) {
        QSqlQuery q(banco.db());
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(tabela)));
        q.addBindValue(++id);
        q.addBindValue(t);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
}

}  // namespace

TEST(SintegraCodigo, MemoDaColunaDaOsCodigosDaColuna) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE M (ID INTEGER, V VARCHAR(40))"));
    QStringList textos;
    for (int i = 0; i < 40; ++i) textos << QStringLiteral(" %1 ").arg(5100 + i % 11);
    textos << QStringLiteral("UM-VALOR-MAIS-LONGO-QUE-O-MEMO") << QStringLiteral("  ") << QString()
           << QStringLiteral("\u00A0A1") << QStringLiteral("5100");
    insereTextos(banco, QStringLiteral("M"), textos);
    firebird::TLeitor leitor(banco.db());
    firebird::TConsultaLeitor q = leitor.Prepara(QStringLiteral("SELECT V FROM M ORDER BY ID"));
    q.Executa();
    sintegra::TMemoColuna comoEsta, semEspacos, aparado;
    int linhas = 0;
    while (q.Proxima()) {
        ++linhas;
        SCOPED_TRACE(q.Texto(0).toStdString());
        EXPECT_EQ(comoEsta.ComoEsta(q, 0), sintegra::CodigoComoEsta(q, 0));
        EXPECT_EQ(semEspacos.SemEspacos(q, 0), sintegra::CodigoSemEspacos(q, 0));
        EXPECT_EQ(aparado.Aparado(q, 0), sintegra::CodigoAparado(q, 0));
    }
    EXPECT_EQ(linhas, textos.size());
}

// Rows a statement gives unsorted are sorted in the program as the
// database would have sorted them: the engine's own ORDER BY is the
// reference, for texts whose Windows-1252 bytes order otherwise than their
// characters, trailing blanks, and bytes below the blank.
TEST(SintegraCodigo, OrdemDaBaseNoPrograma) {
    BancoTeste banco;
    banco.executa(QStringLiteral("CREATE TABLE C (ID INTEGER, V VARCHAR(10))"));
    const QStringList textos = {QStringLiteral("9"),  QStringLiteral("10"),  QStringLiteral("5"),
                                QStringLiteral("5 "), QStringLiteral("5\t"), QStringLiteral("5A"),
                                QStringLiteral("Š1"), QStringLiteral("ß1"),  QStringLiteral("€"),
                                QStringLiteral("ÿ"),  QStringLiteral(""),    QStringLiteral(" 5")};
    insereTextos(banco, QStringLiteral("C"), textos);
    // Equal texts ("5" and "5 ") keep the order of their rows.
    QStringList daBase;
    QSqlQuery q(banco.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT V FROM C ORDER BY V, ID")));
    while (q.next()) daBase << q.value(0).toString();

    std::vector<QString> noPrograma(textos.begin(), textos.end());
    sintegra::OrdenaEstavel(noPrograma,
                            [](const QString& a, const QString& b) { return sintegra::ComparaComoBanco(a, b) < 0; });
    EXPECT_EQ(QStringList(noPrograma.begin(), noPrograma.end()), daBase);
    EXPECT_EQ(sintegra::ComparaComoBanco(u"5", u"5   "), 0);
    EXPECT_LT(sintegra::ComparaComoBanco(u"5", u"5\t"), 0);  // trailing blanks go, no more
}

// The stable sort moves the rows along the order's cycles: every row lands
// once, and equal rows keep their order.
TEST(SintegraCodigo, OrdenacaoEstavelSemCopiaDasLinhas) {
    struct Linha {
        int chave, ordem;
    };
    std::vector<Linha> linhas;
    for (int i = 0; i < 200; ++i) linhas.push_back({(i * 37) % 11, i});
    sintegra::OrdenaEstavel(linhas, [](const Linha& a, const Linha& b) { return a.chave < b.chave; });
    ASSERT_EQ(linhas.size(), 200u);
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        const Linha& a = linhas[i - 1];
        const Linha& b = linhas[i];
        EXPECT_TRUE(a.chave < b.chave || (a.chave == b.chave && a.ordem < b.ordem)) << i;
    }
    std::vector<Linha> vazio;
    sintegra::OrdenaEstavel(vazio, [](const Linha& a, const Linha& b) { return a.chave < b.chave; });
    EXPECT_TRUE(vazio.empty());
}
