#pragma once
// "ConfigMail.ini" in the program folder, section "Email": the module's mail
// account, shared with the other modules of the suite. Windows-1252, keys as
// the suite writes them; login and password are kept in the suite's
// three-digit code (CodificaSenha) when "Criptografia" is "S", which every
// module reads. The file is written readable by its owner only.

#include <QString>

struct TConfigMail {
    // Values as stored (Usuario and Senha encoded when Criptografia is "S").
    int OpcaoEnvio = 0;                 // 0 SMTP, 1 the user's mail client
    QString NomeEmpresa;
    QString De;
    QString Servidor_smtp;
    QString Autenticado;                // "S" / "N"
    QString SSL;                        // "S" / "N"
    QString AUTENTICASERVIDORHH;        // "S" / "N"
    QString Criptografia;               // "S" / "N"
    QString Usuario;
    QString Senha;

    // Defaults of a key that the file lacks.
    static const QString PadraoNomeEmpresa;   // "NOME DA EMPRESA"
    static const QString PadraoDe;            // a placeholder address
    static const QString PadraoServidor;      // a placeholder host
    static const QString PadraoUsuario;       // "SEU LOGIN"
    static const QString PadraoSenha;         // "SUA SENHA"

    // The file's path (found without regard to case): in the program folder,
    // shared with the suite's other modules, or in the user's configuration
    // folder when the program folder cannot be written
    // (platform::arquivoGravacao). Read and written there alike.
    static QString Arquivo();
    static bool Existe();
    // Reads the file (a missing file gives the defaults). An "OpcaoEnvio"
    // that is not a whole number raises ErroConversao.
    static TConfigMail Le();
    // "OpcaoEnvio" alone, "0" when the key or the file is missing; raises
    // ErroConversao like Le().
    static int LeOpcaoEnvio();
    // Writes every key, in the suite's order, owner-only. Raises Erro (or
    // platform::ErroPlataforma) when the file cannot be written.
    void Grava() const;
    static void Apaga();

    // The suite's three-digit code of a credential (its own length), and
    // back (a value of 2 characters or fewer is taken as it is).
    static QString Codifica(const QString& texto);
    static QString Decodifica(const QString& codigo);
};
