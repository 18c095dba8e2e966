#pragma once
// The two printouts that close a generation, after the file is written:
//
// - ImprimeDivergencias: the list of divergences the run found, one a line,
//   120 columns, under the title "DIVERGÊNCIAS NA GERAÇÃO DO ARQUIVO
//   SINTEGRA";
// - ImprimePrecoInventario: the prices used for the inventory register 74,
//   90 columns, with their total; at the same time each product's price is
//   stored for the SPED Fiscal (GravaPrecosInventario, sintegra/core). The
//   prices are stored whatever the print dialog's answer: "C" only leaves the
//   printing out.
//
// Both show the print dialog with the option "SINTEGRA" and print through
// the text print engine with the report's print settings; progress goes to
// the generation window. The program registers them as the generation
// window's hooks (TFGeraSintegra::GanchosPadrao, in main).

#include "sintegra/core/precoinventario.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class IProgressoSintegra;
class TDMSintegra;

void ImprimeDivergencias(TDMSintegra& dm, const QStringList& divergencias, IProgressoSintegra& progresso);
void ImprimePrecoInventario(TDMSintegra& dm, IProgressoSintegra& progresso);
