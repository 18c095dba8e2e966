/*
 * Loads, checks, saves and deletes the users kept in CADUSUA, along with their access rows in
 * ACESSOS and ACESSOMODULO. The permission checks compare what a save would give with what the
 * operator holds, and return an empty text when it may go on or else the refusal to show. The
 * writing routines do not call those checks, so a caller has to run VerificaPermissaoGravacao
 * before GravaUsuario, and VerificaPermissaoExclusao and AvaliaExclusao before ApagaUsuario.
 * GravaUsuario writes the user's row first, then the imported accesses, then the module's own
 * accesses and the operation types, in one transaction. The same helpers that build the rows to
 * store also feed the checks, so both work on the same list of levels.
 */
#include "usuarios/core/cadastrousuario.h"

#include "base/criptografia.h"
#include "base/erro.h"
#include "base/globais.h"
#include "base/textoutf8.h"
#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"
#include "signon/core/direitosmenu.h"
#include "signon/core/regrasalcada.h"
#include "signon/core/usuariologin.h"
#include "usuarios/core/importacaoacessos.h"
#include "usuarios/core/selecoes.h"

#include <QVariant>
#include <cmath>
#include <utility>

namespace {

// CADUSUA keeps its flags in two ways: some columns as the letters S and N, others as the numbers
// 1 and 0. A column written with SN has to be read with Leitor::sn, and one written with UM with
// Leitor::um.
QString SN(bool b) { return b ? P("S") : P("N"); }
int UM(bool b) { return b ? 1 : 0; }

// Reads columns of the query's current row and stands in for a column the table lacks: empty text,
// false or 0. A database without one of the columns therefore still loads. It holds a reference,
// so the query must stay open and alive while it is used.
struct Leitor {
    const TQueryBdeDbExpress& q;
    QString texto(const char* c) const {
        const QString n = QString::fromLatin1(c).toUpper();
        return q.temCampo(n) ? q.FieldByName(n).toString() : QString();
    }
    // Anything but S reads as false, including null, an empty text and a missing column.
    bool sn(const char* c) const { return texto(c).trimmed() == QLatin1String("S"); }
    bool um(const char* c) const {
        const QString n = QString::fromLatin1(c).toUpper();
        return q.temCampo(n) && q.FieldByName(n).toInt() == 1;
    }
    double num(const char* c) const {
        const QString n = QString::fromLatin1(c).toUpper();
        return q.temCampo(n) ? q.FieldByName(n).toDouble() : 0.0;
    }
};

}  // namespace

// Both types give "51/55/", only the second gives "55/", none gives an empty text.
// LeUsuarioCadastro takes it apart again by searching for the two numbers.
QString TUsuarioCadastro::TiposPedidoCancela() const {
    return QString(Tipo51 ? P("51/") : QString()) + (Tipo55 ? P("55/") : QString());
}

// Gives nothing when the login has no row. The stored password is not loaded, only whether there
// is one; Senha stays for a newly typed password, and gravaLinha keeps the old one when it is
// empty.
std::optional<TUsuarioCadastro> LeUsuarioCadastro(const QSqlDatabase& conexao, const QString& login) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select * From CadUsua Where Usuario = :PUsuario");
    q.ParamByName(P("PUsuario")) = login;
    q.Open();
    if (q.IsEmpty()) return std::nullopt;
    const Leitor l{q};
    TUsuarioCadastro u;
    u.Usuario = l.texto("Usuario").trimmed();
    u.TemSenha = !l.texto("Senha").trimmed().isEmpty();
    u.Nome = l.texto("Nome");
    u.Lotacao = l.texto("Lotacao");
    u.Cargo = l.texto("Cargo");
    u.RE = l.texto("RE");
    u.Ramal = l.texto("Ramal");
    u.Departamento = l.texto("Departamento");
    u.Equipamento = l.texto("Equipamento");
    u.Impressora = l.texto("Impressora");
    u.CodVendedor = l.texto("CodVendedor");
    // Trimmed here because VerificaPermissaoGravacao compares it directly with the trimmed new
    // value; padding left in would look like a change of company.
    u.CodEmpresa = l.texto("CodEmpresa").trimmed();
    u.CodPerfilCE = l.texto("CodPerfilCE");
    u.CodComprador = l.texto("CodComprador");
    u.Digitais = {l.texto("Digital1"), l.texto("Digital2"), l.texto("Digital3")};
    // Tested the other way round from the remaining flags: a null, an empty value or a missing
    // ATIVO column counts as active, and only an N switches the user off.
    u.Ativo = l.texto("Ativo").trimmed() != QLatin1String("N");
    u.AutorizaOC = l.sn("AutorizaOC");
    u.AutorizaSolic = l.sn("AutorizaSolic");
    u.AutorizaDireta = l.sn("AutorizaDireta");
    u.HabilitaPrecodeCustoOrdProd = l.um("HabilitaPrecodeCustoOrdProd");
    u.AutorizaLimCli = l.sn("AutorizaLimCli");
    u.Gerente = l.sn("Gerente");
    u.LiberaTroca = l.sn("LiberaTroca");
    u.UsuariosDescLiq = l.sn("UsuariosDescLiq");
    u.PodeBaixarCheque = l.sn("PodeBaixarCheque");
    u.PodeEstornarCheque = l.sn("PodeEstornarCheque");
    u.NaoAlteraOuExclui = l.sn("NaoAlteraOuExclui");
    u.UtilizaPipedrive = l.um("UtilizaPipedrive");
    u.CancelaFaturamentoAposPrazo = l.um("CancelaFaturamentoAposPrazo");
    u.AprovaConferenciaOc = l.um("AprovaConferenciaOc");
    u.PodeMexerData = l.sn("PodeMexerData");
    u.Alfa = l.texto("Alfa").trimmed();
    u.PercDescMax = l.num("PercDescMax");
    u.PercDescMaxCart = l.num("PercDescMaxCart");
    u.PrazoMedioMax = l.num("PrazoMedioMax");
    u.PercMaxDesCliq = l.num("PercMaxDesCliq");
    u.PercMaxDescCheckout = l.num("PercMaxDescCheckout");
    u.AlteraDescProdOrc = l.sn("AlteraDescProdOrc");
    const QString tipos = l.texto("TiposPedidoCancela");
    // Searching inside the text accepts either number in any position, so "51/55/" sets both flags
    // and an empty column sets neither.
    u.Tipo51 = tipos.contains(P("51"));
    u.Tipo55 = tipos.contains(P("55"));
    u.CodOpercAutorizados = l.texto("CodOpercAutorizados");
    u.PodeAlterarNumeroDoVoid = l.sn("PodeAlterarNumeroDoVoid");
    u.TempoOcioso = static_cast<int>(l.num("TempoOcioso"));
    u.PrecosAAlterar = l.texto("PrecosAAlterar");
    u.TpVendaAutorizados = l.texto("TpVendaAutorizados");
    u.TpLancBancario = l.texto("TpLancBancario");
    u.TpVendaAutorizadosOrc = l.texto("TPVENDAAUTORIZADOSORC");
    u.TpVendaAutCheckout = l.texto("TpVendaAutCheckout");
    u.ImprimeVendaaPrazo = l.sn("ImprimeVendaaPrazo");
    u.CodigoAleatorio = static_cast<int>(l.num("CODIGOALEATORIO"));
    u.AlteraPrecoCustoVendaManual = l.um("ALTERAPRECOCUSTOVENDAMANUAL");
    u.BaixaNegativacaoCliente = l.um("BAIXANEGATIVACAOCLIENTE");
    u.ExibeStatusBackupNow = l.um("EXIBE_STATUS_BACKUPNOW");
    u.ImprimeRelOutrasFiliais = l.um("ImprimeRelOutrasFiliais");
    u.AgendaEnvioXml = l.um("AGENDAENVIOXML");
    q.Close();
    return u;
}

bool ExisteUsuario(const QSqlDatabase& conexao, const QString& login) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Usuario From CadUsua Where Usuario = :PUsuario");
    q.ParamByName(P("PUsuario")) = login;
    q.Open();
    const bool r = !q.IsEmpty();
    q.Close();
    return r;
}

// The whole name has to match after upper-casing and trimming; a name with anything added gives
// false.
bool EmpresaExigeSenhaUnica(const QString& nomeEmpresa) {
    const QString n = nomeEmpresa.toUpper().trimmed();
    return n == QLatin1String("DORVELA PRODUTOS SIDERURGICOS") || n == QLatin1String("DORVELA FERRO E ACO");
}

// Looks for the password in its coded form, so CodificaSenha must be called exactly as gravaLinha
// calls it, with 8, or equal passwords would not be found.
bool SenhaRepetida(const QSqlDatabase& conexao, const QString& login, const QString& senha) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Select Usuario From CadUsua Where Senha = :Senha And Usuario <> :Usuario");
    q.ParamByName(P("Senha")) = CodificaSenha(senha, 8);
    q.ParamByName(P("Usuario")) = login.toUpper();
    q.Open();
    const bool r = !q.IsEmpty();
    q.Close();
    return r;
}

// Returns the identifier of the first negative value in the order listed, or an empty text when
// there is none. A 0 passes, as it has a meaning of its own in the limits. Two identifiers,
// MaxDescLiq and edtPercMaxDescontoCheckout, differ from the names of the fields they stand for.
QString LimiteNegativo(const TUsuarioCadastro& u) {
    const std::pair<const char*, double> limites[] = {
        {"PrazoMedioMax", u.PrazoMedioMax}, {"PercDescMax", u.PercDescMax},
        {"PercDescMaxCart", u.PercDescMaxCart}, {"MaxDescLiq", u.PercMaxDesCliq},
        {"edtPercMaxDescontoCheckout", u.PercMaxDescCheckout}, {"TempoOcioso", u.TempoOcioso}};
    for (const auto& [nome, valor] : limites)
        if (valor < 0) return QString::fromLatin1(nome);
    return QString();
}

// Puts the stored levels on a scale that can be compared: "4" ranks with "1", the weakest level
// that still gives something, and an empty or unknown level ranks 0. The raw numbers would not do,
// since "4" would then look stronger than "3".
int ForcaNivel(const QString& nivel) {
    const QString n = nivel.trimmed();
    if (n == QLatin1String("1") || n == QLatin1String("4")) return 1;
    if (n == QLatin1String("2")) return 2;
    if (n == QLatin1String("3")) return 3;
    return 0;
}

namespace {

// The module as the operator reads it.
QString qualModulo(const QString& sistema) {
    return sistema.trimmed() == CodigoSistemaAtual.get().trimmed() ? P("deste módulo") : P("de outro módulo do sistema");
}

}  // namespace

// Decides whether the operator may give this access type and these levels in one module. The type
// is tested first, then the options one by one, and the first refusal is returned.
QString VerificaConcessao(const QSqlDatabase& conexao, const QString& operador, const QString& sistema, int tipo,
                          const std::vector<TNivelOpcao>& niveis) {
    // The rights are those in the module being granted, which during an import may be another one
    // than the module in use.
    const TDireitosUsuario d = CarregaDireitos(conexao, operador, sistema);
    // The marker gives every module: total access to this one is not enough.
    if (tipo == AcessoTotal && !LoginMestre(operador) && LeAlfa(conexao, operador) != QLatin1String(MarcadorAcessoTotal))
        return P("Somente quem tem acesso total a todos os módulos pode conceder o tipo de acesso Total.");
    // With total access to the module there is no level above the operator's own, so the options
    // need no test. This must stay after the test for Total, because d.Total speaks for this
    // module alone.
    if (d.Total) return QString();
    if (tipo == AcessoTotal || tipo == AcessoTotalModulo)
        return P("Você não tem acesso total ") + (sistema.trimmed() == CodigoSistemaAtual.get().trimmed()
                                                     ? P("a este módulo")
                                                     : P("a um dos módulos cujos acessos seriam copiados")) +
               P(" e não pode conceder os tipos de acesso Total ou Total ao Módulo.");
    for (const TNivelOpcao& n : niveis) {
        const auto it = d.Niveis.find(n.Opcao.toUpper());
        // An option missing from the operator's rights counts as 0, so giving any level from "1"
        // to "4" there is refused. An operator with "2" may give "1", "2" or "4" (ranked 1), but
        // "3" is refused since 3 > 2.
        const int meu = it == d.Niveis.end() ? 0 : ForcaNivel(it->second);
        if (ForcaNivel(n.Nivel) > meu) {
            const QString opcao = n.Extenso.trimmed().isEmpty() ? n.Opcao.trimmed() : n.Extenso.trimmed();
            return P("Você não pode conceder à opção \"") + opcao + P("\" ") + qualModulo(sistema) +
                   P(" um nível de acesso acima do seu.");
        }
    }
    return QString();
}

// Finds the widest type the operator may give, with the same tests as VerificaConcessao, so that
// the two must be changed together. A lower number means wider access.
int TipoAcessoMaisAmplo(const QSqlDatabase& conexao, const QString& operador, const QString& sistema) {
    if (LoginMestre(operador.trimmed()) || LeAlfa(conexao, operador.trimmed()) == QLatin1String(MarcadorAcessoTotal))
        return AcessoTotal;
    if (CarregaDireitos(conexao, operador.trimmed(), sistema).Total) return AcessoTotalModulo;
    return AcessoPersonalizado;
}

// Reduces the grid to one entry per option, since names of at most 8 characters can occur in
// several menu rows. The last row of an option decides: CLIENTE with "3" and later with "1" leaves
// one entry with "1", and a later CLIENTE row without a level removes it.
std::vector<TAcessoGravado> AcessosDaGrade(const std::vector<TLinhaGrade>& grade) {
    std::vector<TAcessoGravado> r;
    for (const TLinhaGrade& l : grade) {
        const QString opcao = l.OpcaoMenu.toUpper();
        const QString nivel = l.Nivel();
        auto it = std::find_if(r.begin(), r.end(), [&](const TAcessoGravado& a) { return a.Opcao == opcao; });
        if (!nivel.isEmpty()) {
            // Cut to the 60 characters that ACESSOS stores. The entry keeps the path of the row
            // that created it; a later row of the same option changes just the level.
            if (it == r.end()) r.push_back({opcao, nivel, l.Extenso.left(60)});
            else it->Nivel = nivel;
        } else if (it != r.end()) {
            r.erase(it);
        }
    }
    return r;
}

namespace {

// The levels a save gives, with their menu paths.
std::vector<TNivelOpcao> niveisDe(const std::vector<TAcessoGravado>& acessos) {
    std::vector<TNivelOpcao> r;
    for (const auto& a : acessos) r.push_back({a.Opcao, a.Nivel, a.Extenso});
    return r;
}

QString verificaImportacao(const QSqlDatabase& conexao, const QString& operador, const TImportacaoAcessos& imp,
                           const QString& sistema) {
    // Each module to be copied is checked by itself, as the operator's rights may differ from one
    // to the next. The first refusal stops the whole import, and nullopt asks for the modules
    // without a filter.
    for (const TModuloCopiado& m : AcessosACopiar(conexao, imp.Origem, imp.TodosModulos ? std::nullopt : std::optional(sistema))) {
        // A stored type 1 is checked as Total ao Módulo. Any other type is checked through its
        // levels, option by option.
        const QString erro = VerificaConcessao(conexao, operador, m.Sistema,
                                               m.TipoAcesso == 1 ? AcessoTotalModulo : AcessoPersonalizado, m.Niveis);
        if (!erro.isEmpty()) return erro;
    }
    return QString();
}

}  // namespace

// Refuses only when the target is a master login and the operator is not one; a master may go on
// with another master here.
QString VerificaAlvoMestre(const TOperadorCadastro& operador, const QString& login) {
    if (!LoginMestre(login.trimmed().toUpper()) || LoginMestre(operador.Login.trimmed())) return QString();
    return P("Somente os usuários ADMIN e MESTRE podem incluir, alterar ou excluir os usuários ADMIN e MESTRE.");
}

// ---- Flags and limits ---------------------------------------------------------

const std::vector<TFlagUsuario>& FlagsUsuario() {
    // Not here: "Ativo" and the clients restriction (its rights row is
    // checked with the levels), "Utiliza o Pipedrive" and "Exibe Status
    // Backup Now" (no permission).
    static const std::vector<TFlagUsuario> flags = {
        {"Autoriza O.C´s", [](const TUsuarioCadastro& u) { return u.AutorizaOC; }},
        {"Autoriza Solicitação", [](const TUsuarioCadastro& u) { return u.AutorizaSolic; }},
        {"Solicitações feitas por este usuário viram cotações autorizadas",
         [](const TUsuarioCadastro& u) { return u.AutorizaDireta && u.AutorizaSolic; }},
        {"Habilitar opção Mostrar Preço de Custo no relatório de Ordem de Produção",
         [](const TUsuarioCadastro& u) { return u.HabilitaPrecodeCustoOrdProd; }},
        {"Autoriza Limite de Crédito (Cliente)", [](const TUsuarioCadastro& u) { return u.AutorizaLimCli; }},
        {"É Gerente", [](const TUsuarioCadastro& u) { return u.Gerente; }},
        {"Autoriza Liberação de Troca", [](const TUsuarioCadastro& u) { return u.LiberaTroca; }},
        {"Autoriza Desconto", [](const TUsuarioCadastro& u) { return u.UsuariosDescLiq; }},
        {"Pode Baixar Cheque", [](const TUsuarioCadastro& u) { return u.PodeBaixarCheque; }},
        {"Pode Estornar Cheque", [](const TUsuarioCadastro& u) { return u.PodeEstornarCheque; }},
        {"Cancela faturamento após bloqueio por prazo.", [](const TUsuarioCadastro& u) { return u.CancelaFaturamentoAposPrazo; }},
        {"Aprova Conferência de OC's", [](const TUsuarioCadastro& u) { return u.AprovaConferenciaOc; }},
        {"Pode Mudar Data?", [](const TUsuarioCadastro& u) { return u.PodeMexerData; }},
        {"Altera Descrição Produto no Orçamento/NF", [](const TUsuarioCadastro& u) { return u.AlteraDescProdOrc; }, true},
        {"Pode Alterar Serial", [](const TUsuarioCadastro& u) { return u.PodeAlterarNumeroDoVoid; }},
        {"Permite imprimir vendas a prazo no relatório de fechamento de caixa",
         [](const TUsuarioCadastro& u) { return u.ImprimeVendaaPrazo; }, true},
        {"Configura Preços de Custo e Venda Manualmente (Cad. Produtos)",
         [](const TUsuarioCadastro& u) { return u.AlteraPrecoCustoVendaManual; }},
        {"Baixa negativação de cliente", [](const TUsuarioCadastro& u) { return u.BaixaNegativacaoCliente; }},
        // Without a branch of his own the user sees every branch anyway.
        {"Imprime relatórios de vendas de outras filiais",
         [](const TUsuarioCadastro& u) { return u.ImprimeRelOutrasFiliais && !u.CodEmpresa.trimmed().isEmpty(); }},
        {"Agendar Envio de XML", [](const TUsuarioCadastro& u) { return u.AgendaEnvioXml; }},
        {"Tipos de pedidos que podem ser cancelados: 51- NF", [](const TUsuarioCadastro& u) { return u.Tipo51; }},
        {"Tipos de pedidos que podem ser cancelados: 55", [](const TUsuarioCadastro& u) { return u.Tipo55; }},
    };
    // The list is built once and shared. A trailing true sets Padrao, which exempts the flag in
    // RecusaFlagsELimites. The authorised quotations flag counts only together with AutorizaSolic,
    // just as gravaLinha stores it, so a ticked box without effect is not refused.
    return flags;
}

// The average term is cut to whole days because gravaLinha stores it that way: 30.9 is compared as
// 30. It is also the one limit whose 0 falls back on the general parameter; in the others 0 means
// no limit.
const std::vector<TLimiteUsuario>& LimitesUsuario() {
    static const std::vector<TLimiteUsuario> limites = {
        {"% Desc. Max. Finalização Orc/Pré-venda", [](const TUsuarioCadastro& u) { return u.PercDescMax; }, 2},
        {"% Desc. Max. Cartão Orc.", [](const TUsuarioCadastro& u) { return u.PercDescMaxCart; }, 2},
        {"Prazo Médio Max. Orc.", [](const TUsuarioCadastro& u) { return std::trunc(u.PrazoMedioMax); }, 0, true},
        {"% Desc. Max. Liquidação Individual/Agrupamentos/Checkout", [](const TUsuarioCadastro& u) { return u.PercMaxDesCliq; }, 2},
        {"% Máximo Desconto (Checkout)", [](const TUsuarioCadastro& u) { return u.PercMaxDescCheckout; }, 0},
    };
    return limites;
}

namespace {

// Limits are shown with at most two decimals, so a difference under half a hundredth is no change:
// 10.00 and 10.004 are equal, 10.00 and 10.01 are not.
bool iguais(double a, double b) { return std::abs(a - b) < 0.005; }
bool semLimite(double v) { return iguais(v, 0.0); }

// Fixed decimals with a comma, for the messages: 12.5 with two decimals gives "12,50".
QString numero(double v, int decimais) { return QString::number(v, 'f', decimais).replace(QLatin1Char('.'), QLatin1Char(',')); }

// What a 0 in the field means, for the refusals.
QString notaZero(const TLimiteUsuario& l, double v, double prazoGeral) {
    // Adds nothing for a value other than 0. For 0 the sentence depends on the limit: it is either
    // free, or follows the general term, which may itself be 0 and so not limit either.
    if (!semLimite(v)) return QString();
    if (!l.SegueParametro) return P(" O valor 0 deixa o limite livre.");
    if (semLimite(prazoGeral)) return P(" O valor 0 segue o prazo médio dos parâmetros, que não o limitam.");
    return P(" O valor 0 segue o prazo médio dos parâmetros (%1).").arg(numero(prazoGeral, 0));
}

// The operator's own limit as the refusal shows it.
QString limiteDoOperador(const TLimiteUsuario& l, double meu, double prazoGeral) {
    // An operator whose own term is 0 is held to the general one, so the message shows that number
    // instead of a puzzling 0.
    if (l.SegueParametro && semLimite(meu))
        return P("%1, o prazo médio dos parâmetros").arg(numero(prazoGeral, l.Decimais));
    return numero(meu, l.Decimais);
}

}  // namespace

// Tells whether a is wider than b when 0 stands for no limit: (0, 10) is true, (10, 0) false, (15,
// 10) true. Equality has to be tested first, or 0 against 0 would count as wider.
bool LimiteMaisAmplo(double a, double b) {
    if (iguais(a, b)) return false;
    if (semLimite(a)) return true;
    if (semLimite(b)) return false;
    return a > b;
}

// Turns the stored value into the one that applies. With a general term of 30, a stored 0 becomes
// 30 and a stored 45 stays 45; if the general term is 0 too, the result still means no limit.
double LimiteEfetivo(const TLimiteUsuario& l, double valor, double prazoGeral) {
    return l.SegueParametro && semLimite(valor) ? prazoGeral : valor;
}

// Compares the values that apply, not the stored ones. With a general term of 30, going from 20 to
// 0 widens the limit (30 against 20), while going from 45 to 0 narrows it.
bool LimiteAmpliado(const TLimiteUsuario& l, double novo, double antes, double prazoGeral) {
    return LimiteMaisAmplo(LimiteEfetivo(l, novo, prazoGeral), LimiteEfetivo(l, antes, prazoGeral));
}

// A new value of 0 gives false before any comparison, in line with RecusaFlagsELimites, which
// passes over it for other users. A reference without limit also gives false, as nothing is wider.
bool LimiteConcedido(const TLimiteUsuario& l, double novo, double referencia, double prazoGeral) {
    return !semLimite(novo) && LimiteAmpliado(l, novo, referencia, prazoGeral);
}

// Works on the given values alone, without the database. Only what this save changes is judged:
// atual is empty for a new user, and then each flag set counts as given. With proprio the user is
// altering himself, and total access does not help him there.
QString RecusaFlagsELimites(const TUsuarioCadastro& novo, const std::optional<TUsuarioCadastro>& atual,
                            const std::optional<TUsuarioCadastro>& doOperador, bool total, bool proprio,
                            double prazoGeral) {
    for (const TFlagUsuario& f : FlagsUsuario()) {
        // Taking a flag away, or leaving one the user already has, passes even if the operator
        // lacks it.
        if (!f.Valor(novo) || (atual && f.Valor(*atual))) continue;  // not given now
        if (f.Padrao) continue;  // every new user has it
        if (proprio) return P("Você não pode ampliar as suas próprias permissões: \"%1\".").arg(P(f.Legenda));
        if (!total && !(doOperador && f.Valor(*doOperador)))
            return P("Você não pode conceder a permissão \"%1\", que você não tem.").arg(P(f.Legenda));
    }
    for (const TLimiteUsuario& l : LimitesUsuario()) {
        const double v = l.Valor(novo);
        // An unchanged limit passes even when it is above the operator's own, so that he can still
        // save the user's other data.
        if (atual && iguais(v, l.Valor(*atual))) continue;  // kept as it was
        // The user may lower his own limit but not widen it. Without a stored row there is nothing
        // to compare with, so that counts as widening.
        if (proprio && (!atual || LimiteAmpliado(l, v, l.Valor(*atual), prazoGeral)))
            return P("Você não pode ampliar o seu próprio limite \"%1\".").arg(P(l.Legenda)) + notaZero(l, v, prazoGeral);
        if (proprio || semLimite(v) || total) continue;  // the cleared value grants nothing
        // Reached only without total access, so an empty doOperador means that the operator has no
        // row in CADUSUA.
        if (!doOperador) return P("Você não pode conceder o limite \"%1\": você não tem esse limite.").arg(P(l.Legenda));
        const double meu = l.Valor(*doOperador);
        // With an own limit of 10, a new 12 is refused and 8 passes. For the average term, an own
        // 0 with a general term of 30 refuses 45 and names 30 as the operator's limit.
        if (LimiteConcedido(l, v, meu, prazoGeral))
            return P("Você não pode conceder no limite \"%1\" um valor acima do seu (%2).")
                .arg(P(l.Legenda), limiteDoOperador(l, meu, prazoGeral));
    }
    return QString();
}

// A missing or negative parameter becomes 0, which the comparisons read as no limit.
double PrazoMedioGeral(const QSqlDatabase& conexao) {
    const TParaCadAlcada p = LeParaCadAlcada(conexao);
    return p.PrazoMedioOrc && *p.PrazoMedioOrc >= 0 ? *p.PrazoMedioOrc : 0.0;
}

QString VerificaFlagsELimites(const QSqlDatabase& conexao, const QString& operador, const TGravacaoUsuario& g,
                              const QString& sistema) {
    const QString login = g.Usuario.Usuario.trimmed();
    const QString quem = operador.trimmed();
    std::optional<TUsuarioCadastro> atual;
    // If the login has no row in an alteration, atual stays empty and the values are judged as for
    // a new user.
    if (g.Modo != QLatin1Char('I')) atual = LeUsuarioCadastro(conexao, login);
    const bool proprio = login.compare(quem, Qt::CaseInsensitive) == 0;
    const bool total = CarregaDireitos(conexao, quem, sistema).Total;
    // Not read for an operator with total access, because RecusaFlagsELimites does not look at it
    // in that case.
    const std::optional<TUsuarioCadastro> doOperador = total ? std::nullopt : LeUsuarioCadastro(conexao, quem);
    return RecusaFlagsELimites(g.Usuario, atual, doOperador, total, proprio, PrazoMedioGeral(conexao));
}

// Runs the refusals in order, first those that need no database, and returns the first one found.
// It needs the same data that GravaUsuario will receive: a change made in between would go
// unchecked.
QString VerificaPermissaoGravacao(const QSqlDatabase& conexao, const TOperadorCadastro& operador,
                                  const TGravacaoUsuario& g, const QString& sistema) {
    const bool inclusao = g.Modo == QLatin1Char('I');
    // Levels 2 and 3 may include and alter; deleting needs 3, as VerificaPermissaoExclusao asks.
    if (operador.Nivel != QLatin1String("2") && operador.Nivel != QLatin1String("3"))
        return inclusao ? P("Seu nível de acesso não permite incluir usuários.")
                        : P("Seu nível de acesso não permite alterar usuários.");
    if (operador.SomenteServidor)
        return P("Usuários só podem ser incluídos, alterados ou excluídos no servidor.");
    const QString login = g.Usuario.Usuario.trimmed();
    // Applies to whoever asks, ADMIN included. A first inclusion of ADMIN goes on to the next
    // test, which leaves it to a master.
    if (login.toUpper() == QLatin1String("ADMIN") && !inclusao) return P("Usuário ADMIN não pode ser alterado/excluido.");
    if (const QString r = VerificaAlvoMestre(operador, login); !r.isEmpty()) return r;
    // The users in Replicar have their marker and accesses overwritten by the save, so they get
    // the same protection as the main target.
    if (!inclusao)
        for (const QString& destino : g.Replicar)
            if (const QString r = VerificaAlvoMestre(operador, destino); !r.isEmpty()) return r;
    if (!LoginMestre(operador.Login)) {
        // Stays empty for a new user, so an operator who is not a master can include users only
        // with no company. In an alteration the company must come back as it was.
        QString atual;
        if (!inclusao)
            if (const auto u = LeUsuarioCadastro(conexao, login)) atual = u->CodEmpresa;
        if (g.Usuario.CodEmpresa.trimmed() != atual)
            return P("Somente os usuários ADMIN e MESTRE podem definir a empresa do usuário.");
    }
    if (g.Importacao) {
        const QString erro = verificaImportacao(conexao, operador.Login, *g.Importacao, sistema);
        if (!erro.isEmpty()) return erro;
    }
    std::vector<TNivelOpcao> niveis;
    if (g.TipoAcesso == AcessoPersonalizado) {
        niveis = niveisDe(AcessosDaGrade(g.Grade));
        // gravaAcessos will write this clients row besides the grid, so it has to be checked too.
        // "4" ranks as 1, which means the operator needs at least that much on the clients option.
        if (g.Usuario.NaoAlteraOuExclui) niveis.push_back({P(OpcaoClientes), P("4"), P(ExtensoClientes)});
    }
    // A user who has Total keeps it with whoever may alter him; giving it
    // anew (to him or, by the copy, to others) needs the marker.
    int tipo = g.TipoAcesso;
    // The type is lowered instead of the check being skipped, so the operator still needs total
    // access to this module.
    if (tipo == AcessoTotal && !inclusao && g.Replicar.isEmpty() &&
        LeAlfa(conexao, login) == QLatin1String(MarcadorAcessoTotal))
        tipo = AcessoTotalModulo;
    if (const QString r = VerificaConcessao(conexao, operador.Login, sistema, tipo, niveis); !r.isEmpty()) return r;
    return VerificaFlagsELimites(conexao, operador.Login, g, sistema);
}

// Level 2 is not enough here, unlike in an alteration, and a master login is refused whoever the
// operator is.
QString VerificaPermissaoExclusao(const TOperadorCadastro& operador, const QString& login) {
    if (operador.Nivel != QLatin1String("3")) return P("Seu nível de acesso não permite excluir usuários.");
    if (operador.SomenteServidor) return P("Usuários só podem ser incluídos, alterados ou excluídos no servidor.");
    if (LoginMestre(login.trimmed())) return P("Este usuário não pode ser apagado.");
    return QString();
}

namespace {

// Inserts or updates the CADUSUA row. It opens no transaction of its own and relies on the one in
// GravaUsuario.
void gravaLinha(const QSqlDatabase& conexao, const TGravacaoUsuario& g) {
    const TUsuarioCadastro& u = g.Usuario;
    const bool inclusao = g.Modo == QLatin1Char('I');
    const QString login = u.Usuario.trimmed();
    // One list of columns and values serves both statements, and each column name is also its
    // parameter name, so a new column needs one entry here and its reading in LeUsuarioCadastro.
    // ALFA is rewritten at each save: it gets the marker for Total and is emptied for the other
    // types, which is what takes Total away from a user.
    std::vector<std::pair<QString, QVariant>> c = {
        {P("USUARIO"), login},
        {P("NOME"), u.Nome}, {P("LOTACAO"), u.Lotacao}, {P("CARGO"), u.Cargo}, {P("RE"), u.RE},
        {P("RAMAL"), u.Ramal}, {P("DEPARTAMENTO"), u.Departamento}, {P("EQUIPAMENTO"), u.Equipamento},
        {P("IMPRESSORA"), u.Impressora}, {P("CODVENDEDOR"), u.CodVendedor}, {P("CODEMPRESA"), u.CodEmpresa},
        {P("DIGITAL1"), u.Digitais.Digital1}, {P("DIGITAL2"), u.Digitais.Digital2}, {P("DIGITAL3"), u.Digitais.Digital3},
        {P("CODCOMPRADOR"), u.CodComprador},
        {P("AUTORIZAOC"), SN(u.AutorizaOC)}, {P("AUTORIZASOLIC"), SN(u.AutorizaSolic)},
        {P("AUTORIZADIRETA"), SN(u.AutorizaDireta && u.AutorizaSolic)},
        {P("HABILITAPRECODECUSTOORDPROD"), UM(u.HabilitaPrecodeCustoOrdProd)},
        {P("AUTORIZALIMCLI"), SN(u.AutorizaLimCli)}, {P("GERENTE"), SN(u.Gerente)},
        {P("LIBERATROCA"), SN(u.LiberaTroca)}, {P("USUARIOSDESCLIQ"), SN(u.UsuariosDescLiq)},
        {P("PODEBAIXARCHEQUE"), SN(u.PodeBaixarCheque)}, {P("PODEESTORNARCHEQUE"), SN(u.PodeEstornarCheque)},
        {P("NAOALTERAOUEXCLUI"), SN(u.NaoAlteraOuExclui)}, {P("UTILIZAPIPEDRIVE"), UM(u.UtilizaPipedrive)},
        {P("CANCELAFATURAMENTOAPOSPRAZO"), UM(u.CancelaFaturamentoAposPrazo)},
        {P("APROVACONFERENCIAOC"), UM(u.AprovaConferenciaOc)}, {P("PODEMEXERDATA"), SN(u.PodeMexerData)},
        {P("ALFA"), g.TipoAcesso == AcessoTotal ? P(MarcadorAcessoTotal) : QString()},
        {P("PERCDESCMAX"), u.PercDescMax}, {P("PERCDESCMAXCART"), u.PercDescMaxCart},
        {P("PRAZOMEDIOMAX"), static_cast<int>(std::trunc(u.PrazoMedioMax))},
        {P("PERCMAXDESCLIQ"), u.PercMaxDesCliq}, {P("PERCMAXDESCCHECKOUT"), u.PercMaxDescCheckout},
        {P("ALTERADESCPRODORC"), SN(u.AlteraDescProdOrc)}, {P("TIPOSPEDIDOCANCELA"), u.TiposPedidoCancela()},
        {P("CODOPERCAUTORIZADOS"), u.CodOpercAutorizados}, {P("PODEALTERARNUMERODOVOID"), SN(u.PodeAlterarNumeroDoVoid)},
        {P("TEMPOOCIOSO"), static_cast<int>(std::trunc(u.TempoOcioso))}, {P("PRECOSAALTERAR"), u.PrecosAAlterar},
        {P("TPVENDAAUTORIZADOS"), u.TpVendaAutorizados}, {P("TPLANCBANCARIO"), u.TpLancBancario},
        {P("TPVENDAAUTORIZADOSORC"), u.TpVendaAutorizadosOrc}, {P("TPVENDAAUTCHECKOUT"), u.TpVendaAutCheckout},
        {P("IMPRIMEVENDAAPRAZO"), SN(u.ImprimeVendaaPrazo)}, {P("CODIGOALEATORIO"), u.CodigoAleatorio},
        {P("ALTERAPRECOCUSTOVENDAMANUAL"), UM(u.AlteraPrecoCustoVendaManual)},
        {P("BAIXANEGATIVACAOCLIENTE"), UM(u.BaixaNegativacaoCliente)},
        {P("EXIBE_STATUS_BACKUPNOW"), UM(u.ExibeStatusBackupNow)},
        {P("IMPRIMERELOUTRASFILIAIS"), UM(u.ImprimeRelOutrasFiliais)}, {P("AGENDAENVIOXML"), UM(u.AgendaEnvioXml)},
    };
    // In an alteration an empty Senha means that nothing was typed, and the column is left out so
    // the old password stays. A new user always gets a value.
    if (!u.Senha.isEmpty() || inclusao) c.emplace_back(P("SENHA"), CodificaSenha(u.Senha, 8));
    if (g.GravaPerfilCE) c.emplace_back(P("CODPERFILCE"), u.CodPerfilCE);
    // Some databases may lack this column, and naming it would make the whole statement fail.
    if (ExisteCampo(conexao, P("CADUSUA"), P("ATIVO"))) c.emplace_back(P("ATIVO"), SN(u.Ativo));
    // Set only at the inclusion; an alteration leaves whatever the row holds.
    if (inclusao) c.emplace_back(P("PERMISSAOABAPRECO"), 1);

    TQueryBdeDbExpress q(conexao);
    if (inclusao) {
        QStringList nomes, valores;
        for (const auto& [nome, valor] : c) {
            nomes << nome;
            valores << P(":") + nome;
        }
        q.SQL() << P("Insert Into CadUsua (") + nomes.join(P(", ")) + P(")") << P("Values (") + valores.join(P(", ")) + P(")");
    } else {
        QStringList sets;
        for (const auto& [nome, valor] : c) sets << nome + P(" = :") + nome;
        // The key has a parameter name of its own because USUARIO is already in the Set list. The
        // text becomes "Update CadUsua Set USUARIO = :USUARIO, NOME = :NOME ... Where Usuario =
        // :PCHAVE".
        q.SQL() << P("Update CadUsua Set ") + sets.join(P(", ")) << P("Where Usuario = :PCHAVE");
        q.ParamByName(P("PCHAVE")) = login;
    }
    for (const auto& [nome, valor] : c) q.ParamByName(nome) = valor;
    // An update that does not touch exactly one row raises an error, which makes GravaUsuario undo
    // the save before any access is written.
    if (q.ExecSQL() != 1 && !inclusao) throw Erro(P("Usuário não encontrado."));
}

// Stores the access type and the levels for this module. The order matters: the user's own rows
// come first because the replication copies them from the table, and the clean-up for Total comes
// last because the type row is written at the start.
void gravaAcessos(const QSqlDatabase& conexao, const TGravacaoUsuario& g, const QString& sistema) {
    const QString login = g.Usuario.Usuario.trimmed();
    const int t = g.TipoAcesso;
    if (ExisteAcessoModulo(conexao, login, sistema)) AtualizaAcessoModulo(conexao, login, sistema, t);
    else InsereAcessoModulo(conexao, login, sistema, t);
    // With an import the type row just written gives way to one with the origin's type in this
    // module.
    if (g.Importacao) {
        ApagaAcessoModulo(conexao, login, sistema);
        ApagaAcessos(conexao, login, sistema);
        InsereAcessoModulo(conexao, login, sistema, LeTipoAcesso(conexao, g.Importacao->Origem, sistema));
    }
    // The module's rows are rebuilt from nothing, so options that lost their level disappear and
    // none is stored twice. For the other two types no row is written back.
    ApagaAcessos(conexao, login, sistema);
    if (t == AcessoPersonalizado) {
        for (const TAcessoGravado& a : AcessosDaGrade(g.Grade)) InsereAcesso(conexao, login, sistema, a.Opcao, a.Nivel, a.Extenso);
        if (g.Usuario.NaoAlteraOuExclui) {
            TQueryBdeDbExpress q(conexao);
            // Searched by path, since the grid may just have written the clients row. If it did,
            // its level is overwritten with "4"; otherwise the row is added. Either way the box
            // wins over the level chosen in the grid.
            q.SQL() << P("Select Count(*) as Qtde From Acessos Where Usuario = :PUsuario And SistemaC = :PSistemaC And Extenso = :PExtenso");
            q.ParamByName(P("PUsuario")) = login;
            q.ParamByName(P("PSistemaC")) = sistema;
            q.ParamByName(P("PExtenso")) = P(ExtensoClientes);
            q.Open();
            const bool existe = q.FieldByName(P("QTDE")).toInt() > 0;
            q.Close();
            if (existe) AtualizaAcesso(conexao, login, sistema, P("4"), P(ExtensoClientes));
            else InsereAcesso(conexao, login, sistema, P(OpcaoClientes), P("4"), P(ExtensoClientes));
        }
    }
    if (g.Modo == QLatin1Char('A')) {
        for (const QString& destino : g.Replicar) {
            // The user himself has to be skipped: the delete below would remove the very rows that
            // are about to be copied.
            if (destino.trimmed().isEmpty() || destino.trimmed() == login) continue;
            // Reads the marker that gravaLinha has already stored in this transaction. A source
            // without the marker passes that on as well, so the target does not keep an older
            // Total.
            ReplicaAlfa(conexao, destino, login);
            ApagaAcessos(conexao, destino, sistema);
            TQueryBdeDbExpress q(conexao);
            // The cast gives the parameter a type, which a bare parameter in a select list does
            // not have. The rows keep their module, option, level and path; only the user changes.
            q.SQL() << P("Insert Into Acessos (Usuario, SistemaC, OpcaoMenu, NivelAcess, Extenso)")
                    << P("Select CAST(:PDestino AS VARCHAR(20)), SistemaC, OpcaoMenu, NivelAcess, Extenso From Acessos")
                    << P("Where Usuario = :PUsuario And SistemaC = :PSistemac");
            q.ParamByName(P("PDestino")) = destino;
            q.ParamByName(P("PUsuario")) = login;
            q.ParamByName(P("PSistemac")) = sistema;
            q.ExecSQL();
            if (ExisteAcessoModulo(conexao, destino, sistema)) AtualizaAcessoModulo(conexao, destino, sistema, t);
            else InsereAcessoModulo(conexao, destino, sistema, t);
        }
    }
    // The marker in ALFA already gives everything, so no row of this module has to remain for the
    // user. Rows of other modules are not touched here.
    if (t == AcessoTotal) {
        ApagaAcessos(conexao, login, sistema);
        ApagaAcessoModulo(conexao, login, sistema);
    }
}

}  // namespace

// Saves it all or nothing: any exception undoes the transaction and goes on to the caller
// unchanged. The transaction starts outside the try, so a failure to start it is not followed by a
// cancel.
void GravaUsuario(QSqlDatabase& conexao, const TGravacaoUsuario& g, const QString& sistema) {
    IniciaTransacao(conexao, 1);
    try {
        gravaLinha(conexao, g);
        // Has to come before gravaAcessos, which then replaces this module's rows with those of
        // the grid; run the other way round, the copy would come on top of what the operator
        // chose.
        if (g.Importacao) CopiaAcessos(conexao, g.Usuario.Usuario.trimmed(), g.Importacao->Origem,
                                       g.Importacao->TodosModulos ? std::nullopt : std::optional(sistema));
        gravaAcessos(conexao, g, sistema);
        // When no list is given, this step is skipped and the stored operation types are not
        // written.
        if (g.TiposOperacao) GravaTiposOperacao(conexao, g.Usuario.Usuario.trimmed(), *g.TiposOperacao);
        ConfirmaTransacao(conexao, 1);
    } catch (...) {
        CancelaTransacao(conexao, 1);
        throw;
    }
}

// Despite its name it runs the query itself and tells whether MOVLOG has a row of this login.
bool FMontaSqlMovLog(const QSqlDatabase& conexao, const QString& login) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("SELECT USUARIO FROM MOVLOG ") << P("WHERE USUARIO = :PUSUARIO  ");
    q.ParamByName(P("PUSUARIO")) = login;
    q.Open();
    const bool r = !q.IsEmpty();
    q.Close();
    return r;
}

// Only gives the verdict and deletes nothing. The first case that fits wins: a user found both in
// operador and in MOVLOG is reported as Operador.
TResultadoExclusao AvaliaExclusao(const QSqlDatabase& conexao, const QString& login) {
    if (LoginMestre(login.trimmed())) return TResultadoExclusao::Recusada;
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P(" SELECT * FROM operador WHERE operador.usuario = :PUsuario ");
    q.ParamByName(P("PUsuario")) = login;
    q.Open();
    const bool operador = !q.IsEmpty();
    q.Close();
    if (operador) return TResultadoExclusao::Operador;
    if (FMontaSqlMovLog(conexao, login)) return TResultadoExclusao::TemMovimento;
    return TResultadoExclusao::Confirmar;
}

// Changes just the flag and leaves the row and its accesses in place. It needs the ATIVO column,
// and a login without a row changes nothing and raises nothing.
void DesativaUsuario(QSqlDatabase& conexao, const QString& login) {
    TQueryBdeDbExpress q(conexao);
    q.SQL() << P("Update CadUsua Set Ativo = 'N' Where Usuario = :PUsuario");
    q.ParamByName(P("PUsuario")) = login;
    q.ExecSQL();
}

// Repeats the refusal of master logins as an exception, before the transaction starts. The
// operator's level and the user's movement are not looked at here.
void ApagaUsuario(QSqlDatabase& conexao, const QString& login) {
    if (LoginMestre(login.trimmed())) throw Erro(P("Este usuário não pode ser apagado."));
    IniciaTransacao(conexao, 1);
    try {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << P("Delete From CadUsua Where Usuario = :PUsuario");
        q.ParamByName(P("PUsuario")) = login;
        q.ExecSQL();
        // nullopt removes the rows of every module, not just the current one; otherwise a user
        // later included with the same login would inherit them.
        ApagaAcessos(conexao, login, std::nullopt);
        ApagaAcessoModulo(conexao, login, std::nullopt);
        ExcluiTiposOperacao(conexao, login);
        ConfirmaTransacao(conexao, 1);
    } catch (...) {
        CancelaTransacao(conexao, 1);
        throw;
    }
}
