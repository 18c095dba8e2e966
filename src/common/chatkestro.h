#pragma once
// The address of the maker's online support chat for the logged user, and
// opening addresses taken from the database or settings.

#include <QString>

class TChatKestroBO {
public:
    static TChatKestroBO& getInstancia();
    static TChatKestroBO& get() { return getInstancia(); }
    // From the invoicing parameters and the session; raises what they raise.
    QString getLink() const;

    // Fills "$nome" and "$codcliente" of an address (exposed for tests).
    static QString montaLink(const QString& modelo, const QString& nome, const QString& codigoCliente);

private:
    TChatKestroBO() = default;
};

// Opens an address with the desktop's default handler, but only an http or
// https address; anything else raises Erro.
void AbreEnderecoWeb(const QString& endereco);
