#pragma once
// Records the dialogs of TMessageUtil instead of showing them, and answers the
// questions from a script. Installed for the life of the object; outside a
// console program either way (the tests run with a QApplication).
//
//   GravadorMensagens msgs;
//   msgs.respostas = {false};          // the first question is answered No
//   ... code under test ...
//   ASSERT_EQ(msgs.registros.size(), 1u);
//   EXPECT_EQ(msgs.registros[0].texto, "...");

#include "support/dialogosgravados.h"
#include "widgets/messageutil.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <vector>

class GravadorMensagens : public TManipuladorMensagens {
public:
    struct Registro {
        TipoMensagem tipo;
        QString texto;
        QPointer<QWidget> controle;  // the focus target given, if any
        QString titulo;              // a caption of its own, if any
        bool padraoNao = false;      // a question whose default button is No
    };

    GravadorMensagens() {
        m_anterior = TMessageUtil::setManipulador(this);
        TMessageUtil::setModoConsole(false);
    }
    ~GravadorMensagens() override {
        TMessageUtil::setManipulador(m_anterior);
        TMessageUtil::restauraModoConsole();
    }

    bool mostra(TipoMensagem tipo, const QString& mensagem, QWidget* controle) override {
        return mostraComTitulo(tipo, QString(), mensagem, controle);
    }
    bool mostraComTitulo(TipoMensagem tipo, const QString& titulo, const QString& mensagem, QWidget* controle) override {
        registros.push_back({tipo, mensagem, controle, titulo});
        if (tipo != TipoMensagem::Confirmacao) return true;
        return proximaResposta(respostas, respostaPadrao);
    }

    bool mostraPerguntaPadraoNao(const QString& mensagem) override {
        registros.push_back({TipoMensagem::Confirmacao, mensagem, nullptr, QString(), true});
        return proximaResposta(respostas, respostaPadrao);
    }

    // Texts of the recorded dialogs, in order.
    QStringList textos() const { return textosGravados(registros); }

    std::vector<Registro> registros;
    std::deque<bool> respostas;   // answers to the next questions, in order
    bool respostaPadrao = true;   // answer when the script is exhausted

private:
    TManipuladorMensagens* m_anterior = nullptr;
};
