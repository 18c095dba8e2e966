// Loaded before fbclient into a program under test (LD_PRELOAD), counts the
// statements the program runs through Firebird's classic API (the one Qt's
// driver speaks) and writes the count, at the program's end, to the file
// named by CONTACOMANDOS_ARQUIVO. Every call goes on to fbclient unchanged.
//
// fbclient's isc_dsql_execute calls isc_dsql_execute2 through its exported
// name, so both are met here for one statement: only the outermost call of a
// thread counts.

#include <dlfcn.h>
#include <ibase.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long long> g_execucoes{0};
thread_local int t_profundidade = 0;

template <class F>
F real(const char* nome) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nome));
}

// Counts one statement unless an execute of this thread is already under
// way, for as long as it lives.
class Execucao {
public:
    Execucao() {
        if (t_profundidade++ == 0) ++g_execucoes;
    }
    ~Execucao() { --t_profundidade; }
    Execucao(const Execucao&) = delete;
    Execucao& operator=(const Execucao&) = delete;
};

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
    const Execucao execucao;
    return f(s, t, h, d, x);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* s, isc_tr_handle* t, isc_stmt_handle* h, unsigned short d,
                                        const XSQLDA* in, const XSQLDA* out) {
    static const auto f = real<decltype(&isc_dsql_execute2)>("isc_dsql_execute2");
    const Execucao execucao;
    return f(s, t, h, d, in, out);
}

}  // extern "C"
