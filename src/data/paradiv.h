#pragma once
// The suite's typed key/value parameters: PARADIV (one row per key) and
// PARADIVEMP (one row per company code and key). The type letter of a row
// names the column that holds its value:
//   "S" CAMPOSTRING, "C" CAMPOCHAR, "D" CAMPODATE, "F" CAMPOFLOAT,
//   "I" CAMPOINTEGER, "B" CAMPOBLOB.

#include "data/modelotabela.h"

#include <QSqlDatabase>
#include <memory>

class TParaDiv;

// Raises Erro when the row's type letter (upper case) is not one of the six:
// such a row would be written with every value cleared, so it is refused.
void VerificaTipoParaDiv(const TParaDiv& linha);

// One PARADIV row. A new one is blank (empty texts, zeros, no date).
class TParaDiv : public TModeloTabela {
    Q_OBJECT
    Q_PROPERTY(QString Id_descricao READ Id_descricao WRITE setId_descricao)
    Q_PROPERTY(QString Tipo MEMBER Tipo)
    Q_PROPERTY(QString CampoString MEMBER CampoString)
    Q_PROPERTY(QString CampoChar MEMBER CampoChar)
    Q_PROPERTY(QString CampoBlob MEMBER CampoBlob)
    Q_PROPERTY(QDateTime CampoDate MEMBER CampoDate)
    Q_PROPERTY(int CampoInteger MEMBER CampoInteger)
    Q_PROPERTY(double CampoFloat MEMBER CampoFloat)
public:
    QString Id_descricao() const { return m_idDescricao; }
    void setId_descricao(const QString& valor) { m_idDescricao = valor.toUpper(); }  // keys are upper case

    QString Tipo, CampoString, CampoChar, CampoBlob;
    QDateTime CampoDate;  // invalid: no date (day 0)
    int CampoInteger = 0;
    double CampoFloat = 0;

private:
    QString m_idDescricao;
};

// One PARADIVEMP row.
class TParaDivEmp : public TModeloTabela {
    Q_OBJECT
    Q_PROPERTY(QString Id_CodEmpresa MEMBER Id_CodEmpresa)
    Q_PROPERTY(QString Id_Descricao MEMBER Id_Descricao)
    Q_PROPERTY(QString Tipo MEMBER Tipo)
    Q_PROPERTY(QString CampoString MEMBER CampoString)
    Q_PROPERTY(QString CampoChar MEMBER CampoChar)
    Q_PROPERTY(QString CampoBlob MEMBER CampoBlob)
    Q_PROPERTY(QDateTime CampoDate MEMBER CampoDate)
    Q_PROPERTY(int CampoInteger MEMBER CampoInteger)
    Q_PROPERTY(double CampoFloat MEMBER CampoFloat)
    Q_PROPERTY(QString Legenda MEMBER Legenda)
    Q_PROPERTY(int Utiliza_Painel_Regras MEMBER Utiliza_Painel_Regras)
public:
    QString Id_CodEmpresa, Id_Descricao, Tipo, CampoString, CampoChar, CampoBlob;
    QDateTime CampoDate;
    int CampoInteger = 0;
    double CampoFloat = 0;
    QString Legenda;                // newer databases only
    int Utiliza_Painel_Regras = 0;  // newer databases only

    // The values of a row that may be missing (null): 0 / no date.
    static int campoInteger(const TParaDivEmp* linha) { return linha ? linha->CampoInteger : 0; }
    static QDateTime campoDate(const TParaDivEmp* linha) { return linha ? linha->CampoDate : QDateTime(); }
};

class TParaDivDao {
public:
    explicit TParaDivDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The row of the key, passed to the statement as given (keys are stored
    // upper case); a blank row when there is none. Never null.
    std::unique_ptr<TParaDiv> buscaParaDiv(const QString& descricao);
    // Writes the row (update or insert on the key). Every value column is
    // written, so the values of the other types are cleared. A row whose type
    // letter is not one of the six is refused and nothing is written. Runs in
    // the connection's current transaction, if any. Raises Erro on failure.
    bool insereOuAtualiza(const TParaDiv& linha);

private:
    QSqlDatabase m_conexao;
};

class TParaDivEmpDao {
public:
    explicit TParaDivEmpDao(const QSqlDatabase& conexao) : m_conexao(conexao) {}
    // The row of the company code and key; none when there is none.
    std::unique_ptr<TParaDivEmp> buscaParaDivEmp(const QString& codEmpresa, const QString& descricao);

private:
    QSqlDatabase m_conexao;
};
