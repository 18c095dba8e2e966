#pragma once
// The replies of the maker's notes-reception service: a page of notes
// (TJSONColNota), one note with its XML texts (TJSONNota) and the service's
// error object (TJSONConsultaNotaErro). Each builds itself from JSON text and
// never raises: missing members become empty texts, missing or broken counts
// 0, a missing "content" an empty page. Texts reach the caller exactly as the
// service sent them.

#include <QString>
#include <memory>
#include <vector>

class TJSONNota {
public:
    explicit TJSONNota(const QString& texto);

    // The members of the same name in the reply, as text (numbers and
    // Booleans too).
    QString Id, Cnpj, TipoAmbiente, TipoNFe, CodEmpresa, NumNF, Serie, DataEmissao, DataSincronizacao, NumeroNFSe,
        Chave, Xml, XmlCancelamento, Cancelada, GerouCobranca;
};

class TJSONColNota {
public:
    explicit TJSONColNota(const QString& texto);

    void Adiciona(std::unique_ptr<TJSONNota> nota);
    // The note at that index; none out of range.
    const TJSONNota* getNota(int indice) const;
    int Count() const { return static_cast<int>(m_notas.size()); }

    int TotalPages = 0;     // "totalPages"
    int TotalElements = 0;  // "totalElements"

private:
    std::vector<std::unique_ptr<TJSONNota>> m_notas;
};

class TJSONConsultaErroDetalhe {
public:
    explicit TJSONConsultaErroDetalhe(const QString& texto);
    QString Mensagem;
};

class TJSONConsultaErroColDetalhe {
public:
    explicit TJSONConsultaErroColDetalhe(const QString& texto);
    void Adiciona(std::unique_ptr<TJSONConsultaErroDetalhe> detalhe);
    const TJSONConsultaErroDetalhe* getDetalhe(int indice) const;
    int Count() const { return static_cast<int>(m_detalhes.size()); }

private:
    std::vector<std::unique_ptr<TJSONConsultaErroDetalhe>> m_detalhes;
};

class TJSONConsultaNotaErro {
public:
    explicit TJSONConsultaNotaErro(const QString& texto);
    QString Timestamp, Gravidade, Tipo, Mensagem, Caminho;
    TJSONConsultaErroColDetalhe Detalhes;
    QString Status;
};
