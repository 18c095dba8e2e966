// The numbers missing in the sequence of the issued invoices, read from the
// register 50 lines; and the register 88STITNF rows.

#include "support/modulosintegra.h"

#include <gtest/gtest.h>

namespace {

struct Modulo : ModuloSintegra {
    Modulo()
        : ModuloSintegra({}, {.dataInicial = "01/02/2024", .dataFinal = "29/02/2024", .mostraMensagens = true}) {}
    void nota(const char* serie, qint64 numero, const char* cfop = "5102", const char* emitente = "P") {
        TRegistro50 r;
        r.CNPJ = QStringLiteral("12345678000195");
        r.DataEmissao = QDate(2024, 2, 1).addDays(static_cast<int>(numero % 28));
        r.Serie = QLatin1String(serie);
        r.Numero = numero;
        r.CFOP = QLatin1String(cfop);
        r.Emitente = QLatin1String(emitente);
        r.Situacao = QStringLiteral("N");
        dm->AdicionaRegistro50(r);
    }
};

const QString kTracos(120, QLatin1Char('-'));

// The list's warnings: a line of dashes, an empty line, the title, an empty
// line, the list, a line of dashes; the warnings are listed once each, so
// the second empty line and the closing dashes are not repeated.
QStringList aviso(const QStringList& lista) {
    return QStringList{kTracos, QString(), QStringLiteral("As seguintes NFs não foram localizadas no arquivo ")} +
           lista;
}

}  // namespace

TEST(SintegraSequenciaNotas, NumerosQueFaltamPorSerie) {
    Modulo m;
    m.nota("1", 1);
    m.nota("1", 2);
    m.nota("1", 2, "6102");   // the same invoice under another CFOP
    m.nota("1", 5);
    m.nota("D", 1);           // series D is never examined
    m.nota("D", 9);
    m.nota("2", 10);          // a series starting at 10 lists nothing below it
    m.nota("2", 12);
    m.nota("1", 3, "1102", "T");   // third parties' invoices are not the branch's
    m.nota("1", 8, "1102", "T");
    m->VerificaSequenciaNotas();
    EXPECT_EQ(m->Mensagens(), aviso({QStringLiteral("000003 1, 000004 1, 000011 2")}));
}

TEST(SintegraSequenciaNotas, SemFaltasNadaAvisa) {
    Modulo m;
    for (qint64 n : {7, 8, 9}) m.nota("1", n);
    m.nota("3", 999999);
    m.nota("D", 4);
    m->VerificaSequenciaNotas();
    EXPECT_TRUE(m->Mensagens().isEmpty());
    // No lines at all, or only third parties': nothing either.
    Modulo vazio;
    vazio->VerificaSequenciaNotas();
    vazio.nota("1", 1, "1102", "T");
    vazio.nota("1", 9, "1102", "T");
    vazio->VerificaSequenciaNotas();
    EXPECT_TRUE(vazio->Mensagens().isEmpty());
}

TEST(SintegraSequenciaNotas, ListaLongaEmLinhasDe120) {
    Modulo m;
    m.nota("10", 100);
    m.nota("10", 130);   // 29 missing numbers of 11 characters each
    m->VerificaSequenciaNotas();
    QString lista;
    for (int n = 101; n < 130; ++n) lista += QStringLiteral("%1 10, ").arg(n, 6, 10, QLatin1Char('0'));
    lista.chop(2);
    ASSERT_EQ(lista.size(), 317);
    const QStringList linhas = m->Mensagens();
    ASSERT_EQ(linhas.size(), 3 + 3);
    // Pieces of 120 characters, each without its leading blanks (the second
    // starts on the blank after a comma): nothing repeated or lost.
    EXPECT_EQ(linhas.mid(0, 3), aviso({}));
    EXPECT_EQ(linhas[3], lista.mid(0, 120));
    EXPECT_EQ(linhas[4], lista.mid(121, 119));
    EXPECT_EQ(linhas[5], lista.mid(240));
    EXPECT_EQ(linhas[3] + " " + linhas[4] + linhas[5], lista);
}

// A month of more invoices than the lines kept in memory: the lines in the
// table's file are checked as those in memory.
TEST(SintegraSequenciaNotas, LinhasNoArquivoTambemContam) {
    Modulo m;
    const qint64 ultima = qint64(kLinhasNotaEmMemoria) * 2;
    for (qint64 n = ultima; n >= 1; --n)
        if (n != 17 && n != ultima - 3) m.nota("1", n);
    for (qint64 n : {20, 5, 10}) m.nota("2", n);
    ASSERT_GT(m->Tipo50.Entregues(), 0);
    m->VerificaSequenciaNotas();
    QString faltam = QStringLiteral("000017 1, %1 1, ").arg(ultima - 3, 6, 10, QLatin1Char('0'));
    for (int n : {6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        faltam += QStringLiteral("%1 2, ").arg(n, 6, 10, QLatin1Char('0'));
    faltam.chop(2);
    ASSERT_EQ(faltam.size(), 148);
    const QStringList lista{faltam.left(120), faltam.mid(120)};  // the second piece starts on a number
    EXPECT_EQ(m->Mensagens(), aviso(lista));
}

TEST(SintegraSequenciaNotas, AvisosDesligadosNaoListam) {
    Modulo m;
    m->MostraMensagens = false;
    m.nota("1", 1);
    m.nota("1", 3);
    m->VerificaSequenciaNotas();
    EXPECT_TRUE(m->Mensagens().isEmpty());
}

TEST(SintegraSequenciaNotas, Registro88STITNFComoDado) {
    Modulo m;
    TRegistro88STITNF r{.CNPJ = "1",
                        .Modelo = "55",
                        .Serie = "1",
                        .Numero = 5,
                        .CFOP = "5405",
                        .CST = "060",
                        .Item = 2,
                        .DataEntrada = QDate(2024, 2, 3),
                        .CodProd = "100",
                        .Quantidade = 1.2345,
                        .ValorProduto = 10.005,
                        .Desconto = 0.001};
    m->AdicionaRegistro88STITNF(r);
    m->AdicionaRegistro88STITNF(r);   // never folded
    ASSERT_EQ(m->Tipo88stitnf.Quantidade(), 2);
    const TRegistro88STITNF& l = *m->Tipo88stitnf.begin();
    EXPECT_EQ(l.Item, 2);
    EXPECT_DOUBLE_EQ(l.ValorProduto, 10.005);   // not rounded
    EXPECT_DOUBLE_EQ(l.Quantidade, 1.2345);
}
