#include "widgets/enderecoweb.h"

#include "base/erro.h"

#include <QDesktopServices>
#include <QUrl>

void AbreEnderecoWeb(const QString& endereco) {
    const QUrl url(endereco.trimmed(), QUrl::StrictMode);
    const QString esquema = url.scheme().toLower();
    if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https")) || url.host().isEmpty())
        throw Erro(QStringLiteral("O endereço \"%1\" não é um endereço de internet válido.").arg(endereco));
    if (!QDesktopServices::openUrl(url))
        throw Erro(QStringLiteral("Não foi possível abrir o endereço \"%1\".").arg(endereco));
}
