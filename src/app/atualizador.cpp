#include "app/atualizador.h"

#include "data/conexao.h"
#include "data/conexoesmenu.h"
#include "data/firebird.h"
#include "update/core/agendamento.h"
#include "update/core/versaoinicial.h"
#include "app/atlcliente.h"
#include "widgets/messageutil.h"

#include <QCoreApplication>
#include <QProcess>

void TAvisosJanela::erro(const QString& titulo, const QString& texto) { TMessageUtil::Alerta(texto, nullptr, titulo); }
void TAvisosJanela::alerta(const QString& texto) { TMessageUtil::Alerta(texto); }
void TAvisosJanela::informacao(const QString& texto) { TMessageUtil::Informacao(texto); }
bool TAvisosJanela::pergunta(const QString& texto) { return TMessageUtil::Confirmacao(texto); }

bool FAtualizaVersaoInicial() {
    TAvisosJanela avisos;
    return FAtualizaVersaoInicial(avisos);
}

bool ReiniciaPrograma() {
    // A database opened in-process admits one process at a time: this one
    // lets go of it before the new one starts.
    TConexao::getInstancia().descartaConexao();
    for (QSqlDatabase db : {TMenuPrinConexoes::CnVeltrax(), TMenuPrinConexoes::CnVeltraxLocal()}) {
        firebird::preparaChamadaMotor();
        if (db.isValid()) db.close();
    }
    if (QProcess::startDetached(QCoreApplication::applicationFilePath(), {})) return true;
    TMessageUtil::Informacao(QStringLiteral("O programa foi atualizado, mas não pôde ser aberto de novo "
                                            "automaticamente.\rAbra-o novamente."));
    return false;
}

namespace {
bool g_reinicioAoSair = false;
}  // namespace

void PedeReinicioAoSair() { g_reinicioAoSair = true; }
bool ReinicioPedidoAoSair() { return g_reinicioAoSair; }

void PVerificaAgendamento() {
    TAvisosJanela avisos;
    ThreadAtualizador::Execute(avisos);
}

void FAtualizaNaSaida(QWidget* janelaPrincipal) {
    if (!AtlCliente) AtlCliente = new TAtlCliente(janelaPrincipal);
    AtlCliente->FVerificaAtualizador();
    delete AtlCliente.data();
}
