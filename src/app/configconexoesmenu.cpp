#include "app/configconexoesmenu.h"

#include "base/configuracao.h"
#include "base/criptografia.h"
#include "data/funcoesbd.h"
#include "platform/aliasbde.h"
#include "platform/inifile.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"

#include <QFile>

namespace {

QString primeiraLinha(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw ErroCaminhoDir(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(arquivo, f.errorString()));
    QString linha = platform::deWin1252(f.readLine());
    while (linha.endsWith(QLatin1Char('\n')) || linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
    return linha;
}

}  // namespace

ConexoesMenu ResolveConexoesMenu(const QString& pasta) {
    ConexoesMenu r;
    if (platform::existeArquivo(pasta, QStringLiteral("caminho.ini"))) {
        const platform::IniFile ini(platform::localizaArquivo(pasta, QStringLiteral("caminho.ini")));
        const QString estoque = ini.readString(QStringLiteral("DATABASEESTOQUE"), QStringLiteral("CAMINHO"));
        const QString pagar = ini.readString(QStringLiteral("DATABASEPAGAR"), QStringLiteral("CAMINHO"));
        // The flag of the first section governs both, compared as written.
        const bool cifrado = ini.readString(QStringLiteral("DATABASEESTOQUE"), QStringLiteral("CRIPTOGRAFADO"),
                                            QStringLiteral("NAO")) == QLatin1String("SIM");
        auto credencial = [&](const QString& secao, const QString& chave) {
            const QString v = ini.readString(secao, chave);
            return cifrado ? Decifra(v) : v;
        };
        r.principal = {estoque, credencial(QStringLiteral("DATABASEESTOQUE"), QStringLiteral("USUARIO")),
                       credencial(QStringLiteral("DATABASEESTOQUE"), QStringLiteral("SENHA"))};
        if (!pagar.isEmpty() && pagar != estoque) {
            r.localSeparada = true;
            r.local = {pagar, credencial(QStringLiteral("DATABASEPAGAR"), QStringLiteral("USUARIO")),
                       credencial(QStringLiteral("DATABASEPAGAR"), QStringLiteral("SENHA"))};
        }
        return r;
    }

    // The older settings: the alias, its path replaced by Caminho.Dir, and
    // the login of Veltrax.ini.
    r.principal.usuario = QStringLiteral("SYSDBA");
    r.principal.senha = configuracao::senhaPadraoBanco();
    if (platform::existeArquivo(pasta, QStringLiteral("Caminho.Dir")))
        r.principal.caminho = primeiraLinha(platform::localizaArquivo(pasta, QStringLiteral("Caminho.Dir")));
    else
        r.principal.caminho = platform::parametroAlias(platform::parametrosAlias(QStringLiteral("Veltrax")),
                                                       QStringLiteral("SERVER NAME"));
    LeLoginVeltraxIni(pasta, r.principal.usuario, r.principal.senha);
    return r;
}
