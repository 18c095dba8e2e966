/*
 * Runs SQL with named parameters on QSqlQuery by rewriting each name to '?' and binding the values
 * in order of appearance. The names come from scanning the current SQL text, so the text must be
 * set before the parameters. Open and ExecSQL both go through executa; after Open, a few state
 * fields follow a forward-only cursor that Next advances and FieldByName and registro read.
 */
#include "data/querybdedbexpress.h"

#include "data/firebird.h"

#include "base/erro.h"

#include <QSqlError>

namespace {

bool inicioIdentificador(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// '$' is accepted only after the first character, and a colon followed by a digit is not a
// parameter.
bool parteIdentificador(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

}  // namespace

TQueryBdeDbExpress::TQueryBdeDbExpress(const QSqlDatabase& conexao) : m_conexao(conexao) {
    // A default-constructed connection has no name, which separates "none given" from a named one
    // that is invalid. isValid doesn't tell whether the connection is open.
    if (!conexao.isValid() && conexao.connectionName().isEmpty())
        throw Erro(QStringLiteral("Objeto de conexão não informado"));
    if (!conexao.isValid()) throw Erro(QStringLiteral("Objeto de conexão inválido"));
}

TQueryBdeDbExpress::~TQueryBdeDbExpress() { delete m_query; }

// The line breaks matter: they end a "--" comment, which would otherwise swallow the next line.
QString TQueryBdeDbExpress::textoSQL() const { return m_sql.join(QStringLiteral("\r\n")); }

// Gives one name per '?', repeats included. "A = :COD AND B = ':X' OR C = :cod" becomes "A = ? AND
// B = ':X' OR C = ?" with the names COD and cod; quoted text and comments are copied untouched.
TQueryBdeDbExpress::Posicional TQueryBdeDbExpress::converteParaPosicional(const QString& sql) {
    Posicional r;
    const qsizetype n = sql.size();
    r.sql.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {  // text or quoted name, doubled quote inside
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stays inside the text, so 'D''AGUA :X' is one literal with
                    // no parameter. An unclosed quote runs to the end of the SQL.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            r.sql += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            r.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            r.sql += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && inicioIdentificador(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && parteIdentificador(sql[j])) ++j;
            r.nomes << sql.mid(i + 1, j - i - 1);
            r.sql += QLatin1Char('?');
            i = j;
        } else {
            r.sql += c;
            ++i;
        }
    }
    return r;
}

QStringList TQueryBdeDbExpress::Params() const {
    QStringList r;
    for (const QString& nome : converteParaPosicional(textoSQL()).nomes)
        if (!r.contains(nome, Qt::CaseInsensitive)) r << nome;
    return r;
}

// Names are keyed in upper case, so :Cod and :COD share one value. Merely asking for a parameter
// creates a null entry, which executa then accepts as a value.
QVariant& TQueryBdeDbExpress::ParamByName(const QString& nome) {
    if (!Params().contains(nome, Qt::CaseInsensitive))
        throw Erro(QStringLiteral("Parâmetro %1 não encontrado.").arg(nome));
    return m_valores[nome.toUpper()];
}

void TQueryBdeDbExpress::defineParametros(const QVariantMap& valores) {
    // An unknown name raises midway, leaving the values before it in key order already set.
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) ParamByName(it.key()) = it.value();
}

void TQueryBdeDbExpress::executa(bool comResultado) {
    // Resets the cursor state first, so a failure further down leaves the query closed.
    Close();
    const Posicional p = converteParaPosicional(textoSQL());
    delete m_query;
    m_query = new QSqlQuery(m_conexao);
    // Must be set before the query runs. Rows can't be revisited, which is why First executes
    // again.
    m_query->setForwardOnly(true);
    if (!m_query->prepare(p.sql)) throw Erro(m_query->lastError().text());
    // A name used twice is bound twice, once for each '?'.
    for (const QString& nome : p.nomes) {
        const auto it = m_valores.constFind(nome.toUpper());
        if (it == m_valores.cend()) throw Erro(QStringLiteral("Parâmetro %1 sem valor.").arg(nome));
        m_query->addBindValue(*it);
    }
    if (!m_query->exec()) {
        // Copied before the query that holds the error is deleted.
        const QString erro = m_query->lastError().text();
        delete m_query;
        m_query = nullptr;
        throw Erro(erro);
    }
    if (comResultado) {
        m_ativo = true;
        // Already stands on the first row after Open; with no rows m_naLinha is false while the
        // query stays open.
        m_naLinha = m_temLinhas = m_query->next();
        m_linha = 0;
    }
}

void TQueryBdeDbExpress::Open() { executa(true); }

int TQueryBdeDbExpress::ExecSQL() {
    executa(false);
    // Read before finish, since an inactive query reports -1.
    const int n = m_query->numRowsAffected();
    m_query->finish();
    return n;
}

void TQueryBdeDbExpress::Close() {
    if (m_query) m_query->finish();
    m_ativo = m_naLinha = m_temLinhas = false;
    m_linha = -1;
}

void TQueryBdeDbExpress::First() {
    if (!m_ativo) throw Erro(QStringLiteral("Consulta fechada."));
    // Going back runs the SQL again with the current parameter values, so the rows may differ. On
    // row 0 nothing is done.
    if (m_linha != 0) Open();
}

void TQueryBdeDbExpress::Next() {
    if (!m_ativo) throw Erro(QStringLiteral("Consulta fechada."));
    // Past the last row this does nothing, so with two rows m_linha stops at 2.
    if (!m_naLinha) return;
    m_naLinha = m_query->next();
    ++m_linha;
}

bool TQueryBdeDbExpress::temCampo(const QString& nome) const {
    // Answers false on a closed query instead of raising, and needs no current row.
    return m_ativo && m_query->record().indexOf(nome) >= 0;
}

QSqlRecord TQueryBdeDbExpress::registro() const {
    if (!m_ativo) throw Erro(QStringLiteral("Consulta fechada."));
    if (m_naLinha) return firebird::registro(*m_query);
    // Off a row the columns keep their names and types, but all are null.
    QSqlRecord r = m_query->record();
    for (int i = 0; i < r.count(); ++i) r.setNull(i);
    return r;
}

QVariant TQueryBdeDbExpress::FieldByName(const QString& nome) const {
    if (!m_ativo) throw Erro(QStringLiteral("Consulta fechada."));
    const QSqlRecord r = m_query->record();
    const int i = r.indexOf(nome);
    if (i < 0) throw Erro(QStringLiteral("Campo %1 não encontrado.").arg(nome));
    // An empty result gives a null of the column's type, while an unknown column still raises.
    if (!m_naLinha) return QVariant(r.field(i).metaType());
    return firebird::valor(*m_query, i);
}
