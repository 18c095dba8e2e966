/*
 * Writes the opening and closing lines of a fixed-width SINTEGRA file from the branch header held
 * by a TDMSintegra and the data typed for the file. GravaArquivo clears the counters and the
 * divergence list, then runs the header, the module's registers and register 90 in that order,
 * because register 90 is built from the counters. Registro10, Registro11 and Registros90 only
 * build text from their arguments, and gravaLinha alone checks, converts and sends it to the
 * device. A value too long for a numeric field is cut and listed as a divergence, while a bad
 * date, a wrong line length or a failed write raises Erro and ends the run.
 */
#include "sintegra/escritorsintegra.h"

#include "common/datas.h"
#include "common/erro.h"
#include "common/funcoes.h"
#include "platform/win1252.h"
#include "sintegra/dmsintegra.h"
#include "sintegra/progressosintegra.h"

#include <QIODevice>

namespace {

constexpr int kTamanhoRegistro = 126;
constexpr int kParesPorLinha90 = 9;   // positions 31 to 125: nine pairs of 10

TProgressoNulo g_progressoNulo;

// Works on its own copy of the text and removes every occurrence of each listed character:
// "12345-678" without "-" becomes "12345678". It runs before numerico, so that punctuation does
// not use up the field's width.
QString semCaracteres(QString texto, const QString& caracteres) {
    for (const QChar c : caracteres) texto.remove(c);
    return texto;
}

// A zero-filled field; a value longer than the field keeps its rightmost
// characters and is listed.
QString numerico(const QString& valor, int largura, const QString& registro, const QString& campo,
                 QStringList* divergencias) {
    // The width is tested on the trimmed text, so outer blanks alone do not raise a divergence.
    // With width 5, "123456" is listed and written as "23456".
    const QString aparado = Apara(valor);
    // With a null list the value is still cut, but nothing is reported.
    if (aparado.size() > largura && divergencias) {
        // %4 stands twice in the text, and the single arg(largura) fills both places.
        divergencias->append(QStringLiteral("Registro %1: o campo %2 (\"%3\") não cabe em %4 posições; "
                                            "foram gravadas as últimas %4.")
                                 .arg(registro, campo, aparado)
                                 .arg(largura));
    }
    return ZeroEsquerda(valor, largura);
}

// Turns a date text into a QDate or raises Erro; nome only identifies the field in the message.
QDate data(const QString& texto, const QString& nome) {
    QDate d;
    if (!ConverteData(texto, &d) || !d.isValid())
        throw Erro(QStringLiteral("%1 inválida: \"%2\".").arg(nome, texto));
    return d;
}

}  // namespace

// The device and the progress object are used by later calls, so both must outlive the writer.
TEscritorSintegra::TEscritorSintegra(QIODevice& destino, IProgressoSintegra* progresso)
    : m_destino(destino), m_progresso(progresso ? progresso : &g_progressoNulo) {}

// Delegates to the module so that the code in register 10 follows the same period rule as the
// module's own layout code.
int TEscritorSintegra::CodigoConvenio(const QDate& dataFinal) { return TDMSintegra::CodigoLayoutDe(dataFinal); }

QString TEscritorSintegra::Registro10(const TDMSintegra& dm, const TDadosArquivoSintegra& dados,
                                      int codigoConvenio, QStringList* divergencias) {
    const QDate ini = data(dados.DataIni, QStringLiteral("Data inicial"));
    const QDate fim = data(dados.DataFim, QStringLiteral("Data final"));
    // The header holds the CNPJ already cut to 14: the branch row tells
    // whether anything was lost.
    const QString cgc = dm.Filiais.contains(QStringLiteral("CGC")) ? dm.Filiais.value(QStringLiteral("CGC")).toString() : QString();
    // The widths add up to the 126 that gravaLinha demands: 2+14+14+35+30+2+10+8+8+1+1+1. The
    // layout code must therefore stay a single digit. CNPJEmpresa is used only when the branch row
    // gives no CGC. A Finalidade of 1 writes "2", and any other value writes "1".
    return QStringLiteral("10") +
           (cgc.isEmpty() ? ZeroEsquerda(dm.CNPJEmpresa, 14)
                          : numerico(cgc, 14, QStringLiteral("10"), QStringLiteral("CNPJ"), divergencias)) + BrancoDireita(dm.InscEstEmpresa, 14) +
           BrancoDireita(dm.RazaoSocialEmpresa, 35) + BrancoDireita(dm.CidadeEmpresa, 30) +
           BrancoDireita(dm.UFEmpresa, 2) +
           numerico(semCaracteres(dados.Fax, QStringLiteral("()-")), 10, QStringLiteral("10"),
                    QStringLiteral("Fax"), divergencias) +
           ini.toString(QStringLiteral("yyyyMMdd")) + fim.toString(QStringLiteral("yyyyMMdd")) +
           QString::number(codigoConvenio) + QStringLiteral("3") +
           (dados.Finalidade == 1 ? QStringLiteral("2") : QStringLiteral("1"));
}

QString TEscritorSintegra::Registro11(const TDMSintegra& dm, const TDadosArquivoSintegra& dados,
                                      QStringList* divergencias) {
    const QString numero =
        numerico(dados.Numero, 5, QStringLiteral("11"), QStringLiteral("Número do endereço"), divergencias);
    // Both branches fill the same 22 positions: "SEM NUMERO" is 10 characters plus 12 blanks. The
    // test is made on the zero-filled number, so "0" also counts as no number.
    const QString complemento =
        numero == QLatin1String("00000") ? QStringLiteral("SEM NUMERO") + Brancos(12) : Brancos(22);
    // Widths: 2+34+5+22+15+8+28+12 = 126.
    return QStringLiteral("11") + BrancoDireita(dm.EnderecoEmpresa, 34) + BrancoDireita(numero, 5) + complemento +
           BrancoDireita(dm.BairroEmpresa, 15) +
           numerico(semCaracteres(dm.CepEmpresa, QStringLiteral("-")), 8, QStringLiteral("11"),
                    QStringLiteral("CEP"), divergencias) +
           BrancoDireita(dados.Contato, 28) +
           numerico(semCaracteres(dados.Telefone, QStringLiteral("()-")), 12, QStringLiteral("11"),
                    QStringLiteral("Telefone"), divergencias);
}

QStringList TEscritorSintegra::Registros90(const QString& cnpj, const QString& inscEst,
                                           const TContagemSintegra& c, QStringList* divergencias) {
    // Each pair is 10 characters, a two-digit type and an 8-digit count; the line-break test below
    // relies on that size.
    auto par = [&](const QString& tipo, long long qtd) {
        return tipo + numerico(QString::number(qtd), 8, QStringLiteral("90"),
                               QStringLiteral("Total do tipo %1").arg(tipo), divergencias);
    };
    // The list order is the order of the pairs in the file. Type 50 also counts FQtdInutilizadas,
    // and the cast makes that sum in 64 bits.
    const std::vector<std::pair<QString, long long>> primeiros = {
        {QStringLiteral("50"), static_cast<long long>(c.FQtdReg50) + c.FQtdInutilizadas},
        {QStringLiteral("51"), c.FQtdReg51}, {QStringLiteral("53"), c.FQtdReg53},
        {QStringLiteral("54"), c.FQtdReg54}, {QStringLiteral("55"), c.FQtdReg55},
        {QStringLiteral("60"), c.FQtdReg60}, {QStringLiteral("61"), c.FQtdReg61},
        {QStringLiteral("70"), c.FQtdReg70}, {QStringLiteral("71"), c.FQtdReg71},
        {QStringLiteral("74"), c.FQtdReg74}};
    // Kept apart from the others because these types go on the last line, just before the 99
    // total.
    const std::vector<std::pair<QString, long long>> ultimos = {{QStringLiteral("75"), c.FQtdReg75},
                                                                {QStringLiteral("88"), c.FQtdReg88}};

    // Pairs of the first line(s), nine at most per line.
    QStringList grupos;
    long long total = 2;   // registers 10 and 11
    for (const auto& [tipo, qtd] : primeiros) {
        if (qtd <= 0) continue;
        total += qtd;
        // Opens a line for the first pair and again once nine pairs (90 characters) are in place.
        // If all ten types have rows, the tenth starts a second line.
        if (grupos.isEmpty() || grupos.last().size() == kParesPorLinha90 * 10) grupos.append(QString());
        grupos.last() += par(tipo, qtd);
    }
    QString ultimo;
    for (const auto& [tipo, qtd] : ultimos) {
        if (qtd <= 0) continue;
        total += qtd;
        ultimo += par(tipo, qtd);
    }
    // The extra one is the closing line, which exists even when no type has rows.
    const int linhas90 = static_cast<int>(grupos.size()) + 1;
    // The type 99 total includes the register 90 lines themselves, so their number must be known
    // before that pair is built. With 12 lines of type 50, 30 of type 54 and 5 of type 75, the
    // total is 2+12+30+5 = 49, plus 2 lines of register 90, giving "9900000051".
    total += linhas90;
    grupos.append(ultimo + par(QStringLiteral("99"), total));

    const QString inicio = QStringLiteral("90") + ZeroEsquerda(cnpj, 14) + BrancoDireita(inscEst, 14);
    QStringList r;
    // Every line ends with the number of register 90 lines in position 126. One digit is enough:
    // ten types fill at most two lines, plus the closing one.
    for (const QString& g : grupos) r.append(BrancoDireita(inicio + g, 125) + QString::number(linhas90));
    return r;
}

// All checks come before the write, so a rejected line sends no bytes, though lines written
// earlier stay in the device.
void TEscritorSintegra::gravaLinha(const QString& linha, const QString& registro, bool finalDeLinha) {
    if (linha.size() != kTamanhoRegistro)
        throw Erro(QStringLiteral("Registro %1 com %2 posições em vez de %3.")
                       .arg(registro)
                       .arg(linha.size())
                       .arg(kTamanhoRegistro));
    QByteArray bytes;
    qsizetype posicao = -1;
    // posicao is a zero-based index into the line; the message adds 1 to match the layout's
    // positions.
    if (!platform::tentaWin1252(linha, &bytes, &posicao))
        throw Erro(QStringLiteral("Registro %1: o caractere \"%2\" (posição %3) não pode ser gravado no arquivo.")
                       .arg(registro, QString(linha.at(posicao)))
                       .arg(posicao + 1));
    if (finalDeLinha) bytes += "\r\n";
    // A short write counts as a failure too, not only an error return.
    if (m_destino.write(bytes) != bytes.size())
        throw Erro(QStringLiteral("Falha ao gravar o registro %1: %2").arg(registro, m_destino.errorString()));
    // Reached only after a complete write, so m_linhas does not count a line that failed.
    ++m_linhas;
}

void TEscritorSintegra::GravaArquivo(const TDMSintegra& dm, const TDadosArquivoSintegra& dados) {
    m_contagem = TContagemSintegra();
    m_divergencias.clear();
    m_linhas = 0;
    // Converting the end date here makes a bad one fail before anything is written. Registro10
    // needs the resulting code.
    m_codigoConvenio = CodigoConvenio(data(dados.DataFim, QStringLiteral("Data final")));
    GravaRegistro10e11(dm, dados);
    GravaRegistrosDoModulo(dm);
    GravaRegistro90(dm);
}

void TEscritorSintegra::GravaRegistro10e11(const TDMSintegra& dm, const TDadosArquivoSintegra& dados) {
    m_progresso->mostraGauge(false);
    m_progresso->texto(0, QStringLiteral("Gravando Cabecalho"));
    m_progresso->processaEventos();
    // The line is built in full before gravaLinha runs, so a bad start date also raises before the
    // first byte goes out.
    gravaLinha(Registro10(dm, dados, m_codigoConvenio, &m_divergencias), QStringLiteral("10"));
    gravaLinha(Registro11(dm, dados, &m_divergencias), QStringLiteral("11"));
    m_progresso->texto(1, QString());
    m_progresso->processaEventos();
}

void TEscritorSintegra::GravaRegistrosDoModulo(const TDMSintegra& dm) {
    // Each writer below walks its table in the table's order, advances the
    // progress and adds its lines to its counter. Until a writer exists, rows
    // gathered for its register are listed, never silently left out.
    const std::vector<std::pair<QString, int>> pendentes = {
        {QStringLiteral("50"), dm.Tipo50.Quantidade()},
        {QStringLiteral("51"), dm.Tipo51.Quantidade()},
        {QStringLiteral("53"), dm.Tipo53.Quantidade()},
        {QStringLiteral("54"), dm.Tipo54.Quantidade()},
        {QStringLiteral("55"), dm.Tipo55.Quantidade()},
        {QStringLiteral("60"), dm.Tipo60M.Quantidade() + dm.Tipo60A.Quantidade() + dm.Tipo60D.Quantidade() +
                                   dm.Tipo60I.Quantidade() + dm.Tipo60R.Quantidade()},
        {QStringLiteral("61"), dm.Tipo61.Quantidade()},
        {QStringLiteral("61R"), dm.Tipo61R.Quantidade()},
        {QStringLiteral("70"), dm.Tipo70.Quantidade()},
        {QStringLiteral("71"), dm.Tipo71.Quantidade()},
        {QStringLiteral("74"), dm.Tipo74.Quantidade()},
        {QStringLiteral("75"), dm.Tipo75.Quantidade()},
        {QStringLiteral("88"),
         dm.Tipo88SP02.Quantidade() + dm.Tipo88SP03.Quantidade() + dm.Tipo88SP04.Quantidade() +
             dm.Tipo88SP05.Quantidade() + dm.Tipo88CGam.Quantidade() + dm.Tipo88DGam.Quantidade() +
             dm.Tipo88EGam.Quantidade() + dm.Tipo88QGam.Quantidade() + dm.Tipo88stes.Quantidade() +
             dm.Tipo88stitnf.Quantidade() + dm.Tipo88EAN.Quantidade() + dm.Tipo88SME.Quantidade() +
             dm.Tipo88SMS.Quantidade() + dm.Tipo88DV.Quantidade()},
    };
    // Registers 60 and 88 are summed over their tables, so each gives one message at most: 3 rows
    // in Tipo88EAN and 2 in Tipo88DV are listed as 5 for register 88.
    for (const auto& [registro, qtd] : pendentes) {
        if (qtd > 0)
            m_divergencias.append(QStringLiteral("Registro %1: %2 linha(s) reunida(s) não foram gravadas no "
                                                 "arquivo (gravação deste registro indisponível).")
                                      .arg(registro)
                                      .arg(qtd));
    }
}

// Must run last, since the totals are taken from m_contagem as it stands at this moment.
void TEscritorSintegra::GravaRegistro90(const TDMSintegra& dm) {
    m_progresso->texto(0, QStringLiteral("Gravando Registro 90"));
    m_progresso->processaEventos();
    const QStringList linhas = Registros90(dm.CNPJEmpresa, dm.InscEstEmpresa, m_contagem, &m_divergencias);
    // The last line gets no CR LF, so the file ends right after its 126th character.
    for (int i = 0; i < linhas.size(); ++i)
        gravaLinha(linhas.at(i), QStringLiteral("90"), i + 1 < linhas.size());
    m_progresso->texto(1, QString());
    m_progresso->processaEventos();
}
