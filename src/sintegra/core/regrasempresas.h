#pragma once
// Gathering rules that particular customer firms asked for. Each is selected
// by the company name (NomeEmpresaGeral, the EMPRESA row of the suite); this
// is the one list of them, so that every such rule is found here.

#include <QString>
#include <vector>

enum class TRegraEmpresa {
    // Incoming invoices whose CFOP is an asset purchase (x551 to x557) are
    // taken by their totals, as documents without items.
    AtivoPeloCabecalho,
    // Incoming transport documents are always freight paid by the receiver
    // (freight payer code "2"), whoever the invoice names.
    FreteSempreDoDestinatario,
};

struct TRegraDeEmpresa {
    TRegraEmpresa Regra;
    // How the company name is compared: its first characters, or the whole
    // name trimmed and upper-cased.
    enum class Comparacao { Inicio, NomeInteiro } Como;
    QString Nome;
    QString Descricao;
};

const std::vector<TRegraDeEmpresa>& RegrasDeEmpresas();

// Whether the rule holds for the company of that name.
bool RegraDaEmpresa(TRegraEmpresa regra, const QString& nomeEmpresa);
