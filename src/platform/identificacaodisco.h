#pragma once
// Which disk this machine runs on: the serial number of the disk that holds
// the root filesystem, and the identifier of that filesystem, for the version
// record that names a machine by its computer name and its disk.
//
// TIdentificacaoDiscoLinux reads what the kernel and udev publish:
// /proc/self/mountinfo gives the device of "/"; the disk that holds it (the
// partition's parent) gives its serial from udev's database
// (/run/udev/data/b<maj>:<min>, ID_SERIAL_SHORT), else from sysfs
// (device/serial, serial, or the unit serial page device/vpd_pg80); the
// filesystem gives its UUID from udev's database (ID_FS_UUID), else from the
// links of /dev/disk/by-uuid. A root without a block device (a container's
// overlay, a network root) has neither. Nothing here raises: what cannot be
// read is empty.
//
// The root folder of those paths is a parameter so that tests read a tree of
// their own.

#include <QString>

namespace platform {

class IIdentificacaoDisco {
public:
    virtual ~IIdentificacaoDisco() = default;
    // The serial number of the disk of the root filesystem; empty when unknown.
    virtual QString SerieDisco() const = 0;
    // An identifier of the root filesystem (its UUID, upper case); empty when unknown.
    virtual QString SerieVolume() const = 0;
};

class TIdentificacaoDiscoLinux : public IIdentificacaoDisco {
public:
    // raiz: the folder under which proc/, sys/, run/ and dev/ are read ("/").
    explicit TIdentificacaoDiscoLinux(QString raiz = QStringLiteral("/"));

    QString SerieDisco() const override;
    QString SerieVolume() const override;

private:
    struct Dispositivo {
        QString numero;  // "maj:min"
        QString nome;    // kernel name, e.g. "sda1"
    };
    Dispositivo dispositivoRaiz() const;
    QString caminho(const QString& relativo) const;
    QString propriedadeUdev(const QString& numero, const QString& chave) const;

    QString m_raiz;
};

}  // namespace platform
