#include "app/configuracaoprograma.h"

#include "base/criptografia.h"
#include "base/erro.h"
#include "services/rest.h"
#include "update/core/atualizadorcliente.h"

QString VerificaConfiguracoes() {
    try {
        ParametrosCifraPrincipal();
        ParametrosCifraServico();
        TRESTBO::TempoConexaoMs();
        TRESTBO::TempoLimiteMs();
        TAtualizadorCliente::LeConfiguracoes();
    } catch (const std::exception& e) {
        return mensagemDe(e);
    }
    return QString();
}
