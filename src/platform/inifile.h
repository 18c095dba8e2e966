#pragma once
// Windows-style INI file: sections and keys compared without regard to case,
// content in Windows-1252, lines written with CR LF. Reading a missing file
// gives an empty file; writing replaces the file atomically.
//
// A file is parsed in one pass (sections and keys found through hash
// indexes), and what was parsed is kept for the process: opening the same
// file again reads it from disk again only when it changed there (its size,
// times or identity moved, or it was changed so recently that its times
// cannot tell). Many settings read one after another cost one reading.

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

struct ConteudoIni;  // the sections and keys of a file as parsed

class IniFile {
public:
    explicit IniFile(const QString& caminho);

    const QString& caminho() const { return m_caminho; }

    QString readString(const QString& secao, const QString& chave, const QString& padrao = QString()) const;
    int readInteger(const QString& secao, const QString& chave, int padrao = 0) const;
    bool readBool(const QString& secao, const QString& chave, bool padrao = false) const;

    bool sectionExists(const QString& secao) const;
    bool valueExists(const QString& secao, const QString& chave) const;
    QStringList readSections() const;
    QStringList readSection(const QString& secao) const;  // key names

    // Changes are kept in memory until updateFile(). A value is one line of
    // the file: line breaks in it are written as blanks (each CR, LF or CR LF
    // one blank), so that it reads back as the same single key.
    void writeString(const QString& secao, const QString& chave, const QString& valor);
    void writeInteger(const QString& secao, const QString& chave, int valor);
    void writeBool(const QString& secao, const QString& chave, bool valor);
    void deleteKey(const QString& secao, const QString& chave);
    void eraseSection(const QString& secao);

    // Writes the file (Windows-1252, CR LF). Throws ErroPlataforma with a
    // Portuguese message when the file cannot be written or a value has a
    // character with no Windows-1252 form.
    void updateFile() const;

private:
    ConteudoIni& alteravel();

    QString m_caminho;
    // Shared with the process's copy of the file until this one is changed.
    std::shared_ptr<const ConteudoIni> m_conteudo;
};

}  // namespace platform
