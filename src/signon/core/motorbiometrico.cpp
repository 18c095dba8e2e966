/*
 * Keeps one replaceable factory for each kind of engine and builds engines from it; a factory must
 * be installed before the matching Cria function is called, and each engine built belongs to the
 * caller.
 */
#include "signon/core/motorbiometrico.h"

#include "base/erro.h"

namespace {

// A static inside the function is built on first use, so installing a factory does not depend on
// initialisation order between source files.
TFabricaMotorZKFinger& fabricaZK() {
    static TFabricaMotorZKFinger f;
    return f;
}

TFabricaMotorNitgen& fabricaNitgen() {
    static TFabricaMotorNitgen f;
    return f;
}

}  // namespace

void DefineMotorZKFinger(TFabricaMotorZKFinger fabrica) { fabricaZK() = std::move(fabrica); }
void DefineMotorNitgen(TFabricaMotorNitgen fabrica) { fabricaNitgen() = std::move(fabrica); }

std::unique_ptr<IMotorZKFinger> CriaMotorZKFinger() {
    std::unique_ptr<IMotorZKFinger> motor;
    // Calling an empty std::function would throw std::bad_function_call, hence the test. A missing
    // factory and one that returns null end in the same Erro.
    if (fabricaZK()) motor = fabricaZK()();
    if (!motor) throw Erro(QStringLiteral("O motor do leitor ZKFinger não está instalado neste computador."));
    return motor;
}

std::unique_ptr<IMotorNitgen> CriaMotorNitgen() {
    std::unique_ptr<IMotorNitgen> motor;
    if (fabricaNitgen()) motor = fabricaNitgen()();
    if (!motor) throw Erro(QStringLiteral("O motor do leitor Nitgen não está instalado neste computador."));
    return motor;
}
