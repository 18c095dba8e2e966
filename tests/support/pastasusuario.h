#pragma once
// Where the program writes when its folder cannot be written: the user's XDG
// folders (XDG_CONFIG_HOME, XDG_DATA_HOME) pointed at a temporary folder,
// and a program folder of the test's own, for the life of the object.

#include "platform/pastaprograma.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

class PastasDoUsuario {
public:
    PastasDoUsuario() {
        for (Variavel& v : m_variaveis) {
            v.definida = qEnvironmentVariableIsSet(v.nome);
            v.valor = qgetenv(v.nome);
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_usuario.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_usuario.filePath(QStringLiteral("dados"))));
        platform::definePastaPrograma(m_programa.path());
    }
    PastasDoUsuario(const PastasDoUsuario&) = delete;
    PastasDoUsuario& operator=(const PastasDoUsuario&) = delete;
    ~PastasDoUsuario() {
        platform::definePastaPrograma(QString());
        for (const Variavel& v : m_variaveis)
            if (v.definida) qputenv(v.nome, v.valor); else qunsetenv(v.nome);
    }
    QString programa() const { return m_programa.path() + QLatin1Char('/'); }
    QString configuracao() const { return m_usuario.filePath(QStringLiteral("config/Pelvantori/")); }
    QString dados() const { return m_usuario.filePath(QStringLiteral("dados/Pelvantori/")); }

private:
    struct Variavel {
        const char* nome;
        QByteArray valor;
        bool definida = false;
    };
    Variavel m_variaveis[2] = {{"XDG_CONFIG_HOME", {}}, {"XDG_DATA_HOME", {}}};
    QTemporaryDir m_programa, m_usuario;
};

