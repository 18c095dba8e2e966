#pragma once
// Code 128, character subset B, and the code of a user's identification card.
//
// A symbol is the start character B (104), one value per character (its code
// minus 32, for the characters " " to "~"), the check value ((104 + the sum of
// each value times its position) mod 103) and the stop character (106). Each
// value is drawn as six alternating bar and space widths in modules (eleven
// modules), the stop as seven (thirteen), starting with a bar.

#include <QString>
#include <optional>
#include <vector>

// The values of the symbol (start, data, check, stop); none when a character
// is outside " " to "~".
std::optional<std::vector<int>> ValoresCode128B(const QString& texto);
int DigitoVerificadorCode128B(const std::vector<int>& dados);
// The widths of one value ("212222" for 0); empty outside 0 to 106.
QString PadraoCode128(int valor);
// The bar and space widths of the whole symbol, bar first; empty when the
// text cannot be encoded.
std::vector<int> ModulosCode128B(const QString& texto);

// The card code: the number with two digits, "$" and the login, in Base64.
QString CodigoCartaoIdentificacao(int numero, const QString& login);
// A number from 0 to 99 other than anterior.
int SorteiaNumeroCartao(int anterior);
