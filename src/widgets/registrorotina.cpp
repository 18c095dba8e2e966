/*
 * Keeps the reporter in a function-local static, built on first use, and swallows whatever it
 * throws so show handlers carry on.
 */
#include "widgets/registrorotina.h"

namespace {
std::function<void(const QString&)>& registrador() {
    static std::function<void(const QString&)> r;
    return r;
}
}  // namespace

void RegistraRotina(const QString& rotina) noexcept {
    try {
        if (registrador()) registrador()(rotina);
    } catch (...) {
    }
}

void DefineRegistroRotina(std::function<void(const QString&)> r) { registrador() = std::move(r); }
