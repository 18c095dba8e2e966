#include "base/globais.h"
#include "app/menuprin.h"
#include "app/traducaoqt.h"
#include "signon/ui/logintelasenha.h"
#include "sintegra/ui/fgerasintegra.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstalaTraducaoQt(app);  // Qt's dialogs in Portuguese; without the file, in English
    TextoVersao.set(QString::fromLatin1(VersaoPrograma));
    app.setApplicationName(QStringLiteral("Pelvantori"));

    TMenuPrin janela(std::make_unique<TLoginTelaSenha>(), app.arguments());
    if (!janela.criadaComSucesso()) return 1;  // the window has said why
    janela.defineFabrica(QStringLiteral("Sintegra"), [] { return new TFGeraSintegra(); });
    janela.showMaximized();
    return app.exec();
}
