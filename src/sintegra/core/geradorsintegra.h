#pragma once
// The road from the window's options to the closed SINTEGRA file, without a
// window: checks the period, asks about NFC-e still in contingency, runs the
// data module's gathering, writes every register and puts the file in place.
// It returns what happened: written; stopped, and why; failed, and why; with
// the divergence list of the run in every case.
//
// The target must be a name that is not a folder, a device or a FIFO, and
// the branch must have its FILIAIS row; both are checked before the
// gathering. The file is written under a temporary name in the target's
// folder and takes the target's name only when every register was written
// and is on disk. On any failure after that nothing that looks like a
// finished file is left: the temporary file is discarded and a file already
// at the target name (which the user chose to replace) is removed; the same
// when a check of the gathering stops the run. When the user declines to go
// on (NFC-e in contingency), or the file cannot be created (a protected file
// at that name), nothing is touched.

#include "sintegra/core/dmsintegra.h"
#include "sintegra/core/escritorsintegra.h"

#include <QMap>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct TResultadoGeracao {
    enum class Situacao { Gravado, Interrompido, Falhou };
    Situacao situacao = Situacao::Falhou;
    // Why the run stopped or failed, for the user; empty when the user chose
    // to stop.
    QString motivo;
    QStringList divergencias;
    QMap<QString, qint64> contagem;    // lines per type
    qint64 linhasGravadas = 0;
    int codigoConvenio = 0;

    bool gravado() const { return situacao == Situacao::Gravado; }
};

class TGeradorSintegra {
public:
    explicit TGeradorSintegra(TDMSintegra& dm) : m_dm(dm) {}

    // Empty when the period is good; else the message for the user. Both
    // dates must be real dates and the end must not come before the start.
    static QString VerificaPeriodo(const QString& dataIni, const QString& dataFim);
    // The failure message when the file cannot be created in its folder.
    static QString MensagemErroCriacao();
    // Empty when a file may be written at that name; else that message with
    // the reason: an empty name, a folder, anything that exists and is not a
    // regular file (or a link to one), such as a device or a FIFO, or a name
    // or path longer than the system takes.
    static QString VerificaDestino(const QString& nomeArquivo);
    // The question asked when the period has NFC-e in contingency.
    static QString PerguntaContingencia();

    // What registers 10 and 11 take from the branch row when nothing else
    // gives it (the window fills its fields so when the contact is left
    // with Enter; the command-line tool when no option names them): the
    // telephone's digits zero-filled to 10, the fax the same number, the
    // CEP as stored, and the address number: what follows the first "," of
    // the address, as the window's field of five characters holds it
    // (none when the address has no ",").
    struct TContatoFilial {
        QString Telefone, Fax, Cep;
        std::optional<QString> Numero;
    };
    static TContatoFilial ContatoDaFilial(const QSqlRecord& filial);
    // The address number as the window's check leaves it: a whole number
    // zero-filled to 5, anything else blank-padded to 5; empty stays empty.
    static QString NumeroEndereco(const QString& numero);

    // Generates the file. The dates of the period come from opcoes.
    // dialogo answers the contingency question (none: the run goes on) and
    // shows what the gathering must tell the user at once.
    TResultadoGeracao Gera(const TOpcoesGeracao& opcoes, TDadosArquivoSintegra dados, const QString& nomeArquivo,
                           IProgressoSintegra* progresso = nullptr, IDialogoSintegra* dialogo = nullptr);

    // True when the branch has NFC-e in contingency in the period (dates
    // "dd/mm/yyyy"; empresas: other branches, comma-separated, or empty).
    // None: no check.
    std::function<bool(const QString& dataInicial, const QString& dataFinal, const QString& empresas,
                       const QString& codEmpresa)>
        ExisteNfceContingencia;

    // Writes the XML side file beside the SINTEGRA file (given its final
    // name) once every register is written and before the file is put in
    // place; an error fails the generation. None: no side file.
    std::function<void(const QString& nomeArquivo)> GeraXMLTron;

private:
    TDMSintegra& m_dm;
};
