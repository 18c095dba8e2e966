/*
 * Answers the questions of the login screen: which branches can be chosen, which restrictions
 * apply, what the user may open and whether a database update is blocking access. The functions
 * that take a connection open a query of their own, take the value out before closing it and fall
 * back to a fixed result when there is no row. The update lock goes through TParametrosBO instead.
 * Query errors reach the caller; only the loading of the usage service keeps its failures to the
 * log.
 */
#include "signon/core/consultaslogin.h"

#include "base/erro.h"
#include "base/globais.h"
#include "base/logarquivo.h"
#include "data/dataanalytics.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "data/querybdedbexpress.h"

std::vector<TFilialLogin> FiliaisAtivas(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("Select * From Filiais where FilialAtiva = 'S' order by CodEmpresa");
    q.Open();
    std::vector<TFilialLogin> r;
    // The query selects every column, so a database without one of these fields still works: the
    // field comes back empty instead of raising.
    auto texto = [&](const char* campo) {
        const QString nome = QString::fromLatin1(campo);
        return q.temCampo(nome) ? q.FieldByName(nome).toString() : QString();
    };
    // The values are given by position, so their order must match the members of TFilialLogin.
    for (; !q.Eof(); q.Next())
        r.push_back({texto("CODEMPRESA"), texto("NOMEEMPRESA"), texto("ESTADO"), texto("CGC"), texto("ENDERECO"),
                     texto("CODCIDADE")});
    q.Close();
    return r;
}

// The code must match exactly, including case and blanks. The result is a copy, independent of the
// list.
std::optional<TFilialLogin> LocalizaFilial(const std::vector<TFilialLogin>& filiais, const QString& codigo) {
    for (const TFilialLogin& f : filiais)
        if (f.Codigo == codigo) return f;
    return std::nullopt;
}

QString FilialLocal(const QSqlDatabase& conexao) {
    // Checked first because naming a missing column would make the query fail; without it there is
    // no restriction to a local branch.
    if (!ExisteCampo(conexao, QStringLiteral("PARACAD"), QStringLiteral("ACESSOFILIALLOCAL"))) return QString();
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT PARACAD.ACESSOFILIALLOCAL, PARACAD.FILIALLOCAL FROM PARACAD ");
    q.Open();
    QString r;
    // Only the value 1 turns the restriction on. With 0, NULL or no row the result is empty even
    // if FILIALLOCAL is filled in.
    if (!q.IsEmpty() && q.FieldByName(QStringLiteral("ACESSOFILIALLOCAL")).toInt() == 1)
        r = q.FieldByName(QStringLiteral("FILIALLOCAL")).toString().trimmed();
    q.Close();
    return r;
}

namespace {

// Keeps two cases apart: nothing means the column does not exist, while an empty text means it
// exists but there is no row or its value is NULL.
std::optional<QString> campoParacad(const QSqlDatabase& conexao, const QString& campo) {
    if (!ExisteCampo(conexao, QStringLiteral("PARACAD"), campo)) return std::nullopt;
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT PARACAD.%1 FROM PARACAD").arg(campo);  // campo: our own constant
    q.Open();
    const QString r = q.IsEmpty() ? QString() : q.FieldByName(campo).toString();
    q.Close();
    return r;
}

}  // namespace

std::optional<QString> AbrirComboFiliais(const QSqlDatabase& conexao) {
    return campoParacad(conexao, QStringLiteral("ABRIRCOMBOFILIAIS"));
}

bool BloqueiaDataAposServidor(const QSqlDatabase& conexao) {
    const auto v = campoParacad(conexao, QStringLiteral("BLOQLOGINDATASUPSERV"));
    // A missing column, an empty value and anything but an upper-case S all leave the check off.
    return v && *v == QLatin1String("S");
}

QDate DataServidor(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    // The database server evaluates TODAY, so a wrong clock on the workstation does not matter.
    // RDB$DATABASE is Firebird's system table with a single row, which makes the query return one
    // date.
    q.SQL() << QStringLiteral("SELECT CAST('TODAY' AS DATE) DATASERVIDOR FROM RDB$DATABASE");
    q.Open();
    const QDate r = q.IsEmpty() ? QDate() : q.FieldByName(QStringLiteral("DATASERVIDOR")).toDate();
    q.Close();
    return r;
}

bool TriggersMvGeralDesativados(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("select    count(T.RDB$TRIGGER_NAME) as QuantTrigDesat")
            << QStringLiteral("from      RDB$TRIGGERS T")
            << QStringLiteral("where     (T.RDB$TRIGGER_NAME IN ('MVGERAL_AD0','MVGERAL_AI0','MVGERAL_AU0','MVGERAL_BI0'))")
            << QStringLiteral("and       (T.RDB$TRIGGER_INACTIVE = 1)");
    q.Open();
    // One inactive trigger of the four is enough: a count of 1 gives true and 0 gives false. A
    // trigger that does not exist is not counted, and an empty result is taken as disabled.
    const bool desativados = q.IsEmpty() || q.FieldByName(QStringLiteral("QUANTTRIGDESAT")).toInt() > 0;
    q.Close();
    return desativados;
}

// Returns 0 both when the user has no row for the module and when the stored type is NULL, so
// callers cannot tell the two apart.
int TipoAcessoModulo(const QSqlDatabase& conexao, const QString& sistema, const QString& usuario) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("Select Coalesce(TipoAcesso,0) as TipoAcesso From AcessoModulo Where SistemaC =:PSistemaC ")
            << QStringLiteral("                                             And Usuario  =:PUsuario                     ");
    q.ParamByName(QStringLiteral("PSistemaC")) = sistema;
    q.ParamByName(QStringLiteral("PUsuario")) = usuario;
    q.Open();
    const int r = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("TIPOACESSO")).toInt();
    q.Close();
    return r;
}

QString CodigoClienteDaFilial(const QSqlDatabase& conexao, const QString& codEmpresa) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT SENHAINSTALACAO.CODCLIENTE FROM SENHAINSTALACAO")
            << QStringLiteral("WHERE SENHAINSTALACAO.CODEMPRESA = :PCODEMPRESA");
    q.ParamByName(QStringLiteral("PCODEMPRESA")) = codEmpresa;
    q.Open();
    // Empty when the branch has no row; the code is returned as stored, without trimming.
    const QString r = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CODCLIENTE")).toString();
    q.Close();
    return r;
}

TBloqueioAtualizacao LeBloqueioAtualizacao() {
    auto parametros = TParametrosBO::getInstancia();
    TBloqueioAtualizacao b;
    b.Ativo = parametros->getParaDiv(QStringLiteral("ATUALIZANDO_BD"))->CampoInteger == 1;
    // The machine's name is read only while the lock is on, so a name left from an earlier update
    // does not show up.
    if (b.Ativo) b.Maquina = parametros->getParaDiv(QStringLiteral("MAQUINA_ATLZ_BD"))->CampoString;
    return b;
}

void LiberaBloqueioAtualizacao() {
    // Clears only the flag, by writing 0 where LeBloqueioAtualizacao looks for 1. The machine's
    // name stays stored but is no longer read.
    TParametrosBO::getInstancia()->gravaParaDiv(QStringLiteral("ATUALIZANDO_BD"), QStringLiteral("I"), 0);
}

QString MensagemBloqueioAtualizacao(const QString& maquina) {
    // Lines are separated by a carriage return alone, so code that splits this text must not look
    // for a line feed.
    return QStringLiteral("Existe um processo de atualização de base de dados em andamento sendo realizado pela máquina ") +
           QLatin1Char('"') + maquina + QLatin1Char('"') + QLatin1Char('.') + QLatin1Char('\r') +
           QStringLiteral("Por segurança, o acesso ao sistema não é permitido durante o processo.") + QLatin1Char('\r') +
           QStringLiteral("Aguarde um momento e tente novamente.");
}

void CarregaServicoUso() {
    // Without the address no usage report is sent, which must not stop the login.
    try {
        // Only exceptions derived from std::exception are caught and logged; any other type would
        // still reach the login.
        CarregaConfiguracaoDataAnalytics();
    } catch (const std::exception& e) {
        getLogArquivo()->Alerta(QStringLiteral("TTelaSenha"),
                                QStringLiteral("Falha ao ler o endereço do serviço de uso: ") + mensagemDe(e));
    }
}
