#pragma once
// What the main window hands to the shared services: its two database
// connections (its MDI area is in widgets/areamdi.h). The main window sets
// them when it is created; tests set them to their own database. Main thread
// only.
//
// CnVeltrax is the main connection (access table, offline tests, print
// settings, most queries of the SINTEGRA data module). CnVeltraxLocal is the
// second one (branch, products, invoices, fiscal-printer data); it is the same
// connection as CnVeltrax unless one of its own was set. The suite's older
// components named a separate database object "DbVeltrax"; here CnVeltrax
// serves for it.

#include <QSqlDatabase>
#include <QString>

class TMenuPrinConexoes {
public:
    // The connections; an invalid QSqlDatabase when none was set.
    static QSqlDatabase CnVeltrax();
    static QSqlDatabase CnVeltraxLocal();
    static QSqlDatabase DbVeltrax() { return CnVeltrax(); }

    // Takes the connection by its name (the QSqlDatabase registry keeps it).
    // An invalid QSqlDatabase clears the setting.
    static void setCnVeltrax(const QSqlDatabase& conexao);
    static void setCnVeltraxLocal(const QSqlDatabase& conexao);

    // Forgets both connections (tests).
    static void limpa();
};
