/*
 * Runs the SINTEGRA generation against a small test database and checks what the module leaves
 * behind. Most tests build a BancoTeste, insert rows by SQL, construct a TDMSintegra for a branch
 * and call GeraRegistros, then read the module's public state: header, tables, messages and the
 * reason for an interruption. The stage order is checked from the options alone, without a
 * database. Progress is observed through a recorder, whose hook also gives a test control in the
 * middle of a run.
 */
#include "base/datas.h"
#include "base/erro.h"
#include "data/funcoesbd.h"
#include "sintegra/core/andamento.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/etapasgeracao.h"
#include "support/modulosintegra.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Keeps the calls as strings in the order they arrive, so a test can compare a whole sequence at
// once. processaEventos records nothing and so does not show in the expected lists.
class ProgressoGravado : public IProgressoSintegra {
public:
    QStringList chamadas;
    // Optional hook, run from inside texto while the caller is still working: the way a test acts
    // in the middle of a run.
    std::function<void()> aoMostrar;
    void texto(int painel, const QString& t) override {
        // The text goes in last, so a percent sign inside it is not taken for a marker.
        chamadas << QStringLiteral("texto %1 [%2]").arg(painel).arg(t);
        if (aoMostrar) aoMostrar();
    }
    void gauge(int p, int m) override { chamadas << QStringLiteral("gauge %1 %2").arg(p).arg(m); }
    void mostraGauge(bool v) override { chamadas << QStringLiteral("mostra %1").arg(v); }
    void processaEventos() override {}
};

// The default period is a whole leap-year February: a row of 2024-02-29 is inside it and one of
// 2024-03-01 is outside.
TOpcoesGeracao opcoes(const QString& ini = QStringLiteral("01/02/2024"), const QString& fim = QStringLiteral("29/02/2024")) {
    return opcoesDoPeriodo(ini, fim);
}

// Both branches have a machine '001', so only the serial tells the printers apart: ECF1 is of
// branch 01, ECF2 of branch 02. The CGC is stored with a leading blank to show the trimming.
const QString kFilial = QStringLiteral(
    "INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('10', 'São Paulo');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, RAZAOSOCIAL, CODCIDADE, ESTADO, ENDERECO, BAIRRO,"
    " CEP, USARIPI) VALUES ('01', 'Loja', ' 1234567000190', '110042490114', 'Comércio de Peças Pelvantori Limitada"
    " EPP', '10', 'SP', 'Rua A, 10', 'Centro', '01001-000', 'S');"
    "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIEDESCRIPTOGRAFADO) VALUES ('01', '001', 'ECF1');"
    "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIEDESCRIPTOGRAFADO) VALUES ('02', '001', 'ECF2')");

// One payment inside the default period. It gives Tipo55 exactly one row, which the tests use as
// the sign that the GeraRegistro55 stage ran.
const QString kGnre = QStringLiteral("INSERT INTO CADGNRE (NUMEROGNRE, DT_PAGAMENTO, VLRGNRE) VALUES ('A', '2024-02-15', 1)");

}  // namespace

// VerificaCRZZerado is in each list, even with no option on: the outgoing stages come before it,
// registers 60, the incoming notes, the inventory and register 55 after it. GeraSAPI alone adds no
// stage; CkSAPIEst is what brings in VerificaInventarioSAPI.
TEST(SintegraGeracao, OrdemDasEtapasPelasOpcoes) {
    struct Caso {
        std::function<void(TOpcoesGeracao&)> liga;
        QStringList esperado;
    };
    const Caso casos[] = {
        {[](TOpcoesGeracao& o) { o.GNRE = true; }, {"VerificaCRZZerado", "GeraRegistro55"}},
        {[](TOpcoesGeracao& o) { o.ckECF = o.ckNfSaidC = o.ckNfEntrC = true; },
         {"VerificaEncerramentosECF", "GeraNotasSaida", "VerificaSequenciaNotas", "VerificaCTeInutilizados",
          "VerificaCTe", "VerificaCRZZerado", "GeraRegistros60", "GeraNotasEntrada", "GeraConhecimentosFrete"}},
        // The sequence check only lists: without warnings it does not run.
        {[](TOpcoesGeracao& o) {
             o.ckNfSaidC = true;
             o.MostraMensagens = false;
         },
         {"GeraNotasSaida", "VerificaCTeInutilizados", "VerificaCTe", "VerificaCRZZerado"}},
        {[](TOpcoesGeracao& o) { o.ckECF = o.GNRE = true; },
         {"VerificaEncerramentosECF", "VerificaCRZZerado", "GeraRegistros60", "GeraRegistro55"}},
        {[](TOpcoesGeracao& o) { o.ckNfEntrC = o.GNRE = true; },
         {"VerificaCRZZerado", "GeraNotasEntrada", "GeraConhecimentosFrete", "GeraRegistro55"}},
        {[](TOpcoesGeracao&) {}, {"VerificaCRZZerado"}},
        {[](TOpcoesGeracao& o) { o.GeraInventario = o.GNRE = true; },
         {"VerificaCRZZerado", "VerificaInventario", "GeraRegistro55"}},
        // With SAPI or GAM-57 the inventory goes to their registers only.
        {[](TOpcoesGeracao& o) { o.GeraInventario = o.GeraSAPI = o.CkSAPIEst = true; },
         {"VerificaCRZZerado", "VerificaInventarioSAPI"}},
        {[](TOpcoesGeracao& o) { o.GeraInventario = o.GeraGAM = true; }, {"VerificaCRZZerado", "VerificaInventarioGAM"}},
        {[](TOpcoesGeracao& o) { o.GeraSAPI = true; }, {"VerificaCRZZerado"}},
        {[](TOpcoesGeracao& o) { o.ckNfSaidC = o.CkSAPIEst = o.GeraGAM = true; },
         {"GeraNotasSaida", "VerificaSequenciaNotas", "VerificaCTeInutilizados", "VerificaCTe", "VerificaCRZZerado",
          "VerificaInventarioSAPI", "VerificaInventarioGAM"}},
    };
    for (const Caso& c : casos) {
        // Fresh options for each case, so a flag turned on by one does not reach the next.
        TOpcoesGeracao o = opcoes();
        c.liga(o);
        EXPECT_EQ(EtapasDaExecucao(o), c.esperado);
    }
}

TEST(SintegraGeracao, CabecalhoDaFilialComoGuardado) {
    BancoTeste banco;
    banco.executa(kFilial);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    // No register option is on: the header is filled by the run itself, not by a stage that writes
    // notes.
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));
    // Values as stored, trimmed; the writers format them.
    EXPECT_EQ(dm.CNPJEmpresa, "1234567000190");
    EXPECT_EQ(dm.InscEstEmpresa, "110042490114");
    EXPECT_EQ(dm.RazaoSocialEmpresa, "Comércio de Peças Pelvantori Limitada EPP");
    EXPECT_EQ(dm.CabNomeEmpresa, "Loja");
    // FILIAIS holds only the code '10'; the name comes from CIDADES.
    EXPECT_EQ(dm.CidadeEmpresa, "São Paulo");
    EXPECT_EQ(dm.UFEmpresa, "SP");
    EXPECT_EQ(dm.EnderecoEmpresa, "Rua A, 10");
    EXPECT_EQ(dm.BairroEmpresa, "Centro");
    EXPECT_EQ(dm.CepEmpresa, "01001-000");
    EXPECT_TRUE(dm.UsarIPI);

    // A branch without a row gives an empty header, not an error.
    TDMSintegra outra(banco.db(), banco.db(), QStringLiteral("09"));
    ASSERT_TRUE(outra.GeraRegistros(opcoes()));
    EXPECT_TRUE(outra.CNPJEmpresa.isEmpty());
    EXPECT_TRUE(outra.CidadeEmpresa.isEmpty());
    EXPECT_FALSE(outra.UsarIPI);
}

// The start date stays the same in all the runs, so the code can only follow the final date. The
// cases sit on both sides of each change: 31/12/2002 gives 1 and the next day 2, 31/12/2003 still
// 2 and the next day 3.
TEST(SintegraGeracao, CodigoDoLayoutPelaDataFinal) {
    BancoTeste banco;
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    const std::pair<const char*, int> casos[] = {
        {"31/12/2002", 1}, {"01/01/2003", 2}, {"31/12/2003", 2}, {"01/01/2004", 3}};
    for (const auto& [fim, codigo] : casos) {
        ASSERT_TRUE(dm.GeraRegistros(opcoes(QStringLiteral("01/12/2002"), fim)));
        EXPECT_EQ(dm.CodigoLayout, codigo) << fim;
    }
    // A date mask left blank is a conversion error, not a default layout.
    EXPECT_THROW((void)dm.GeraRegistros(opcoes(QStringLiteral("01/12/2002"), QStringLiteral("  /  /    "))),
                 ErroConversao);
    // The running mark must be released while the exception leaves, or the module would refuse
    // later runs.
    EXPECT_FALSE(dm.EmExecucao());
}

TEST(SintegraGeracao, AvisosSemRepeticaoETabelasEsvaziadasACadaExecucao) {
    BancoTeste banco;
    banco.executa(kGnre);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    dm.MostraMensagens = true;
    // Four messages go in and three stay, in order of arrival: the third equals the first, while
    // the fourth differs in the case of one letter and counts as another.
    for (const char* t : {"Nota 1 sem CFOP", "Nota 2 sem CFOP", "Nota 1 sem CFOP", "nota 1 sem CFOP"})
        dm.AdicionaMensagem(t);
    EXPECT_EQ(dm.Mensagens(), (QStringList{"Nota 1 sem CFOP", "Nota 2 sem CFOP", "nota 1 sem CFOP"}));
    dm.MostraMensagens = false;
    // With the warnings off the message is dropped, so the size stays 3.
    dm.AdicionaMensagem("Nota 3 sem CFOP");
    EXPECT_EQ(dm.Mensagens().size(), 3);

    TOpcoesGeracao o = opcoes();
    o.GNRE = true;
    ASSERT_TRUE(dm.GeraRegistros(o));
    // The three messages above were added before the run; the run emptied the list.
    EXPECT_TRUE(dm.Mensagens().isEmpty());
    EXPECT_EQ(dm.Tipo55.Quantidade(), 1);

    // The CADGNRE row is still in the database. Only the stage is left out, so an empty Tipo55
    // shows that the run cleared the table.
    o.GNRE = false;
    ASSERT_TRUE(dm.GeraRegistros(o));
    EXPECT_TRUE(dm.Tipo55.Vazia());  // nothing of an earlier run survives
}

TEST(SintegraGeracao, ReducoesZSemContadorInterrompemAGeracao) {
    BancoTeste banco;
    banco.executa(kFilial);
    banco.executa(kGnre);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    TOpcoesGeracao o = opcoes();
    // Options with stages on both sides of the check, register 55 being the last, so an
    // interruption shows in Tipo55.
    o.ckECF = o.ckNfSaidC = o.ckNfEntrC = o.GNRE = true;

    // Another branch's printer does not concern this branch; counters given
    // and days outside the period do not count.
    banco.executa(QStringLiteral(
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF2', '2024-02-01', NULL);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-01', '000012');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-03-01', NULL)"));
    EXPECT_TRUE(dm.GeraRegistros(o));
    EXPECT_TRUE(dm.MotivoInterrupcao().isEmpty());
    // This row must be gone after the interrupted run below.
    EXPECT_EQ(dm.Tipo55.Quantidade(), 1);

    // NULL, an empty text and a blank each count as a missing counter. The row of the 29th shows
    // that the period includes its last day.
    banco.executa(QStringLiteral(
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-02', NULL);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-03', '');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-04', ' ');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-05', NULL);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-29', NULL)"));
    EXPECT_FALSE(dm.GeraRegistros(o));
    // The stages after the check did not run.
    EXPECT_TRUE(dm.Tipo55.Vazia());
    // The dates come in order, three to a line: the fourth, 05/02/2024, opens the second.
    // 01/02/2024, which has a counter for ECF1, and 01/03/2024, outside the period, are not
    // listed.
    EXPECT_EQ(dm.MotivoInterrupcao(),
              "Existem registros na tabela REDUCAOZ_C com o CRZ zerado na(s) data(s):\r\n"
              " 02/02/2024 03/02/2024 04/02/2024\r\n 05/02/2024 29/02/2024.\r\n"
              "Procure a central de antendimentos.");
    // An interruption returns false instead of throwing, and must free the module as well.
    EXPECT_FALSE(dm.EmExecucao());
}

TEST(SintegraGeracao, ReducoesZDaTabelaAntiga) {
    BancoTeste banco;
    banco.executa(QStringLiteral(
        "INSERT INTO REDUCOESZ (DATAMOVIMENTO, CRZ) VALUES ('2024-02-10', NULL);"
        "INSERT INTO REDUCOESZ (DATAMOVIMENTO, CRZ) VALUES ('2024-02-11', '0001')"));
    {
        TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
        // Called directly, outside a run: the check itself sets the reason. The table has no
        // branch column yet, so its rows count for branch 01.
        EXPECT_FALSE(dm.VerificaCRZZerado(QStringLiteral("01/02/2024"), QStringLiteral("29/02/2024")));
        EXPECT_EQ(dm.MotivoInterrupcao(),
                  "Existem registros na tabela REDUCOESZ com o CRZ zerado na(s) data(s):\r\n 10/02/2024.\r\n"
                  "Procure a central de antendimentos.");
        // Starting on the 11th leaves out the row without a counter, and the one that remains has
        // '0001'.
        EXPECT_TRUE(dm.VerificaCRZZerado(QStringLiteral("11/02/2024"), QStringLiteral("29/02/2024")));
    }

    // With a branch column, only the branch's rows count.
    banco.executa(QStringLiteral("ALTER TABLE REDUCOESZ ADD CODEMPRESA VARCHAR(10)"));
    // Both rows now belong to branch 02, the one without a counter included.
    banco.executa(QStringLiteral("UPDATE REDUCOESZ SET CODEMPRESA = '02'"));
    // The table's columns changed under a cached catalog; it is emptied so that the check looks
    // for the branch column again.
    LimpaCacheCatalogo(banco.db());
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    // The same period that failed above now passes.
    EXPECT_TRUE(dm.VerificaCRZZerado(QStringLiteral("01/02/2024"), QStringLiteral("29/02/2024")));
}

TEST(SintegraGeracao, ExecucaoNaoReentraEErroLiberaOModulo) {
    BancoTeste banco;
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ProgressoGravado progresso;
    bool recusada = false;
    bool tentou = false;
    // The window processes events during the run: a second click must not
    // start another. (The handler stays in place while it runs: clearing it
    // from inside would free what it captured.)
    progresso.aoMostrar = [&] {
        // The hook runs at each texto call; only the first one tries a second run.
        if (tentou) return;
        tentou = true;
        EXPECT_TRUE(dm.EmExecucao());
        try {
            (void)dm.GeraRegistros(opcoes());
        } catch (const Erro&) {
            // The refusal must be caught here: let out of the hook, it would pass through texto
            // into the outer run and end it.
            recusada = true;
        }
    };
    // The refused attempt does not disturb the run in progress, which still finishes with true.
    ASSERT_TRUE(dm.GeraRegistros(opcoes(), &progresso));
    EXPECT_TRUE(recusada);
    EXPECT_FALSE(dm.EmExecucao());

    // An error ends the run and frees the module for the next one.
    banco.executa(QStringLiteral("DROP TABLE CADGNRE"));
    TOpcoesGeracao o = opcoes();
    o.GNRE = true;
    EXPECT_THROW((void)dm.GeraRegistros(o), Erro);
    EXPECT_FALSE(dm.EmExecucao());
    // Without GNRE the stage that reads the dropped table is not in the run, so the same module
    // succeeds again.
    o.GNRE = false;
    EXPECT_TRUE(dm.GeraRegistros(o));
}

TEST(SintegraAndamento, MostraInicioEFimEPoucosPassosNoMeio) {
    ProgressoGravado p;
    TAndamento a(&p);
    a.Inicia(QStringLiteral("Verificando Notas"), 2);
    a.Avanca(QStringLiteral("Verificando Notas "), QStringLiteral("000010"));
    // This step reaches the total of 2, so it is shown however soon it comes.
    a.Avanca(QStringLiteral("Verificando Notas "), QStringLiteral("000011"));
    a.Finaliza();
    // The start and the last step always; the first step came within the
    // interval and was skipped.
    EXPECT_EQ(p.chamadas, (QStringList{"gauge 0 2", "mostra 1", "texto 0 [Verificando Notas]", "texto 1 [0/2]",
                                       "gauge 2 2", "texto 0 [Verificando Notas 000011]", "texto 1 [2/2]",
                                       "texto 1 []"}));

    // A long count shows a few steps, not one per row.
    p.chamadas.clear();
    const int total = 200000;
    a.Inicia(QStringLiteral("Verificando Itens"), total);
    for (int i = 0; i < total; ++i) a.Avanca(QStringLiteral("Verificando Itens "), QString::number(i));
    // Each step shown makes three calls (gauge and two texts), so showing all would make over
    // 600000; the limit is 20000.
    EXPECT_LT(p.chamadas.size(), total / 10);
    // Finaliza is not called here, as it would leave an empty text as the last call. Both %1 take
    // the same total: "200000/200000".
    EXPECT_EQ(p.chamadas.last(), QStringLiteral("texto 1 [%1/%1]").arg(total));
}
