#include "signon/core/senhabiometrica.h"

#include "base/erro.h"
#include "base/logarquivo.h"
#include "signon/core/nitgenfingerprint.h"
#include "signon/core/zkfingerprint.h"

std::unique_ptr<TSenhaBiometrica> LeitorBiometrico;

namespace {

const QString kErroAtivar = QStringLiteral(
    "Erro de comunicação com o leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver instalado e se "
    "está conectado.\rNão será possível ativar o dispositivo.\rErro: ");
const QString kErroDesativar = QStringLiteral(
    "Erro de comunicação com leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver instalado e se "
    "está conectado.\rNão será possível desativar o dispositivo.\rErro: ");

}  // namespace

TSenhaBiometrica::TSenhaBiometrica() { LimparDigitais(); }

TSenhaBiometrica::~TSenhaBiometrica() = default;

int TSenhaBiometrica::LeitorAtual() { return -1; }
int TSenhaBiometrica::QuantidadeLeitores() { return 0; }
QString TSenhaBiometrica::NumeroSerie() { return QString(); }
bool TSenhaBiometrica::Ativo() { return false; }
bool TSenhaBiometrica::AtivarDispositivo() { return false; }
bool TSenhaBiometrica::DesativarDispositivo() { return false; }
void TSenhaBiometrica::SetModo(quint8 modo) { Modo = modo; }
std::unique_ptr<TUsuarioBiometrico> TSenhaBiometrica::Identificar(const TColecaoUsuarioBiometrico&) { return nullptr; }
QString TSenhaBiometrica::TemplateTexto() { return QString(); }

bool TSenhaBiometrica::Ativar() {
    if (Ativo()) return true;
    try {
        return AtivarDispositivo();
    } catch (const std::exception& e) {
        throw Erro(kErroAtivar + mensagemDe(e));
    }
}

bool TSenhaBiometrica::Desativar() {
    if (!Ativo()) return true;
    try {
        return DesativarDispositivo();
    } catch (const std::exception& e) {
        throw Erro(kErroDesativar + mensagemDe(e));
    }
}

bool TSenhaBiometrica::Reativar() {
    bool desativado = false;
    try {
        desativado = DesativarDispositivo();
    } catch (const std::exception& e) {
        throw Erro(kErroDesativar + mensagemDe(e));
    }
    if (!desativado) return false;
    return Ativar();
}

void TSenhaBiometrica::LimparDigitais() { Digitais = TDigitais{}; }
void TSenhaBiometrica::SetDigitais(const TDigitais& digitais) { Digitais = digitais; }
void TSenhaBiometrica::ZerarModo() { Modo = 0; }

void TSenhaBiometrica::avisaAntesCaptura() {
    // A copy: the handler may replace the event while it runs.
    const TEventoAntesCaptura evento = OnAntesCaptura;
    if (evento) evento(this);
}

void TSenhaBiometrica::avisaAposCaptura(const QString& mensagem) {
    const TEventoAposCaptura evento = OnAposCaptura;
    if (evento) evento(this, mensagem);
}

void TSenhaBiometrica::capturaDoModo() {
    QString mensagem;
    Resultado = 0;
    try {
        switch (Modo) {
        case 1:
            CapturaCadastro(mensagem);
            break;
        case 2:
            CapturaConferencia(mensagem);
            break;
        case 3:
            CapturaLeitura(mensagem);
            break;
        default:
            break;
        }
    } catch (...) {
        avisaAposCaptura(mensagem);
        throw;
    }
    avisaAposCaptura(mensagem);
}

void TSenhaBiometrica::CapturaCadastro(QString&) {}
void TSenhaBiometrica::CapturaConferencia(QString&) {}
void TSenhaBiometrica::CapturaLeitura(QString&) {}

bool TSenhaBiometrica::pergunta(const QString& mensagem) {
    const std::shared_ptr<IDialogoLeitor> dialogo = Dialogo;
    return dialogo && dialogo->Confirmacao(mensagem);
}

void TSenhaBiometrica::informaErroCaptura(const QString& mensagem) {
    getLogArquivo()->Erro(QStringLiteral("TSenhaBiometrica"), mensagem);
    const std::shared_ptr<IDialogoLeitor> dialogo = Dialogo;
    if (dialogo) dialogo->Erro(mensagem);
}

std::unique_ptr<TSenhaBiometrica> CriaLeitorBiometrico(const QString& modelo) {
    const QString m = modelo.trimmed();
    if (m == QLatin1String("0")) return std::make_unique<TZKFingerPrint>();
    if (m == QLatin1String("1")) return std::make_unique<TClassNitgenFingerPrint>();
    return nullptr;
}

bool TSenhaBiometrica::semDigitaisParaConferir(QString& mensagem) {
    if (!Digitais.Vazias()) return false;
    Resultado = 2;
    mensagem = QStringLiteral("Não foi encontrado digitais para conferência.");
    return true;
}

void TSenhaBiometrica::concluiConferencia(bool conferiu, QString& mensagem) {
    Resultado = conferiu ? 1 : 2;
    if (conferiu) {
        mensagem = QStringLiteral("Digitais comparadas com sucesso.");
    } else if (pergunta(QStringLiteral("Há a necessidade de atualizar as digitais. \rDeseja realizar este procedimento?"))) {
        LimparDigitais();
        mensagem = QStringLiteral("Posicione o dedo 3 vezes.");
        SetModo(1);
    } else {
        mensagem = QStringLiteral("Digitais não conferem.");
    }
}
