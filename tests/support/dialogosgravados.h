#pragma once
// What the recorders of dialogs share: the scripted answers to questions and
// the texts of the recorded dialogs.

#include <QStringList>
#include <deque>
#include <vector>

// The next scripted answer, taken off the script; the default once it is exhausted.
inline bool proximaResposta(std::deque<bool>& respostas, bool padrao) {
    if (respostas.empty()) return padrao;
    const bool r = respostas.front();
    respostas.pop_front();
    return r;
}

// The texts of recorded dialogs, in order.
template <class Registro>
QStringList textosGravados(const std::vector<Registro>& registros) {
    QStringList r;
    for (const Registro& x : registros) r << x.texto;
    return r;
}
