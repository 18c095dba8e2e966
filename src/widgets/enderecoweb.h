#pragma once
// Opening addresses taken from the database or settings in the user's
// browser.

#include <QString>

// Opens an http or https address in the desktop's browser ("xdg-open",
// package xdg-utils). Raises Erro, with a sentence the user can act on, when
// no address is set, when it is not an internet address, or when no browser
// could be started (xdg-open missing, or ending with a failure within a few
// seconds; while it waits the window keeps painting and shows a busy cursor).
void AbreEnderecoWeb(const QString& endereco);

// How long xdg-open may take to report a failure (tests shorten it).
void DefineEsperaNavegadorMs(int ms);
