#include "base/parametrosmenu.h"

#include "base/criptografia.h"
#include "base/erro.h"

#include <QDir>
#include <QFileInfo>

#include <iterator>

TColParametros TParametrosMenu::getParametros(const QString& texto) {
    TColParametros r;
    if (!texto.startsWith(QLatin1String(Prefixo), Qt::CaseSensitive) || texto.size() <= 16) return r;
    // Each piece fills its own field, in order: an empty piece (a user
    // without a password) keeps its place, so the pieces after it stay in
    // their fields. Pieces past the fourth are dropped.
    QString* campos[] = {&r.Usuario, &r.Senha, &r.Filial, &r.Data};
    qsizetype proximo = 0;
    QString peca;
    for (qsizetype i = 16; i < texto.size(); ++i) {
        if (texto[i] != QLatin1Char(';')) {
            peca += texto[i];
            continue;
        }
        const QString valor = Decifra(peca);
        peca.clear();
        if (proximo < qsizetype(std::size(campos))) *campos[proximo++] = valor;
    }
    return r;
}

QString TParametrosMenu::montaParametro(const TColParametros& p) {
    QString r = QLatin1String(Prefixo) + QLatin1Char(' ');
    for (const QString& v : {p.Usuario, p.Senha, p.Filial, p.Data}) r += Cifra(v, 0) + QLatin1Char(';');
    return r;
}

bool TParametrosMenu::temParametroMenu(const QStringList& argumentos) {
    return argumentos.size() > 1 && argumentos[1].startsWith(QLatin1String(Prefixo), Qt::CaseSensitive);
}

bool TParametrosMenu::abertoPeloMenu(const QStringList& argumentos) {
    return temParametroMenu(argumentos) && ProcessoEmExecucao(QString::fromLatin1(ExecutavelMenu));
}

void TParametrosMenu::ativaMenu(bool usuarioTrocado, const QStringList& argumentos) {
    if (usuarioTrocado && abertoPeloMenu(argumentos))
        throw Erro(QStringLiteral("O Menu Veltrax não pode ser aberto pois o usuário foi trocado."));
    if (!temParametroMenu(argumentos)) throw Erro(QStringLiteral("Este módulo não foi aberto pelo Menu Veltrax."));
    if (!ProcessoEmExecucao(QString::fromLatin1(ExecutavelMenu)))
        throw Erro(QStringLiteral("O Menu Veltrax não está sendo executado."));
    // Raising another program's window has no portable form here.
    throw Erro(QStringLiteral("Ocorreu o seguinte erro ao abrir o Menu Veltrax: ") +
               QStringLiteral("não é possível trazer a janela do Menu Veltrax para a frente neste sistema."));
}

bool ProcessoEmExecucao(const QString& nomeExecutavel) {
    const QString nome = QFileInfo(nomeExecutavel).fileName();
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        bool numero = false;
        pid.toLongLong(&numero);
        if (!numero) continue;
        const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (exe.isEmpty()) continue;
        if (exe.compare(nomeExecutavel, Qt::CaseInsensitive) == 0 ||
            QFileInfo(exe).fileName().compare(nome, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
