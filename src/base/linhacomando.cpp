#include "base/linhacomando.h"

#include "base/globais.h"
#include "platform/traducaoqt.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// Qt's translation, once per process (the program may read its line twice:
// for --help before its window exists, then not at all).
void traduzUmaVez() {
    static bool feito = false;
    if (feito || !QCoreApplication::instance()) return;
    feito = true;
    InstalaTraducaoQt(*QCoreApplication::instance());
}

}  // namespace

void EscreveLinha(FILE* saida, const QString& texto) {
    const QByteArray bytes = texto.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), saida);
    if (!texto.endsWith(QLatin1Char('\n'))) std::fputc('\n', saida);
    std::fflush(saida);
}

LinhaComando::LinhaComando(const QString& descricao, int situacaoErro)
    : m_ajuda({QStringLiteral("h"), QStringLiteral("help")},
              QStringLiteral("Mostra esta ajuda e termina.")),
      m_versao({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Mostra a versão e termina.")),
      m_situacaoErro(situacaoErro) {
    traduzUmaVez();
    m_parser.setApplicationDescription(descricao);
    m_parser.addOption(m_ajuda);
    m_parser.addOption(m_versao);
}

std::optional<int> LinhaComando::le() { return le(QCoreApplication::arguments()); }

std::optional<int> LinhaComando::le(const QStringList& argumentos) {
    m_programa = QFileInfo(argumentos.value(0)).fileName();
    const bool lido = m_parser.parse(argumentos);
    // --help and --version answer whatever else the line holds.
    if (m_parser.isSet(m_ajuda)) {
        EscreveLinha(stdout, ajuda());
        return 0;
    }
    if (m_parser.isSet(m_versao)) {
        EscreveLinha(stdout, m_programa + QLatin1Char(' ') + QString::fromLatin1(VersaoPrograma));
        return 0;
    }
    if (!lido) return recusa(m_parser.errorText());
    return std::nullopt;
}

QString LinhaComando::ajuda() const {
    QString texto = m_parser.helpText();
    // Qt names the program by the path it was started with.
    const QString caminho = QCoreApplication::instance() ? QCoreApplication::arguments().value(0) : QString();
    const qsizetype fimLinha = texto.indexOf(QLatin1Char('\n'));
    const qsizetype onde = caminho.isEmpty() ? -1 : texto.indexOf(caminho);
    if (onde >= 0 && (fimLinha < 0 || onde < fimLinha)) texto.replace(onde, caminho.size(), m_programa);
    return texto;
}

int LinhaComando::recusa(const QString& motivo) const {
    const QString uso = ajuda().section(QLatin1Char('\n'), 0, 0);
    EscreveLinha(stderr, QStringLiteral("%1: %2\n%3").arg(m_programa, motivo, uso));
    return m_situacaoErro;
}
