#include "data/conexao.h"

#include "base/configuracao.h"
#include "base/criptografia.h"
#include "base/erro.h"
#include "base/logarquivo.h"
#include "data/firebird.h"
#include "data/funcoesbd.h"
#include "platform/aliasbde.h"
#include "platform/inifile.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

namespace {

const QString kAdministrador = QStringLiteral("SYSDBA");
// Marks, on the driver of a connection, that our shared transaction runs there.
const char* const kEmTransacao = "pelvantoriEmTransacao";

bool arquivoExiste(const QString& nome) {
    return QFileInfo(platform::arquivoNaPastaPrograma(nome)).isFile();
}

platform::IniFile ini(const QString& nome) { return platform::IniFile(platform::arquivoNaPastaPrograma(nome)); }

bool marcadaEmTransacao(const QSqlDatabase& db) {
    return db.isValid() && db.driver() && db.driver()->property(kEmTransacao).toBool();
}

}  // namespace

TConexao& TConexao::getInstancia() {
    static TConexao* instancia = new TConexao();  // lives until the process ends
    return *instancia;
}

void TConexao::carregaConfiguracao() {
    QMutexLocker lock(&m_mutex);
    try {
        // 1. Start from nothing.
        QString caminho, usuario, senha;

        // 2. Environment, only when all three are given.
        const QString envCaminho = qEnvironmentVariable("CAMINHOBANCOVELTRAX").trimmed();
        const QString envUsuario = qEnvironmentVariable("USUARIOBANCOVELTRAX").trimmed();
        const QString envSenha = qEnvironmentVariable("SENHABANCOVELTRAX").trimmed();
        if (!envCaminho.isEmpty() && !envUsuario.isEmpty() && !envSenha.isEmpty()) {
            caminho = envCaminho;
            usuario = envUsuario;
            senha = envSenha;
        }

        TCriptografia cripto;
        if (arquivoExiste(QStringLiteral("Caminho.ini"))) {
            // 3. Caminho.ini: DATABASENF, else DATABASEESTOQUE.
            const platform::IniFile f = ini(QStringLiteral("Caminho.ini"));
            auto le = [&](const QString& secao) {
                caminho = f.readString(secao, QStringLiteral("Caminho"));
                usuario = f.readString(secao, QStringLiteral("Usuario"));
                senha = f.readString(secao, QStringLiteral("Senha"));
            };
            le(QStringLiteral("DATABASENF"));
            if (caminho.isEmpty() && usuario.isEmpty() && senha.isEmpty()) le(QStringLiteral("DATABASEESTOQUE"));
            if (!usuario.trimmed().isEmpty()) usuario = cripto.Decifra(usuario);
            if (!senha.trimmed().isEmpty()) senha = cripto.Decifra(senha);
        } else if (arquivoExiste(QStringLiteral("Caminho.Dir"))) {
            // 4. Caminho.Dir: the path on its first line.
            QFile f(platform::arquivoNaPastaPrograma(QStringLiteral("Caminho.Dir")));
            if (!f.open(QIODevice::ReadOnly))
                throw Erro(QStringLiteral("Não foi possível ler o arquivo Caminho.Dir: %1").arg(f.errorString()));
            QString primeira = platform::deWin1252(f.readLine());
            while (primeira.endsWith(QLatin1Char('\n')) || primeira.endsWith(QLatin1Char('\r'))) primeira.chop(1);
            caminho = primeira;
            usuario = kAdministrador;
            senha = configuracao::senhaPadraoBanco();
        } else if (caminho.isEmpty() && usuario.isEmpty() && senha.isEmpty()) {
            // 5. The VELTRAX alias.
            const QString linha = platform::parametrosAlias(QStringLiteral("VELTRAX")).first();
            const qsizetype igual = linha.indexOf(QLatin1Char('='));
            caminho = (igual < 0 ? linha : linha.mid(igual + 1)).left(255);
            usuario = kAdministrador;
            senha = configuracao::senhaPadraoBanco();
        }

        // 6. Veltrax.ini replaces user and password.
        if (arquivoExiste(QStringLiteral("Veltrax.ini"))) {
            const platform::IniFile f = ini(QStringLiteral("Veltrax.ini"));
            const QString u = f.readString(QStringLiteral("Conexao"), QStringLiteral("Usuario"));
            const QString s = f.readString(QStringLiteral("Conexao"), QStringLiteral("Senha"));
            usuario = u.trimmed().isEmpty() ? kAdministrador : cripto.Decifra(u);
            senha = s.trimmed().isEmpty() ? configuracao::senhaPadraoBanco() : cripto.Decifra(s);
        }

        // 7. VeltraxCheckout.ini wins over everything.
        if (arquivoExiste(QStringLiteral("VeltraxCheckout.ini"))) {
            const platform::IniFile f = ini(QStringLiteral("VeltraxCheckout.ini"));
            caminho = f.readString(QStringLiteral("CONEXAO"), QStringLiteral("Caminho"));
            const QString u = f.readString(QStringLiteral("CONEXAO"), QStringLiteral("Usuario"));
            const QString s = f.readString(QStringLiteral("CONEXAO"), QStringLiteral("Senha"));
            usuario = u.trimmed().isEmpty() ? kAdministrador : u;
            senha = s.trimmed().isEmpty() ? configuracao::senhaPadraoBanco()
                                           : cripto.DecodificaSenha(s, static_cast<quint16>(s.size() / 3));
        }

        FCaminho = caminho;
        FUsuario = usuario;
        FSenha = senha;
    } catch (const std::exception& e) {
        FCaminho.clear();
        FUsuario.clear();
        FSenha.clear();
        throw Erro(QStringLiteral("Não foi possível conectar ao banco de dados. \r") + mensagemDe(e));
    }
}

QSqlDatabase TConexao::abre(const QString& nome) {
    firebird::Parametros p;
    {
        carregaConfiguracao();  // its exception reaches the caller unchanged
        QMutexLocker lock(&m_mutex);
        p = {FCaminho, FUsuario, FSenha};
    }
    QSqlDatabase db = firebird::configura(nome, p);
    firebird::preparaChamadaMotor();
    if (!db.open()) {
        const QString traduzido = TraduzErroBanco(db.lastError().text());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        getLogArquivo()->Erro(QStringLiteral("TConexao"), traduzido);
        throw Erro(QStringLiteral("Ocorreu um erro ao tentar comunicar com o banco de dados.\rMotivo: ") + traduzido);
    }
    return db;
}

QSqlDatabase TConexao::criaConexao() { return abre(firebird::novoNomeConexao(QStringLiteral("FBConnection"))); }

void TConexao::liberaConexao(QSqlDatabase& conexao) {
    const QString nome = conexao.connectionName();
    LimpaCacheCatalogo(nome);
    firebird::preparaChamadaMotor();
    if (conexao.isValid()) conexao.close();
    conexao = QSqlDatabase();
    if (!nome.isEmpty()) QSqlDatabase::removeDatabase(nome);
}

QSqlDatabase TConexao::getConexao() {
    if (m_nomeConexao.isEmpty() || !QSqlDatabase::contains(m_nomeConexao)) {
        QSqlDatabase db = criaConexao();  // a failed build keeps nothing
        m_nomeConexao = db.connectionName();
        return db;
    }
    QSqlDatabase db = QSqlDatabase::database(m_nomeConexao, false);
    firebird::preparaChamadaMotor();
    if (!db.isOpen() && !db.open()) throw Erro(db.lastError().text());
    return db;
}

bool TConexao::emTransacao(QSqlDatabase* conexao) {
    if (conexao) return marcadaEmTransacao(*conexao);
    if (m_nomeConexao.isEmpty() || !QSqlDatabase::contains(m_nomeConexao)) return false;
    return marcadaEmTransacao(QSqlDatabase::database(m_nomeConexao, false));
}

void TConexao::iniciaTransacao(int id, QSqlDatabase* conexao) {
    QSqlDatabase db = conexao ? *conexao : getConexao();
    if (static_cast<unsigned>(id) == m_transactionId && marcadaEmTransacao(db)) return;  // joins the running one
    m_transactionId = 1;
    if (marcadaEmTransacao(db) || !db.transaction())
        throw Erro(QStringLiteral("Não foi possível iniciar a transação. \r") +
                   (marcadaEmTransacao(db) ? QStringLiteral("Já existe uma transação em andamento nesta conexão.")
                                           : db.lastError().text()));
    marcaTransacao(db, true);
}

void TConexao::confirmaTransacao(int, QSqlDatabase* conexao) {
    QSqlDatabase db;
    if (conexao) db = *conexao;
    else if (!m_nomeConexao.isEmpty() && QSqlDatabase::contains(m_nomeConexao)) db = QSqlDatabase::database(m_nomeConexao, false);
    if (!marcadaEmTransacao(db)) return;
    m_transactionId = 1;
    if (!db.commit()) throw Erro(QStringLiteral("Não foi possível confirmar a transação. \r") + db.lastError().text());
    marcaTransacao(db, false);
}

void TConexao::cancelaTransacao(int, QSqlDatabase* conexao) {
    QSqlDatabase db;
    if (conexao) db = *conexao;
    else if (!m_nomeConexao.isEmpty() && QSqlDatabase::contains(m_nomeConexao)) db = QSqlDatabase::database(m_nomeConexao, false);
    if (!marcadaEmTransacao(db)) return;
    m_transactionId = 1;
    if (!db.rollback()) throw Erro(QStringLiteral("Não foi possível cancelar a transação. \r") + db.lastError().text());
    marcaTransacao(db, false);
}

void TConexao::fechaConexao() {
    if (m_nomeConexao.isEmpty() || !QSqlDatabase::contains(m_nomeConexao)) return;
    QSqlDatabase db = QSqlDatabase::database(m_nomeConexao, false);
    marcaTransacao(db, false);
    LimpaCacheCatalogo(m_nomeConexao);
    firebird::preparaChamadaMotor();
    db.close();
}

void TConexao::marcaTransacao(const QSqlDatabase& db, bool em) {
    if (db.isValid() && db.driver()) db.driver()->setProperty(kEmTransacao, em);
}

void TConexao::descartaConexao() {
    fechaConexao();
    if (!m_nomeConexao.isEmpty()) {
        LimpaCacheCatalogo(m_nomeConexao);
        QSqlDatabase::removeDatabase(m_nomeConexao);
    }
    m_nomeConexao.clear();
}

QString TConexao::caminho() const { QMutexLocker l(&m_mutex); return FCaminho; }
QString TConexao::usuario() const { QMutexLocker l(&m_mutex); return FUsuario; }
QString TConexao::senha() const { QMutexLocker l(&m_mutex); return FSenha; }

namespace {

const QString kInacessivel = QStringLiteral(
    "O arquivo Banco de Dados está inacessível no momento.\rAcione o suporte para validar a causa e realizar a possível correção.");
const QString kEstrutura = QStringLiteral(
    "O Banco de Dados está com a estrutura incorreta, não sendo possível gravar a informação. Acione o suporte para validar a causa e realizar a possível correção");

const QString kAbertoPorOutroPrograma = QStringLiteral(
    "O banco de dados está aberto por outro programa.\rUm banco de dados usado sem servidor pode ser aberto por um "
    "programa de cada vez: feche o outro programa (outro módulo do sistema ou outra cópia deste) e tente "
    "novamente.");

struct Traducao {
    const char* procurado;
    QString texto;
};

}  // namespace

QString TraduzErroBanco(const QString& mensagem) {
    static const Traducao antes[] = {
        {"VIOLATION OF PRIMARY OR UNIQUE KEY",
         QStringLiteral("O registro não pode ser gravado, os dados informados estão duplicados.\rFavor acionar o suporte técnico.")},
    };
    static const Traducao depois[] = {
        // The embedded engine (a path without a server) admits one process
        // at a time: another program holds the file.
        {"ALREADY OPENED WITH ENGINE INSTANCE", kAbertoPorOutroPrograma},
        {"ALREADY OPENED BY ANOTHER ENGINE INSTANCE", kAbertoPorOutroPrograma},
        {"INTERNAL GDS SOFTWARE CONSISTENCY CHECK", kInacessivel},
        {"DATABASE FILE APPEARS CORRUPT", kInacessivel},
        {"I/O ERROR FOR FILE ",
         QStringLiteral("O arquivo Banco de Dados está inacessível no momento.\rCertifique-se de que o seu servidor esteja ligado, caso persista acione o suporte para validar a causa e realizar a correção")},
        {"TABLE UNKNOWN", kEstrutura},
        {"COLUMN UNKNOWN", QStringLiteral("Campo não existe. Verificar integridade dos metadados no painel cliente.")},
        {"VIOLATION OF FOREIGN KEY CONSTRAINT", kEstrutura},
        {"ARITHMETIC EXCEPTION, NUMERIC OVERFLOW, OR STRING TRUNCATION",
         QStringLiteral("A informação preenchida está ultrapassando o tamanho suportado pelo campo.\rFaça uma vistoria dos campos que está preenchendo e certifique-se de que a quantidade de caracteres informados em cada campo não está ultrapassando, como por exemplo um numero a mais ou um nome grande. Caso não identifique, acione o suporte para validar a causa e realizar a possível correção")},
        {"LOCK CONFLICT ON NO WAIT TRANSACTION",
         QStringLiteral("Interrompa o processo que está executando, está sendo executada uma ação no mesmo registro e isto está causando impacto para gravar os dados. Certifique-se de que não há outro usuário realizando o mesmo processo antes de efetuar uma nova tentativa.")},
        {"CONVERSION ERROR FROM STRING",
         QStringLiteral("Possivelmente existe uma divergência na estrutura dos bancos de dados. No servidor da filial, acesse o Painel Cliente e clique no botão 'Verificar Integridade', provavelmente vai apresentar alguns dados e assim deverá acionar o suporte e passar essa informação.")},
        {"THE OPERATION TIMED OUT",
         QStringLiteral("Durante a integração dos dados, foi excedido o tempo limite suportado para sincronizar a quantidade de registros definido no pacote.\rIsso pode ocorrer por uma possível instabilidade da sua conexão de internet em enviar o pacote de dados. Recomendamos inicialmente certificar se a internet está estável, caso sim, acione nossa equipe de suporte.")},
        {"UNAVAILABLE DATABASE",
         QStringLiteral("Banco de Dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, recomendo reinicia-lo. Se está ocorrendo em todos os computadores da empresa, a orientação é reiniciar o servidor. \rFeito os procedimentos recomendados e a situação persiste, acione o suporte para validar a causa e realizar a possível correção.")},
        {"ERROR WHILE TRYING TO OPEN FILE",
         QStringLiteral("Banco de dados inacessível. \rA situação pode ocorrer por alguma mudança no endereço do seu banco de dados, sendo assim será necessário efetuar a correção. Acione o suporte para validar a causa e realizar a possível correção.")},
        {"UNABLE TO COMPLETE NETWORK REQUEST TO HOST",
         QStringLiteral("Banco de dados inacessível.\rCaso este alerta esteja ocorrendo apenas neste computador, recomendo verificar a sua conexão e\\ou cabo de rede. Se está ocorrendo em todos os computadores da empresa, a orientação é verificar a conexão de rede interna da sua empresa, se necessário acione o técnico responsável pela sua Infra-estrutura.")},
    };

    const QString maiusculas = mensagem.toUpper();
    for (const Traducao& t : antes)
        if (maiusculas.contains(QLatin1String(t.procurado))) return t.texto;
    if (maiusculas.contains(QLatin1String("VALIDATION ERROR FOR COLUMN")) && maiusculas.contains(QLatin1String("*** NULL ***"))) {
        // The column follows "VALIDATION ERROR FOR COLUMN " (28 characters) up to the first comma.
        const qsizetype virgula = mensagem.indexOf(QLatin1Char(','));
        const QString coluna = virgula > 28 ? mensagem.mid(28, virgula - 28) : QString();
        return QStringLiteral("O registro não pode ser gravado, o campo '%1' possui um valor inválido. Localize o campo e destaque um valor correto. ").arg(coluna);
    }
    for (const Traducao& t : depois)
        if (maiusculas.contains(QLatin1String(t.procurado))) return t.texto;
    return mensagem;
}

QString TraduzErroBanco(const std::exception& erro) { return TraduzErroBanco(mensagemDe(erro)); }
