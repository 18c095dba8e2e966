#pragma once
// The cash posting period of the branches (PERICXA: the first and the last
// day on which the suite's cash book accepts postings). When the suite moves
// the period automatically (PARACXA.PERLANCAUT "S"), every login recentres the
// logged branch's period on the server's date, and, on databases whose
// PARACAD has TIPODOCTOSF, every active branch's period on the movement date.
//
// All of a login's periods are written in one transaction of the main
// window's connection: a failure rolls every one of them back.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

class TPericxa {
public:
    QString Codempresa() const { return m_codempresa; }
    void setCodempresa(const QString& v) { m_codempresa = v; }
    QDate Dataini() const { return m_dataini; }
    void setDataini(const QDate& v) { m_dataini = v; }
    QDate Datafim() const { return m_datafim; }
    void setDatafim(const QDate& v) { m_datafim = v; }

private:
    QString m_codempresa;
    QDate m_dataini;  // invalid: no date
    QDate m_datafim;
};

class TPericxaDao {
public:
    explicit TPericxaDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The branch's period; none when it has no row.
    std::unique_ptr<TPericxa> Busca(const QString& codEmpresa);
    // Raise "Ocorreu um erro ao tentar inserir (atualizar) os dados da
    // TPericxaDao.\rMotivo: " + the reason.
    bool Insere(const TPericxa& periodo);
    bool Atualiza(const TPericxa& periodo);

private:
    QSqlDatabase m_conexao;
};

class TPeriodoLanCxaBO {
public:
    static TPeriodoLanCxaBO& getInstancia();

    // True when PARACXA's first row has PERLANCAUT "S" (trimmed).
    bool LancamentoAutomatico(const QSqlDatabase& conexao);
    // Writes the branch's period around the base date: the server's date when
    // posting is automatic (the row read is updated), else dataMovimento
    // ("dd/mm/yyyy"). operacao "I" inserts, "A" updates, anything else writes
    // nothing. Runs in the connection's current transaction; raises "Não foi
    // possível atualizar as inf. de 'Dia Anter./Post.' de Caixa.\r" + the reason.
    void AtualizaPeriodo(const QSqlDatabase& conexao, const QString& codEmpresa, const QString& dataMovimento,
                         const QString& operacao, int diasAnteriores, int diasPosteriores);
    // Stores the branch and the two "dd/mm/yyyy" dates in the period.
    void PreenchePeriodo(const QString& codEmpresa, const QString& dataIni, const QString& dataFim, TPericxa* periodo);

private:
    TPeriodoLanCxaBO() = default;
};

// The login's update of the periods: reads PARACXA, warns about a branch
// without an opening cash balance, and writes the periods in transaction 1 of
// the connection (the main window's), committing at the end or rolling back
// every period on a failure. Warnings go to alerta, in order.
void PAtualizaPeriodoCaixa(QSqlDatabase conexao, const QString& codEmpresa, const QString& dataMovimento,
                           const std::function<void(const QString&)>& alerta);
