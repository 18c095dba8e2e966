#pragma once
// The data module's own state: its connections and branch, the run's bulk
// readers, progress and state, and the lookups it keeps for a run. Only the
// files that define TDMSintegra's members include it; the stages and
// writers see the data module through dmsintegra.h.

#include "sintegra/core/dmsintegra.h"

#include "data/leitorfirebird.h"

#include <algorithm>
#include <map>
#include <vector>

struct TDMSintegra::TDados {
    TDados(TDMSintegra& dm, const QSqlDatabase& conexao, const QSqlDatabase& conexaoLocal,
           const QString& empresa);

    QSqlDatabase cnVeltrax;
    QSqlDatabase cnVeltraxLocal;
    QString codEmpresa;   // null: the logged branch, read at every run

    // The run's bulk readers, opened on first use; a closed reader leaves
    // its statements in comandosLeitoresFechados.
    std::unique_ptr<firebird::TLeitor> leitor;
    std::unique_ptr<firebird::TLeitor> leitorLocal;   // none when the local database is the same
    qint64 comandosLeitoresFechados = 0;
    void fechaLeitores();

    bool emExecucao = false;
    IDialogoSintegra* dialogo = nullptr;
    QString motivoInterrupcao;
    TAndamento andamento;
    QDate dataInicial, dataFinal;
    // Whether a run is under way and the day is in its period.
    bool diaDoPeriodo(const QDate& dia) const;

    // ---- Lookups kept for the run (emptied by limpaCaches) ----
    sintegra::TCadastrosSintegra cadastros;
    // The charge lines of register 54 (no product), by their fold key: only
    // they fold, so only they are looked up.
    tabela_registro::TIndice<TRegistro54, &TRegistro54::Localiza> despesas54;
    QSet<QString> produtosAusentes;   // register 75 codes not found
    QSet<QString> materiaisAusentes;
    // The codes that have their register 75 line (by code number): the
    // lines wait in the table's file, where a code alone does not find them.
    std::vector<bool> listados75;
    bool listado75(TCodigo codigo) const { return codigo.Numero() < listados75.size() && listados75[codigo.Numero()]; }
    void lista75(TCodigo codigo) {
        if (codigo.Numero() >= listados75.size())
            listados75.resize(std::max<std::size_t>(codigo.Numero() + 1, listados75.size() * 2));
        listados75[codigo.Numero()] = true;
    }
    // Z-reductions by serial number (without trailing blanks) and day: the
    // period's, read once, and those of days outside it asked for.
    std::optional<QHash<std::pair<QString, QDate>, TReducaoZDia>> reducoesZ;
    std::map<std::pair<QString, QDate>, std::optional<TReducaoZDia>> reducoesZForaDoPeriodo;
    std::optional<std::vector<sintegra::TDiaEncerramentos>> diasEncerramentos;
    std::optional<TMovimentosPeriodo> movimentosPeriodo;
    // Printer and day whose Z-reduction has totalizers (true) or has none.
    std::map<std::pair<QString, QDate>, bool> reducoesComTotalizadores;
    // The totalizers of the period's Z-reductions, by serial number (without
    // trailing blanks) and day, read once when the mapa-resumo is kept.
    struct TTotalizadorZ {
        QString icms;
        double valor = 0;
    };
    std::optional<QHash<std::pair<QString, QDate>, std::vector<TTotalizadorZ>>> totalizadoresZ;
    // Suppliers by the digits of their CNPJ (read once per run, when first
    // asked).
    std::optional<QHash<QString, QString>> fornecedoresPorCnpj;
    // Charges of the incoming invoice being gathered, per CFOP.
    struct TDespesaCfop {
        QString Cfop;
        double Valor = 0;
        QString Cst;
    };
    std::vector<TDespesaCfop> despesasCfop;
    void limpaCaches();
};
