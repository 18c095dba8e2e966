/*
 * Decides whether a named user may authorise an operation, and answers with a TRespostaAlcada
 * instead of showing anything. Both public checks load the user's CADUSUA row, pass it through
 * confereUsuario, then apply their own rules and return at the first refusal, so the order of the
 * rules decides which message appears. LeParaCadAlcada supplies the general settings, of which the
 * limits check uses the payment term.
 */
#include "signon/core/regrasalcada.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "data/funcoesbd.h"
#include "data/parametrosbo.h"
#include "data/querybdedbexpress.h"
#include "signon/core/usuariologin.h"

namespace {

// The defaults fit the commonest refusal: nothing is cleared, the focus goes to the login and the
// message is informative rather than a warning.
TRespostaAlcada recusa(const QString& mensagem, bool limpaUsuario = false, bool limpaSenha = false,
                       TFocoAlcada foco = TFocoAlcada::Usuario, bool alerta = false) {
    TRespostaAlcada r;
    r.Mensagem = mensagem;
    r.LimpaUsuario = limpaUsuario;
    r.LimpaSenha = limpaSenha;
    r.Foco = foco;
    r.Alerta = alerta;
    return r;
}

// The answer starts as not authorised, so approval has to be set explicitly, and this is where it
// happens.
TRespostaAlcada autorizado() {
    TRespostaAlcada r;
    r.Autorizado = true;
    return r;
}

const QString kNaoCadastrado = QStringLiteral("Usuário não cadastrado!");
const QString kInativo = QStringLiteral("Usuário informado não está ativo.");
const QString kSenhaInvalida = QStringLiteral("Senha inválida!");

// Exact comparison: "s", a padded "S" and a null all count as no.
bool ehSim(const QVariant& valor) { return valor.toString() == QLatin1String("S"); }

// The first checks of both: the user exists, is active and proved who he is.
std::optional<TRespostaAlcada> confereUsuario(const TQueryBdeDbExpress& q, const TCredencialAlcada& credencial) {
    // Existence comes first because the later tests read fields of the row. An empty optional at
    // the end means that the caller may go on to its own rules.
    if (q.IsEmpty()) return recusa(kNaoCadastrado, true);
    if (!ehSim(q.FieldByName(QStringLiteral("ATIVO")))) return recusa(kInativo, true, true, TFocoAlcada::Usuario, true);
    // A fingerprint login skips only the password comparison; the row and ATIVO are still checked.
    if (!credencial.PorDigital && !SenhaConfere(q.FieldByName(QStringLiteral("SENHA")).toString(), credencial.Senha))
        return recusa(kSenhaInvalida, false, true, TFocoAlcada::Senha);
    return std::nullopt;
}

}  // namespace

TParaCadAlcada LeParaCadAlcada(const QSqlDatabase& conexao) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("select * from ParaCad");
    q.Open();
    TParaCadAlcada r;
    // Older or different tables may lack these columns, so each is probed before reading. An
    // absent column leaves its optional empty, which differs from a column holding zero or blank.
    if (q.temCampo(QStringLiteral("MODELOLEITORDIGITAL")))
        r.ModeloLeitorDigital = q.FieldByName(QStringLiteral("MODELOLEITORDIGITAL")).toString();
    if (q.temCampo(QStringLiteral("PRAZOMEDIOORC")))
        r.PrazoMedioOrc = q.FieldByName(QStringLiteral("PRAZOMEDIOORC")).toDouble();
    q.Close();
    return r;
}

TRespostaAlcada ValidaLimitesAlcada(const QSqlDatabase& conexao, const TEntradasAlcada& e, const TParaCadAlcada& paracad,
                                    const TCredencialAlcada& credencial, const QString& codEmpresa) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("Select Usuario, Senha, PercDescMax, PercDescMaxCart, PrazoMedioMax, Gerente, LiberaTroca, ")
            << QStringLiteral("       Ativo, Liberanfdevolucaocomdiferenca From CadUsua Where Usuario = :PUsuario");
    q.ParamByName(QStringLiteral("PUsuario")) = credencial.Usuario;
    q.Open();
    if (auto r = confereUsuario(q, credencial)) return *r;

    const bool gerente = ehSim(q.FieldByName(QStringLiteral("GERENTE")));
    const QString liberaTroca = q.FieldByName(QStringLiteral("LIBERATROCA")).toString();
    const bool venda = e.TipoLiberacao == QLatin1String("V");

    double limite = q.FieldByName(QStringLiteral("PERCDESCMAX")).toDouble();
    // Card payments use their own maximum, and the name is accepted with or without accents. The
    // match is otherwise exact, so any other spelling keeps the general limit.
    if (e.FormaPagamento == QLatin1String("CARTAO DE CREDITO") || e.FormaPagamento == QStringLiteral("CARTÃO DE CRÉDITO"))
        limite = q.FieldByName(QStringLiteral("PERCDESCMAXCART")).toDouble();
    // The discount in money becomes a percentage and is added to the one given: 15 on a total of
    // 200 is 7.5, plus 2.5 makes 10. A limit of 10 accepts that and 9 refuses it. A zero total
    // contributes 0 and avoids the division.
    const double pedido = e.ValorTotal != 0 ? e.ValorDesconto * 100 / e.ValorTotal : 0;
    const double total = Arredonda(e.PercDesconto + pedido, 4);
    // Both sides are rounded to four places so that floating-point residue does not refuse a
    // discount equal to the limit.
    const bool acimaDoLimite = Arredonda(limite, 4) < total;

    const QString kTrocaNegada = QStringLiteral("Esse usuário não tem permissão para liberação de desconto de troca!");
    // On an exchange the discount limit applies even when it is zero.
    if (e.Troca == QLatin1String("S")) {
        if (venda) {
            if (acimaDoLimite)
                return recusa(QStringLiteral("O percentual de total de descontos é maior que o percentual máximo de "
                                             "descontos do usuário!"));
            if (e.ValidaDescontoTroca && liberaTroca == QLatin1String("N")) return recusa(kTrocaNegada);
        } else if (liberaTroca == QLatin1String("N")) {
            return recusa(kTrocaNegada);
        }
    } else if (venda) {
        // When a manager is demanded, a zero limit refuses any positive discount; otherwise zero
        // means that no limit is checked.
        if (e.ExigeGerente) {
            if (acimaDoLimite)
                return recusa(QStringLiteral("O percentual de total de descontos é maior que o percentual máximo de "
                                             "descontos do usuário."));
        } else if (limite > 0 && acimaDoLimite) {
            return recusa(QStringLiteral("O percentual de total de descontos é maior que o percentual máximo de "
                                         "descontos do usuário!"));
        }
    } else if (liberaTroca == QLatin1String("N") && e.TipoLiberacao == QLatin1String("T")) {
        return recusa(QStringLiteral("O usuário não tem permissão para liberar troca.\rVerifique as configurações de "
                                     "usuário."));
    }

    if (venda) {
        // The user's own term replaces the general one whenever it is not zero, even if shorter:
        // general 30 and user 45 allow 45, while general 30 and user 0 allow 30. A result of zero
        // or less turns the check off.
        double prazoPermitido = 0;
        if (paracad.PrazoMedioOrc && *paracad.PrazoMedioOrc >= 0) prazoPermitido = *paracad.PrazoMedioOrc;
        const int prazoUsuario = q.FieldByName(QStringLiteral("PRAZOMEDIOMAX")).toInt();
        if (prazoUsuario != 0) prazoPermitido = prazoUsuario;
        if (prazoPermitido > 0 && e.PrazoMedio > prazoPermitido)
            return recusa(QStringLiteral("O prazo médio é superior ao autorizado para este usuário!"));
    }

    // Being within the limits is not enough: the person must also hold the right role. For "V",
    // the exchange permission can stand in for being a manager unless ExigeGerente is set.
    if (venda) {
        if (e.ExigeGerente) {
            if (!gerente) return recusa(QStringLiteral("O usuário não é um gerente."));
        } else if (liberaTroca != QLatin1String("S") && !gerente) {
            return recusa(QStringLiteral("O usuário não é um gerente nem possui acesso de liberação de trocas!"));
        }
    } else if (e.ValidaDevolucaoDiferenca) {
        // A null or non-numeric value converts to 0, so without an explicit permission only a
        // manager passes.
        if (q.FieldByName(QStringLiteral("LIBERANFDEVOLUCAOCOMDIFERENCA")).toInt() == 0 && !gerente)
            return recusa(QStringLiteral("O usuário não é um gerente nem possui acesso a liberação de notas fiscais de "
                                         "devolução com diferença no financeiro."));
    } else if (!gerente) {
        return recusa(QStringLiteral("O usuário não é um gerente!"));
    }
    q.Close();

    if (e.ValidaAlteraPreco) {
        // The list belongs to the logged branch's parameters. When there are none, a null list is
        // passed on and existeUsuarioEm decides the answer.
        const auto paramdav = TParametrosBO::getInstancia(conexao)->getParamdav(codEmpresa);
        const TColUsuarioalteraprecodav* lista = paramdav ? paramdav->getColUsuarioalteraprecodav() : nullptr;
        if (!TColUsuarioalteraprecodav::existeUsuarioEm(lista, codEmpresa, credencial.Usuario))
            return recusa(QStringLiteral("Usuário não autorizado a alterar preço de produto!"), true, true);
    }
    return autorizado();
}

TRespostaAlcada ValidaPermissaoAlcada(const QSqlDatabase& conexao, const TEntradasAlcada& e,
                                      const TCredencialAlcada& credencial) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << QStringLiteral("Select * From CadUsua Where Usuario = :PUsuario");
    q.ParamByName(QStringLiteral("PUsuario")) = credencial.Usuario;
    q.Open();
    if (auto r = confereUsuario(q, credencial)) return *r;

    // Normalised so that the caller's case and surrounding spaces do not matter. The refusal text
    // chosen below also marks the column as one that must be checked.
    const QString coluna = e.PermissaoEspecifica.trimmed().toUpper();
    QString negada;
    if (coluna == QLatin1String("CANCELAFATURAMENTOAPOSPRAZO"))
        negada = QStringLiteral("Usuário não autorizado a realizar cancelamento fora do prazo!");
    else if (coluna == QLatin1String("ESTORNAPAGTODIGITAL"))
        negada = QStringLiteral("Usuário não autorizado a realizar estorno de pagamento digital!");
    // Any other name is not read: it grants nothing more than the password.
    if (!negada.isEmpty() && q.FieldByName(coluna).toString().trimmed().toInt() != 1) return recusa(negada, true, true);
    return autorizado();
}
