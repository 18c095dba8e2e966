#pragma once
// Statement helpers shared by the gathering stages (internal to the SINTEGRA
// core): prepare and run a statement with the database's error translated,
// read typed values of the current row, and the filters that an older
// database without a branch column cannot take.
//
//   QSqlQuery q = sintegra::Prepara(dm.CnVeltrax(), QStringLiteral(
//       "SELECT ... FROM VENDPDV V WHERE V.DT_MOVIMENTO BETWEEN :PDataIni AND :PDataFim%1")
//       .arg(sintegra::FiltroEmpresa(dm, QStringLiteral("VENDPDV"), QStringLiteral("V."))));
//   sintegra::LigaPeriodo(q, dm);
//   sintegra::LigaEmpresa(q, dm);     // binds :PCodEmpresa when the filter asked for it
//   sintegra::Executa(q);
//   while (q.next()) ... sintegra::Texto(q, "NUMNF") ...

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

class TDMSintegra;

namespace sintegra {

// A forward-only statement, prepared; a database error is raised as Erro
// with the server's text translated.
QSqlQuery Prepara(const QSqlDatabase& conexao, const QString& sql);
void Executa(QSqlQuery& q);
// The first row of an executed statement; its fields with null values when
// there is none.
QSqlRecord PrimeiroRegistro(QSqlQuery& q);
// Prepares, runs and reads the first row of a statement without parameters.
QSqlRecord LeRegistroUnico(const QSqlDatabase& conexao, const QString& sql);

// The current row, as firebird::registro reads it, through the columns
// kept for the statement (LimpaCacheCatalogo, at the start of each run,
// forgets them).
QSqlRecord Registro(const QSqlQuery& q);
// Values of the current row. Texts of CHAR columns come at their width.
QString Texto(const QSqlQuery& q, const QString& campo);
QString Texto(const QSqlRecord& r, const QString& campo);
// A value by name as QSqlQuery::value(name) gives it, without the driver
// reading the catalogue again for every value.
QVariant Valor(const QSqlQuery& q, const QString& campo);
double Numero(const QSqlQuery& q, const QString& campo);
QDate Data(const QSqlQuery& q, const QString& campo);

// " AND <prefixo>CODEMPRESA = :PCodEmpresa" when the table has a branch
// column, else empty (an older database keeps one branch per database).
QString FiltroEmpresa(TDMSintegra& dm, const QString& tabela, const QString& prefixo = QString(),
                      const QSqlDatabase& conexao = QSqlDatabase());
// Binds :PCodEmpresa to the run's branch when the statement has it.
void LigaEmpresa(QSqlQuery& q, const TDMSintegra& dm);
// Binds :PDataIni and :PDataFim to the run's period.
void LigaPeriodo(QSqlQuery& q, const TDMSintegra& dm);

// A document number given as text: its integer value. A text that is not an
// integer raises ErroConversao.
qint64 NumeroDocumento(const QString& texto);
// A "dd/mm/yyyy" text as a date; a text that is not a date raises
// ErroConversao.
QDate DataDoTexto(const QString& texto);

}  // namespace sintegra
