/*
 * Runs the gathering of TDMSintegra and checks which stages it goes through, in what order, and
 * what it leaves behind. DMAnotado replaces the stages by notes, so GeraRegistros can be followed
 * with an almost empty database, and its hook lets a test act in the middle of a run: add
 * warnings, start a second run or throw. The Z-reduction check is not replaced, so it works on
 * real rows, and its failure stops the run. Whether a run ends normally, early or by an exception,
 * EmExecucao must be false afterwards.
 */
#include "common/datas.h"
#include "common/erro.h"
#include "common/funcoesbd.h"
#include "sintegra/dmsintegra.h"
#include "support/bancoteste.h"
#include "support/gravadormensagens.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// The data module with its pending stages noting that they ran.
class DMAnotado : public TDMSintegra {
public:
    using TDMSintegra::TDMSintegra;
    QStringList etapas;
    // Called within the stage, after its name is noted, so a test can see the module in mid-run.
    // An exception thrown here passes through GeraRegistros to the caller.
    std::function<void(const QString&)> aoEntrar;

    void anota(const QString& etapa) {
        etapas << etapa;
        if (aoEntrar) aoEntrar(etapa);
    }
    void VerificaEncerramentosECF() override { anota("VerificaEncerramentosECF"); }
    void GeraNotasSaida() override { anota("GeraNotasSaida"); }
    void VerificaSequenciaNotas() override { anota("VerificaSequenciaNotas"); }
    void VerificaCTeInutilizados() override { anota("VerificaCTeInutilizados"); }
    void VerificaCTe() override { anota("VerificaCTe"); }
    void GeraRegistros60() override { anota("GeraRegistros60"); }
    void GeraNotasEntrada() override { anota("GeraNotasEntrada"); }
    void GeraConhecimentosFrete() override { anota("GeraConhecimentosFrete"); }
    void VerificaInventario() override { anota("VerificaInventario"); }
    void VerificaInventarioSAPI() override { anota("VerificaInventarioSAPI"); }
    void VerificaInventarioGAM() override { anota("VerificaInventarioGAM"); }
    // Unlike the other overrides, this one goes on to the real code after its note, so a test that
    // switches the stage on also exercises the base class.
    void GeraRegistro55() override {
        anota("GeraRegistro55");
        TDMSintegra::GeraRegistro55();
    }
    void VerificaSemEntradas() override { anota("VerificaSemEntradas"); }
    void VerificaSemSaidas() override { anota("VerificaSemSaidas"); }
    void VerificaCodigoBarras() override { anota("VerificaCodigoBarras"); }
    void VerificaDevolucoes() override { anota("VerificaDevolucoes"); }
    void VerificaEstoqueST() override { anota("VerificaEstoqueST"); }
    void VerificaDecretoMG(const QString& data) override { anota("VerificaDecretoMG " + data); }
};

// Turns the calls into text, so that order and arguments are compared in one list. Event
// processing is not noted, as the list would then depend on how often it happens.
class ProgressoGravado : public IProgressoSintegra {
public:
    QStringList chamadas;
    void texto(int painel, const QString& t) override { chamadas << QStringLiteral("texto %1 [%2]").arg(painel).arg(t); }
    void gauge(int p, int m) override { chamadas << QStringLiteral("gauge %1 %2").arg(p).arg(m); }
    void mostraGauge(bool v) override { chamadas << QStringLiteral("mostra %1").arg(v); }
    void processaEventos() override {}
};

// MostraMensagens is switched on because the sequence check and the collected warnings depend on
// it; a test that needs silence turns it off.
TOpcoesGeracao opcoes(const QString& ini = QStringLiteral("01/02/2024"), const QString& fim = QStringLiteral("29/02/2024")) {
    TOpcoesGeracao o;
    o.DataIni = ini;
    o.DataFim = fim;
    o.MostraMensagens = true;
    return o;
}

// ECF1 belongs to branch 01 and ECF2 to branch 02, which lets the Z-reduction test tell the
// printers apart.
const QString kFilial = QStringLiteral(
    "INSERT INTO CIDADES (CODCIDADE, CIDADE) VALUES ('10', 'São Paulo');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, RAZAOSOCIAL, CODCIDADE, ESTADO, ENDERECO, BAIRRO,"
    " CEP, USARIPI) VALUES ('01', 'Loja', ' 1234567000190', '110042490114', 'Comércio de Peças Pelvantori Limitada"
    " EPP', '10', 'SP', 'Rua A, 10', 'Centro', '01001-000', 'S');"
    "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIEDESCRIPTOGRAFADO) VALUES ('01', '001', 'ECF1');"
    "INSERT INTO PDVFISC (CODEMPRESA, MAQUINA, NUMSERIEDESCRIPTOGRAFADO) VALUES ('02', '001', 'ECF2')");

}  // namespace

TEST(SintegraGeracao, OrdemDasEtapasPelasOpcoes) {
    BancoTeste banco;
    banco.executa(kFilial);
    struct Caso {
        std::function<void(TOpcoesGeracao&)> liga;
        QStringList esperado;
    };
    // In the first case MostraMensagens comes from opcoes(), so VerificaSequenciaNotas appears.
    // The third shows that CkSAPI withholds the inventory stage, and the fourth that none of the
    // noted stages runs by default.
    const Caso casos[] = {
        {[](TOpcoesGeracao& o) {
             o.ckECF = o.ckNfSaidC = o.ckNfEntrC = o.GeraInventario = o.CkSAPIEst = o.GNRE = true;
             o.reg88SME = o.reg88SMS = o.reg88EAN = o.reg88DV = o.reg88STETSTITNF = true;
         },
         {"VerificaEncerramentosECF", "GeraNotasSaida", "VerificaSequenciaNotas", "VerificaCTeInutilizados",
          "VerificaCTe", "GeraRegistros60", "GeraNotasEntrada", "GeraConhecimentosFrete", "VerificaInventario",
          "VerificaInventarioSAPI", "GeraRegistro55", "VerificaSemEntradas", "VerificaSemSaidas",
          "VerificaCodigoBarras", "VerificaDevolucoes", "VerificaEstoqueST"}},
        // Without warnings no sequence check; SAPI or GAM leave register 74
        // out; the MG decree replaces 88STES.
        {[](TOpcoesGeracao& o) {
             o.MostraMensagens = false;
             o.ckNfSaidC = o.GeraInventario = o.CkSAPI = o.CkGam = o.reg88STETSTITNF = o.GeraDecreto47547 = true;
             o.dataMudancaST = QStringLiteral("15/01/2024");
         },
         {"GeraNotasSaida", "VerificaCTeInutilizados", "VerificaCTe", "VerificaInventarioGAM",
          "VerificaDecretoMG 15/01/2024"}},
        {[](TOpcoesGeracao& o) { o.GeraInventario = o.CkSAPI = true; }, {}},
        {[](TOpcoesGeracao&) {}, {}},
    };
    // One module serves the four cases, and the last two expect an empty list, so an option
    // surviving from an earlier run would show.
    DMAnotado dm(banco.db(), banco.db(), QStringLiteral("01"));
    for (const Caso& c : casos) {
        TOpcoesGeracao o = opcoes();
        c.liga(o);
        dm.etapas.clear();
        EXPECT_TRUE(dm.GeraRegistros(o));
        EXPECT_EQ(dm.etapas, c.esperado);
    }
}

TEST(SintegraGeracao, CabecalhoDaFilial) {
    BancoTeste banco;
    banco.executa(kFilial);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));
    // The blank in front of 1234567000190 becomes a zero, the state registration of 12 characters
    // gets two blanks, and the company name stops at 35, in the middle of Limitada.
    EXPECT_EQ(dm.CNPJEmpresa, "01234567000190");
    EXPECT_EQ(dm.InscEstEmpresa, "110042490114  ");
    EXPECT_EQ(dm.RazaoSocialEmpresa, "Comércio de Peças Pelvantori Limita");
    EXPECT_EQ(dm.RazaoSocialEmpresa.size(), 35);
    EXPECT_EQ(dm.CabNomeEmpresa, QStringLiteral("Loja").leftJustified(35));
    EXPECT_EQ(dm.CidadeEmpresa, QStringLiteral("São Paulo").leftJustified(30));
    EXPECT_EQ(dm.UFEmpresa, "SP");
    // These fields keep the form they have in the table, unpadded and with the hyphen in the CEP;
    // their fixed widths come in when record 11 is written.
    EXPECT_EQ(dm.EnderecoEmpresa, "Rua A, 10");
    EXPECT_EQ(dm.BairroEmpresa, "Centro");
    EXPECT_EQ(dm.CepEmpresa, "01001-000");
    EXPECT_TRUE(dm.UsarIPI);

    // A branch without a row gives an empty header, not an error.
    TDMSintegra outra(banco.db(), banco.db(), QStringLiteral("09"));
    ASSERT_TRUE(outra.GeraRegistros(opcoes()));
    // The padding applies to missing values too, so the widths hold.
    EXPECT_EQ(outra.CNPJEmpresa, "00000000000000");
    EXPECT_EQ(outra.InscEstEmpresa, QString(14, ' '));
    EXPECT_EQ(outra.CidadeEmpresa, QString(30, ' '));
    EXPECT_FALSE(outra.UsarIPI);
}

TEST(SintegraGeracao, CodigoDoLayoutPelaDataFinal) {
    BancoTeste banco;
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    // The dates sit on both sides of a change of year: the code goes up on 01/01/2003 and again on
    // 01/01/2004, while the start date stays the same.
    const std::pair<const char*, int> casos[] = {
        {"31/12/2002", 1}, {"01/01/2003", 2}, {"31/12/2003", 2}, {"01/01/2004", 3}};
    for (const auto& [fim, codigo] : casos) {
        ASSERT_TRUE(dm.GeraRegistros(opcoes(QStringLiteral("01/12/2002"), fim)));
        EXPECT_EQ(dm.CodigoLayout, codigo) << fim;
    }
    // An empty date mask makes the conversion throw, so callers have to check the period first, as
    // TGeradorSintegra does. The running flag must be released even then, or the module would
    // refuse its next run.
    EXPECT_THROW((void)dm.GeraRegistros(opcoes(QStringLiteral("01/12/2002"), QStringLiteral("  /  /    "))),
                 ErroConversao);
    EXPECT_FALSE(dm.EmExecucao());
}

TEST(SintegraGeracao, AvisosSemRepeticaoEEsvaziadosACadaExecucao) {
    BancoTeste banco;
    DMAnotado dm(banco.db(), banco.db(), QStringLiteral("01"));
    dm.aoEntrar = [&](const QString& etapa) {
        if (etapa != "GeraNotasSaida") return;
        // Four calls leave three warnings: the exact repeat is dropped, the lower-case n makes a
        // different text, and the order of arrival is kept.
        for (const char* t : {"Nota 1 sem CFOP", "Nota 2 sem CFOP", "Nota 1 sem CFOP", "nota 1 sem CFOP"})
            dm.AdicionaMensagem(t);
        dm.AdicionaRegistro70("1", "", "20240210", "SP", "08", "U", "", "000001", "1353", "1", "N", 1, 0, 0, 1, 0,
                              "10/02/2024");
    };
    TOpcoesGeracao o = opcoes();
    o.ckNfSaidC = true;
    ASSERT_TRUE(dm.GeraRegistros(o));
    EXPECT_EQ(dm.Mensagens(), (QStringList{"Nota 1 sem CFOP", "Nota 2 sem CFOP", "nota 1 sem CFOP"}));
    EXPECT_EQ(dm.Tipo70.Quantidade(), 1);

    // The hook still adds its warnings in this run, so the empty list shows that they are dropped
    // when MostraMensagens is off. One row in Tipo70, not two, shows that the table was emptied
    // before the stage filled it again.
    o.MostraMensagens = false;
    ASSERT_TRUE(dm.GeraRegistros(o));
    EXPECT_TRUE(dm.Mensagens().isEmpty());
    EXPECT_EQ(dm.Tipo70.Quantidade(), 1);

    o.ckNfSaidC = false;
    o.MostraMensagens = true;
    ASSERT_TRUE(dm.GeraRegistros(o));
    EXPECT_TRUE(dm.Tipo70.Vazia());  // nothing of an earlier run survives
}

TEST(SintegraGeracao, ReducoesZSemContadorInterrompemAGeracao) {
    BancoTeste banco;
    banco.executa(kFilial);
    GravadorMensagens caixas;
    DMAnotado dm(banco.db(), banco.db(), QStringLiteral("01"));
    TOpcoesGeracao o = opcoes();
    o.ckECF = o.ckNfSaidC = o.ckNfEntrC = o.GNRE = true;

    // Another branch's printer does not concern this branch; counters given
    // and days outside the period do not count.
    banco.executa(QStringLiteral(
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF2', '2024-02-01', NULL);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-01', '000012');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-03-01', NULL)"));
    EXPECT_TRUE(dm.GeraRegistros(o));
    EXPECT_TRUE(caixas.registros.empty());

    // NULL, an empty text and a lone blank count alike as a missing counter, and 29/02 checks that
    // the last day of the period is included.
    banco.executa(QStringLiteral(
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-02', NULL);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-03', '');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-04', ' ');"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-05', NULL);"
        "INSERT INTO REDUCAOZ_C (NUMSERIE, DATAREDUCAO, CONTADORREDUCOES) VALUES ('ECF1', '2024-02-29', NULL)"));
    dm.etapas.clear();
    EXPECT_FALSE(dm.GeraRegistros(o));
    // The run breaks off after VerificaCTe, so GeraRegistros60 and the entry stages that the
    // options ask for are not reached.
    EXPECT_EQ(dm.etapas, (QStringList{"VerificaEncerramentosECF", "GeraNotasSaida", "VerificaSequenciaNotas",
                                      "VerificaCTeInutilizados", "VerificaCTe"}));
    ASSERT_EQ(caixas.registros.size(), 1u);
    EXPECT_EQ(caixas.registros[0].tipo, TipoMensagem::Alerta);
    // The five dates share one box, three to a line, with a blank before each and the full stop
    // after the last.
    EXPECT_EQ(caixas.registros[0].texto,
              "Existem registros na tabela REDUCAOZ_C com o CRZ zerado na(s) data(s):\r\n"
              " 02/02/2024 03/02/2024 04/02/2024\r\n 05/02/2024 29/02/2024.\r\n"
              "Procure a central de antendimentos.");
    EXPECT_FALSE(dm.EmExecucao());
}

TEST(SintegraGeracao, ReducoesZDaTabelaAntiga) {
    BancoTeste banco;
    // REDUCOESZ has no branch column at this point, so its rows count for branch 01 although
    // nothing ties them to it.
    banco.executa(QStringLiteral(
        "INSERT INTO REDUCOESZ (DATAMOVIMENTO, CRZ) VALUES ('2024-02-10', NULL);"
        "INSERT INTO REDUCOESZ (DATAMOVIMENTO, CRZ) VALUES ('2024-02-11', '0001')"));
    GravadorMensagens caixas;
    {
        TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
        EXPECT_FALSE(dm.VerificaCRZZerado(QStringLiteral("01/02/2024"), QStringLiteral("29/02/2024")));
        // Starting on the 11th leaves out the row without CRZ, and 0001 is accepted as a counter,
        // so this call adds no second box.
        EXPECT_TRUE(dm.VerificaCRZZerado(QStringLiteral("11/02/2024"), QStringLiteral("29/02/2024")));
    }
    ASSERT_EQ(caixas.registros.size(), 1u);
    EXPECT_EQ(caixas.registros[0].texto,
              "Existem registros na tabela REDUCOESZ com o CRZ zerado na(s) data(s):\r\n 10/02/2024.\r\n"
              "Procure a central de antendimentos.");

    // With a branch column, only the branch's rows count.
    banco.executa(QStringLiteral("ALTER TABLE REDUCOESZ ADD CODEMPRESA VARCHAR(10)"));
    banco.executa(QStringLiteral("UPDATE REDUCOESZ SET CODEMPRESA = '02'"));
    // The table has just gained a column; the cached catalogue is emptied so that the check looks
    // it up afresh and finds CODEMPRESA.
    LimpaCacheCatalogo(banco.db());
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    EXPECT_TRUE(dm.VerificaCRZZerado(QStringLiteral("01/02/2024"), QStringLiteral("29/02/2024")));
}

TEST(SintegraGeracao, ExecucaoNaoReentraEProgresso) {
    BancoTeste banco;
    DMAnotado dm(banco.db(), banco.db(), QStringLiteral("01"));
    ProgressoGravado progresso;
    bool recusada = false;
    dm.aoEntrar = [&](const QString& etapa) {
        if (etapa == "GeraNotasSaida") {
            // The window processes events during the run: a second click must not start another.
            EXPECT_TRUE(dm.EmExecucao());
            // The refusal is caught here, since an Erro leaving the hook would end the outer run
            // as well. The refused call passes no progress object, and the notes that follow show
            // that it did not displace the one in use.
            try {
                (void)dm.GeraRegistros(opcoes());
            } catch (const Erro&) {
                recusada = true;
            }
            dm.IniciaProgresso("Verificando Notas", 2);
            dm.AvancaProgresso("Verificando Notas 000010");
            dm.FinalizaProgresso();
        }
        if (etapa == "GeraNotasEntrada") throw Erro("falha do banco");
    };
    TOpcoesGeracao o = opcoes();
    o.ckNfSaidC = true;
    ASSERT_TRUE(dm.GeraRegistros(o, &progresso));
    EXPECT_TRUE(recusada);
    EXPECT_FALSE(dm.EmExecucao());
    // IniciaProgresso sets the gauge to 0 of 2 and AvancaProgresso moves it on by one; panel 0
    // takes the text and panel 1 the fraction, which is blank again at the end.
    EXPECT_EQ(progresso.chamadas,
              (QStringList{"gauge 0 2", "mostra 1", "texto 0 [Verificando Notas]", "texto 1 [0/2]", "gauge 1 2",
                           "texto 0 [Verificando Notas 000010]", "texto 1 [1/2]", "texto 1 []", "texto 1 []"}));

    // An error ends the run and frees the module for the next one.
    o.ckNfEntrC = true;
    // No progress object is passed this time, although the hook still calls the three progress
    // methods, so they have to work without one.
    EXPECT_THROW((void)dm.GeraRegistros(o), Erro);
    EXPECT_FALSE(dm.EmExecucao());
}
