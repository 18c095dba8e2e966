/*
 * Fetches one page of notes over HTTP and also produces such pages as JSON, so a test server can
 * answer with what the client reads. ConsultaNotas appends the query string from MontaConsulta to
 * the base address, lets libcurl collect the body through guarda, and checks transport, status and
 * content type in that order before parsing. Failures leave as Erro. The text conversions go
 * through dataServico on the way out and texto on the way in.
 */
#include "support/consultanotasteste.h"

#include "base/erro.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <curl/curl.h>

namespace {

// libcurl may call this several times for one response, so each piece is appended. Returning a
// count other than the one offered would make libcurl abort the transfer with a write error.
size_t guarda(char* dados, size_t tamanho, size_t itens, void* destino) {
    static_cast<QByteArray*>(destino)->append(dados, qsizetype(tamanho * itens));
    return tamanho * itens;
}

// Turns "10/05/2024" into "2024-05-10". Empty text is not a valid date and throws too, which is
// why MontaConsulta tests for blank dates before calling.
QString dataServico(const QString& texto) {
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) throw Erro(QStringLiteral("'%1' não é uma data válida.").arg(texto));
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// Lets a field arrive as a JSON string or number alike: 1234 and "1234" both give "1234". The 17
// digits keep larger whole numbers out of exponent notation. Null, a missing key, an array or an
// object gives an empty string.
QString texto(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

}  // namespace

QString ConsultaNotasHttp::MontaConsulta(const QString& cnpj, const QString& tipoAmbiente, const QString& tipoNFe,
                                         const QString& dataEmissaoInicial, const QString& dataEmissaoFinal,
                                         const QString& numNfInicial, const QString& numNfFinal,
                                         const QString& serieInicial, const QString& serieFinal, const QString& page) {
    const QList<QPair<QString, QString>> pares = {
        {QStringLiteral("cnpj"), cnpj},
        {QStringLiteral("tipoAmbiente"), tipoAmbiente},
        {QStringLiteral("tipoNFe"), tipoNFe},
        {QStringLiteral("dataEmissaoInicial"), dataEmissaoInicial.trimmed().isEmpty() ? QString() : dataServico(dataEmissaoInicial)},
        {QStringLiteral("dataEmissaoFinal"), dataEmissaoFinal.trimmed().isEmpty() ? QString() : dataServico(dataEmissaoFinal)},
        {QStringLiteral("numNfInicial"), numNfInicial},
        {QStringLiteral("numNfFinal"), numNfFinal},
        {QStringLiteral("serieInicial"), serieInicial},
        {QStringLiteral("serieFinal"), serieFinal},
        {QStringLiteral("page"), page}};
    // Blank values are left out together with their names, while size and sort are always added.
    // With cnpj "123", page "0" and the rest blank the result is
    // "cnpj=123&page=0&size=10&sort=numNF". Values are trimmed and percent-encoded, so an '&'
    // inside one becomes %26 and does not start a new parameter.
    QStringList partes;
    for (const auto& p : pares)
        if (!p.second.trimmed().isEmpty())
            partes << p.first + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(p.second.trimmed()));
    partes << QStringLiteral("size=10") << QStringLiteral("sort=numNF");
    return partes.join(QLatin1Char('&'));
}

TPaginaNotasXML ConsultaNotasHttp::ConsultaNotas(const QString& cnpj, const QString& tipoAmbiente,
                                                 const QString& tipoNFe, const QString& dataEmissaoInicial,
                                                 const QString& dataEmissaoFinal, const QString& numNfInicial,
                                                 const QString& numNfFinal, const QString& serieInicial,
                                                 const QString& serieFinal, const QString& page) {
    const QByteArray url = (m_urlBase + QStringLiteral("/v1/nota?") +
                            MontaConsulta(cnpj, tipoAmbiente, tipoNFe, dataEmissaoInicial, dataEmissaoFinal,
                                          numNfInicial, numNfFinal, serieInicial, serieFinal, page))
                               .toUtf8();
    CURL* c = curl_easy_init();
    QByteArray corpo;
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Keeps libcurl from using signals, which matters when the query runs outside the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "curl");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, guarda);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // The content type string belongs to the curl handle, so it has to be examined before the
    // cleanup below frees it.
    char* tipo = nullptr;
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &tipo);
    const bool json = tipo && QByteArray(tipo).contains("json");
    curl_easy_cleanup(c);
    // Checked only after the cleanup, so that throwing does not leak the handle. A transport
    // failure comes first because status and body mean nothing without a complete response.
    if (rc != CURLE_OK) throw Erro(QString::fromUtf8(curl_easy_strerror(rc)));
    // Redirects are not followed, as libcurl does so only on request; a 302 therefore passes this
    // test and is then judged by its content type.
    if (status < 200 || status > 399) {
        if (json) throw Erro(QJsonDocument::fromJson(corpo).object().value(QStringLiteral("mensagem")).toString());
        throw Erro(QString::fromUtf8(corpo));
    }
    if (!json) throw Erro(QStringLiteral("Erro ao obter os dados da nota:\rO corpo da resposta não foi retornado como esperado."));

    // A body that does not parse gives an empty object, and from it a page with zero totals and no
    // notes.
    const QJsonObject raiz = QJsonDocument::fromJson(corpo).object();
    TPaginaNotasXML p;
    // Going through texto accepts the totals as numbers or as strings; an absent total becomes 0.
    p.totalPages = texto(raiz.value(QStringLiteral("totalPages"))).toInt();
    p.totalElements = texto(raiz.value(QStringLiteral("totalElements"))).toInt();
    for (const QJsonValue& v : raiz.value(QStringLiteral("content")).toArray()) {
        const QJsonObject o = v.toObject();
        p.notas.append({texto(o.value(QStringLiteral("tipoNFe"))), texto(o.value(QStringLiteral("numNF"))),
                        texto(o.value(QStringLiteral("serie"))), texto(o.value(QStringLiteral("xml"))),
                        texto(o.value(QStringLiteral("xmlCancelamento")))});
    }
    return p;
}

// The counterpart of the reading in ConsultaNotas: the note fields and both totals come back
// unchanged from there. The totals are taken as given, not counted from the list, so a test can
// announce more pages than it sends. Fields that the reader ignores get fixed values, except id,
// which counts from 1, and cancelada, which is true when there is a cancellation XML.
QByteArray ConsultaNotasHttp::PaginaJSON(const QList<TNotaXML>& notas, int totalPages, int totalElements) {
    QJsonArray conteudo;
    int id = 1;
    for (const TNotaXML& n : notas) {
        conteudo.append(QJsonObject{{QStringLiteral("id"), id++},
                                    {QStringLiteral("cnpj"), QStringLiteral("12345678000195")},
                                    {QStringLiteral("tipoAmbiente"), QStringLiteral("PRODUCAO")},
                                    {QStringLiteral("tipoNFe"), n.tipoNFe},
                                    {QStringLiteral("codEmpresa"), QStringLiteral("001")},
                                    {QStringLiteral("numNF"), n.numNF},
                                    {QStringLiteral("serie"), n.serie},
                                    {QStringLiteral("dataEmissao"), QStringLiteral("2024-05-10")},
                                    {QStringLiteral("dataSincronizacao"), QStringLiteral("2024-05-10T10:00:00")},
                                    {QStringLiteral("numeroNFSe"), QString()},
                                    {QStringLiteral("chave"), QStringLiteral("3524")},
                                    {QStringLiteral("xml"), n.xml},
                                    {QStringLiteral("xmlCancelamento"), n.xmlCancelamento},
                                    {QStringLiteral("cancelada"), !n.xmlCancelamento.isEmpty()},
                                    {QStringLiteral("gerouCobranca"), false}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("content"), conteudo},
                                     {QStringLiteral("totalPages"), totalPages},
                                     {QStringLiteral("totalElements"), totalElements}})
        .toJson(QJsonDocument::Compact);
}
