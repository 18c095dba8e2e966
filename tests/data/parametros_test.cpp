/*
 * Loads parameter rows from the database into objects and checks what a property answers when its
 * column has a value, is null or does not exist. Several tests insert a row, read it, drop columns
 * and read again, because a null and a missing column can give different answers: a null number
 * reads as 0, while a missing optional column takes a default that may be 1. A missing required
 * column raises Erro instead. PARADIV is also written, with one value type at a time, and PARAMDAV
 * brings along rows of related tables, some of which may be absent from the database.
 */
#include "base/erro.h"
#include "data/funcoesbd.h"
#include "data/paradiv.h"
#include "data/paramdav.h"
#include "data/parametros.h"
#include "support/bancoteste.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Kept outside the unnamed namespace so that GoogleTest can find it from the type QString.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// Names of tables and columns can't be bound as parameters, so they are put into the statement as
// text. Dropping a column destroys its values, so a test has to check them before it calls this.
void dropColunas(BancoTeste& banco, const char* tabela, const QStringList& colunas) {
    for (const QString& c : colunas) banco.executa(QStringLiteral("ALTER TABLE %1 DROP %2").arg(QLatin1String(tabela), c));
}

TEST(Paracad, LeLinhaComAliasEFlagsDe1) {
    BancoTeste banco;
    EXPECT_FALSE(TParacadDao(banco.db()).buscaParacad());  // empty table
    banco.executa(QStringLiteral(
        "INSERT INTO PARACAD (ANOBASE, ACESSACADUSUARIOSOMENTESERVIDOR, AUDITORIACANCELAMENTO, BUSCACEPBRASILAPI,"
        "  BLOQALTCNPJCPFCLIENTE, PORTACOMUNICACAO, ICMSPADRAO, MODELOLEITORDIGITAL)"
        " VALUES (50, 'S', 2, NULL, 1, 587, 17.5, '1')"));
    auto p = TParacadDao(banco.db()).buscaParacad();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Anobase(), 50);
    EXPECT_EQ(p->Acessacadusuariosomenteservidor(), QStringLiteral("S"));
    EXPECT_FALSE(p->logico(QStringLiteral("AuditoriaCancelamento")));  // 2 is not 1
    // The property and its column have different names: this one is read from
    // BLOQALTCNPJCPFCLIENTE.
    EXPECT_TRUE(p->logico(QStringLiteral("BloqueiaAlteracaoCNPJCPFCliente")));
    EXPECT_EQ(p->inteiro(QStringLiteral("BuscaCEPBrasilApi")), 0);  // present and null
    EXPECT_EQ(p->Portacomunicacao(), 587);
    EXPECT_DOUBLE_EQ(p->numero(QStringLiteral("Icmspadrao")), 17.5);
    EXPECT_EQ(p->Modeloleitordigital(), QStringLiteral("1"));

    // The columns dropped here are optional. The row itself stays, so whatever changes in the next
    // read comes from the missing columns.
    dropColunas(banco, "PARACAD",
                {QStringLiteral("CLIENTEUTILIZAENDERECOUNICO"), QStringLiteral("ICMSPFFORAUFPRODSTENT"),
                 QStringLiteral("EXIBEPRECOCUSTOULTIMASENTRADAS"), QStringLiteral("AUDITORIACANCELAMENTO"),
                 QStringLiteral("BLOQALTCNPJCPFCLIENTE"), QStringLiteral("USAINTEGRACAOCOMCATALOGODIGITAL"),
                 QStringLiteral("BUSCACEPBRASILAPI"), QStringLiteral("BLOQLOGINDATASUPSERV"), QStringLiteral("ATUALIZAMVGERALINVENTA")});
    p = TParacadDao(banco.db()).buscaParacad();
    ASSERT_TRUE(p);
    // The same property was 0 while its column was there and null; without the column it is 1. A
    // change that treats the two states alike would break one of these checks.
    EXPECT_EQ(p->inteiro(QStringLiteral("BuscaCEPBrasilApi")), 1);
    // Here the default is off: the property was true with a stored 1 and is false without the
    // column.
    EXPECT_FALSE(p->logico(QStringLiteral("BloqueiaAlteracaoCNPJCPFCliente")));

    // ANOBASE has no default to fall back on, so reading the whole row now fails.
    dropColunas(banco, "PARACAD", {QStringLiteral("ANOBASE")});  // a required column
    EXPECT_THROW(TParacadDao(banco.db()).buscaParacad(), Erro);
}

// The base year alone: 0 without a row or with a null, the first row's
// value otherwise, whatever other columns the table lacks.
TEST(Paracad, AnobaseLidoSozinho) {
    // With rows of 50 and 2024 the answer is 50. With a null first and then 7 it is 0, so the read
    // takes the first row as it is and does not go on to look for a value. The last case removes
    // columns that have nothing to do with the base year, which must not disturb this narrower
    // read.
    const struct {
        const char* descricao;
        const char* preparo;
        int anobase;
    } casos[] = {
        {"tabela vazia", "", 0},
        {"nulo", "INSERT INTO PARACAD (PORTACOMUNICACAO) VALUES (587)", 0},
        {"uma linha", "INSERT INTO PARACAD (ANOBASE) VALUES (2024)", 2024},
        {"a primeira linha",
         "INSERT INTO PARACAD (ANOBASE) VALUES (50); INSERT INTO PARACAD (ANOBASE) VALUES (2024)", 50},
        {"primeira linha nula", "INSERT INTO PARACAD (ANOBASE) VALUES (NULL); INSERT INTO PARACAD (ANOBASE) VALUES (7)",
         0},
        {"sem colunas que a linha inteira exige",
         "INSERT INTO PARACAD (ANOBASE) VALUES (2025);"
         "ALTER TABLE PARACAD DROP ACESSACADUSUARIOSOMENTESERVIDOR;"
         "ALTER TABLE PARACAD DROP PORTACOMUNICACAO",
         2025},
    };
    for (const auto& c : casos) {
        // Each case needs its own database, because rows would pile up and the last case changes
        // the table itself.
        BancoTeste banco;
        // An empty preparation leaves the table as created, without sending an empty statement.
        if (*c.preparo) banco.executa(QString::fromUtf8(c.preparo));
        EXPECT_EQ(TParacadDao(banco.db()).buscaAnobase(), c.anobase) << c.descricao;
    }

    BancoTeste semAnobase;
    dropColunas(semAnobase, "PARACAD", {QStringLiteral("ANOBASE")});
    // A missing column is an error, unlike a missing row or a null, which both give 0.
    EXPECT_THROW(TParacadDao(semAnobase.db()).buscaAnobase(), Erro);
}

TEST(Parafat, ColunasNovasOpcionaisEEnumeracao) {
    BancoTeste banco;
    EXPECT_FALSE(TParafatDao(banco.db()).buscaParafat());
    // The columns left out of the insert matter as well: UTILIZAR_DESC_ATC_ORCAMENTO gets no value
    // and is expected to read as 0 below.
    banco.executa(QStringLiteral(
        "INSERT INTO PARAFAT (MUDARCHAT, LINKCHATKESTRO, LINKCHATKESTRO2, TIPO_COMISSAO_ESCALONADA, UTILIZAR_DESC_ATC_NFE,"
        "  UTILIZAR_DESC_ATC_NFCE, ANPGERAORIGCOMBCOLCODARQ, DT_MOVBLOQUEIO, PERCVEND1)"
        " VALUES (2, 'http://chat/$nome', 'http://dois', 1, NULL, 3, 4, '2024-01-31', 2.5)"));
    auto p = TParafatDao(banco.db()).buscaParafat();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->MudarChat(), 2);
    EXPECT_EQ(p->LinkChatKestro(), QStringLiteral("http://chat/$nome"));
    EXPECT_EQ(p->LinkChatKestro2(), QStringLiteral("http://dois"));
    // The stored 1 comes back as an enumerator, not as a plain number.
    EXPECT_EQ(p->Tipo_Comissao_Escalonada(), tcePorDescontoConcedido);
    EXPECT_EQ(p->inteiro(QStringLiteral("UtilizarDescAtcNFe")), 0);  // present and null
    EXPECT_EQ(p->inteiro(QStringLiteral("UtilizarDescAtcNFCe")), 3);
    EXPECT_EQ(p->inteiro(QStringLiteral("UtilizarDescAtcOrcamento")), 0);
    // Another pair of unlike names: the column is ANPGERAORIGCOMBCOLCODARQ.
    EXPECT_EQ(p->inteiro(QStringLiteral("AnpGeraOrigCombCodArq")), 4);
    EXPECT_EQ(p->data(QStringLiteral("Dt_movbloqueio")).date(), QDate(2024, 1, 31));
    EXPECT_DOUBLE_EQ(p->numero(QStringLiteral("Percvend1")), 2.5);

    dropColunas(banco, "PARAFAT",
                {QStringLiteral("UTILIZAR_DESC_ATC_ORCAMENTO"), QStringLiteral("UTILIZAR_DESC_ATC_PREVENDA"),
                 QStringLiteral("UTILIZAR_DESC_ATC_NFE"), QStringLiteral("UTILIZAR_DESC_ATC_NFCE"), QStringLiteral("MUDARCHAT"),
                 QStringLiteral("LINKCHATKESTRO1"), QStringLiteral("LINKCHATKESTRO2"), QStringLiteral("TIPO_COMISSAO_ESCALONADA")});
    p = TParafatDao(banco.db()).buscaParafat();
    ASSERT_TRUE(p);
    // Without their columns these four answer 1, whatever they held before: NFe was null and read
    // as 0, NFCe held 3.
    for (const char* c : {"UtilizarDescAtcOrcamento", "UtilizarDescAtcPrevenda", "UtilizarDescAtcNFe", "UtilizarDescAtcNFCe"})
        EXPECT_EQ(p->inteiro(QLatin1String(c)), 1) << c;
    // This one falls back to 0 from a stored 2, so the default belongs to each column and is not
    // shared by the table.
    EXPECT_EQ(p->MudarChat(), 0);
    EXPECT_TRUE(p->LinkChatKestro1().isEmpty());
    EXPECT_TRUE(p->LinkChatKestro2().isEmpty());
    EXPECT_EQ(p->Tipo_Comissao_Escalonada(), tceNaoUtiliza);
}

TEST(Paranf, LeitorGenericoIgnoraColunaSemPropriedade) {
    BancoTeste banco;
    EXPECT_FALSE(TParanfDao(banco.db()).buscaParanf());
    // COLUNAEXTRA holds a 5 but has no property on the object. The reader has to pass over it, so
    // that a table with additional columns can still be loaded.
    banco.executa(QStringLiteral(
        "ALTER TABLE PARANF ADD COLUNAEXTRA INTEGER;"
        "INSERT INTO PARANF (ENVXML_ATIVO, ENVXML_CODEMPRESAS, ENVXML_TPNFE, COLUNAEXTRA, ALERTAIBPT) VALUES (NULL, '01;02', 1, 5, 1)"));
    // An empty condition reads the row just as a call without one does.
    auto p = TParanfDao(banco.db()).buscaParanf(QString());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->EnvXML_Ativo(), 0);
    EXPECT_EQ(p->EnvXML_CodEmpresas(), QStringLiteral("01;02"));
    EXPECT_EQ(p->EnvXML_TpNfe(), 1);
    EXPECT_TRUE(p->logico(QStringLiteral("AlertaIBPT")));
    // The row has 1 in this column, so asking for 9 finds nothing, and the result is null rather
    // than an empty object.
    EXPECT_FALSE(TParanfDao(banco.db()).buscaParanf(QStringLiteral("ENVXML_TPNFE = :T"), {{QStringLiteral("T"), 9}}));

    // None of these is required: without them the read still succeeds, numbers fall to 0 and texts
    // to empty. ENVXML_TPNFE held 1 and ENVXML_CODEMPRESAS held two codes, so the old values would
    // show if they were still used.
    dropColunas(banco, "PARANF",
                {QStringLiteral("ENVXML_ATIVO"), QStringLiteral("ENVXML_CODEMPRESAS"), QStringLiteral("ENVXML_TIPOENVIO"),
                 QStringLiteral("ENVXML_INTERVALODIAS"), QStringLiteral("ENVXML_TPNFE"), QStringLiteral("ENVXML_TPNFCE"),
                 QStringLiteral("ENVXML_TPNFSE"), QStringLiteral("ENVXML_EMAILDESTINATARIOS")});
    p = TParanfDao(banco.db()).buscaParanf();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->EnvXML_TpNfe(), 0);
    EXPECT_TRUE(p->EnvXML_CodEmpresas().isEmpty());
}

TEST(Paramecf, PorFilialComPadroesDasColunasNovas) {
    BancoTeste banco;
    banco.executa(QStringLiteral(
        "INSERT INTO PARAMECF (CODEMPRESA, UTILIZAPAFECF, RECUPERADADOSCUPONS, INFORMACREDITODISPONIVEL, TIPOGERCUPOMEMIT, VLRMAXCX)"
        " VALUES ('01', 'S', 2, NULL, 3, 100.5)"));
    // The same DAO object is used before and after the columns are dropped, so it has to notice
    // the change and can't rely on the columns it found the first time.
    TParamecfDao dao(banco.db());
    EXPECT_FALSE(dao.getParamecf(QStringLiteral("02")));
    // The static form accepts a null pointer and answers "N". A caller can pass on the result for
    // a company without a row, such as 02, without testing it first.
    EXPECT_EQ(TParamecf::Utilizapafecf(nullptr), QStringLiteral("N"));
    auto p = dao.getParamecf(QStringLiteral("01"));
    ASSERT_TRUE(p);
    EXPECT_EQ(TParamecf::Utilizapafecf(p.get()), QStringLiteral("S"));
    EXPECT_FALSE(p->RecuperaDadosCupons());  // 2 is not 1
    EXPECT_EQ(p->inteiro(QStringLiteral("InformaCreditoDisponivel")), 0);  // present and null
    EXPECT_EQ(p->inteiro(QStringLiteral("Tipogercupomemit")), 3);
    EXPECT_DOUBLE_EQ(p->numero(QStringLiteral("Vlrmaxcx")), 100.5);

    dropColunas(banco, "PARAMECF",
                {QStringLiteral("UTILIZAPAFECF"), QStringLiteral("RECUPERADADOSCUPONS"), QStringLiteral("INFORMACREDITODISPONIVEL")});
    p = dao.getParamecf(QStringLiteral("01"));
    ASSERT_TRUE(p);
    // The stored "S" is gone with its column, and the default is the same "N" that a missing row
    // gives.
    EXPECT_EQ(p->Utilizapafecf(), QStringLiteral("N"));
    // This flag was false with a stored 2 and becomes true without the column.
    EXPECT_TRUE(p->RecuperaDadosCupons());
    // Null gave 0 above; the missing column gives 1.
    EXPECT_EQ(p->inteiro(QStringLiteral("InformaCreditoDisponivel")), 1);
}

// ---- PARADIV / PARADIVEMP -------------------------------------------------------------------

QVariantList linhaParaDiv(QSqlDatabase db, const QString& chave) {
    // Reads the table without going through TParaDivDao, so that writes are checked against what
    // was really stored. The list follows the order of the SELECT: 0 is TIPO, 1 is CAMPOSTRING and
    // 3 is CAMPODATE.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT TIPO, CAMPOSTRING, CAMPOCHAR, CAMPODATE, CAMPOINTEGER, CAMPOFLOAT, CAMPOBLOB"
                             " FROM PARADIV WHERE ID_DESCRICAO = ?"));
    q.addBindValue(chave);
    // A failed query and a missing row both give an empty list, so a caller has to check the size
    // before using an index.
    if (!q.exec() || !q.next()) return {};
    QVariantList r;
    for (int i = 0; i < 7; ++i) r << q.value(i);
    return r;
}

TEST(ParaDiv, LeChaveComoDadaELinhaEmBrancoSemRegistro) {
    BancoTeste banco;
    // The first row has explicit nulls for the number and the date, to show what the fields become
    // without a value: 0 and an invalid date.
    banco.executa(QStringLiteral(
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPOSTRING, CAMPOINTEGER, CAMPODATE) VALUES ('CHAVE', 'S', 'ABC', NULL, NULL);"
        "INSERT INTO PARADIV (ID_DESCRICAO, TIPO, CAMPODATE, CAMPOFLOAT, CAMPOBLOB) VALUES ('DATA', 'D', '2024-03-05 14:07:09', 1.5, 'texto longo')"));
    TParaDivDao dao(banco.db());
    auto nada = dao.buscaParaDiv(QStringLiteral("chave"));  // passed as given: no match
    ASSERT_TRUE(nada);
    // A key that is not found gives a blank object, not a null pointer. The empty key is the sign
    // that nothing was read.
    EXPECT_TRUE(nada->Id_descricao().isEmpty());
    EXPECT_TRUE(nada->Tipo.isEmpty());
    EXPECT_EQ(nada->CampoInteger, 0);

    auto chave = dao.buscaParaDiv(QStringLiteral("CHAVE"));
    EXPECT_EQ(chave->Id_descricao(), QStringLiteral("CHAVE"));
    EXPECT_EQ(chave->CampoString, QStringLiteral("ABC"));
    EXPECT_EQ(chave->CampoInteger, 0);
    EXPECT_FALSE(chave->CampoDate.isValid());

    auto data = dao.buscaParaDiv(QStringLiteral("DATA"));
    // The time of day is kept along with the date.
    EXPECT_EQ(data->CampoDate, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_DOUBLE_EQ(data->CampoFloat, 1.5);
    EXPECT_EQ(data->CampoBlob, QStringLiteral("texto longo"));

    TParaDiv linha;
    linha.setId_descricao(QStringLiteral("chave"));
    // The setter turns the key to upper case, while the search above uses it as passed. A key set
    // as "chave" is therefore held as CHAVE, and a search for "chave" does not find it.
    EXPECT_EQ(linha.Id_descricao(), QStringLiteral("CHAVE"));
}

TEST(ParaDiv, GravarUmTipoLimpaOsOutrosETipoDesconhecidoNaoGrava) {
    BancoTeste banco;
    QSqlDatabase db = banco.db();
    TParaDivDao dao(db);
    TParaDiv s;
    s.setId_descricao(QStringLiteral("CHAVE"));
    s.Tipo = QStringLiteral("S");
    s.CampoString = QStringLiteral("ABC");
    // Filled in along with the text, so that the later change of type has two old values to clear.
    s.CampoBlob = QStringLiteral("BLOB");
    EXPECT_TRUE(dao.insereOuAtualiza(s));
    QVariantList r = linhaParaDiv(db, QStringLiteral("CHAVE"));
    // Guards the indexes below, since the helper gives an empty list when there is no row.
    ASSERT_EQ(r.size(), 7);
    EXPECT_EQ(r[1].toString(), QStringLiteral("ABC"));
    // The table gets 1899-12-30 at midnight and not a null, so a search for null dates would miss
    // this row.
    EXPECT_EQ(r[3].toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));  // unset date: day 0

    TParaDiv d;
    // The key of the row just written, so this call has to replace its values with those of
    // another type.
    d.setId_descricao(QStringLiteral("CHAVE"));
    d.Tipo = QStringLiteral("D");
    d.CampoDate = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
    EXPECT_TRUE(dao.insereOuAtualiza(d));
    // Read again after the change; this is also the copy that the last check compares with.
    r = linhaParaDiv(db, QStringLiteral("CHAVE"));
    EXPECT_EQ(r[0].toString(), QStringLiteral("D"));
    EXPECT_EQ(r[1].toString(), QString());  // the text was cleared
    EXPECT_EQ(r[3].toDateTime(), d.CampoDate);
    // The same through the DAO. CampoBlob was set under type S and has to be empty now, like the
    // text.
    auto lida = dao.buscaParaDiv(QStringLiteral("CHAVE"));
    EXPECT_TRUE(lida->CampoString.isEmpty());
    EXPECT_TRUE(lida->CampoBlob.isEmpty());

    TParaDiv x;
    x.setId_descricao(QStringLiteral("CHAVE"));
    // A type the DAO does not know. The row already exists, so a write that got as far as the
    // table would show.
    x.Tipo = QStringLiteral("X");
    try {
        dao.insereOuAtualiza(x);
        FAIL() << "tipo desconhecido deveria ser recusado";
    } catch (const Erro& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Tipo de parâmetro inválido \"X\""))) << e.what();
    }
    // Compares the seven columns, so a refusal that came after some fields had been cleared would
    // fail here.
    EXPECT_EQ(linhaParaDiv(db, QStringLiteral("CHAVE")), r);  // unchanged
}

TEST(ParaDivEmp, LinhaOuNuloEColunasNovasOpcionais) {
    BancoTeste banco;
    banco.executa(QStringLiteral(
        "INSERT INTO PARADIVEMP (ID_CODEMPRESA, ID_DESCRICAO, TIPO, CAMPOINTEGER, CAMPODATE, LEGENDA, UTILIZA_PAINEL_REGRAS)"
        " VALUES ('01', 'UTILIZADAV', 'I', 1, NULL, 'Usa DAV', 2)"));
    TParaDivEmpDao dao(banco.db());
    auto linha = dao.buscaParaDivEmp(QStringLiteral("01"), QStringLiteral("UTILIZADAV"));
    ASSERT_TRUE(linha);
    // The static accessors take a plain pointer and do the null check themselves.
    EXPECT_EQ(TParaDivEmp::campoInteger(linha.get()), 1);
    EXPECT_FALSE(TParaDivEmp::campoDate(linha.get()).isValid());
    EXPECT_EQ(linha->Legenda, QStringLiteral("Usa DAV"));
    EXPECT_EQ(linha->Utiliza_Painel_Regras, 2);

    // The description exists, but for company 01: both parts of the key have to match. The result
    // here is a null pointer, where TParaDivDao gives a blank object.
    auto nenhuma = dao.buscaParaDivEmp(QStringLiteral("02"), QStringLiteral("UTILIZADAV"));
    EXPECT_FALSE(nenhuma);
    // No row and a null value look the same through these accessors: 0 and an invalid date. A
    // caller that has to tell them apart must test the pointer.
    EXPECT_EQ(TParaDivEmp::campoInteger(nenhuma.get()), 0);
    EXPECT_FALSE(TParaDivEmp::campoDate(nenhuma.get()).isValid());

    dropColunas(banco, "PARADIVEMP", {QStringLiteral("LEGENDA"), QStringLiteral("UTILIZA_PAINEL_REGRAS")});
    linha = TParaDivEmpDao(banco.db()).buscaParaDivEmp(QStringLiteral("01"), QStringLiteral("UTILIZADAV"));
    ASSERT_TRUE(linha);
    EXPECT_TRUE(linha->Legenda.isEmpty());
    // It was 2 with the column in place, so 0 is the default for the missing column.
    EXPECT_EQ(linha->Utiliza_Painel_Regras, 0);
}

// ---- PARAMDAV --------------------------------------------------------------------------------

class ParamdavTest : public ::testing::Test {
protected:
    // Three companies are in play: 01 has a main row and several related rows, 03 has a main row
    // and a payment row with nothing switched on, and 02 has none. The search orders are inserted
    // against their ORDEMPESQ, so that the sorting can be seen. PARARENTABILIDADE gets a row
    // without a company.
    void SetUp() override {
        banco.executa(QStringLiteral(
            "INSERT INTO PARAMDAV (CODEMPRESA, TPODAV, EFETUARRESERVA, PERCMAXDESCONTONODOCTO, VENDARAPIDA, ORDEMIMPRESSAO)"
            " VALUES ('01', 'P', 1, 5.5, 1, 3);"
            "INSERT INTO PARAMDAV (CODEMPRESA) VALUES ('03');"
            "INSERT INTO FORMAPAGTODAV (CODEMPRESA, DINHEIRO, CHEQUE, CARTEIRADIGITAL) VALUES ('01', 'N', 'N', 1);"
            "INSERT INTO FORMAPAGTODAV (CODEMPRESA, DINHEIRO, CARTEIRADIGITAL) VALUES ('03', 'N', 0);"
            "INSERT INTO USUARIOALTERAPRECODAV (CODEMPRESA, USUARIO) VALUES ('01', 'ANA  ');"
            "INSERT INTO USUARIOALTERAPRECODAV (CODEMPRESA, USUARIO) VALUES ('01', 'bia');"
            "INSERT INTO MODELORELATORIODAV (CODEMPRESA, NOMEMODELORELATORIO) VALUES ('01', 'PADRAO');"
            "INSERT INTO ORDEMPESQUISAPRODUTO (CODEMPRESA, CODPESQ, ORDEMPESQ, CAMPOPESQUISA) VALUES ('01', 1, 2, 'DESCRICAO');"
            "INSERT INTO ORDEMPESQUISAPRODUTO (CODEMPRESA, CODPESQ, ORDEMPESQ, CAMPOPESQUISA) VALUES ('01', 2, 1, 'CODIGO');"
            "INSERT INTO PARARENTABILIDADE (CUSTOOPERACIONAL, ATIVARENTABILIDADE) VALUES (3.5, 'S');"
            "INSERT INTO PRAZOSCONTRAENTREGA (CODEMPRESA, CODPRAZO) VALUES ('01', '030');"
            "INSERT INTO CONFIGBALANCA (CODEMPRESA, PORTA, MARCA, BITSPARADA, SOLICITARCONFIRMACAOPESAGEM) VALUES ('01', 'COM1', 2, 1.5, 1)"));
        // Each test has a database of its own and one test drops tables, so what is remembered
        // about the catalog must not carry over from one to the next.
        LimpaCacheCatalogo();
    }
    BancoTeste banco;
};

TEST_F(ParamdavTest, LinhaComSatelitesDaEmpresa) {
    auto p = TParamdavDao(banco.db()).buscaParamdav(QStringLiteral("01"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Codempresa(), QStringLiteral("01"));
    EXPECT_EQ(p->texto(QStringLiteral("Tpodav")), QStringLiteral("P"));
    EXPECT_EQ(p->inteiro(QStringLiteral("Efetuarreserva")), 1);
    EXPECT_DOUBLE_EQ(p->numero(QStringLiteral("Percmaxdescontonodocto")), 5.5);
    EXPECT_TRUE(p->logico(QStringLiteral("Vendarapida")));
    // The object holds the plain number 3, and the caller turns it into the enumeration.
    EXPECT_EQ(static_cast<TOrdemImpressaoPreVenda>(p->inteiro(QStringLiteral("OrdemImpressao"))), toiReferencia);

    EXPECT_TRUE(p->FormasPagamentoConfiguradas());  // CarteiraDigital 1 with every text form "N"
    ASSERT_TRUE(p->getColUsuarioalteraprecodav());
    EXPECT_TRUE(p->getColUsuarioalteraprecodav()->ExisteUsuario(QStringLiteral("01"), QStringLiteral("ANA")));  // trailing blanks
    EXPECT_FALSE(p->getColUsuarioalteraprecodav()->ExisteUsuario(QStringLiteral("01"), QStringLiteral("BIA")));  // case counts
    // This static form also accepts blanks around the company code, and the next line shows that a
    // missing list means no permission instead of a crash.
    EXPECT_TRUE(TColUsuarioalteraprecodav::existeUsuarioEm(p->getColUsuarioalteraprecodav(), QStringLiteral(" 01 "), QStringLiteral("bia")));
    EXPECT_FALSE(TColUsuarioalteraprecodav::existeUsuarioEm(nullptr, QStringLiteral("01"), QStringLiteral("ANA")));

    ASSERT_TRUE(p->getColOrdempesquisaproduto());
    ASSERT_EQ(p->getColOrdempesquisaproduto()->count(), 2);
    // CODIGO was inserted second but has ORDEMPESQ 1, so it comes first.
    EXPECT_EQ(p->getColOrdempesquisaproduto()->item(0)->texto(QStringLiteral("Campopesquisa")), QStringLiteral("CODIGO"));
    ASSERT_TRUE(p->getColModelorelatoriodav());
    EXPECT_EQ(p->getColModelorelatoriodav()->item(0)->texto(QStringLiteral("Nomemodelorelatorio")), QStringLiteral("PADRAO"));
    ASSERT_TRUE(p->getPararentabilidade());
    EXPECT_DOUBLE_EQ(p->getPararentabilidade()->numero(QStringLiteral("Custooperacional")), 3.5);
    ASSERT_TRUE(p->getColPrazoscontraentrega());
    ASSERT_EQ(p->getColPrazoscontraentrega()->size(), 1u);
    // The code is text, and its leading zero has to survive.
    EXPECT_EQ(p->getColPrazoscontraentrega()->at(0).Codprazo, QStringLiteral("030"));
    ASSERT_TRUE(p->getConfigBalanca());
    EXPECT_EQ(static_cast<TMarcaBalancaCheckout>(p->getConfigBalanca()->inteiro(QStringLiteral("Marca"))), TMarcaBalancaCheckout::Urano);
    EXPECT_DOUBLE_EQ(p->getConfigBalanca()->numero(QStringLiteral("BitsParada")), 1.5);
    EXPECT_TRUE(p->getConfigBalanca()->logico(QStringLiteral("SolicitarConfirmacaoPesagem")));
    // SetUp inserts no rows for these three, and each comes back as null.
    EXPECT_FALSE(p->getParambalancadav());
    EXPECT_FALSE(p->getTipodoctocontasreceberdav());
    EXPECT_FALSE(p->getFormapgtoavistanodav());
}

TEST_F(ParamdavTest, EmpresaSemSatelitesTemListasAusentes) {
    // Without a main row there is no object at all, even though PARARENTABILIDADE has a row that
    // belongs to no company.
    EXPECT_FALSE(TParamdavDao(banco.db()).buscaParamdav(QStringLiteral("02")));
    auto p = TParamdavDao(banco.db()).buscaParamdav(QStringLiteral("03"));
    ASSERT_TRUE(p);
    // The payment row exists, as the next checks show, but its forms are "N" and 0, so the flag
    // stays false. Having the row is not enough.
    EXPECT_FALSE(p->FormasPagamentoConfiguradas());
    ASSERT_TRUE(p->getFormapagtodav());
    EXPECT_FALSE(p->getColModelorelatoriodav());   // absent, not empty
    EXPECT_FALSE(p->getColUsuarioalteraprecodav());
    EXPECT_FALSE(p->getColPrazoscontraentrega());
    EXPECT_FALSE(p->getConfigBalanca());
    ASSERT_TRUE(p->getPararentabilidade());  // first row of the whole table
}

TEST_F(ParamdavTest, SemTabelaDePrazosNaoLeNemFalha) {
    banco.executa(QStringLiteral("DROP TABLE PRAZOSCONTRAENTREGA; DROP TABLE CONFIGBALANCA"));
    // Has to follow the DROP. Otherwise the program could still take the two tables as present and
    // try to read them.
    LimpaCacheCatalogo();
    auto p = TParamdavDao(banco.db()).buscaParamdav(QStringLiteral("01"));
    ASSERT_TRUE(p);
    // A missing table gives the same null as a table without rows for the company, and the other
    // related rows are loaded as usual.
    EXPECT_FALSE(p->getColPrazoscontraentrega());
    EXPECT_FALSE(p->getConfigBalanca());
    EXPECT_TRUE(p->getColUsuarioalteraprecodav());
}

TEST(Paramdav, PagamentosNaoDefinidosMantemOIndicador) {
    TParamdav p;
    auto formas = std::make_unique<TFormapagtodav>();
    formas->define(QStringLiteral("Cartao"), QStringLiteral("S"));
    // The object is handed over to p, and the flag is worked out at this point from the "S" given
    // to Cartao.
    p.setFormapagtodav(std::move(formas));
    EXPECT_TRUE(p.FormasPagamentoConfiguradas());
    // Taking the payment forms away does not work the flag out again: it stays true from the call
    // before. A true flag is therefore no promise that the object with the forms is there.
    p.setFormapagtodav(nullptr);
    EXPECT_TRUE(p.FormasPagamentoConfiguradas());
}

TEST(Paramdav, ReaderDePrazosEBalancaIgnoraCodigoEmBranco) {
    BancoTeste banco;
    // A code made of blanks gives null without an error, and so does the empty one on the next
    // line.
    EXPECT_FALSE(TPrazoscontraentregaDao{banco.db()}.buscaPrazos(QStringLiteral("  ")));
    EXPECT_FALSE(TConfigBalancaDAO(banco.db()).buscaConfigBalanca(QString()));
}

}  // namespace
