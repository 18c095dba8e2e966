#pragma once
// What the print tests share: a temporary folder that is the program folder
// (its "Pelvantori.ini" holds the port map) and, under "dados/", the print
// folder; the engine's messages recorded; a fixed clock; a stand-in "lp" on
// the PATH that records its arguments and a copy of the file it was given.

#include "platform/pastaprograma.h"
#include "print/avisosimpressao.h"
#include "print/pastaimpressao.h"
#include "print/portasimpressao.h"
#include "print/printfast.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

class GravadorAvisos : public IAvisosImpressao {
public:
    struct Aviso {
        bool alerta;
        QString texto;
        QString titulo;
    };
    void Alerta(const QString& mensagem) override { avisos.push_back({true, mensagem, QString()}); }
    void Informacao(const QString& mensagem, const QString& titulo) override {
        avisos.push_back({false, mensagem, titulo});
    }
    QStringList textos() const {
        QStringList r;
        for (const Aviso& a : avisos) r << a.texto;
        return r;
    }
    std::vector<Aviso> avisos;
};

class AmbienteImpressao {
public:
    AmbienteImpressao() {
        platform::definePastaPrograma(dir.path());
        DefinePastaImpressao(pastaDados());
        m_avisosAnteriores = DefineAvisosImpressao(&avisos);
    }
    ~AmbienteImpressao() {
        DefineAvisosImpressao(m_avisosAnteriores);
        DefinePastaImpressao(QString());
        platform::definePastaPrograma(QString());
        if (!m_pathAnterior.isNull()) qputenv("PATH", m_pathAnterior);
    }

    QString caminho(const QString& nome) const { return dir.filePath(nome); }
    QString pastaDados() const { return dir.filePath(QStringLiteral("dados")); }

    // Writes the port map: pairs of port name and destination.
    void mapa(const std::vector<std::pair<QString, QString>>& portas) const {
        QFile f(caminho(QStringLiteral("Pelvantori.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[PortasImpressao]\r\n");
        for (const auto& [porta, destino] : portas) f.write((porta + QLatin1Char('=') + destino + QStringLiteral("\r\n")).toUtf8());
    }

    // Puts a stand-in "lp" first on the PATH.
    void instalaLp() {
        QDir().mkpath(caminho(QStringLiteral("bin")));
        const QString script = caminho(QStringLiteral("bin/lp"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "pasta=$(dirname \"$0\")\n"
                "printf '%s\\n' \"$@\" >> \"$pasta/lp_argumentos.txt\"\n"
                "for a; do ultimo=$a; done\n"
                "cat \"$ultimo\" >> \"$pasta/lp_copia.bin\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_pathAnterior = qgetenv("PATH");
        qputenv("PATH", caminho(QStringLiteral("bin")).toLocal8Bit() + ':' + m_pathAnterior);
    }
    // Puts a stand-in "lpstat" first on the PATH that names CUPS's default
    // destination (empty: "no system default destination").
    void instalaLpstat(const QString& padrao) {
        QDir().mkpath(caminho(QStringLiteral("bin")));
        QFile f(caminho(QStringLiteral("bin/lpstat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(padrao.isEmpty() ? QByteArray("#!/bin/sh\necho 'no system default destination'\n")
                                 : "#!/bin/sh\necho 'system default destination: " + padrao.toUtf8() + "'\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (m_pathAnterior.isNull()) {
            m_pathAnterior = qgetenv("PATH");
            qputenv("PATH", caminho(QStringLiteral("bin")).toLocal8Bit() + ':' + m_pathAnterior);
        }
    }
    // The message of a port without a destination: no printer there, and
    // how to name one.
    static QString semDestino(const QString& porta) { return ComoConfigurarPorta(porta); }
    QStringList argumentosLp() const {
        const QByteArray b = le(caminho(QStringLiteral("bin/lp_argumentos.txt")));
        QStringList r = QString::fromLocal8Bit(b).split(QLatin1Char('\n'));
        if (!r.isEmpty() && r.back().isEmpty()) r.removeLast();
        return r;
    }

    static QByteArray le(const QString& arquivo) {
        QFile f(arquivo);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Every file under a folder (relative names), sorted.
    static QStringList arquivos(const QString& pasta) {
        QStringList r;
        QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) r << QDir(pasta).relativeFilePath(it.next());
        r.sort();
        return r;
    }

    static QDateTime momento() { return QDateTime(QDate(2024, 12, 15), QTime(14, 30, 45)); }
    static void relogioFixo(TPrintFast& p) {
        p.Relogio = [] { return momento(); };
    }

    QTemporaryDir dir;
    GravadorAvisos avisos;

private:
    IAvisosImpressao* m_avisosAnteriores = nullptr;
    QByteArray m_pathAnterior;
};
