#include "signon/core/verificacaofirebird.h"

#include "data/querybdedbexpress.h"

#include <QRegularExpression>
#include <ibase.h>

QString TVersaoClienteFirebird::Versao() const {
    // "LI-V6.3.11.33637 Firebird 3.0": the number after the platform prefix
    // is the InterBase-compatible one (6.3 for Firebird 3); the product's
    // version closes the text. Release and build come from the first.
    char texto[256] = {};
    isc_get_client_version(texto);
    static const QRegularExpression forma(
        QStringLiteral("V(\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)(?:.*Firebird\\s+(\\d+)\\.(\\d+))?"));
    const QRegularExpressionMatch m = forma.match(QString::fromLatin1(texto));
    if (!m.hasMatch()) return QString();
    const bool produto = !m.captured(5).isEmpty();
    return QStringLiteral("%1.%2.%3.%4")
        .arg(m.captured(produto ? 5 : 1).toInt())
        .arg(m.captured(produto ? 6 : 2).toInt())
        .arg(m.captured(3).toInt())
        .arg(m.captured(4).toInt());
}

TVersoesFirebird LeVersoesFirebird(const QSqlDatabase& conexao, const IVersaoFirebirdLocal& local) {
    TVersoesFirebird v;
    {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << QStringLiteral("select rdb$get_context('SYSTEM', 'ENGINE_VERSION') as VERSION from rdb$database");
        q.Open();
        v.Servidor = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("VERSION")).toString().left(3);
        q.Close();
    }
    {
        TQueryBdeDbExpress q(conexao);
        q.SQL() << QStringLiteral("select MON$ODS_MAJOR || '.' || MON$ODS_MINOR as VERSAO from MON$DATABASE");
        q.Open();
        v.Versao = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("VERSAO")).toString().trimmed();
        q.Close();
    }
    v.Local = local.Versao().left(3);
    return v;
}

std::vector<TRecusaFirebird> AvaliaVersoesFirebird(const TVersoesFirebird& v) {
    const QString servidorLocal = QString::fromUtf8(MensagemFirebirdServidor);
    const QString localBanco = QString::fromUtf8(MensagemFirebirdLocalBanco);
    const QString servidorBanco = QString::fromUtf8(MensagemFirebirdServidorBanco);
    std::vector<TRecusaFirebird> r;
    if (v.Servidor != v.Local) {
        r.push_back({servidorLocal, true});
        return r;
    }
    if (v.Versao == QLatin1String("11.2")) {
        if (v.Local == QLatin1String("2.1")) r.push_back({localBanco, true});
        else if (v.Servidor == QLatin1String("2.1")) r.push_back({servidorBanco, true});
        if (!r.empty()) return r;
    }
    if (v.Versao == QLatin1String("11.1")) {
        if (v.Local == QLatin1String("2.5")) r.push_back({localBanco, false});
        else if (v.Servidor == QLatin1String("2.5")) r.push_back({servidorBanco, false});
    }
    return r;
}
