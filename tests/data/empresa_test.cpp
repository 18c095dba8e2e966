/*
 * Runs the company lookup against a fresh test database per case, changing rows or table shape
 * first, and checks which row and texts come back or that it throws.
 */
#include "base/erro.h"
#include "data/empresa.h"
#include "support/bancoteste.h"

#include <gtest/gtest.h>

// Lets GoogleTest print a QString as readable text. It has to stand in the global namespace, where
// QString is declared, to be found.
static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// The company is the first row the server gives, whatever the table's other
// columns: with the schema's key, or as the suite may have it, without CODIGO
// and with fixed-width texts.
TEST(Empresa, PrimeiraLinhaDaTabela) {
    const struct {
        const char* descricao;
        const char* preparo;  // statements run before the read
        bool temLinha;
        const char* empresa;
        const char* empresaRel;
    } casos[] = {
        {"tabela vazia", "", false, "", ""},
        {"uma linha",
         "INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (1, 'Ferragens São João', 'FSJ Relatórios')", true,
         "Ferragens São João", "FSJ Relatórios"},
        {"a primeira gravada, não a de menor código",
         "INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (2, 'Primeira', 'Rel 1');"
         "INSERT INTO EMPRESA (CODIGO, EMPRESA, EMPRESAREL) VALUES (1, 'Segunda', 'Rel 2')",
         true, "Primeira", "Rel 1"},
        {"colunas nulas", "INSERT INTO EMPRESA (CODIGO) VALUES (7)", true, "", ""},
        {"sem a coluna CODIGO, textos de largura fixa",
         "DROP TABLE EMPRESA;"
         "CREATE TABLE EMPRESA (EMPRESA CHAR(8), EMPRESAREL CHAR(3), OUTRA INTEGER);"
         "INSERT INTO EMPRESA (EMPRESA, EMPRESAREL, OUTRA) VALUES ('Ação', 'FSJ', 9);"
         "INSERT INTO EMPRESA (EMPRESA, EMPRESAREL, OUTRA) VALUES ('Outra', 'OUT', 1)",
         true, "Ação    ", "FSJ"},
    };
    for (const auto& c : casos) {
        BancoTeste banco;
        // An empty script means the table stays as the test database created it.
        if (*c.preparo) banco.executa(QString::fromUtf8(c.preparo));
        const auto empresa = TEmpresaDao(banco.db()).busca();
        // An empty table gives a null pointer and no exception. The assertion must come first,
        // since the lines below dereference the pointer.
        ASSERT_EQ(empresa != nullptr, c.temLinha) << c.descricao;
        if (!empresa) continue;
        EXPECT_EQ(empresa->Empresa, QString::fromUtf8(c.empresa)) << c.descricao;
        EXPECT_EQ(empresa->EmpresaRel, QString::fromUtf8(c.empresaRel)) << c.descricao;
    }
}

// A missing table or column is an error, in contrast to a missing row. Either one must surface as
// Erro, not as an empty company.
TEST(Empresa, SemATabelaOuSemAColunaFalha) {
    const char* const preparos[] = {
        "DROP TABLE EMPRESA",
        "ALTER TABLE EMPRESA DROP EMPRESAREL",
    };
    for (const char* preparo : preparos) {
        BancoTeste banco;
        banco.executa(QString::fromUtf8(preparo));
        EXPECT_THROW(TEmpresaDao(banco.db()).busca(), Erro) << preparo;
    }
}

}  // namespace
