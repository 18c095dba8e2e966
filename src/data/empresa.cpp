/*
 * Fetches the company row by naming just two columns, with no ordering.
 */
#include "data/empresa.h"

std::unique_ptr<TEmpresa> TEmpresaDao::busca() {
    return LePrimeiraLinha<TEmpresa>(m_conexao, {QStringLiteral("SELECT EMPRESA, EMPRESAREL FROM EMPRESA")});
}
