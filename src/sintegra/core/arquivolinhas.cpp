/*
 * Keeps fixed-size records in a temporary file and turns record numbers into byte positions. Grava
 * appends at the place given by the record count, and the two reads check their range against that
 * same count. Positioned system calls are used throughout, so reading never disturbs where the
 * next write goes.
 */
#include "sintegra/core/arquivolinhas.h"

#include "base/erro.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

TArquivoLinhas::TArquivoLinhas(std::size_t tamanho, QString descricao)
    : m_tamanho(tamanho), m_descricao(std::move(descricao)) {}

TArquivoLinhas::~TArquivoLinhas() = default;   // QTemporaryFile removes the file

void TArquivoLinhas::Grava(const void* dados, std::size_t n) {
    if (n == 0) return;
    if (!m_arquivo) {
        auto arquivo = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("pelvantori-linhas-XXXXXX")));
        if (!arquivo->open()) {
            // Handed over before the failure is raised, because falha takes its reason from
            // m_arquivo.
            m_arquivo = std::move(arquivo);
            falha(QStringLiteral("criar"), 0);
        }
        m_arquivo = std::move(arquivo);
    }
    // Straight to the file at its place (the records are read back the
    // same way): no seek and no buffer of the QFile's between.
    const char* p = static_cast<const char*>(dados);
    std::size_t falta = n * m_tamanho;
    // Widened before multiplying. Ten records of 24 bytes put the next one at byte 240.
    off_t onde = static_cast<off_t>(m_registros) * static_cast<off_t>(m_tamanho);
    while (falta > 0) {
        const ssize_t feito = ::pwrite(m_arquivo->handle(), p, falta, onde);
        if (feito < 0 && errno == EINTR) continue;
        // A write of zero bytes is reported as a full disk; retrying it could loop forever.
        if (feito <= 0) falha(QStringLiteral("gravar"), feito < 0 ? errno : ENOSPC);
        p += feito;
        onde += feito;
        falta -= static_cast<std::size_t>(feito);
    }
    // Raised only once all bytes are written. After a failure the partial bytes stay outside the
    // count, and a later Grava would write over them.
    m_registros += static_cast<qint64>(n);
}

void TArquivoLinhas::Le(qint64 primeiro, std::size_t n, void* destino) const {
    if (n == 0) return;
    if (!m_arquivo || primeiro < 0 || primeiro + static_cast<qint64>(n) > m_registros) falha(QStringLiteral("ler"), 0);
    leBytes(primeiro * static_cast<qint64>(m_tamanho), n * m_tamanho, static_cast<char*>(destino));
}

void TArquivoLinhas::LeAdiante(qint64 primeiro, std::size_t n, void* destino) const {
    if (n == 0) return;
    if (!m_arquivo || primeiro < 0 || primeiro + static_cast<qint64>(n) > m_registros) falha(QStringLiteral("ler"), 0);
    char* p = static_cast<char*>(destino);
    const qint64 tamanho = static_cast<qint64>(m_tamanho);
    const qint64 onde = primeiro * tamanho;
    const std::size_t bytes = n * m_tamanho;
    // The end mark starts at -1, so the first read is never in order, even at record 0, and goes
    // straight to the file.
    const bool emOrdem = onde == m_fimUltimaLeitura;
    m_fimUltimaLeitura = onde + static_cast<qint64>(bytes);
    // The window needs no refresh after a Grava: records are only appended, so bytes already read
    // do not change.
    const bool naJanela = m_janela && onde >= m_janelaInicio &&
                          onde + static_cast<qint64>(bytes) <= m_janelaInicio + qint64(m_janelaBytes);
    // A request below the window's size always fits the whole records loaded: with 100-byte
    // records, 1310 of them, 131000 bytes. Larger or out-of-order reads bypass the window and
    // leave it as it was.
    if (!naJanela && emOrdem && bytes < kJanela) {
        // Whole records up to the window's size, as many as the file has.
        const qint64 fim = std::min(m_registros * tamanho, onde + qint64(kJanela / m_tamanho) * tamanho);
        if (!m_janela) m_janela = std::make_unique<char[]>(kJanela);
        m_janelaBytes = 0;  // empty until read whole
        leBytes(onde, static_cast<std::size_t>(fim - onde), m_janela.get());
        m_janelaInicio = onde;
        m_janelaBytes = static_cast<std::size_t>(fim - onde);
    } else if (!naJanela) {
        leBytes(onde, bytes, p);
        return;
    }
    std::memcpy(p, m_janela.get() + (onde - m_janelaInicio), bytes);
}

void TArquivoLinhas::leBytes(qint64 onde, std::size_t n, char* destino) const {
    off_t posicao = static_cast<off_t>(onde);
    while (n > 0) {
        const ssize_t lido = ::pread(m_arquivo->handle(), destino, n, posicao);
        if (lido < 0 && errno == EINTR) continue;
        // Zero bytes means the file ended early; error 0 lets falha pick the reason.
        if (lido <= 0) falha(QStringLiteral("ler"), lido < 0 ? errno : 0);
        destino += lido;
        posicao += lido;
        n -= static_cast<std::size_t>(lido);
    }
}

void TArquivoLinhas::falha(const QString& acao, int erro) const {
    QString motivo = QStringLiteral("fim inesperado do arquivo");
    if (erro != 0) motivo = QString::fromLocal8Bit(std::strerror(erro));
    else if (m_arquivo && m_arquivo->error() != QFileDevice::NoError) motivo = m_arquivo->errorString();
    throw Erro(QStringLiteral("Não foi possível %1 o arquivo temporário %2 (%3): %4")
                   .arg(acao, m_descricao, QDir::toNativeSeparators(QDir::tempPath()), motivo));
}
