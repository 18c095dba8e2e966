// Stock of a product grade at a date: the stock after its last movement on
// or before that day (latest day, then highest Sequencia of that day). A
// movement of TipoMov above 50 takes goods out (stock = EstoqAnt -
// Quantidade); any other brings them in (EstoqAnt + Quantidade).
//
// The two statements are kept prepared for the run; every value is bound.

#include "sintegra/core/dmsintegra.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/firebird.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

using namespace sintegra;

std::optional<QSqlRecord> TDMSintegra::AbreUltimoMovimento(const QString& codEmpresa, const QString& codProd,
                                                           const QString& codGrade, const QDate& data) {
    if (!m_qUltimoDia) {
        m_qUltimoDia = std::make_unique<QSqlQuery>(Prepara(m_cnVeltrax, QStringLiteral(
            "SELECT DT_MOVIMENTO, MAX(SEQUENCIA) AS SEQUENCIA_MAX FROM MVGERAL "
            "WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd AND CODGRADE = :PCodGrade "
            "AND DT_MOVIMENTO = (SELECT MAX(M.DT_MOVIMENTO) FROM MVGERAL M WHERE M.CODEMPRESA = :PCodEmpresa2 "
            "AND M.CODPROD = :PCodProd2 AND M.CODGRADE = :PCodGrade2 AND M.DT_MOVIMENTO <= :PData) "
            "GROUP BY DT_MOVIMENTO")));
        m_qMovimento = std::make_unique<QSqlQuery>(Prepara(m_cnVeltrax, QStringLiteral(
            "SELECT * FROM MVGERAL WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd "
            "AND CODGRADE = :PCodGrade AND DT_MOVIMENTO = :PDtMovimento AND SEQUENCIA = :PSequencia")));
    }
    QSqlQuery& dia = *m_qUltimoDia;
    for (const char* sufixo : {"", "2"}) {
        dia.bindValue(QStringLiteral(":PCodEmpresa") + QLatin1String(sufixo), codEmpresa);
        dia.bindValue(QStringLiteral(":PCodProd") + QLatin1String(sufixo), codProd);
        dia.bindValue(QStringLiteral(":PCodGrade") + QLatin1String(sufixo), codGrade);
    }
    dia.bindValue(QStringLiteral(":PData"), data);
    Executa(dia);
    if (!dia.next()) {
        dia.finish();
        return std::nullopt;
    }
    const QVariant dtMovimento = dia.value(QStringLiteral("DT_MOVIMENTO"));
    const QVariant sequencia = dia.value(QStringLiteral("SEQUENCIA_MAX"));
    dia.finish();

    QSqlQuery& mov = *m_qMovimento;
    mov.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    mov.bindValue(QStringLiteral(":PCodProd"), codProd);
    mov.bindValue(QStringLiteral(":PCodGrade"), codGrade);
    mov.bindValue(QStringLiteral(":PDtMovimento"), dtMovimento);
    mov.bindValue(QStringLiteral(":PSequencia"), sequencia);
    Executa(mov);
    std::optional<QSqlRecord> r;
    if (mov.next()) r = sintegra::Registro(mov);
    mov.finish();
    return r;
}

bool TDMSintegra::EstoqueNaData(const QString& codEmpresa, const QString& codProd, const QString& codGrade,
                                const QDate& data, double& precoMedio, double& estoque, double& precoCusto) {
    if (Apara(codEmpresa).isEmpty() || Apara(codProd).isEmpty() || Apara(codGrade).isEmpty() || !data.isValid())
        return false;
    try {
        const std::optional<QSqlRecord> movimento = AbreUltimoMovimento(codEmpresa, codProd, codGrade, data);
        if (!movimento) {
            precoMedio = estoque = precoCusto = 0;
            return true;
        }
        const QString tipo = Apara(movimento->value(QStringLiteral("TIPOMOV")).toString());
        bool ok = false;
        const int tipoMov = tipo.toInt(&ok);
        if (!ok) throw Erro(QStringLiteral("o tipo de movimento \"%1\" não é um número.").arg(tipo));
        const double anterior = movimento->value(QStringLiteral("ESTOQANT")).toDouble();
        const double quantidade = movimento->value(QStringLiteral("QUANTIDADE")).toDouble();
        estoque = tipoMov > 50 ? anterior - quantidade : anterior + quantidade;
        precoMedio = movimento->value(QStringLiteral("PRECOMEDIO")).toDouble();
        precoCusto = movimento->value(QStringLiteral("PRECOCUSTO")).toDouble();
        return true;
    } catch (const std::exception& e) {
        // A stock that could not be read is no stock of 0: the caller keeps
        // its values and the user sees why.
        Divergencias.Adiciona(QStringLiteral("Não foi possível ler o estoque do produto %1, grade %2, em %3: %4")
                                  .arg(codProd, codGrade, data.toString(QStringLiteral("dd/MM/yyyy")), mensagemDe(e)));
        return false;
    }
}

// ---- Stock and cost for the inventory ---------------------------------------------
//
// A product's stock at a date is the sum, over its grades of CompProd at the
// branch (in the order of the grade code), of the stock after each grade's
// last movement on or before the date: EstoqAnt and Quantidade rounded to two
// decimals, Quantidade taken out when TipoMov is above 50, brought in
// otherwise. Its unit cost is the price of the last grade whose price is
// above 0: with "Médio" the movement's PrecoMedio, or the grade's PrecoCusto
// when that is 0; with "Custo" the movement's PrecoCusto ("Do Dia") or the
// average PrecoCusto of the product's grades ("Atual"). A grade without a
// movement up to the date adds nothing.
//
// CustoEstoqueProduto reads one product; CustoEstoqueFilial reads every
// product of the branch in one statement, for the inventory of a branch with
// tens of thousands of products. Both apply the rule through somaGrade.

namespace {

double arredonda2(double v) { return ArredondaPorMascara(v, 2); }

// TipoMov read as a number; a type that is no number stops the run, since
// the stock could not be known.
int tipoMovimento(const QVariant& valor, const QString& item, const QVariant& grade) {
    const QString tipo = Apara(valor.toString());
    bool ok = false;
    const int n = tipo.toInt(&ok);
    if (!ok)
        throw ErroConversao(QStringLiteral("O tipo de movimento \"%1\" do item %2, grade %3, não é um número.")
                                .arg(tipo, item, Apara(grade.toString())));
    return n;
}

// The last movement of a grade up to a date, as somaGrade takes it.
struct MovimentoGrade {
    bool existe = false;   // false: the grade has none (or its TipoMov is null)
    QString tipo;
    double estoqAnt = 0, quantidade = 0, precoMedio = 0, precoCusto = 0;
};

MovimentoGrade movimentoDe(const QSqlRecord& movimento) {
    MovimentoGrade m;
    const QVariant tipo = movimento.value(QStringLiteral("TIPOMOV"));
    if (tipo.isNull()) return m;
    m.existe = true;
    m.tipo = tipo.toString();
    m.estoqAnt = movimento.value(QStringLiteral("ESTOQANT")).toDouble();
    m.quantidade = movimento.value(QStringLiteral("QUANTIDADE")).toDouble();
    m.precoMedio = movimento.value(QStringLiteral("PRECOMEDIO")).toDouble();
    m.precoCusto = movimento.value(QStringLiteral("PRECOCUSTO")).toDouble();
    return m;
}

// Adds one grade of a product to its stock and cost. movimento: the grade's
// last movement; custoGrade: the grade's PrecoCusto in CompProd; custoMedio:
// the average over the product's grades.
void somaGrade(EstoqueCusto& r, const QString& codProd, const QString& grade, const MovimentoGrade& movimento,
               double custoGrade, double custoMedio, const TOpcoesGeracao& o) {
    if (!movimento.existe) return;
    const bool saida = tipoMovimento(movimento.tipo, codProd, grade) > 50;
    const double anterior = arredonda2(movimento.estoqAnt);
    const double quantidade = arredonda2(movimento.quantidade);
    double preco = 0;
    if (o.PrecoInventario == 0) {
        const double medio = movimento.precoMedio;
        preco = medio > 0 ? medio : custoGrade;
    } else {
        preco = o.TipoCusto == 1 ? movimento.precoCusto : custoMedio;
    }
    // Sums of values of two decimals, kept at two decimals (0.03 - 0.02 is
    // 0.01, not a hair below it).
    r.Quantidade = arredonda2(r.Quantidade + (saida ? anterior - quantidade : anterior + quantidade));
    if (preco > 0) r.Custo = preco;
}

}  // namespace

EstoqueCusto TDMSintegra::CustoEstoqueProduto(const QString& codProd, const QDate& data) {
    EstoqueCusto r;
    if (!m_qGradesProduto) {
        m_qGradesProduto = std::make_unique<QSqlQuery>(Prepara(m_cnVeltraxLocal, QStringLiteral(
            "SELECT CODGRADE, PRECOCUSTO FROM COMPPROD WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd "
            "ORDER BY CODGRADE")));
        m_qCustoMedioProduto = std::make_unique<QSqlQuery>(Prepara(m_cnVeltrax, QStringLiteral(
            "SELECT AVG(PRECOCUSTO) FROM COMPPROD WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd")));
    }
    const QString codEmpresa = CodEmpresa();
    QSqlQuery& medio = *m_qCustoMedioProduto;
    medio.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    medio.bindValue(QStringLiteral(":PCodProd"), codProd);
    Executa(medio);
    const double custoMedio = medio.next() ? medio.value(0).toDouble() : 0;
    medio.finish();

    QSqlQuery& grades = *m_qGradesProduto;
    grades.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    grades.bindValue(QStringLiteral(":PCodProd"), codProd);
    Executa(grades);
    std::vector<std::pair<QString, double>> lista;
    while (grades.next())
        lista.emplace_back(firebird::valor(grades, 0).toString(), grades.value(1).toDouble());
    grades.finish();

    for (const auto& [grade, custoGrade] : lista) {
        const std::optional<QSqlRecord> movimento = AbreUltimoMovimento(codEmpresa, codProd, grade, data);
        if (!movimento) continue;
        somaGrade(r, codProd, grade, movimentoDe(*movimento), custoGrade, custoMedio, *this);
    }
    return r;
}

QHash<QString, EstoqueCusto> TDMSintegra::CustoEstoqueFilial(const QDate& data) {
    return std::move(CustoEstoqueFilial(std::vector<QDate>{data}).front());
}

std::vector<QHash<QString, EstoqueCusto>> TDMSintegra::CustoEstoqueFilial(const std::vector<QDate>& datas) {
    std::vector<QHash<QString, EstoqueCusto>> r(datas.size());
    if (datas.empty()) return r;
    const QDate ultima = *std::max_element(datas.begin(), datas.end());

    // Each grade's last movement up to each date (the latest day, and on it
    // the highest sequence; a null sequence comes before any other), read
    // in one pass over the branch's movements up to the last date. Grades
    // are told apart as the database groups them: codes equal but for
    // trailing blanks are one, a null code is not an empty one.
    struct Grade {
        QString codProd, grade;
        bool prodNulo = false, gradeNulo = false;
        bool operator==(const Grade& o) const {
            return prodNulo == o.prodNulo && gradeNulo == o.gradeNulo && codProd == o.codProd && grade == o.grade;
        }
    };
    struct HashGrade {
        std::size_t operator()(const Grade& g) const {
            return qHashMulti(0, g.codProd, g.grade, g.prodNulo, g.gradeNulo);
        }
    };
    struct Ultimo {
        QDate dia;
        std::optional<qint64> sequencia;   // an empty optional orders first, as a null does
        MovimentoGrade movimento;
    };
    std::vector<std::unordered_map<Grade, Ultimo, HashGrade>> ultimos(datas.size());
    {
        firebird::TConsultaLeitor m = Leitor().Prepara(QStringLiteral(
            "SELECT CODPROD, CODGRADE, DT_MOVIMENTO, SEQUENCIA, TIPOMOV, ESTOQANT, QUANTIDADE, PRECOMEDIO, PRECOCUSTO "
            "FROM MVGERAL WHERE CODEMPRESA = ? AND DT_MOVIMENTO <= ?"));
        m.Liga(0, CodEmpresa()).Liga(1, ultima).Executa();
        while (m.Proxima()) {
            const QDate dia = m.Data(2);
            std::optional<qint64> sequencia;
            if (!m.Nulo(3)) sequencia = m.Inteiro(3);
            std::optional<Grade> grade;
            for (std::size_t i = 0; i < datas.size(); ++i) {
                if (dia > datas[i]) continue;
                if (!grade)
                    grade = Grade{sintegra::TCadastrosSintegra::Chave(m.Texto(0)),
                                  sintegra::TCadastrosSintegra::Chave(m.Texto(1)), m.Nulo(0), m.Nulo(1)};
                auto [it, novo] = ultimos[i].try_emplace(*grade);
                Ultimo& u = it->second;
                if (!novo && std::tie(dia, sequencia) <= std::tie(u.dia, u.sequencia)) continue;
                u.dia = dia;
                u.sequencia = sequencia;
                MovimentoGrade& g = u.movimento;
                g.existe = !m.Nulo(4);
                g.tipo = m.Texto(4);
                g.estoqAnt = m.Numero(5);
                g.quantidade = m.Numero(6);
                g.precoMedio = m.Numero(7);
                g.precoCusto = m.Numero(8);
            }
        }
    }
    // By product and grade as the stock looks them up. A null code and an
    // empty one meet here: the database gives the grades in code order,
    // nulls first, and the later one was kept, so the empty one wins.
    const auto chave = [](const QString& codProd, const QString& grade) {
        return sintegra::TCadastrosSintegra::Chave(codProd) + QLatin1Char('\x1f') +
               sintegra::TCadastrosSintegra::Chave(grade);
    };
    std::vector<QHash<QString, std::pair<const Grade*, const MovimentoGrade*>>> porChave(datas.size());
    for (std::size_t i = 0; i < datas.size(); ++i)
        for (const auto& [g, u] : ultimos[i]) {
            auto& lugar = porChave[i][chave(g.codProd, g.grade)];
            if (!lugar.first || std::make_pair(!g.prodNulo, !g.gradeNulo) >
                                    std::make_pair(!lugar.first->prodNulo, !lugar.first->gradeNulo))
                lugar = {&g, &u.movimento};
        }

    // Each grade of the branch, in product and grade order (a grade without
    // movement adds nothing), with the product's average cost when the
    // options price the stock by it.
    const bool custoMedio = PrecoInventario != 0 && TipoCusto != 1;
    firebird::TConsultaLeitor q = Leitor().Prepara(
        custoMedio ? QStringLiteral("SELECT C.CODPROD, C.CODGRADE, C.PRECOCUSTO AS CUSTOGRADE, "
                                    "AVG(C.PRECOCUSTO) OVER (PARTITION BY C.CODPROD) AS CUSTOMEDIO "
                                    "FROM COMPPROD C WHERE C.CODEMPRESA = ? ORDER BY C.CODPROD, C.CODGRADE")
                   : QStringLiteral("SELECT C.CODPROD, C.CODGRADE, C.PRECOCUSTO AS CUSTOGRADE "
                                    "FROM COMPPROD C WHERE C.CODEMPRESA = ? ORDER BY C.CODPROD, C.CODGRADE"));
    q.Liga(0, CodEmpresa()).Executa();
    const MovimentoGrade semMovimento;
    while (q.Proxima()) {
        const QString codProd = q.Texto(0);
        const QString grade = q.Texto(1);
        const QString k = chave(codProd, grade);
        const double custoGrade = q.Numero(2);
        const double medio = custoMedio ? q.Numero(3) : 0;
        for (std::size_t i = 0; i < datas.size(); ++i) {
            const auto it = porChave[i].constFind(k);
            somaGrade(r[i][codProd], codProd, grade, it == porChave[i].constEnd() ? semMovimento : *it->second,
                      custoGrade, medio, *this);
        }
    }
    return r;
}

std::optional<QSqlRecord> TDMSintegra::UltimoMovimentoMaterial(const QString& codEmpresa, const QString& codMat,
                                                               const QDate& data, const QString& codGrade) {
    if (!m_qMovimentoMaterial) {
        m_qMovimentoMaterial = std::make_unique<QSqlQuery>(Prepara(m_cnVeltrax, QStringLiteral(
            "SELECT FIRST 1 * FROM MVGERALMAT WHERE CODEMPRESA = :PCodEmpresa AND CODMAT = :PCodMat "
            "AND CODGRADE = :PCodGrade AND DT_MOVIMENTO <= :PData ORDER BY DT_MOVIMENTO DESC, SEQUENCIA DESC")));
    }
    QSqlQuery& q = *m_qMovimentoMaterial;
    q.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    q.bindValue(QStringLiteral(":PCodMat"), codMat);
    q.bindValue(QStringLiteral(":PCodGrade"), codGrade);
    q.bindValue(QStringLiteral(":PData"), data);
    Executa(q);
    std::optional<QSqlRecord> r;
    if (q.next()) r = sintegra::Registro(q);
    q.finish();
    return r;
}

EstoqueCusto TDMSintegra::EstoqueDoMovimentoMaterial(const QSqlRecord& movimento) {
    // Materials keep their quantities as they are, and their average price.
    const bool saida = tipoMovimento(movimento.value(QStringLiteral("TIPOMOV")),
                                     Texto(movimento, QStringLiteral("CODMAT")),
                                     movimento.value(QStringLiteral("CODGRADE"))) > 50;
    const double anterior = movimento.value(QStringLiteral("ESTOQANT")).toDouble();
    const double quantidade = movimento.value(QStringLiteral("QUANTIDADE")).toDouble();
    return EstoqueCusto{.Quantidade = saida ? anterior - quantidade : anterior + quantidade,
                        .Custo = movimento.value(QStringLiteral("PRECOMEDIO")).toDouble()};
}

QHash<QString, EstoqueCusto> TDMSintegra::EstoqueMateriaisFilial(const QDate& data, const QString& codGrade) {
    QSqlQuery q = Prepara(m_cnVeltrax, QStringLiteral(
        "SELECT * FROM (SELECT M.*, "
        "ROW_NUMBER() OVER (PARTITION BY M.CODMAT ORDER BY M.DT_MOVIMENTO DESC, M.SEQUENCIA DESC) AS ORDEM "
        "FROM MVGERALMAT M WHERE M.CODEMPRESA = :PCodEmpresa AND M.CODGRADE = :PCodGrade "
        "AND M.DT_MOVIMENTO <= :PData) WHERE ORDEM = 1"));
    q.bindValue(QStringLiteral(":PCodEmpresa"), CodEmpresa());
    q.bindValue(QStringLiteral(":PCodGrade"), codGrade);
    q.bindValue(QStringLiteral(":PData"), data);
    Executa(q);
    QHash<QString, EstoqueCusto> r;
    while (q.next()) {
        const QSqlRecord linha = sintegra::Registro(q);
        r.insert(Texto(linha, QStringLiteral("CODMAT")), EstoqueDoMovimentoMaterial(linha));
    }
    return r;
}
