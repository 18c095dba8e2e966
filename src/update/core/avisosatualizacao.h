#pragma once
// How self-update talks to the user: the windows implement this with message
// boxes (app/atualizador), tests with a recorder. The texts carry "\r" line breaks
// as the suite's messages do.

#include <QString>

class IAvisosAtualizacao {
public:
    virtual ~IAvisosAtualizacao() = default;
    // Error box with a caption of its own.
    virtual void erro(const QString& titulo, const QString& texto) = 0;
    // Warning with an OK button.
    virtual void alerta(const QString& texto) = 0;
    // Information with an OK button.
    virtual void informacao(const QString& texto) = 0;
    // Yes/No question; true on Yes.
    virtual bool pergunta(const QString& texto) = 0;
};
