/*
 * Runs the parameter cache against a test database. One-row tables are kept once a row has been
 * read, PARAMDAV is kept for one company code at a time, and PARADIV and PARADIVEMP are read on
 * each call. The tests write rows through banco, ask the cache for them, then change the rows or
 * the session and check whether the answer moves. The instance from getInstancia is shared by the
 * whole process, so it is destroyed around each test. Where getInstancia is called without a
 * connection, a ConexaoPrograma over the same database has to exist first.
 */
#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/sessao.h"
#include "data/parametrosbo.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo through the argument's type, so it stands outside the anonymous
// namespace, next to QString. The quotes make blanks at either end of a text visible when a
// comparison fails.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// GoogleTest builds a new fixture, and so a new banco, for each test, while the shared cache would
// live on. Destroying it before and after the body keeps a test from getting rows that were read
// from another test's database.
class ParametrosBOTest : public ::testing::Test {
protected:
    void SetUp() override { TParametrosBO::DestroyInstancia(); }
    void TearDown() override { TParametrosBO::DestroyInstancia(); }
    BancoTeste banco;
};

TEST_F(ParametrosBOTest, TabelasDeUmaLinhaSaoLidasUmaVez) {
    auto cache = TParametrosBO::getInstancia(banco.db());
    EXPECT_FALSE(cache->getParafat());  // empty: not kept, read again
    banco.executa(QStringLiteral("INSERT INTO PARAFAT (MUDARCHAT) VALUES (1); INSERT INTO PARACAD (ANOBASE) VALUES (50)"));
    auto fat = cache->getParafat();
    ASSERT_TRUE(fat);
    EXPECT_EQ(fat->MudarChat(), 1);
    banco.executa(QStringLiteral("UPDATE PARAFAT SET MUDARCHAT = 2"));
    // Compares the pointers, not the fields: the same object has to come back.
    EXPECT_EQ(cache->getParafat(), fat);  // kept: the change is not seen
    EXPECT_EQ(TParametrosBO::get(banco.db())->getParacad()->Anobase(), 50);
    EXPECT_EQ(TParametrosBO::getInstancia(banco.db()).get(), cache.get());

    // The local variable cache still holds the old instance, so the new one cannot be placed at
    // the same address and the EXPECT_NE below is a real check.
    TParametrosBO::DestroyInstancia();
    auto novo = TParametrosBO::getInstancia(banco.db());
    EXPECT_NE(novo.get(), cache.get());
    EXPECT_EQ(novo->getParafat()->MudarChat(), 2);  // a new cache reads again
    EXPECT_EQ(fat->MudarChat(), 1);                 // what was handed out stays valid

    // NovaInstancia gives a cache apart from the shared one. Both read the same PARAFAT row, yet
    // each hands out its own object.
    auto separado = TParametrosBO::NovaInstancia(banco.db());
    EXPECT_NE(separado->getParafat(), novo->getParafat());
}

// Only the last company read is kept. Code 01 is read and then served from memory, 02 takes its
// place, and asking for 01 again builds a new object. Since um is still held, its address cannot
// be reused and the pointers must differ.
TEST_F(ParametrosBOTest, ParamdavPorCodigoDeEmpresaExato) {
    banco.executa(QStringLiteral("INSERT INTO PARAMDAV (CODEMPRESA, TPODAV) VALUES ('01', 'A');"
                                 "INSERT INTO PARAMDAV (CODEMPRESA, TPODAV) VALUES ('02', 'B')"));
    auto cache = TParametrosBO::getInstancia(banco.db());
    auto um = cache->getParamdav(QStringLiteral("01"));
    ASSERT_TRUE(um);
    EXPECT_EQ(cache->getParamdav(QStringLiteral("01")), um);  // read once
    auto dois = cache->getParamdav(QStringLiteral("02"));
    EXPECT_EQ(dois->texto(QStringLiteral("Tpodav")), QStringLiteral("B"));
    auto umDeNovo = cache->getParamdav(QStringLiteral("01"));
    EXPECT_NE(umDeNovo, um);  // read a third time
    EXPECT_EQ(umDeNovo->texto(QStringLiteral("Tpodav")), QStringLiteral("A"));
    // A code without a row gives a null pointer, not the company kept from the call before.
    EXPECT_FALSE(cache->getParamdav(QStringLiteral("03")));
}

// A missing key is answered in two ways: getParaDiv returns an object with empty fields, which can
// be read without a null check, while getParaDivEmp returns null and has to be tested first.
TEST_F(ParametrosBOTest, ChavesLidasACadaChamada) {
    banco.executa(QStringLiteral(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('ATUALIZANDO_BD', 'I', 1);"
        "INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('01', 'UTILIZADAV', 'I', 1)"));
    auto cache = TParametrosBO::getInstancia(banco.db());
    auto a = cache->getParaDiv(QStringLiteral("ATUALIZANDO_BD"));
    EXPECT_EQ(a->CampoInteger, 1);
    banco.executa(QStringLiteral("UPDATE PARADIV SET CAMPOINTEGER = 0"));
    EXPECT_EQ(cache->getParaDiv(QStringLiteral("ATUALIZANDO_BD"))->CampoInteger, 0);
    EXPECT_EQ(a->CampoInteger, 1);  // the earlier row is still the caller's to read
    auto vazia = cache->getParaDiv(QStringLiteral("NAOEXISTE"));
    ASSERT_TRUE(vazia);
    EXPECT_TRUE(vazia->CampoString.isEmpty());
    EXPECT_EQ(vazia->CampoInteger, 0);

    EXPECT_EQ(cache->getParaDivEmp(QStringLiteral("01"), QStringLiteral("UTILIZADAV"))->CampoInteger, 1);
    // The row exists for company 01 only, so the company code is part of the key.
    EXPECT_FALSE(cache->getParaDivEmp(QStringLiteral("02"), QStringLiteral("UTILIZADAV")));
}

// Reads the stored row with plain SQL, so that the checks on writing do not lean on the getters
// under test. The order of the columns matters: Caso::coluna indexes this list, with 0 for TIPO up
// to 6 for CAMPOBLOB. A failed statement and a missing row both give an empty list, which is why
// callers check for size 7 before indexing.
QVariantList linha(QSqlDatabase db, const QString& chave) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT TIPO, CAMPOSTRING, CAMPOCHAR, CAMPODATE, CAMPOINTEGER, CAMPOFLOAT, CAMPOBLOB"
                             " FROM PARADIV WHERE ID_DESCRICAO = ?"));
    q.addBindValue(chave);
    if (!q.exec() || !q.next()) return {};
    QVariantList r;
    for (int i = 0; i < 7; ++i) r << q.value(i);
    return r;
}

TEST_F(ParametrosBOTest, GravaParaDivPorTipo) {
    // The separators are global, so they are saved here and put back at the end. The cases need
    // the comma as decimal sign: "1,5" must become 1.5.
    const QChar decimal = SeparadorDecimal(), milhar = SeparadorMilhar();
    DefineSeparadores(QLatin1Char(','), QLatin1Char('.'));
    QSqlDatabase db = banco.db();
    auto cache = TParametrosBO::getInstancia(db);

    // Key, type letter and text all go in as lower case and are expected back in upper case, hence
    // the lookup by CHAVE.
    cache->gravaParaDiv(QStringLiteral("chave"), QStringLiteral("s"), QStringLiteral("abc"), db);
    QVariantList r = linha(db, QStringLiteral("CHAVE"));
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[0].toString(), QStringLiteral("S"));
    EXPECT_EQ(r[1].toString(), QStringLiteral("ABC"));

    struct Caso { const char* tipo; QVariant valor; int coluna; QVariant esperado; };
    // The cases share the key VALOR, so from the second one on the row already exists and has to
    // take a new value, often of another type. Blanks around a number are dropped (" 42 " gives
    // 42), and a date without a time is stored as midnight.
    const Caso casos[] = {
        {"F", QStringLiteral("1,5"), 5, 1.5},
        {"F", 2.25, 5, 2.25},
        {"I", QStringLiteral(" 42 "), 4, 42},
        {"C", QStringLiteral("x"), 2, QStringLiteral("X")},
        {"B", QStringLiteral("longo"), 6, QStringLiteral("LONGO")},
        {"D", QStringLiteral("05/03/2024 14:07"), 3, QDateTime(QDate(2024, 3, 5), QTime(14, 7))},
        {"D", QDate(2024, 1, 2), 3, QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
    };
    for (const Caso& c : casos) {
        cache->gravaParaDiv(QStringLiteral("VALOR"), QLatin1String(c.tipo), c.valor, db);
        r = linha(db, QStringLiteral("VALOR"));
        ASSERT_EQ(r.size(), 7);
        EXPECT_EQ(r[0].toString(), QLatin1String(c.tipo));
        // Doubles are compared with a tolerance and dates as date and time. The rest is compared
        // as text, so the integer type the driver returns for 42 does not matter.
        if (c.esperado.metaType().id() == QMetaType::Double) EXPECT_DOUBLE_EQ(r[c.coluna].toDouble(), c.esperado.toDouble()) << c.tipo;
        else if (c.esperado.metaType().id() == QMetaType::QDateTime) EXPECT_EQ(r[c.coluna].toDateTime(), c.esperado.toDateTime());
        else EXPECT_EQ(r[c.coluna].toString(), c.esperado.toString()) << c.tipo;
    }

    // Values that do not convert, and a type letter that names no column:
    // nothing is written, the stored row stays as it was.
    const QVariantList antes = linha(db, QStringLiteral("VALOR"));
    EXPECT_THROW(cache->gravaParaDiv(QStringLiteral("VALOR"), QStringLiteral("I"), QStringLiteral("abc"), db), ErroConversao);
    // With the point as thousands separator "1.5" is refused; it must not slip through as 15.
    EXPECT_THROW(cache->gravaParaDiv(QStringLiteral("VALOR"), QStringLiteral("F"), QStringLiteral("1.5"), db), ErroConversao);
    // The text has the form of a date, but February has no day 31.
    EXPECT_THROW(cache->gravaParaDiv(QStringLiteral("VALOR"), QStringLiteral("D"), QStringLiteral("31/02/2024"), db), ErroConversao);
    // The handler for ErroConversao stands first so that a conversion error cannot pass for the
    // plain Erro expected for an unknown type letter.
    try {
        cache->gravaParaDiv(QStringLiteral("VALOR"), QStringLiteral("X"), QStringLiteral("1"), db);
        FAIL() << "tipo X deveria ser recusado";
    } catch (const ErroConversao&) {
        FAIL() << "não é erro de conversão";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Tipo de parâmetro inválido \"X\" para \"VALOR\": use S, C, D, F, I ou B. "
                                               "Nenhum valor foi gravado."));
    }
    EXPECT_EQ(linha(db, QStringLiteral("VALOR")), antes);
    DefineSeparadores(decimal, milhar);
}

// The row is written inside a transaction opened by the caller. It must be gone after the
// rollback, so gravaParaDiv may not commit on its own.
TEST_F(ParametrosBOTest, GravaParaDivNaTransacaoDoChamador) {
    QSqlDatabase db = banco.db();
    ASSERT_TRUE(db.transaction());
    TParametrosBO::getInstancia(db)->gravaParaDiv(QStringLiteral("ATUALIZANDO_BD"), QStringLiteral("I"), 0, db);
    ASSERT_TRUE(db.rollback());
    EXPECT_TRUE(linha(db, QStringLiteral("ATUALIZANDO_BD")).isEmpty());
}

TEST_F(ParametrosBOTest, FalhasDeLeituraLevamOPrefixoDaTabela) {
    // The row goes in before the column is dropped, so the getter has something to read when it
    // finds ANOBASE gone.
    banco.executa(QStringLiteral("INSERT INTO PARACAD (ANOBASE) VALUES (50); ALTER TABLE PARACAD DROP ANOBASE"));
    auto cache = TParametrosBO::getInstancia(banco.db());
    try {
        cache->getParacad();
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem().toStdString(), QStringLiteral("Falha ao buscar paracad.\rCampo ANOBASE não encontrado.").toStdString());
    }
    banco.executa(QStringLiteral("DROP TABLE PARAMDAV"));
    try {
        cache->getParamdav(QStringLiteral("01"));
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        // Only the prefix is compared; the wording of the cause after \r is left open.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha ao buscar paramdav.\r"))) << e.what();
    }
}

TEST_F(ParametrosBOTest, ParamecfDaFilialLogadaNaPrimeiraLeitura) {
    banco.executa(QStringLiteral(
        "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'Matriz');"
        "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'Dois');"
        "INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF) VALUES ('01', 'S');"
        "INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF) VALUES ('02', 'N')"));
    // The session calls and getInstancia below take no connection, so the program's own connection
    // must lead to this database before they run.
    ConexaoPrograma conexao(banco);
    TSessao& sessao = TSessao::getInstancia();
    sessao.setFilialLogada(QStringLiteral("ZZ"));  // no row: no logged branch
    auto cache = TParametrosBO::getInstancia();
    try {
        cache->getParamecf();
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Falha ao buscar ParamECF.\rFilial Logada não definida."));
    }
    // The failed read above left nothing behind: once a branch is logged in, the same cache loads
    // the row.
    sessao.setFilialLogada(QStringLiteral("01"));
    EXPECT_EQ(TParamecf::Utilizapafecf(cache->getParamecf().get()), QStringLiteral("S"));
    sessao.setFilialLogada(QStringLiteral("02"));
    EXPECT_EQ(cache->getParamecf()->Utilizapafecf(), QStringLiteral("S"));  // not reloaded
    // The session outlives the test, so it is left without a branch.
    sessao.setFilialLogada(QStringLiteral("ZZ"));
}

// Many threads read what the cache holds while the main thread reads keys
// afresh; a worker that needs a fresh read is refused, not served on the main
// thread's connection.
TEST_F(ParametrosBOTest, LeiturasConcorrentesDeOutrasLinhasDeExecucao) {
    banco.executa(QStringLiteral("INSERT INTO PARACAD (ANOBASE) VALUES (50); INSERT INTO PARAFAT (MUDARCHAT) VALUES (2);"
                                 "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOINTEGER) VALUES ('K', 'I', 7)"));
    ConexaoPrograma conexao(banco);
    auto cache = TParametrosBO::getInstancia();
    // These reads fill the cache before the workers start. Without them a worker would need a
    // fresh read, be refused, and throw outside its try block.
    ASSERT_EQ(cache->getParacad()->Anobase(), 50);
    ASSERT_EQ(cache->getParafat()->MudarChat(), 2);

    // Workers only count, and the main thread asserts once they have ended. Each of the eight asks
    // for one fresh key, hence 8 refusals.
    std::atomic<int> erradas{0}, recusadas{0};
    std::vector<QThread*> linhas;
    for (int t = 0; t < 8; ++t)
        linhas.push_back(QThread::create([&] {
            for (int i = 0; i < 300; ++i) {
                auto c = TParametrosBO::getInstancia();
                if (c->getParacad()->Anobase() != 50 || c->getParafat()->MudarChat() != 2) ++erradas;
            }
            try {
                TParametrosBO::getInstancia()->getParaDiv(QStringLiteral("K"));
            } catch (const Erro&) {
                ++recusadas;
            }
        }));
    for (QThread* l : linhas) l->start();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(cache->getParaDiv(QStringLiteral("K"))->CampoInteger, 7);
    // A QThread must not be deleted while it runs, and the lambdas use locals of this test by
    // reference, so each thread is waited for first.
    for (QThread* l : linhas) {
        l->wait();
        delete l;
    }
    EXPECT_EQ(erradas.load(), 0);
    EXPECT_EQ(recusadas.load(), 8);
    EXPECT_EQ(cache->getParaDiv(QStringLiteral("K"))->CampoInteger, 7);

    // A worker with a cache and a connection of its own reads freely.
    std::atomic<int> lido{0};
    QThread* propria = QThread::create([&] {
        // Qt allows a connection to be used only in the thread that created it, so it is opened
        // inside the worker.
        QSqlDatabase db = TConexao::getInstancia().criaConexao();
        {
            // The inner block ends the cache before its connection is released.
            auto meu = TParametrosBO::NovaInstancia(db);
            lido = meu->getParaDiv(QStringLiteral("K"))->CampoInteger;
        }
        TConexao::liberaConexao(db);
    });
    propria->start();
    propria->wait();
    delete propria;
    EXPECT_EQ(lido.load(), 7);
}

}  // namespace
