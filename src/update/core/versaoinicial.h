#pragma once
// Start-up self-update from the suite's versions folder. Before any window
// exists the program looks in the versions folder (VERSOESCAB.CAMINHOVERSOES)
// for a file with its own executable's name. When that build is newer, or
// older but inside the two-day downgrade window around the day in the
// parameter DATADOWNGRADE, it replaces the running executable and the caller
// starts the program again.
//
// Neither the versions folder nor the update server's protocol carries a
// digest or a signature of the builds, so where a candidate came from cannot
// be verified: whoever can write the versions folder decides what runs here.
// What is checked instead, before anything is touched: the candidate is a
// regular file (not a link), a program for this machine, and the copy made
// beside the program matches it byte for byte (SHA-256), the candidate not
// changing meanwhile (the server may still be writing it). Only then is the
// running executable moved into VERSOES_OLD as "OLD-<name>" and the verified
// copy renamed into its place, with the candidate's modification time (so
// that the next start sees the same date and does nothing). A copy that fails
// leaves the program untouched; a failure after the backup puts the backup
// back. Either way the program starts normally after a message.
//
// A program that cannot replace itself is left alone, with a message saying
// why, when a newer build waits: one installed by the system's package
// manager (its executable belongs to a package, such as the .deb in
// /opt/pelvantori: a new version comes with the package, which would
// otherwise no longer match what dpkg installed), or one whose folder this
// user cannot write. Nothing is created in its folder then.

#include "update/core/avisosatualizacao.h"

#include <QDateTime>
#include <QString>
#include <functional>

class TAtualizacaoInicial {
public:
    // executavel: the running executable's full path.
    TAtualizacaoInicial(IAvisosAtualizacao& avisos, const QString& executavel);

    // The versions folder, or empty when it is not configured, not marked
    // valid, or could not be read (shown as "Erro ao buscar caminho de novas
    // versões: " and the reason).
    QString PBuscaCaminhoVersoes();

    // True when the executable file has just been replaced and the process
    // must start again; false in every other case.
    bool FAtualizaVersaoInicial();

    // The moment against which DATADOWNGRADE is measured (default: now).
    void defineAgora(const QDateTime& agora) { m_agora = agora; }

    // Points in the swap where a test can step in: after the candidate was
    // copied, and after the backup, just before the copy is put in place;
    // and the package that owns the executable (default: the system's
    // package manager, platform::pacoteDoArquivo).
    struct Ganchos {
        std::function<void()> aposCopia;
        std::function<void(const QString& copia)> antesDeInstalar;
        std::function<QString(const QString& executavel)> pacoteDono;
    };
    void defineGanchos(Ganchos ganchos) { m_ganchos = std::move(ganchos); }

    static inline const QString kPastaBackup = QStringLiteral("VERSOES_OLD");
    static inline const QString kPrefixoBackup = QStringLiteral("OLD-");

private:
    bool troca(const QString& candidato, const QDateTime& dataCandidato);
    QDateTime agora() const { return m_agora.isValid() ? m_agora : QDateTime::currentDateTime(); }

    IAvisosAtualizacao& m_avisos;
    QString m_executavel;
    QDateTime m_agora;
    Ganchos m_ganchos;
};

// The same on the running executable.
QString PBuscaCaminhoVersoes(IAvisosAtualizacao& avisos);
bool FAtualizaVersaoInicial(IAvisosAtualizacao& avisos);
