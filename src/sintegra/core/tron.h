#pragma once
// The XML side file for the Tron accounting product: the partners (issuers
// and recipients) of the period's documents, each with its documents, from
// the data module's table Tron, which AdicionaTron fills while the option
// "Integração com Tron " is ticked.
//
// The file lies beside the SINTEGRA file, under its name with the last three
// characters replaced by "xml" ("Lerme.TXT" gives "Lerme.xml"). Its lines, in
// the layout Tron reads (root CADEMIDES, one EMITENTESDESTINATAR per partner
// with its NOTAS), end in CR LF; the bytes are ISO-8859-1, as the declaration
// says. Each value is escaped once for XML ("&", "<", ">"); a character that
// ISO-8859-1 lacks is written as a character reference ("&#8364;" for the
// euro sign), and a control character that XML cannot hold becomes a blank.

#include "sintegra/core/registros.h"

#include <QByteArray>
#include <QString>

class TDMSintegra;

// The side file's name for the SINTEGRA file's name.
QString NomeArquivoXMLTron(const QString& nomeArquivo);

// The file's bytes; empty when the table holds no row.
QByteArray MontaXMLTron(const TTabelaTron& tron);

// Writes the side file of the table (nothing at all when it is empty: a file
// of that name stays as it is). The file is replaced in one step. Raises Erro
// when it cannot be written or when its name would be the SINTEGRA file's own.
void GeraXMLTron(const TTabelaTron& tron, const QString& nomeArquivo);
void GeraXMLTron(TDMSintegra& dm, const QString& nomeArquivo);
