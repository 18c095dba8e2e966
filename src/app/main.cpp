#include "base/globais.h"
#include "app/menuprin.h"
#include "signon/loginprovisorio.h"
#include "sintegra/ui/fgerasintegra.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TextoVersao.set(QString::fromLatin1(VersaoPrograma));
    app.setApplicationName(QStringLiteral("Pelvantori"));

    TMenuPrin janela(std::make_unique<TLoginProvisorio>(), app.arguments());
    if (!janela.criadaComSucesso()) return 1;  // the window has said why
    janela.defineFabrica(QStringLiteral("Sintegra"), [] { return new TFGeraSintegra(); });
    janela.showMaximized();
    return app.exec();
}
