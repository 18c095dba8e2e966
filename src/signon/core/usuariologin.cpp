#include "signon/core/usuariologin.h"

#include "base/criptografia.h"
#include "base/erro.h"
#include "data/querybdedbexpress.h"

std::optional<TUsuarioLogin> LeUsuarioLogin(const QSqlDatabase& conexao, const QString& login) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("Select * from CadUsua") << QStringLiteral("Where Usuario = :PUsuario");
    q.ParamByName(QStringLiteral("PUsuario")) = login;
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    auto texto = [&](const char* campo) { return q.FieldByName(QString::fromLatin1(campo)).toString(); };
    TUsuarioLogin u;
    u.Usuario = texto("USUARIO");
    u.Senha = texto("SENHA");
    u.CodEmpresa = texto("CODEMPRESA").trimmed();
    u.Alfa = texto("ALFA").trimmed();
    if (q.temCampo(QStringLiteral("ATIVO"))) u.Ativo = texto("ATIVO");
    if (q.temCampo(QStringLiteral("PODEMEXERDATA"))) u.PodeMexerData = texto("PODEMEXERDATA");
    if (q.temCampo(QStringLiteral("TEMPOOCIOSO"))) u.TempoOcioso = q.FieldByName(QStringLiteral("TEMPOOCIOSO")).toInt();
    q.Close();
    return u;
}

bool SenhaConfere(const QString& guardada, const QString& digitada, bool aparaDigitada) {
    QString decodificada;
    try {
        decodificada = DecodificaSenha(guardada, 8).trimmed();
    } catch (const std::exception&) {
        return false;  // its message would name the stored code
    }
    return decodificada == (aparaDigitada ? digitada.trimmed() : digitada);
}

bool LoginMestre(const QString& login) {
    return login == QLatin1String("ADMIN") || login == QLatin1String("MESTRE");
}
