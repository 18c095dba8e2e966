#pragma once
// The road from the window's options to the closed SINTEGRA file, without a
// window: checks the period, runs the data module's gathering, writes every
// register and puts the file in place.
//
// The file is written under a temporary name in the target's folder and
// takes the target's name only when every register was written. On any
// failure nothing that looks like a finished file is left: the temporary
// file is discarded and a file already at the target name (which the user
// chose to replace) is removed. When the gathering stops on its own check
// (GeraRegistros false) nothing is written at all.

#include "sintegra/dmsintegra.h"
#include "sintegra/escritorsintegra.h"

#include <QString>
#include <QStringList>
#include <functional>

class TGeradorSintegra {
public:
    explicit TGeradorSintegra(TDMSintegra& dm) : m_dm(dm) {}

    // Empty when the period is good; else the message for the user. Both
    // dates must be real dates and the end must not come before the start.
    static QString VerificaPeriodo(const QString& dataIni, const QString& dataFim);

    // The failure message when the file cannot be created in its folder.
    static QString MensagemErroCriacao();

    // Generates the file. True when the file is in place. On false,
    // MensagemErro() holds what to tell the user (empty when the gathering
    // has already told the user why it stopped).
    bool Gera(const TOpcoesGeracao& opcoes, TDadosArquivoSintegra dados, const QString& nomeArquivo,
              IProgressoSintegra* progresso = nullptr);

    // Writes the XML side file beside the SINTEGRA file (given its final
    // name) once every register is written and before the file is put in
    // place; an error fails the generation. None: no side file.
    std::function<void(const QString& nomeArquivo)> GeraXMLTron;

    const QString& MensagemErro() const { return m_erro; }
    // The divergence list of the run: the gathering's warnings, then the
    // values the writer could not hold in their fields.
    const QStringList& Divergencias() const { return m_divergencias; }
    int CodigoConvenio() const { return m_codigoConvenio; }
    const TContagemSintegra& Contagem() const { return m_contagem; }
    int LinhasGravadas() const { return m_linhas; }

private:
    TDMSintegra& m_dm;
    QString m_erro;
    QStringList m_divergencias;
    TContagemSintegra m_contagem;
    int m_codigoConvenio = 0;
    int m_linhas = 0;
};
