#include "platform/inifile.h"

#include "platform/win1252.h"

#include <QFile>
#include <QSaveFile>

#include "platform/erroplataforma.h"


namespace platform {

IniFile::IniFile(const QString& caminho) : m_caminho(caminho) { carrega(); }

void IniFile::carrega() {
    QFile f(m_caminho);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QString texto = deWin1252(f.readAll());
    Secao* atual = nullptr;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        const QString t = linha.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype fim = t.indexOf(QLatin1Char(']'));
            const QString nome = t.mid(1, fim < 0 ? -1 : fim - 1).trimmed();
            atual = acha(nome);
            if (!atual) {
                m_secoes.push_back({nome, {}});
                atual = &m_secoes.back();
            }
            continue;
        }
        if (!atual) continue;
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        const QString chave = linha.left(igual).trimmed();
        const QString valor = linha.mid(igual + 1).trimmed();
        bool achou = false;
        for (const Entrada& e : atual->entradas)
            if (e.chave.compare(chave, Qt::CaseInsensitive) == 0) { achou = true; break; }
        if (!achou) atual->entradas.push_back({chave, valor});  // first occurrence wins
    }
}

const IniFile::Secao* IniFile::acha(const QString& secao) const {
    for (const Secao& s : m_secoes)
        if (s.nome.compare(secao, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

IniFile::Secao* IniFile::acha(const QString& secao) {
    return const_cast<Secao*>(static_cast<const IniFile*>(this)->acha(secao));
}

QString IniFile::readString(const QString& secao, const QString& chave, const QString& padrao) const {
    if (const Secao* s = acha(secao))
        for (const Entrada& e : s->entradas)
            if (e.chave.compare(chave, Qt::CaseInsensitive) == 0) return e.valor;
    return padrao;
}

int IniFile::readInteger(const QString& secao, const QString& chave, int padrao) const {
    bool ok = false;
    const int v = readString(secao, chave).trimmed().toInt(&ok);
    return ok ? v : padrao;
}

bool IniFile::readBool(const QString& secao, const QString& chave, bool padrao) const {
    return readInteger(secao, chave, padrao ? 1 : 0) != 0;
}

bool IniFile::sectionExists(const QString& secao) const { return acha(secao) != nullptr; }

bool IniFile::valueExists(const QString& secao, const QString& chave) const {
    if (const Secao* s = acha(secao))
        for (const Entrada& e : s->entradas)
            if (e.chave.compare(chave, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QStringList IniFile::readSections() const {
    QStringList r;
    for (const Secao& s : m_secoes) r << s.nome;
    return r;
}

QStringList IniFile::readSection(const QString& secao) const {
    QStringList r;
    if (const Secao* s = acha(secao))
        for (const Entrada& e : s->entradas) r << e.chave;
    return r;
}

void IniFile::writeString(const QString& secao, const QString& chave, const QString& valor) {
    Secao* s = acha(secao);
    if (!s) {
        m_secoes.push_back({secao, {}});
        s = &m_secoes.back();
    }
    for (Entrada& e : s->entradas)
        if (e.chave.compare(chave, Qt::CaseInsensitive) == 0) { e.valor = valor; return; }
    s->entradas.push_back({chave, valor});
}

void IniFile::writeInteger(const QString& secao, const QString& chave, int valor) {
    writeString(secao, chave, QString::number(valor));
}

void IniFile::writeBool(const QString& secao, const QString& chave, bool valor) {
    writeString(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::deleteKey(const QString& secao, const QString& chave) {
    if (Secao* s = acha(secao))
        std::erase_if(s->entradas, [&](const Entrada& e) { return e.chave.compare(chave, Qt::CaseInsensitive) == 0; });
}

void IniFile::eraseSection(const QString& secao) {
    std::erase_if(m_secoes, [&](const Secao& s) { return s.nome.compare(secao, Qt::CaseInsensitive) == 0; });
}

void IniFile::updateFile() const {
    QString texto;
    for (const Secao& s : m_secoes) {
        texto += QLatin1Char('[') + s.nome + QStringLiteral("]\r\n");
        for (const Entrada& e : s.entradas) texto += e.chave + QLatin1Char('=') + e.valor + QStringLiteral("\r\n");
        texto += QStringLiteral("\r\n");
    }
    QByteArray bytes;
    qsizetype pos = 0;
    if (!tentaWin1252(texto, &bytes, &pos))
        throw ErroPlataforma(QStringLiteral("Não foi possível gravar o arquivo %1: há um caractere que não pode ser gravado em Windows-1252.")
                                     .arg(m_caminho));
    QSaveFile f(m_caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw ErroPlataforma(QStringLiteral("Não foi possível gravar o arquivo %1.\rMotivo: %2")
                                     .arg(m_caminho, f.errorString()));
}

}  // namespace platform
