#pragma once
// How long a file's name and path may be where it is to be written: the
// system's limits in bytes of the name as it goes to the file system.

#include <QString>

namespace platform {

// The longest file name (bytes) the file system of the folder takes.
int maximoBytesNome(const QString& pasta);
// The longest path (bytes) the system takes for a file in that folder.
int maximoBytesCaminho(const QString& pasta);
// A name or path in the bytes the file system gets.
qsizetype bytesNoSistema(const QString& texto);

}  // namespace platform
