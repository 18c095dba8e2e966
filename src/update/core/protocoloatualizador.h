#pragma once
// The update server's messages. Each is a tag in square brackets, ":", a
// number, "|" and anything after ("[PROGRESSO]:40|..."), sent without a
// terminator. TCP may split one message over several reads or join several
// in one, so the reader frames them from the stream: a message runs from one
// tag ("[" + capital letters, digits or "_" + "]") to the next. It is complete
// once the "|" after its number has arrived (what follows the "|" is not used
// and is dropped) or the next tag has begun; a message without "|" waits for
// the next tag or for esvazia() (the client calls it when the line goes quiet
// or closes).

#include <QString>
#include <QStringList>

struct TMensagemAtualizador {
    QString tag;     // "[STATUS]"; from the first "[" to the first "]"
    int numero = 0;  // the text between the first ":" and the next "|"; 0 when nothing follows ":"
    bool valida = false;  // false: the number is not a whole number, the message is ignored
};

// Reads one message as the client understands it.
TMensagemAtualizador InterpretaMensagemAtualizador(const QString& mensagem);

class TLeitorMensagensAtualizador {
public:
    // Adds received text; returns the messages it completed, in order.
    QStringList adiciona(const QString& texto);
    // Hands out the message still waiting for its end (none: empty list).
    QStringList esvazia();
    bool temPendente() const { return !m_buffer.isEmpty(); }

private:
    QString m_buffer;  // from a tag on (text before the first tag is dropped)
};

// The client's commands.
namespace comandoatualizador {
inline const QString Status = QStringLiteral("[STATUS]");
inline const QString ConfigCli = QStringLiteral("[CONFIGCLI]CODEMP:|RAZEMP:|NOMEMP:|CGCEMP:");
inline const QString Atualizar = QStringLiteral("[ATUALIZAR]");
inline const QString Buscar = QStringLiteral("[BUSCAR]");
}  // namespace comandoatualizador
