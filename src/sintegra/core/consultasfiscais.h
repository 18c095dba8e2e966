#pragma once
// Fiscal look-ups used around the generation, outside the data module: NFC-e
// issued in contingency in a period, the voided CT-e numbers of a period, the
// outgoing documents with substitution tax of the Minas Gerais decree, the
// series code of electronic invoices and the month names.
//
// Each data-access class keeps the connection it is given and runs one
// statement per call; values are always bound. Database errors are raised as
// Erro; a period text that is not a date raises ErroConversao.

#include "sintegra/core/converteserie.h"
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <vector>

// ---- NFC-e in contingency --------------------------------------------------------

class TComplnfceDao {
public:
    explicit TComplnfceDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // True when the branch issued, in the period ("dd/mm/yyyy", both ends
    // inclusive), an NFC-e whose complement is still in contingency ('T').
    bool ExisteNfceContingencia(const QString& dataIni, const QString& dataFim, const QString& codEmpresa) const;

private:
    QSqlDatabase m_conexao;
};

// ---- Voided CT-e numbers ---------------------------------------------------------

// One voided range of CT-e numbers (a row of INUTILIZACAOCTE). A new one has
// zeros and empty texts.
struct TInutilizacaocte {
    int Id = 0;
    int Limiteinicial = 0;   // first voided number
    int Limitefinal = 0;     // last voided number
    QString Xmlenvio;        // the voiding request sent
    QString Xmlretorno;      // the answer received
    int Status = 0;
    QString Serie;
    QString Motivo;
    QDateTime Data;          // voiding date
    QString Codempresa;
};

class TColInutilizacaocte {
public:
    void Add(TInutilizacaocte item) { m_itens.push_back(std::move(item)); }
    const TInutilizacaocte& Get(int indice) const { return m_itens.at(static_cast<std::size_t>(indice)); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    auto begin() const { return m_itens.begin(); }
    auto end() const { return m_itens.end(); }

private:
    std::vector<TInutilizacaocte> m_itens;
};

class TInutilizacaocteDAO {
public:
    explicit TInutilizacaocteDAO(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The voided ranges dated in the period (both days inclusive), of every
    // branch, in the order of their ID; none (null) when there is none.
    std::unique_ptr<TColInutilizacaocte> Seleciona(const QDate& dataInicio, const QDate& dataFim) const;

private:
    QSqlDatabase m_conexao;
};

// ---- Outgoing documents with substitution tax (Minas Gerais decree) ----------------

// One item of an outgoing document with substitution tax.
struct TSaidaICMSST {
    QString CODEMPRESA;
    QString TIPOPEDIDO;
    QString CODPEDIDO;
    QString DOCTOSAIDA;          // invoice or receipt number
    QString SERIE;               // series, or the point of sale of a receipt
    QString TIPODOCTOSAIDA;      // "NF", "NFD", "NFCE" or "ECF"
    QString CODCLIENTE;
    QDate DT_EMISSAO;
    QString MODELO;
    QString CHAVEACESSO;
    QString CODPROD;
    QString DESCRICAO;
    QString REFERENCIA;
    QString CODGRADE;
    qint64 SEQUENCIA = 0;
    qint64 ID_ITEM = 0;
    double QUANTIDADE = 0;
    double PRECOUNIT = 0;
    double TOTALICMSSUBSTRIB = 0;
    double VLFCPUFDEST = 0;
    QString CODOPER;
    QString DEVVENDA;
    double TOTALITEM = 0;
    double TOTALSEMDESCONTO = 0;
    QString ESTADOCLIENTE;
};

class TApuracaoICMSSTDao {
public:
    // The orders the decree stage may ask for.
    enum class Ordem {
        Nenhuma,     // as the database returns them
        PorProduto,  // product, issue date, series, document
    };

    explicit TApuracaoICMSSTDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // Replaces the rows of saidas with the items with substitution tax
    // ("60" tax code or "500" CSOSN) of the branch's outgoing documents of the
    // period ("dd/mm/yyyy") to consumers in Minas Gerais: authorised NF-e,
    // series D invoices, authorised NFC-e (also to the walk-in customer) and
    // fiscal-printer receipts of "FF" items. Equal rows come once.
    void Seleciona(std::vector<TSaidaICMSST>& saidas, const QString& codEmpresa, const QString& dataIni,
                   const QString& dataFim, Ordem ordem = Ordem::Nenhuma) const;

private:
    QSqlDatabase m_conexao;
};

// ---- Small conversions -------------------------------------------------------------

class TDateUtil {
public:
    // "Janeiro" ... "Dezembro"; empty for a number outside 1 to 12.
    static QString NomeMes(int mes);
};
