/*
 * Maps a series starting with 9 through arithmetic on its second character; later characters are
 * ignored.
 */
#include "sintegra/core/converteserie.h"

QString TClassGerarXmlNfe::ConverteSerie(const QString& serie) {
    if (serie.size() <= 1 || serie.at(0) != QLatin1Char('9')) return QString();
    const int codigo = serie.at(1).unicode() - QLatin1Char('0').unicode();
    return QStringLiteral("9") + QStringLiteral("%1").arg(codigo, 2, 10, QLatin1Char('0'));
}
