#pragma once
// The user record of the user registration (one CADUSUA row), how it is read
// and written, who may write what, the save of one user with his module
// access, rights, copies and operation types in one transaction, and the
// deletion.
//
// The stored password is never decoded for the window: it only tells whether
// one exists. In an alteration an empty password keeps the stored one.
//
// Statements run on the connection given (the main window's CnVeltrax) with
// bound values. Database errors are raised as Erro.

#include "signon/core/senhabiometrica.h"
#include "usuarios/core/acessosusuario.h"
#include "usuarios/core/importacaoacessos.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

struct TUsuarioCadastro {
    QString Usuario;
    QString Senha;  // typed, plain; on reading: empty (see TemSenha)
    bool TemSenha = false;
    QString Nome, Lotacao, Cargo, RE, Ramal, Departamento, Equipamento, Impressora;
    QString CodVendedor, CodEmpresa, CodPerfilCE, CodComprador;
    TDigitais Digitais;
    // "S"/"N" columns.
    bool AutorizaOC = false, AutorizaSolic = false, AutorizaDireta = false, AutorizaLimCli = false;
    bool Gerente = false, LiberaTroca = false, UsuariosDescLiq = false, PodeBaixarCheque = false;
    bool PodeEstornarCheque = false, NaoAlteraOuExclui = false, Ativo = true, PodeMexerData = false;
    bool AlteraDescProdOrc = true, PodeAlterarNumeroDoVoid = false, ImprimeVendaaPrazo = true;
    // 1/0 columns.
    bool HabilitaPrecodeCustoOrdProd = false, UtilizaPipedrive = false, CancelaFaturamentoAposPrazo = false;
    bool AprovaConferenciaOc = false, AlteraPrecoCustoVendaManual = false, BaixaNegativacaoCliente = false;
    bool ExibeStatusBackupNow = false, ImprimeRelOutrasFiliais = false, AgendaEnvioXml = false;
    // Limits.
    double PercDescMax = 0, PercDescMaxCart = 0, PercMaxDesCliq = 0, PercMaxDescCheckout = 0;
    double PrazoMedioMax = 0;  // stored truncated
    double TempoOcioso = 0;
    // Selections.
    bool Tipo51 = false, Tipo55 = false;
    QString CodOpercAutorizados, TpVendaAutorizados, TpLancBancario, TpVendaAutorizadosOrc, TpVendaAutCheckout;
    QString PrecosAAlterar;
    int CodigoAleatorio = 0;
    QString Alfa;  // as stored (read only)

    // "51/" and "55/" for the ticked boxes.
    QString TiposPedidoCancela() const;
};

// The row of the login (exact); none when there is none.
std::optional<TUsuarioCadastro> LeUsuarioCadastro(const QSqlDatabase& conexao, const QString& login);
bool ExisteUsuario(const QSqlDatabase& conexao, const QString& login);

// The rules of the password's uniqueness: only for the two companies named
// here is a password used by another user refused.
bool EmpresaExigeSenhaUnica(const QString& nomeEmpresa);
bool SenhaRepetida(const QSqlDatabase& conexao, const QString& login, const QString& senha);

// The first numeric limit below 0, by its control name; empty when none.
QString LimiteNegativo(const TUsuarioCadastro& u);

// Who runs the window.
struct TOperadorCadastro {
    QString Login;
    QString Nivel;                  // the window's level "0" to "3"
    bool SomenteServidor = false;   // offline handling on a station that is not the server
};

// Copy of another user's rights chosen by "Importar Acessos" (done by the save).
struct TImportacaoAcessos {
    QString Origem;
    bool TodosModulos = true;
};

// One save of the window's Ok.
struct TGravacaoUsuario {
    QChar Modo;  // 'I' or 'A'
    TUsuarioCadastro Usuario;
    bool GravaPerfilCE = false;  // PARAFAT.UtilizaControleEntrega is "S"
    int TipoAcesso = AcessoTotal;
    std::vector<TLinhaGrade> Grade;
    std::optional<TImportacaoAcessos> Importacao;
    QStringList Replicar;  // users marked for the copy (alteration only)
    // Pending operation types of the dialog: none when it was not opened;
    // {"XXX"} when every mark was removed.
    std::optional<QStringList> TiposOperacao;
};

// Why the operator may not save this (empty when he may). Checks the
// window's level, the offline rule, ADMIN and MESTRE, the branch code and
// what the operator may grant: rights (VerificaConcessao), flags and limits
// (VerificaFlagsELimites), also through an import or a copy to other users.
QString VerificaPermissaoGravacao(const QSqlDatabase& conexao, const TOperadorCadastro& operador,
                                  const TGravacaoUsuario& g, const QString& sistema);
// ADMIN and MESTRE have everything by their login alone: only ADMIN or
// MESTRE may include, alter or delete them (the login compared without
// regard to case or blanks). Empty when the operator may touch login.
QString VerificaAlvoMestre(const TOperadorCadastro& operador, const QString& login);

// The yes/no permissions of a user that give him something ("É Gerente",
// "Pode Mudar Data?" ...), by the caption of their box, and the limits
// (discount and term), by the caption of their field.
struct TFlagUsuario {
    const char* Legenda;
    bool (*Valor)(const TUsuarioCadastro&);
    // Ticked for every new user by the window: ticking it grants nothing.
    bool Padrao = false;
};
struct TLimiteUsuario {
    const char* Legenda;
    double (*Valor)(const TUsuarioCadastro&);
    int Decimais;
    // 0 follows the general parameter (PARACAD.PrazoMedioOrc) rather than
    // leaving the limit free.
    bool SegueParametro = false;
};
const std::vector<TFlagUsuario>& FlagsUsuario();
const std::vector<TLimiteUsuario>& LimitesUsuario();
// The suite reads a discount limit of 0 as no limit (the supervisor
// authorisation's discount): 0 is wider than any other value. True when a
// gives more than b.
bool LimiteMaisAmplo(double a, double b);
// The limit a value gives: the term's 0 is the general parameter's term
// (prazoGeral; 0 there too: no limit).
double LimiteEfetivo(const TLimiteUsuario& l, double valor, double prazoGeral);
// A user's limit changed from antes to novo gives him more.
bool LimiteAmpliado(const TLimiteUsuario& l, double novo, double antes, double prazoGeral);
// A limit set to novo by an operator grants more than referencia (the
// operator's own): 0, the window's cleared value, grants nothing.
bool LimiteConcedido(const TLimiteUsuario& l, double novo, double referencia, double prazoGeral);

// Flags and limits: why novo may not replace atual (none: a new user).
// Nobody raises his own (proprio): no flag turned on, no limit widened. An
// operator without total access to the module (total) grants no flag he
// lacks and no limit wider than his own (doOperador: his row; none: he has
// none of them); what the user already had may stay, and a value the window
// gives every new user (a cleared limit, a box it ticks) is no grant.
// prazoGeral: the general parameter's term (0: none).
QString RecusaFlagsELimites(const TUsuarioCadastro& novo, const std::optional<TUsuarioCadastro>& atual,
                            const std::optional<TUsuarioCadastro>& doOperador, bool total, bool proprio,
                            double prazoGeral = 0);
// The general parameter's term (PARACAD.PrazoMedioOrc when the column exists
// and is not negative; else 0).
double PrazoMedioGeral(const QSqlDatabase& conexao);
// The same, reading the operator's row and rights, the user's stored row and
// the general parameter.
QString VerificaFlagsELimites(const QSqlDatabase& conexao, const QString& operador, const TGravacaoUsuario& g,
                              const QString& sistema);
// Why the operator may not delete (empty when he may).
QString VerificaPermissaoExclusao(const TOperadorCadastro& operador, const QString& login);

// The level an option's row grants, for comparisons: "1" to "3", "4" (the
// clients restriction) as "1", anything else 0.
int ForcaNivel(const QString& nivel);
// Why the operator may not give, in the module, the access type tipo (0, 1 or
// 2) and these option levels; empty when he may. An operator with total
// access to the module may give any level and Total ao Módulo; the type Total
// (the marker in CADUSUA.Alfa, every module) only ADMIN, MESTRE and who has
// the marker himself may give. The refusal names the option by its menu path
// and the module as this one or another one, never by their codes.
QString VerificaConcessao(const QSqlDatabase& conexao, const QString& operador, const QString& sistema, int tipo,
                          const std::vector<TNivelOpcao>& niveis);
// The widest access type the operator may give in the module: Total,
// Total ao Módulo or Personalizado (what a new user starts with).
int TipoAcessoMaisAmplo(const QSqlDatabase& conexao, const QString& operador, const QString& sistema);

// The save: the user row, the copy of an import, the module access, the
// rights, the copies to the marked users and the operation types, all in
// transaction 1 of the connection; on failure everything is rolled back and
// the failure raised.
void GravaUsuario(QSqlDatabase& conexao, const TGravacaoUsuario& g, const QString& sistema);

// The rights rows a save writes for a Personalizado grid: (option, level,
// path), a later row of the same option replacing an earlier one, an option
// without a level removing it; plus the clients row "4" when asked.
struct TAcessoGravado {
    QString Opcao, Nivel, Extenso;
};
std::vector<TAcessoGravado> AcessosDaGrade(const std::vector<TLinhaGrade>& grade);

// The deletion.
enum class TResultadoExclusao { Recusada, Operador, TemMovimento, Confirmar };
// MESTRE and ADMIN are refused; a user named in OPERADOR is linked; one with
// MOVLOG rows has movements; any other may be deleted.
TResultadoExclusao AvaliaExclusao(const QSqlDatabase& conexao, const QString& login);
bool FMontaSqlMovLog(const QSqlDatabase& conexao, const QString& login);
// Ativo := "N" at once.
void DesativaUsuario(QSqlDatabase& conexao, const QString& login);
// Deletes the row, the rights and module access of every module and the
// operation types, in one transaction.
void ApagaUsuario(QSqlDatabase& conexao, const QString& login);
