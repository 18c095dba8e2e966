/*
 * Reads the connection parameters of one alias in two steps: the first function opens the alias
 * file anew on each call and returns the lines of the matching section, the second picks one value
 * out of such a list.
 */
#include "platform/aliasbde.h"

#include "platform/erroplataforma.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"

#include <QFile>

namespace platform {

QStringList parametrosAlias(const QString& alias) {
    const QString caminho = arquivoNaPastaPrograma(QString::fromLatin1(ArquivoAliases));
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroPlataforma(QStringLiteral("Não há configuração de aliases (%1) na pasta do programa.").arg(QString::fromLatin1(ArquivoAliases)));
    const QStringList linhas = deWin1252(f.readAll()).split(QLatin1Char('\n'));
    bool naSecao = false, achou = false;
    QStringList parametros;
    for (QString linha : linhas) {
        // A file with Windows line ends leaves a CR on each piece; it is cut from linha itself
        // because linha, not the trimmed t, is what gets returned.
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        const QString t = linha.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            naSecao = t.mid(1, t.size() - 2).trimmed().compare(alias, Qt::CaseInsensitive) == 0;
            achou = achou || naSecao;
            continue;
        }
        if (naSecao) parametros << linha;
    }
    // achou tells a missing section from one that is there but empty, so each case gets its own
    // message.
    if (!achou) throw ErroPlataforma(QStringLiteral("Alias %1 não encontrado.").arg(alias));
    if (parametros.isEmpty()) throw ErroPlataforma(QStringLiteral("O alias %1 não possui parâmetros.").arg(alias));
    return parametros;
}

QString parametroAlias(const QStringList& linhas, const QString& nome) {
    QString valor;
    // The last matching line wins, and the value is everything after the first '=', untrimmed:
    // "A=b=c" gives "b=c".
    for (const QString& l : linhas)
        if (l.section(QLatin1Char('='), 0, 0).trimmed().compare(nome, Qt::CaseInsensitive) == 0)
            valor = l.section(QLatin1Char('='), 1);
    return valor;
}

}  // namespace platform
