#pragma once
// P("..."): a text of the program's own, written in UTF-8 in the source (the
// captions and messages in Portuguese), as a QString.

#include <QString>

inline QString P(const char* s) { return QString::fromUtf8(s); }
