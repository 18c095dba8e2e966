#pragma once
// --help and --version of the program, answered on the terminal before the
// program needs a display: nothing else is read, opened or shown. Any other
// command line (none, or the suite menu's hand-over "ControleVeltrax…")
// goes on to the program as before.

#include <optional>

// When the command line asks for the help (-h, --help) or the version
// (-v, --version), before a "--", prints it and gives the exit status (0);
// otherwise gives nothing and touches nothing.
std::optional<int> RespondeAjudaOuVersao(int argc, char** argv);
