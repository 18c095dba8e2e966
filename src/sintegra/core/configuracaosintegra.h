#pragma once
// The settings of the SINTEGRA settings window, read and saved without a
// window: three flags of the single PARALIV row ("S"/"N") and the branch's
// flag of the Minas Gerais decree 47547 (PARADIVEMP "GERADECRETO47547",
// column CAMPOINTEGER, 1/0).
//
// The decree is applied, and shown ticked, by one rule (DecretoMGMarcado),
// which the data module's GeraDecretoMG uses too, so the window shows what
// the file will carry.

#include <QSqlDatabase>
#include <QString>

struct TConfiguracaoSintegra {
    bool FreteCIFnoSintegra = false;          // "Considerar notas fiscais com Frete CIF"
    bool VlrContabilNfImportadaEcf = false;   // "Considerar valor contábil ... importadas de ECF"
    bool EmiteMapaResumo = false;             // "Emite mapa resumo"
    bool GeraDecreto47547 = false;            // "Gerar registros do decreto 47547 MG"
};

// Whether the branch's PARADIVEMP row "GERADECRETO47547" sets the decree: the
// row exists and its CAMPOINTEGER, read as text, is not "0" (an empty value
// counts as set).
bool DecretoMGMarcado(const QSqlDatabase& conexao, const QString& codEmpresa);

// FILIAIS.Estado of the branch (trimmed; empty when it has no row).
QString EstadoFilial(const QSqlDatabase& conexao, const QString& codEmpresa);

// True when PARALIV has a row.
bool ExisteParaliv(const QSqlDatabase& conexao);

// The three PARALIV flags ("S" ticks; no row: all unticked) and the decree,
// which is ticked only for a branch in "MG".
TConfiguracaoSintegra LeConfiguracaoSintegra(const QSqlDatabase& conexao, const QString& codEmpresa);

// Saves the settings in one transaction (id 1) on the connection: PARALIV
// updated on every row (or one row inserted when it has none), then the
// branch's decree row set to 1 or 0 (no row is created when it has none).
// On failure both are rolled back and the error is raised.
void GravaConfiguracaoSintegra(QSqlDatabase conexao, const QString& codEmpresa, const TConfiguracaoSintegra& c);
