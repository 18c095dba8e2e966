#include "mail/configmail.h"

#include "base/criptografia.h"
#include "base/datas.h"
#include "base/erro.h"
#include "platform/inifile.h"
#include "platform/pastaprograma.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString Secao = QStringLiteral("Email");

void somenteDono(const QString& caminho) {
    // The file keeps these permissions when it is replaced (QSaveFile copies
    // them to the new file).
    if (!QFileInfo::exists(caminho)) {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Erro(QStringLiteral("Não foi possível gravar o arquivo %1.\rMotivo: %2").arg(caminho, f.errorString()));
        f.close();
    }
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int opcaoEnvio(const QString& texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok) throw ErroConversao(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return v;
}

}  // namespace

const QString TConfigMail::PadraoNomeEmpresa = QStringLiteral("NOME DA EMPRESA");
const QString TConfigMail::PadraoDe = QStringLiteral("seuemail@seudominio.com.br");
const QString TConfigMail::PadraoServidor = QStringLiteral("smtp.seudominio.com.br");
const QString TConfigMail::PadraoUsuario = QStringLiteral("SEU LOGIN");
const QString TConfigMail::PadraoSenha = QStringLiteral("SUA SENHA");

QString TConfigMail::Arquivo() { return platform::arquivoGravacao(QStringLiteral("ConfigMail.ini")); }

bool TConfigMail::Existe() { return QFileInfo(Arquivo()).isFile(); }

TConfigMail TConfigMail::Le() {
    const platform::IniFile ini(Arquivo());
    TConfigMail c;
    c.NomeEmpresa = ini.readString(Secao, QStringLiteral("NomeEmpresa"), PadraoNomeEmpresa);
    c.De = ini.readString(Secao, QStringLiteral("De"), PadraoDe);
    c.Servidor_smtp = ini.readString(Secao, QStringLiteral("Servidor_smtp"), PadraoServidor);
    c.Autenticado = ini.readString(Secao, QStringLiteral("Autenticado"), QStringLiteral("S"));
    c.SSL = ini.readString(Secao, QStringLiteral("SSL"), QStringLiteral("S"));
    c.AUTENTICASERVIDORHH = ini.readString(Secao, QStringLiteral("AUTENTICASERVIDORHH"), QStringLiteral("S"));
    c.OpcaoEnvio = opcaoEnvio(ini.readString(Secao, QStringLiteral("OpcaoEnvio"), QStringLiteral("0")));
    c.Criptografia = ini.readString(Secao, QStringLiteral("Criptografia"), QStringLiteral("N"));
    c.Usuario = ini.readString(Secao, QStringLiteral("Usuario"), PadraoUsuario);
    c.Senha = ini.readString(Secao, QStringLiteral("Senha"), PadraoSenha);
    return c;
}

int TConfigMail::LeOpcaoEnvio() {
    const platform::IniFile ini(Arquivo());
    return opcaoEnvio(ini.readString(Secao, QStringLiteral("OpcaoEnvio"), QStringLiteral("0")));
}

void TConfigMail::Grava() const {
    const QString caminho = Arquivo();
    somenteDono(caminho);
    platform::IniFile ini(caminho);
    ini.writeString(Secao, QStringLiteral("OpcaoEnvio"), QString::number(OpcaoEnvio));
    ini.writeString(Secao, QStringLiteral("NomeEmpresa"), NomeEmpresa);
    ini.writeString(Secao, QStringLiteral("De"), De);
    ini.writeString(Secao, QStringLiteral("Servidor_smtp"), Servidor_smtp);
    ini.writeString(Secao, QStringLiteral("Autenticado"), Autenticado);
    ini.writeString(Secao, QStringLiteral("Criptografia"), Criptografia);
    ini.writeString(Secao, QStringLiteral("Usuario"), Usuario);
    ini.writeString(Secao, QStringLiteral("Senha"), Senha);
    ini.writeString(Secao, QStringLiteral("SSL"), SSL);
    ini.writeString(Secao, QStringLiteral("AUTENTICASERVIDORHH"), AUTENTICASERVIDORHH);
    ini.updateFile();
    QFile::setPermissions(caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TConfigMail::Apaga() {
    const QString caminho = Arquivo();
    if (QFileInfo::exists(caminho) && !QFile::remove(caminho))
        throw Erro(QStringLiteral("Não foi possível apagar o arquivo %1.").arg(caminho));
}

QString TConfigMail::Codifica(const QString& texto) {
    return CodificaSenha(texto, static_cast<quint16>(texto.size()));
}

QString TConfigMail::Decodifica(const QString& codigo) {
    if (codigo.size() <= 2) return codigo;
    // The messages never quote the stored text: it is a credential.
    if (codigo.size() % 3 != 0)
        throw ErroConversao(QStringLiteral("Uma credencial gravada em ConfigMail.ini não é válida."));
    try {
        return DecodificaSenha(codigo, static_cast<quint16>(codigo.size() / 3));
    } catch (const std::exception&) {
        throw ErroConversao(QStringLiteral("Uma credencial gravada em ConfigMail.ini não é válida."));
    }
}
