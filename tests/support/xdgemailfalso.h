#pragma once
// A stand-in "xdg-email" first on PATH for the life of the object: it records
// its arguments (NUL-separated) in a file and exits with the code given. With
// semPrograma the PATH holds no "xdg-email" at all.

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class XdgEmailFalso {
public:
    explicit XdgEmailFalso(int codigoSaida = 0, bool semPrograma = false) {
        m_path = qgetenv("PATH");
        m_registro = m_dir.filePath(QStringLiteral("argumentos"));
        if (!semPrograma) {
            QFile f(m_dir.filePath(QStringLiteral("xdg-email")));
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\n: > \"$XDG_FALSO_REGISTRO\"\n"
                    "for a in \"$@\"; do printf '%s\\000' \"$a\" >> \"$XDG_FALSO_REGISTRO\"; done\n"
                    "exit " + QByteArray::number(codigoSaida) + "\n");
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("XDG_FALSO_REGISTRO", m_registro.toLocal8Bit());
        qputenv("PATH", m_dir.path().toLocal8Bit() + (semPrograma ? QByteArray() : ":" + m_path));
    }
    ~XdgEmailFalso() {
        qputenv("PATH", m_path);
        qunsetenv("XDG_FALSO_REGISTRO");
    }
    bool chamado() const { return QFile::exists(m_registro); }
    // The arguments of the last call.
    QStringList argumentos() const {
        QFile f(m_registro);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList r;
        const QByteArray dados = f.readAll();
        for (const QByteArray& a : dados.split('\0')) r << QString::fromUtf8(a);
        if (!r.isEmpty() && r.last().isEmpty()) r.removeLast();
        return r;
    }
    QString pasta() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    QString m_registro;
};
