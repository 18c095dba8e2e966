#pragma once
// What the REST and SOAP clients share around libcurl: handles freed when they
// go out of scope, the reply gathered into a QByteArray, and the options every
// call starts with.

#include <QByteArray>
#include <curl/curl.h>
#include <memory>

namespace conexaocurl {

struct LiberaCurl {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct LiberaLista {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A write callback that appends what arrives to the QByteArray given as its data.
inline size_t recebeCorpo(char* dados, size_t tamanho, size_t quantidade, void* destino) {
    static_cast<QByteArray*>(destino)->append(dados, static_cast<qsizetype>(tamanho * quantidade));
    return tamanho * quantidade;
}

// The address, http and https only (redirects too, and none followed), no
// signals, the peer's certificate and name checked, and the time limits in
// milliseconds.
inline void opcoesComuns(CURL* c, const QByteArray& url, long tempoConexaoMs, long tempoLimiteMs) {
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, tempoConexaoMs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, tempoLimiteMs);
}

}  // namespace conexaocurl
