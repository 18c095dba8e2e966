#pragma once
// The inventory's prices kept for the SPED Fiscal: each product's price of
// register 74 goes to CompProd.PrecoInvetarioSintegra of the branch, in
// transactions of 500 rows. Materials (codes with "M" in front) are never
// stored as a product's price.

#include "sintegra/core/registros.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Stores the price of a product of the branch; a failure is raised as
// "Problemas ao Atualizar o Preco Sintegra: " and the database's message.
void GravaPrecoInventario(QSqlDatabase& conexao, const QString& codEmpresa, const QString& codProd, double preco);

// Stores every row's price in the table's order (the last row of a product
// wins), committing every 500 rows and at the end. aCadaLinha (may be empty)
// is called before each row is stored. On a failure the open batch is rolled
// back (the batches before it stay) and the error is raised again.
void GravaPrecosInventario(QSqlDatabase& conexao, const QString& codEmpresa, const TTabela74& tabela,
                           const std::function<void(const TRegistro74&)>& aCadaLinha = {});
