/*
 * Records user actions in the MOVLOG table and tells whether a given record exists. TLogBO, one
 * instance for the whole process, fills a TMovlog from its arguments and the current session, and
 * TMovlogDao turns it into SQL on the connection shared through TConexao. Failures are raised
 * again as Erro, each layer putting its own sentence before the cause.
 */
#include "data/logbo.h"

#include "base/datas.h"
#include "base/erro.h"
#include "data/sessao.h"
#include "data/conexao.h"
#include "data/querybdedbexpress.h"

#include <QTime>

// The condition comes without the word Where, its values apart in parametros. A null result means
// no record, which is what existeLog tests.
std::unique_ptr<TMovlog> TMovlogDao::getMovlog(const QString& condicao, const QVariantMap& parametros) {
    QStringList sql{QStringLiteral("SELECT * FROM MOVLOG")};
    // A blank condition leaves the clause out, as a Where with nothing after it would not be valid
    // SQL.
    if (!condicao.trimmed().isEmpty()) sql << QStringLiteral(" Where ") + condicao;
    return LePrimeiraLinha<TMovlog>(m_conexao, sql, parametros);
}

// Answers true or raises; failure is not reported as false.
bool TMovlogDao::insere(const TMovlog& movlog) {
    try {
        TQueryBdeDbExpress q(m_conexao);
        q.SQL() << QStringLiteral("INSERT INTO MOVLOG (MOVLOG.NOMETAB, MOVLOG.CHAVE, MOVLOG.ACAO, MOVLOG.USUARIO,")
                << QStringLiteral("                    MOVLOG.DATA, MOVLOG.HORA, MOVLOG.SISTEMA, MOVLOG.OBSERVACAO)")
                << QStringLiteral("VALUES (:NOMETAB, :CHAVE, :ACAO, :USUARIO, :DATA, :HORA, :SISTEMA, :OBSERVACAO)");
        // Texts beyond these lengths lose their tail without notice: a user name of 14 characters
        // is stored with its first 10.
        q.defineParametros({
            {QStringLiteral("NOMETAB"), movlog.Nometab.left(30)},
            {QStringLiteral("CHAVE"), movlog.Chave.left(50)},
            {QStringLiteral("ACAO"), movlog.Acao.left(20)},
            {QStringLiteral("USUARIO"), movlog.Usuario.left(10)},
            {QStringLiteral("DATA"), SegundosInteiros(movlog.Data)},  // as the suite writes it ("dd.mm.yyyy hh:nn:ss")
            {QStringLiteral("HORA"), movlog.Hora.left(8)},
            {QStringLiteral("SISTEMA"), movlog.Sistema.left(3)},
            {QStringLiteral("OBSERVACAO"), movlog.Observacao.left(250)},
        });
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Ocorreu um erro ao tentar inserir os dados da TMovlogDao.\rMotivo: ") + mensagemDe(e));
    }
}

TLogBO& TLogBO::getInstancia() {
    static TLogBO* instancia = new TLogBO();  // lives until the process ends
    return *instancia;
}

// The code is the position in the list (0 "Inclusão", 2 "Alteração", 14 "Conferência Cega"), so
// new actions belong at the end; one inserted midway would rename those after it.
QString TLogBO::textoAcao(int acao) {
    static const char* const textos[] = {"Inclusão", "Exclusão", "Alteração", "Desativou", "Liquidação",
                                         "Protesto", "Prorrogação", "Transferência", "Estorno", "Liberação",
                                         "Recusa", "Reimpressao", "Acesso Remoto", "Erro", "Conferência Cega"};
    // With 15 texts, -1 and 15 both give a null text rather than an error.
    if (acao < 0 || acao >= static_cast<int>(std::size(textos))) return QString();
    return QString::fromUtf8(textos[acao]);
}

// Needs a session with its user logged in, since user, system and date are taken from there.
bool TLogBO::gravaLog(const QString& tabela, const QString& chave, int acao, const QString& observacao) {
    try {
        TMovlogDao dao(TConexao::getInstancia().getConexao());
        TMovlog movlog;
        TSessao& sessao = TSessao::getInstancia();
        movlog.Acao = textoAcao(acao);
        movlog.Hora = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
        movlog.Data = sessao.getDataHoraServidor();
        // Stored in capitals, so conditions on NOMETAB have to be written in capitals too.
        movlog.Nometab = tabela.toUpper();
        movlog.Chave = chave;
        movlog.Usuario = sessao.getUsuarioLogado()->Usuario();
        movlog.Sistema = sessao.getSiglaSistema();
        movlog.Observacao = observacao;
        return dao.insere(movlog);
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Falha ao registrar Log da movimentação.\r") + mensagemDe(e));
    }
}

bool TLogBO::existeLog(const QString& condicao, const QVariantMap& parametros) {
    // Without this, an empty condition would match whatever record the table holds and answer
    // true.
    if (condicao.isEmpty()) return false;
    try {
        return TMovlogDao(TConexao::getInstancia().getConexao()).getMovlog(condicao, parametros) != nullptr;
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Falha ao verificar existência de Log.\r") + mensagemDe(e));
    }
}
