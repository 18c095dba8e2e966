/*
 * Collects documents as rows and later turns them into an XML file of partners with their
 * invoices. AdicionaTron trims and formats one document at a time into the table Tron; GeraXMLTron
 * then has MontaXMLTron build the whole content in memory before it opens the output. Partners are
 * formed from neighbouring rows with equal EmitentesDestinatar, so the order of the rows decides
 * the grouping. Text becomes XML in valorXML alone, and nomeDoParceiro first undoes the one escape
 * made while collecting.
 */
#include "sintegra/core/tron.h"

#include "base/erro.h"
#include "base/funcoes.h"
#include "sintegra/core/dmsintegra.h"

#include <QSaveFile>
#include <QStringList>

namespace {

// "999.999.999-99" for 11 digits, "99.999.999/9999-99" for 14; any other
// number of digits as they are (no valid document to punctuate).
QString formataDocumento(const QString& documento) {
    const QString d = SomenteNumeros(documento);
    QString mascara;
    if (d.size() == 11) mascara = QStringLiteral("000.000.000-00");
    else if (d.size() == 14) mascara = QStringLiteral("00.000.000/0000-00");
    else return d;
    // Each '0' of the mask takes the next digit and other characters are copied, so "12345678901"
    // gives "123.456.789-01". The mask has as many zeros as d has digits, which keeps i within
    // range.
    QString r;
    qsizetype i = 0;
    for (QChar m : mascara) r += m == QLatin1Char('0') ? d[i++] : m;
    return r;
}

// A value as element text: escaped once, in ISO-8859-1.
QByteArray valorXML(const QString& valor) {
    QByteArray r;
    r.reserve(valor.size());
    // Whole code points, not UTF-16 units: a character outside the basic plane must give one
    // reference (U+1F600 gives "&#128512;"), as two surrogate references would be invalid XML.
    for (const char32_t c : valor.toUcs4()) {
        switch (c) {
        case U'&': r += "&amp;"; continue;
        case U'<': r += "&lt;"; continue;
        case U'>': r += "&gt;"; continue;
        default: break;
        }
        // Code points up to 0xFF equal their ISO-8859-1 byte, so the cast is the whole conversion.
        if (c < 0x20 && c != U'\t' && c != U'\n' && c != U'\r') r += ' ';
        else if (c <= 0xFF) r += static_cast<char>(c);
        else r += "&#" + QByteArray::number(static_cast<quint32>(c)) + ';';
    }
    return r;
}

// The name as stored (its "&" already written "&amp;" by the accumulator),
// back to plain text so that it is escaped once like every other value.
QString nomeDoParceiro(const QString& descricao) {
    return QString(descricao).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

}  // namespace

// ---- The accumulator -------------------------------------------------------------------------

void TDMSintegra::AdicionaTron(const TRegistroTron& documento, bool gera) {
    if (!gera) return;
    TRegistroTron r;
    r.EmitentesDestinatar = Apara(documento.EmitentesDestinatar);
    r.CNPJ = formataDocumento(documento.CNPJ);
    // Only this field is stored escaped: "A & B" becomes "A &amp; B", which nomeDoParceiro
    // reverses. Escaping another field here would escape it twice in the file.
    r.Descricao = Apara(documento.Descricao).replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    r.Endereco = Apara(documento.Endereco);
    r.Bairro = Apara(documento.Bairro);
    r.CEP = Apara(documento.CEP);
    r.Cidade = Apara(documento.Cidade);
    r.UF = Apara(documento.UF);
    r.Fone = Apara(documento.Fone);
    r.Fax = Apara(documento.Fax);
    r.Inscricao = Apara(documento.Inscricao);
    r.Serie = Apara(documento.Serie);
    r.Numero = Apara(documento.Numero);
    r.Especie = Apara(documento.Especie);
    r.Tipo = Apara(documento.Tipo);
    Tron.Adiciona(std::move(r));
}

// ---- The side file ---------------------------------------------------------------------------

QString NomeArquivoXMLTron(const QString& nomeArquivo) { return nomeArquivo.left(nomeArquivo.size() - 3) + QStringLiteral("xml"); }

QByteArray MontaXMLTron(const TTabelaTron& tron) {
    // An empty result tells GeraXMLTron to write nothing; past this point there is at least one
    // row, so the closing tags after the loop always have an open group.
    if (tron.Vazia()) return {};
    QList<QByteArray> linhas;
    auto elemento = [&linhas](const char* recuo, const char* nome, const QString& valor) {
        linhas << QByteArray(recuo) + '<' + nome + '>' + valorXML(valor) + "</" + nome + '>';
    };
    linhas << R"(<?xml version="1.0" encoding="ISO-8859-1"?>)"
           << "<CADEMIDES>";
    QString chaveAnterior;
    bool grupoAberto = false;
    for (const TRegistroTron& r : tron) {
        // The flag is needed for a first row with an empty key, which equals the initial
        // chaveAnterior and would open no group. Keys A, A, B give two groups, but A, B, A give
        // three; the partner's data come from the first row of each group.
        if (!grupoAberto || r.EmitentesDestinatar != chaveAnterior) {
            if (grupoAberto) linhas << "   </NOTAS>" << " </EMITENTESDESTINATAR>";
            chaveAnterior = r.EmitentesDestinatar;
            grupoAberto = true;
            linhas << " <EMITENTESDESTINATAR>";
            elemento("   ", "INSEMP", r.CNPJ);
            elemento("   ", "DESCRICAO", nomeDoParceiro(r.Descricao));
            elemento("   ", "ENDERECO", r.Endereco);
            elemento("   ", "BAIRRO", r.Bairro);
            elemento("   ", "CEP", r.CEP);
            elemento("   ", "CIDADE", r.Cidade);
            linhas << "   <PAIS>BRASIL</PAIS>";
            elemento("   ", "UF", r.UF);
            elemento("   ", "FONE", r.Fone);
            elemento("   ", "FAX", r.Fax);
            elemento("   ", "INSEST", r.Inscricao);
            linhas << "   <INSMUN></INSMUN>"
                   << "   <NOTAS>";
        }
        linhas << "      <NOTA>";
        elemento("         ", "ESPECIE", r.Especie);
        elemento("         ", "SERIE", r.Serie);
        elemento("         ", "NUMERO", r.Numero);
        elemento("         ", "TIPO", r.Tipo);
        linhas << "      </NOTA>";
    }
    linhas << "   </NOTAS>" << " </EMITENTESDESTINATAR>" << "</CADEMIDES>";
    QByteArray r;
    for (const QByteArray& l : linhas) r += l + "\r\n";
    return r;
}

void GeraXMLTron(const TTabelaTron& tron, const QString& nomeArquivo) {
    const QByteArray conteudo = MontaXMLTron(tron);
    if (conteudo.isEmpty()) return;
    const QString nome = NomeArquivoXMLTron(nomeArquivo);
    // A SINTEGRA file named "....xml" would be overwritten by its side file.
    if (nome.compare(nomeArquivo, Qt::CaseInsensitive) == 0)
        throw Erro(QStringLiteral("O arquivo XML da integração com o Tron teria o mesmo nome do arquivo do Sintegra "
                                  "(%1). Escolha um nome terminado em \".txt\".")
                       .arg(nomeArquivo));
    // QSaveFile writes to a temporary file and commit puts it in place, so a failure before that
    // leaves an existing file untouched.
    QSaveFile arquivo(nome);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
        throw Erro(QStringLiteral("Não foi possível gravar o arquivo XML %1.\rMotivo: %2").arg(nome, arquivo.errorString()));
}

void GeraXMLTron(TDMSintegra& dm, const QString& nomeArquivo) { GeraXMLTron(dm.Tron, nomeArquivo); }
