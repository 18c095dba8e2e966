// Loaded before fbclient into a program under test (LD_PRELOAD), counts the
// statements the program runs through Firebird's classic API (the one Qt's
// driver speaks) and writes the count, at the program's end, to the file
// named by CONTACOMANDOS_ARQUIVO. Every call goes on to fbclient unchanged.

#include <dlfcn.h>
#include <ibase.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long long> g_execucoes{0};

template <class F>
F real(const char* nome) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nome));
}

struct Relatorio {
    ~Relatorio() {
        const char* arquivo = std::getenv("CONTACOMANDOS_ARQUIVO");
        if (!arquivo) return;
        if (FILE* f = std::fopen(arquivo, "w")) {
            std::fprintf(f, "%lld\n", g_execucoes.load());
            std::fclose(f);
        }
    }
} g_relatorio;

}  // namespace

extern "C" {

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* s, isc_tr_handle* t, isc_stmt_handle* h, unsigned short d,
                                       const XSQLDA* x) {
    static const auto f = real<decltype(&isc_dsql_execute)>("isc_dsql_execute");
    ++g_execucoes;
    return f(s, t, h, d, x);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* s, isc_tr_handle* t, isc_stmt_handle* h, unsigned short d,
                                        const XSQLDA* in, const XSQLDA* out) {
    static const auto f = real<decltype(&isc_dsql_execute2)>("isc_dsql_execute2");
    ++g_execucoes;
    return f(s, t, h, d, in, out);
}

}  // extern "C"
