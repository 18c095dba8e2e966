// Stock of a product grade at a date: the stock after its last movement on
// or before that day (latest day, then highest Sequencia of that day). A
// movement of TipoMov above 50 takes goods out (stock = EstoqAnt -
// Quantidade); any other brings them in (EstoqAnt + Quantidade).
//
// The two statements are kept prepared for the run; every value is bound.

#include "sintegra/core/dmsintegra.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "data/firebird.h"
#include "sintegra/core/consultas.h"

#include <QSqlQuery>

using namespace sintegra;

std::optional<QSqlRecord> TDMSintegra::AbreUltimoMovimento(const QString& codEmpresa, const QString& codProd,
                                                           const QString& codGrade, const QDate& data) {
    if (!m_qUltimoDia) {
        m_qUltimoDia = std::make_unique<QSqlQuery>(Prepara(m_cnVeltrax, QStringLiteral(
            "SELECT DT_MOVIMENTO, MAX(SEQUENCIA) AS SEQUENCIA_MAX FROM MVGERAL "
            "WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd AND CODGRADE = :PCodGrade "
            "AND DT_MOVIMENTO = (SELECT MAX(M.DT_MOVIMENTO) FROM MVGERAL M WHERE M.CODEMPRESA = :PCodEmpresa2 "
            "AND M.CODPROD = :PCodProd2 AND M.CODGRADE = :PCodGrade2 AND M.DT_MOVIMENTO <= :PData) "
            "GROUP BY DT_MOVIMENTO")));
        m_qMovimento = std::make_unique<QSqlQuery>(Prepara(m_cnVeltrax, QStringLiteral(
            "SELECT * FROM MVGERAL WHERE CODEMPRESA = :PCodEmpresa AND CODPROD = :PCodProd "
            "AND CODGRADE = :PCodGrade AND DT_MOVIMENTO = :PDtMovimento AND SEQUENCIA = :PSequencia")));
    }
    QSqlQuery& dia = *m_qUltimoDia;
    for (const char* sufixo : {"", "2"}) {
        dia.bindValue(QStringLiteral(":PCodEmpresa") + QLatin1String(sufixo), codEmpresa);
        dia.bindValue(QStringLiteral(":PCodProd") + QLatin1String(sufixo), codProd);
        dia.bindValue(QStringLiteral(":PCodGrade") + QLatin1String(sufixo), codGrade);
    }
    dia.bindValue(QStringLiteral(":PData"), data);
    Executa(dia);
    if (!dia.next()) {
        dia.finish();
        return std::nullopt;
    }
    const QVariant dtMovimento = dia.value(QStringLiteral("DT_MOVIMENTO"));
    const QVariant sequencia = dia.value(QStringLiteral("SEQUENCIA_MAX"));
    dia.finish();

    QSqlQuery& mov = *m_qMovimento;
    mov.bindValue(QStringLiteral(":PCodEmpresa"), codEmpresa);
    mov.bindValue(QStringLiteral(":PCodProd"), codProd);
    mov.bindValue(QStringLiteral(":PCodGrade"), codGrade);
    mov.bindValue(QStringLiteral(":PDtMovimento"), dtMovimento);
    mov.bindValue(QStringLiteral(":PSequencia"), sequencia);
    Executa(mov);
    std::optional<QSqlRecord> r;
    if (mov.next()) r = firebird::registro(mov);
    mov.finish();
    return r;
}

bool TDMSintegra::EstoqueNaData(const QString& codEmpresa, const QString& codProd, const QString& codGrade,
                                const QDate& data, double& precoMedio, double& estoque, double& precoCusto) {
    if (Apara(codEmpresa).isEmpty() || Apara(codProd).isEmpty() || Apara(codGrade).isEmpty() || !data.isValid())
        return false;
    try {
        const std::optional<QSqlRecord> movimento = AbreUltimoMovimento(codEmpresa, codProd, codGrade, data);
        if (!movimento) {
            precoMedio = estoque = precoCusto = 0;
            return true;
        }
        const QString tipo = Apara(movimento->value(QStringLiteral("TIPOMOV")).toString());
        bool ok = false;
        const int tipoMov = tipo.toInt(&ok);
        if (!ok) throw Erro(QStringLiteral("o tipo de movimento \"%1\" não é um número.").arg(tipo));
        const double anterior = movimento->value(QStringLiteral("ESTOQANT")).toDouble();
        const double quantidade = movimento->value(QStringLiteral("QUANTIDADE")).toDouble();
        estoque = tipoMov > 50 ? anterior - quantidade : anterior + quantidade;
        precoMedio = movimento->value(QStringLiteral("PRECOMEDIO")).toDouble();
        precoCusto = movimento->value(QStringLiteral("PRECOCUSTO")).toDouble();
        return true;
    } catch (const std::exception& e) {
        // A stock that could not be read is no stock of 0: the caller keeps
        // its values and the user sees why.
        Divergencias.Adiciona(QStringLiteral("Não foi possível ler o estoque do produto %1, grade %2, em %3: %4")
                                  .arg(codProd, codGrade, data.toString(QStringLiteral("dd/MM/yyyy")), mensagemDe(e)));
        return false;
    }
}
