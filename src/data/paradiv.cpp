#include "data/paradiv.h"

#include "common/datas.h"
#include "common/erro.h"
#include "data/querybdedbexpress.h"

bool TipoParaDivValido(const QString& tipo) {
    return tipo.size() == 1 && QStringLiteral("SCDFIB").contains(tipo);
}

std::unique_ptr<TParaDiv> TParaDivDao::buscaParaDiv(const QString& descricao) {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("SELECT PARADIV.ID_DESCRICAO, PARADIV.TIPO, PARADIV.CAMPOSTRING, PARADIV.CAMPOCHAR,")
            << QStringLiteral("       PARADIV.CAMPODATE, PARADIV.CAMPOINTEGER, PARADIV.CAMPOFLOAT, PARADIV.CAMPOBLOB")
            << QStringLiteral("  FROM PARADIV")
            << QStringLiteral(" WHERE ID_DESCRICAO = :ID_DESCRICAO");
    q.ParamByName(QStringLiteral("ID_DESCRICAO")) = descricao;
    q.Open();
    auto linha = std::make_unique<TParaDiv>();
    if (!q.IsEmpty()) LeLinha(*linha, q.registro());
    return linha;
}

bool TParaDivDao::insereOuAtualiza(const TParaDiv& linha) {
    try {
        if (!TipoParaDivValido(linha.Tipo))
            throw Erro(QStringLiteral("Tipo de parâmetro inválido \"%1\" para \"%2\": use S, C, D, F, I ou B. Nenhum valor foi gravado.")
                           .arg(linha.Tipo, linha.Id_descricao()));
        TQueryBdeDbExpress q(m_conexao);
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
            // an unset date is written as day 0
            {QStringLiteral("CAMPODATE"), linha.CampoDate.isValid() ? linha.CampoDate : DataZero()},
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
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral("SELECT * FROM PARADIVEMP")
            << QStringLiteral(" WHERE ID_CODEMPRESA = :ID_CODEMPRESA AND ID_DESCRICAO = :ID_DESCRICAO");
    q.ParamByName(QStringLiteral("ID_CODEMPRESA")) = codEmpresa;
    q.ParamByName(QStringLiteral("ID_DESCRICAO")) = descricao;
    q.Open();
    if (q.IsEmpty()) return nullptr;
    auto linha = std::make_unique<TParaDivEmp>();
    static const std::vector<TRegraColuna> regras = {{"Legenda"}, {"Utiliza_Painel_Regras"}};
    LeLinha(*linha, q.registro(), regras);
    return linha;
}
