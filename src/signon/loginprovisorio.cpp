/*
 * Both roads into the program, the silent one with the menu's values and the small modal window,
 * end in efetuaLogin, which refuses by throwing and returns normally only when the login stands.
 * Its checks on user, password, branch and date come before the first write to the session, so a
 * refusal leaves TSessao and the global values as they were. The two callers turn the exception
 * into a message: the silent road then returns false, while the window stays open for another try.
 */
#include "signon/loginprovisorio.h"

#include "data/conexoesmenu.h"
#include "base/globais.h"
#include "base/criptografia.h"
#include "base/erro.h"
#include "base/logarquivo.h"
#include "widgets/messageutil.h"
#include "data/sessao.h"
#include "data/cadusua.h"
#include "data/filiais.h"
#include "data/dataanalytics.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

void TLoginProvisorio::efetuaLogin(const QString& usuario, const QString& senha, const QString& filial, const QDate& data) {
    const QSqlDatabase conexao = TMenuPrinConexoes::CnVeltrax();
    const QString login = usuario.trimmed().toUpper();
    auto cadastro = TCadusuaDao(conexao).busca(login);
    if (!cadastro) throw Erro(QStringLiteral("Usuário não cadastrado."));
    // Only an "N", in either case and with blanks around it, blocks the user; an empty field
    // counts as active.
    if (cadastro->Ativo().trimmed().toUpper() == QLatin1String("N")) throw Erro(QStringLiteral("Usuário inativo."));
    // User passwords are stored as three-digit codes of 8 characters.
    const QString guardada = cadastro->Senha().trimmed();
    const QString decodificada = guardada.isEmpty() ? QString() : DecodificaSenha(guardada, 8);
    // Blanks at both ends are ignored on either side, but upper and lower case must match.
    if (decodificada.trimmed() != senha.trimmed()) throw Erro(QStringLiteral("Senha inválida."));
    if (!TFiliaisDao(conexao).buscaPorCodigo(filial.trimmed())) throw Erro(QStringLiteral("Empresa não cadastrada."));
    if (!data.isValid()) throw Erro(QStringLiteral("Data de movimento inválida."));

    TSessao& sessao = TSessao::getInstancia();
    sessao.setFilialLogada(filial.trimmed());
    sessao.setColFiliais();
    sessao.setEmpresa(NomeEmpresaGeral.get());
    sessao.setDataMovimento(data.startOfDay());
    sessao.setUsuarioLogado(login);
    sessao.setSistema(QStringLiteral("STG"));
    sessao.setVersao(QString::fromLatin1(VersaoPrograma));
    // These take the same trimmed branch and upper-case login as the session, so that code reading
    // either source sees equal values.
    CodEmpresaLogada.set(filial.trimmed());
    UsuarioLogadoLogin.set(login);

    // The usage service's address and token; without them no usage report
    // is sent, which must not stop the login.
    try {
        CarregaConfiguracaoDataAnalytics();
    } catch (const std::exception& e) {
        getLogArquivo()->Alerta(QStringLiteral("TLoginProvisorio"),
                                QStringLiteral("Falha ao ler o endereço do serviço de uso: ") + mensagemDe(e));
    }

    // As every login does: archive the log files grown too large. The pass
    // runs on the log's own thread; nothing it meets may undo the login.
    try {
        getLogArquivo()->ValidaLogs();
    } catch (...) {
    }
}

bool TLoginProvisorio::loginAutomatico(const TColParametros& p) {
    try {
        // The date must have exactly this form: "05/03/2024" is 5 March, while "2024-03-05" gives
        // an invalid QDate, which efetuaLogin refuses after the other checks have passed.
        efetuaLogin(p.Usuario, p.Senha, p.Filial, QDate::fromString(p.Data.trimmed(), QStringLiteral("dd/MM/yyyy")));
        return true;
    } catch (const std::exception& e) {
        TMessageUtil::Alerta(QStringLiteral("Não foi possível entrar no sistema.\rMotivo: ") + mensagemDe(e));
        return false;
    }
}

bool TLoginProvisorio::loginJanela(QWidget* pai) {
    QDialog janela(pai);
    janela.setObjectName(QStringLiteral("TelaSenha"));
    janela.setWindowTitle(QStringLiteral("Acesso ao sistema"));
    auto* usuario = new QLineEdit(&janela);
    usuario->setObjectName(QStringLiteral("edtUsuario"));
    auto* senha = new QLineEdit(&janela);
    senha->setObjectName(QStringLiteral("edtSenha"));
    senha->setEchoMode(QLineEdit::Password);
    auto* filial = new QLineEdit(&janela);
    filial->setObjectName(QStringLiteral("edtEmpresa"));
    auto* data = new QDateEdit(QDate::currentDate(), &janela);
    data->setObjectName(QStringLiteral("edtData"));
    data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &janela);
    auto* layout = new QFormLayout(&janela);
    layout->addRow(QStringLiteral("Usuário"), usuario);
    layout->addRow(QStringLiteral("Senha"), senha);
    layout->addRow(QStringLiteral("Empresa"), filial);
    layout->addRow(QStringLiteral("Data"), data);
    layout->addRow(botoes);
    QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    // Capturing the locals by reference works because exec() below keeps this function running for
    // as long as the button can be pressed. accept() is reached only when efetuaLogin did not
    // throw; otherwise the window stays open with what was typed.
    QObject::connect(botoes, &QDialogButtonBox::accepted, &janela, [&] {
        try {
            efetuaLogin(usuario->text(), senha->text(), filial->text(), data->date());
            janela.accept();
        } catch (const std::exception& e) {
            TMessageUtil::Alerta(mensagemDe(e), usuario);
        }
    });
    return janela.exec() == QDialog::Accepted;
}
