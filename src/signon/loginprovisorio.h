#pragma once
// A plain login until the login window comes: checks the user, the password,
// the branch and the movement date against the database, fills the session
// and the program-wide values and starts the file log's archiving pass
// (TLogArquivo::ValidaLogs), as a login does.

#include "signon/loginprograma.h"

#include <QDate>

class TLoginProvisorio : public ILoginPrograma {
public:
    bool loginAutomatico(const TColParametros& parametros) override;
    bool loginJanela(QWidget* pai) override;

    // Checks and logs in; throws Erro with the reason when refused.
    static void efetuaLogin(const QString& usuario, const QString& senha, const QString& filial, const QDate& data);
};
