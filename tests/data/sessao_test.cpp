/*
 * Checks the session object that holds the system code, access levels, logged branch and user for
 * the whole process. Setters that take a branch or user code look the row up in the database, and
 * the getters hand out what was found or raise Erro when nothing is set. As there is a single
 * session, its state passes from one test to the next, so tests set what they need and clear it
 * afterwards. The last test reads it from several threads during repeated logins.
 */
#include "base/erro.h"
#include "data/sessao.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

TEST(Sessao, SiglaDoSistemaPelaTabela) {
    // The short name comes from the number, not from the code given: "CMP" is stored as 9 and read
    // back as "COM". Lower case "stg", an empty code and an unknown one all fall to 20, which has
    // an empty short name.
    struct Caso { const char* codigo; const char* sigla; int numero; };
    const Caso casos[] = {{"STG", "STG", 16}, {"FAT", "FAT", 0}, {"MXT", "MXT", 22}, {"RNF", "RNF", 28},
                          {"CMP", "COM", 9},  {"COM", "COM", 9}, {"stg", "", 20},   {"", "", 20}, {"XYZ", "", 20}};
    TSessao& s = TSessao::getInstancia();
    for (const Caso& c : casos) {
        s.setSistema(QString::fromLatin1(c.codigo));
        EXPECT_EQ(s.getSistema(), c.numero) << c.codigo;
        EXPECT_EQ(s.getSiglaSistema(), QString::fromLatin1(c.sigla)) << c.codigo;
    }
    EXPECT_EQ(TSessao::siglaDoSistema(29), QString());
    EXPECT_EQ(TSessao::siglaDoSistema(-1), QString());
    s.setSistema(QStringLiteral("STG"));
}

// Setting a window again removes its old entry and appends the new one, ignoring case. Here
// FGERASINTEGRA enters first with level 2, and the last call moves it behind FREDUCAOZ and
// FUSUARIOS with level 3, which leaves three entries.
TEST(Sessao, NiveisDeAcessoUmPorJanelaOUltimoNoFim) {
    TSessao& s = TSessao::get();
    s.limpaNiveisAcesso();
    EXPECT_EQ(s.getNiveisAcesso().count(), 0);
    s.setNivelAcesso(QStringLiteral("2"), QStringLiteral("FGERASINTEGRA"));
    s.setNivelAcesso(QStringLiteral("7"), QStringLiteral("FREDUCAOZ"));   // out of range: 0
    s.setNivelAcesso(QString(), QStringLiteral("FUSUARIOS"));             // empty: 0
    s.setNivelAcesso(QStringLiteral("3"), QStringLiteral("fgerasintegra"));  // same window again
    const TColNivelAcesso n = s.getNiveisAcesso();
    ASSERT_EQ(n.count(), 3);
    EXPECT_EQ(n.item(0).Nome, QStringLiteral("FREDUCAOZ"));
    EXPECT_EQ(n.item(0).Nivel, 0);
    EXPECT_EQ(n.item(1).Nivel, 0);
    EXPECT_EQ(n.item(2).Nome, QStringLiteral("FGERASINTEGRA"));
    EXPECT_EQ(n.item(2).Nivel, 3);
    s.limpaNiveisAcesso();
    EXPECT_EQ(s.getNiveisAcesso().count(), 0);
}

// The order of the members matters: conexao is built from banco, so it must be declared after it,
// and it is destroyed before it. TearDown runs while both still exist and uses codes without a row
// to leave the session with no branch and no user.
class SessaoBancoTest : public ::testing::Test {
protected:
    void SetUp() override {
        banco.executa(QStringLiteral(
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'Matriz');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('02', 'Filial Dois');"
            "INSERT INTO CADUSUA (USUARIO, NOME) VALUES ('ANA', 'Ana')"));
    }
    void TearDown() override {
        TSessao::get().setFilialLogada(QStringLiteral("ZZ"));
        TSessao::get().setUsuarioLogado(QStringLiteral("NINGUEM"));
    }
    BancoTeste banco;
    ConexaoPrograma conexao{banco};
};

TEST_F(SessaoBancoTest, LoginPreencheASessao) {
    TSessao& s = TSessao::getInstancia();
    // An unknown code is no error for the setter. The error comes later, when getFilialLogada is
    // asked for the branch.
    s.setFilialLogada(QStringLiteral("ZZ"));
    EXPECT_EQ(s.getDescricaoEmpresa(), QString());  // no branch: empty, no error
    try {
        s.getFilialLogada();
        FAIL() << "sem filial";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Filial Logada não definida."));
    }
    s.setUsuarioLogado(QStringLiteral("NINGUEM"));
    try {
        s.getUsuarioLogado();
        FAIL() << "sem usuário";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Usuário logado não definido."));
    }

    s.setFilialLogada(QStringLiteral("01"));
    s.setColFiliais();
    s.setEmpresa(QStringLiteral("Empresa"));
    s.setDataMovimento(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    s.setUsuarioLogado(QStringLiteral("ANA"));
    s.setSistema(QStringLiteral("STG"));
    s.setVersao(QStringLiteral("1.0"));
    s.setCodigoCliente(QStringLiteral("123"));
    EXPECT_EQ(s.getFilialLogada()->Nomeempresa(), QStringLiteral("Matriz"));
    EXPECT_EQ(s.getColFiliais()->count(), 2);
    EXPECT_EQ(s.getUsuarioLogado()->Nome(), QStringLiteral("Ana"));
    // Built as company name, slash, branch code, hyphen, branch name.
    EXPECT_EQ(s.getDescricaoEmpresa(), QStringLiteral("Empresa/01-Matriz"));
    EXPECT_EQ(s.getDataMovimento().date(), QDate(2024, 3, 5));
    EXPECT_EQ(s.getCodigoCliente(), QStringLiteral("123"));
    EXPECT_FALSE(s.getNomeComputador().isEmpty());
    EXPECT_TRUE(s.getDataHoraServidor().isValid());
}

TEST_F(SessaoBancoTest, FalhasComAsMensagensDaSessao) {
    TSessao& s = TSessao::getInstancia();
    s.setFilialLogada(QStringLiteral("01"));
    banco.executa(QStringLiteral("ALTER TABLE FILIAIS DROP RAZAOSOCIAL"));
    // Drops the connection opened so far, so the next call connects anew and meets the table
    // without its column.
    ConexaoPrograma::descarta();
    try {
        s.setFilialLogada(QStringLiteral("02"));
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        // Each level puts its own message in front of the cause, separated by \r, with the
        // outermost first.
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha ao definir a filial logada.\rFalha ao buscar dados da Filial \"02\".\r")))
            << e.what();
    }
    EXPECT_THROW(s.getFilialLogada(), Erro);  // the previous branch is gone too
    try {
        s.setColFiliais();
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha ao definir a coleção de filial.\r"))) << e.what();
    }

    // The path is read when a connection is opened, so it has to change before the current one is
    // dropped. The file does not exist, and each later access fails.
    qputenv("CAMINHOBANCOVELTRAX", QByteArray(banco.pasta().toUtf8() + "/naoexiste.fdb"));
    ConexaoPrograma::descarta();
    try {
        s.getDataHoraServidor();
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        // The whole text is compared here: this message carries no cause behind it.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Falha ao buscar data/hora do servidor."));
    }
    try {
        s.setUsuarioLogado(QStringLiteral("ANA"));
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha ao definir usuário logado.\r"))) << e.what();
    }
    // TearDown looks up a branch and a user, so the path has to be valid again before the test
    // ends.
    qputenv("CAMINHOBANCOVELTRAX", banco.caminho().toUtf8());
    ConexaoPrograma::descarta();
}

// Worker threads read the session while the main thread logs in again and
// again: every object they get stays whole while they use it.
TEST_F(SessaoBancoTest, LeiturasDeOutrasLinhasDeExecucaoDuranteONovoLogin) {
    TSessao& s = TSessao::getInstancia();
    s.setEmpresa(QStringLiteral("E"));
    s.setFilialLogada(QStringLiteral("01"));
    std::atomic<bool> fim{false};
    std::atomic<int> lidas{0}, erradas{0};
    std::vector<QThread*> linhas;
    for (int t = 0; t < 6; ++t)
        linhas.push_back(QThread::create([&] {
            while (!fim) {
                try {
                    // The pointer keeps this branch alive even if the main thread replaces it
                    // meanwhile. Code and name must belong together: 01 with "Filial Dois" would
                    // be a mix of two logins and counts as wrong.
                    auto f = s.getFilialLogada();
                    const QString codigo = f->Codempresa();
                    const QString nome = f->Nomeempresa();
                    if (!((codigo == QLatin1String("01") && nome == QLatin1String("Matriz")) ||
                          (codigo == QLatin1String("02") && nome == QLatin1String("Filial Dois"))))
                        ++erradas;
                    ++lidas;
                } catch (const Erro&) {
                    // between the two steps of a new login there is no branch
                }
                // An empty text is allowed, as a login may be halfway; otherwise code and name
                // must come from the same branch.
                const QString d = s.getDescricaoEmpresa();
                if (!d.isEmpty() && d != QLatin1String("E/01-Matriz") && d != QLatin1String("E/02-Filial Dois")) ++erradas;
                // The results are ignored. These reads are here to run alongside setSistema and
                // setNivelAcesso in the main thread.
                s.getSiglaSistema();
                s.getNiveisAcesso();
            }
        }));
    for (QThread* l : linhas) l->start();
    // Even passes log in to 02 and odd ones to 01. The window names run from F0 to F4, so from the
    // sixth pass on entries are replaced and no longer just added.
    for (int i = 0; i < 20; ++i) {
        s.setFilialLogada(i % 2 ? QStringLiteral("01") : QStringLiteral("02"));
        s.setNivelAcesso(QStringLiteral("3"), QStringLiteral("F%1").arg(i % 5));
        s.setSistema(i % 2 ? QStringLiteral("STG") : QStringLiteral("FAT"));
    }
    // Must be set before the wait below, or the workers would loop forever.
    fim = true;
    for (QThread* l : linhas) {
        l->wait();
        delete l;
    }
    EXPECT_EQ(erradas.load(), 0);
    s.setSistema(QStringLiteral("STG"));
    s.limpaNiveisAcesso();
}

}  // namespace
