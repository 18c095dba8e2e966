#include "signon/core/zkfingerprint.h"

#include "base/erro.h"

namespace {

const QString kErroInicializar = QStringLiteral(
    "Erro ao inicializar Leitor Biomêtrico.\rVerifique se o mesmo possui seu respectivo driver instalado e se está "
    "conectado\rErro: ");

// The engine learns nothing from our comparisons: the registered template
// stays as stored.
constexpr bool kAprender = false;

}  // namespace

TZKFingerPrint::TZKFingerPrint() {
    try {
        inicia(CriaMotorZKFinger());
    } catch (const std::exception& e) {
        throw Erro(kErroInicializar + mensagemDe(e));
    }
}

TZKFingerPrint::TZKFingerPrint(std::unique_ptr<IMotorZKFinger> motor) {
    try {
        if (!motor) throw Erro(QStringLiteral("O motor do leitor ZKFinger não foi informado."));
        inicia(std::move(motor));
    } catch (const std::exception& e) {
        throw Erro(kErroInicializar + mensagemDe(e));
    }
}

TZKFingerPrint::~TZKFingerPrint() {
    if (m_motor) m_motor->OnCapture = nullptr;
}

void TZKFingerPrint::inicia(std::unique_ptr<IMotorZKFinger> motor) {
    m_motor = std::move(motor);
    m_motor->OnCapture = [this] { capturaDoMotor(); };
}

void TZKFingerPrint::capturaDoMotor() {
    try {
        TratarCaptura();
    } catch (const TAbortoSilencioso&) {
        // dropped on purpose by the handler before the capture
    } catch (const std::exception& e) {
        informaErroCaptura(mensagemDe(e));
    }
}

void TZKFingerPrint::TratarCaptura() {
    if (!Ativo()) return;
    avisaAntesCaptura();
    capturaDoModo();
}

bool TZKFingerPrint::confere(const QString& registrado, const QString& verificar) {
    QString modelo = registrado;
    bool alterado = false;
    return m_motor->VerFingerFromStr(modelo, verificar, kAprender, alterado);
}

void TZKFingerPrint::CapturaCadastro(QString& mensagem) {
    try {
        if (Digitais.Digital3.isEmpty()) {
            Digitais.Digital3 = m_motor->GetTemplateAsString();
            mensagem = QStringLiteral("Posicione o dedo mais 2 vezes.");
        } else if (Digitais.Digital2.isEmpty()) {
            if (confere(Digitais.Digital3, m_motor->GetTemplateAsString())) {
                Digitais.Digital2 = m_motor->GetTemplateAsString();
                mensagem = QStringLiteral("Posicione o dedo mais 1 vez.");
            } else {
                Resultado = 2;
                mensagem = QStringLiteral("Digital não confere com digital anterior.");
            }
        } else if (Digitais.Digital1.isEmpty()) {
            if (confere(Digitais.Digital2, m_motor->GetTemplateAsString())) {
                Digitais.Digital1 = m_motor->GetTemplateAsString();
                mensagem = QStringLiteral("Captura realizada com sucesso.");
                Resultado = 1;
                Modo = 2;
            } else {
                Resultado = 2;
                mensagem = QStringLiteral("Digital não confere com digital anterior.");
            }
        } else {
            Modo = 2;
        }
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Erro ao efetuar captura biomêtrica.(") + mensagemDe(e) + QStringLiteral(").");
        Resultado = 2;
        throw Erro(mensagem);
    }
}

void TZKFingerPrint::CapturaConferencia(QString& mensagem) {
    try {
        if (semDigitaisParaConferir(mensagem)) return;
        const bool confere1 = confere(Digitais.Digital1, m_motor->GetTemplateAsString()) ||
                              confere(Digitais.Digital2, m_motor->GetTemplateAsString()) ||
                              confere(Digitais.Digital3, m_motor->GetTemplateAsString());
        concluiConferencia(confere1, mensagem);
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Erro ao efetuar comparação biomêtrica.(") + mensagemDe(e) + QStringLiteral(").");
        Resultado = 2;
        throw Erro(mensagem);
    }
}

void TZKFingerPrint::CapturaLeitura(QString& mensagem) {
    try {
        Digitais.Digital1 = m_motor->GetTemplateAsString();
        Digitais.Digital2 = m_motor->GetTemplateAsString();
        Digitais.Digital3 = m_motor->GetTemplateAsString();
        mensagem = QStringLiteral("Leitura biomêtrica feita com sucesso.");
        Resultado = 1;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Erro ao efetuar leitura biomêtrica.(") + mensagemDe(e) + QStringLiteral(").");
        Resultado = 2;
        throw Erro(mensagem);
    }
}

std::unique_ptr<TUsuarioBiometrico> TZKFingerPrint::Identificar(const TColecaoUsuarioBiometrico& Colecao) {
    std::unique_ptr<TUsuarioBiometrico> achado;
    try {
        if (!Digitais.Vazias()) {
            for (int i = 0; i < Colecao.Count() && !achado; ++i) {
                const TUsuarioBiometrico* p = Colecao.Items(i);
                if (confere(p->Digitais.Digital1, Digitais.Digital1) || confere(p->Digitais.Digital2, Digitais.Digital2) ||
                    confere(p->Digitais.Digital3, Digitais.Digital3)) {
                    achado = std::make_unique<TUsuarioBiometrico>();
                    achado->Nome = p->Nome;
                    achado->Codigo = p->Codigo;
                    achado->SetDigitais(p->Digitais);
                }
            }
        }
    } catch (...) {
        LimparDigitais();
        throw;
    }
    LimparDigitais();
    return achado;
}

int TZKFingerPrint::LeitorAtual() {
    try {
        return Ativo() ? m_motor->SensorIndex() : -1;
    } catch (...) {
        return -1;
    }
}

int TZKFingerPrint::QuantidadeLeitores() {
    try {
        return Ativo() ? m_motor->SensorCount() : 0;
    } catch (...) {
        return 0;
    }
}

QString TZKFingerPrint::NumeroSerie() {
    try {
        return Ativo() ? m_motor->SensorSN() : QString();
    } catch (...) {
        return QString();
    }
}

bool TZKFingerPrint::Ativo() {
    try {
        return m_motor->Active();
    } catch (...) {
        return false;
    }
}

bool TZKFingerPrint::AtivarDispositivo() { return m_motor->InitEngine() == 0; }

bool TZKFingerPrint::DesativarDispositivo() {
    m_motor->EndEngine();
    return true;
}

QString TZKFingerPrint::TemplateTexto() {
    try {
        return m_motor->GetTemplateAsString();
    } catch (...) {
        return QString();
    }
}
