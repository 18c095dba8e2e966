#pragma once
// Dates typed into the date boxes of the windows: completion of partly typed
// dates ('5', '05/03', '05/03/24'), checks with the standard warning and the
// focus put back on the faulty box, the period check of two boxes, the time
// check, and the text forms of dates that statements and screens use.
//
// Dates on screen are "dd/mm/yyyy". A date box is a QLineEdit, normally with
// the input mask "99/99/9999; " so that an empty box reads "  /  /    " (the
// functions read the displayed text of a masked box). A two-digit year below
// the pivot (AnoBaseGlobal, or the anoBase argument) belongs to the 2000s,
// any other to the 1900s.
//
// "Day 0" (30/12/1899 00:00:00) is the zero date of the suite's tables; in the
// program it is an invalid QDateTime.

#include "common/erro.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class QLineEdit;
class QWidget;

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

// Completes a typed date to "dd/mm/yyyy" with today's month and year and the
// pivot AnoBaseGlobal. A three-digit year that cannot be completed shows the
// warning "Período inválido." and comes back unchanged. Non-digits in the
// year raise ErroConversao.
QString CompletaData(const QString& texto);
// The same with the pivot given, after reading "_" as a blank; raises Erro
// "Período inválido.\r" + text instead of warning.
QString CompletaDataAnoBase(const QString& texto, int anoBase);
// The completion itself with the date of "today" given (both forms above use
// the computer's date).
QString CompletaDataEm(const QString& texto, int anoBase, const QDate& hoje, bool levantaErro);

// The text as a date "d/m/yyyy" (a year of one or two digits takes its
// century from AnoBaseGlobal). False when it does not convert.
bool ConverteData(const QString& texto, QDate* data);
bool DataValida(const QString& texto);

// '25/12/2024 10:30' -> '12/25/2024 10:30' (month first); empty stays empty.
QString DataSQL(const QString& texto);

// Completes and checks the date of a box, writes it back as "dd/mm/yyyy";
// on failure warns (nome + " não pode ficar em branco." or nome +
// " inválida.  "), clears a faulty box, shows its tab page and focuses it.
// A disabled box passes.
bool ValidaData(QLineEdit* edit, const QString& nome, bool permiteVazio);

// Checks the period of two boxes when one of them is left: campo "Ini" for the
// start box, "Fim" for the end box. reservado does not change the behaviour.
bool ValidaPeriodo(QLineEdit* edInicio, QLineEdit* edFim, const QString& nomeInicio, const QString& nomeFim,
                   const QString& campo, const QString& reservado, int anoBase, bool verificaOrdem);

// Checks a time "hh:mm". False without a message when the hour or the minutes
// have fewer than two characters; false with "Hora inválida" when the time
// does not convert.
bool ValidaHora(const QString& hora, QString& mensagem);

// The text of a date box: the displayed text of a masked box (blanks where
// nothing was typed), else its text.
QString TextoCaixaData(const QLineEdit* edit);
// Shows the tab page that holds the widget, when its parent is a tab page.
void MostraPaginaDe(QWidget* controle);
