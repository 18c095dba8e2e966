/*
 * Keeps one program-wide message handler as a plain pointer it does not own, so an installed
 * handler must outlive its use; with nullptr, AvisosImpressao answers with the handler that writes
 * to the log.
 */
#include "print/avisosimpressao.h"

#include "base/logarquivo.h"

namespace {

class TAvisosNoLog : public IAvisosImpressao {
public:
    void Alerta(const QString& mensagem) override {
        getLogArquivo()->Alerta(QStringLiteral("TPrintFast"), mensagem);
    }
    // The log entry leaves the caption out.
    void Informacao(const QString& mensagem, const QString&) override {
        getLogArquivo()->Info(QStringLiteral("TPrintFast"), mensagem);
    }
};

TAvisosNoLog avisosNoLog;
IAvisosImpressao* avisosInstalados = nullptr;

}  // namespace

IAvisosImpressao* DefineAvisosImpressao(IAvisosImpressao* avisos) {
    IAvisosImpressao* anterior = avisosInstalados;
    avisosInstalados = avisos;
    return anterior;
}

IAvisosImpressao& AvisosImpressao() { return avisosInstalados ? *avisosInstalados : avisosNoLog; }
