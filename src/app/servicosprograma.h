#pragma once
// The services the program's login runs around its core (servicoslogin.h),
// wired from the libraries that own them: the usage report of the login
// window, the cash period, the favourites and the menu order, the NF-e
// resources, the tax-benefit notice and the bank logos (signon/ui), the
// monthly fiscal alert (sintegra/ui), and the
// database identity and version records with their reports (services).

#include "signon/ui/servicoslogin.h"

TServicosLogin ServicosLoginPrograma();
