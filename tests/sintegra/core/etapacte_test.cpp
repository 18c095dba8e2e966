// The electronic freight bills (CT-e) the branch issued and the numbers it
// voided, gathered into registers 70 and 71.

#include "base/datas.h"
#include "sintegra/core/dmsintegra.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

namespace {

const QString kCnpjFilial = QStringLiteral("12345678000195");

// Branch 01 (São Paulo) and another; tax situations: 00 (untaxed part
// exempt), 90 (untaxed part "other"), 40 (no ICMS credit); operation 2 is
// kept out of the fiscal books.
const QString kCadastros = QStringLiteral(
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, ESTADO) VALUES ('01', 'Loja', '12345678000195',"
    " '110042490114', 'SP');"
    "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA, CGC, INSCEST, ESTADO) VALUES ('02', 'Outra', '22222222000191',"
    " '', 'SP');"
    "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS, NAOGERACREDITOICMS) VALUES ('00', 0, 'N');"
    "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS, NAOGERACREDITOICMS) VALUES ('90', 1, 'N');"
    "INSERT INTO CST (CODTRIBUT, ISENTOOUTRAS, NAOGERACREDITOICMS) VALUES ('40', 0, 'S');"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS) VALUES (1, '1');"
    "INSERT INTO CDOPERC (CODOPER, GERALIVROS) VALUES (2, '2');"
    "INSERT INTO CLIENTE (CODCLIENTE, NOME) VALUES ('C1', 'Cliente Um')");

// A bill of branch 01: sender the branch, recipient client C1 in RJ.
QString cte(int id, const char* tomador, const char* quando, const char* numero, const char* cst, double total,
            double percentualBase, double icms, const char* aliquota, int status = 1, int codOper = 1,
            const char* empresa = "01") {
    return QStringLiteral(
               "INSERT INTO CTE (ID, CODEMPRESA, CPFCNPJREMETENTE, IEREMETENTE, UFREMETENTE, CPFCNPJDESTINATARIO,"
               " IEDESTINATARIO, UFDESTINATARIO, DESTINATARIO, CPFCNPJOUTRO, IEOUTRO, UFOUTRO, STATUS, TOMADORSERVICO,"
               " DATAEMISSAO, MODELO, SERIE, NUMEROCTE, CST, CFOP, VALORRECEBER, BASECALCULO, VALORICMS, ALIQUOTA,"
               " CODOPER) VALUES (%1, '%12', '12345678000195', '110042490114', 'SP', '98765432000110', '', 'RJ', 'C1',"
               " '11111111000191', 'ABC', 'MG', %2, '%3', '%4', '57', '1', '%5', '%6', '6353', %7, %8, %9, %10, %11);")
        .arg(id)
        .arg(status)
        .arg(QLatin1String(tomador), QLatin1String(quando), QLatin1String(numero), QLatin1String(cst))
        .arg(total)
        .arg(percentualBase)
        .arg(icms)
        .arg(QLatin1String(aliquota))
        .arg(codOper)
        .arg(QLatin1String(empresa));
}

// An outgoing NF-e of branch 01 (electronic series "1", book series "U")
// carried by a bill.
QString nota(int idCte, const char* numero, const char* emissao, double total, const char* cancelada = "N",
             int canceladoNoCte = 0) {
    return QStringLiteral(
               "INSERT INTO CTENFE (IDCTE, CODEMPRESA, NUMNF, SERIE, CANCELADO) VALUES (%1, '01', '%2', '1', %3);")
               .arg(idCte)
               .arg(QLatin1String(numero))
               .arg(canceladoNoCte) +
           QStringLiteral(
               "UPDATE OR INSERT INTO COMPLNFE (CODEMPRESA, NUMNF, SERIE, SERIEARQUIVOELETRONICO) VALUES ('01', '%1',"
               " 'U', '1') MATCHING (CODEMPRESA, NUMNF, SERIEARQUIVOELETRONICO);"
               "UPDATE OR INSERT INTO NFSAIDC (CODEMPRESA, NUMNF, SERIE, DT_EMISSAO, TOTALNF, CANCELADO) VALUES ('01',"
               " '%1', 'U', '%2', %3, '%4') MATCHING (CODEMPRESA, NUMNF, SERIE);")
               .arg(QLatin1String(numero), QLatin1String(emissao))
               .arg(total)
               .arg(QLatin1String(cancelada));
}

const QString kConhecimentos =
    // Taker the sender (the branch), fully taxed; invoice 500 listed twice,
    // 501 cancelled, 502 taken off the bill.
    cte(1, "0", "2024-02-05 10:00", "000101", "00", 1000, 100, 120, "12") +
    nota(1, "500", "2024-02-04", 700.25) + nota(1, "500", "2024-02-04", 700.25) +
    nota(1, "501", "2024-02-04", 10, "S") + nota(1, "502", "2024-02-04", 10, "N", 1) +
    // Taker the recipient, 60 % of the total in the base, cancelled bill,
    // number of seven digits, late on the last day.
    cte(2, "3", "2024-02-29 23:30", "1234567", "90", 1000, 60, 72, "12", 4) +
    nota(2, "0001234567", "2024-02-28", 1000) +
    // Another party; no ICMS.
    cte(3, "4", "2024-02-10 08:00", "103", "00", 300, 100, 0, "12") +
    // No ICMS credit; a rate of 0.
    cte(4, "0", "2024-02-11 08:00", "104", "40", 400, 100, 48, "12") +
    cte(5, "0", "2024-02-12 08:00", "105", "00", 500, 100, 60, "0") +
    // Kept out of the books, with its invoice.
    cte(6, "0", "2024-02-12 09:00", "106", "00", 600, 100, 72, "12", 1, 2) + nota(6, "600", "2024-02-12", 600) +
    // No tax situation registered; another branch's; March's.
    cte(7, "0", "2024-02-12 10:00", "107", "XX", 700, 100, 84, "12") +
    cte(8, "0", "2024-02-12 11:00", "108", "00", 800, 100, 96, "12", 1, 1, "02") +
    cte(9, "0", "2024-03-01 00:00", "109", "00", 900, 100, 108, "12") +
    // The same date and number as a voided one.
    cte(10, "0", "2024-02-07 09:00", "000016", "00", 100, 100, 12, "12") +
    // Taker the shipper: the bill keeps no data of it.
    cte(11, "1", "2024-02-13 08:00", "111", "00", 110, 100, 13.2, "12") + nota(11, "611", "2024-02-13", 110);

const QString kInutilizados = QStringLiteral(
    "INSERT INTO INUTILIZACAOCTE (ID, CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS) VALUES"
    " (1, '01', '1', 15, 17, '2024-02-07', 'A');"
    // Another branch's voided numbers, a range backwards, another month.
    "INSERT INTO INUTILIZACAOCTE (ID, CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS) VALUES"
    " (2, '02', '1', 18, 19, '2024-02-07', 'A');"
    "INSERT INTO INUTILIZACAOCTE (ID, CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS) VALUES"
    " (3, '01', '1', 30, 29, '2024-02-08', 'A');"
    "INSERT INTO INUTILIZACAOCTE (ID, CODEMPRESA, SERIE, LIMITEINICIAL, LIMITEFINAL, DATA, STATUS) VALUES"
    " (4, '01', '1', 40, 40, '2024-03-01', 'A')");

TOpcoesGeracao opcoes() {
    TOpcoesGeracao o;
    o.DataInicial = QStringLiteral("01/02/2024");
    o.DataFinal = QStringLiteral("29/02/2024");
    o.ckNfSaidC = true;
    return o;
}

template <class T>
std::vector<typename T::Linha> linhas(const T& tabela) {
    std::vector<typename T::Linha> r;
    for (const auto& l : tabela) r.push_back(l);
    return r;
}

}  // namespace

TEST(SintegraConhecimentos, InutilizadosDaFilialNoRegistro70) {
    BancoTeste banco;
    banco.executa(kCadastros);
    banco.executa(kInutilizados);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));
    const auto r = linhas(dm.Tipo70);
    // Only the branch's own range: 15 to 17, the others left out.
    ASSERT_EQ(r.size(), 3u);
    for (std::size_t i = 0; i < r.size(); ++i) {
        const TRegistro70& l = r[i];
        EXPECT_EQ(l.Numero, 15 + static_cast<qint64>(i));
        EXPECT_EQ(l.DataEmissao, QDate(2024, 2, 7));
        EXPECT_EQ(l.DataEntrada, QDate(2024, 2, 7));
        EXPECT_FALSE(l.DataEmissaoOriginal.isValid());
        EXPECT_EQ(l.CNPJ, "00000000000000");
        EXPECT_EQ(l.Inscricao, "00000000000000");
        EXPECT_EQ(l.UF, "00");
        EXPECT_EQ(l.Modelo, "57");
        EXPECT_EQ(l.Serie, "1");
        EXPECT_EQ(l.SubSerie, "00");
        EXPECT_EQ(l.CFOP, "0000");
        EXPECT_EQ(l.ciffob, "0");
        EXPECT_EQ(l.Situacao, "4");
        EXPECT_EQ(l.CodEmiDest, "00000000");
        EXPECT_TRUE(l.NomeEmiDest.isEmpty());
        for (double v : {l.ValorTotal, l.BaseICMS, l.ValorICMS, l.Isenta, l.Outras, l.AliqICMS}) EXPECT_EQ(v, 0);
    }
    EXPECT_TRUE(dm.Tipo71.Vazia());

    // Without "Notas emitidas" no freight bill is gathered.
    TOpcoesGeracao o = opcoes();
    o.ckNfSaidC = false;
    ASSERT_TRUE(dm.GeraRegistros(o));
    EXPECT_TRUE(dm.Tipo70.Vazia());
}

TEST(SintegraConhecimentos, ConhecimentosEmitidosNosRegistros70e71) {
    BancoTeste banco;
    banco.executa(kCadastros);
    banco.executa(kInutilizados);
    banco.executa(kConhecimentos);
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    ASSERT_TRUE(dm.GeraRegistros(opcoes()));

    struct Esperado {
        QDate data;
        qint64 numero;
        QString cnpj, ie, uf, ciffob, situacao, codigo, nome;
        double total, base, icms, isenta, outras, aliquota;
    };
    const Esperado esperados[] = {
        {QDate(2024, 2, 5), 101, kCnpjFilial, "110042490114", "SP", "1", "N", "01", "Loja", 1000, 1000, 120, 0, 0, 12},
        // The voided numbers, added first, keep their place: bill 16 of the
        // same day adds nothing.
        {QDate(2024, 2, 7), 15, "00000000000000", "00000000000000", "00", "0", "4", "00000000", "", 0, 0, 0, 0, 0, 0},
        {QDate(2024, 2, 7), 16, "00000000000000", "00000000000000", "00", "0", "4", "00000000", "", 0, 0, 0, 0, 0, 0},
        {QDate(2024, 2, 7), 17, "00000000000000", "00000000000000", "00", "0", "4", "00000000", "", 0, 0, 0, 0, 0, 0},
        // Another party takes the service; no ICMS: the whole total exempt.
        {QDate(2024, 2, 10), 103, "11111111000191", "ABC", "MG", "0", "N", "", "", 300, 0, 0, 300, 0, 0},
        // No credit; a rate of 0.
        {QDate(2024, 2, 11), 104, kCnpjFilial, "110042490114", "SP", "1", "N", "01", "Loja", 400, 0, 0, 400, 0, 0},
        {QDate(2024, 2, 12), 105, kCnpjFilial, "110042490114", "SP", "1", "N", "01", "Loja", 500, 0, 0, 500, 0, 0},
        // The shipper takes it: no data of the taker.
        {QDate(2024, 2, 13), 111, "", "ISENTO", "", "0", "N", "", "", 110, 110, 13.2, 0, 0, 12},
        // The recipient takes it: 60 % in the base, the rest "other" (CST
        // 90); cancelled; the last six digits of its number.
        {QDate(2024, 2, 29), 234567, "98765432000110", "ISENTO", "RJ", "2", "S", "C1", "Cliente Um", 1000, 600, 72, 0,
         400, 12},
    };
    const auto r = linhas(dm.Tipo70);
    ASSERT_EQ(r.size(), std::size(esperados));
    for (std::size_t i = 0; i < r.size(); ++i) {
        const Esperado& e = esperados[i];
        const TRegistro70& l = r[i];
        SCOPED_TRACE(e.numero);
        EXPECT_EQ(l.DataEmissao, e.data);
        EXPECT_EQ(l.Numero, e.numero);
        EXPECT_EQ(l.CNPJ, e.cnpj);
        EXPECT_EQ(l.Inscricao, e.ie);
        EXPECT_EQ(l.UF, e.uf);
        EXPECT_EQ(l.ciffob, e.ciffob);
        EXPECT_EQ(l.Situacao, e.situacao);
        EXPECT_EQ(l.CodEmiDest, e.codigo);
        EXPECT_EQ(l.NomeEmiDest, e.nome);
        EXPECT_DOUBLE_EQ(l.ValorTotal, e.total);
        EXPECT_DOUBLE_EQ(l.BaseICMS, e.base);
        EXPECT_DOUBLE_EQ(l.ValorICMS, e.icms);
        EXPECT_DOUBLE_EQ(l.Isenta, e.isenta);
        EXPECT_DOUBLE_EQ(l.Outras, e.outras);
        EXPECT_DOUBLE_EQ(l.AliqICMS, e.aliquota);
        EXPECT_EQ(l.DataEntrada, e.data);
        if (e.situacao != QLatin1String("4")) {
            EXPECT_EQ(l.Modelo, "57");
            EXPECT_EQ(l.Serie, "1");
            EXPECT_EQ(l.SubSerie, "");
            EXPECT_EQ(l.CFOP, "6353");
            EXPECT_EQ(l.DataEmissaoOriginal, e.data);
        }
    }

    // Register 71: one line per bill and current invoice, in the order of
    // the bills; the other party's data as the invoice's partner.
    const auto n = linhas(dm.Tipo71);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_EQ(n[0].Numero, 101);
    EXPECT_EQ(n[0].CNPJ, kCnpjFilial);
    EXPECT_EQ(n[0].Inscricao, "110042490114");
    EXPECT_EQ(n[0].UF, "SP");
    EXPECT_EQ(n[0].DataEmissao, QDate(2024, 2, 5));
    EXPECT_EQ(n[0].Modelo, "57");
    EXPECT_EQ(n[0].Serie, "1");
    EXPECT_EQ(n[0].UFNota, "RJ");
    EXPECT_EQ(n[0].CNPJNota, "98765432000110");
    EXPECT_EQ(n[0].InscricaoNota, "ISENTO");
    EXPECT_EQ(n[0].DataEmissaoNota, QDate(2024, 2, 4));
    EXPECT_EQ(n[0].ModeloNota, "55");
    EXPECT_EQ(n[0].SerieNota, "1");
    EXPECT_EQ(n[0].NumeroNota, 500);
    EXPECT_DOUBLE_EQ(n[0].ValorTotalNota, 700.25);
    // The shipper's bill: no taker.
    EXPECT_EQ(n[1].Numero, 111);
    EXPECT_EQ(n[1].CNPJ, "");
    EXPECT_EQ(n[1].NumeroNota, 611);
    // The cancelled bill keeps its invoices; the numbers keep their last six
    // digits; the sender is the other party.
    EXPECT_EQ(n[2].Numero, 234567);
    EXPECT_EQ(n[2].CNPJ, "98765432000110");
    EXPECT_EQ(n[2].UF, "RJ");
    EXPECT_EQ(n[2].NumeroNota, 234567);
    EXPECT_EQ(n[2].UFNota, "SP");
    EXPECT_EQ(n[2].CNPJNota, kCnpjFilial);
    EXPECT_EQ(n[2].InscricaoNota, "110042490114");
    EXPECT_DOUBLE_EQ(n[2].ValorTotalNota, 1000);

    // The bill whose taker has no data is listed, whatever the warnings option.
    EXPECT_EQ(dm.Mensagens(),
              QStringList{"Registro 70, CT-e 111 série 1: o tomador do serviço (\"1\") não é o remetente, o "
                          "destinatário nem outro informado no conhecimento; os registros 70 e 71 foram gerados sem o "
                          "CNPJ, a inscrição e a UF do tomador."});
}

TEST(SintegraConhecimentos, NumeroQueNaoENumeroParaAGeracao) {
    BancoTeste banco;
    banco.executa(kCadastros);
    banco.executa(cte(1, "0", "2024-02-05 10:00", "12A", "00", 1000, 100, 120, "12"));
    TDMSintegra dm(banco.db(), banco.db(), QStringLiteral("01"));
    try {
        (void)dm.GeraRegistros(opcoes());
        ADD_FAILURE() << "sem erro";
    } catch (const ErroConversao& e) {
        EXPECT_EQ(e.mensagem(), "CT-e 12A série 1: o número \"12A\" não é um número válido.");
    }
}
