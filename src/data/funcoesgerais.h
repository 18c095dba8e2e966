#pragma once
// General services reached as class functions: fixed-width padding, fiscal
// series normalisation, accent removal, properties by name, program
// resources, the internet test, the server date and the e-mail provider
// tests. Windows reach them, with the window helpers (grid sorting, centring,
// the mouse wheel), through TFuncoes (widgets/tfuncoes.h).

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TFuncoesGerais {
public:
    TFuncoesGerais() = delete;

    // The same as the free functions of base/funcoes.h.
    static QString ZeroEsquerda(const QString& texto, int tamanho);
    static QString AlinhaDireita(const QString& texto, int tamanho);
    static QString Brancos(int n);
    static QVariant IIf(bool condicao, const QVariant& seVerdadeiro, const QVariant& seFalso);

    // True when the internet can be reached (setting "HostInternet",
    // "host:porta", default 8.8.8.8:443) within msLimite milliseconds.
    // Otherwise false, or Erro when levantaErro.
    static bool VerificaConexaoInternet(bool levantaErro, int msLimite = 3000);
    static QString mensagemSemInternet(int brancos);

    // Writes the program resource ":/<TIPO>/<nomeRecurso>" to
    // pasta/nomeArquivo (pasta empty: the program folder, or the user's data
    // folder when it cannot be written: platform::pastaGravacao) unless that file
    // exists. tipo: 0 TEXT, 1 EXEFILE, 2 DLLFILE, 3 RCDATA; any other does
    // nothing. Raises Erro for a missing resource or an unwritable file.
    static void ExtraiRecurso(const QString& nomeRecurso, const QString& nomeArquivo, int tipo,
                              const QString& pasta = QString());

    // Property by name (any case) of a TModelo or of any QObject's Qt
    // properties. The setter does nothing when it cannot (no object or
    // property, read-only, object-pointer type, value that does not convert).
    static void SetValorPropriedade(QObject* objeto, const QString& nomePropriedade, const QVariant& valor);
    // Invalid QVariant when there is no object or property; enumerations as
    // their number (booleans as bool), flag sets as text.
    static QVariant GetValorPropriedade(const QObject* objeto, const QString& nomePropriedade);

    // Trims, replaces accented letters by plain ones and drops a fixed set of
    // symbols ('  Ação & Cia ' gives 'Acao  Cia').
    static QString RemoveAcentos(const QString& texto);

    static QString getNomeComputador();

    // E-mail provider tests; the lists are settings ("DominiosEmailProvedor",
    // "PalavrasServidorProvedor", "DominioEmailEspecial").
    static bool EmailDeDominioListado(const QString& email);
    static bool ServidorDeProvedorListado(const QString& texto);
    static bool EmailDeDominioEspecial(const QString& email);

    static bool SerieMaiorQue909(const QString& serie);
    static QString NormalizaSerie(const QString& serie, bool paraLetra, bool letraMenos900);

    // Copies the items of a folder (or of a zip archive) into another folder.
    static void CopiaItensPasta(const QString& origem, const QString& destino, const QString& filtro);

    // The server's date as "dd/mm/yyyy"; empty when no row.
    static QString getDataServidor(const QSqlDatabase& conexao);

    // Digits with CPF (fewer than 12 characters) or CNPJ punctuation.
    static QString FormataCNPJCPF(const QString& documento);

    // The date functions of base/datas.h in their class-function form.
    static QString CompletaData(const QString& texto, int anoBase);
    static bool ValidaHora(const QString& hora, QString& mensagem);
};
