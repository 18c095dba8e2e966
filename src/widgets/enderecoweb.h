#pragma once
// Opening addresses taken from the database or settings in the user's
// browser.

#include <QString>

#include <functional>

// Opens an http or https address in the desktop's browser ("xdg-open",
// package xdg-utils). Raises Erro, with a sentence the user can act on, when
// no address is set, when it is not an internet address, or when no browser
// could be started: xdg-open missing, or ending with a failure within a
// moment (while it waits the window keeps painting, with a busy cursor). An
// xdg-open still running then is left to go on; should it fail later,
// falhaTardia (when given) receives the same sentence.
void AbreEnderecoWeb(const QString& endereco, std::function<void(const QString&)> falhaTardia = {});

// How long xdg-open has to report a failure before the call returns (tests
// lengthen it; default 1 s).
void DefineEsperaNavegadorMs(int ms);
