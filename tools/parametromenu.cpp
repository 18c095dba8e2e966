// Prints the hand-over parameter the suite's menu program passes to start the
// module already logged in:  parametromenu USUARIO SENHA FILIAL DD/MM/AAAA
// (the cipher keys are the program's settings, as for the module itself).

#include "base/parametrosmenu.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const char* uso = "uso: parametromenu USUARIO SENHA FILIAL DD/MM/AAAA\n";
    if (a.value(1) == QLatin1String("--help")) {
        std::fputs(uso, stdout);
        return 0;
    }
    if (a.size() != 5) {
        std::fputs(uso, stderr);
        return 2;
    }
    std::printf("%s\n", qPrintable(TParametrosMenu::montaParametro({a[1], a[2], a[3], a[4]})));
    return 0;
}
