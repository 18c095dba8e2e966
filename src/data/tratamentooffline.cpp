#include "data/tratamentooffline.h"

#include "base/erro.h"
#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"

#include <atomic>

namespace {

std::atomic<bool> g_restricaoOffline{false};

// The first row's ClienteServidor of ParaWeb, null without a row (the query
// raises on failure).
QVariant clienteServidor(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("SELECT CLIENTESERVIDOR FROM PARAWEB");
    q.Open();
    const QVariant v = q.FieldByName(QStringLiteral("CLIENTESERVIDOR"));
    q.Close();
    return v;
}

}  // namespace

TTratamentoOffline::TTratamentoOffline(const QSqlDatabase& conexao, bool ativo) : Conexao(conexao), Ativo(ativo) {}

void TTratamentoOffline::setRestricaoOffline(bool valor) { g_restricaoOffline = valor; }
bool TTratamentoOffline::getRestricaoOffline() { return g_restricaoOffline; }

bool TTratamentoOffline::campoParaWebSim(const QSqlDatabase& conexao, const QString& campo) {
    try {
        const QString c = campo.trimmed().toUpper();
        if (!ExisteCampo(conexao, QStringLiteral("PARAWEB"), c)) return false;  // also keeps the name safe
        TQueryBdeDbExpress q(conexao);
        q.SQL() << QStringLiteral("SELECT \"%1\" FROM PARAWEB").arg(c);
        q.Open();
        const bool sim = !q.IsEmpty() && q.registro().value(0).toString() == QLatin1String("S");
        q.Close();
        return sim;
    } catch (const std::exception&) {
        return false;
    }
}

bool TTratamentoOffline::utilizaTratamentoOffline() {
    if (!Ativo) return false;
    try {
        // campoParaWebSim is false when the column is missing.
        if (campoParaWebSim(Conexao, QStringLiteral("UTILIZAINTEGWEBSERVICE"))) return false;
        clienteServidor(Conexao);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TTratamentoOffline::ehServidor() {
    return clienteServidor(Conexao).toString() == QLatin1String("SERVIDOR");
}

bool TTratamentoOffline::maquinaCadastrada(const QString& maquina) {
    TQueryBdeDbExpress q(Conexao);
    q.SQL() << QStringLiteral("SELECT IGFMAQUINA.MAQUINA FROM IGFMAQUINA WHERE IGFMAQUINA.MAQUINA = :PCodEmpresa");
    q.ParamByName(QStringLiteral("PCodEmpresa")) = maquina;
    q.Open();
    const bool existe = !q.IsEmpty();
    q.Close();
    return existe;
}

bool TTratamentoOffline::cadastroFiliaisCentralizado() {
    if (!ExisteCampo(Conexao, QStringLiteral("PARAWEB"), QStringLiteral("CADASTROFILIAISCENTRALIZADOR"))) return false;
    TQueryBdeDbExpress q(Conexao);
    q.SQL() << QStringLiteral("SELECT CADASTROFILIAISCENTRALIZADOR FROM PARAWEB");
    q.Open();
    const bool sim = !q.IsEmpty() && q.registro().value(0).toInt() == 1;
    q.Close();
    return sim;
}
