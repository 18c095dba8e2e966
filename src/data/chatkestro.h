#pragma once
// The address of the maker's online support chat for the logged user (opened
// by AbreEnderecoWeb, widgets/enderecoweb.h).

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
