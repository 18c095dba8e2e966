/*
 * Loads, checks and stores a mail account, builds one message from the public fields and sends it
 * by SMTP or through the user's mail client. Envia picks the route from OpcaoEnvio. The SMTP route
 * reads the port from the database, turns the fields into an account and a message, and hands the
 * exchange to the IAvisosEmail when there is one; the other route first turns the HTML into plain
 * text. Callers fill the fields, or load them with CarregaConfiguracao, before sending. A send can
 * change them: a blank Mensagem is replaced and Anexos can grow.
 */
#include "mail/enviaremail.h"

#include "base/erro.h"
#include "data/funcoesbd.h"
#include "data/funcoesgerais.h"
#include "data/querybdedbexpress.h"
#include "mail/configmail.h"
#include "mail/mail.h"
#include "platform/win1252.h"

#include <QRegularExpression>

namespace {

// The prefixes that end in "Motivo: " get the reason appended directly, so the trailing space
// matters. MensagemMAPI stands alone because EnviaMAPI gives no reason.
const QString MensagemConexao =
    QStringLiteral("Não foi possível conectar ao servidor de e-mail.\rReveja suas configurações.\r\nMotivo: ");
// The sender's address is named only when the server refused it.
const QString MensagemEnvioRemetente =
    QStringLiteral("Não foi possível enviar o e-mail ao destinatário.\rVerifique o e-mail do remetente.\r\nMotivo: ");
const QString MensagemEnvio = QStringLiteral("Não foi possível enviar o e-mail ao destinatário.\r\nMotivo: ");
const QString MensagemMAPI = QStringLiteral("Email não foi enviado!");

// A default-constructed QSqlDatabase is not valid, so an object built without a connection gets
// false here and skips its queries.
bool usavel(const QSqlDatabase& conexao) { return conexao.isValid() && conexao.isOpen(); }

void alerta(IAvisosEmail* avisos, const QString& mensagem, TCampoEmail campo) {
    if (avisos) avisos->Alerta(mensagem, campo);
}

// The characters an address may not hold (Windows-1252; "º" stands twice in
// the suite's list).
const QString& CaracteresInvalidos() {
    // Decoded on the first call and shared by later ones, so the reference returned stays good for
    // the whole run.
    static const QString lista = platform::deWin1252(QByteArray(
        "!#$%\xa8&*()+=\xa7\xac\xa2\xb9\xb2\xb3\xa3\xb4`\xe7\xc7,;:<>~^?/\\|[]{}\xba\xaa\xba"));
    return lista;
}

// Applies the numbered rules in order and stops at the first that decides. An empty text passes
// rule 1, so callers that need an address must test for blank first. Positions refer to the first
// "@", the first "." and the first "-" in the text.
bool enderecoValido(const QString& original) {
    // Lower case lets rule 7 find "com" however it was typed. Characters after the 255th are not
    // looked at.
    const QString t = original.toLower().left(255);
    if (t.isEmpty()) return true;                                                    // 1
    const qsizetype arroba = t.indexOf(QLatin1Char('@'));
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    if (arroba < 0 || ponto < 0) return false;                                       // 2
    if (arroba == 0 || arroba == t.size() - 1 || t.startsWith(QLatin1Char(',')) || ponto == t.size() - 1)
        return false;                                                                // 3
    if (qAbs(arroba - ponto) == 1) return false;                                     // 4
    for (QChar c : CaracteresInvalidos())
        if (t.contains(c)) return false;                                             // 5
    if (t.contains(QStringLiteral("..")) || t.count(QLatin1Char('@')) > 1 || t.endsWith(QLatin1Char('.')) ||
        t.startsWith(QLatin1Char('.')) || t.startsWith(QLatin1Char('_')) || t.startsWith(QLatin1Char('-')))
        return false;                                                                // 6
    const qsizetype com = t.indexOf(QStringLiteral("com"));
    if (com >= 0 && (com == arroba + 1 || com + 3 == arroba) && !t.contains(QStringLiteral(".com")))
        return false;                                                                // 7
    const qsizetype hifen = t.indexOf(QLatin1Char('-'));
    if (hifen >= 0 && (hifen == arroba + 1 || hifen + 1 == arroba)) return false;   // 8
    return true;                                                                     // 9
}

}  // namespace

// The flag stays false, so this exchange cannot be cancelled, and the caller's thread is blocked
// until it ends. An override that returns earlier would leave envio with a dead reference to its
// flag.
TResultadoSMTP IAvisosEmail::Executa(const QString&, const TEnvio& envio) {
    const std::atomic<bool> nunca{false};
    return envio(nunca);
}

TEnviarEmail::TEnviarEmail(const QSqlDatabase& conexao) : m_conexao(conexao) {
    if (!usavel(m_conexao)) return;
    try {
        // The "::" is needed because the members of the same names hide the free functions. If one
        // query raises, the flags read before it keep their values and the others stay false.
        UtilizaNFe = ::UtilizaNFe(m_conexao);
        UtilizaNFSe = ::UtilizaNFSe(m_conexao);
        UtilizaNFCe = ::UtilizaNFCe(m_conexao);
    } catch (const std::exception&) {
        // a database without these tables issues none of the documents
    }
}

void TEnviarEmail::setCredenciais(const QString& usuario, const QString& senha) {
    if (usuario.size() > 2) Usuario = TConfigMail::Decodifica(usuario);
    if (senha.size() > 2) Senha = TConfigMail::Decodifica(senha);
}

bool TEnviarEmail::CarregaConfiguracao() {
    if (!TConfigMail::Existe()) return false;
    const TConfigMail c = TConfigMail::Le();
    NomeEmpresa = c.NomeEmpresa;
    De = c.De;
    SMTP = c.Servidor_smtp;
    Autenticado = c.Autenticado == QLatin1String("S");
    CriptoSSL = c.SSL == QLatin1String("S");
    AutenticaServidorhh = c.AUTENTICASERVIDORHH == QLatin1String("S");
    OpcaoEnvio = c.OpcaoEnvio;
    // SalvaConfiguracao writes the same value to Criptografia and Autenticado, so a file saved
    // without authentication comes through here on each load: its blank credentials are copied and
    // the file is written again.
    if (c.Criptografia != QLatin1String("S")) {
        Usuario = c.Usuario;
        Senha = c.Senha;
        // The fields above must be set by now, because the save builds the whole file from the
        // fields and not from c.
        SalvaConfiguracao();
    } else {
        setCredenciais(c.Usuario, c.Senha);
    }
    return true;
}

void TEnviarEmail::SalvaConfiguracao() const {
    TConfigMail c;
    c.OpcaoEnvio = OpcaoEnvio;
    c.NomeEmpresa = NomeEmpresa.trimmed();
    c.De = De.trimmed();
    c.Servidor_smtp = SMTP.trimmed();
    c.Autenticado = Autenticado ? QStringLiteral("S") : QStringLiteral("N");
    // Tells the next load whether to decode. It must agree with the two lines below, which encode
    // the credentials under the same condition; a mismatch would decode clear text or show encoded
    // text as the login.
    c.Criptografia = c.Autenticado;
    c.Usuario = Autenticado ? TConfigMail::Codifica(Usuario.trimmed()) : QString();
    c.Senha = Autenticado ? TConfigMail::Codifica(Senha.trimmed()) : QString();
    c.SSL = CriptoSSL ? QStringLiteral("S") : QStringLiteral("N");
    c.AUTENTICASERVIDORHH = AutenticaServidorhh ? QStringLiteral("S") : QStringLiteral("N");
    c.Grava();
}

std::optional<TFalhaCampo> TEnviarEmail::ValidaConfiguracao() const {
    if (NomeEmpresa.trimmed().isEmpty())
        return TFalhaCampo{QStringLiteral("Nome do remetente não pode ficar em branco. "), TCampoEmail::NomeEmpresa};
    // The blank test has to come before ValidaEmail, which accepts an empty text.
    if (De.trimmed().isEmpty()) return TFalhaCampo{QStringLiteral("E-mail não pode ficar em branco. "), TCampoEmail::De};
    if (!ValidaEmail(De.trimmed())) return TFalhaCampo{QStringLiteral("E-mail de envio inválido."), TCampoEmail::De};
    // The mail client uses its own server and login, so name and address are enough for it.
    if (OpcaoEnvio != 0) return std::nullopt;
    if (SMTP.trimmed().isEmpty())
        return TFalhaCampo{QStringLiteral("Servidor SMTP não pode ficar em branco. "), TCampoEmail::SMTP};
    // A host of three characters or fewer is refused: "abc" fails and "abcd" passes.
    if (SMTP.trimmed().size() <= 3)
        return TFalhaCampo{QStringLiteral("Servidor SMTP Inválido. É necessário um para enviar e-mails."), TCampoEmail::SMTP};
    if (Autenticado) {
        if (Usuario.trimmed().isEmpty())
            return TFalhaCampo{QStringLiteral("Usuário não pode ficar em branco."), TCampoEmail::Usuario};
        if (Senha.trimmed().isEmpty())
            return TFalhaCampo{QStringLiteral("Senha não pode ficar em branco."), TCampoEmail::Senha};
    }
    return std::nullopt;
}

// Checks the named field whatever OpcaoEnvio and Autenticado say, whereas ValidaConfiguracao skips
// the server and login checks when they do not apply. An empty result means the field passed.
std::optional<TFalhaCampo> TEnviarEmail::VerificaCampo(TCampoEmail campo) const {
    switch (campo) {
    case TCampoEmail::NomeEmpresa:
        if (NomeEmpresa.trimmed().isEmpty())
            return TFalhaCampo{QStringLiteral("Nome do remetente não pode ficar em branco. "), campo};
        break;
    case TCampoEmail::De:
        if (De.trimmed().isEmpty()) return TFalhaCampo{QStringLiteral("E-mail não pode ficar em branco."), campo};
        if (!ValidaEmail(De.trimmed())) return TFalhaCampo{QStringLiteral("E-mail de envio inválido."), campo};
        break;
    case TCampoEmail::SMTP:
        if (SMTP.trimmed().isEmpty())
            return TFalhaCampo{QStringLiteral("Servidor SMTP não pode ficar em branco. "), campo};
        if (SMTP.trimmed().size() <= 3)
            return TFalhaCampo{QStringLiteral("Servidor SMTP inválido. É necessário um para enviar e-mails. "), campo};
        break;
    case TCampoEmail::Usuario:
        if (Usuario.trimmed().isEmpty()) return TFalhaCampo{QStringLiteral("Usuário não pode ficar em branco. "), campo};
        break;
    case TCampoEmail::Senha:
        if (Senha.trimmed().isEmpty()) return TFalhaCampo{QStringLiteral("Senha não pode ficar em branco. "), campo};
        break;
    case TCampoEmail::Para:
        if (Para.trimmed().isEmpty()) return TFalhaCampo{QStringLiteral("E-mail não pode ficar em branco."), campo};
        // Para may hold several addresses, so it is checked in list mode, where one bad entry
        // refuses the whole field.
        if (!ValidaEmail(Para.trimmed(), true)) return TFalhaCampo{QStringLiteral("E-mail de destino inválido."), campo};
        break;
    // Nenhum and Assunto have no check here; EnviaSMTP tests the subject itself.
    default:
        break;
    }
    return std::nullopt;
}

bool TEnviarEmail::CredenciaisPreenchidas() const {
    // One filled field of the three is enough to pass this line; ValidaConfiguracao is the
    // stricter check, which wants each of them for SMTP.
    if (NomeEmpresa.trimmed().isEmpty() && De.trimmed().isEmpty() && SMTP.trimmed().isEmpty()) return false;
    if (Autenticado && (Usuario.trimmed().isEmpty() || Senha.trimmed().isEmpty())) return false;
    return true;
}

// ---- Sending ----------------------------------------------------------------------------

bool TEnviarEmail::Envia(bool levantaErro, IAvisosEmail* avisos) {
    return OpcaoEnvio == 0 ? EnviaSMTP(levantaErro, avisos) : EnviaMAPI(levantaErro, avisos);
}

// A query that fails raises to the caller, and EnviaSMTP reports it as a connection failure. The
// value is copied out before the query closes.
int TEnviarEmail::PortaSMTP() const {
    TQueryBdeDbExpress q(m_conexao);
    q.SQL() << QStringLiteral(" Select PortaComunicacao from ParaCad ");
    q.Open();
    const int porta = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("PortaComunicacao")).toInt();
    q.Close();
    return porta;
}

// Leaves the port unset, because reading it needs the database; EnviaSMTP fills it in afterwards.
// Without Autenticado the login and password are not passed on, even if the fields hold text.
TContaSMTP TEnviarEmail::Conta() const {
    TContaSMTP c;
    c.host = SMTP.trimmed();
    if (Autenticado) {
        c.usuario = Usuario.trimmed();
        c.senha = Senha.trimmed();
    }
    c.tls = smtp::ModoTLS(CriptoSSL, AutenticaServidorhh);
    c.tempoConexaoMs = TempoConexaoMs;
    c.tempoLeituraMs = TempoLeituraMs;
    return c;
}

QStringList TEnviarEmail::ListaPara(const QString& para) {
    QStringList r;
    for (const QString& p : para.split(QLatin1Char(',')))
        if (!p.trimmed().isEmpty()) r << p.trimmed();
    return r;
}

TMensagemEmail TEnviarEmail::PreparaMensagem() {
    // Changes the field itself, which is why the method is not const: after a send a blank message
    // holds two spaces.
    if (Mensagem.trimmed().isEmpty()) Mensagem = QStringLiteral("  ");
    TMensagemEmail m;
    m.TipoConteudo = QStringLiteral("text/html");
    m.Charset = QStringLiteral("ISO-8859-1");
    m.Remetente = {De.trimmed(), NomeEmpresa.trimmed()};
    for (const QString& p : ListaPara(Para)) m.Destinatarios.append({p, QString()});
    m.Assunto = Assunto;
    m.Corpo = Mensagem;
    return m;
}

bool TEnviarEmail::UsaDocumentoEletronico(bool comSAT) const {
    // The flags read by the constructor answer first, so the SAT query runs only when the three
    // are off and the caller asks for it. A failing query counts as not in use.
    if (UtilizaNFe || UtilizaNFSe || UtilizaNFCe) return true;
    if (!comSAT || !usavel(m_conexao)) return false;
    try {
        return UtilizaSAT(m_conexao);
    } catch (const std::exception&) {
        return false;
    }
}

bool TEnviarEmail::EnviaSMTP(bool levantaErro, IAvisosEmail* avisos) {
    // Shared ending of connection failures. It restores the settings page and hides the progress
    // label before it throws, so the window is usable in both modes, and it returns false so that
    // callers can return its result directly.
    const auto falhaConexao = [&](const QString& motivo) {
        if (avisos) {
            avisos->MostraConfiguracao();
            avisos->Aguarde(QString());
        }
        if (levantaErro) throw Erro(MensagemConexao + motivo);
        alerta(avisos, MensagemConexao + motivo, TCampoEmail::Nenhum);
        return false;
    };

    int porta = 0;
    // The port is read before the field checks, so a database failure is reported ahead of a blank
    // recipient or subject.
    try {
        porta = PortaSMTP();
    } catch (const std::exception& e) {
        return falhaConexao(mensagemDe(e));
    }
    if (Para.trimmed().isEmpty()) {
        alerta(avisos, QStringLiteral("E-mail de destino não pode ficar em branco."), TCampoEmail::Para);
        return false;
    }
    if (Assunto.trimmed().isEmpty()) {
        alerta(avisos, QStringLiteral("Assunto não pode ficar em branco."), TCampoEmail::Assunto);
        return false;
    }
    // Comes after the checks, so a refused field does not leave the label on the screen.
    if (avisos) avisos->Aguarde(QStringLiteral("Aguarde... enviando e-mail"));

    TMensagemEmail m = PreparaMensagem();
    bool destinatarioEspecial = false;
    // One message goes to the whole list, so a single recipient of a special domain changes the
    // text parts for everybody.
    for (const QString& p : ListaPara(Para))
        if (TFuncoesGerais::EmailDeDominioEspecial(p)) destinatarioEspecial = true;
    // Copies the body now, because the branches below clear m.Corpo once the text has moved into
    // the parts. With neither branch taken, m.Corpo carries the message.
    const TMensagemEmail::ParteTexto html{QStringLiteral("text/html"), QStringLiteral("ISO-8859-1"), m.Corpo};
    const TMensagemEmail::ParteTexto textoVazio{QStringLiteral("text/plain"), QStringLiteral("ISO-8859-1"), QString()};
    const QString octeto = QStringLiteral("application/octet-stream");
    // The list takes precedence: the single Anexo is attached only when the list is empty or no
    // electronic document is in use.
    if (!Anexos.isEmpty() && UsaDocumentoEletronico(true)) {
        m.Partes << html << (destinatarioEspecial ? html : textoVazio);
        for (const QString& a : Anexos) m.Anexos.append({a.trimmed(), octeto});
        m.Corpo.clear();
    } else if (!Anexo.trimmed().isEmpty()) {
        m.Partes << html;
        // For a special domain the HTML is repeated only when it is blank, as with the two spaces
        // of PreparaMensagem; otherwise the second part is the empty plain text.
        if (destinatarioEspecial) m.Partes << (html.texto.trimmed().isEmpty() ? html : textoVazio);
        else m.Partes << textoVazio;
        m.Anexos.append({Anexo.trimmed(), octeto});
        m.Corpo.clear();
    }

    TContaSMTP conta = Conta();
    conta.porta = porta;
    // Holds references to conta and m, which live in this call. An Executa that uses another
    // thread must therefore wait for the exchange to end before it returns.
    const IAvisosEmail::TEnvio envio = [&conta, &m](const std::atomic<bool>& cancelar) {
        return TClienteSMTP::Envia(conta, m, &cancelar);
    };
    const TResultadoSMTP r = avisos ? avisos->Executa(conta.host, envio) : envio(std::atomic<bool>{false});
    // A failure to connect leads back to the settings page. A failed or cancelled send does not,
    // and a cancellation shows its own message without a prefix.
    if (r.etapa == TResultadoSMTP::Conexao) return falhaConexao(r.mensagem);
    if (r.etapa == TResultadoSMTP::Envio || r.etapa == TResultadoSMTP::Cancelado) {
        if (avisos) avisos->Aguarde(QString());
        const QString texto = r.etapa == TResultadoSMTP::Cancelado ? r.mensagem
                              : (r.remetenteRecusado ? MensagemEnvioRemetente : MensagemEnvio) + r.mensagem;
        if (levantaErro) throw Erro(texto);
        alerta(avisos, texto, TCampoEmail::Nenhum);
        return false;
    }
    if (avisos) avisos->Enviado(QStringLiteral("E-mail(s) enviado(s) com sucesso!"));
    return true;
}

bool TEnviarEmail::EnviaMAPI(bool levantaErro, IAvisosEmail* avisos) {
    try {
        TMail mail;
        mail.NomeRemetente = NomeEmpresa.trimmed();
        mail.EmailRemetente = De.trimmed();
        mail.NomeDestinatario.clear();
        mail.Destinatarios = ListaPara(Para).join(QLatin1Char('\n'));
        mail.Assunto = Assunto;
        mail.Mensagem = TextoMensagem(Mensagem);
        // Adds the single file to the member list, so it is still there at the next send. When a
        // document flag is on and the list has files, the list goes as it is.
        if (!UsaDocumentoEletronico(false) || Anexos.isEmpty())
            if (!Anexo.trimmed().isEmpty()) Anexos << Anexo.trimmed();
        mail.Anexos = Anexos;
        mail.Envia();
        // Thrown inside the try on purpose: a message not sent and an exception from the client
        // end in the same handler, with the same text.
        if (!mail.Enviado()) throw Erro(MensagemMAPI);
    } catch (const std::exception&) {
        if (levantaErro) throw Erro(MensagemMAPI);
        alerta(avisos, MensagemMAPI, TCampoEmail::Nenhum);
        return false;
    }
    return true;
}

// ---- Texts --------------------------------------------------------------------------------

bool TEnviarEmail::ValidaEmail(const QString& texto, bool lista) {
    if (!lista) return enderecoValido(texto);
    if (texto.trimmed().isEmpty()) return true;
    for (const QString& e : texto.split(QLatin1Char(','))) {
        if (e.trimmed().isEmpty() || !enderecoValido(e.trimmed())) return false;
    }
    return true;
}

// Works line by line, gathering cells until "</tr>" closes the row. The lines "<tr>",
// "<td>A</td>", "<td>B</td>", "</tr>" give "A | B | " and an empty line after it. Other tags on a
// cell's line stay in the text, and TextoMensagem removes the structural ones later.
QString TEnviarEmail::TabelaParaTexto(const QString& memo) {
    // The pair is replaced first; the other way round, each CR LF would become two line breaks.
    const QString normal = QString(memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList saida;
    QString linhaTabela;
    const auto substituiPrimeira = [](QString l, const QString& de, const QString& para) {
        const qsizetype i = l.indexOf(de);
        if (i >= 0) l.replace(i, de.size(), para);
        return l;
    };
    for (const QString& linha : normal.split(QLatin1Char('\n'))) {
        if (linha.contains(QStringLiteral("<th>")))
            linhaTabela += substituiPrimeira(substituiPrimeira(linha, QStringLiteral("<th>"), QString()),
                                             QStringLiteral("</th>"), QStringLiteral(" | "));
        // A cell may close on the next line: "<td>Nota" and then "12</td>" give "Nota 12 | ", the
        // space coming from the second branch.
        if (linha.contains(QStringLiteral("<td>")))
            linhaTabela += substituiPrimeira(substituiPrimeira(linha, QStringLiteral("<td>"), QString()),
                                             QStringLiteral("</td>"), QStringLiteral(" | "));
        else if (linha.contains(QStringLiteral("</td>")))
            linhaTabela += QLatin1Char(' ') + substituiPrimeira(linha, QStringLiteral("</td>"), QStringLiteral(" | "));
        if (linha.contains(QStringLiteral("</tr>"))) {
            saida << linhaTabela << QString();
            linhaTabela.clear();
        }
    }
    return saida.join(QStringLiteral("\r\n"));
}

QString TEnviarEmail::TextoMensagem(const QString& memo) {
    // Both tests are case-sensitive: only "<HTML>" in capitals selects the full conversion below.
    // A text with neither mark is returned unchanged.
    if (!memo.contains(QStringLiteral("<HTML>"))) {
        if (!memo.contains(QStringLiteral("<br>"))) return memo;
        QString t = memo;
        // The two replacements work together: "a<br>&nbsp;b" becomes "a", CR, LF, "b".
        t.replace(QStringLiteral("<br>"), QStringLiteral("\r"), Qt::CaseInsensitive);
        t.replace(QStringLiteral("&nbsp;"), QStringLiteral("\n"), Qt::CaseInsensitive);
        return t;
    }
    // Without its style block.
    QString base = memo;
    const qsizetype estilo = memo.indexOf(QStringLiteral("<style>"));
    const qsizetype fimEstilo = memo.indexOf(QStringLiteral("</style>"));
    // The 8 is the length of "</style>". Without a complete style block base stays equal to memo.
    if (estilo >= 0 && fimEstilo > estilo) base = memo.left(estilo) + memo.mid(fimEstilo + 8);
    // What stands before the table, the table as text, what follows it.
    const qsizetype tabela = base.indexOf(QStringLiteral("<table>"));
    QString t = tabela >= 0 ? base.left(tabela) : base;
    t += TabelaParaTexto(memo);
    // The position is found in memo and so must cut memo, not base, where removing the style block
    // has shifted the text. The 8 is the length of "</table>".
    const qsizetype fimTabela = memo.indexOf(QStringLiteral("</table>"));
    if (fimTabela >= 0) t += memo.mid(fimTabela + 8);
    // Whole tags only: a word that holds "tr" or "body" stays as it is.
    static const QRegularExpression marcas(
        QStringLiteral("<\\s*/?\\s*(html|head|title|body|table|tr)\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    // Runs after the table was converted, since TabelaParaTexto needs "</tr>" to end its rows. The
    // word boundary keeps a longer tag such as "<header>" out of the match.
    t.remove(marcas);
    t.replace(QStringLiteral("<P>"), QStringLiteral("\r"), Qt::CaseInsensitive);
    t.replace(QStringLiteral("</P>"), QString(), Qt::CaseInsensitive);
    t.remove(QStringLiteral("<>"));
    t.remove(QStringLiteral("</>"));
    return t;
}
