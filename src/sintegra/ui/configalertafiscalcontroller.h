#pragma once
// The monthly fiscal alert and the e-mail of the SINTEGRA file to the
// accountant, on the program's own connection (TConexao):
//
// - VerificaAlerta, at the end of a typed login: a user listed for the
//   branch is reminded that a past month's file has not been generated yet
//   (dates: CalculaAlertaMensal in sintegra/core/alertafiscal.h);
// - RegistraGeracao, after the generation window has written the file:
//   offers to mail it to the accountant, records the month (LOGALERTAFISCAL)
//   while the branch's alert is active, and says how the mail went.
//
// The month is recorded once the mail step is over, whatever became of the
// mail: ENVIOUEMAIL 1 when it went, 0 when it was declined, not possible (no
// accountant, no server) or failed (the reason is told to the user). A
// recorded month is no longer reminded of at login; a month recorded with
// ENVIOUEMAIL 0 is offered the mail again when it is generated again, and a
// mail that then goes sets its row to 1. The file itself is never touched.
// The mail itself runs without freezing the window (a wait that can be
// cancelled). The mail login and password go to the mail layer only: they
// are never logged or shown. Main thread only.

#include "sintegra/core/alertafiscal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class TConfigAlertaFiscalController {
public:
    static TConfigAlertaFiscalController& getInstancia();

    // Shows the reminder when one is due today for the logged user
    // (UsuarioLogadoLogin) at the branch. A configuration that cannot give a
    // date (bad start month) reminds nobody; database errors are raised.
    static void VerificaAlerta(const QString& codEmpresa);
    static void VerificaAlerta(const QString& codEmpresa, const QDate& hoje);

    // After a file was generated for the branch and month "mm/yyyy" by the
    // user. Errors of recording the month are raised (the file is good).
    static void RegistraGeracao(const QString& codEmpresa, const QString& mesAno, const QString& usuario,
                                const QString& caminhoArquivo);

    // Mails the file to the logged branch's accountant with the branch's
    // configuration; true when sent (by SMTP, or handed to the mail client).
    // Failures are shown in message boxes and give false.
    static bool EnviaEmailContador(const QString& codEmpresa, const QString& mesAno, const QString& caminhoArquivo,
                                   const QDateTime& dataGeracao);

    // Inserts the row in its own transaction; false, with nothing written,
    // when it already has an ID. Raises "Falha ao gravar os dados de
    // Configuração de Alerta Fiscal." followed by the reason.
    static bool RegistraLog(const TLogalertafiscal& log);
    // Sets ENVIOUEMAIL to 1 on a recorded month's row, in its own
    // transaction; raises as RegistraLog.
    static void RegistraEnvio(const TLogalertafiscal& log);

    // The branch's configuration; none when there is none or its ID is 0 or
    // less.
    static std::optional<TConfiguraalertafiscal> BuscaConfiguracao(const QString& codEmpresa);
    static std::optional<TLogalertafiscal> BuscaLog(const QString& codEmpresa, const QString& mesAno);
    static TColUsuarioalertafiscal BuscaUsuarios(int idConfiguracao);

    // The reminder's text for the month of referencia.
    static QString MensagemAlerta(const QDate& referencia);

private:
    TConfigAlertaFiscalController() = default;
};
