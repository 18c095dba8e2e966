#pragma once
// The page index file: every printed line of a report under its page and line
// number, so that a report can be printed again later, whole or page by page.
// Plain text in Windows-1252, one entry a line, each ended by CR LF:
//
//   [Pag1 INICIO]          before line 1 of a page
//   [Pag1,Lin1]=ABC        a printed line (plain text, may be empty)
//   [Pag1,Lin2]=
//   [Pag1 FIM]             when the next page starts, and at the end
//
// Numbers are decimal without padding. A page whose first line is numbered 0
// (printed without a page header) has that line just before its start line;
// it is read back with the page.
//
// One object per print job. After a failed NewFile or OpenForRead the object
// is Disabled: every operation does nothing and reads return nothing.

#include <QFile>
#include <QString>
#include <optional>

class TFilePage {
public:
    TFilePage();  // FileName: ArquivoPaginasPadrao() ("filepage1.txt")
    ~TFilePage();

    TFilePage(const TFilePage&) = delete;
    TFilePage& operator=(const TFilePage&) = delete;

    const QString& FileName() const { return m_fileName; }
    void SetFileName(const QString& nome) { m_fileName = nome; }
    bool Disabled() const { return m_disabled; }
    // The position: page and line of the last entry written or read.
    int CurrentPage() const { return m_currentPage; }
    int CurrentLine() const { return m_currentLine; }

    // Deletes a file of that name and creates it for writing.
    bool NewFile();
    // Opens the file for reading from its start.
    bool OpenForRead();

    void WriteLine(int page, int line, const QString& text);
    // The end line of CurrentPage; CurrentLine + 1.
    void WriteEnd();
    // WriteEnd, then flush and close.
    void Finish();

    // All printed lines of the page, in order, each followed by CR LF. False
    // when the file has no such page. Pages are best read in rising order:
    // reading an earlier page than the last one read starts again from the top.
    bool ReadPage(int page, QString& text);
    // The page number of the file's last entry, 1 for an empty file; the file
    // is read again from its start afterwards. 0 on a Disabled object.
    int LastPage();

    // Closes and deletes the file.
    void Remove();

    // The page number of an entry of any of the three forms, and the line
    // number of a text entry; false when the line carries none.
    static bool PageOfLine(const QString& line, int& number);
    static bool LineNumberOfLine(const QString& line, int& number);

private:
    enum class Modo { Fechado, Escrita, Leitura };
    struct Entrada {
        enum class Tipo { Inicio, Texto, Fim, Outra };
        Tipo tipo = Tipo::Outra;
        int pagina = 0;
        int linha = 0;
        QString texto;
    };

    static Entrada analisa(const QString& linha);
    void grava(const QString& linha);
    std::optional<Entrada> proxima();
    void rebobina();
    void fecha();

    QFile m_file;
    QString m_fileName;
    bool m_disabled = false;
    int m_currentPage = 0;
    int m_currentLine = 0;
    Modo m_modo = Modo::Fechado;
    std::optional<Entrada> m_devolvida;  // an entry read ahead and given back
};
