#pragma once
// Qt's own texts (the buttons of the message boxes, the file dialogs, the
// use that the program and its tools print for --help) in Portuguese: the
// "qtbase_pt_BR" translation that the system's Qt ships.

#include <QLibraryInfo>
#include <QString>

class QCoreApplication;
class QTranslator;

// Loads qtbase_pt_BR.qm from the folder (by default Qt's translations folder)
// and installs it on the application, which owns it. Without the file, or
// when it cannot be read, nothing is installed and nullptr is returned: the
// program goes on with Qt's English texts.
QTranslator* InstalaTraducaoQt(QCoreApplication& app,
                               const QString& pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
