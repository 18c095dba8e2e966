#include "base/configuracao.h"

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

int valorInteiro(const char* nome, int padrao) {
    bool ok = false;
    const int v = valor(nome, QString::number(padrao)).trimmed().toInt(&ok);
    return ok ? v : padrao;
}

QString senhaPadraoBanco() { return valor(SenhaPadraoBanco, QStringLiteral("plumtrove")); }

}  // namespace configuracao
