#pragma once
// Date boxes of the windows: completion with the standard warning, checks
// that put the focus back on the faulty box, and the period check of two
// boxes. A date box is a QLineEdit, normally with the input mask
// "99/99/9999; " so that an empty box reads "  /  /    " (the functions read
// the displayed text of a masked box).

#include "base/datas.h"

#include <QString>

class QLineEdit;
class QWidget;

// Completes a typed date to "dd/mm/yyyy" with today's month and year and the
// pivot AnoBaseGlobal. A three-digit year that cannot be completed shows the
// warning "Período inválido." and comes back unchanged. Non-digits in the
// year raise ErroConversao.
QString CompletaData(const QString& texto);

// Completes and checks the date of a box, writes it back as "dd/mm/yyyy";
// on failure warns (nome + " não pode ficar em branco." or nome +
// " inválida.  "), clears a faulty box, shows its tab page and focuses it.
// A disabled box passes.
bool ValidaData(QLineEdit* edit, const QString& nome, bool permiteVazio);

// Checks the period of two boxes when one of them is left: campo "Ini" for the
// start box, "Fim" for the end box. reservado does not change the behaviour.
bool ValidaPeriodo(QLineEdit* edInicio, QLineEdit* edFim, const QString& nomeInicio, const QString& nomeFim,
                   const QString& campo, const QString& reservado, int anoBase, bool verificaOrdem);

// The text of a date box: the displayed text of a masked box (blanks where
// nothing was typed), else its text.
QString TextoCaixaData(const QLineEdit* edit);
// Shows the tab page that holds the widget, when its parent is a tab page.
void MostraPaginaDe(QWidget* controle);

// Gives a box its input mask ("99/99/9999; " for a date, "99:99; " for a
// time) and the typing rule of the program's masked boxes: while the box
// holds only the empty mask, what is typed starts at its first position,
// however the box got the focus and wherever it was clicked; when the program
// gives the box the focus (after a message) a filled box has its text
// selected and an empty one the caret at its start. Every masked box of the
// windows is made this way, before the window installs its own key and focus
// filters on it (so that a check the window runs as the box is left sees the
// box first).
void PreparaCaixaMascarada(QLineEdit* caixa, const QString& mascara);
// The caret of a box that the program hands the focus to, as above; nothing
// for a widget that is not such a box. TMessageUtil::focaControle calls it.
void PosicionaEntradaCaixa(QWidget* controle);
