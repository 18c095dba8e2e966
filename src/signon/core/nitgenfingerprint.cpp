/*
 * Drives the Nitgen engine synchronously: SetModo opens the device and runs the captures before it
 * returns. The capture methods leave templates in Digitais, the outcome in Resultado (1 for
 * success, 2 for failure) and a text for the user in mensagem. Identificar then compares a stored
 * collection with the template read, and empties Digitais afterwards. Engine failures in captures
 * are raised again as Erro, while the status queries near the end turn them into neutral values.
 */
#include "signon/core/nitgenfingerprint.h"

#include "base/erro.h"

namespace {

const QString kErroInicializar = QStringLiteral(
    "Erro ao inicializar leitor biométrico.\rVerifique se o mesmo possui seu respectivo driver instalado e se está "
    "conectado\rErro: ");

constexpr int kDispositivoAutomatico = 255;  // the first device found
constexpr int kJanelaPadrao = 1;             // the engine's standard capture window
constexpr int kPropositoVerificacao = 1;
constexpr int kConfere = 1;                  // MatchingResult of a match

}  // namespace

TClassNitgenFingerPrint::TClassNitgenFingerPrint() {
    try {
        // Inside the try so that a missing engine and a failed enumeration both reach the user
        // with the same introduction about driver and connection.
        inicia(CriaMotorNitgen());
    } catch (const std::exception& e) {
        throw Erro(kErroInicializar + mensagemDe(e));
    }
}

TClassNitgenFingerPrint::TClassNitgenFingerPrint(std::unique_ptr<IMotorNitgen> motor) {
    try {
        // Tested here because inicia uses the pointer at once; the Erro is caught below and gets
        // the common introduction.
        if (!motor) throw Erro(QStringLiteral("O motor do leitor Nitgen não foi informado."));
        inicia(std::move(motor));
    } catch (const std::exception& e) {
        throw Erro(kErroInicializar + mensagemDe(e));
    }
}

TClassNitgenFingerPrint::~TClassNitgenFingerPrint() = default;

// The engine becomes a member only after the enumeration succeeds. If Enumerate throws, the local
// pointer destroys the engine.
void TClassNitgenFingerPrint::inicia(std::unique_ptr<IMotorNitgen> motor) {
    motor->Device().Enumerate();
    m_motor = std::move(motor);
}

// Mode 1 makes three activations, as many as CapturaCadastro needs to fill its three templates;
// other modes make one. Modo holds the mode only during the loop and returns to 0 on success and
// on an exception alike.
void TClassNitgenFingerPrint::SetModo(quint8 modo) {
    Modo = modo;
    const int capturas = modo == 1 ? 3 : 1;
    try {
        for (int i = 0; i < capturas; ++i) AtivarDispositivo();
    } catch (...) {
        Modo = 0;
        throw;
    }
    Modo = 0;
}

bool TClassNitgenFingerPrint::AtivarDispositivo() {
    IMotorNitgen::IDevice& device = m_motor->Device();
    // Whatever device is open is closed first, so that Open starts afresh in each round of
    // SetModo.
    device.Close(device.OpenedDeviceID());
    device.Open(kDispositivoAutomatico);
    // ErrorCode speaks of the last call, so it must be read straight after Open. On false no
    // capture was attempted.
    if (device.ErrorCode() != 0) return false;
    ProcessaCaptura();
    return true;
}

bool TClassNitgenFingerPrint::DesativarDispositivo() {
    m_motor->Device().Close(kDispositivoAutomatico);
    return true;
}

void TClassNitgenFingerPrint::ProcessaCaptura() {
    capturaDoModo();
}

// The order matters: the window style has to be set before Capture shows the window, and
// TextEncodeFIR returns the template of the capture just taken.
QString TClassNitgenFingerPrint::captura() {
    IMotorNitgen::IExtraction& extracao = m_motor->Extraction();
    extracao.SetWindowStyle(kJanelaPadrao);
    extracao.Capture(kPropositoVerificacao);
    return extracao.TextEncodeFIR();
}

// The engine keeps only the outcome of its last comparison, so MatchingResult is read before
// another one starts.
bool TClassNitgenFingerPrint::confere(const QString& registrado, const QString& verificar) {
    IMotorNitgen::IMatching& comparacao = m_motor->Matching();
    comparacao.VerifyMatch(registrado, verificar);
    return comparacao.MatchingResult() == kConfere;
}

// Does one step of the registration per call, and the first empty template tells which: Digital3,
// then Digital2, then Digital1. A mismatch sets Resultado to 2 and leaves the template empty, so
// the next call repeats the same step. For example, a mismatch on the second finger keeps
// Digital3, and the third call compares with it again. Resultado becomes 1 only at the last step.
void TClassNitgenFingerPrint::CapturaCadastro(QString& mensagem) {
    auto confereComAnterior = [this](const QString& anterior) {
        m_motor->Matching().SetWindowStyle(kJanelaPadrao);
        IMotorNitgen::IMatching& comparacao = m_motor->Matching();
        // Verify takes the finger itself, so no call to captura comes before it.
        comparacao.Verify(anterior);
        return comparacao.MatchingResult() == kConfere;
    };
    try {
        if (Digitais.Digital3.isEmpty()) {
            Digitais.Digital3 = captura();
            mensagem = QStringLiteral("Posicione o dedo mais 2 vezes.");
        } else if (Digitais.Digital2.isEmpty()) {
            if (confereComAnterior(Digitais.Digital3)) {
                Digitais.Digital2 = m_motor->Extraction().TextEncodeFIR();
                mensagem = QStringLiteral("Posicione o dedo mais 1 vez.");
            } else {
                Resultado = 2;
                mensagem = QStringLiteral("Digital não confere com digital anterior.");
            }
        } else if (Digitais.Digital1.isEmpty()) {
            if (confereComAnterior(Digitais.Digital2)) {
                Digitais.Digital1 = m_motor->Extraction().TextEncodeFIR();
                mensagem = QStringLiteral("Captura realizada com sucesso.");
                Resultado = 1;
            } else {
                Resultado = 2;
                mensagem = QStringLiteral("Digital não confere com digital anterior.");
            }
        } else {
            Modo = 2;
        }
    } catch (const std::exception& e) {
        // The message and Resultado are set before the throw, so a caller that catches the Erro
        // finds both filled in.
        mensagem = QStringLiteral("Erro ao efetuar captura biométrica.(") + mensagemDe(e) + QStringLiteral(").");
        Resultado = 2;
        throw Erro(mensagem);
    }
}

void TClassNitgenFingerPrint::CapturaConferencia(QString& mensagem) {
    try {
        // Leaves before the capture window opens, so the user is not asked for a finger when there
        // is nothing to compare it with.
        if (semDigitaisParaConferir(mensagem)) return;
        const QString capturada = captura();
        m_motor->Matching().SetWindowStyle(kJanelaPadrao);
        // One capture is compared with up to three templates, stopping at the first match.
        const bool confereAlguma = confere(Digitais.Digital1, capturada) || confere(Digitais.Digital2, capturada) ||
                                   confere(Digitais.Digital3, capturada);
        concluiConferencia(confereAlguma, mensagem);
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Erro ao efetuar leitura biométrica.(") + mensagemDe(e) + QStringLiteral(").");
        Resultado = 2;
        throw Erro(mensagem);
    }
}

// A single capture fills all three templates with the same reading. Identificar uses only Digital1
// of them.
void TClassNitgenFingerPrint::CapturaLeitura(QString& mensagem) {
    try {
        IMotorNitgen::IExtraction& extracao = m_motor->Extraction();
        extracao.SetWindowStyle(kJanelaPadrao);
        extracao.Capture(kPropositoVerificacao);
        Digitais.Digital1 = extracao.TextEncodeFIR();
        Digitais.Digital2 = extracao.TextEncodeFIR();
        Digitais.Digital3 = extracao.TextEncodeFIR();
        mensagem = QStringLiteral("Leitura biométrica feita com sucesso.");
        Resultado = 1;
    } catch (const std::exception& e) {
        mensagem = QStringLiteral("Erro ao efetuar leitura biométrica.(") + mensagemDe(e) + QStringLiteral(").");
        Resultado = 2;
        throw Erro(mensagem);
    }
}

// Returns a new object owned by the caller, or null when nobody matches. The first match in
// collection order wins. Digitais is emptied on every way out, so a fresh reading is needed before
// each call.
std::unique_ptr<TUsuarioBiometrico> TClassNitgenFingerPrint::Identificar(const TColecaoUsuarioBiometrico& Colecao) {
    std::unique_ptr<TUsuarioBiometrico> achado;
    try {
        // Every stored template of a person against the first one read.
        for (int i = 0; i < Colecao.Count() && !achado; ++i) {
            const TUsuarioBiometrico* p = Colecao.Items(i);
            m_motor->Matching().SetWindowStyle(kJanelaPadrao);
            // The stored template goes first and the one read second, as in CapturaConferencia; a
            // match on one of the three is enough.
            if (confere(p->Digitais.Digital1, Digitais.Digital1) || confere(p->Digitais.Digital2, Digitais.Digital1) ||
                confere(p->Digitais.Digital3, Digitais.Digital1)) {
                achado = std::make_unique<TUsuarioBiometrico>();
                achado->Nome = p->Nome;
                achado->Codigo = p->Codigo;
                // Templates are copied along with name and code, so the result does not depend on
                // the collection staying alive.
                achado->SetDigitais(p->Digitais);
            }
        }
    } catch (...) {
        LimparDigitais();
        throw;
    }
    LimparDigitais();
    return achado;
}

int TClassNitgenFingerPrint::LeitorAtual() {
    try {
        return m_motor->Device().EnumDeviceID(0) - 1;
    } catch (...) {
        return -1;
    }
}

int TClassNitgenFingerPrint::QuantidadeLeitores() {
    try {
        return m_motor->Device().EnumDeviceID(0) - 1;
    } catch (...) {
        return 0;
    }
}

// Gives the engine's version rather than a device number: major 4 and minor 80 make "4.80". If
// either call fails the text is empty.
QString TClassNitgenFingerPrint::NumeroSerie() {
    try {
        const int maior = m_motor->MajorVersion();
        const int menor = m_motor->MinorVersion();
        return QString::number(maior) + QLatin1Char('.') + QString::number(menor);
    } catch (...) {
        return QString();
    }
}

// Constant, since this engine acts only when called and its interface has no started state to ask
// for.
bool TClassNitgenFingerPrint::Ativo() { return true; }

// An engine failure gives an empty text instead of an exception, so callers must treat empty as no
// template.
QString TClassNitgenFingerPrint::TemplateTexto() {
    try {
        return m_motor->GetTemplateAsString();
    } catch (...) {
        return QString();
    }
}
