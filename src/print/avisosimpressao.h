#pragma once
// How the print engine speaks to the user: a warning or an information box.
// The program's windows install a handler that shows message boxes; until one
// is installed (tools, tests without a handler) the messages go to the file
// log, so nothing blocks and nothing is lost.

#include <QString>

class IAvisosImpressao {
public:
    virtual ~IAvisosImpressao() = default;
    // A warning with an OK button.
    virtual void Alerta(const QString& mensagem) = 0;
    // An information box; titulo: a caption of its own (empty: the standard one).
    virtual void Informacao(const QString& mensagem, const QString& titulo = QString()) = 0;
};

// Installs a handler (nullptr: back to the file log); returns the previous one.
IAvisosImpressao* DefineAvisosImpressao(IAvisosImpressao* avisos);
// The handler in use (never null).
IAvisosImpressao& AvisosImpressao();
