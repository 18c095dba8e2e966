#pragma once
// The services around a login that this library provides (servicoslogin.h):
// the cash posting period, the favourites menu, the user's menu order, the
// NF-e schemas and signing programs, the tax-benefit notice and the bank
// logo files. They run on the main window's connection
// (TMenuPrinConexoes::CnVeltrax) with the program-wide values of the login.
//
//   TServicosLogin servicos;
//   PreencheServicosTelaSenha(servicos);   // in main, before the login window
//
// The database identity and version records live in a layer of their own
// (services/registroslogin.h) and are plugged in by main.

#include "signon/ui/servicoslogin.h"

#include <QString>

class QMenuBar;

// Fills AtualizaPeriodoCaixa, MontaMeuMenu, OrdenaMenu, AtualizaNFe,
// AvisoCodigoBeneficio and ExtraiLogosBancos.
void PreencheServicosTelaSenha(TServicosLogin& servicos);

// The cash posting period of the logged branch (warnings in message boxes).
void PAtualizaPeriodoCaixaLogin();
// The item "M&eu Menu" first in the menu, with "Configuração" and the favourites.
void PMontaMeuMenu(QMenuBar* menu);
// The NF-e and NFC-e schemas and signing programs of the branch; a failure is
// shown and the login goes on.
void PAtualizaNFeLogin(const QString& codEmpresa);
// The tax-benefit notice, when the branch's state asks for it and it was not
// acknowledged yet.
void PAvisoCodigoBeneficio();
// The bank logos "097.bmp" and "001.bmp" in the folder "Logos" of the program
// folder (of the user's data folder when it cannot be written:
// platform::pastaGravacao), from the resources RCDATA/CREDISISBMP and RCDATA/BBBMP under
// raizRecursos; existing files are kept. A build without the logos writes
// nothing. Failures go to the file log only.
void PExtraiLogosBancos(const QString& raizRecursos = QStringLiteral(":/"));
