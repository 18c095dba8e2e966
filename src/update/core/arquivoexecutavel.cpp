#include "update/core/arquivoexecutavel.h"

#include <QFile>
#include <QtEndian>
#include <stdexcept>

namespace {

QByteArray cabecalho(const QString& arquivo, qint64 tamanho = 4096) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(tamanho);
}

quint16 le16(const QByteArray& b, int pos, bool bigEndian) {
    const auto* p = reinterpret_cast<const uchar*>(b.constData() + pos);
    return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

struct Formato {
    enum Tipo { Nenhum, Elf, Pe, Outro } tipo = Nenhum;
    int classe = 0, ordem = 0, maquina = 0;
    bool programa = false;  // ELF: executable or shared object
    QByteArray inicio;
};

Formato formatoDe(const QByteArray& b) {
    Formato f;
    if (b.size() < 4) return f;
    f.inicio = b.left(4);
    if (b.startsWith("\x7f" "ELF")) {
        if (b.size() < 20) return f;
        f.tipo = Formato::Elf;
        f.classe = uchar(b[4]);
        f.ordem = uchar(b[5]);
        const bool grande = f.ordem == 2;
        const quint16 tipo = le16(b, 16, grande);
        f.maquina = le16(b, 18, grande);
        f.programa = tipo == 2 || tipo == 3;  // ET_EXEC, ET_DYN
        return f;
    }
    if (b.startsWith("MZ")) {
        if (b.size() < 0x40) return f;
        const quint32 pe = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData() + 0x3C));
        if (pe + 6 > quint32(b.size()) || b.mid(pe, 4) != QByteArray("PE\0\0", 4)) return f;
        f.tipo = Formato::Pe;
        f.maquina = le16(b, int(pe) + 4, false);
        f.programa = true;
        return f;
    }
    f.tipo = Formato::Outro;
    return f;
}

}  // namespace

bool MesmoFormatoExecutavel(const QString& arquivo, const QString& referencia) {
    const Formato a = formatoDe(cabecalho(arquivo));
    const Formato r = formatoDe(cabecalho(referencia));
    if (a.tipo == Formato::Nenhum || r.tipo == Formato::Nenhum || a.tipo != r.tipo) return false;
    switch (r.tipo) {
    case Formato::Elf:
        return a.programa && a.classe == r.classe && a.ordem == r.ordem && a.maquina == r.maquina;
    case Formato::Pe:
        return a.maquina == r.maquina;
    default:
        return a.inicio == r.inicio;
    }
}

void TSha256::adiciona(const char* dados, qint64 tamanho) { m_hash.addData(QByteArrayView(dados, tamanho)); }

QByteArray TSha256::resultado() { return m_hash.result(); }

QByteArray Sha256Arquivo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return {};
    TSha256 h;
    QByteArray bloco(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(bloco.data(), bloco.size());
        if (n < 0) return {};
        if (n == 0) break;
        h.adiciona(bloco.constData(), n);
    }
    return h.resultado();
}
