#pragma once
// Points the program's own connection (TConexao::getConexao) at a test
// database for the life of the object: the environment names the database,
// the program folder is the database's folder (no INI files there), and the
// kept connection is dropped on entry and on exit so that the next use opens
// the database of the moment.

#include "base/logarquivo.h"
#include "data/conexao.h"
#include "platform/pastaprograma.h"
#include "support/bancoteste.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>

class ConexaoPrograma {
public:
    explicit ConexaoPrograma(BancoTeste& banco) {
        for (Variavel& v : m_variaveis) {
            v.definida = qEnvironmentVariableIsSet(v.nome);
            v.valor = qgetenv(v.nome);
        }
        descarta();
        // The file log settles in the program folder of its first use: let
        // that be the real one, not this test's temporary folder.
        getLogArquivo();
        qputenv("CAMINHOBANCOVELTRAX", banco.caminho().toUtf8());
        qputenv("USUARIOBANCOVELTRAX", "SYSDBA");
        qputenv("SENHABANCOVELTRAX", "teste");
        platform::definePastaPrograma(banco.pasta());
    }
    ~ConexaoPrograma() {
        descarta();
        platform::definePastaPrograma(QString());
        for (const Variavel& v : m_variaveis)
            if (v.definida) qputenv(v.nome, v.valor); else qunsetenv(v.nome);
    }
    ConexaoPrograma(const ConexaoPrograma&) = delete;
    ConexaoPrograma& operator=(const ConexaoPrograma&) = delete;

    // Closes and forgets the kept connection.
    static void descarta() { TConexao::getInstancia().descartaConexao(); }

private:
    struct Variavel {
        const char* nome;
        QByteArray valor;
        bool definida = false;
    };
    Variavel m_variaveis[3] = {{"CAMINHOBANCOVELTRAX", {}}, {"USUARIOBANCOVELTRAX", {}}, {"SENHABANCOVELTRAX", {}}};
};
