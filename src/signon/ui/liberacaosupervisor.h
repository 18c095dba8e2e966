#pragma once
// A supervisor's release of something the logged user may not do alone
// (e.g. acknowledging a notice for good). The supervisor-authorisation window
// installs how the release is asked for (DefineLiberacaoSupervisor); until a
// way is installed no release is ever given.
//
// Main thread.

#include <QString>
#include <functional>

class QWidget;

struct TLiberacaoSupervisor {
    bool Liberado = false;
    QString Usuario;  // the authorising login, when released
};

using TPedidoLiberacaoSupervisor = std::function<TLiberacaoSupervisor(QWidget* pai)>;

// Installs the way a release is asked for (none: releases are refused).
void DefineLiberacaoSupervisor(TPedidoLiberacaoSupervisor pedido);
// Asks for a release, modally over pai; refused when no way is installed.
TLiberacaoSupervisor PedeLiberacaoSupervisor(QWidget* pai);
