#include "data/apifirebird.h"

#include "base/erro.h"
#include "data/conexao.h"
#include "data/firebird.h"

namespace firebird::api {

using namespace Firebird;

IMaster* mestre() {
    static IMaster* m = fb_get_master_interface();
    return m;
}

void lanca(IStatus* status) {
    char texto[2048] = {};
    mestre()->getUtilInterface()->formatStatus(texto, sizeof texto - 1, status);
    throw Erro(TraduzErroBanco(QString::fromUtf8(texto)));
}

TStatus::TStatus() : m_status(mestre()->getStatus()), m_wrapper(m_status) {}

TStatus::~TStatus() { m_status->dispose(); }

void TStatus::verifica() {
    if (!falhou()) return;
    IStatus* copia = m_status->clone();
    m_status->init();
    struct Libera {
        IStatus* s;
        ~Libera() { s->dispose(); }
    } libera{copia};
    lanca(copia);
}

namespace {

// The database path as fbclient takes it from the Qt connection's parts.
QByteArray caminhoDoBanco(const QSqlDatabase& c) {
    QString caminho = c.databaseName();
    if (!c.hostName().isEmpty()) {
        QString host = c.hostName();
        if (c.port() > 0) host += QLatin1Char('/') + QString::number(c.port());
        caminho = host + QLatin1Char(':') + caminho;
    }
    return caminho.toUtf8();
}

struct LiberaXpb {
    IXpbBuilder* b;
    ~LiberaXpb() { b->dispose(); }
};

}  // namespace

IAttachment* anexa(const QSqlDatabase& conexao, const std::function<void(IXpbBuilder*, TStatus&)>& itens) {
    TStatus st;
    IUtil* util = mestre()->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.verifica();
    LiberaXpb liberaDpb{dpb};
    const QByteArray usuario = conexao.userName().toUtf8();
    const QByteArray senha = conexao.password().toUtf8();
    if (!usuario.isEmpty()) dpb->insertString(&st, isc_dpb_user_name, usuario.constData());
    if (!senha.isEmpty()) dpb->insertString(&st, isc_dpb_password, senha.constData());
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    st.verifica();
    if (itens) {
        itens(dpb, st);
        st.verifica();
    }

    IProvider* provedor = mestre()->getDispatcher();
    struct LiberaProvedor {
        IProvider* p;
        ~LiberaProvedor() { p->release(); }
    } liberaProvedor{provedor};
    const QByteArray caminho = caminhoDoBanco(conexao);
    firebird::preparaChamadaMotor();
    IAttachment* a = provedor->attachDatabase(&st, caminho.constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    st.verifica();
    return a;
}

void desanexa(IAttachment*& conexao) {
    if (!conexao) return;
    TStatus st;
    firebird::preparaChamadaMotor();
    conexao->detach(&st);
    if (st.falhou()) conexao->release();
    conexao = nullptr;
}

ITransaction* iniciaTransacao(IAttachment* conexao, std::initializer_list<unsigned char> tags) {
    TStatus st;
    IXpbBuilder* tpb = mestre()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
    st.verifica();
    LiberaXpb liberaTpb{tpb};
    for (unsigned char t : tags) tpb->insertTag(&st, t);
    st.verifica();
    ITransaction* t = conexao->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    st.verifica();
    return t;
}

qint64 informacao(IAttachment* conexao, unsigned char item) {
    TStatus st;
    unsigned char resposta[64] = {};
    conexao->getInfo(&st, 1, &item, sizeof resposta, resposta);
    st.verifica();
    // The item, the length of its value (two bytes) and the value, both
    // little-endian.
    if (resposta[0] != item) return -1;
    const unsigned n = resposta[1] | (unsigned(resposta[2]) << 8);
    if (n == 0 || n > 8 || 3 + n > sizeof resposta) return -1;
    quint64 valor = 0;
    for (unsigned i = 0; i < n; ++i) valor |= quint64(resposta[3 + i]) << (8 * i);
    if (n < 8 && (valor >> (8 * n - 1)) & 1) valor |= ~quint64(0) << (8 * n);   // negative
    return static_cast<qint64>(valor);
}

}  // namespace firebird::api
