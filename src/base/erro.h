#pragma once
// The program's exception: a Portuguese message for the user. what() gives
// the same text in UTF-8 for logs and test output.

#include "platform/erroplataforma.h"

#include <QString>
#include <stdexcept>

class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& mensagem)
        : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// Message of any exception as text for the user.
inline QString mensagemDe(const std::exception& e) {
    if (auto* erro = dynamic_cast<const Erro*>(&e)) return erro->mensagem();
    if (auto* erro = dynamic_cast<const platform::ErroPlataforma*>(&e)) return erro->mensagem();
    return QString::fromUtf8(e.what());
}
