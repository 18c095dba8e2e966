/*
 * Carries the steps of a query: prepare the SQL, bind the branch and the period, execute, then
 * read rows by field name. Failures to prepare or execute become an Erro with the translated
 * database message, so callers need not test return values. The branch filter and its binding work
 * as a pair through the :PCodEmpresa placeholder. Binding belongs between Prepara and Executa.
 */
#include "sintegra/core/consultas.h"

#include "base/datas.h"
#include "base/funcoes.h"
#include "data/conexao.h"
#include "data/firebird.h"
#include "sintegra/core/dmsintegra.h"

#include <QSqlError>
#include <QVariant>

namespace sintegra {

QSqlQuery Prepara(const QSqlDatabase& conexao, const QString& sql) {
    QSqlQuery q(conexao);
    // Must come before prepare. Rows can then be visited only once and in order, so callers cannot
    // step back.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw Erro(TraduzErroBanco(q.lastError().text()));
    return q;
}

void Executa(QSqlQuery& q) {
    if (!q.exec()) throw Erro(TraduzErroBanco(q.lastError().text()));
}

// Advances the cursor: a caller that goes on with next() starts at the second row.
QSqlRecord PrimeiroRegistro(QSqlQuery& q) {
    if (q.next()) return Registro(q);
    return firebird::estrutura(q);
}

QSqlRecord LeRegistroUnico(const QSqlDatabase& conexao, const QString& sql) {
    QSqlQuery q = Prepara(conexao, sql);
    Executa(q);
    return PrimeiroRegistro(q);
}

QSqlRecord Registro(const QSqlQuery& q) { return firebird::registroPelas(q, firebird::estrutura(q)); }
QString Texto(const QSqlQuery& q, const QString& campo) {
    return firebird::valorPelas(q, firebird::estrutura(q), campo).toString();
}
QString Texto(const QSqlRecord& r, const QString& campo) { return r.value(campo).toString(); }
QVariant Valor(const QSqlQuery& q, const QString& campo) { return firebird::valorBruto(q, campo); }
// A null column gives 0 here and an invalid QDate in Data.
double Numero(const QSqlQuery& q, const QString& campo) { return Valor(q, campo).toDouble(); }
QDate Data(const QSqlQuery& q, const QString& campo) { return Valor(q, campo).toDate(); }

// The text starts with " AND ", so the SQL it joins needs a condition before it. The prefix brings
// its own dot: "N." gives " AND N.CODEMPRESA = :PCodEmpresa".
QString FiltroEmpresa(TDMSintegra& dm, const QString& tabela, const QString& prefixo, const QSqlDatabase& conexao) {
    const QSqlDatabase c = conexao.isValid() ? conexao : dm.CnVeltrax();
    if (!dm.ExisteCampo(c, tabela, QStringLiteral("CODEMPRESA"))) return QString();
    return QStringLiteral(" AND %1CODEMPRESA = :PCodEmpresa").arg(prefixo);
}

void LigaEmpresa(QSqlQuery& q, const TDMSintegra& dm) {
    // FiltroEmpresa may have added nothing, so the parameter is bound only when the statement
    // names it.
    if (q.lastQuery().contains(QLatin1String(":PCodEmpresa"))) q.bindValue(QStringLiteral(":PCodEmpresa"), dm.CodEmpresa());
}

// Binds without looking at the SQL, so the statement must hold both placeholders.
void LigaPeriodo(QSqlQuery& q, const TDMSintegra& dm) {
    q.bindValue(QStringLiteral(":PDataIni"), dm.DataInicialData());
    q.bindValue(QStringLiteral(":PDataFim"), dm.DataFinalData());
}

qint64 NumeroDocumento(const QString& texto) {
    bool ok = false;
    // Blanks around the number are accepted, so " 123 " gives 123; empty text, letters or a value
    // beyond 64 bits raise the error, which quotes the text untrimmed.
    const qint64 n = Apara(texto).toLongLong(&ok);
    if (!ok) throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

QDate DataDoTexto(const QString& texto) {
    QDate d;
    if (!ConverteData(texto, &d)) throw ErroConversao(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    return d;
}

}  // namespace sintegra
