#pragma once
// The exception of the platform layer: a Portuguese message for the user.
// what() gives the same text in UTF-8. The program's own exception (Erro, in
// base/) reads it the same way through mensagemDe.

#include <QString>
#include <stdexcept>

namespace platform {

class ErroPlataforma : public std::runtime_error {
public:
    explicit ErroPlataforma(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

}  // namespace platform
