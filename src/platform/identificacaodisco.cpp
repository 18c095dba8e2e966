/*
 * Finds the serial number of the disk and the UUID of the volume that hold the root filesystem,
 * from proc, sysfs, the udev records and the by-uuid links. Both queries begin with
 * dispositivoRaiz, whose device number is the key to the udev records, and turn to other sources
 * when those give nothing. Starting paths are built under m_raiz, so another folder can take the
 * place of "/". An exception or a value not found comes out as an empty string.
 */
#include "platform/identificacaodisco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

namespace {

// A file that cannot be opened reads the same as an empty one, so callers test only for emptiness.
// maximo bounds the read.
QByteArray leArquivo(const QString& caminho, qint64 maximo = 64 * 1024) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.read(maximo);
}

// Printable text of a sysfs or udev value: NULs and surrounding blanks away.
QString limpa(const QByteArray& bruto) {
    QByteArray b = bruto;
    b.replace('\0', ' ');
    return QString::fromUtf8(b).trimmed();
}

}  // namespace

TIdentificacaoDiscoLinux::TIdentificacaoDiscoLinux(QString raiz) : m_raiz(std::move(raiz)) {
    if (m_raiz.isEmpty()) m_raiz = QStringLiteral("/");
}

QString TIdentificacaoDiscoLinux::caminho(const QString& relativo) const {
    // QDir::filePath returns an absolute argument unchanged, so leading slashes must go for m_raiz
    // to count: with root "/tmp/r", "/dev/sda1" becomes "/tmp/r/dev/sda1".
    QString r = relativo;
    while (r.startsWith(QLatin1Char('/'))) r.remove(0, 1);
    return QDir(m_raiz).filePath(r);
}

TIdentificacaoDiscoLinux::Dispositivo TIdentificacaoDiscoLinux::dispositivoRaiz() const {
    // The last mount on "/" is the one in force.
    QString numero, origem;
    const QList<QByteArray> linhas = leArquivo(caminho(QStringLiteral("proc/self/mountinfo")), 4 * 1024 * 1024).split('\n');
    for (const QByteArray& linha : linhas) {
        const QList<QByteArray> campos = linha.split(' ');
        if (campos.size() < 5 || campos[4] != "/") continue;
        numero = QString::fromLatin1(campos[2]);
        origem.clear();
        // The number of optional fields before the "-" varies, so the source is found from it, two
        // places on. In "36 25 8:2 / / rw - ext4 /dev/sda2 rw" the dash is field 6, the source
        // field 8 and the device number field 2.
        const qsizetype traco = campos.indexOf("-");
        if (traco >= 0 && traco + 2 < campos.size()) origem = QString::fromUtf8(campos[traco + 2]);
    }
    Dispositivo d;
    if (!numero.isEmpty() && !numero.startsWith(QLatin1String("0:"))) {
        d.numero = numero;
        // The sysfs entry is a link to the device's folder, whose last part is the kernel name:
        // "8:2" may lead to "sda2". If it does not resolve, nome stays empty but numero is still
        // returned.
        const QString alvo = QFileInfo(caminho(QStringLiteral("sys/dev/block/") + numero)).canonicalFilePath();
        if (!alvo.isEmpty()) d.nome = QFileInfo(alvo).fileName();
        return d;
    }
    // A filesystem with an anonymous device number (btrfs and the like):
    // the device named as the mount's source.
    if (!origem.startsWith(QLatin1String("/dev/"))) return d;
    // The source may itself be a link, as under /dev/mapper, while sys/class/block lists kernel
    // names; hence the link is resolved first and its own name is only the fallback.
    QString nome = QFileInfo(QFileInfo(caminho(origem)).canonicalFilePath()).fileName();
    if (nome.isEmpty()) nome = QFileInfo(origem).fileName();
    const QString num = limpa(leArquivo(caminho(QStringLiteral("sys/class/block/%1/dev").arg(nome))));
    if (num.isEmpty()) return d;
    d.numero = num;
    d.nome = nome;
    return d;
}

QString TIdentificacaoDiscoLinux::propriedadeUdev(const QString& numero, const QString& chave) const {
    // The '=' belongs to the prefix so that a key does not match a longer one: ID_SERIAL must not
    // pick up ID_SERIAL_SHORT.
    const QByteArray prefixo = "E:" + chave.toLatin1() + '=';
    const QList<QByteArray> linhas = leArquivo(caminho(QStringLiteral("run/udev/data/b") + numero)).split('\n');
    for (const QByteArray& linha : linhas)
        if (linha.startsWith(prefixo)) return limpa(linha.mid(prefixo.size()));
    return QString();
}

QString TIdentificacaoDiscoLinux::SerieDisco() const {
    try {
        const Dispositivo d = dispositivoRaiz();
        if (d.numero.isEmpty()) return QString();
        QString pasta = QFileInfo(caminho(QStringLiteral("sys/dev/block/") + d.numero)).canonicalFilePath();
        if (pasta.isEmpty()) return propriedadeUdev(d.numero, QStringLiteral("ID_SERIAL_SHORT"));
        // A partition's disk is the folder above it.
        if (QFileInfo::exists(pasta + QStringLiteral("/partition"))) pasta = QFileInfo(pasta).path();
        // The serial is looked up under the number of the whole disk, not of the partition: for
        // "8:2" on sda that is "8:0".
        const QString numeroDisco = limpa(leArquivo(pasta + QStringLiteral("/dev")));
        if (!numeroDisco.isEmpty()) {
            const QString s = propriedadeUdev(numeroDisco, QStringLiteral("ID_SERIAL_SHORT"));
            if (!s.isEmpty()) return s;
        }
        for (const char* arquivo : {"/device/serial", "/serial"}) {
            const QString s = limpa(leArquivo(pasta + QLatin1String(arquivo)));
            if (!s.isEmpty()) return s;
        }
        // SCSI unit serial number page: 4-byte header, then the serial.
        const QByteArray pagina = leArquivo(pasta + QStringLiteral("/device/vpd_pg80"));
        if (pagina.size() > 4 && static_cast<unsigned char>(pagina[1]) == 0x80) {
            // The length is big-endian: bytes 0x00 0x14 give 20. mid stops at the end of the data
            // if the page is shorter than it says.
            const int tamanho = (static_cast<unsigned char>(pagina[2]) << 8) | static_cast<unsigned char>(pagina[3]);
            return limpa(pagina.mid(4, tamanho));
        }
    } catch (...) {
    }
    return QString();
}

QString TIdentificacaoDiscoLinux::SerieVolume() const {
    try {
        const Dispositivo d = dispositivoRaiz();
        if (d.numero.isEmpty()) return QString();
        QString uuid = propriedadeUdev(d.numero, QStringLiteral("ID_FS_UUID"));
        if (uuid.isEmpty() && !d.nome.isEmpty()) {
            const QDir porUuid(caminho(QStringLiteral("dev/disk/by-uuid")));
            // The links lead to device nodes, which QDir lists only with the System flag. Each
            // link is named by the UUID, and its target's last part is compared with the kernel
            // name.
            for (const QFileInfo& link : porUuid.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
                if (!link.isSymLink()) continue;
                if (QFileInfo(link.symLinkTarget()).fileName() == d.nome) {
                    uuid = link.fileName();
                    break;
                }
            }
        }
        return uuid.trimmed().toUpper();
    } catch (...) {
    }
    return QString();
}

}  // namespace platform
