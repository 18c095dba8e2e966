/*
 * Checks which background picture TImagemFundoDados shows, saves and deletes for a user and
 * branch. AbreParaUsuario loads the rows and chooses a current one: the user's row for the branch,
 * else her first row, else the one of the user ALL. Saving and deleting then treat a borrowed row
 * differently, which is what most tests here pin down. The results are read straight from the
 * table as well as from the object, and the last test repeats the work on a table without the
 * branch column.
 */
#include "data/funcoesbd.h"
#include "data/imagemfundo.h"
#include "support/bancoteste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Lets gtest print a QString as text in a failure. It stays outside the unnamed namespace because
// gtest looks for it in the namespace of QString.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

class ImagemFundoDadosTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Branch 02 goes in before 01, so a test that expects ana-01 as the first row proves an
        // ordering by branch and not by insertion.
        banco.executa(QStringLiteral(
            "INSERT INTO IMAGEMFUNDO (USUARIO, CODEMPRESA, IMAGEM) VALUES ('ANA', '02', 'ana-02');"
            "INSERT INTO IMAGEMFUNDO (USUARIO, CODEMPRESA, IMAGEM) VALUES ('ANA', '01', 'ana-01');"
            "INSERT INTO IMAGEMFUNDO (USUARIO, CODEMPRESA, IMAGEM) VALUES ('ALL', NULL, 'todos')"));
        dados.setConexao(banco.db());
    }
    // One test drops a column, so what is remembered about the tables of this connection is
    // cleared after each test.
    void TearDown() override { LimpaCacheCatalogo(banco.db()); }

    // USUARIO|CODEMPRESA|IMAGEM of every row, in that order.
    QStringList linhasNoBanco() {
        QSqlQuery q(banco.db());
        q.exec(QStringLiteral("SELECT USUARIO, CODEMPRESA, IMAGEM FROM IMAGEMFUNDO ORDER BY USUARIO, CODEMPRESA"));
        QStringList r;
        // A null branch is written as "null" to tell it from an empty one, and Latin-1 turns each
        // byte of the picture into one character, so binary content can be compared too.
        while (q.next())
            r << q.value(0).toString() + '|' + (q.value(1).isNull() ? QStringLiteral("null") : q.value(1).toString()) +
                     '|' + QString::fromLatin1(q.value(2).toByteArray());
        return r;
    }

    // Declared before dados so that it is destroyed after it: dados uses this database's
    // connection.
    BancoTeste banco;
    TImagemFundoDados dados;
};

}  // namespace

TEST_F(ImagemFundoDadosTest, UsuarioEFilialDepoisUsuarioDepoisTodos) {
    const struct {
        const char* usuario;
        const char* filial;
        const char* imagem;
        // Rows loaded, not only the one shown: with no row for branch 03, both of ANA's are loaded
        // and the first is current.
        size_t linhas;
    } casos[] = {{"ANA", "02", "ana-02", 1}, {"ANA", "03", "ana-01", 2}, {"BIA", "01", "todos", 1}};
    for (const auto& c : casos) {
        dados.AbreParaUsuario(QString::fromLatin1(c.usuario), QString::fromLatin1(c.filial));
        ASSERT_FALSE(dados.IsEmpty()) << c.usuario << c.filial;
        EXPECT_EQ(dados.Atual()->Imagem, QByteArray(c.imagem)) << c.usuario << c.filial;
        EXPECT_EQ(dados.Linhas().size(), c.linhas) << c.usuario << c.filial;
    }
    banco.executa(QStringLiteral("DELETE FROM IMAGEMFUNDO WHERE USUARIO = 'ALL'"));
    // With the ALL row gone there is nothing left to fall back on; the rows of another user are
    // not used.
    dados.AbreParaUsuario(QStringLiteral("BIA"), QStringLiteral("01"));
    EXPECT_TRUE(dados.IsEmpty());
}

TEST_F(ImagemFundoDadosTest, GravarAcrescentaLinhaDoUsuarioSemMexerEmTodos) {
    dados.AbreParaUsuario(QStringLiteral("BIA"), QStringLiteral("01"));  // sees "ALL"
    // The length is given because the third byte is zero: without it QByteArray would stop there
    // and keep two bytes.
    QByteArray binario("\xff\xd8\x00\x01 bia", 9);
    dados.GravaImagem(QStringLiteral("BIA"), QStringLiteral("01"), binario);
    EXPECT_EQ(linhasNoBanco(), (QStringList{"ALL|null|todos", "ANA|01|ana-01", "ANA|02|ana-02",
                                            "BIA|01|" + QString::fromLatin1(binario)}));
    dados.GravaImagem(QStringLiteral("BIA"), QStringLiteral("01"), "nova");  // the same row again
    dados.AbreParaUsuario(QStringLiteral("BIA"), QStringLiteral("01"));
    EXPECT_EQ(dados.Atual()->Imagem, "nova");
    // Still four rows: the second save replaced the picture of the row made by the first.
    EXPECT_EQ(linhasNoBanco().size(), 4);

    dados.AbreParaUsuario(QStringLiteral("ANA"), QStringLiteral("03"));  // sees her 01 picture
    // The picture on screen belongs to branch 01, yet saving for 03 must add a row and leave that
    // one as it was.
    dados.GravaImagem(QStringLiteral("ANA"), QStringLiteral("03"), "ana-03");
    EXPECT_TRUE(linhasNoBanco().contains("ANA|01|ana-01"));
    EXPECT_TRUE(linhasNoBanco().contains("ANA|03|ana-03"));
}

TEST_F(ImagemFundoDadosTest, ApagarSoALinhaDoUsuario) {
    dados.AbreParaUsuario(QStringLiteral("BIA"), QStringLiteral("01"));
    EXPECT_FALSE(dados.ApagaImagem(QStringLiteral("BIA"), QStringLiteral("01")));  // no row of her own
    EXPECT_EQ(linhasNoBanco().size(), 3);
    EXPECT_FALSE(dados.IsEmpty());  // still the "ALL" row

    dados.AbreParaUsuario(QStringLiteral("ANA"), QStringLiteral("02"));
    EXPECT_TRUE(dados.ApagaImagem(QStringLiteral("ANA"), QStringLiteral("02")));
    // After the delete the object is empty, although ANA still has a row for 01: another row is
    // chosen only when AbreParaUsuario runs again.
    EXPECT_TRUE(dados.IsEmpty());
    EXPECT_EQ(linhasNoBanco(), (QStringList{"ALL|null|todos", "ANA|01|ana-01"}));

    // Branch 03 has no row: her first row (branch 01) is the one shown, and deleted.
    dados.AbreParaUsuario(QStringLiteral("ANA"), QStringLiteral("03"));
    // Deleting follows the row being shown, where saving follows the branch asked for.
    EXPECT_TRUE(dados.ApagaImagem(QStringLiteral("ANA"), QStringLiteral("03")));
    EXPECT_EQ(linhasNoBanco(), QStringList{"ALL|null|todos"});
}

TEST_F(ImagemFundoDadosTest, TabelaSemCodempresaUmaImagemPorUsuario) {
    // ANA's second row goes first, because without the branch column nothing would tell her two
    // rows apart.
    banco.executa(QStringLiteral("DELETE FROM IMAGEMFUNDO WHERE USUARIO = 'ANA' AND CODEMPRESA = '02';"
                                 "ALTER TABLE IMAGEMFUNDO DROP CODEMPRESA"));
    // The table has just changed, so the catalogue must be read again before TemCodempresa can
    // answer false.
    LimpaCacheCatalogo(banco.db());
    EXPECT_FALSE(dados.TemCodempresa());
    for (const char* filial : {"01", "02"}) {
        dados.AbreParaUsuario(QStringLiteral("ANA"), QString::fromLatin1(filial));
        ASSERT_FALSE(dados.IsEmpty());
        EXPECT_EQ(dados.Atual()->Imagem, "ana-01") << filial;
    }
    // The branch no longer counts: what is saved for 02 is read back for 01.
    dados.GravaImagem(QStringLiteral("ANA"), QStringLiteral("02"), "troca");
    dados.AbreParaUsuario(QStringLiteral("ANA"), QStringLiteral("01"));
    EXPECT_EQ(dados.Atual()->Imagem, "troca");
    dados.GravaImagem(QStringLiteral("BIA"), QStringLiteral("01"), "bia");
    // Branch 09 never had a row, but the user alone now identifies the picture, so ANA's is
    // deleted while BIA's and the ALL row remain.
    EXPECT_TRUE(dados.ApagaImagem(QStringLiteral("ANA"), QStringLiteral("09")));
    QSqlQuery q(banco.db());
    q.exec(QStringLiteral("SELECT USUARIO FROM IMAGEMFUNDO ORDER BY USUARIO"));
    QStringList usuarios;
    while (q.next()) usuarios << q.value(0).toString();
    EXPECT_EQ(usuarios, (QStringList{"ALL", "BIA"}));
}
