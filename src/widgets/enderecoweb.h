#pragma once
// Opening addresses taken from the database or settings in the user's
// browser.

#include <QString>

// Opens an address with the desktop's default handler, but only an http or
// https address; anything else raises Erro.
void AbreEnderecoWeb(const QString& endereco);
