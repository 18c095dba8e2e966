/*
 * Copies the usage service's two parameters, trimmed, into the program's globals.
 */
#include "data/dataanalytics.h"

#include "base/globais.h"
#include "data/parametrosbo.h"

void CarregaConfiguracaoDataAnalytics() {
    const auto parametros = TParametrosBO::getInstancia();
    const QString url = parametros->getParaDiv(QStringLiteral("KESTROHUBAPIDATAANALYTICS_URL"))->CampoString;
    const QString token = parametros->getParaDiv(QStringLiteral("KESTROHUBAPIDATAANALYTICS_TOKEN"))->CampoString;
    // Both reads come before either assignment, so a failed second read cannot leave a mixed pair.
    UrlDataAnalytics.set(url.trimmed());
    TokenDataAnalytics.set(token.trimmed());
}
