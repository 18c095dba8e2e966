#pragma once
// Fills the session from the program-wide values a login has just set, in
// this order: logged branch (CodEmpresaLogada), branch list, company name
// (NomeEmpresaGeral), movement date (DataMovimentoTexto; today when it is no
// date), logged user (UsuarioLogadoLogin), module (CodigoSistemaAtual) and
// version. The customer code is set apart (TSessao::setCodigoCliente), after
// the fiscal alert. The session's errors are raised as they come; what was
// set before stays set.
void PreencheSessao();
