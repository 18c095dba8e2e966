#include "signon/core/usuariosbiometricos.h"

#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"

namespace {

TDigitais digitaisDaLinha(const TQueryBdeDbExpress& q) {
    TDigitais d;
    d.Digital1 = q.FieldByName(QStringLiteral("DIGITAL1")).toString();
    d.Digital2 = q.FieldByName(QStringLiteral("DIGITAL2")).toString();
    d.Digital3 = q.FieldByName(QStringLiteral("DIGITAL3")).toString();
    return d;
}

const QString kTresDigitais =
    QStringLiteral("Where Digital1 <> '' And Digital2 <> '' And Digital3 <> '' ");

}  // namespace

std::optional<QString> ModeloLeitorDigital(const QSqlDatabase& conexao) {
    try {
        if (!ExisteCampo(conexao, QStringLiteral("PARACAD"), QStringLiteral("MODELOLEITORDIGITAL"))) return std::nullopt;
        TQueryBdeDbExpress q(conexao);
        q.SQL() << QStringLiteral("Select ModeloLeitorDigital From ParaCad");
        q.Open();
        const QString modelo = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("MODELOLEITORDIGITAL")).toString();
        q.Close();
        return modelo.trimmed();
    } catch (...) {
        return std::nullopt;
    }
}

std::unique_ptr<TColecaoUsuarioBiometrico> CarregaUsuariosBiometricos(const QSqlDatabase& conexao,
                                                                      const TFiltroUsuariosBiometricos& filtro) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("Select Usuario, Digital1, Digital2, Digital3 From CadUsua") << kTresDigitais;
    if (filtro.SomenteGerentes) q.SQL() << QStringLiteral("And Upper(Gerente) = 'S'");
    if (filtro.ExcetoUsuario) q.SQL() << QStringLiteral("And Usuario <> :Usuario");
    q.SQL() << QStringLiteral("Order By Usuario");
    if (filtro.ExcetoUsuario) q.ParamByName(QStringLiteral("Usuario")) = *filtro.ExcetoUsuario;
    q.Open();
    auto colecao = std::make_unique<TColecaoUsuarioBiometrico>();
    for (; !q.Eof(); q.Next()) {
        auto pessoa = std::make_unique<TUsuarioBiometrico>();
        pessoa->Nome = q.FieldByName(QStringLiteral("USUARIO")).toString();
        pessoa->SetDigitais(digitaisDaLinha(q));
        colecao->Adiciona(std::move(pessoa));
    }
    q.Close();
    return colecao;
}

std::unique_ptr<TColecaoUsuarioBiometrico> CarregaClientesBiometricos(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("Select CodCliente, Nome, Digital1, Digital2, Digital3 From Cliente") << kTresDigitais
            << QStringLiteral("Order By CodCliente");
    q.Open();
    auto colecao = std::make_unique<TColecaoUsuarioBiometrico>();
    for (; !q.Eof(); q.Next()) {
        auto pessoa = std::make_unique<TUsuarioBiometrico>();
        pessoa->Nome = q.FieldByName(QStringLiteral("NOME")).toString();
        pessoa->Codigo = q.FieldByName(QStringLiteral("CODCLIENTE")).toString();
        pessoa->SetDigitais(digitaisDaLinha(q));
        colecao->Adiciona(std::move(pessoa));
    }
    q.Close();
    return colecao;
}
