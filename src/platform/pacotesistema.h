#pragma once
// The system's package manager (Debian's dpkg): which installed package owns
// a file. The start-up self-update leaves such a file alone: it is replaced
// by installing a new version of its package.

#include <QString>

namespace platform {

// The name of the installed package that owns the file (e.g. "pelvantori"),
// or empty when no package owns it, when the system has no dpkg, or when
// dpkg does not answer within a few seconds. Asking takes a moment (dpkg
// reads its list of every package's files).
QString pacoteDoArquivo(const QString& arquivo);

}  // namespace platform
