#pragma once
// Writes the XML schema files of the invoice layouts (NF-e and NFC-e) into
// the folder configured per branch, and the suite's signing programs next to
// the module, once per branch: PARANFE.ATUALIZOUXSD ("S") and
// PARANFCE.ATUALIZOUXSD (1) record that they were written.
//
// The files come from the program's resources: "<raiz>TEXT/<name>" for the
// schemas, "<raiz>SCCFILE/vssver", "<raiz>EXEFILE/NFEEXE" and
// "<raiz>EXEFILE/NFCEEXE" (raiz ":/", the program's own resources). A build
// that carries none of the set writes nothing and leaves the flag alone; a
// set that lacks some file is an error before anything is written. Which
// layout of leiauteNFe_v4.00.xsd is written depends on dates kept as
// parameters (PARADIV "DATA_NT_2018.005_1.0", "NOTATECNICA_2018.005_1.10";
// PARADIVEMP "DATA_NT_2020.006_1.0" and "DATA_NT_2020.006_1.0_NFCE"): a
// missing date counts as already reached.
//
// The folder is read as the suite stores it; backslashes count as
// separators. Errors reach the caller as Erro; the flag is set only after
// every file, the signing program included, was written.

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <vector>

class TAtualizarNFe {
public:
    // conexao: the main window's; raizRecursos: where the resources are read.
    TAtualizarNFe(const QSqlDatabase& conexao, const QString& codEmpresa,
                  const QString& raizRecursos = QStringLiteral(":/"));

    // The two entry points; somenteNaoAtualizado: skip a branch whose flag is set.
    void AtualizaNFe(bool somenteNaoAtualizado);
    void AtualizaNFCe(bool somenteNaoAtualizado);

    // Writes the schema set into the folder, in order, always replacing.
    void GravaSchemas(const QString& diretorio, bool nfce);
    // Replaces a signing program (sufixo "NFe" or "NFCe", recurso "NFEEXE" or
    // "NFCEEXE", caminho the file). Raises "Efetue a atualização da base de
    // dados." without VERSAOEXEKESTRO.VERSAOEXE<sufixo>, and "Falha ao copiar %s
    // para o diretório." when the file could not be replaced.
    void AtualizaAssinador(const QString& sufixo, const QString& recurso, const QString& caminho);
    // Writes one resource (tipo "TEXT", "SCCFILE", "EXEFILE") to a file,
    // creating its folders; an existing file is replaced only with
    // sobrescreve (made writable first).
    void ExtraiRecurso(const QString& arquivo, const QString& recurso, bool sobrescreve, const QString& tipo);

    // One file of the set.
    struct TArquivoSchema {
        QString Arquivo;
        QString Recurso;
        QString Tipo;
    };
    // The writes of GravaSchemas, in order, for the dates read now (a file
    // may appear more than once: the last write stays).
    std::vector<TArquivoSchema> ArquivosSchemas(bool nfce);
    // The resource name of a schema file: its name without extension and
    // without "_", "-" and ".".
    static QString RecursoDoArquivo(const QString& arquivo);

    // The day the date rules compare with (today unless set; tests).
    void DefineHoje(const QDate& hoje) { m_hoje = hoje; }

private:
    void atualiza(bool nfce, bool somenteNaoAtualizado);
    QString caminhoRecurso(const QString& tipo, const QString& recurso) const;
    // 0: none of the set is carried, 1: all of it; raises when only part is.
    int recursosPresentes(bool nfce);

    QSqlDatabase m_conexao;
    QString m_codEmpresa;
    QString m_raiz;
    QDate m_hoje;
};
