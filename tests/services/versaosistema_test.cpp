/*
 * Checks the daily register of program versions kept for each machine: a fixture swaps in a fake
 * disk identity, calls RegistraVersao and reads the VERSAO_SISTEMA table back with its own query.
 * When a serial is known, a true result means the login brought something new that day, and false
 * means the day's list already held the version. The disk identity is static state behind
 * TInfoMaquina, so the fixture sets it before each test and withdraws it afterwards. The DAO and
 * the list matcher are also called directly, with blank input, a dropped table and quoted text.
 */
#include "data/funcoesbd.h"
#include "services/versaosistema.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// GoogleTest finds this by argument-dependent lookup, so it has to sit in the global namespace
// next to QString; inside the anonymous namespace below, failures would fall back to the generic
// printer.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

class DiscoFixo : public platform::IIdentificacaoDisco {
public:
    DiscoFixo(QString disco, QString volume) : m_disco(std::move(disco)), m_volume(std::move(volume)) {}
    QString SerieDisco() const override { return m_disco; }
    QString SerieVolume() const override { return m_volume; }

private:
    QString m_disco, m_volume;
};

class VersaoSistemaTest : public ::testing::Test {
protected:
    void SetUp() override { disco(QStringLiteral("  WD-123 "), QStringLiteral("VOL-1")); }
    // The fake is set through a static call and would outlive the test object, so it is withdrawn
    // before the next test.
    void TearDown() override { TInfoMaquina::DefineIdentificacao(nullptr); }
    static void disco(const QString& serie, const QString& volume) {
        TInfoMaquina::DefineIdentificacao(std::make_shared<DiscoFixo>(serie, volume));
    }
    struct Linha {
        QString serie, versao;
        QDate data;
    };
    // Reads the whole table with no filter or order, so index 0 is only meaningful while a single
    // row exists. Machine and system are checked here on each row instead of being returned. A
    // query that fails gives an empty vector, just like an empty table.
    std::vector<Linha> linhas() {
        std::vector<Linha> r;
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT SERIEHD, MAQUINA, SISTEMA, VERSAO, DATA FROM VERSAO_SISTEMA"));
        while (q.next()) {
            EXPECT_EQ(q.value(1).toString(), getNomeComputador());
            EXPECT_EQ(q.value(2).toString(), QStringLiteral("STG"));
            r.push_back({q.value(0).toString(), q.value(3).toString(), q.value(4).toDate()});
        }
        return r;
    }
    bool registra(const char* versao) { return TVersaoSistemaModelController().RegistraVersao(QString::fromLatin1(versao), QStringLiteral("STG")); }

    BancoTeste banco;
    // Declared after banco because it is built from it; members are destroyed in reverse, so it
    // also goes first.
    ConexaoPrograma programa{banco};
};

}  // namespace

TEST_F(VersaoSistemaTest, PrimeiroLoginDoDiaEVersoesNovasDoMesmoDia) {
    EXPECT_TRUE(registra("1.0"));  // first login ever: inserted, report due
    auto l = linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].serie, QStringLiteral("WD-123"));  // the blanks around the serial are trimmed
    EXPECT_EQ(l[0].versao, QStringLiteral("1.0"));
    EXPECT_EQ(l[0].data, QDate::currentDate());

    EXPECT_FALSE(registra("1.0"));  // same day, same version
    EXPECT_TRUE(registra("2.0"));   // same day, another version
    EXPECT_EQ(linhas()[0].versao, QStringLiteral("1.0,2.0"));
    // Going back to 1.0 after 2.0 adds no duplicate: the whole list is searched, not just its last
    // item.
    EXPECT_FALSE(registra("1.0"));
    EXPECT_FALSE(registra("2.0"));
    EXPECT_EQ(linhas()[0].versao, QStringLiteral("1.0,2.0"));

    // Next day: reset to the version of the moment.
    banco.executa(QStringLiteral("UPDATE VERSAO_SISTEMA SET DATA = DATA - 1"));
    // 2.0 was in yesterday's list, yet the older date makes this the first login of the day:
    // 1.0,2.0 is replaced by 2.0 and the table still has one row.
    EXPECT_TRUE(registra("2.0"));
    l = linhas();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].versao, QStringLiteral("2.0"));
    EXPECT_EQ(l[0].data, QDate::currentDate());
}

TEST_F(VersaoSistemaTest, SemSerieNadaEGravadoEORelatorioSaiSempre) {
    disco(QStringLiteral("   "), QString());
    EXPECT_EQ(TInfoMaquina::get().SerieHD(), QString());
    EXPECT_TRUE(registra("1.0"));
    // No row was stored by the first call, so the second finds nothing to compare with and is true
    // again.
    EXPECT_TRUE(registra("1.0"));
    EXPECT_TRUE(linhas().empty());
}

TEST_F(VersaoSistemaTest, SerieDoVolumeQuandoODiscoNaoDiz) {
    disco(QString(), QStringLiteral(" 9C1F-22AB "));
    EXPECT_EQ(TInfoMaquina::get().SerieHD(), QStringLiteral("9C1F-22AB"));
}

TEST_F(VersaoSistemaTest, ValoresVaoComoParametros) {
    // Pasted into the SQL text, the quote would end the literal early; the serial coming back
    // whole shows that it travelled as data.
    disco(QStringLiteral("AB'C; DROP TABLE VERSAO_SISTEMA"), QString());
    EXPECT_TRUE(registra("1.0'x"));
    EXPECT_FALSE(registra("1.0'x"));
    ASSERT_EQ(linhas().size(), 1u);
    EXPECT_EQ(linhas()[0].serie, QStringLiteral("AB'C; DROP TABLE VERSAO_SISTEMA"));
}

TEST_F(VersaoSistemaTest, LeiturasEmBrancoOuComErroNaoDevolvemNada) {
    TVersaoSistemaDao dao(banco.db());
    EXPECT_FALSE(dao.BuscaData(QStringLiteral(" "), QStringLiteral("S"), QStringLiteral("STG")).isValid());
    EXPECT_FALSE(dao.Insere(QStringLiteral("S"), QStringLiteral(""), QStringLiteral("M"), QStringLiteral("STG"),
                            QDateTime::currentDateTime()));
    EXPECT_FALSE(dao.Insere(QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("M"), QStringLiteral("STG"), QDateTime()));
    banco.executa(QStringLiteral("DROP TABLE VERSAO_SISTEMA"));
    // Starts with text, so the empty result below proves that a failed query clears the output
    // argument and does not leave the caller's old value in it.
    QString versao = QStringLiteral("x");
    dao.BuscaVersao(QStringLiteral("M"), QStringLiteral("S"), versao, QStringLiteral("STG"));
    EXPECT_TRUE(versao.isEmpty());
    EXPECT_FALSE(dao.BuscaData(QStringLiteral("M"), QStringLiteral("S"), QStringLiteral("STG")).isValid());
    EXPECT_FALSE(dao.Insere(QStringLiteral("S"), QStringLiteral("1"), QStringLiteral("M"), QStringLiteral("STG"),
                            QDateTime::currentDateTime()));
    EXPECT_EQ(dao.Tabela, QStringLiteral("VERSAO_SISTEMA"));
}

TEST(VersaoSistema, VersaoNaListaPelasRegrasDoTextoComVirgulas) {
    // Items are compared whole and without regard to case: 1 does not match 1.0, while v2.0
    // matches V2.0. Inside quotes a doubled quote stands for one. A trailing comma leaves an empty
    // last item, so the empty version is found in "1.0," but not in an empty list.
    const struct {
        const char* lista;
        const char* versao;
        bool esta;
    } casos[] = {
        {"1.0,2.0", "2.0", true},       {"1.0, 2.0", "2.0", true},      {"v1.0,V2.0", "v2.0", true},
        {"1.0", "1", false},            {"\"1.0 beta\",2.0", "1.0 beta", true},
        {"1.0 beta,2.0", "beta", true},  // an unquoted blank splits the item
        {"1.0 beta,2.0", "1.0 beta", false}, {"", "", false}, {"1.0,", "", true},
        {"\"a\"\"b\",c", "a\"b", true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TVersaoSistemaModelController::VersaoNaLista(QString::fromLatin1(c.lista), QString::fromLatin1(c.versao)),
                  c.esta)
            << c.lista << " / " << c.versao;
}
