#include "services/recepcaonfapimodels.h"

#include "services/jsonparser.h"

namespace {

// A count member: 0 when missing or not a whole number.
int inteiro(const TJSONParser& p, const char* nome) {
    bool ok = false;
    const int n = p.getValor(QLatin1String(nome)).trimmed().toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

TJSONNota::TJSONNota(const QString& texto) {
    const TJSONParser p(texto);
    const struct {
        const char* nome;
        QString* campo;
    } membros[] = {
        {"id", &Id}, {"cnpj", &Cnpj}, {"tipoAmbiente", &TipoAmbiente}, {"tipoNFe", &TipoNFe},
        {"codEmpresa", &CodEmpresa}, {"numNF", &NumNF}, {"serie", &Serie}, {"dataEmissao", &DataEmissao},
        {"dataSincronizacao", &DataSincronizacao}, {"numeroNFSe", &NumeroNFSe}, {"chave", &Chave}, {"xml", &Xml},
        {"xmlCancelamento", &XmlCancelamento}, {"cancelada", &Cancelada}, {"gerouCobranca", &GerouCobranca},
    };
    for (const auto& m : membros) *m.campo = p.getValor(QLatin1String(m.nome));
}

TJSONColNota::TJSONColNota(const QString& texto) {
    const TJSONParser pagina(texto);
    TotalPages = inteiro(pagina, "totalPages");
    TotalElements = inteiro(pagina, "totalElements");
    const TJSONParser conteudo(pagina.getObjeto(QStringLiteral("content")));
    for (int i = 0; i < conteudo.Count(); ++i) Adiciona(std::make_unique<TJSONNota>(conteudo.getItem(i)->AsJSON()));
}

void TJSONColNota::Adiciona(std::unique_ptr<TJSONNota> nota) {
    if (nota) m_notas.push_back(std::move(nota));
}

const TJSONNota* TJSONColNota::getNota(int indice) const {
    if (indice < 0 || indice >= Count()) return nullptr;
    return m_notas[static_cast<size_t>(indice)].get();
}

TJSONConsultaErroDetalhe::TJSONConsultaErroDetalhe(const QString& texto)
    : Mensagem(TJSONParser(texto).getValor(QStringLiteral("mensagem"))) {}

TJSONConsultaErroColDetalhe::TJSONConsultaErroColDetalhe(const QString& texto) {
    const TJSONParser lista(texto);
    for (int i = 0; i < lista.Count(); ++i)
        Adiciona(std::make_unique<TJSONConsultaErroDetalhe>(lista.getItem(i)->AsJSON()));
}

void TJSONConsultaErroColDetalhe::Adiciona(std::unique_ptr<TJSONConsultaErroDetalhe> detalhe) {
    if (detalhe) m_detalhes.push_back(std::move(detalhe));
}

const TJSONConsultaErroDetalhe* TJSONConsultaErroColDetalhe::getDetalhe(int indice) const {
    if (indice < 0 || indice >= Count()) return nullptr;
    return m_detalhes[static_cast<size_t>(indice)].get();
}

TJSONConsultaNotaErro::TJSONConsultaNotaErro(const QString& texto)
    : Detalhes(TJSONParser(texto).getObjeto(QStringLiteral("detalhes"))) {
    const TJSONParser p(texto);
    Timestamp = p.getValor(QStringLiteral("timestamp"));
    Gravidade = p.getValor(QStringLiteral("gravidade"));
    Tipo = p.getValor(QStringLiteral("tipo"));
    Mensagem = p.getValor(QStringLiteral("mensagem"));
    Caminho = p.getValor(QStringLiteral("caminho"));
    Status = p.getValor(QStringLiteral("status"));
}
