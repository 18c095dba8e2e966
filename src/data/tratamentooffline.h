#pragma once
// The client/server arrangement of installations that work offline: whether
// it applies, whether this is the server machine, whether a machine is
// registered and whether the branch register is central (tables PARAWEB and
// IgfMaquina). Holds the program-wide offline restriction, under which the
// access levels are capped at "1".

#include <QSqlDatabase>
#include <QString>

class TTratamentoOffline {
public:
    explicit TTratamentoOffline(const QSqlDatabase& conexao, bool ativo = true);

    QSqlDatabase Conexao;
    bool Ativo = true;

    // True when the offline arrangement applies: the object is active, the
    // web-service integration is not on (PARAWEB.UTILIZAINTEGWEBSERVICE "S")
    // and PARAWEB.ClienteServidor can be read. Database errors give false.
    bool utilizaTratamentoOffline();
    // True when ClienteServidor of PARAWEB is "SERVIDOR" (exact).
    bool ehServidor();
    // True when IgfMaquina lists the machine.
    bool maquinaCadastrada(const QString& maquina);
    // True when PARAWEB.CADASTROFILIAISCENTRALIZADOR exists and is 1.
    bool cadastroFiliaisCentralizado();
    // True when the column of PARAWEB holds "S"; any failure gives false.
    static bool campoParaWebSim(const QSqlDatabase& conexao, const QString& campo);

    static void setRestricaoOffline(bool valor);
    static bool getRestricaoOffline();
};
