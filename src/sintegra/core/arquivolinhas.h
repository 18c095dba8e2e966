#pragma once
// A temporary file of the run holding records of one fixed size: appended
// in pieces, read back by position. The file has no name in the folder
// while the object lives where the system allows it, and is removed when
// the object goes (at the end of the run, and when a failure unwinds it).
// A write or read that does not go through whole raises Erro with a
// message in Portuguese, so that a full disk fails the generation instead
// of leaving a short file.

#include <QString>
#include <QTemporaryFile>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

class TArquivoLinhas {
public:
    // tamanho: the bytes of one record. The file is made in the system's
    // temporary folder on the first write.
    explicit TArquivoLinhas(std::size_t tamanho, QString descricao = QStringLiteral("das linhas do registro"));
    ~TArquivoLinhas();
    TArquivoLinhas(const TArquivoLinhas&) = delete;
    TArquivoLinhas& operator=(const TArquivoLinhas&) = delete;

    // Appends n records from dados.
    void Grava(const void* dados, std::size_t n);
    // Reads n records from record number primeiro on into destino.
    void Le(qint64 primeiro, std::size_t n, void* destino) const;
    // The same, for a file walked mostly in order in small reads (an
    // invoice's items at a time): a read that starts where the last one
    // ended is served from a window read ahead of it (128 KiB, kept while
    // the object lives), so that the walk costs few reads of the system.
    // The object is read from one thread at a time.
    void LeAdiante(qint64 primeiro, std::size_t n, void* destino) const;
    // Records in the file.
    qint64 Registros() const { return m_registros; }
    std::size_t TamanhoRegistro() const { return m_tamanho; }

private:
    // erro: the system's error number (0: the file's own error, or none).
    [[noreturn]] void falha(const QString& acao, int erro) const;
    // Reads the file's bytes [onde, onde + n) into destino.
    void leBytes(qint64 onde, std::size_t n, char* destino) const;

    std::size_t m_tamanho;
    QString m_descricao;
    std::unique_ptr<QTemporaryFile> m_arquivo;   // none until the first write
    qint64 m_registros = 0;
    // The window read ahead: the file's bytes from m_janelaInicio, and
    // where the last read ended.
    static constexpr std::size_t kJanela = 128 * 1024;
    mutable std::unique_ptr<char[]> m_janela;
    mutable qint64 m_janelaInicio = 0;
    mutable std::size_t m_janelaBytes = 0;
    mutable qint64 m_fimUltimaLeitura = -1;
};

// Records appended to a file of the run as a stage reads them, gathered
// and written some at a time; Conclui writes what is still gathered.
template <class T>
class TGravacaoEmLotes {
    static_assert(std::is_trivially_copyable_v<T>, "the records are written to the file as their bytes");

public:
    explicit TGravacaoEmLotes(TArquivoLinhas& arquivo) : m_arquivo(arquivo) { m_lote.reserve(kLote); }
    void Acrescenta(const T& registro) {
        m_lote.push_back(registro);
        if (m_lote.size() == kLote) Conclui();
    }
    void Conclui() {
        m_arquivo.Grava(m_lote.data(), m_lote.size());
        m_lote.clear();
    }

private:
    static constexpr std::size_t kLote = 1024;  // records written at a time
    TArquivoLinhas& m_arquivo;
    std::vector<T> m_lote;
};
