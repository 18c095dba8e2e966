#pragma once
// Windows-style INI file: sections and keys compared without regard to case,
// content in Windows-1252, lines written with CR LF. Reading a missing file
// gives an empty file; writing replaces the file atomically.

#include <QString>
#include <QStringList>
#include <vector>

namespace platform {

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

    // Changes are kept in memory until updateFile().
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
    struct Entrada { QString chave; QString valor; };
    struct Secao { QString nome; std::vector<Entrada> entradas; };

    const Secao* acha(const QString& secao) const;
    Secao* acha(const QString& secao);
    void carrega();

    QString m_caminho;
    std::vector<Secao> m_secoes;
};

}  // namespace platform
