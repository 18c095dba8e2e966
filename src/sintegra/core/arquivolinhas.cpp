#include "sintegra/core/arquivolinhas.h"

#include "base/erro.h"

#include <QDir>

TArquivoLinhas::TArquivoLinhas(std::size_t tamanho, QString descricao)
    : m_tamanho(tamanho), m_descricao(std::move(descricao)) {}

TArquivoLinhas::~TArquivoLinhas() = default;   // QTemporaryFile removes the file

void TArquivoLinhas::Grava(const void* dados, std::size_t n) {
    if (n == 0) return;
    if (!m_arquivo) {
        auto arquivo = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("pelvantori-linhas-XXXXXX")));
        if (!arquivo->open()) {
            m_arquivo = std::move(arquivo);
            falha(QStringLiteral("criar"));
        }
        m_arquivo = std::move(arquivo);
    }
    const qint64 bytes = static_cast<qint64>(n * m_tamanho);
    if (!m_arquivo->seek(m_registros * static_cast<qint64>(m_tamanho)) ||
        m_arquivo->write(static_cast<const char*>(dados), bytes) != bytes || !m_arquivo->flush())
        falha(QStringLiteral("gravar"));
    m_registros += static_cast<qint64>(n);
}

void TArquivoLinhas::Le(qint64 primeiro, std::size_t n, void* destino) const {
    if (n == 0) return;
    const qint64 bytes = static_cast<qint64>(n * m_tamanho);
    if (!m_arquivo || primeiro < 0 || primeiro + static_cast<qint64>(n) > m_registros ||
        !m_arquivo->seek(primeiro * static_cast<qint64>(m_tamanho)) ||
        m_arquivo->read(static_cast<char*>(destino), bytes) != bytes)
        falha(QStringLiteral("ler"));
}

void TArquivoLinhas::falha(const QString& acao) const {
    const QString motivo = m_arquivo && m_arquivo->error() != QFileDevice::NoError ? m_arquivo->errorString()
                                                                                    : QStringLiteral("fim inesperado do arquivo");
    throw Erro(QStringLiteral("Não foi possível %1 o arquivo temporário %2 (%3): %4")
                   .arg(acao, m_descricao, QDir::toNativeSeparators(QDir::tempPath()), motivo));
}
