/*
 * Checks how the serial of the disk and the identifier of the volume that hold the root file
 * system are found on Linux. Each test lays out a small system tree in a temporary folder and
 * gives that folder to the reader as its root, so the machine's own disks play no part. The search
 * starts at the mount of "/" in mountinfo, goes by device number to the disk or partition, and
 * then tries several sources in order of preference.
 */
#include "platform/identificacaodisco.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) { *os << '\'' << s.toStdString() << '\''; }

namespace {

// A machine's /proc, /sys, /run and /dev as the kernel and udev lay them out,
// in a temporary folder.
class ArvoreSistema {
public:
    // Writing the same path again replaces its content, and parent folders are made as needed, so
    // a test can add sources step by step.
    void arquivo(const QString& caminho, const QByteArray& conteudo) {
        const QString c = m_dir.filePath(caminho);
        QDir().mkpath(QFileInfo(c).path());
        QFile f(c);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // Here the link comes first and its target second, the reverse of QFile::link. The target is
    // stored as given, so a relative one stays relative.
    void link(const QString& caminho, const QString& alvo) {
        const QString c = m_dir.filePath(caminho);
        QDir().mkpath(QFileInfo(c).path());
        ASSERT_TRUE(QFile::link(alvo, c)) << c.toStdString();
    }
    // raiz("8:2") gives the middle line "25 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw".
    // The fields before the "-" vary in number ("shared:1" is missing from the other lines), so
    // type and source have to be found from that separator.
    void raiz(const char* numero, const char* origem = "/dev/sda2", const char* tipo = "ext4") {
        arquivo(QStringLiteral("proc/self/mountinfo"),
                QByteArray("22 1 0:21 / /proc rw - proc proc rw\n"
                           "25 1 ") + numero + " / / rw,relatime shared:1 - " + tipo + " " + origem + " rw\n"
                           "30 25 0:26 / /run rw - tmpfs tmpfs rw\n");
    }
    // A SATA disk sda (8:0) with its partition sda2 (8:2).
    void discoSata() {
        const QString disco = QStringLiteral("sys/devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda");
        arquivo(disco + QStringLiteral("/dev"), "8:0\n");
        arquivo(disco + QStringLiteral("/sda2/dev"), "8:2\n");
        // Only partitions have this file in sysfs; it tells that the disk is the folder above.
        arquivo(disco + QStringLiteral("/sda2/partition"), "2\n");
        link(QStringLiteral("sys/dev/block/8:2"), m_dir.filePath(disco + QStringLiteral("/sda2")));
        link(QStringLiteral("sys/class/block/sda2"), m_dir.filePath(disco + QStringLiteral("/sda2")));
    }
    QString caminho() const { return m_dir.path(); }
    // Builds a new reader at each call, so files added between two calls are taken into account.
    platform::TIdentificacaoDiscoLinux identificacao() const { return platform::TIdentificacaoDiscoLinux(m_dir.path()); }

private:
    QTemporaryDir m_dir;
};

// Has to stay equal to the path in discoSata(), since tests add the disk's device files below it.
const QString kDiscoSata = QStringLiteral("sys/devices/pci0000:00/ata1/host0/target0:0:0/0:0:0:0/block/sda");

}  // namespace

TEST(IdentificacaoDisco, SerieDoDiscoPeloUdevDepoisPeloSysfs) {
    ArvoreSistema a;
    a.raiz("8:2");
    a.discoSata();
    // The unit serial number page: 4-byte header, then the serial.
    a.arquivo(kDiscoSata + QStringLiteral("/device/vpd_pg80"), QByteArray("\x00\x80\x00\x0a", 4) + "  S3Z9NB0K ");
    EXPECT_EQ(a.identificacao().SerieDisco(), QStringLiteral("S3Z9NB0K"));

    a.arquivo(kDiscoSata + QStringLiteral("/device/serial"), "SERIAL-SYSFS\n");
    EXPECT_EQ(a.identificacao().SerieDisco(), QStringLiteral("SERIAL-SYSFS"));

    // Each source added wins over the earlier ones, which stay in place. The record is that of the
    // disk, 8:0, not of the partition 8:2, and the short serial is preferred to ID_SERIAL.
    a.arquivo(QStringLiteral("run/udev/data/b8:0"), "S:disk/by-id/ata-X\nE:ID_SERIAL=WDC_X_WD-123\nE:ID_SERIAL_SHORT=WD-123  \n");
    EXPECT_EQ(a.identificacao().SerieDisco(), QStringLiteral("WD-123"));
}

TEST(IdentificacaoDisco, DiscoNVMeInteiroSemParticao) {
    ArvoreSistema a;
    a.raiz("259:0", "/dev/nvme0n1");
    const QString disco = QStringLiteral("sys/devices/pci0000:00/nvme/nvme0/nvme0n1");
    // There is no "partition" file here, so 259:0 is the disk itself and its own device/serial is
    // read.
    a.arquivo(disco + QStringLiteral("/dev"), "259:0\n");
    a.arquivo(disco + QStringLiteral("/device/serial"), "S4EWNX0N123456      \n");
    a.link(QStringLiteral("sys/dev/block/259:0"), a.caminho() + QLatin1Char('/') + disco);
    EXPECT_EQ(a.identificacao().SerieDisco(), QStringLiteral("S4EWNX0N123456"));
}

TEST(IdentificacaoDisco, VolumePeloUdevOuPelosLinksPorUuid) {
    ArvoreSistema a;
    a.raiz("8:2");
    a.discoSata();
    EXPECT_EQ(a.identificacao().SerieDisco(), QString());
    EXPECT_EQ(a.identificacao().SerieVolume(), QString());

    // A link for another partition, to show that the match is made by the link's target. Since
    // dev/sda2 is never created, only the name in the target can be used.
    a.link(QStringLiteral("dev/disk/by-uuid/0f1e2d3c-aaaa-bbbb-cccc-000000000001"), QStringLiteral("../../sdb1"));
    a.link(QStringLiteral("dev/disk/by-uuid/9c1f-22ab"), QStringLiteral("../../sda2"));
    EXPECT_EQ(a.identificacao().SerieVolume(), QStringLiteral("9C1F-22AB"));

    // The volume's record is under the partition number, 8:2, and wins over the link. Both results
    // come out in upper case.
    a.arquivo(QStringLiteral("run/udev/data/b8:2"), "E:ID_FS_TYPE=ext4\nE:ID_FS_UUID=4d3c2b1a-0000-1111-2222-333344445555\n");
    EXPECT_EQ(a.identificacao().SerieVolume(), QStringLiteral("4D3C2B1A-0000-1111-2222-333344445555"));
}

TEST(IdentificacaoDisco, RaizSemDispositivoDeBlocoNaoTemIdentificacao) {
    ArvoreSistema a;
    a.raiz("0:52", "overlay", "overlay");
    EXPECT_EQ(a.identificacao().SerieDisco(), QString());
    EXPECT_EQ(a.identificacao().SerieVolume(), QString());

    // With no mountinfo at all the answer is empty as well, not an error.
    ArvoreSistema semProc;
    EXPECT_EQ(semProc.identificacao().SerieDisco(), QString());
}

TEST(IdentificacaoDisco, NumeroAnonimoPeloDispositivoDeOrigem) {
    ArvoreSistema a;
    // Number 0:35 belongs to no block device, so the search turns to the source: /dev/sda2 gives
    // 8:2 through sys/class/block, its disk is 8:0, and the udev record b8:0 holds BTR-9.
    a.raiz("0:35", "/dev/sda2", "btrfs");
    a.discoSata();
    a.arquivo(QStringLiteral("run/udev/data/b8:0"), "E:ID_SERIAL_SHORT=BTR-9\n");
    a.arquivo(QStringLiteral("sys/class/block/sda2/dev"), "8:2\n");
    EXPECT_EQ(a.identificacao().SerieDisco(), QStringLiteral("BTR-9"));
}
