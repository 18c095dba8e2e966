#pragma once
// A stand-in program first on PATH for the life of the object: it records its
// arguments (one a line) in a file, waits the seconds given and exits with
// the code given. With semPrograma the PATH holds nothing at all, so no
// program is found.

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class ProgramaFalso {
public:
    ProgramaFalso(const QString& nome, int codigoSaida, bool semPrograma = false, int esperaSegundos = 0) {
        m_path = qgetenv("PATH");
        m_registro = m_dir.filePath(QStringLiteral("argumentos"));
        if (!semPrograma) {
            QFile f(m_dir.filePath(nome));
            f.open(QIODevice::WriteOnly);
            f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_registro.toLocal8Bit() + "'\nsleep " +
                    QByteArray::number(esperaSegundos) + "\nexit " + QByteArray::number(codigoSaida) + "\n");
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        qputenv("PATH", m_dir.path().toLocal8Bit() + (semPrograma ? QByteArray() : ":" + m_path));
    }
    ~ProgramaFalso() { qputenv("PATH", m_path); }
    // The arguments of the last call (none when it was not called).
    QStringList argumentos() const {
        QFile f(m_registro);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    QString m_registro;
};
