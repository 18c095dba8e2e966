#pragma once
// Every window reports its opening, by its caption, to the usage service
// from its show handler, before anything else:
//
//   void showEvent(QShowEvent* e) override { RegistraRotina(windowTitle()); ... }
//
// The usage reports live in a layer above the windows (src/services); the
// program installs them here at start-up (DefineRegistroRotina in main), so
// every window reaches them without depending on that layer. Without an
// installed reporter (tests, tools) nothing happens. Never raises.
//
// Main thread.

#include <QString>
#include <functional>

void RegistraRotina(const QString& rotina) noexcept;
void DefineRegistroRotina(std::function<void(const QString&)> registrador);
