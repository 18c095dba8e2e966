#include "sintegra/core/arquivolinhas.h"

#include "base/erro.h"

#include <QDir>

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
            m_arquivo = std::move(arquivo);
            falha(QStringLiteral("criar"), 0);
        }
        m_arquivo = std::move(arquivo);
    }
    // Straight to the file at its place (the records are read back the
    // same way): no seek and no buffer of the QFile's between.
    const char* p = static_cast<const char*>(dados);
    std::size_t falta = n * m_tamanho;
    off_t onde = static_cast<off_t>(m_registros) * static_cast<off_t>(m_tamanho);
    while (falta > 0) {
        const ssize_t feito = ::pwrite(m_arquivo->handle(), p, falta, onde);
        if (feito < 0 && errno == EINTR) continue;
        if (feito <= 0) falha(QStringLiteral("gravar"), feito < 0 ? errno : ENOSPC);
        p += feito;
        onde += feito;
        falta -= static_cast<std::size_t>(feito);
    }
    m_registros += static_cast<qint64>(n);
}

void TArquivoLinhas::Le(qint64 primeiro, std::size_t n, void* destino) const {
    if (n == 0) return;
    if (!m_arquivo || primeiro < 0 || primeiro + static_cast<qint64>(n) > m_registros) falha(QStringLiteral("ler"), 0);
    char* p = static_cast<char*>(destino);
    std::size_t falta = n * m_tamanho;
    off_t onde = static_cast<off_t>(primeiro) * static_cast<off_t>(m_tamanho);
    while (falta > 0) {
        const ssize_t lido = ::pread(m_arquivo->handle(), p, falta, onde);
        if (lido < 0 && errno == EINTR) continue;
        if (lido <= 0) falha(QStringLiteral("ler"), lido < 0 ? errno : 0);
        p += lido;
        onde += lido;
        falta -= static_cast<std::size_t>(lido);
    }
}

void TArquivoLinhas::falha(const QString& acao, int erro) const {
    QString motivo = QStringLiteral("fim inesperado do arquivo");
    if (erro != 0) motivo = QString::fromLocal8Bit(std::strerror(erro));
    else if (m_arquivo && m_arquivo->error() != QFileDevice::NoError) motivo = m_arquivo->errorString();
    throw Erro(QStringLiteral("Não foi possível %1 o arquivo temporário %2 (%3): %4")
                   .arg(acao, m_descricao, QDir::toNativeSeparators(QDir::tempPath()), motivo));
}
