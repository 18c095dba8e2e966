#pragma once
// Copies the items of a folder, or of a zip archive taken as a folder, into
// another folder: the stand-in for the Windows shell's folder copy.

#include <QString>

namespace platform {

// Copies every item (files and sub-folders with their contents, hidden ones
// included) of origem into the existing folder destino, replacing files of the
// same name. filtro, when not empty, keeps only the items whose name matches
// one of its wildcard patterns separated by ';' ("*.xml"). A zip archive as
// origem is unpacked. An item whose real path would leave destino ("../", an
// absolute name, or a symbolic link already in destino that leads elsewhere)
// is refused; an archive with such an entry writes nothing.
// Throws ErroPlataforma with a Portuguese message on failure.
void copiaItensPasta(const QString& origem, const QString& destino, const QString& filtro);

}  // namespace platform
