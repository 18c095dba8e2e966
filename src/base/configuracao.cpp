#include "base/configuracao.h"

#include "base/erro.h"
#include "platform/inifile.h"
#include "platform/pastaprograma.h"

#include <QFileInfo>

namespace configuracao {

QString valor(const char* nome, const QString& padrao) {
    const QByteArray variavel = QByteArray("PELVANTORI_") + QByteArray(nome).toUpper();
    if (qEnvironmentVariableIsSet(variavel.constData())) return qEnvironmentVariable(variavel.constData());
    const QString arquivo = platform::arquivoNaPastaPrograma(QStringLiteral("Pelvantori.ini"));
    if (QFileInfo(arquivo).isFile()) {
        platform::IniFile ini(arquivo);
        const QString chave = QString::fromLatin1(nome);
        if (ini.valueExists(QStringLiteral("Configuracao"), chave))
            return ini.readString(QStringLiteral("Configuracao"), chave);
    }
    return padrao;
}

int valorInteiro(const char* nome, int padrao, int minimo, int maximo) {
    bool ok = false;
    const int v = valor(nome, QString::number(padrao)).trimmed().toInt(&ok);
    if (!ok || v < minimo || v > maximo) {
        const bool semLimites = minimo == std::numeric_limits<int>::min() && maximo == std::numeric_limits<int>::max();
        throw Erro(QStringLiteral("A configuração %1 é inválida: deve ser um número inteiro%2.")
                       .arg(QLatin1String(nome),
                            semLimites ? QString() : QStringLiteral(" entre %1 e %2").arg(minimo).arg(maximo)));
    }
    return v;
}

QString senhaPadraoBanco() { return valor(SenhaPadraoBanco, QStringLiteral("plumtrove")); }

}  // namespace configuracao
