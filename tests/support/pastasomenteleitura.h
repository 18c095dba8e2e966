#pragma once
// Makes a folder unwritable, also for root (immutable flag), for the life of
// the object: a program folder that the user cannot write, as an installed
// program's. ok() is false where that cannot be done (no chattr, a file
// system without the flag): the test then skips.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

class PastaSomenteLeitura {
public:
    explicit PastaSomenteLeitura(const QString& pasta) : m_pasta(pasta) {
        QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (gravavel()) {
            m_imutavel = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), pasta}) == 0;
        }
        m_ok = !gravavel();
    }
    ~PastaSomenteLeitura() {
        if (m_imutavel) QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_pasta});
        QFile::setPermissions(m_pasta, QFile::permissions(m_pasta) | QFileDevice::WriteOwner);
    }
    PastaSomenteLeitura(const PastaSomenteLeitura&) = delete;
    PastaSomenteLeitura& operator=(const PastaSomenteLeitura&) = delete;
    bool ok() const { return m_ok; }

private:
    bool gravavel() const {
        QFile teste(QDir(m_pasta).filePath(QStringLiteral(".teste-gravacao")));
        if (!teste.open(QIODevice::WriteOnly)) return false;
        teste.remove();
        return true;
    }
    QString m_pasta;
    bool m_imutavel = false;
    bool m_ok = false;
};
