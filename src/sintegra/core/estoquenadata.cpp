// Stock of the branch's products and materials at a date: each grade's stock
// after its last movement on or before that day (latest day, then highest
// Sequencia of that day). A movement of TipoMov above 50 takes goods out
// (stock = EstoqAnt - Quantidade); any other brings them in (EstoqAnt +
// Quantidade). Every product or material of the branch in one statement.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/dmsintegradados.h"

#include "base/datas.h"
#include "base/erro.h"
#include "base/funcoes.h"
#include "data/firebird.h"
#include "data/leitorfirebird.h"
#include "sintegra/core/cadastrossintegra.h"
#include "sintegra/core/codigoscoluna.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

using namespace sintegra;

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
// CustoEstoqueFilial reads every product of the branch in one statement, for
// the inventory of a branch with tens of thousands of products.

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

// Which price of the last movement the stock's cost takes: PrecoMedio with
// "Médio", PrecoCusto with "Custo" "Do Dia", none with "Custo" "Atual".
enum class PrecoDoMovimento { Medio, Custo, Nenhum };

PrecoDoMovimento precoDoMovimento(const TOpcoesGeracao& o) {
    if (o.PrecoInventario == 0) return PrecoDoMovimento::Medio;
    return o.TipoCusto == 1 ? PrecoDoMovimento::Custo : PrecoDoMovimento::Nenhum;
}

// The last movement of a grade up to a date, as somaGrade takes it.
struct MovimentoGrade {
    bool existe = false;  // false: the grade has none (or its TipoMov is null)
    TCodigo tipo;         // TipoMov as stored
    double estoqAnt = 0, quantidade = 0;
    double preco = 0;  // the price precoDoMovimento names (0 for none)
};

// Adds one grade of a product to its stock and cost. movimento: the grade's
// last movement; custoGrade: the grade's PrecoCusto in CompProd; custoMedio:
// the average over the product's grades.
void somaGrade(EstoqueCusto& r, TCodigo codProd, const QString& grade, const MovimentoGrade& movimento,
               double custoGrade, double custoMedio, const TOpcoesGeracao& o) {
    if (!movimento.existe) return;
    const bool saida = tipoMovimento(movimento.tipo.Texto(), codProd, grade) > 50;
    const double anterior = arredonda2(movimento.estoqAnt);
    const double quantidade = arredonda2(movimento.quantidade);
    double preco = 0;
    switch (precoDoMovimento(o)) {
        case PrecoDoMovimento::Medio:
            preco = movimento.preco > 0 ? movimento.preco : custoGrade;
            break;
        case PrecoDoMovimento::Custo:
            preco = movimento.preco;
            break;
        case PrecoDoMovimento::Nenhum:
            preco = custoMedio;
            break;
    }
    // Sums of values of two decimals, kept at two decimals (0.03 - 0.02 is
    // 0.01, not a hair below it).
    r.Quantidade = arredonda2(r.Quantidade + (saida ? anterior - quantidade : anterior + quantidade));
    if (preco > 0) r.Custo = preco;
}

// Each grade's last movement up to each of some dates, in one pass over
// the movements. A grade is its two codes (their numbers, without trailing
// blanks) and which of them are null, told apart by a precedence: the codes
// that are not null, the product's first (3: neither is null). Grades sit in
// one array in open addressing, each with its place in the dates' arrays.
class UltimosMovimentos {
public:
    struct Ultimo {
        MovimentoGrade movimento;
        qint64 sequencia = 0;
        std::int32_t dia = 0;       // Julian day
        bool visto = false;         // a movement up to the date was met
        bool temSequencia = false;  // a null sequence comes before any other
    };

    UltimosMovimentos(std::size_t datas, std::size_t previstas) : m_porData(datas) {
        std::size_t vagas = 1024;
        while (vagas * 3 < previstas * 4) vagas *= 2;
        m_vagas.resize(vagas);
        for (std::vector<Ultimo>& v : m_porData) v.reserve(previstas);
    }

    // The grade's place, made when the grade is new.
    std::uint32_t Lugar(std::uint64_t chave, int precedencia) {
        std::size_t i = inicio(chave, precedencia);
        for (;; i = (i + 1) & (m_vagas.size() - 1)) {
            Vaga& v = m_vagas[i];
            if (v.lugar == 0) break;
            if (v.chave == chave && v.precedencia == precedencia) return v.lugar - 1;
        }
        const auto lugar = static_cast<std::uint32_t>(m_porData.front().size());
        m_vagas[i] = Vaga{chave, lugar + 1, static_cast<std::uint8_t>(precedencia)};
        for (std::vector<Ultimo>& v : m_porData) v.emplace_back();
        if (++m_usadas * 4 > m_vagas.size() * 3) cresce();
        return lugar;
    }
    Ultimo& De(std::size_t data, std::uint32_t lugar) { return m_porData[data][lugar]; }
    // Gives the date's array back: its movements are no longer asked.
    void Solta(std::size_t data) { std::vector<Ultimo>().swap(m_porData[data]); }

    // The last movement up to the date of the grade of the two codes; where
    // the codes are met with nulls and without, the grade of the greatest
    // precedence that moved up to the date.
    const MovimentoGrade* Movimento(std::size_t data, std::uint64_t chave) const {
        for (int precedencia = 3; precedencia >= 0; --precedencia) {
            std::size_t i = inicio(chave, precedencia);
            for (;; i = (i + 1) & (m_vagas.size() - 1)) {
                const Vaga& v = m_vagas[i];
                if (v.lugar == 0) break;
                if (v.chave != chave || v.precedencia != precedencia) continue;
                const Ultimo& u = m_porData[data][v.lugar - 1];
                if (u.visto) return &u.movimento;
                break;
            }
        }
        return nullptr;
    }

private:
    struct Vaga {
        std::uint64_t chave = 0;
        std::uint32_t lugar = 0;  // place + 1; 0: free
        std::uint8_t precedencia = 0;
    };

    std::size_t inicio(std::uint64_t chave, int precedencia) const {
        const std::uint64_t h = (chave ^ (std::uint64_t(precedencia) << 61)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 32)) & (m_vagas.size() - 1);
    }
    void cresce() {
        std::vector<Vaga> antigas(m_vagas.size() * 2);
        antigas.swap(m_vagas);
        for (const Vaga& v : antigas) {
            if (v.lugar == 0) continue;
            std::size_t i = inicio(v.chave, v.precedencia);
            while (m_vagas[i].lugar != 0) i = (i + 1) & (m_vagas.size() - 1);
            m_vagas[i] = v;
        }
    }

    std::vector<Vaga> m_vagas;
    std::size_t m_usadas = 0;
    std::vector<std::vector<Ultimo>> m_porData;  // by date, then by place
};

// The branch's movements up to a day, as both their readings take them
// (the stock at dates and TMovimentosPeriodo): the same statement, so that
// both see the rows in the same order.
const QString kMovimentos = QStringLiteral(
    "SELECT CODPROD, CODGRADE, DT_MOVIMENTO, SEQUENCIA, TIPOMOV, ESTOQANT, QUANTIDADE, PRECOMEDIO, PRECOCUSTO, "
    "TIPOAGENTE, DOCUMENTO FROM MVGERAL WHERE CODEMPRESA = ? AND DT_MOVIMENTO <= ?");

// A text column equal to a code, trailing blanks aside (as the database
// compares them).
bool igual(QByteArrayView valor, QByteArrayView codigo) { return SemBrancosFinais(valor) == codigo; }

// TMovimentosPeriodo gathered from the rows of kMovimentos, up to the day
// Ate() (rows past it are passed over).
class ColetorPeriodo {
public:
    ColetorPeriodo(const QDate& inicio, const QDate& fim) : m_inicio(inicio), m_fim(fim) {}

    QDate Ate() const { return std::max(m_inicio, m_fim); }

    // chave: the row's product code without trailing blanks, as the caller
    // made it.
    void Soma(const firebird::TConsultaLeitor& m, TCodigo chave) {
        const QDate dia = m.Data(2);
        const bool noPeriodo = dia >= m_inicio && dia <= m_fim;
        const bool ateOInicio = dia <= m_inicio;
        if (!noPeriodo && !ateOInicio) return;
        const QByteArrayView bytes = m.Bytes(0);
        const TCodigo codigo = SemBrancosFinais(bytes).size() == bytes.size() ? chave : CodigoComoEsta(m, 0);
        if (ateOInicio && !m_r.ateOInicio.contains(chave)) m_r.ateOInicio.insert(chave, codigo);
        if (!noPeriodo) return;
        if (!m_r.noPeriodo.contains(chave)) m_r.noPeriodo.insert(chave, codigo);

        const qint64 sequencia = m.Inteiro(3);
        auto it = m_r.produtos.find(chave);
        if (it == m_r.produtos.end()) {
            it = m_r.produtos.insert(chave, {dia, sequencia, m_grades.ComoEsta(m, 1), m.Numero(5), QDate()});
        } else if (std::tuple(dia, sequencia) <= std::tuple(it->dia, it->sequencia)) {
            const TCodigo grade = m_grades.ComoEsta(m, 1);
            if (std::tuple(dia, sequencia) < std::tuple(it->dia, it->sequencia) ||
                sintegra::TCadastrosSintegra::VistaChave(grade.Texto()) <
                    sintegra::TCadastrosSintegra::VistaChave(it->grade.Texto())) {
                it->dia = dia;
                it->sequencia = sequencia;
                it->grade = grade;
                it->estoqueAnterior = m.Numero(5);
            }
        }
        if (igual(m.Bytes(9), "C") && igual(m.Bytes(4), "51")) {
            if (!it->ultimaSaida.isValid() || dia > it->ultimaSaida) it->ultimaSaida = dia;
            if (!m.Nulo(10)) m_r.saidas.push_back({dia, TCodigo::DeUtf8(SemBrancosFinais(m.Bytes(10))), codigo});
        }
    }

    TDMSintegra::TMovimentosPeriodo Resultado() { return std::move(m_r); }

private:
    QDate m_inicio, m_fim;
    TMemoColuna m_grades;
    TDMSintegra::TMovimentosPeriodo m_r;
};

}  // namespace

const TDMSintegra::TMovimentosPeriodo& TDMSintegra::MovimentosPeriodo() {
    if (!m_dados->movimentosPeriodo) {
        ColetorPeriodo coletor(DataInicialData(), DataFinalData());
        firebird::TConsultaLeitor m = Leitor().Prepara(kMovimentos);
        m.Liga(0, CodEmpresa()).Liga(1, coletor.Ate()).Executa();
        while (m.Proxima()) coletor.Soma(m, TCodigo::DeUtf8(SemBrancosFinais(m.Bytes(0))));
        m_dados->movimentosPeriodo = coletor.Resultado();
    }
    return *m_dados->movimentosPeriodo;
}

QHash<TCodigo, EstoqueCusto> TDMSintegra::CustoEstoqueFilial(const QDate& data) {
    return std::move(CustoEstoqueFilial(std::vector<QDate>{data}).front());
}

std::vector<QHash<TCodigo, EstoqueCusto>> TDMSintegra::CustoEstoqueFilial(const std::vector<QDate>& datas) {
    std::vector<QHash<TCodigo, EstoqueCusto>> r(datas.size());
    if (datas.empty()) return r;
    const QDate ultima = *std::max_element(datas.begin(), datas.end());

    // Each grade of the branch, in product and grade order (a grade without
    // movement adds nothing), with the product's average cost when the
    // options price the stock by it. Sorted by the engine after reading
    // (ordered by the bare columns it would walk the primary key's index and
    // fetch each row's page again), and read before the movements, so that
    // the engine's sort is done and let go before the movements are held.
    const auto chave = [](TCodigo codProd, TCodigo grade) {
        return std::uint64_t{codProd.Numero()} << 32 | grade.Numero();
    };
    struct GradeFilial {
        TCodigo codProd, grade;  // as stored
        std::uint64_t chave;     // of the two codes without trailing blanks
        double custoGrade, custoMedio;
    };
    const PrecoDoMovimento preco = precoDoMovimento(*this);
    std::vector<GradeFilial> gradesFilial;
    {
        const bool custoMedio = preco == PrecoDoMovimento::Nenhum;
        firebird::TConsultaLeitor q = Leitor().Prepara(
            custoMedio ? QStringLiteral("SELECT C.CODPROD, C.CODGRADE, C.PRECOCUSTO AS CUSTOGRADE, "
                                        "AVG(C.PRECOCUSTO) OVER (PARTITION BY C.CODPROD) AS CUSTOMEDIO "
                                        "FROM COMPPROD C WHERE C.CODEMPRESA = ? ORDER BY C.CODPROD || '', C.CODGRADE")
                       : QStringLiteral("SELECT C.CODPROD, C.CODGRADE, C.PRECOCUSTO AS CUSTOGRADE "
                                        "FROM COMPPROD C WHERE C.CODEMPRESA = ? ORDER BY C.CODPROD || '', C.CODGRADE"));
        q.Liga(0, CodEmpresa()).Executa();
        TMemoColuna grades;
        while (q.Proxima())
            gradesFilial.push_back(
                {CodigoComoEsta(q, 0), grades.ComoEsta(q, 1),
                 chave(TCodigo::DeUtf8(SemBrancosFinais(q.Bytes(0))), grades.DeBytes(SemBrancosFinais(q.Bytes(1)))),
                 q.Numero(2), custoMedio ? q.Numero(3) : 0});
    }

    // Each grade's last movement up to each date (the latest day, and on it
    // the highest sequence; a null sequence comes before any other), read
    // in one pass over the branch's movements up to the last date. Grades
    // are told apart as the database groups them: codes equal but for
    // trailing blanks are one, a null code is not an empty one. A null code
    // and an empty one meet when the stock looks them up: the database gives
    // the grades in code order, nulls first, and the later one was kept, so
    // the empty one wins.
    UltimosMovimentos ultimos(datas.size(), gradesFilial.size());
    // The same reading gathers what the run's later stages take from the
    // movements, when it reaches the period's end: the movements are read
    // once.
    std::optional<ColetorPeriodo> coletor;
    if (m_dados->emExecucao && !m_dados->movimentosPeriodo && (reg88EAN || (reg88STETSTITNF && !GeraDecreto47547))) {
        coletor.emplace(DataInicialData(), DataFinalData());
        if (coletor->Ate() > ultima) coletor.reset();
    }
    {
        firebird::TConsultaLeitor m = Leitor().Prepara(kMovimentos);
        m.Liga(0, CodEmpresa()).Liga(1, ultima).Executa();
        TMemoColuna tipos, grades;
        while (m.Proxima()) {
            // The product's code is found once for the row.
            const TCodigo produto = TCodigo::DeUtf8(SemBrancosFinais(m.Bytes(0)));
            if (coletor) coletor->Soma(m, produto);
            const QDate data = m.Data(2);
            // A date's Julian day fits in 32 bits; a null date (none before it)
            // as the least.
            const auto dia = data.isValid() ? static_cast<std::int32_t>(data.toJulianDay())
                                            : std::numeric_limits<std::int32_t>::min();
            const bool temSequencia = !m.Nulo(3);
            const qint64 sequencia = temSequencia ? m.Inteiro(3) : 0;
            std::optional<std::uint32_t> lugar;
            for (std::size_t i = 0; i < datas.size(); ++i) {
                if (data > datas[i]) continue;
                if (!lugar)
                    lugar = ultimos.Lugar(chave(produto, grades.DeBytes(SemBrancosFinais(m.Bytes(1)))),
                                          (m.Nulo(0) ? 0 : 2) + (m.Nulo(1) ? 0 : 1));
                UltimosMovimentos::Ultimo& u = ultimos.De(i, *lugar);
                if (u.visto && std::tie(dia, temSequencia, sequencia) <= std::tie(u.dia, u.temSequencia, u.sequencia))
                    continue;
                u.visto = true;
                u.dia = dia;
                u.temSequencia = temSequencia;
                u.sequencia = sequencia;
                MovimentoGrade& g = u.movimento;
                g.existe = !m.Nulo(4);
                g.tipo = tipos.ComoEsta(m, 4);
                g.estoqAnt = m.Numero(5);
                g.quantidade = m.Numero(6);
                g.preco = preco == PrecoDoMovimento::Medio   ? m.Numero(7)
                          : preco == PrecoDoMovimento::Custo ? m.Numero(8)
                                                             : 0;
            }
        }
    }
    if (coletor) m_dados->movimentosPeriodo = coletor->Resultado();

    // A date at a time, its movements let go once its stock is made.
    const MovimentoGrade semMovimento;
    for (std::size_t i = 0; i < datas.size(); ++i) {
        for (const GradeFilial& g : gradesFilial) {
            const MovimentoGrade* movimento = ultimos.Movimento(i, g.chave);
            somaGrade(r[i][g.codProd], g.codProd, g.grade, movimento ? *movimento : semMovimento, g.custoGrade,
                      g.custoMedio, *this);
        }
        ultimos.Solta(i);
    }
    return r;
}

namespace {

// Stock and average price of a material after a movement row.
EstoqueCusto estoqueDoMovimentoMaterial(const QSqlRecord& movimento) {
    // Materials keep their quantities as they are, and their average price.
    const bool saida = tipoMovimento(movimento.value(QStringLiteral("TIPOMOV")),
                                     Texto(movimento, QStringLiteral("CODMAT")),
                                     movimento.value(QStringLiteral("CODGRADE"))) > 50;
    const double anterior = movimento.value(QStringLiteral("ESTOQANT")).toDouble();
    const double quantidade = movimento.value(QStringLiteral("QUANTIDADE")).toDouble();
    return EstoqueCusto{.Quantidade = saida ? anterior - quantidade : anterior + quantidade,
                        .Custo = movimento.value(QStringLiteral("PRECOMEDIO")).toDouble()};
}

}  // namespace

QHash<QString, EstoqueCusto> TDMSintegra::EstoqueMateriaisFilial(const QDate& data, const QString& codGrade) {
    QSqlQuery q = Prepara(CnVeltrax(), QStringLiteral(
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
        r.insert(Texto(linha, QStringLiteral("CODMAT")), estoqueDoMovimentoMaterial(linha));
    }
    return r;
}
