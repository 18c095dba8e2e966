#pragma once
// Records what self-update tells the user, and answers its questions from a
// script.

#include "support/dialogosgravados.h"
#include "update/core/avisosatualizacao.h"

#include <QStringList>
#include <deque>
#include <vector>

struct AvisosGravados : IAvisosAtualizacao {
    struct Registro {
        QString tipo;  // "erro", "alerta", "informacao", "pergunta"
        QString titulo;
        QString texto;
    };

    void erro(const QString& titulo, const QString& texto) override { registros.push_back({"erro", titulo, texto}); }
    void alerta(const QString& texto) override { registros.push_back({"alerta", {}, texto}); }
    void informacao(const QString& texto) override { registros.push_back({"informacao", {}, texto}); }
    bool pergunta(const QString& texto) override {
        registros.push_back({"pergunta", {}, texto});
        return proximaResposta(respostas, false);
    }

    QStringList textos() const { return textosGravados(registros); }
    QStringList tipos() const {
        QStringList r;
        for (const Registro& x : registros) r << x.tipo;
        return r;
    }

    std::vector<Registro> registros;
    std::deque<bool> respostas;  // answers to the next questions (then No)
};
