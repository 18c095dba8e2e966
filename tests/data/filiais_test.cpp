/*
 * Tests reading branches and users from the database, first through the data access classes and
 * then through the shared business objects that add context to errors. Many columns are optional,
 * because older databases lack them, so tests drop columns and check which defaults remain. A
 * missing row gives a null pointer, while a missing required column throws Erro. The business
 * objects use the program's connection, so a ConexaoPrograma must exist before they are called,
 * and it is discarded after the table shape changes. A last test covers the in-memory list of
 * access levels.
 */
#include "base/erro.h"
#include "data/cadusua.h"
#include "data/filiais.h"
#include "support/bancoteste.h"
#include "support/conexaoprograma.h"

#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Turns the current schema into that of an older database by removing columns one at a time.
void dropColunas(BancoTeste& banco, const char* tabela, const QStringList& colunas) {
    for (const QString& c : colunas) banco.executa(QStringLiteral("ALTER TABLE %1 DROP %2").arg(QLatin1String(tabela), c));
}

class FiliaisTest : public ::testing::Test {
protected:
    // Branch 02 is inserted before 01, so a list in code order can't come from insertion order by
    // chance. 02 also carries the awkward data: a city code with no match in CIDADES and text in a
    // column that is read as a number.
    void SetUp() override {
        banco.executa(QStringLiteral(
            "INSERT INTO ESTADOS (ESTADO, ALIQICM, USACONVENIOICMS5291, DESCBASEICMSST, DESCABATEICMS) VALUES ('SP', 18, 1, 1, 2);"
            "INSERT INTO CIDADES (CODCIDADE, CIDADE, ESTADO, ALIQIRRF, ALIQIRRFPROD) VALUES ('3550308', 'São Paulo', 'SP', 1.5, 2.5);"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, CODCIDADE, EMAILCONTADOR, ORDEMDIARIO,"
            "  CARACTERISTICA_TRIBUTARIA, INDEXIGIBILIDADEISS, INDINCENTIVOFISCAL, USUARIO_SMART_TEF, VERSION)"
            " VALUES ('02', 'Filial Dois', 'Dois Ltda', '22', 'SP', '9999999', 'b@x', 7, 0, 'abc', '2', 'tef', '2024-03-05 14:07:09');"
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, RAZAOSOCIAL, CGC, ESTADO, CODCIDADE)"
            " VALUES ('01', 'Matriz', 'Matriz Ltda', '11222333000181', 'SP', '3550308')"));
    }
    BancoTeste banco;
};

TEST_F(FiliaisTest, LeFilialComCidadeEstadoEColunasOpcionais) {
    TFiliaisDao dao(banco.db());
    auto matriz = dao.buscaPorCodigo(QStringLiteral("01"));
    ASSERT_TRUE(matriz);
    EXPECT_EQ(matriz->Nomeempresa(), QStringLiteral("Matriz"));
    EXPECT_EQ(matriz->Razaosocial(), QStringLiteral("Matriz Ltda"));
    // City and state come along with the branch as objects of their own. The pointer is null when
    // there is no matching row, so callers must test it before use.
    ASSERT_TRUE(matriz->Cidade());
    EXPECT_EQ(matriz->Cidade()->Cidade, QStringLiteral("São Paulo"));
    EXPECT_DOUBLE_EQ(matriz->Cidade()->AliqIRRFProd, 2.5);
    ASSERT_TRUE(matriz->UF());
    EXPECT_DOUBLE_EQ(matriz->UF()->Aliqicm, 18);
    EXPECT_EQ(matriz->UF()->UsaConvenioIcms5291, 1);
    EXPECT_TRUE(matriz->UF()->DescBaseIcmsSt);
    EXPECT_FALSE(matriz->UF()->DescAbateIcms);  // 2 is not 1
    EXPECT_EQ(matriz->Caracteristica_Tributaria(), 0);  // column present, null
    // A null timestamp gives an invalid date and time, not a made-up one.
    EXPECT_FALSE(matriz->data(QStringLiteral("Version")).isValid());

    auto dois = dao.buscaPorCodigo(QStringLiteral("02"));
    ASSERT_TRUE(dois);
    EXPECT_FALSE(dois->Cidade());  // city not in CIDADES
    EXPECT_EQ(dois->Codcidade(), QStringLiteral("9999999"));
    EXPECT_EQ(dois->inteiro(QStringLiteral("INDEXIGIBILIDADEISS")), 0);  // not a number
    EXPECT_EQ(dois->inteiro(QStringLiteral("IndIncentivoFiscal")), 2);
    EXPECT_EQ(dois->inteiro(QStringLiteral("Ordemdiario")), 7);
    // Values are asked for by property name, which can differ from the column name:
    // UsuarioSmartTEF is stored in USUARIO_SMART_TEF.
    EXPECT_EQ(dois->texto(QStringLiteral("UsuarioSmartTEF")), QStringLiteral("tef"));
    EXPECT_EQ(dois->data(QStringLiteral("Version")), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));

    EXPECT_FALSE(dao.buscaPorCodigo(QStringLiteral("03")));
    EXPECT_EQ(dao.buscaCnpj(QStringLiteral("01")), QStringLiteral("11222333000181"));
    // An unknown code gives an empty string here, so the caller can't tell it from a branch
    // without a CNPJ.
    EXPECT_EQ(dao.buscaCnpj(QStringLiteral("03")), QString());
}

// An absent column leaves the default set in the object, which is not the same as a null one:
// Caracteristica_Tributaria is 99 here but 0 in the test above, where the column exists without a
// value. Neighbouring columns of the same table must still be read.
TEST_F(FiliaisTest, BancoAntigoSemColunasOpcionaisMantemOsPadroes) {
    dropColunas(banco, "FILIAIS",
                {QStringLiteral("CARACTERISTICA_TRIBUTARIA"), QStringLiteral("INDEXIGIBILIDADEISS"),
                 QStringLiteral("ENVXML_DATA_ULT_DISPARO"), QStringLiteral("USUARIO_SMART_TEF")});
    dropColunas(banco, "CIDADES", {QStringLiteral("ALIQIRRFPROD")});
    dropColunas(banco, "ESTADOS", {QStringLiteral("DESCBASEICMSST")});
    auto f = TFiliaisDao(banco.db()).buscaPorCodigo(QStringLiteral("01"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caracteristica_Tributaria(), 99);
    EXPECT_DOUBLE_EQ(f->Cidade()->AliqIRRF, 1.5);
    EXPECT_DOUBLE_EQ(f->Cidade()->AliqIRRFProd, 0);
    EXPECT_FALSE(f->UF()->DescBaseIcmsSt);
    EXPECT_EQ(f->UF()->UsaConvenioIcms5291, 1);
}

// ORDEMDIARIO is not among the optional columns, so its absence must be reported and not replaced
// by a default.
TEST_F(FiliaisTest, ColunaObrigatoriaAusenteEhErro) {
    dropColunas(banco, "FILIAIS", {QStringLiteral("ORDEMDIARIO")});
    EXPECT_THROW(TFiliaisDao(banco.db()).buscaPorCodigo(QStringLiteral("01")), Erro);
}

TEST_F(FiliaisTest, ListaPorCodigoCondicaoComParametroOuNenhuma) {
    TFiliaisDao dao(banco.db());
    // With no condition and no order given, the list holds all branches sorted by code.
    auto todas = dao.lista(QString(), QString());
    ASSERT_TRUE(todas);
    ASSERT_EQ(todas->count(), 2);
    EXPECT_EQ(todas->item(0)->Codempresa(), QStringLiteral("01"));
    EXPECT_EQ(todas->item(1)->Codempresa(), QStringLiteral("02"));

    // The value travels as a bound parameter and is not pasted into the condition. The name in the
    // map has no colon, while the one in the SQL text has.
    auto porNome = dao.lista(QStringLiteral("NOMEEMPRESA = :NOME"), QStringLiteral("FILIAIS.CODEMPRESA DESC"),
                             {{QStringLiteral("NOME"), QStringLiteral("Filial Dois")}});
    ASSERT_TRUE(porNome);
    ASSERT_EQ(porNome->count(), 1);
    EXPECT_EQ(porNome->item(0)->Codempresa(), QStringLiteral("02"));

    banco.executa(QStringLiteral("DELETE FROM FILIAIS"));
    EXPECT_FALSE(dao.lista(QString(), QString()));  // none, not an empty list
}

// The business objects take no connection argument. They reach the test database through the
// ConexaoPrograma object, which therefore has to live for the whole test.
TEST_F(FiliaisTest, BOsUsamAConexaoDoProgramaEExplicamAFalha) {
    ConexaoPrograma conexao(banco);
    auto f = TFilialBO::getInstancia().buscaFilial(QStringLiteral("02"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Emailcontador(), QStringLiteral("b@x"));
    EXPECT_FALSE(TFilialBO::getInstancia().buscaFilial(QStringLiteral("09")));
    ASSERT_EQ(TFilialBO::getInstancia().listaFiliais(QString(), QString())->count(), 2);

    dropColunas(banco, "FILIAIS", {QStringLiteral("RAZAOSOCIAL")});
    ConexaoPrograma::descarta();  // the new table shape on a fresh connection
    try {
        TFilialBO::getInstancia().buscaFilial(QStringLiteral("01"));
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        // The message names the code that was searched and the column that is missing, separated
        // by a carriage return.
        EXPECT_EQ(e.mensagem(), QStringLiteral("Falha ao buscar dados da Filial \"01\".\rCampo RAZAOSOCIAL não encontrado."));
    }
    try {
        TFilialBO::getInstancia().listaFiliais(QString(), QString());
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Falha ao buscar lista de filiais.\r"))) << e.what();
    }
}

// ---- Users ------------------------------------------------------------------------------

const QStringList kOpcionaisCadusua = {
    QStringLiteral("HABILITAPRECODECUSTOORDPROD"), QStringLiteral("CANCELAFATURAMENTOAPOSPRAZO"), QStringLiteral("IDUSUARIOJAVA"),
    QStringLiteral("PERMISSAOLISTACLIENTES"), QStringLiteral("NIVELPERMISSAOPESQUISA"), QStringLiteral("PERCMAXDESCCHECKOUT"),
    QStringLiteral("EXCLUIRITEMDAV"), QStringLiteral("FATURARDAV"), QStringLiteral("GRAVARDAV"), QStringLiteral("PESQCLIENTECPFCNPJ"),
    QStringLiteral("ALTERAPRECOCUSTOVENDAMANUAL"), QStringLiteral("ALTERATPOIMPOSTOSPREVENDA"), QStringLiteral("BAIXANEGATIVACAOCLIENTE"),
    QStringLiteral("CONSULTACLIENTEPORCPFCNPJ"), QStringLiteral("LIBERANFDEVOLUCAOCOMDIFERENCA"), QStringLiteral("IMPRIMERELOUTRASFILIAIS"),
    QStringLiteral("TPLANCBANCARIO"), QStringLiteral("ESTORNAPAGTODIGITAL"), QStringLiteral("BAIXA_CREDITO_FORNECEDOR"),
    QStringLiteral("ESTORNA_CREDITO_FORNECEDOR"), QStringLiteral("ALTERATIPODOCRECEBERPREVENDA"), QStringLiteral("INFORMATAXAJUROSPREVENDA"),
    QStringLiteral("ACESSARRENTABILIDADEPREVENDA"), QStringLiteral("CONSULTAPEDIDOSFATURADOS"), QStringLiteral("CONSULTAPEDIDOSNAOFATURADOS"),
    QStringLiteral("ALERTA_DEVOLUCAO_ENTREGA"), QStringLiteral("EXIBE_STATUS_BACKUPNOW"), QStringLiteral("AGENDAENVIOXML"),
    QStringLiteral("DISPARAENVIOXML"), QStringLiteral("ALTERAOPERACAOPREVENDA")};

// Covers three rules: user names are trimmed, a flag is true only when its column holds exactly 1,
// and flags whose column does not exist take their own defaults.
TEST(Cadusua, LeUsuarioAparadoEFlagsQueValemSoCom1) {
    BancoTeste banco;
    banco.executa(QStringLiteral(
        "INSERT INTO CADUSUA (USUARIO, SENHA, NOME, GERENTE, ATIVO, PERCDESCMAX, TEMPOOCIOSO, INFORMATAXAJUROSPREVENDA,"
        "  CONSULTAPEDIDOSFATURADOS, EXIBE_STATUS_BACKUPNOW, PERCMAXDESCCHECKOUT, TPLANCBANCARIO, DISPARAENVIOXML)"
        " VALUES ('ANA   ', '123456', 'Ana', 'S', 'S', 12.5, 30, 0, 2, 1, 7.5, 'TL', 1);"
        "INSERT INTO CADUSUA (USUARIO) VALUES ('BIA')"));
    TCadusuaDao dao(banco.db());
    // The row was stored as "ANA" followed by blanks, and the search without them must still find
    // it.
    auto ana = dao.busca(QStringLiteral("ANA"));
    ASSERT_TRUE(ana);
    EXPECT_EQ(ana->Usuario(), QStringLiteral("ANA"));
    EXPECT_EQ(ana->Gerente(), QStringLiteral("S"));
    EXPECT_DOUBLE_EQ(ana->numero(QStringLiteral("Percdescmax")), 12.5);
    EXPECT_EQ(ana->inteiro(QStringLiteral("Tempoocioso")), 30);
    EXPECT_FALSE(ana->logico(QStringLiteral("InformaTaxaJurosPrevenda")));   // 0
    EXPECT_FALSE(ana->logico(QStringLiteral("ConsultaPedidosFaturados")));   // 2 is not 1
    EXPECT_TRUE(ana->logico(QStringLiteral("ExibeStatusBackupNow")));
    EXPECT_DOUBLE_EQ(ana->numero(QStringLiteral("PercMaxDescCheckout")), 7.5);
    EXPECT_EQ(ana->texto(QStringLiteral("TpLancBancario")), QStringLiteral("TL"));
    EXPECT_TRUE(ana->DisparaEnvioXML());
    EXPECT_FALSE(ana->AgendaEnvioXML());
    EXPECT_FALSE(dao.busca(QStringLiteral("NINGUEM")));

    // From here on the table has none of the optional columns, as in an old database.
    dropColunas(banco, "CADUSUA", kOpcionaisCadusua);
    auto bia = TCadusuaDao(banco.db()).busca(QStringLiteral("BIA"));
    ASSERT_TRUE(bia);
    // The default is not the same for all of them. These permissions are granted when the column
    // is missing, so users of an old database keep what they could do before, whereas
    // IdUsuarioJava falls back to 0. A stored 0 or 2 in the first half of the test did deny them.
    EXPECT_TRUE(bia->logico(QStringLiteral("InformaTaxaJurosPrevenda")));
    EXPECT_TRUE(bia->logico(QStringLiteral("ConsultaPedidosFaturados")));
    EXPECT_TRUE(bia->logico(QStringLiteral("ConsultaPedidosNaoFaturados")));
    EXPECT_EQ(bia->inteiro(QStringLiteral("ImprimeRelOutrasFiliais")), 1);
    EXPECT_EQ(bia->inteiro(QStringLiteral("IdUsuarioJava")), 0);
}

// Columns are checked while a row is read. With NOME dropped, a search that finds no row therefore
// ends quietly, and the same search fails once ANA exists.
TEST(Cadusua, BuscaDoBOSemLinhaNaoEhErro) {
    BancoTeste banco;
    ConexaoPrograma conexao(banco);
    EXPECT_FALSE(TUsuarioBO::getInstancia().buscaUsuario(QStringLiteral("NINGUEM")));
    dropColunas(banco, "CADUSUA", {QStringLiteral("NOME")});
    // The connection is discarded after the table change, so the next search starts on one that
    // sees the new columns.
    ConexaoPrograma::descarta();
    try {
        TUsuarioBO::get().buscaUsuario(QStringLiteral("ANA"));
        // no row: the statement runs, nothing to read
    } catch (const Erro& e) {
        FAIL() << e.what();
    }
    banco.executa(QStringLiteral("INSERT INTO CADUSUA (USUARIO) VALUES ('ANA')"));
    try {
        TUsuarioBO::get().buscaUsuario(QStringLiteral("ANA"));
        FAIL() << "deveria falhar";
    } catch (const Erro& e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Falha ao buscar dados do usuário \"ANA\".\rCampo NOME não encontrado."));
    }
}

TEST(ColNivelAcesso, BuscaSemDiferencaDeCaixaERemove) {
    TColNivelAcesso niveis;
    niveis.adiciona({QStringLiteral("FGERASINTEGRA"), 3});
    EXPECT_EQ(niveis.busca(QStringLiteral("fgerasintegra")).Nivel, 3);
    // A name that is not in the list gives a new entry with level 0, under the name as it was
    // asked for. It is a result only: the list does not grow, so a caller who wants to keep it
    // must add it.
    const TNivelAcesso novo = niveis.busca(QStringLiteral("FOUTRA"));
    EXPECT_EQ(novo.Nome, QStringLiteral("FOUTRA"));
    EXPECT_EQ(novo.Nivel, 0);
    EXPECT_EQ(niveis.count(), 1);  // not added
    niveis.remove(novo);  // absent: nothing
    // Found under yet another spelling, the stored entry is removed and the list is empty again.
    niveis.remove(niveis.busca(QStringLiteral("FGeraSintegra")));
    EXPECT_EQ(niveis.count(), 0);
}

}  // namespace
