/*
 * Reads and writes the typed parameters of PARADIV and reads those of PARADIVEMP. Reads go through
 * LePrimeiraLinha, which builds the model from the first row found. Writes first check the type
 * letter and then store the whole row in one statement. A missing PARADIV key gives a blank
 * object, while a missing PARADIVEMP row gives null, so callers of the second must test the
 * pointer.
 */
#include "data/paradiv.h"

#include "base/datas.h"
#include "base/erro.h"
#include "data/querybdedbexpress.h"

void VerificaTipoParaDiv(const TParaDiv& linha) {
    // The length test is needed because contains() looks for a substring: "CD" and the empty text
    // would both pass it. The comparison is case-sensitive, so "s" is refused.
    if (linha.Tipo.size() != 1 || !QStringLiteral("SCDFIB").contains(linha.Tipo))
        throw Erro(QStringLiteral("Tipo de parâmetro inválido \"%1\" para \"%2\": use S, C, D, F, I ou B. "
                                  "Nenhum valor foi gravado.")
                       .arg(linha.Tipo, linha.Id_descricao()));
}

std::unique_ptr<TParaDiv> TParaDivDao::buscaParaDiv(const QString& descricao) {
    // The eight selected columns match the eight properties of TParaDiv. No rules are passed, so a
    // property added to the class must be added here too, or LeLinha raises Erro.
    auto linha = LePrimeiraLinha<TParaDiv>(
        m_conexao,
        {QStringLiteral("SELECT PARADIV.ID_DESCRICAO, PARADIV.TIPO, PARADIV.CAMPOSTRING, PARADIV.CAMPOCHAR,"),
         QStringLiteral("       PARADIV.CAMPODATE, PARADIV.CAMPOINTEGER, PARADIV.CAMPOFLOAT, PARADIV.CAMPOBLOB"),
         QStringLiteral("  FROM PARADIV"), QStringLiteral(" WHERE ID_DESCRICAO = :ID_DESCRICAO")},
        {{QStringLiteral("ID_DESCRICAO"), descricao}});
    return linha ? std::move(linha) : std::make_unique<TParaDiv>();  // a blank row when the key has none
}

bool TParaDivDao::insereOuAtualiza(const TParaDiv& linha) {
    try {
        // Inside the try, so a refused type letter reaches the caller with the same prefix as a
        // database error.
        VerificaTipoParaDiv(linha);
        TQueryBdeDbExpress q(m_conexao);
        // With no MATCHING clause, the statement looks for the existing row by the table's primary
        // key.
        q.SQL() << QStringLiteral("UPDATE OR INSERT INTO PARADIV")
                << QStringLiteral("  (PARADIV.ID_DESCRICAO, PARADIV.TIPO, PARADIV.CAMPOSTRING, PARADIV.CAMPOCHAR,")
                << QStringLiteral("   PARADIV.CAMPODATE, PARADIV.CAMPOINTEGER, PARADIV.CAMPOFLOAT, PARADIV.CAMPOBLOB)")
                << QStringLiteral("VALUES (:ID_DESCRICAO, :TIPO, :CAMPOSTRING, :CAMPOCHAR,")
                << QStringLiteral("        :CAMPODATE, :CAMPOINTEGER, :CAMPOFLOAT, :CAMPOBLOB)");
        q.defineParametros({
            {QStringLiteral("ID_DESCRICAO"), linha.Id_descricao()},
            {QStringLiteral("TIPO"), linha.Tipo},
            {QStringLiteral("CAMPOSTRING"), linha.CampoString},
            {QStringLiteral("CAMPOCHAR"), linha.CampoChar},
            // "dd.mm.yyyy hh:mm:ss"; an unset date is written as day 0
            {QStringLiteral("CAMPODATE"), linha.CampoDate.isValid() ? SegundosInteiros(linha.CampoDate) : DataZero()},
            {QStringLiteral("CAMPOINTEGER"), linha.CampoInteger},
            {QStringLiteral("CAMPOFLOAT"), linha.CampoFloat},
            {QStringLiteral("CAMPOBLOB"), linha.CampoBlob},
        });
        q.ExecSQL();
        return true;
    } catch (const std::exception& e) {
        throw Erro(QStringLiteral("Ocorreu um erro ao tentar inserir ou atualizar os dados da TParaDivDao.\rMotivo: ") + mensagemDe(e));
    }
}

std::unique_ptr<TParaDivEmp> TParaDivEmpDao::buscaParaDivEmp(const QString& codEmpresa, const QString& descricao) {
    // These two columns may be absent from the table; the properties then keep their initial
    // values, an empty text and 0.
    static const std::vector<TRegraColuna> regras = {{"Legenda"}, {"Utiliza_Painel_Regras"}};
    return LePrimeiraLinha<TParaDivEmp>(
        m_conexao,
        {QStringLiteral("SELECT * FROM PARADIVEMP"),
         QStringLiteral(" WHERE ID_CODEMPRESA = :ID_CODEMPRESA AND ID_DESCRICAO = :ID_DESCRICAO")},
        {{QStringLiteral("ID_CODEMPRESA"), codEmpresa}, {QStringLiteral("ID_DESCRICAO"), descricao}}, regras);
}
