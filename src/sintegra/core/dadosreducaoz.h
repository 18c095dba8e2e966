#pragma once
// The general totals of the Z-reductions of a branch's fiscal printers
// (table ECFGERAL: one row per branch, printer number and reduction date),
// read and written for the Z-reduction window, and the day's totals of a
// printer taken from its closed sales (ENCERRA, VENDPDV).
//
// Every statement runs on the given connection with bound values, for the
// branch given at creation. Insert, update and delete each run in a
// transaction of their own when none is active on the connection (committed
// after the statement, rolled back on failure) and raise Erro with the
// database's message when they fail; a transaction already running is
// neither committed nor rolled back here. Look-ups raise Erro too.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

struct TDadosReducaoZ {
    QString Pdv;        // printer number, 4 digits ("0001")
    QDate DtUltRed;     // reduction date
    QString NumUltRed;  // reduction counter, 4 digits
    double GradTotal = 0;
    double Cancelamento = 0;
    double TotVendLiq = 0;
    double Descontos = 0;
    double Sangria = 0;
    double Acrescimos = 0;
    double Suprimento = 0;
    double AcresFinan = 0;
    double TotalDinheiro = 0;
    double TotalCartao = 0;
    double TotalConvenio = 0;
    double TotalCheque = 0;
    double TotalChqPre = 0;
    double TotalAPrazo = 0;
    double TotalTicket = 0;
    double TotalFinanciamento = 0;
    double TotalTroco = 0;
};

// The day's totals of one printer from its sales that are not cancelled.
struct TTotaisDiaECF {
    double TotalDinheiro = 0, TotalTroco = 0, TotalCartao = 0, TotalConvenio = 0, TotalTicket = 0,
           TotalCheque = 0, TotalChqPre = 0, TotalAPrazo = 0, TotalFinanciamento = 0;
    double Descontos = 0;      // sale discounts plus the discounts of their items not cancelled
    double Acrescimos = 0;
    double Cancelamentos = 0;  // quantity x unit price of the items cancelled, or of cancelled sales
};

class TDadosReducaoZDao {
public:
    TDadosReducaoZDao(const QSqlDatabase& conexao, const QString& codEmpresa);

    // The branch's rows, narrowed to the printer when pdv is not empty and to
    // the day when data is valid; in the order the database returns them.
    std::vector<TDadosReducaoZ> Consulta(const QString& pdv = QString(), const QDate& data = QDate()) const;
    bool Existe(const QString& pdv, const QDate& data) const;

    void Insere(const TDadosReducaoZ& dados);
    void Altera(const TDadosReducaoZ& dados);   // every column but the key, for the row's key
    void Exclui(const QString& pdv, const QDate& data);

    // Whether table ENCERRA has the column CANCELADO.
    bool ColunaCancelado() const;
    // The totals of the printer's sales of the day (needs ENCERRA.CANCELADO).
    TTotaisDiaECF TotaisDoDia(const QString& pdv, const QDate& data) const;

private:
    void executaEmTransacao(const QString& sql, const std::vector<std::pair<QString, QVariant>>& valores);

    QSqlDatabase m_conexao;
    QString m_codEmpresa;
};
