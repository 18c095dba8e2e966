#pragma once
// The import declaration (DI) of an outgoing invoice of imported goods: the
// declaration kept beside the invoice in COMPLNFE and its product lines in
// COMPLNFEI, loaded together with the invoice's customer.
//
//   auto di = TInfoImportacaoNFE::Create(conexao, codEmpresa, numNf, serie);
//   if (di->Carregado)
//       if (const TProdutoAdicao* linha = di->getProdutoAdicao(codProd)) ... linha->VlrII ...

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <vector>

// One product line of the declaration. A new one has empty texts and zero
// amounts.
struct TProdutoAdicao {
    QString CodProd;
    QString CodFabric;
    double VlrBCII = 0;          // import-tax base
    double VlrDespAdu = 0;       // customs expenses
    double VlrII = 0;            // import tax
    double VlrIOF = 0;
    double VlrBCPisCofins = 0;
    double AFRMMItem = 0;
    double SISCOMEXItem = 0;
};

class TInfoImportacaoNFE {
public:
    QString CodCliente;
    QString NroDocImp;           // "0" when the column is null
    QDate DtRegDI;               // no date when null
    QDate DtDesembaraco;
    QString NomeLocEmbarque;
    QString UfLocEmbarque;
    int VIATRANSP = 0;
    double AFRMM = 0;
    double SISCOMEX = 0;
    // True when the invoice is an import operation with a declaration.
    bool Carregado = false;

    // The declaration of the outgoing invoice of the branch, number and
    // series. Not loaded (Carregado false, no lines) when the invoice is not
    // of an operation of type 'A', when none of its operation codes is of
    // the foreign-trade group, or when it has no declaration. The invoice is
    // looked up under its normalised series, the declaration under the
    // series as given. Database errors are raised (Erro).
    static std::unique_ptr<TInfoImportacaoNFE> Create(const QSqlDatabase& conexao, const QString& codEmpresa,
                                                      const QString& numNf, const QString& serie);

    // The first line of the product (exact comparison of the code); none
    // when the product has no line.
    const TProdutoAdicao* getProdutoAdicao(const QString& codProd) const;
    // The line at a position from 0.
    const TProdutoAdicao& getAdicao(int indice) const { return m_adicoes.at(static_cast<size_t>(indice)); }
    int getQuantidadeAdicoes() const { return static_cast<int>(m_adicoes.size()); }
    void adicionaAdicao(const TProdutoAdicao& adicao) { m_adicoes.push_back(adicao); }

private:
    std::vector<TProdutoAdicao> m_adicoes;
};

// True when the first or the sixth character of nop, or of nop2, is "3" (an
// operation of the foreign-trade group).
bool EhOperacaoImportacao(const QString& nop, const QString& nop2);
