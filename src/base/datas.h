#pragma once
// Dates as the suite's windows and statements write them: completion of
// partly typed dates ('5', '05/03', '05/03/24'), conversion of "dd/mm/yyyy"
// texts, the time check, and the text forms of dates that statements and
// screens use. The checks of date boxes on windows are in
// widgets/caixasdata.h.
//
// Dates on screen are "dd/mm/yyyy". A two-digit year below the pivot
// (AnoBaseGlobal, or the anoBase argument) belongs to the 2000s, any other to
// the 1900s.
//
// "Day 0" (30/12/1899 00:00:00) is the zero date of the suite's tables; in the
// program it is an invalid QDateTime.

#include "base/erro.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// A text that does not convert to a number or a date.
class ErroConversao : public Erro {
public:
    using Erro::Erro;
};

// The empty text of a date box.
inline const QString kDataVazia = QStringLiteral("  /  /    ");

QDateTime DataZero();                        // 30/12/1899 00:00:00
bool EhDataZero(const QDateTime& data);      // invalid, or day 0
// "dd.mm.yyyy hh:nn:ss", the form in which the suite writes a date and time
// as text; day 0 for an invalid date. Statements bind dates as values; this
// text is for the callers that need the text itself.
QString FormataDataHoraSQL(const QDateTime& data);
// The date and time without the fraction of a second: what that text keeps,
// for the statements that bind it as a value. An invalid date stays invalid.
QDateTime SegundosInteiros(const QDateTime& data);

// Completes a typed date with the pivot given, after reading "_" as a blank;
// a three-digit year that cannot be completed raises Erro "Período
// inválido.\r" + text. (The form that warns instead is CompletaData, in
// widgets/caixasdata.h.)
QString CompletaDataAnoBase(const QString& texto, int anoBase);
// The completion itself with the date of "today" given: a three-digit year
// raises Erro when levantaErro, else the text comes back unchanged and
// *periodoInvalido (when given) is set. Non-digits in the year raise
// ErroConversao.
QString CompletaDataEm(const QString& texto, int anoBase, const QDate& hoje, bool levantaErro,
                       bool* periodoInvalido = nullptr);

// The text as a date "d/m/yyyy" (a year of one or two digits takes its
// century from AnoBaseGlobal). False when it does not convert.
bool ConverteData(const QString& texto, QDate* data);
bool DataValida(const QString& texto);

// '25/12/2024 10:30' -> '12/25/2024 10:30' (month first); empty stays empty.
QString DataSQL(const QString& texto);

// Checks a time "hh:mm". False without a message when the hour or the minutes
// have fewer than two characters; false with "Hora inválida" when the time
// does not convert.
bool ValidaHora(const QString& hora, QString& mensagem);
