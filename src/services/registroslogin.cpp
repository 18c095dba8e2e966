#include "services/registroslogin.h"

#include "base/configuracao.h"
#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"
#include "platform/win1252.h"
#include "services/transmiteversao.h"
#include "services/versaosistema.h"

#include <QCryptographicHash>

namespace {

const QString kOrigem = QStringLiteral("TRegistrosLogin");

QString cgcDaFilial(const QSqlDatabase& conexao, const QString& codEmpresa) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT CGC FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
    q.Open();
    const QString r = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CGC")).toString();
    q.Close();
    return r;
}

}  // namespace

QString GeraIdBanco(const QString& cgc, const QString& codCliente, const QDateTime& momento) {
    const QByteArray texto =
        platform::paraWin1252(cgc + codCliente + momento.toString(QStringLiteral("ddMMyyyyHHmm")));
    return QString::fromLatin1(QCryptographicHash::hash(texto, QCryptographicHash::Md5).toHex().toUpper());
}

std::optional<TIdBancoDados> BuscaIdBancoDados(const QSqlDatabase& conexao, const QString& codCliente) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT DATA, IDBANCO, CODCLIENTE FROM ID_BANCODADOS WHERE CODCLIENTE = :CODCLIENTE");
    q.ParamByName(QStringLiteral("CODCLIENTE")) = codCliente;
    q.Open();
    std::optional<TIdBancoDados> r;
    if (!q.IsEmpty())
        r = TIdBancoDados{q.FieldByName(QStringLiteral("DATA")).toDate(), q.FieldByName(QStringLiteral("IDBANCO")).toString(),
                          q.FieldByName(QStringLiteral("CODCLIENTE")).toString()};
    q.Close();
    return r;
}

bool FSemIdBancoDados(const QSqlDatabase& conexao, const QString& codCliente) {
    return !BuscaIdBancoDados(conexao, codCliente).has_value();
}

void PGravaIdBancoDados(const QSqlDatabase& conexao, const QString& cgc, const QString& codCliente) {
    const QString id = GeraIdBanco(cgc, codCliente, QDateTime::currentDateTime());
    if (codCliente.isEmpty()) return;
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("INSERT INTO ID_BANCODADOS (DATA, IDBANCO, CODCLIENTE) VALUES (:DATA, :IDBANCO, :CODCLIENTE)");
    q.defineParametros({{QStringLiteral("DATA"), QDate::currentDate()},
                        {QStringLiteral("IDBANCO"), id},
                        {QStringLiteral("CODCLIENTE"), codCliente}});
    q.ExecSQL();
}

bool InstalacaoDoFabricante(const QString& nomeEmpresa) {
    const QString fabricante = configuracao::valor("NomeEmpresaFabricante", QString());
    if (fabricante.isEmpty()) return false;
    return nomeEmpresa.left(15) == fabricante.left(15);
}

void PRegistrosAposLogin(const QSqlDatabase& conexao, const TValoresLogin& v) noexcept {
    try {
        if (!InstalacaoDoFabricante(v.NomeEmpresa) && ExisteTabela(conexao, QStringLiteral("ID_BANCODADOS"))) {
            if (FSemIdBancoDados(conexao, v.CodCliente))
                PGravaIdBancoDados(conexao, cgcDaFilial(conexao, v.CodEmpresa), v.CodCliente);
            if (const auto linha = BuscaIdBancoDados(conexao, v.CodCliente))
                TTransmiteIdBanco::Transmite(conexao, linha->Data.toString(QStringLiteral("dd/MM/yyyy")), linha->IdBanco,
                                             linha->CodCliente);
        }
    } catch (const std::exception& e) {
        getLogArquivo()->Erro(kOrigem, QStringLiteral("Identidade do banco de dados: ") + mensagemDe(e));
    }
    try {
        if (!v.Usuario.trimmed().isEmpty() && v.Usuario != QLatin1String("ADMIN") && !v.CodCliente.isEmpty() &&
            !v.Sistema.isEmpty() && !v.Versao.isEmpty()) {
            TVersaoSistemaModelController controlador;
            if (controlador.RegistraVersao(v.Versao, v.Sistema))
                TTransmiteVersaoCliente::Transmite(conexao, v.CodCliente, v.Sistema, v.Versao);
        }
    } catch (const std::exception& e) {
        getLogArquivo()->Erro(kOrigem, QStringLiteral("Registro da versão: ") + mensagemDe(e));
    }
}
