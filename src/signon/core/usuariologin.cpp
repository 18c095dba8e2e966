#include "signon/core/usuariologin.h"

#include "base/criptografia.h"
#include "base/erro.h"
#include "data/querybdedbexpress.h"

#include <limits>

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

quint32 TempoOciosoMs(int minutos) {
    if (minutos <= 0) return 0;
    const quint64 ms = static_cast<quint64>(minutos) * 60000u;
    return static_cast<quint32>(qMin<quint64>(ms, std::numeric_limits<quint32>::max()));
}
