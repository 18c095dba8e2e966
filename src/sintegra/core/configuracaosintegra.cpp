/*
 * Turns four settings flags into database values and back, over a connection the caller supplies.
 * Reading starts from a struct with every flag off and fills it from one PARALIV row and from the
 * two branch look-ups that decide the decree. Saving runs its statements in one transaction on
 * that same connection. Reader and writer share the "S"/"N" and 1/0 conventions, so a change to
 * one side must be matched in the other.
 */
#include "sintegra/core/configuracaosintegra.h"

#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"

namespace {

// Serves both as the ID_DESCRICAO value that picks the row and as the column alias read back in
// DecretoMGMarcado, so the alias in that SELECT must stay equal to it.
const QString kDecreto = QStringLiteral("GERADECRETO47547");

QString sn(bool marcado) { return marcado ? QStringLiteral("S") : QStringLiteral("N"); }

// The trim lets a blank-padded "S " count as ticked; the comparison is case-sensitive, so "s", "N"
// and an empty value all give false.
bool marcadoS(const TQueryBdeDbExpress& q, const char* campo) {
    return q.FieldByName(QLatin1String(campo)).toString().trimmed() == QLatin1String("S");
}

}  // namespace

bool DecretoMGMarcado(const QSqlDatabase& conexao, const QString& codEmpresa) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT CAMPOINTEGER AS GERADECRETO47547 FROM PARADIVEMP")
            << QStringLiteral("WHERE ID_CODEMPRESA = :ID_CODEMPRESA AND ID_DESCRICAO = :ID_DESCRICAO");
    q.ParamByName(QStringLiteral("ID_CODEMPRESA")) = codEmpresa;
    q.ParamByName(QStringLiteral("ID_DESCRICAO")) = kDecreto;
    q.Open();
    if (q.IsEmpty()) return false;
    const QVariant valor = q.FieldByName(kDecreto);
    // With a row present, 0 gives false while 1, 2 and null give true.
    return valor.isNull() || valor.toString() != QLatin1String("0");
}

QString EstadoFilial(const QSqlDatabase& conexao, const QString& codEmpresa) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT ESTADO FROM FILIAIS WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName(QStringLiteral("CODEMPRESA")) = codEmpresa;
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("ESTADO")).toString().trimmed();
}

bool ExisteParaliv(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT FIRST 1 FRETECIFNOSINTEGRA FROM PARALIV");
    q.Open();
    return !q.IsEmpty();
}

TConfiguracaoSintegra LeConfiguracaoSintegra(const QSqlDatabase& conexao, const QString& codEmpresa) {
    TConfiguracaoSintegra c;
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT FIRST 1 FRETECIFNOSINTEGRA, VLRCONTABILNFIMPORTADAECF, EMITEMAPARESUMO FROM PARALIV");
    q.Open();
    if (!q.IsEmpty()) {
        c.FreteCIFnoSintegra = marcadoS(q, "FRETECIFNOSINTEGRA");
        c.VlrContabilNfImportadaEcf = marcadoS(q, "VLRCONTABILNFIMPORTADAECF");
        c.EmiteMapaResumo = marcadoS(q, "EMITEMAPARESUMO");
    }
    q.Close();
    // The state is tested first, so for a branch outside MG the PARADIVEMP query never runs and
    // the flag is false whatever its row holds.
    c.GeraDecreto47547 =
        EstadoFilial(conexao, codEmpresa) == QLatin1String("MG") && DecretoMGMarcado(conexao, codEmpresa);
    return c;
}

void GravaConfiguracaoSintegra(QSqlDatabase conexao, const QString& codEmpresa, const TConfiguracaoSintegra& c) {
    // Begun outside the try, so a failure to start the transaction goes straight to the caller
    // with no rollback attempted.
    IniciaTransacao(conexao, 1);
    try {
        {
            TQueryBdeDbExpress q(conexao);
            // Both statements use the same three parameter names, so the bindings below serve
            // whichever is chosen; a column added to one needs adding to the other.
            if (ExisteParaliv(conexao))
                q.SQL() << QStringLiteral("UPDATE PARALIV SET FRETECIFNOSINTEGRA = :FRETECIFNOSINTEGRA, "
                                          "VLRCONTABILNFIMPORTADAECF = :VLRCONTABILNFIMPORTADAECF, "
                                          "EMITEMAPARESUMO = :EMITEMAPARESUMO");
            else
                q.SQL() << QStringLiteral("INSERT INTO PARALIV (FRETECIFNOSINTEGRA, VLRCONTABILNFIMPORTADAECF, "
                                          "EMITEMAPARESUMO) VALUES (:FRETECIFNOSINTEGRA, "
                                          ":VLRCONTABILNFIMPORTADAECF, :EMITEMAPARESUMO)");
            q.ParamByName(QStringLiteral("FRETECIFNOSINTEGRA")) = sn(c.FreteCIFnoSintegra);
            q.ParamByName(QStringLiteral("VLRCONTABILNFIMPORTADAECF")) = sn(c.VlrContabilNfImportadaEcf);
            q.ParamByName(QStringLiteral("EMITEMAPARESUMO")) = sn(c.EmiteMapaResumo);
            q.ExecSQL();
        }
        {
            TQueryBdeDbExpress q(conexao);
            q.SQL() << QStringLiteral("UPDATE PARADIVEMP SET CAMPOINTEGER = :CAMPOINTEGER")
                    << QStringLiteral("WHERE ID_CODEMPRESA = :ID_CODEMPRESA AND ID_DESCRICAO = :ID_DESCRICAO");
            q.ParamByName(QStringLiteral("CAMPOINTEGER")) = c.GeraDecreto47547 ? 1 : 0;
            q.ParamByName(QStringLiteral("ID_CODEMPRESA")) = codEmpresa;
            q.ParamByName(QStringLiteral("ID_DESCRICAO")) = kDecreto;
            q.ExecSQL();
        }
        // Each query above lives in its own block and is destroyed before the commit. A commit
        // that throws also ends in the rollback below.
        ConfirmaTransacao(conexao, 1);
    } catch (...) {
        try {
            CancelaTransacao(conexao, 1);
        } catch (const std::exception&) {
            // the statement's error is the one to report
        }
        // Once the inner try has ended, the exception being handled is again the first one, and
        // this rethrows it with its type unchanged.
        throw;
    }
}
