#pragma once
// What the login reads from the suite's database besides the user's row:
// the active branches, the registration parameters that pin or open the
// branch fields and bound the movement date, the server's date, the MVGERAL
// triggers, the module access type, the customer code, the update lock and
// the usage service's address.
//
// Each function runs on the connection it is given (the main window's
// CnVeltrax), except the PARADIV parameters, which go through the parameter
// cache (the program's connection). Database errors are raised as Erro.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <vector>

// One active branch as the login uses it.
struct TFilialLogin {
    QString Codigo;
    QString Nome;
    QString Estado;
    QString Cgc;
    QString Endereco;
    QString CodCidade;
};

// FILIAIS with FilialAtiva 'S', by code.
std::vector<TFilialLogin> FiliaisAtivas(const QSqlDatabase& conexao);
// The branch of that code in the list (exact); none when absent.
std::optional<TFilialLogin> LocalizaFilial(const std::vector<TFilialLogin>& filiais, const QString& codigo);

// The workstation's branch: FILIALLOCAL when PARACAD has ACESSOFILIALLOCAL
// and it is 1 with a FILIALLOCAL that is not blank; empty otherwise.
QString FilialLocal(const QSqlDatabase& conexao);
// PARACAD.AbrirComboFiliais; none when the column does not exist.
std::optional<QString> AbrirComboFiliais(const QSqlDatabase& conexao);
// True when PARACAD has BLOQLOGINDATASUPSERV and it is "S": the movement
// date may not be later than the server's date.
bool BloqueiaDataAposServidor(const QSqlDatabase& conexao);
// The server's date.
QDate DataServidor(const QSqlDatabase& conexao);

// True when one of the MVGERAL triggers (MVGERAL_AD0, _AI0, _AU0, _BI0) is
// inactive. A trigger that does not exist is not counted.
bool TriggersMvGeralDesativados(const QSqlDatabase& conexao);
inline constexpr const char* MensagemTriggersMvGeral =
    "Atenção!!! Os triggers da MvGeral estão desativados ou não foram criados.\r"
    "O sistema só poderá ser utilizado quando esses triggers estiverem criados e ativados. Chamar suporte!";

// ACESSOMODULO.TipoAcesso of the user in the module; 0 without a row.
// 1 is total access to the module.
int TipoAcessoModulo(const QSqlDatabase& conexao, const QString& sistema, const QString& usuario);

// SENHAINSTALACAO.CODCLIENTE of the branch; empty without a row.
QString CodigoClienteDaFilial(const QSqlDatabase& conexao, const QString& codEmpresa);

// The update lock: PARADIV "ATUALIZANDO_BD" is 1 while a database update
// runs on the machine named by "MAQUINA_ATLZ_BD".
struct TBloqueioAtualizacao {
    bool Ativo = false;
    QString Maquina;
};
TBloqueioAtualizacao LeBloqueioAtualizacao();
// Writes "ATUALIZANDO_BD" back as 0 (ADMIN's entry releases the lock).
void LiberaBloqueioAtualizacao();
QString MensagemBloqueioAtualizacao(const QString& maquina);

// UrlDataAnalytics and TokenDataAnalytics (CarregaConfiguracaoDataAnalytics);
// a failure to read them is logged and does not stop the login.
void CarregaServicoUso();
