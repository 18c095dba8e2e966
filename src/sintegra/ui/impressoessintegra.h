#pragma once
// The two printouts that close a generation, after the file is written:
//
// - ImprimeDivergencias: the list of divergences the run found, one a line,
//   120 columns, under the title "DIVERGÊNCIAS NA GERAÇÃO DO ARQUIVO
//   SINTEGRA";
// - ImprimePrecoInventario: the prices used for the inventory register 74,
//   90 columns, with their total; at the same time each product's price is
//   stored in CompProd.PrecoInvetarioSintegra of the branch, for the SPED
//   Fiscal, in batches of 500 rows. Materials (codes with "M" in front) are
//   printed but never stored as a product's price. The prices are stored
//   whatever the print dialog's answer: "C" only leaves the printing out.
//
// Both show the print dialog with the option "SINTEGRA" and print through
// the text print engine with the report's print settings; progress goes to
// the generation window. The program registers them as the generation
// window's hooks (TFGeraSintegra::GanchosPadrao, in main).

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class IProgressoSintegra;
class TDMSintegra;

void ImprimeDivergencias(TDMSintegra& dm, const QStringList& divergencias, IProgressoSintegra& progresso);
void ImprimePrecoInventario(TDMSintegra& dm, IProgressoSintegra& progresso);

// Stores the price of a product of the branch; a failure is raised as
// "Problemas ao Atualizar o Preco Sintegra: " and the database's message.
void GravaPrecoInventario(QSqlDatabase& conexao, const QString& codEmpresa, const QString& codProd, double preco);
