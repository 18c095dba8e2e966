#include "update/core/atualizadorcliente.h"

#include "base/configuracao.h"
#include "base/datas.h"
#include "base/erro.h"
#include "base/globais.h"
#include "base/logarquivo.h"
#include "data/conexao.h"
#include "data/conexoesmenu.h"
#include "data/firebird.h"
#include "data/funcoesbd.h"
#include "data/querybdedbexpress.h"
#include "platform/inifile.h"
#include "platform/pastaprograma.h"
#include "platform/win1252.h"

#include <QEventLoop>
#include <QSqlError>
#include <QTcpSocket>
#include <QTimer>

namespace {

const int kMsConexao = 5000;
const int kMsNovaTentativa = 1000;
const int kMsSilencio = 250;  // a message without "|" counts as complete after this quiet

const QString kTabela = QStringLiteral("VERSOESCAB");

QString textoErro(int numero) {
    switch (numero) {
    case 1: return QStringLiteral("[ERRO 1] Erro nas configurações do atualizador.\rVerifique o módulo Atualizador do Servidor.");
    case 2: return QStringLiteral("[ERRO 2] Erro ao tentar realizar download de novas versões.\rFavor entrar em contato com a Central de Suporte");
    case 3: return QStringLiteral("[ERRO 3] Erro ao tentar realizar backup do banco de dados.\rFavor entrar em contato com a Central de Suporte.");
    case 4: return QStringLiteral("[ERRO 4] Erro ao tentar realizar atualização de base de dados.\rFavor entrar em contato com a Central de Suporte.");
    case 5: return QStringLiteral("[ERRO 5] Erro ao tentar atualizar módulos no servidor.\r Favor entrar em contato com a Central de Suporte.");
    case 6: return QStringLiteral("[ERRO 6] Erro ao tentar renomear banco para atualização!\rVerifique se o banco de dados não está em uso por outro processo.");
    case 7: return QStringLiteral("[ERRO 7] Erro ao tentar renomear banco para o nome original.");
    case 8: return QStringLiteral("[ERRO 8] Erro ao tentar conectar no banco de dados das versões.");
    case 9: return QStringLiteral("O download das novas versões foi concluído, porém existem conexões ativas no banco de dados.\rFeche todos os módulos do sistema abertos e reinicie o processo de atualização.");
    default: return {};
    }
}

QString textoAtualizando(int numero) {
    switch (numero) {
    case 1: return QStringLiteral("Realizando download de novas versões");
    case 2: return QStringLiteral("Realizando backup do banco de dados");
    case 3: return QStringLiteral("Realizando atualização de base de dados");
    case 4: return QStringLiteral("Realizando atualização de versão");
    case 6: return QStringLiteral("Existe uma atualização em andamento. Aguarde");
    default: return {};
    }
}

QString duracao(qint64 ms) {
    const qint64 s = (ms + 999) / 1000;
    if (s == 1) return QStringLiteral("1 segundo");
    return s < 120 ? QStringLiteral("%1 segundos").arg(s) : QStringLiteral("%1 minutos").arg((s + 59) / 60);
}

QString valorVersoescab(const QString& campo) {
    QString valor;
    RetornaValorCampo(kTabela, campo, TMenuPrinConexoes::CnVeltrax(), valor);
    return valor;
}

QList<QSqlDatabase> conexoesDoPrograma() {
    QList<QSqlDatabase> r;
    for (const QSqlDatabase& db : {TMenuPrinConexoes::CnVeltrax(), TMenuPrinConexoes::CnVeltraxLocal()}) {
        bool repetida = false;
        for (const QSqlDatabase& outra : r) repetida = repetida || outra.connectionName() == db.connectionName();
        if (db.isValid() && !repetida) r << db;
    }
    return r;
}

}  // namespace

TAtualizadorCliente::Configuracoes TAtualizadorCliente::LeConfiguracoes() {
    Configuracoes c;
    c.porta = configuracao::valorInteiro("PortaAtualizador", 5555, 1, 65535);
    c.msStatus = configuracao::valorInteiro("TempoRespostaAtualizador", 30, 1, 3600) * 1000;
    c.msAtualizacao = configuracao::valorInteiro("TempoMaximoAtualizacao", 10800, 1, 7 * 24 * 3600) * 1000LL;
    return c;
}

TAtualizadorCliente::TAtualizadorCliente(IAvisosAtualizacao& avisos, QObject* parent)
    : QObject(parent), m_avisos(avisos) {
    setObjectName(QStringLiteral("AtualizadorCliente"));
    const Configuracoes c = LeConfiguracoes();
    m_porta = c.porta;
    m_msStatus = c.msStatus;
    m_msAtualizacao = c.msAtualizacao;

    m_client = new QTcpSocket(this);
    m_client->setObjectName(QStringLiteral("Client"));
    connect(m_client, &QTcpSocket::connected, this, &TAtualizadorCliente::ClientConnect);
    connect(m_client, &QTcpSocket::disconnected, this, &TAtualizadorCliente::ClientDisconnect);
    connect(m_client, &QTcpSocket::readyRead, this, &TAtualizadorCliente::ClientRead);
    connect(m_client, &QTcpSocket::errorOccurred, this, &TAtualizadorCliente::ClientError);

    m_quieto = new QTimer(this);
    m_quieto->setSingleShot(true);
    m_quieto->setInterval(kMsSilencio);
    connect(m_quieto, &QTimer::timeout, this, [this] { processaLeitor(m_leitor.esvazia()); });
}

TAtualizadorCliente::~TAtualizadorCliente() {
    Aguardando = false;
    m_client->disconnect(this);
    m_client->abort();
}

bool TAtualizadorCliente::aguarda(const std::function<bool()>& pronto, int ms) {
    if (pronto()) return true;
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    connect(this, &TAtualizadorCliente::estadoMudou, &laco, [&] {
        if (pronto()) laco.quit();
    });
    if (ms > 0) limite.start(ms);
    laco.exec();
    return pronto();
}

bool TAtualizadorCliente::FEnviaComando(const QString& texto) {
    if (m_client->state() != QAbstractSocket::ConnectedState) return false;
    QByteArray dados;
    if (!platform::tentaWin1252(texto + QLatin1Char(':') + getNomeComputador(), &dados)) return false;
    if (m_client->write(dados) != dados.size()) return false;
    m_client->flush();
    return true;
}

bool TAtualizadorCliente::FConectaServidor() {
    const QString campo = QStringLiteral("USAATUALIZADORONLINE");
    if (!ExisteCampo(TMenuPrinConexoes::CnVeltrax(), kTabela, campo)) return false;
    if (valorVersoescab(campo) != QLatin1String("S")) return false;

    Conectado = false;
    ErroSocket = false;
    m_host = valorVersoescab(QStringLiteral("NOMESERVIDOR")).trimmed();
    m_client->abort();
    m_client->connectToHost(m_host, quint16(m_porta));
    aguarda([this] { return Conectado || ErroSocket; }, kMsConexao);

    if (m_client->state() == QAbstractSocket::ConnectedState) PGravaServidorIni(m_host);
    if (!Conectado) {
        m_client->abort();
        throw Erro(QStringLiteral("Não foi possível conectar ao servidor de atualização \"%1\" (porta %2).")
                       .arg(m_host).arg(m_porta));
    }
    return true;
}

int TAtualizadorCliente::FStatusServidor() {
    if (m_client->state() != QAbstractSocket::ConnectedState) return -1;
    StatusServidor = -1;
    if (!FEnviaComando(comandoatualizador::Status))
        throw Erro(QStringLiteral("A consulta de situação não pôde ser enviada ao servidor de atualização."));
    if (!aguarda([this] { return StatusServidor != -1; }, m_msStatus))
        throw Erro(QStringLiteral("O servidor de atualização não respondeu à consulta de situação em %1.")
                       .arg(duracao(m_msStatus)));
    return StatusServidor;
}

void TAtualizadorCliente::PBuscaAtualizacoes() {
    if (Aguardando) return;
    emit mensagemStatus(QStringLiteral("Buscando atualizações."));
    if (m_client->state() != QAbstractSocket::ConnectedState) return;
    if (FStatusServidor() != 0) return;

    if (FUsuarioAtualizaVersao(UsuarioLogadoLogin.get()) && FExistemNovasVersoes()) {
        if (m_avisos.pergunta(QStringLiteral("Existem novas versões disponiveis, atualizar agora?"))) {
            PSolicitaAtualizacao();
        } else {
            PGravaRecusa();
            if (m_acoes.abreAgendamento) m_acoes.abreAgendamento();
        }
    }
    if (!FEnviaComando(comandoatualizador::Buscar))
        m_avisos.informacao(QStringLiteral("Solicitação de pesquisa de novas versões não enviada ao Servidor"));
}

void TAtualizadorCliente::PSolicitaAtualizacao() {
    FEnviaComando(comandoatualizador::ConfigCli);
    PConexoesBanco(false);
    if (!FEnviaComando(comandoatualizador::Atualizar)) {
        PConexoesBanco(true);
        m_avisos.informacao(QStringLiteral("Solicitação de atualização não enviada ao Servidor."));
        return;
    }
    PConexoesBanco(false);
    if (m_acoes.paraTimersPrincipais) m_acoes.paraTimersPrincipais();
    Aguardando = true;
    getLogArquivo()->Info(QStringLiteral("TAtualizadorCliente"),
                          QStringLiteral("Atualização solicitada ao servidor %1.").arg(m_host));

    // Whatever reopens a connection meanwhile, it is closed again every second.
    QTimer fecha;
    fecha.setInterval(1000);
    connect(&fecha, &QTimer::timeout, this, [this] { PConexoesBanco(false); });
    fecha.start();
    const bool terminou = aguarda([this] { return !Aguardando; }, int(qMin<qint64>(m_msAtualizacao, INT_MAX)));
    fecha.stop();
    if (!terminou) {
        Aguardando = false;
        ErroAtualizacao = true;
        m_avisos.alerta(QStringLiteral("O servidor de atualização não informou o fim da atualização em %1.")
                            .arg(duracao(m_msAtualizacao)));
    }

    aguarda([] { return false; }, 1000);  // the server lets go of the database
    PConexoesBanco(true);
    if (ErroAtualizacao) {
        m_avisos.informacao(
            QStringLiteral("O sistema será encerrado. Em caso de dúvida sobre o erro, contate o Suporte Técnico."));
        if (m_acoes.encerraPrograma) m_acoes.encerraPrograma(false);
    } else {
        m_avisos.informacao(QStringLiteral("O sistema será reiniciado para aplicar as alterações."));
        if (m_acoes.encerraPrograma) m_acoes.encerraPrograma(true);
    }
}

bool TAtualizadorCliente::FUsuarioAtualizaVersao(const QString& login) {
    if (login.isEmpty()) return false;
    try {
        return valorVersoescab(QStringLiteral("USUARIOSATUALIZAVERSAO")).split(QLatin1Char(',')).contains(login);
    } catch (const std::exception&) {
        return false;
    }
}

bool TAtualizadorCliente::FExistemNovasVersoes() {
    if (FAgendamentoPendente()) return false;
    TQueryBdeDbExpress q(TMenuPrinConexoes::CnVeltrax());
    q.SQL() << QStringLiteral("SELECT *") << QStringLiteral("  FROM VERSOESITEM")
            << QStringLiteral(" WHERE NOT(VERSOESITEM.CODSISTEMA IN ('0000','0131')) ");
    q.Open();
    return !q.IsEmpty();
}

bool TAtualizadorCliente::FAgendamentoPendente() {
    TQueryBdeDbExpress q(TMenuPrinConexoes::CnVeltrax());
    q.SQL() << QStringLiteral("SELECT DT_AGENDAMENTO, HR_AGENDAMENTO FROM VERSOESCAB ");
    q.Open();
    const QDate data = q.Eof() ? QDate() : q.FieldByName(QStringLiteral("DT_AGENDAMENTO")).toDate();
    const QString hora = q.Eof() ? QString() : q.FieldByName(QStringLiteral("HR_AGENDAMENTO")).toString();
    return AgendamentoPendenteEm(data, hora, QDateTime::currentDateTime());
}

bool TAtualizadorCliente::AgendamentoPendenteEm(const QDate& data, const QString& hora, const QDateTime& agora) {
    const QDate agendada = data.isValid() ? data : DataZero().date();
    const QDate hoje = agora.date();
    if (hoje > agendada) return false;
    if (agendada > hoje) return true;
    if (hora.trimmed().isEmpty()) return false;
    bool okHora = false, okMinuto = false;
    const int h = hora.mid(0, 2).trimmed().toInt(&okHora);
    const int m = hora.mid(3, 2).trimmed().toInt(&okMinuto);
    if (!okHora || !okMinuto) return false;
    const int hAgora = agora.time().hour(), mAgora = agora.time().minute();
    return h > hAgora || (h == hAgora && m >= mAgora);
}

void TAtualizadorCliente::PConexoesBanco(bool reabrir) {
    if (!reabrir) {
        try {
            // A connection whose queries still hold a transaction is not let
            // go by closing it (the engine refuses the detachment and the
            // server would find the database in use): the main window's kept
            // queries of Acessos and CadUsua go first. The program ends or
            // starts again after an update, so they are not opened again.
            LiberaAcessos();
            for (QSqlDatabase db : conexoesDoPrograma()) {
                if (!db.isOpen()) continue;
                LimpaCacheCatalogo(db);
                TConexao::marcaTransacao(db, false);
                firebird::preparaChamadaMotor();
                db.close();
            }
            TConexao::getInstancia().fechaConexao();
        } catch (const std::exception& e) {
            m_avisos.alerta(QStringLiteral("Erro ao tentar desconectar do banco de dados para dar prosseguimento a "
                                           "atualização.\rMotivo: ") +
                            mensagemDe(e));
        }
        return;
    }
    try {
        for (QSqlDatabase db : conexoesDoPrograma()) {
            if (db.databaseName().isEmpty() || db.isOpen()) continue;
            firebird::preparaChamadaMotor();
            if (!db.open()) throw Erro(TraduzErroBanco(db.lastError().text()));
        }
    } catch (const std::exception& e) {
        m_avisos.alerta(QStringLiteral("Erro ao tentar reconectar no banco de dados.\rMotivo: ") + mensagemDe(e));
    }
}

void TAtualizadorCliente::PGravaRecusa() {
    TConexao& conexao = TConexao::getInstancia();
    try {
        conexao.iniciaTransacao(1);
        TQueryBdeDbExpress q(conexao.getConexao());
        q.SQL() << QStringLiteral("UPDATE VERSOESCAB")
                << QStringLiteral("   SET VERSOESCAB.DATARECUSAATUALIZACAO   = :DATA,")
                << QStringLiteral("       VERSOESCAB.VERSAORECUSAATUALIZACAO = :VERSAO")
                << QStringLiteral(" WHERE COALESCE(VERSOESCAB.DATARECUSAATUALIZACAO,'') = '' ");
        const QString versao = TextoVersao.get();
        q.ParamByName(QStringLiteral("DATA")) = QDate::currentDate();
        q.ParamByName(QStringLiteral("VERSAO")) = versao.isEmpty() ? QString::fromLatin1(VersaoPrograma) : versao;
        q.ExecSQL();
        conexao.confirmaTransacao(1);
    } catch (const std::exception& e) {
        try {
            conexao.cancelaTransacao(1);
        } catch (const std::exception&) {
        }
        throw Erro(QStringLiteral("Não foi possível registrar a recusa da atualização.\rMotivo: ") + mensagemDe(e));
    }
}

void TAtualizadorCliente::PGravaServidorIni(const QString& host) {
    platform::IniFile ini(platform::arquivoGravacao(QStringLiteral("Veltrax.ini")));
    ini.writeString(QStringLiteral("ATUALIZADOR"), QStringLiteral("Servidor"), host);
    ini.updateFile();
}

void TAtualizadorCliente::ClientConnect() {
    m_client->setSocketOption(QAbstractSocket::LowDelayOption, 1);  // each message leaves at once
    Conectado = true;
    emit estadoMudou();
}

void TAtualizadorCliente::ClientError() {
    ErroSocket = true;
    if (Aguardando) QTimer::singleShot(kMsNovaTentativa, this, &TAtualizadorCliente::reconecta);
    emit estadoMudou();
}

void TAtualizadorCliente::ClientDisconnect() {
    m_quieto->stop();
    processaLeitor(m_leitor.esvazia());
    // Through an update the client stays connected: the same host again.
    if (Aguardando) QTimer::singleShot(0, this, &TAtualizadorCliente::reconecta);
    emit estadoMudou();
}

void TAtualizadorCliente::reconecta() {
    if (!Aguardando || m_client->state() != QAbstractSocket::UnconnectedState) return;
    m_client->connectToHost(m_host, quint16(m_porta));
}

void TAtualizadorCliente::ClientRead() {
    const QString texto = platform::deWin1252(m_client->readAll());
    const QStringList prontas = m_leitor.adiciona(texto);
    if (m_leitor.temPendente()) m_quieto->start();
    else m_quieto->stop();
    processaLeitor(prontas);
}

void TAtualizadorCliente::processaLeitor(const QStringList& mensagens) {
    m_fila << mensagens;
    if (m_lendo) return;  // a message box of an earlier message is open: it goes on from there
    m_lendo = true;
    while (!m_fila.isEmpty()) aplica(m_fila.takeFirst());
    m_lendo = false;
}

void TAtualizadorCliente::aplica(const QString& mensagem) {
    const TMensagemAtualizador m = InterpretaMensagemAtualizador(mensagem);
    if (!m.valida) {
        getLogArquivo()->Alerta(QStringLiteral("TAtualizadorCliente"),
                                QStringLiteral("Mensagem do servidor de atualização ignorada: ") + mensagem.left(80));
        return;
    }
    if (m.tag == QLatin1String("[ATUALIZANDO]")) {
        const QString texto = textoAtualizando(m.numero);
        if (!texto.isEmpty()) emit mensagemStatus(texto);
        if (m.numero == 5 || m.numero == 7) Aguardando = false;
        emit indicador(m.numero >= 2 && m.numero <= 4);
    } else if (m.tag == QLatin1String("[PROGRESSO]")) {
        emit progresso(m.numero);
    } else if (m.tag == QLatin1String("[STATUS]")) {
        StatusServidor = m.numero;
    } else if (m.tag == QLatin1String("[ERRO]")) {
        const QString texto = textoErro(m.numero);
        if (!texto.isEmpty()) m_avisos.alerta(texto);
        Aguardando = false;
        ErroAtualizacao = true;
    } else {
        return;  // "[OK]" and unknown tags
    }
    emit estadoMudou();
}
