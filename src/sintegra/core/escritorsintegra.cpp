/*
 * Runs the register writers in file order and turns the records they build into the bytes of the
 * SINTEGRA file. GravaArquivo resets the counters, checks the period and the tables, then calls
 * each writer, which gets its records from NovaLinha and hands them to Grava. Grava validates a
 * record, gathers it in a buffer shared by all registers, passes the buffer on in batches and
 * counts the line by type. Register 90 has to come last, since the record marked as the end of the
 * file flushes the buffer and closes the writer to further records.
 */
#include "sintegra/core/escritorsintegra.h"

#include "base/datas.h"
#include "base/erro.h"
#include "platform/win1252.h"
#include "sintegra/core/dmsintegra.h"

#include <QIODevice>
#include <QSet>
#include <cerrno>

namespace {

// The types a record of the file may have (its first two characters).
const QSet<QString>& tiposConhecidos() {
    static const QSet<QString> tipos = {
        QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("50"), QStringLiteral("51"), QStringLiteral("53"),
        QStringLiteral("54"), QStringLiteral("55"), QStringLiteral("60"), QStringLiteral("61"), QStringLiteral("70"),
        QStringLiteral("71"), QStringLiteral("74"), QStringLiteral("75"), QStringLiteral("88"), QStringLiteral("90")};
    return tipos;
}

// Converts a date of the period or raises Erro with the field's name and the text as typed, so a
// caller never gets an invalid date.
QDate dataDoPeriodo(const QString& texto, const QString& nome) {
    QDate d;
    if (!ConverteData(texto, &d) || !d.isValid()) throw Erro(QStringLiteral("%1 inválida: \"%2\".").arg(nome, texto));
    return d;
}

}  // namespace

// The file order: 10/11, 50, 51, 53, 54, 55, 60, 61, 61R, 70, 71, 74, 75,
// the 88 records (SP02, SP03, SP04, SP05, C, D, E, Q, STITNF, STES, SME,
// SMS, EAN, DV), 90. Every register table has its writer here; a table
// added without one stops the generation when it holds rows
// (VerificaGravadores).
const std::vector<TGravadorRegistro>& OrdemDoArquivo() {
    // The position in this list is the position in the file. An entry without tables, such as 10
    // and 11 or 90, walks none, so VerificaGravadores has nothing to match for it. The names must
    // equal those that ParaCada reports, or a filled table counts as having no writer.
    static const std::vector<TGravadorRegistro> ordem = {
        {QStringLiteral("10 e 11"), {}, &GravaRegistro10e11},
        {QStringLiteral("50"), {QStringLiteral("Tipo50")}, &GravaRegistro50},
        {QStringLiteral("51"), {QStringLiteral("Tipo51")}, &GravaRegistro51},
        {QStringLiteral("53"), {QStringLiteral("Tipo53")}, &GravaRegistro53},
        {QStringLiteral("54"), {QStringLiteral("Tipo54")}, &GravaRegistro54},
        {QStringLiteral("55"), {QStringLiteral("Tipo55")}, &GravaRegistro55},
        {QStringLiteral("60"),
         {QStringLiteral("Tipo60M"), QStringLiteral("Tipo60A"), QStringLiteral("Tipo60D"), QStringLiteral("Tipo60I"),
          QStringLiteral("Tipo60R")},
         &GravaRegistro60},
        {QStringLiteral("61"), {QStringLiteral("Tipo61")}, &GravaRegistro61},
        {QStringLiteral("61R"), {QStringLiteral("Tipo61R")}, &GravaRegistro61R},
        {QStringLiteral("70"), {QStringLiteral("Tipo70")}, &GravaRegistro70},
        {QStringLiteral("71"), {QStringLiteral("Tipo71")}, &GravaRegistro71},
        {QStringLiteral("74"), {QStringLiteral("Tipo74")}, &GravaRegistro74},
        {QStringLiteral("75"), {QStringLiteral("Tipo75")}, &GravaRegistro75},
        {QStringLiteral("88 (SAPI e GAM)"),
         {QStringLiteral("Tipo88SP02"), QStringLiteral("Tipo88SP03"), QStringLiteral("Tipo88SP04"),
          QStringLiteral("Tipo88SP05"), QStringLiteral("Tipo88CGam"), QStringLiteral("Tipo88DGam"),
          QStringLiteral("Tipo88EGam"), QStringLiteral("Tipo88QGam")},
         &GravaRegistro88},
        {QStringLiteral("88STITNF"), {QStringLiteral("Tipo88stitnf")}, &GravaRegistro88STITNF},
        {QStringLiteral("88STES"), {QStringLiteral("Tipo88stes")}, &GravaRegistro88STES},
        {QStringLiteral("88SME"), {QStringLiteral("Tipo88SME")}, &GravaRegistro88SME},
        {QStringLiteral("88SMS"), {QStringLiteral("Tipo88SMS")}, &GravaRegistro88SMS},
        {QStringLiteral("88EAN"), {QStringLiteral("Tipo88EAN")}, &GravaRegistro88EAN},
        {QStringLiteral("88DV"), {QStringLiteral("Tipo88DV")}, &GravaRegistro88DV},
        {QStringLiteral("90"), {}, &GravaRegistro90},
    };
    return ordem;
}

// The device, the data module and the divergence list are held by reference and must outlive the
// writer; the header data is copied.
TEscritorSintegra::TEscritorSintegra(QIODevice& destino, const TDMSintegra& dm, const TDadosArquivoSintegra& dados,
                                     TDivergenciasSintegra& divergencias, IProgressoSintegra* progresso)
    : m_destino(destino), m_dm(dm), m_dados(dados), m_divergencias(divergencias), m_andamento(progresso) {}

int TEscritorSintegra::CodigoConvenio(const QDate& dataFinal) { return TDMSintegra::CodigoLayoutDe(dataFinal); }

void TEscritorSintegra::VerificaGravadores(const TDMSintegra& dm, const std::vector<TGravadorRegistro>& ordem) {
    QSet<QString> comGravador;
    for (const TGravadorRegistro& g : ordem)
        for (const QString& t : g.Tabelas) comGravador.insert(t);
    QStringList semGravador;
    dm.ParaCada([&](const QString& nome, const auto& tabela, bool doArquivo) {
        // Tables not meant for the file and empty ones pass. The message drops the four letters of
        // "Tipo", so "Tipo88stitnf" is shown as "88STITNF".
        if (doArquivo && !tabela.Vazia() && !comGravador.contains(nome))
            semGravador << QStringLiteral("%1 (%2 linha(s))").arg(nome.mid(4).toUpper()).arg(tabela.Quantidade());
    });
    if (!semGravador.isEmpty())
        throw Erro(QStringLiteral("Foram reunidas linhas de registros que esta versão do programa não grava: %1. "
                                  "O arquivo não foi gerado.")
                       .arg(semGravador.join(QStringLiteral(", "))));
}

TLinhaSintegra TEscritorSintegra::NovaLinha(const QString& registro, const QString& documento, int tamanho) {
    return TLinhaSintegra(registro, &m_divergencias, documento, tamanho);
}

void TEscritorSintegra::Grava(const TLinhaSintegra& linha, bool fimDoArquivo) {
    if (m_terminado) throw Erro(QStringLiteral("Registro %1 gravado depois do fim do arquivo.").arg(linha.Registro()));
    // Records of one type come one after the other: its type and counter
    // are looked up again only when the register changes.
    if (m_ultimoRegistro.isNull() || linha.Registro() != m_ultimoRegistro) {
        // "60M" followed by "60A" passes here again, but both give type "60" and so go on with the
        // same count.
        const QString tipo = linha.Registro().left(2);
        if (!tiposConhecidos().contains(tipo))
            throw Erro(QStringLiteral("Registro de tipo desconhecido: \"%1\".").arg(linha.Registro()));
        m_ultimoRegistro = linha.Registro();
        m_tipoAtual = tipo;
        m_contador = nullptr;   // counted under its type once written
    }
    // Every check runs before the record joins the buffer, so a rejected one leaves neither bytes
    // nor a count behind.
    const int comprimento = linha.Comprimento();
    if (comprimento != linha.Tamanho())
        throw Erro(QStringLiteral("Registro %1 com %2 posições em vez de %3.")
                       .arg(linha.Registro())
                       .arg(comprimento)
                       .arg(linha.Tamanho()));
    // A negative position means that no character was refused. Positions count from 0, and the
    // message adds 1 so that it matches the layout's numbering from 1.
    if (linha.PosicaoInvalida() >= 0) {
        QString onde = linha.Registro();
        if (!linha.Documento().isEmpty()) onde += QStringLiteral(", ") + linha.Documento();
        throw Erro(QStringLiteral("Registro %1: o caractere \"%2\" (posição %3) não pode ser gravado no arquivo.")
                       .arg(onde, linha.CaractereInvalido())
                       .arg(linha.PosicaoInvalida() + 1));
    }
    // The records are gathered and handed to the device some at a time;
    // the last one of the file hands on all that is left.
    m_saida.append(linha.Bytes(), static_cast<std::size_t>(comprimento));
    if (!fimDoArquivo) m_saida += "\r\n";
    // A batch goes out once it reaches 64 KiB, so it may exceed that by part of a record. An
    // output error therefore names the register that triggered the write, though the bytes that
    // failed may belong to earlier ones.
    if (fimDoArquivo || m_saida.size() >= kLoteSaida) {
        const auto tamanho = static_cast<qint64>(m_saida.size());
        // Cleared first because a write that fails without setting errno would otherwise report
        // the reason of some older failure.
        errno = 0;
        if (m_destino.write(m_saida.data(), tamanho) != tamanho) {
            // The system's reason (a full disk) when it gave one: the file's
            // own text may be no more than "Unknown error".
            const int erro = errno;
            // errno is copied before this and the calls that build the message, since they may
            // change it. The count below is not reached for this record.
            m_saida.clear();
            throw Erro(QStringLiteral("Falha ao gravar o registro %1: %2")
                           .arg(linha.Registro(), erro != 0 ? qt_error_string(erro) : m_destino.errorString()));
        }
        m_saida.clear();
    }
    ++m_linhas;
    // The first record of a type creates its entry at 0, and the following ones of the same
    // register go straight through the pointer without a lookup.
    if (!m_contador) m_contador = &m_porTipo[m_tipoAtual];
    ++*m_contador;
    m_terminado = fimDoArquivo;
}

// Rebuilt from the counters at every call: the reference shows the counts at that moment, and the
// next call overwrites it.
const QMap<QString, qint64>& TEscritorSintegra::Contagem() const {
    m_contagem.clear();
    for (const auto& [tipo, quantidade] : m_porTipo) m_contagem.insert(tipo, quantidade);
    return m_contagem;
}

qint64 TEscritorSintegra::Quantidade(const QString& tipo) const {
    // Searches instead of indexing, so asking for a type that was not written gives 0 without
    // adding an entry that Contagem would then list.
    const auto it = m_porTipo.find(tipo);
    return it == m_porTipo.end() ? 0 : it->second;
}

void TEscritorSintegra::GravaArquivo() {
    m_porTipo.clear();
    // Clearing the map destroyed the counter this pointed to. With the register also set to null,
    // the first record looks up its type afresh, so the same writer can generate again.
    m_contador = nullptr;
    m_ultimoRegistro = QString();
    m_linhas = 0;
    m_terminado = false;
    m_saida.clear();
    // The start date is only checked and its value dropped; the layout code depends on the end
    // date alone.
    dataDoPeriodo(m_dados.DataIni, QStringLiteral("Data inicial"));
    m_codigoConvenio = CodigoConvenio(dataDoPeriodo(m_dados.DataFim, QStringLiteral("Data final")));
    // Must precede the loop, so that a table without a writer stops the generation before any byte
    // reaches the device.
    VerificaGravadores(m_dm, *m_ordem);
    for (const TGravadorRegistro& g : *m_ordem) g.Grava(*this);
    // Only a record marked as the last sets this. Without one, up to a batch of records would
    // still be waiting in the buffer, and the file would be cut short.
    if (!m_terminado) throw Erro(QStringLiteral("O arquivo terminou sem o registro 90."));
}
