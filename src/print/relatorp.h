#pragma once
// The print settings of the reports, kept in the suite's database:
//
// - RELATORP: one row per module (SISTEMA, "STG" here), report option
//   (OPCAOMENU: the first 8 characters of the report's name, after the
//   branch code when the branch's registration parameter
//   ConfigImpressoraPorFilial is "S"), report number ("0") and computer
//   (CONFIGLOCAL: the computer's name for its own row, "*DEFAULT*" for the
//   row every computer without one shares). Form length and margins in
//   lines, port, printer model, pitch, bold, expanded, 8 lines per inch,
//   printing through the system's printer and landscape ("V" or "F"; "S"
//   is read as "V"), and the preview's font and zoom.
// - RLPADRAO: the factory defaults per module and report option, read only.
//
// The key is the same on every path (the print dialog, the settings window,
// the report set-up and the preview): module, option with the branch prefix,
// computer or "*DEFAULT*". Values are always bound parameters. The saving
// functions run in transaction 1 of the connection: they commit or roll back
// only a transaction they started themselves (one already running is left to
// its owner) and raise the error.

#include "base/funcoes.h"  // EstilosFonte

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The shared row of a report.
inline const QString ConfigLocalPadrao = QStringLiteral("*DEFAULT*");

// The key of a RELATORP row (the report number is always "0").
struct TChaveRelatorP {
    QString Sistema;
    QString OpcaoMenu;  // with the branch prefix when settings are per branch
    QString ConfigLocal;
    bool Completa() const {
        return !Sistema.trimmed().isEmpty() && !OpcaoMenu.trimmed().isEmpty() && !ConfigLocal.trimmed().isEmpty();
    }
};

// A RELATORP row; numbers of a null column read as 0, texts as empty.
struct TLinhaRelatorP {
    TChaveRelatorP Chave;
    QString NumeroRelatorio = QStringLiteral("0");
    int TamanhoForm = 0;
    int LinhasCabecalho = 0;
    int LinhasRodape = 0;
    QString Porta;
    QString Compressao;   // "", "pElite12", "pCompr175", "pCompr20"
    QString Negrito;      // "V" / "F"
    QString Expandido;
    QString XL_P;
    QString Impressora;   // a model name ("pfEpson9pinos" ...) or empty
    QString EstiloWindows;
    QString Paisagem;
    int TamFonteWin = 0;
    int Zoom = 0;
    QString NomeFonte;
    QString EstiloFonte;  // "[fsBold,fsItalic]"
};

// A RLPADRAO row.
struct TLinhaRlPadrao {
    QString Sistema;
    QString OpcaoMenu;
    int TamanhoForm = 0;
    int LinhasCabecalho = 0;
    int LinhasRodape = 0;
    QString Porta;
    QString Impressora;
    QString Compressao;
    QString Negrito;
    QString Expandido;
    QString XL_P;
};

// A flag column set: "V", or "S" as older rows have it.
bool Marcado(const QString& flag);

// The option as RELATORP keeps it: the logged branch's code (CodEmpresaLogada)
// in front when PARACAD.ConfigImpressoraPorFilial is "S".
QString OpcaoMenuPorFilial(const QSqlDatabase& conexao, const QString& opcao);

// The key of a report's row for a local configuration (the computer's name or
// "*DEFAULT*"): the option with the branch prefix.
TChaveRelatorP AbreParametrosRelatorP(const QSqlDatabase& conexao, const QString& sistema, const QString& opcao,
                                      const QString& configLocal);

// The row of a key, if there is one.
std::optional<TLinhaRelatorP> LeRelatorP(const QSqlDatabase& conexao, const TChaveRelatorP& chave);

// The settings row of a report for this computer: its own row, else the
// shared "*DEFAULT*" row. *chave gets the key looked up last (the computer's
// when it has a row, else the shared one), which is the key the report and
// its preview keep.
std::optional<TLinhaRelatorP> AbreLinhaRelatorP(const QSqlDatabase& conexao, const QString& sistema,
                                                const QString& opcao, TChaveRelatorP* chave = nullptr);

// The defaults of a report: the RLPADRAO row of the module and option (the
// option compared without regard to case), else the table's first row (in
// key order); nothing when the table is empty.
std::optional<TLinhaRlPadrao> LeRlPadrao(const QSqlDatabase& conexao, const QString& sistema, const QString& opcao);

// Saves the settings window's values (Chave.Sistema and Chave.OpcaoMenu with
// the branch prefix): local, into the computer's own row; otherwise into the
// shared row, after deleting the computer's own row. The row is updated or,
// when missing, inserted; the preview's font and zoom of an existing row stay.
void GravaRelatorP(QSqlDatabase& conexao, const TLinhaRelatorP& valores, bool local);

// The form of a job, stored with the preview's choices when the preview
// creates the row.
struct TFormularioRelatorP {
    int TamanhoForm = 0;
    int LinhasCabecalho = 0;
    int LinhasRodape = 0;
    QString Porta;
};

// Stores the preview's font size, zoom, font name and style in the row of
// the key; a missing row is inserted with the form of the job.
void SalvaFonteRelatorP(QSqlDatabase& conexao, const TChaveRelatorP& chave, int zoom, int tamanhoFonte,
                        EstilosFonte estilo, const QString& nomeFonte, const TFormularioRelatorP& formulario);

// "[" + the set's members among fsBold, fsItalic, fsUnderline, fsStrikeOut,
// in that order, separated by "," + "]".
QString FontStyleToText(EstilosFonte estilo);
