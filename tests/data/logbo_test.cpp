/*
 * Writes movement log rows through TLogBO and reads them back from MOVLOG. The fixture creates a
 * test database, sets up the program's connection on it and puts a user and a system name in the
 * global session, from which gravaLog takes them. The tests follow a row through its conversions,
 * through a caller's transaction that is cancelled or confirmed, and through failures, which must
 * reach the caller as Erro. As the session outlives each fixture, TearDown puts back a user name
 * that does not count as logged in.
 */
#include "base/erro.h"
#include "data/logbo.h"
#include "data/sessao.h"
#include "data/conexao.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// GoogleTest finds this through the namespace of QString, the global one, so it can't move into
// the unnamed namespace below. It makes a failed comparison show readable text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

TEST(TLogBO, TextosDasAcoes) {
    // The position in the array is the action code, so the order matters. With fifteen texts the
    // codes run from 0 to 14, and the checks after the loop take the nearest codes outside that
    // range, which give an empty text.
    const char* const esperados[] = {"Inclusão", "Exclusão", "Alteração", "Desativou", "Liquidação", "Protesto",
                                     "Prorrogação", "Transferência", "Estorno", "Liberação", "Recusa", "Reimpressao",
                                     "Acesso Remoto", "Erro", "Conferência Cega"};
    for (int i = 0; i < 15; ++i) EXPECT_EQ(TLogBO::textoAcao(i), QString::fromUtf8(esperados[i])) << i;
    EXPECT_EQ(TLogBO::textoAcao(15), QString());
    EXPECT_EQ(TLogBO::textoAcao(-1), QString());
}

class LogBOTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name has 11 characters, one more than the log keeps.
        banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO, NOME) VALUES ('SUPERVISOR1', 'Longo')"));
        TSessao::get().setUsuarioLogado(QStringLiteral("SUPERVISOR1"));
        TSessao::get().setSistema(QStringLiteral("STG"));
    }
    void TearDown() override { TSessao::get().setUsuarioLogado(QStringLiteral("NINGUEM")); }

    int linhas() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM MOVLOG"));
        q.next();
        return q.value(0).toInt();
    }

    BancoTeste banco;
    // Must stay below banco: members are built in the order of declaration and destroyed in
    // reverse, and this one is built from the database.
    ConexaoPrograma conexao{banco};
};

TEST_F(LogBOTest, GravaLinhaComUsuarioSistemaEDataDoServidor) {
    const QString chave = QString(60, QLatin1Char('k'));
    // One call covers several conversions: a lower-case table name, a key ten characters over the
    // 50 that are kept, and a code one past the last action.
    EXPECT_TRUE(TLogBO::getInstancia().gravaLog(QStringLiteral("nt2019001"), chave, 15, QStringLiteral("ciência")));
    QSqlQuery q(banco.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT NOMETAB, CHAVE, ACAO, USUARIO, DATA, HORA, SISTEMA, OBSERVACAO FROM MOVLOG")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("NT2019001"));
    EXPECT_EQ(q.value(1).toString(), chave.left(50));
    EXPECT_EQ(q.value(2).toString(), QString());  // unknown action: empty
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("SUPERVISOR"));  // first 10 characters
    // The two minutes allow for the running time and for a difference between the clocks.
    EXPECT_LE(qAbs(q.value(4).toDateTime().secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_TRUE(QTime::fromString(q.value(5).toString(), QStringLiteral("hh:mm:ss")).isValid());
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("STG"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("ciência"));
    q.finish();

    TLogBO::get().gravaLog(QStringLiteral("X"), QStringLiteral("1"), TLogBO::Alteracao, QString());
    // Read back through the program's own DAO, with the condition's value passed by name. A known
    // code is stored as its text, not as a number.
    auto m = TMovlogDao(banco.db()).getMovlog(QStringLiteral("NOMETAB = :T"), {{QStringLiteral("T"), QStringLiteral("X")}});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Acao, QStringLiteral("Alteração"));
}

TEST_F(LogBOTest, ExisteLogPorCondicao) {
    TLogBO& log = TLogBO::getInstancia();
    EXPECT_FALSE(log.existeLog(QString()));
    // The same condition is asked before and after the write, so the new row is what turns the
    // answer.
    EXPECT_FALSE(log.existeLog(QStringLiteral("Nometab = :NOMETAB"), {{QStringLiteral("NOMETAB"), QStringLiteral("NT2019001")}}));
    log.gravaLog(QStringLiteral("NT2019001"), QStringLiteral("X"), 0, QString());
    EXPECT_TRUE(log.existeLog(QStringLiteral("Nometab = :NOMETAB"), {{QStringLiteral("NOMETAB"), QStringLiteral("NT2019001")}}));
    EXPECT_TRUE(log.existeLog(QStringLiteral("Nometab = 'NT2019001'")));
    // A condition that can't be run has to raise an error; a plain false would look like a log
    // that does not exist.
    try {
        log.existeLog(QStringLiteral("COLUNAQUENAOHA = 1"));
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha ao verificar existência de Log.\r"))) << e.what();
    }
}

TEST_F(LogBOTest, SemUsuarioLogadoFalha) {
    TSessao::get().setUsuarioLogado(QStringLiteral("NINGUEM"));
    try {
        TLogBO::get().gravaLog(QStringLiteral("T"), QStringLiteral("K"), 0, QString());
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Falha ao registrar Log da movimentação.\rUsuário logado não definido."));
    }
    // The failure must leave no partial row behind.
    EXPECT_EQ(linhas(), 0);
}

TEST_F(LogBOTest, GravaNaTransacaoDoChamador) {
    TConexao& c = TConexao::getInstancia();
    c.iniciaTransacao(1);
    // The log joins the transaction its caller has open. Had it committed by itself, this row
    // would survive the cancel and the count below would be 1.
    TLogBO::get().gravaLog(QStringLiteral("T"), QStringLiteral("desfeita"), 0, QString());
    c.cancelaTransacao(1);
    EXPECT_EQ(linhas(), 0);
    c.iniciaTransacao(1);
    TLogBO::get().gravaLog(QStringLiteral("T"), QStringLiteral("mantida"), 0, QString());
    c.confirmaTransacao(1);
    // One row, the confirmed one; the cancelled one has not come back.
    EXPECT_EQ(linhas(), 1);
}

TEST_F(LogBOTest, FalhaDaInsercaoNomeiaODao) {
    banco.executa(QStringLiteral("ALTER TABLE MOVLOG DROP OBSERVACAO"));
    ConexaoPrograma::descarta();
    try {
        TLogBO::get().gravaLog(QStringLiteral("T"), QStringLiteral("K"), 0, QString());
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        // The message is built in layers: the log's own text, then the DAO's, then the reason. The
        // check stops at the reason, whose wording is not fixed here.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral(
            "Falha ao registrar Log da movimentação.\rOcorreu um erro ao tentar inserir os dados da TMovlogDao.\rMotivo: ")))
            << e.what();
    }
}

}  // namespace
