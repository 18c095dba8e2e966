#pragma once
// Program-wide values that start-up and the login set before any window
// opens: module code, logged branch and user, company names, the main
// window's caption, the pivot year of two-digit years, the usage service's
// address and token, and the version text. All are empty (or 0) until set.
//
// Each value is read with get() and written with set(); both are guarded by a
// lock, so worker threads may read them.
//
//   CodigoSistemaAtual.set(QStringLiteral("STG"));
//   if (UsuarioLogadoLogin.get() == QLatin1String("ADMIN")) ...

#include <QMutex>
#include <QString>

template <typename T>
class ValorGlobal {
public:
    T get() const {
        QMutexLocker lock(&m_mutex);
        return m_valor;
    }
    void set(const T& valor) {
        QMutexLocker lock(&m_mutex);
        m_valor = valor;
    }
    void limpa() { set(T{}); }

private:
    mutable QMutex m_mutex;
    T m_valor{};
};

extern ValorGlobal<QString> CodigoSistemaAtual;    // module code, "STG" in this program
extern ValorGlobal<QString> CodEmpresaLogada;      // logged branch code
extern ValorGlobal<QString> UsuarioLogadoLogin;    // logged user's login
extern ValorGlobal<QString> NomeEmpresaGeral;      // company name (EMPRESA.Empresa)
extern ValorGlobal<QString> NomeEmpresaRelatorio;  // company name printed on reports
extern ValorGlobal<QString> TituloJanelaPrincipal; // main window caption
extern ValorGlobal<int> AnoBaseGlobal;             // pivot year for two-digit years
extern ValorGlobal<QString> UrlDataAnalytics;      // usage service address
extern ValorGlobal<QString> TokenDataAnalytics;    // usage service token
extern ValorGlobal<QString> TextoVersao;           // the module's version text
// The program was asked to end (a signal): long work stops at its next
// chance, without finishing what it was writing.
extern ValorGlobal<bool> EncerramentoPedido;

// The module's version text, as built.
extern const char* const VersaoPrograma;

// Puts every value back to empty / 0 (tests).
void LimpaGlobais();
