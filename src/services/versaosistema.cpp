/*
 * Decides at login whether this machine still has to report the running version, and keeps the
 * stored row in step with that answer. RegistraVersao drives it: it takes the disk serial from
 * TInfoMaquina and the computer name, asks TVersaoSistemaDao for the day of the row, and then
 * inserts a row, starts a new day's list or extends the list of the same day. The DAO turns
 * failures into empty results, so the controller reads an unreadable row as a missing one and
 * answers that the report is due. The disk source is the only state shared between calls, and a
 * mutex guards it.
 */
#include "services/versaosistema.h"

#include "data/conexao.h"
#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"

#include <QMutex>
#include <optional>

// ---- TInfoMaquina --------------------------------------------------------------------------------

namespace {

// The mutex guards the pointer only, not the object behind it, which is used after the lock is
// released and is reachable as const alone.
struct FonteIdentificacao {
    QMutex trava;
    std::shared_ptr<const platform::IIdentificacaoDisco> identificacao;
};

FonteIdentificacao& fonte() {
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at program exit.
    static FonteIdentificacao* f = new FonteIdentificacao();
    return *f;
}

// Returns its own shared_ptr, so a caller in the middle of a read keeps its object alive even if
// DefineIdentificacao swaps the source meanwhile. The Linux reader is created on first use, and
// again after a null source was set.
std::shared_ptr<const platform::IIdentificacaoDisco> identificacao() {
    FonteIdentificacao& f = fonte();
    QMutexLocker l(&f.trava);
    if (!f.identificacao) f.identificacao = std::make_shared<platform::TIdentificacaoDiscoLinux>();
    return f.identificacao;
}

}  // namespace

TInfoMaquina& TInfoMaquina::get() {
    static TInfoMaquina* instancia = new TInfoMaquina();
    return *instancia;
}

void TInfoMaquina::DefineIdentificacao(std::shared_ptr<const platform::IIdentificacaoDisco> nova) {
    FonteIdentificacao& f = fonte();
    QMutexLocker l(&f.trava);
    f.identificacao = std::move(nova);
}

// The volume is asked only when the disk serial is blank after trimming. Any exception gives an
// empty text, which the DAO's blank check then rejects: nothing is read or stored under an empty
// serial, and RegistraVersao answers true.
QString TInfoMaquina::SerieHD() const {
    try {
        const auto id = identificacao();
        const QString disco = id->SerieDisco().trimmed();
        if (!disco.isEmpty()) return disco;
        return id->SerieVolume().trimmed();
    } catch (...) {
        return QString();
    }
}

// ---- TVersaoSistemaDao ------------------------------------------------------------------------------

namespace {

// Texts made only of white space count as empty, so they never become part of a row's key.
bool algumVazio(std::initializer_list<QString> textos) {
    for (const QString& t : textos)
        if (t.trimmed().isEmpty()) return true;
    return false;
}

// One column (a name of ours, never outside input) of the row of a machine,
// disk and system; nothing when there is no such row.
std::optional<QVariant> campoDaMaquina(const QSqlDatabase& conexao, const QString& coluna, const QString& maquina,
                                       const QString& serie, const QString& sistema) {
    // The column name is put into the text because SQL parameters can stand only for values; the
    // three key values are bound.
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT VERSAO_SISTEMA.%1").arg(coluna)
            << QStringLiteral("  FROM VERSAO_SISTEMA")
            << QStringLiteral(" WHERE VERSAO_SISTEMA.MAQUINA = :PMAQUINA")
            << QStringLiteral("   AND VERSAO_SISTEMA.SERIEHD = :PSERIEHD")
            << QStringLiteral("   AND VERSAO_SISTEMA.SISTEMA = :PSISTEMA");
    q.defineParametros({{QStringLiteral("PMAQUINA"), maquina},
                        {QStringLiteral("PSERIEHD"), serie},
                        {QStringLiteral("PSISTEMA"), sistema}});
    q.Open();
    // An empty optional means no row, while a null QVariant means a row whose column is NULL.
    // Should several rows match, the first one is taken.
    std::optional<QVariant> r;
    if (!q.IsEmpty()) r = q.FieldByName(coluna);
    q.Close();
    return r;
}

}  // namespace

TVersaoSistemaDao::TVersaoSistemaDao(const QSqlDatabase& conexao) {
    ClasseEntidade = TGenericDAO::classe<TVersaoSistemaModel>();
    Tabela = QStringLiteral("VERSAO_SISTEMA");
    Conexao = conexao;
}

QDateTime TVersaoSistemaDao::BuscaData(const QString& maquina, const QString& serie, const QString& sistema) {
    if (algumVazio({maquina, serie, sistema})) return QDateTime();
    try {
        const std::optional<QVariant> v = campoDaMaquina(Conexao, QStringLiteral("DATA"), maquina, serie, sistema);
        // The time is fixed at midnight because only the day has a meaning here. A missing row and
        // a NULL date both come out as an invalid QDateTime.
        return !v || v->isNull() ? QDateTime() : QDateTime(v->toDate(), QTime(0, 0));
    } catch (...) {
        return QDateTime();
    }
}

void TVersaoSistemaDao::BuscaVersao(const QString& maquina, const QString& serie, QString& versao,
                                    const QString& sistema) {
    // Cleared before any check, so no early return or failure can leave the caller's old text in
    // place.
    versao.clear();
    if (algumVazio({maquina, serie, sistema})) return;
    try {
        const std::optional<QVariant> v = campoDaMaquina(Conexao, QStringLiteral("VERSAO"), maquina, serie, sistema);
        if (v) versao = v->toString();
    } catch (...) {
        versao.clear();
    }
}

bool TVersaoSistemaDao::Insere(const QString& serie, const QString& versao, const QString& maquina,
                               const QString& sistema, const QDateTime& data) {
    if (algumVazio({serie, maquina, versao}) || !data.isValid()) return false;
    try {
        TQueryBdeDbExpress q(Conexao);
        q.SQL() << QStringLiteral("INSERT INTO VERSAO_SISTEMA")
                << QStringLiteral("(SERIEHD,MAQUINA,SISTEMA,VERSAO,DATA)")
                << QStringLiteral("VALUES (:pSERIEHD,:PMAQUINA,:pSISTEMA,:PVERSAO,:PDATA)");
        q.defineParametros({{QStringLiteral("PSERIEHD"), serie},
                            {QStringLiteral("PMAQUINA"), maquina},
                            {QStringLiteral("PSISTEMA"), sistema},
                            {QStringLiteral("PVERSAO"), versao},
                            {QStringLiteral("PDATA"), data.date()}});
        q.ExecSQL();
        // Reached only when ExecSQL did not raise; every exception becomes false.
        return true;
    } catch (...) {
        return false;
    }
}

// With no matching row the UPDATE changes nothing and does not insert, so RegistraVersao calls it
// only after BuscaData found a date.
void TVersaoSistemaDao::Atualiza(const QString& serie, const QString& maquina, const QString& versao,
                                 const QString& sistema, const QDateTime& data) {
    if (algumVazio({serie, maquina, versao}) || !data.isValid()) return;
    try {
        TQueryBdeDbExpress q(Conexao);
        q.SQL() << QStringLiteral("UPDATE VERSAO_SISTEMA")
                << QStringLiteral("   SET VERSAO_SISTEMA.VERSAO   = :PVERSAO,")
                << QStringLiteral("       VERSAO_SISTEMA.DATA     = :PDATA")
                << QStringLiteral(" WHERE VERSAO_SISTEMA.MAQUINA  = :PMAQUINA")
                << QStringLiteral("   AND VERSAO_SISTEMA.SERIEHD  = :PSERIEHD")
                << QStringLiteral("   AND VERSAO_SISTEMA.SISTEMA  = :PSISTEMA");
        q.defineParametros({{QStringLiteral("PVERSAO"), versao},
                            {QStringLiteral("PDATA"), data.date()},
                            {QStringLiteral("PMAQUINA"), maquina},
                            {QStringLiteral("PSERIEHD"), serie},
                            {QStringLiteral("PSISTEMA"), sistema}});
        q.ExecSQL();
    } catch (...) {
    }
}

// ---- TVersaoSistemaModelController ---------------------------------------------------------------------

TVersaoSistemaModelController& TVersaoSistemaModelController::getInstancia() {
    static TVersaoSistemaModelController* instancia = new TVersaoSistemaModelController();
    return *instancia;
}

// Walks the text once with p, one item per turn of the loop. For example 1.0 2.0,"3,0", gives four
// items: 1.0, 2.0, then 3,0 kept whole by its quotes, and an empty one for the comma at the end.
QStringList TVersaoSistemaModelController::ItensTextoVirgula(const QString& texto) {
    QStringList itens;
    const QChar aspas = QLatin1Char('"');
    const QChar virgula = QLatin1Char(',');
    // Codes 1 to 32 all separate items, so tabs and line breaks split just as spaces do.
    auto branco = [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; };
    qsizetype p = 0;
    const qsizetype n = texto.size();
    while (p < n && branco(texto[p])) ++p;
    while (p < n) {
        QString item;
        if (texto[p] == aspas) {
            // A quoted item: doubled quotes stand for one.
            ++p;
            while (p < n) {
                if (texto[p] == aspas) {
                    if (p + 1 < n && texto[p + 1] == aspas) {
                        item += aspas;
                        p += 2;
                        continue;
                    }
                    // Steps over the closing quote. Without one, the item runs to the end of the
                    // text.
                    ++p;
                    break;
                }
                item += texto[p++];
            }
        } else {
            const qsizetype inicio = p;
            while (p < n && !branco(texto[p]) && texto[p] != virgula && texto[p].unicode() != 0) ++p;
            item = texto.mid(inicio, p - inicio);
        }
        itens << item;
        while (p < n && branco(texto[p])) ++p;
        if (p < n && texto[p] == virgula) {
            // Only a comma that is the very last character adds an empty item; one followed by
            // blanks up to the end adds none.
            if (p + 1 == n) itens << QString();
            do {
                ++p;
            } while (p < n && branco(texto[p]));
        }
    }
    return itens;
}

// Compares whole items, so 1.1 is not found in a list that holds only 1.10. An empty list has no
// items and gives false.
bool TVersaoSistemaModelController::VersaoNaLista(const QString& lista, const QString& versao) {
    for (const QString& item : ItensTextoVirgula(lista))
        if (item.compare(versao, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool TVersaoSistemaModelController::RegistraVersao(const QString& versao, const QString& sistema) {
    const QString serie = TInfoMaquina::get().SerieHD();
    const QString maquina = getNomeComputador();
    QSqlDatabase conexao;
    try {
        conexao = TConexao::getInstancia().getConexao();
    } catch (...) {
        return true;  // nothing read: as for a machine never seen
    }
    TVersaoSistemaDao dao(conexao);
    const QDateTime hoje(QDate::currentDate(), QTime(0, 0));
    const QDateTime ultima = dao.BuscaData(maquina, serie, sistema);
    // Covers a first run, a blank identification and a failed read alike. The result of Insere is
    // not looked at, because the report is due either way.
    if (!ultima.isValid()) {
        dao.Insere(serie, versao, maquina, sistema, hoje);
        return true;
    }
    // Any other day starts a new list, also an earlier one after the clock was set back. A row
    // with "5.1,5.2" from yesterday becomes "5.2" when 5.2 runs today.
    if (ultima.date() != hoje.date()) {
        dao.Atualiza(serie, maquina, versao, sistema, hoje);
        return true;
    }
    QString lista;
    dao.BuscaVersao(maquina, serie, lista, sistema);
    // The direct comparison is needed for a version with a blank in it: the item rules would split
    // "5.1 beta" in two and not find it.
    if (lista == versao || VersaoNaLista(lista, versao)) return false;
    // Keeps the day's earlier versions: "5.1" becomes "5.1,5.2" when 5.2 runs, and another login
    // with either of them that day answers false.
    dao.Atualiza(serie, maquina, lista + QLatin1Char(',') + versao, sistema, hoje);
    return true;
}
