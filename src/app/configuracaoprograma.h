#pragma once
// The program's settings that can be invalid (base/configuracao.h: the cipher
// keys and numbers, the web services' times, the update client's port and
// times), read once at start, before any window: an invalid one stops the
// program with its message instead of failing later inside a window.

#include <QString>

// Empty when every setting is good; else the message naming the first
// invalid one (never its value).
QString VerificaConfiguracoes();
