#include "update/core/protocoloatualizador.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& padraoTag() {
    static const QRegularExpression re(QStringLiteral("\\[[A-Z][A-Z0-9_]*\\]"));
    return re;
}

// The position of the "|" that ends the message's number; -1 while it has
// not arrived.
qsizetype fimDoNumero(const QString& mensagem) {
    const qsizetype doisPontos = mensagem.indexOf(QLatin1Char(':'));
    return doisPontos < 0 ? -1 : mensagem.indexOf(QLatin1Char('|'), doisPontos);
}

}  // namespace

TMensagemAtualizador InterpretaMensagemAtualizador(const QString& mensagem) {
    TMensagemAtualizador m;
    const qsizetype abre = mensagem.indexOf(QLatin1Char('['));
    const qsizetype fecha = mensagem.indexOf(QLatin1Char(']'));
    if (abre < 0 || fecha < abre) return m;
    m.tag = mensagem.mid(abre, fecha - abre + 1);
    const qsizetype doisPontos = mensagem.indexOf(QLatin1Char(':'));
    if (doisPontos < 0 || doisPontos + 1 >= mensagem.size()) {
        m.valida = true;
        return m;
    }
    const qsizetype barra = mensagem.indexOf(QLatin1Char('|'), doisPontos);
    const QString numero = mensagem.mid(doisPontos + 1, barra < 0 ? -1 : barra - doisPontos - 1).trimmed();
    m.numero = numero.toInt(&m.valida);
    return m;
}

QStringList TLeitorMensagensAtualizador::adiciona(const QString& texto) {
    QStringList prontas;
    m_buffer += texto;
    for (;;) {
        auto tags = padraoTag().globalMatch(m_buffer);
        if (!tags.hasNext()) {
            // No tag yet: keep only what may be the beginning of one.
            const qsizetype abre = m_buffer.lastIndexOf(QLatin1Char('['));
            m_buffer = abre < 0 ? QString() : m_buffer.mid(abre);
            return prontas;
        }
        const qsizetype inicio = tags.next().capturedStart();
        m_buffer.remove(0, inicio);
        // The next tag after this one's brackets ends this message.
        const qsizetype fimTag = m_buffer.indexOf(QLatin1Char(']')) + 1;
        const auto proxima = padraoTag().match(m_buffer, fimTag);
        if (proxima.hasMatch()) {
            prontas << m_buffer.left(proxima.capturedStart());
            m_buffer.remove(0, proxima.capturedStart());
            continue;
        }
        const qsizetype barra = fimDoNumero(m_buffer);
        if (barra < 0) return prontas;
        // What follows "|" is not used: it is dropped up to the next tag.
        prontas << m_buffer.left(barra + 1);
        m_buffer.remove(0, barra + 1);
    }
}

QStringList TLeitorMensagensAtualizador::esvazia() {
    QStringList r;
    if (!m_buffer.isEmpty() && padraoTag().match(m_buffer).capturedStart() == 0) r << m_buffer;
    m_buffer.clear();
    return r;
}
