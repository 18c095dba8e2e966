// The inventory of the branch from its stock movements: the stock and cost
// of its products at a date (for the whole branch at once), register 74
// with its register 75 lines, and the SAPI and GAM-57 inventories.

#include "base/datas.h"
#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/interfacessintegra.h"
#include "support/modulosintegra.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// The stock tables have more columns than these rows fill.
#define COLUNAS_MVGERAL \
    "(CODEMPRESA, CODPROD, CODGRADE, DT_MOVIMENTO, SEQUENCIA, TIPOMOV, ESTOQANT, QUANTIDADE, PRECOMEDIO, PRECOCUSTO)"
#define COLUNAS_COMPPROD "(CODEMPRESA, CODPROD, CODGRADE, PRECOCUSTO)"

namespace {

QString produto(const char* codigo, const char* descricao, const char* ativo = "S") {
    return QStringLiteral("INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, ALIQICMSREG00, ATIVO)"
                          " VALUES ('%1', '%2', 'UN', '00', 18, '%3');")
        .arg(QLatin1String(codigo), QString::fromUtf8(descricao), QLatin1String(ativo));
}

// Movements: (branch, product, grade, day, sequence, type, stock before,
// quantity, average price, cost).
const QString kEstoque =
    produto("000123", "Parafuso") + produto("12345678901234", "Chave de fenda") + produto("A1", "Duas grades") +
    produto("B2", "Saída") + produto("B3", "Entrada") + produto("G0", "Grade sem preço") +
    produto("FP", "Centésimos") + produto("Z0", "Sem estoque") + produto("NEG", "Negativo") +
    produto("CHEAP", "Barato") + produto("CENT", "Um centavo") + produto("D1", "Desativado", "N") +
    produto("SEMCOMP", "Sem grade") + produto("SEMMOV", "Sem movimento") + produto("TIPO", "Tipo errado") +
    QStringLiteral(
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', '000123', '001', 2);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', '000123', '001', '2024-01-15', 1, '01', 0, 4, 2.5, 2);"
        // Bought in February only.
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', '12345678901234', '001', 1);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', '12345678901234', '001', '2024-02-20', 1, '01', 0, 2, 7, 6);"
        // Grade 001: 10 at the end of January; on 10/02 two movements, the
        // later sequence decides (8 + 1). Grade 002: 3, average price 0, so
        // the grade's cost 6 (with "Custo": the day's 5.5, or the average of
        // the grades' costs, 5).
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'A1', '001', 4);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'A1', '002', 6);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'A1', '001', '2024-01-20', 1, '01', 0, 10, 5, 4.5);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'A1', '001', '2024-02-10', 2, '01', 8, 1, 5.2, 4.7);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'A1', '001', '2024-02-10', 1, '51', 10, 2, 5.1, 4.6);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'A1', '002', '2024-01-25', 1, '01', 0, 3, 0, 5.5);"
        // Another branch's movement of the same grade does not count.
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('02', 'A1', '002', '2024-01-30', 1, '01', 0, 100, 9, 9);"
        // Out (5 - 2) and in (5 + 2).
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'B2', '001', 1);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'B2', '001', '2024-01-10', 1, '51', 5, 2, 1, 1);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'B3', '001', 1);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'B3', '001', '2024-01-10', 1, '1', 5, 2, 1, 1);"
        // The later grade has no price: the cost stays the earlier grade's.
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'G0', '001', 0);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'G0', '002', 0);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'G0', '001', '2024-01-10', 1, '01', 0, 1, 3, 3);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'G0', '002', '2024-01-10', 1, '01', 0, 1, 0, 0);"
        // 0.03 - 0.02 is a stock of 0.01.
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'FP', '001', 1);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'FP', '001', '2024-01-10', 1, '51', 0.03, 0.02, 2, 2);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'Z0', '001', 1);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'Z0', '001', '2024-01-10', 1, '51', 2, 2, 2, 2);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'NEG', '001', 1);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'NEG', '001', '2024-01-10', 1, '51', 1, 3, 2, 2);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'CHEAP', '001', 0);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'CHEAP', '001', '2024-01-10', 1, '01', 0, 5, 0.005, 0);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'CENT', '001', 0);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'CENT', '001', '2024-01-10', 1, '01', 0, 5, 0.01, 0);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'D1', '001', 1);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'D1', '001', '2024-01-10', 1, '01', 0, 5, 2, 2);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'SEMCOMP', '001', '2024-01-10', 1, '01', 0, 5, 2, 2);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'SEMMOV', '001', 3);"
        "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('02', 'SEMMOV', '001', 3);"
        "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('02', 'SEMMOV', '001', '2024-01-10', 1, '01', 0, 5, 2, 2);");

const QString kTipoErrado = QStringLiteral(
    "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'TIPO', '001', 1);"
    "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'TIPO', '001', '2024-01-10', 1, 'E', 0, 5, 2, 2)");

// Materials: grade 000 only; "000123" is also a product's code.
const QString kMateriais = QStringLiteral(
    "INSERT INTO MATERIAIS (CODMAT, DESCRICAO, UNIDADESAIDA) VALUES ('000123', 'Caixa, papelão', 'CX');"
    "INSERT INTO MATERIAIS (CODMAT, DESCRICAO, UNIDADESAIDA) VALUES ('MAT2', 'Sem movimento', 'UN');"
    "INSERT INTO MVGERALMAT VALUES ('01', '000123', '000', '2024-01-05', 1, '01', 0, 2.5, 3);"
    "INSERT INTO MVGERALMAT VALUES ('01', '000123', '000', '2024-02-15', 1, '51', 2.5, 1, 3.1);"
    "INSERT INTO MVGERALMAT VALUES ('01', '000123', '001', '2024-02-16', 1, '01', 0, 50, 9);"
    "INSERT INTO MVGERALMAT VALUES ('01', 'MAT2', '001', '2024-01-05', 1, '01', 0, 5, 9)");

TOpcoesGeracao opcoes() { return opcoesDoPeriodo(); }

struct Modulo : ModuloSintegra {
    explicit Modulo(const QString& dados) : ModuloSintegra(dados) {
        static_cast<TOpcoesGeracao&>(*dm) = opcoes();
    }
};

struct Linha74 {
    QDate data;
    QString codigo;
    double quantidade, preco, valor;
};

std::vector<Linha74> registros74(const TDMSintegra& dm) {
    std::vector<Linha74> r;
    for (const TRegistro74& l : dm.Tipo74)
        r.push_back({l.DataInventario, l.CodProd, l.Quantidade, l.Preco, l.ValorProduto});
    return r;
}

void confere74(const TDMSintegra& dm, const std::vector<Linha74>& esperado) {
    const auto r = registros74(dm);
    ASSERT_EQ(r.size(), esperado.size());
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(esperado[i].codigo.toStdString() + " " + esperado[i].data.toString().toStdString());
        EXPECT_EQ(r[i].data, esperado[i].data);
        EXPECT_EQ(r[i].codigo, esperado[i].codigo);
        EXPECT_DOUBLE_EQ(r[i].quantidade, esperado[i].quantidade);
        EXPECT_DOUBLE_EQ(r[i].preco, esperado[i].preco);
        EXPECT_DOUBLE_EQ(r[i].valor, esperado[i].valor);
    }
}

const QDate kJan31(2024, 1, 31);
const QDate kFev1(2024, 2, 1);
const QDate kFev29(2024, 2, 29);

class ProgressoGravado : public IProgressoSintegra {
public:
    QStringList chamadas;
    void texto(int painel, const QString& t) override { chamadas << QStringLiteral("texto %1 [%2]").arg(painel).arg(t); }
    void gauge(int p, int m) override { chamadas << QStringLiteral("gauge %1 %2").arg(p).arg(m); }
    void mostraGauge(bool v) override { chamadas << QStringLiteral("mostra %1").arg(v); }
    void processaEventos() override {}
};

}  // namespace

// One grade's last movement up to a day decides its stock: the latest day,
// on it the highest sequence; a later day does not count, nor another
// branch's movement of the same grade.
const QString kUmaGrade = QStringLiteral(
    "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, CODTRIBUT00, ALIQICMSREG00, ATIVO)"
    " VALUES ('P1', 'Uma grade', 'UN', '00', 18, 'S');"
    "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'P1', '001', 0);"
    "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'P1', '001', '2024-02-01', 1, '01', 0, 10, 5, 4);"
    "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'P1', '001', '2024-02-10', 2, '01', 5, 5, 6, 4.5);"
    "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'P1', '001', '2024-02-10', 3, '51', 10, 3, 6.5, 4.75);"
    "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'P1', '001', '2024-02-11', 4, '51', 7, 7, 7, 5);"
    // An incoming one (10 + 3).
    "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'P1B', '002', 0);"
    "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'P1B', '002', '2024-02-09', 1, '1', 10, 3, 8, 6);"
    // Only another branch moved it.
    "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'P1C', '003', 0);"
    "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('02', 'P1C', '003', '2024-02-09', 1, '1', 10, 3, 8, 6);");

TEST(SintegraInventario, EstoqueECustoDoProdutoNaData) {
    Modulo m(kEstoque + kUmaGrade);
    struct Caso {
        const char* produto;
        QDate data;
        int precoInventario, tipoCusto;
        double quantidade, custo;
    };
    const QDate dia10(2024, 2, 10);
    const Caso casos[] = {
        {"B2", kJan31, 0, 0, 3, 1},                 // out: 5 - 2
        {"B3", kJan31, 0, 0, 7, 1},                 // in: 5 + 2
        {"A1", kJan31, 0, 0, 13, 6},                // two grades; the later grade's price
        {"A1", kFev29, 0, 0, 12, 6},                // the later sequence of 10/02 decides
        {"A1", QDate(2024, 2, 9), 0, 0, 13, 6},
        {"A1", kJan31, 1, 1, 13, 5.5},              // "Custo", "Do Dia": the movement's cost
        {"A1", kJan31, 1, 0, 13, 5},                // "Custo", "Atual": the average of the grades
        {"A1", QDate(2024, 1, 22), 0, 0, 10, 5},    // grade 002 had not moved yet
        {"G0", kJan31, 0, 0, 2, 3},                 // the later grade has no price
        {"FP", kJan31, 0, 0, 0.01, 2},
        {"NEG", kJan31, 0, 0, -2, 2},
        {"12345678901234", kJan31, 0, 0, 0, 0},     // moved in February only
        {"12345678901234", kFev29, 0, 0, 2, 7},
        {"SEMCOMP", kJan31, 0, 0, 0, 0},            // no grade at the branch
        {"SEMMOV", kJan31, 0, 0, 0, 0},             // no movement of the branch
        {"NADA", kJan31, 0, 0, 0, 0},
        // One grade: out after in on the same day (10 - 3), its average
        // price or its cost of the day; the 11th does not count on the 10th.
        {"P1", dia10, 0, 0, 7, 6.5},
        {"P1", dia10, 1, 1, 7, 4.75},
        {"P1", QDate(2024, 2, 12), 0, 0, 0, 7},
        {"P1", QDate(2024, 2, 12), 1, 1, 0, 5},
        {"P1", kJan31, 0, 0, 0, 0},                 // before any movement
        {"P1B", dia10, 0, 0, 13, 8},
        {"P1B", dia10, 1, 1, 13, 6},
        {"P1C", dia10, 0, 0, 0, 0},                 // another branch's movement
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.produto) + " " + c.data.toString().toStdString());
        m->PrecoInventario = c.precoInventario;
        m->TipoCusto = c.tipoCusto;
        const EstoqueCusto e = m->CustoEstoqueFilial(c.data).value(QString::fromLatin1(c.produto));
        EXPECT_DOUBLE_EQ(e.Quantidade, c.quantidade);
        EXPECT_DOUBLE_EQ(e.Custo, c.custo);
    }
    // Only products with grades at the branch.
    EXPECT_FALSE(m->CustoEstoqueFilial(kJan31).contains(QStringLiteral("SEMCOMP")));

    // A movement of a null grade and one of the empty grade meet in the
    // grade "": up to a date where both moved, the empty grade's last
    // movement counts, however late the null one's; before it, the null
    // one's.
    Modulo nulas(
        QStringLiteral(
            "ALTER TABLE MVGERAL ALTER CODGRADE DROP NOT NULL;"
            "INSERT INTO PRODUTO (CODPROD, DESCRICAO, UNIDADESAIDA, ATIVO) VALUES ('NG', 'Grade nula', 'UN', 'S');"
            "INSERT INTO COMPPROD " COLUNAS_COMPPROD " VALUES ('01', 'NG', '', 1);"
            "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'NG', NULL, '2024-01-10', 1, '01', 0, 5, 2, 2);"
            "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'NG', '', '2024-01-20', 1, '01', 0, 3, 4, 4);"
            "INSERT INTO MVGERAL " COLUNAS_MVGERAL " VALUES ('01', 'NG', NULL, '2024-01-25', 1, '01', 0, 9, 8, 8)"));
    const std::vector<QHash<TCodigo, EstoqueCusto>> ng =
        nulas->CustoEstoqueFilial(std::vector<QDate>{QDate(2024, 1, 15), kJan31});
    EXPECT_DOUBLE_EQ(ng[0].value(QStringLiteral("NG")).Quantidade, 5);
    EXPECT_DOUBLE_EQ(ng[1].value(QStringLiteral("NG")).Quantidade, 3);
    EXPECT_DOUBLE_EQ(ng[1].value(QStringLiteral("NG")).Custo, 4);

    // A database error stops the run: no stock of 0 is taken for it.
    Modulo semTabela(QStringLiteral("DROP TABLE MVGERAL"));
    EXPECT_THROW(semTabela->CustoEstoqueFilial(kJan31), std::exception);
}

TEST(SintegraInventario, EstoqueDaFilialEmVariasDatasEDosMateriais) {
    Modulo m(kEstoque);
    // Several dates from one reading of the movements: each as if alone.
    const std::vector<QDate> datas{kFev29, QDate(2024, 1, 9), kJan31, QDate(2024, 1, 22)};
    for (int preco : {0, 1})
        for (int custo : {0, 1}) {
            m->PrecoInventario = preco;
            m->TipoCusto = custo;
            const std::vector<QHash<TCodigo, EstoqueCusto>> juntas = m->CustoEstoqueFilial(datas);
            ASSERT_EQ(juntas.size(), datas.size());
            for (std::size_t i = 0; i < datas.size(); ++i) {
                const QHash<TCodigo, EstoqueCusto> so = m->CustoEstoqueFilial(datas[i]);
                EXPECT_EQ(juntas[i].keys().size(), so.keys().size());
                for (auto it = so.constBegin(); it != so.constEnd(); ++it) {
                    SCOPED_TRACE(datas[i].toString().toStdString() + " " + it.key().Texto().toStdString());
                    EXPECT_DOUBLE_EQ(juntas[i].value(it.key()).Quantidade, it->Quantidade);
                    EXPECT_DOUBLE_EQ(juntas[i].value(it.key()).Custo, it->Custo);
                }
            }
        }

    // Materials: the last movement of grade 000 up to the day, its stock
    // and average price; a material without one is not there.
    Modulo mat(kMateriais);
    struct Material {
        QDate data;
        const char* codigo;
        bool existe;
        double quantidade, custo;
    };
    const Material materiais[] = {
        {QDate(2024, 1, 4), "000123", false, 0, 0}, {QDate(2024, 1, 4), "MAT2", false, 0, 0},
        {kJan31, "000123", true, 2.5, 3},          {kJan31, "MAT2", false, 0, 0},
        {kFev29, "000123", true, 1.5, 3.1},        {kFev29, "MAT2", false, 0, 0},
    };
    for (const Material& c : materiais) {
        SCOPED_TRACE(std::string(c.codigo) + " " + c.data.toString().toStdString());
        const QHash<QString, EstoqueCusto> todos = mat->EstoqueMateriaisFilial(c.data, QStringLiteral("000"));
        EXPECT_EQ(todos.contains(QLatin1String(c.codigo)), c.existe);
        EXPECT_DOUBLE_EQ(todos.value(QLatin1String(c.codigo)).Quantidade, c.quantidade);
        EXPECT_DOUBLE_EQ(todos.value(QLatin1String(c.codigo)).Custo, c.custo);
    }

    // A movement type that is no number stops the run.
    Modulo tipo(kTipoErrado);
    EXPECT_THROW(tipo->CustoEstoqueFilial(kJan31), ErroConversao);
}

TEST(SintegraInventario, AtualNoInicioENoFimDoPeriodo) {
    Modulo m(kEstoque + kMateriais);
    TOpcoesGeracao o = opcoes();
    o.GeraInventario = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    // The stock at the end of 31/01 dated 01/02, and that of 29/02. No line
    // for a stock or cost below 0.01, nor for the deactivated product.
    confere74(*m.dm, {
                         {kFev1, "000123", 4, 2.5, 10},
                         {kFev1, "A1", 13, 6, 78},
                         {kFev1, "B2", 3, 1, 3},
                         {kFev1, "B3", 7, 1, 7},
                         {kFev1, "CENT", 5, 0.01, 0.05},
                         {kFev1, "FP", 0.01, 2, 0.02},
                         {kFev1, "G0", 2, 3, 6},
                         {kFev1, "M000123", 2.5, 3, 7.5},
                         {kFev29, "000123", 4, 2.5, 10},
                         {kFev29, "12345678901234", 2, 7, 14},
                         {kFev29, "A1", 12, 6, 72},
                         {kFev29, "B2", 3, 1, 3},
                         {kFev29, "B3", 7, 1, 7},
                         {kFev29, "CENT", 5, 0.01, 0.05},
                         {kFev29, "FP", 0.01, 2, 0.02},
                         {kFev29, "G0", 2, 3, 6},
                         {kFev29, "M000123", 1.5, 3.1, 4.65},
                     });
    for (const TRegistro74& l : m->Tipo74) EXPECT_EQ(l.CodPosse, "1");

    // Every product and material of register 74 once in register 75, under
    // its own code: the product 000123 apart from the material M000123, the
    // code of 14 characters whole.
    QStringList codigos;
    for (const TRegistro75& l : m->Tipo75) codigos << l.CodProd;
    EXPECT_EQ(codigos, (QStringList{"000123", "12345678901234", "A1", "B2", "B3", "CENT", "FP", "G0", "M000123"}));
    const std::optional<TRegistro75> chave = linha75(m->Tipo75, QStringLiteral("12345678901234"));
    ASSERT_TRUE(chave);
    EXPECT_EQ(chave->Descricao, "Chave de fenda");
    EXPECT_EQ(chave->DtInic, kFev1);
    EXPECT_EQ(chave->DtFim, kFev29);
    EXPECT_DOUBLE_EQ(chave->AliqICMS, 18);
    const std::optional<TRegistro75> caixa = linha75(m->Tipo75, QStringLiteral("M000123"));
    ASSERT_TRUE(caixa);
    EXPECT_EQ(caixa->Descricao, "Caixa  papelão");
    EXPECT_TRUE(m->Mensagens().isEmpty()) << m->Mensagens().join('\n').toStdString();

    // Deactivated products when asked for.
    o.ConsideraProdDesativado = QStringLiteral("S");
    ASSERT_TRUE(m->GeraRegistros(o));
    EXPECT_EQ(m->Tipo74.Quantidade(), 19);
    EXPECT_TRUE(linha75(m->Tipo75, QStringLiteral("D1")));
    EXPECT_TRUE(linha75(m->Tipo75, QStringLiteral("12345678901234")));   // listed again in the new run

    // With SAPI or GAM-57 no register 74 line.
    o.GeraSAPI = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    EXPECT_TRUE(m->Tipo74.Vazia());
}

TEST(SintegraInventario, NumaDataPassadaComMovimentosDepoisDela) {
    Modulo m(kEstoque + kMateriais);
    TOpcoesGeracao o = opcoes();
    o.GeraInventario = true;
    o.EstAtualOuEmData = 1;
    o.DataEstoque = QStringLiteral("22/01/2024");
    o.PrecoInventario = 1;   // "Custo", "Do Dia"
    o.TipoCusto = 1;
    ProgressoGravado progresso;
    ASSERT_TRUE(m->GeraRegistros(o, &progresso));
    // One line per item, dated the inventory date, with the stock of that
    // day: what moved after it does not count. Materials keep their average
    // price.
    const QDate dia(2024, 1, 22);
    confere74(*m.dm, {
                         {dia, "000123", 4, 2, 8},
                         {dia, "A1", 10, 4.5, 45},
                         {dia, "B2", 3, 1, 3},
                         {dia, "B3", 7, 1, 7},
                         {dia, "FP", 0.01, 2, 0.02},
                         {dia, "G0", 2, 3, 6},
                         {dia, "M000123", 2.5, 3, 7.5},
                     });
    EXPECT_TRUE(progresso.chamadas.contains("texto 0 [Verificando Inventário (Produtos Acabados)]"));
    EXPECT_TRUE(progresso.chamadas.contains("texto 0 [Verificando Inventário (Materiais)]"));

    // A stock date that is no date stops the run.
    o.DataEstoque = QStringLiteral("  /  /    ");
    EXPECT_THROW((void)m->GeraRegistros(o), ErroConversao);
}

TEST(SintegraInventario, InventariosSapiEGam) {
    Modulo m(kEstoque + QStringLiteral(
        "INSERT INTO FILIAIS (CODEMPRESA, CGC, INSCEST, ESTADO) VALUES ('01', '12345678000195', '110042490114', 'SP')"));
    TOpcoesGeracao o = opcoes();
    o.GeraSAPI = o.CkSAPIEst = true;
    o.DataInventarioSapi = QStringLiteral("31/01/2024");
    ASSERT_TRUE(m->GeraRegistros(o));
    // Deactivated products too; the cost must pass 0.01; the line is dated
    // the period's start.
    QStringList codigos;
    for (const TRegistro88SP02& l : m->Tipo88SP02) {
        codigos << l.CodProd;
        EXPECT_EQ(l.DataEstoque, kFev1);
        EXPECT_EQ(l.CodPosse, "1");
        EXPECT_EQ(l.CNPJ, "12345678000195");
        EXPECT_EQ(l.Inscricao, "110042490114");
        EXPECT_EQ(l.UF, "SP");
    }
    EXPECT_EQ(codigos, (QStringList{"000123", "A1", "B2", "B3", "D1", "FP", "G0"}));
    const TRegistro88SP02& a1 = *std::next(m->Tipo88SP02.begin());
    EXPECT_EQ(a1.Descricao, "Duas grades");
    EXPECT_EQ(a1.Unidade, "UN");
    EXPECT_DOUBLE_EQ(a1.Quantidade, 13);
    EXPECT_DOUBLE_EQ(a1.Valor, 6);
    EXPECT_DOUBLE_EQ(a1.ValorTotal, 78);
    EXPECT_TRUE(m->Tipo74.Vazia());
    EXPECT_TRUE(m->Tipo75.Vazia());

    // GAM-57: without its products, nothing, and no progress shown.
    o = opcoes();
    o.GeraGAM = true;
    ProgressoGravado progresso;
    ASSERT_TRUE(m->GeraRegistros(o, &progresso));
    EXPECT_TRUE(m->Tipo88QGam.Vazia());
    for (const QString& c : progresso.chamadas) EXPECT_FALSE(c.contains("GAM")) << c.toStdString();

    // Its products as the invoices gathered them: two lines each, also with
    // no stock; a negative stock as 0.
    m->Tipo88QGam.Limpa();
    for (const char* codigo : {"NEG", "A1", "NADA"})
        m->AdicionaRegistro88EGam(TRegistro88EGam{.CNPJ = "1", .Inscricao = "2", .CodProd = codigo});
    m->VerificaInventarioGAM();
    struct Gam {
        QDate data;
        QString codigo;
        double quantidade, total;
    };
    const Gam esperado[] = {
        {kJan31, "A1", 13, 78}, {kJan31, "NADA", 0, 0}, {kJan31, "NEG", 0, 0},
        {kFev29, "A1", 12, 72}, {kFev29, "NADA", 0, 0}, {kFev29, "NEG", 0, 0},
    };
    std::vector<TRegistro88QGam> r(m->Tipo88QGam.begin(), m->Tipo88QGam.end());
    ASSERT_EQ(r.size(), std::size(esperado));
    for (std::size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].DataEstoque, esperado[i].data);
        EXPECT_EQ(r[i].CodProd, esperado[i].codigo);
        EXPECT_DOUBLE_EQ(r[i].Quantidade, esperado[i].quantidade);
        EXPECT_DOUBLE_EQ(r[i].ValorTotal, esperado[i].total);
        EXPECT_EQ(r[i].CodPosse, "1");
    }
}

TEST(SintegraInventario, SemUmaConsultaPorProduto) {
    // The statements the run left prepared on its connection: none of them
    // looks one product up, however many products the branch has.
    Modulo m(kEstoque + kMateriais);
    TOpcoesGeracao o = opcoes();
    o.GeraInventario = true;
    ASSERT_TRUE(m->GeraRegistros(o));
    ASSERT_EQ(m->Tipo74.Quantidade(), 17);
    const auto preparadas = [&m] {
        QSqlQuery q(m.banco.db());
        EXPECT_TRUE(q.exec(QStringLiteral(
            "SELECT MON$SQL_TEXT FROM MON$STATEMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION")));
        QStringList textos;
        while (q.next()) textos << q.value(0).toString().simplified().toUpper();
        return textos;
    };
    const QStringList textos = preparadas();
    EXPECT_FALSE(textos.isEmpty());
    for (const QString& t : textos) {
        EXPECT_FALSE(t.contains(QLatin1String("CODPROD = ?"))) << t.toStdString();
        EXPECT_FALSE(t.contains(QLatin1String("CODMAT = ?"))) << t.toStdString();
    }

    // A look-up of one product left prepared on the connection is seen by
    // the check.
    QSqlQuery umProduto(m.banco.db());
    ASSERT_TRUE(umProduto.prepare(QStringLiteral("SELECT CODGRADE FROM COMPPROD WHERE CODPROD = ?")));
    umProduto.addBindValue(QStringLiteral("A1"));
    ASSERT_TRUE(umProduto.exec());
    int porProduto = 0;
    for (const QString& t : preparadas()) porProduto += t.contains(QLatin1String("CODPROD = ?"));
    EXPECT_EQ(porProduto, 1);
}
