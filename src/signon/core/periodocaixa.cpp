/*
 * Keeps the range of days held in PERICXA moving with the calendar. PAtualizaPeriodoCaixa drives
 * it at login: it reads PARACXA, stops unless automatic posting is on, then opens a transaction in
 * which TPeriodoLanCxaBO writes the logged branch through TPericxaDao and the local helpers write
 * the active branches. The classes raise Erro with the reason nested in the text, while the login
 * function turns failures into alert texts. The DAO and the business class open no transaction
 * themselves, so their caller must.
 */
#include "signon/core/periodocaixa.h"

#include "base/erro.h"
#include "data/funcoesbd.h"
#include "data/funcoesgerais.h"
#include "data/querybdedbexpress.h"
#include "signon/core/consultaslogin.h"

namespace {

// Used for both parsing and formatting, so a date survives the trip through text. Qt needs the
// capital MM here, because mm means minutes.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// The label closes the error texts below, telling the program's own Erro from any other standard
// exception.
QString classeDe(const std::exception& e) { return dynamic_cast<const Erro*>(&e) ? QStringLiteral("Erro") : QStringLiteral("std::exception"); }

// Text that does not fit the format gives an invalid QDate rather than an error, so callers have
// to test isValid.
QDate leData(const QString& texto) { return QDate::fromString(texto.trimmed(), kFormatoData); }

}  // namespace

// ---- TPericxaDao ---------------------------------------------------------------------------------------

std::unique_ptr<TPericxa> TPericxaDao::Busca(const QString& codEmpresa) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("SELECT Pericxa.Codempresa, Pericxa.Dataini, Pericxa.Datafim")
            << QStringLiteral("  FROM Pericxa")
            << QStringLiteral(" WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
    q.Open();
    // Stays null when the branch has no row; callers use that to choose between inserting and
    // updating. Only the first row found is read.
    std::unique_ptr<TPericxa> r;
    if (!q.IsEmpty()) {
        r = std::make_unique<TPericxa>();
        r->setCodempresa(q.FieldByName(QStringLiteral("CODEMPRESA")).toString());
        r->setDataini(q.FieldByName(QStringLiteral("DATAINI")).toDate());
        r->setDatafim(q.FieldByName(QStringLiteral("DATAFIM")).toDate());
    }
    q.Close();
    return r;
}

// Failure is reported by exception alone, so the result is true whenever the call returns.
bool TPericxaDao::Insere(const TPericxa& periodo) {
    try {
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral("INSERT INTO Pericxa (Codempresa, Dataini, Datafim)")
                << QStringLiteral("VALUES (:Codempresa, :Dataini, :Datafim)");
        q.defineParametros({{QStringLiteral("Codempresa"), periodo.Codempresa()},
                            {QStringLiteral("Dataini"), periodo.Dataini()},
                            {QStringLiteral("Datafim"), periodo.Datafim()}});
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Ocorreu um erro ao tentar inserir os dados da TPericxaDao.\rMotivo: ") + mensagemDe(e));
    }
}

// True means that the statement ran, not that a row matched: the affected row count is not
// examined.
bool TPericxaDao::Atualiza(const TPericxa& periodo) {
    try {
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral("UPDATE Pericxa")
                << QStringLiteral("   SET Dataini = :Dataini,")
                << QStringLiteral("       Datafim = :Datafim")
                << QStringLiteral(" WHERE CODEMPRESA = :CODEMPRESA");
        q.defineParametros({{QStringLiteral("Dataini"), periodo.Dataini()},
                            {QStringLiteral("Datafim"), periodo.Datafim()},
                            {QStringLiteral("CODEMPRESA"), periodo.Codempresa()}});
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Ocorreu um erro ao tentar atualizar os dados da TPericxaDao.\rMotivo: ") + mensagemDe(e));
    }
}

// ---- TPeriodoLanCxaBO --------------------------------------------------------------------------------------

TPeriodoLanCxaBO& TPeriodoLanCxaBO::getInstancia() {
    // Created on the first call and kept until the process ends. The object has no fields, so
    // sharing it carries no state from one connection to another.
    static TPeriodoLanCxaBO* instancia = new TPeriodoLanCxaBO();
    return *instancia;
}

bool TPeriodoLanCxaBO::LancamentoAutomatico(const QSqlDatabase& conexao) {
    try {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << QStringLiteral("SELECT PERLANCAUT FROM PARACXA");
        q.Open();
        // IsEmpty is tested first so that an empty PARACXA counts as not automatic without reading
        // a field.
        const bool r = !q.IsEmpty() && q.FieldByName(QStringLiteral("PERLANCAUT")).toString().trimmed() == QLatin1String("S");
        q.Close();
        return r;
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Não foi possível buscar a inf. de\rPeriodo de Lancamento de CXA Automático.\r") +
                   mensagemDe(e) + QStringLiteral("\r") + classeDe(e));
    }
}

// A null period is ignored. A date text that cannot be parsed is stored as an invalid date,
// meaning no date, so validation belongs to the caller.
void TPeriodoLanCxaBO::PreenchePeriodo(const QString& codEmpresa, const QString& dataIni, const QString& dataFim,
                                       TPericxa* periodo) {
    if (!periodo) return;
    periodo->setCodempresa(codEmpresa);
    periodo->setDataini(leData(dataIni));
    periodo->setDatafim(leData(dataFim));
}

// Chooses the base date, spreads the days around it and hands the result to the DAO. With base
// 10/03, 5 days before and 2 after, the period runs from 05/03 to 12/03.
void TPeriodoLanCxaBO::AtualizaPeriodo(const QSqlDatabase& conexao, const QString& codEmpresa,
                                       const QString& dataMovimento, const QString& operacao, int diasAnteriores,
                                       int diasPosteriores) {
    try {
        TPericxaDao dao(conexao);
        std::unique_ptr<TPericxa> lido = dao.Busca(codEmpresa);
        QDate base;
        std::unique_ptr<TPericxa> periodo;
        // With automatic posting the server's date is the base, so neither the workstation's clock
        // nor dataMovimento moves the period.
        if (LancamentoAutomatico(conexao)) {
            base = leData(TFuncoesGerais::getDataServidor(conexao));
            // Without a row, lido is null and a new object takes its place. PreenchePeriodo then
            // overwrites all three fields in either case.
            periodo = lido ? std::move(lido) : std::make_unique<TPericxa>();
        } else {
            base = leData(dataMovimento);
            periodo = std::make_unique<TPericxa>();
        }
        // Adding days to an invalid date gives another invalid one, so without this stop the
        // period would be written with no dates.
        if (!base.isValid()) throw Erro(QStringLiteral("Data de movimento inválida: ") + dataMovimento);
        PreenchePeriodo(codEmpresa, base.addDays(-diasAnteriores).toString(kFormatoData),
                        base.addDays(diasPosteriores).toString(kFormatoData), periodo.get());
        // Spaces are dropped but case counts: "i" or "a" would write nothing.
        const QString op = operacao.trimmed();
        if (op == QLatin1String("I"))
            dao.Insere(*periodo);
        else if (op == QLatin1String("A"))
            dao.Atualiza(*periodo);
    } catch (const std::exception& e) {
        // The reason may already be a wrapped text from the DAO, so the outer message can hold two
        // explanations, outermost first.
        throw Erro(QStringLiteral("Não foi possível atualizar as inf. de 'Dia Anter./Post.' de Caixa.\r") +
                   mensagemDe(e) + QStringLiteral("\r") + classeDe(e));
    }
}

// ---- The login's update ------------------------------------------------------------------------------------

namespace {

// The defaults matter when PARACXA is empty: the blank PerLancAut then makes the login update stop
// before it writes anything.
struct ParametrosCaixa {
    QString PerLancAut;
    int DiasAnteriores = 0;
    int DiasPosteriores = 0;
};

ParametrosCaixa leParaCxa(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT PERLANCAUT, DIASANTERIORES, DIASPOSTERIORES FROM PARACXA");
    q.Open();
    ParametrosCaixa p;
    if (!q.IsEmpty()) {
        p.PerLancAut = q.FieldByName(QStringLiteral("PERLANCAUT")).toString();
        p.DiasAnteriores = q.FieldByName(QStringLiteral("DIASANTERIORES")).toInt();
        p.DiasPosteriores = q.FieldByName(QStringLiteral("DIASPOSTERIORES")).toInt();
    }
    q.Close();
    return p;
}

// COUNT(*) yields one row even when nothing matches, so the field can be read without an IsEmpty
// test.
bool temSaldoInicial(const QSqlDatabase& conexao, const QString& codEmpresa) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT COUNT(*) AS QUANTIDADE FROM SALDOST")
            << QStringLiteral(" WHERE CODEMPRESA = :CODEMPRESA AND SALDOINICIAL = 'S'");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
    q.Open();
    const bool r = q.FieldByName(QStringLiteral("QUANTIDADE")).toInt() > 0;
    q.Close();
    return r;
}

int periodosDaFilial(const QSqlDatabase& conexao, const QString& codEmpresa) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT COUNT(*) AS QUANTIDADE FROM PERICXA WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
    q.Open();
    const int r = q.FieldByName(QStringLiteral("QUANTIDADE")).toInt();
    q.Close();
    return r;
}

// Takes the dates as QDate, with no passage through text. Zero days on both sides gives a period
// of the movement day alone.
void PInserePeriodoCaixa(const QSqlDatabase& conexao, const QString& codEmpresa, const QDate& movimento,
                         int anteriores, int posteriores) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("INSERT INTO PERICXA (CODEMPRESA, DATAINI, DATAFIM) VALUES (:CODEMPRESA, :DATAINI, :DATAFIM)");
    q.defineParametros({{QStringLiteral("CODEMPRESA"), codEmpresa},
                        {QStringLiteral("DATAINI"), movimento.addDays(-anteriores)},
                        {QStringLiteral("DATAFIM"), movimento.addDays(posteriores)}});
    q.ExecSQL();
}

// Moves both ends of the existing period, replacing the old dates rather than widening them.
void PAlteraPeriodoCaixa(const QSqlDatabase& conexao, const QString& codEmpresa, const QDate& movimento,
                         int anteriores, int posteriores) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("UPDATE PERICXA SET DATAINI = :DATAINI, DATAFIM = :DATAFIM WHERE CODEMPRESA = :CODEMPRESA");
    q.defineParametros({{QStringLiteral("CODEMPRESA"), codEmpresa},
                        {QStringLiteral("DATAINI"), movimento.addDays(-anteriores)},
                        {QStringLiteral("DATAFIM"), movimento.addDays(posteriores)}});
    q.ExecSQL();
}

}  // namespace

// The connection is passed by value, but QSqlDatabase copies refer to the same underlying
// connection, so the transaction covers the caller's connection too.
void PAtualizaPeriodoCaixa(QSqlDatabase conexao, const QString& codEmpresa, const QString& dataMovimento,
                           const std::function<void(const QString&)>& alerta) {
    // The callback is optional; calling an empty std::function would throw.
    const auto avisa = [&](const QString& texto) {
        if (alerta) alerta(texto);
    };
    ParametrosCaixa p;
    std::unique_ptr<TPericxa> atual;
    // These reads run before the transaction starts, so a failure here needs no rollback and ends
    // with its own warning.
    try {
        p = leParaCxa(conexao);
        if (p.PerLancAut.trimmed() != QLatin1String("S")) return;
        // A missing opening balance only warns; the periods are still updated afterwards.
        if (!temSaldoInicial(conexao, codEmpresa))
            avisa(QStringLiteral("Atenção!!! O saldo de caixa desta filial não foi encontrado. Efetuar seu cadastramento."));
        atual = TPericxaDao(conexao).Busca(codEmpresa);
    } catch (const std::exception&) {
        avisa(QStringLiteral("Atenção!!! Executar a atualização da base de dados."));
        return;
    }
    const QDate movimento = leData(dataMovimento);
    // A movement date before the current start leaves every branch untouched: with a start of
    // 05/03, 04/03 returns here and 05/03 goes on. An unreadable movement date passes, since the
    // logged branch is based on the server's date.
    if (atual && movimento.isValid() && movimento < atual->Dataini()) return;

    try {
        IniciaTransacao(conexao, 1);
        // The row read above decides the operation: update when it exists, insert when it does
        // not.
        TPeriodoLanCxaBO::getInstancia().AtualizaPeriodo(conexao, codEmpresa, dataMovimento,
                                                         atual ? QStringLiteral("A") : QStringLiteral("I"),
                                                         p.DiasAnteriores, p.DiasPosteriores);
        if (ExisteCampo(conexao, QStringLiteral("PARACAD"), QStringLiteral("TIPODOCTOSF"))) {
            // From here the movement date itself is the base, so it must be valid. Throwing also
            // undoes the logged branch's write made just before.
            if (!movimento.isValid()) throw Erro(QStringLiteral("Data de movimento inválida: ") + dataMovimento);
            // If the list includes the logged branch, its row already exists inside this
            // transaction, so it takes the update path and ends up centred on the movement date
            // instead of the server's.
            for (const TFilialLogin& f : FiliaisAtivas(conexao)) {
                if (periodosDaFilial(conexao, f.Codigo) == 0)
                    PInserePeriodoCaixa(conexao, f.Codigo, movimento, p.DiasAnteriores, p.DiasPosteriores);
                else
                    PAlteraPeriodoCaixa(conexao, f.Codigo, movimento, p.DiasAnteriores, p.DiasPosteriores);
            }
        }
        ConfirmaTransacao(conexao, 1);
    } catch (const std::exception& e) {
        // An error during the rollback is dropped so that the alert below still reports the
        // original cause.
        try {
            CancelaTransacao(conexao, 1);
        } catch (...) {
        }
        avisa(QString(27, QLatin1Char(' ')) +
              QStringLiteral("Atenção!!!\r\rNão foi possível atualizar o período de lançamento do caixa.\r"
                             "Finalize e acesse novamente o sistema.\rSe esta mensagem persistir, avise o suporte\r") +
              mensagemDe(e));
    }
}
