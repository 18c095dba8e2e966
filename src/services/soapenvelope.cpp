/*
 * Turns calls of a declared interface into SOAP 1.1 XML and back. Writing is streamed: the public
 * functions look up the operation and drive one Escritor through envelope, headers if given, body,
 * operation and fim() in that order, while campo() and elemento() recurse over the values guided
 * by their declared types. Reading first parses the whole document into a tree of No, from which
 * leCampo(), leObjeto() and leElemento() pick the declared fields. Both directions resolve type
 * names through the global registry.
 */
#include "services/soapenvelope.h"

#include <QDate>
#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// The base class is initialised before the members, so texto is still intact when the message is
// built and is moved into m_texto only afterwards.
ErroFalhaSoap::ErroFalhaSoap(QString codigo, QString texto)
    : Erro(QStringLiteral("O serviço respondeu com uma falha: ") + texto), m_codigo(std::move(codigo)),
      m_texto(std::move(texto)) {}

namespace {

const QString kPrefixoOperacao = QStringLiteral("NS1");
// Bound anew on each element that needs it, since message types may live in different namespaces;
// the prefix can stand for another namespace one level deeper.
const QString kPrefixoTipos = QStringLiteral("NS2");

TRegistroSoap& registro() { return TRegistroSoap::getInstancia(); }

// Nomeado is not counted as scalar because its type name carries the NS2 prefix, which elemento()
// then has to declare. campo() adds it back where only a plain default is needed.
bool ehEscalar(TTipoSoap t) {
    return t != TTipoSoap::Enumeracao && t != TTipoSoap::Classe && t != TTipoSoap::Matriz && t != TTipoSoap::Nomeado;
}

// The registry answers null for an unknown type. This lookup and the two below turn that into an
// Erro, so callers use the result without checking it.
std::shared_ptr<const TClasseSoap> classe(const QString& nome, const QString& ns) {
    auto c = registro().Classe(nome, ns);
    if (!c) throw Erro(QStringLiteral("Tipo de mensagem SOAP %1 não registrado.").arg(nome));
    return c;
}
std::shared_ptr<const TEnumeracaoSoap> enumeracao(const QString& nome, const QString& ns) {
    auto e = registro().Enumeracao(nome, ns);
    if (!e) throw Erro(QStringLiteral("Enumeração SOAP %1 não registrada.").arg(nome));
    return e;
}
std::shared_ptr<const TMatrizSoap> matriz(const QString& nome, const QString& ns) {
    auto m = registro().Matriz(nome, ns);
    if (!m) throw Erro(QStringLiteral("Tipo de lista SOAP %1 não registrado.").arg(nome));
    return m;
}

QString formataEscalar(TTipoSoap tipo, const QVariant& v) {
    switch (tipo) {
    case TTipoSoap::Inteiro: return QString::number(v.toInt());
    case TTipoSoap::Inteiro64: return QString::number(v.toLongLong());
    // Nine significant digits are enough to read a float back unchanged, and 17 for a double; 0.1f
    // is written as 0.100000001.
    case TTipoSoap::Simples: return QString::number(static_cast<double>(v.toFloat()), 'g', 9);
    case TTipoSoap::Duplo: return QString::number(v.toDouble(), 'g', 17);
    case TTipoSoap::Booleano: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case TTipoSoap::Data: return v.toDate().toString(Qt::ISODate);
    // Carries no zone offset; leEscalar() takes such a time as local time.
    case TTipoSoap::DataHora: return v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    default: return v.toString();
    }
}

QVariant padraoEscalar(TTipoSoap tipo) {
    switch (tipo) {
    case TTipoSoap::Texto:
    // An empty QString still makes a valid QVariant, so campo() goes on to write the field. The
    // invalid QVariant of the default branch makes it write nothing.
    case TTipoSoap::Nomeado: return QString();
    case TTipoSoap::Inteiro: return 0;
    case TTipoSoap::Inteiro64: return qlonglong(0);
    case TTipoSoap::Simples: return 0.0f;
    case TTipoSoap::Duplo: return 0.0;
    case TTipoSoap::Booleano: return false;
    default: return QVariant();  // dates and decimals: left out
    }
}

QVariant leEscalar(TTipoSoap tipo, const QString& texto, const QString& campo) {
    const QString t = texto.trimmed();
    bool ok = true;
    QVariant r;
    switch (tipo) {
    case TTipoSoap::Texto:
    // Returned as received, blanks at the ends included; the other types are parsed from the
    // trimmed copy.
    case TTipoSoap::Nomeado: return texto;
    case TTipoSoap::Decimal:
        // The conversion only checks that the text is a number. The text itself is kept, so a
        // decimal with more digits than a double holds is not rounded.
        t.toDouble(&ok);
        r = t;
        break;
    // toInt() also fails for empty text and for numbers out of range, so both an empty element and
    // 3000000000 in an Inteiro field end in the Erro below.
    case TTipoSoap::Inteiro: r = t.toInt(&ok); break;
    case TTipoSoap::Inteiro64: r = t.toLongLong(&ok); break;
    case TTipoSoap::Simples: r = t.toFloat(&ok); break;
    case TTipoSoap::Duplo: r = t.toDouble(&ok); break;
    case TTipoSoap::Booleano:
        ok = t == QLatin1String("true") || t == QLatin1String("false") || t == QLatin1String("1") ||
             t == QLatin1String("0");
        r = t == QLatin1String("true") || t == QLatin1String("1");
        break;
    case TTipoSoap::Data: {
        // Only the first ten characters count, which drops a zone behind the date:
        // 2024-05-01+02:00 is read as 2024-05-01.
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        ok = d.isValid();
        r = d;
        break;
    }
    case TTipoSoap::DataHora: {
        QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
        if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
        ok = d.isValid();
        // A time sent with Z or an offset is converted, so every value returned is in local time.
        // Where local time is two hours ahead of UTC, 10:00:00Z becomes 12:00:00.
        if (ok && d.timeSpec() != Qt::LocalTime) d = d.toLocalTime();
        r = d;
        break;
    }
    default: ok = false;
    }
    if (!ok) throw Erro(QStringLiteral("Valor inválido no campo %1 da mensagem SOAP: %2").arg(campo, texto));
    return r;
}

// ---- Writing ------------------------------------------------------------------------------------

class Escritor {
public:
    // Keeps references only, so the stream writer and the interface must outlive this object.
    Escritor(QXmlStreamWriter& w, const TInterfaceSoap& i) : m_w(w), m_i(i) {}

    bool codificado() const { return m_i.Estilo == TEstiloSoap::RpcCodificado; }

    void inicioEnvelope() {
        m_w.writeStartDocument();
        // Prefixes are written as part of plain names and declared as ordinary attributes, so each
        // prefix used further down must be declared by this code on the same element or above it.
        // Attributes have to follow their start element directly, before text or children.
        m_w.writeStartElement(QStringLiteral("SOAP-ENV:Envelope"));
        m_w.writeAttribute(QStringLiteral("xmlns:SOAP-ENV"), QLatin1String(NamespaceEnvelope));
        m_w.writeAttribute(QStringLiteral("xmlns:xsd"), QLatin1String(NamespaceXsd));
        m_w.writeAttribute(QStringLiteral("xmlns:xsi"), QLatin1String(NamespaceXsi));
        if (codificado()) m_w.writeAttribute(QStringLiteral("xmlns:SOAP-ENC"), QLatin1String(NamespaceCodificacao));
    }

    void cabecalhos(const std::vector<std::shared_ptr<TObjetoSoap>>& objetos) {
        if (objetos.empty()) return;
        m_w.writeStartElement(QStringLiteral("SOAP-ENV:Header"));
        for (const auto& o : objetos) {
            // A list holding only null pointers still writes an empty Header element.
            if (!o) continue;
            const TClasseSoap& c = o->Classe();
            m_w.writeStartElement(kPrefixoTipos + QLatin1Char(':') + c.nomeXml());
            m_w.writeAttribute(QStringLiteral("xmlns:") + kPrefixoTipos, c.Namespace);
            camposDe(*o);
            m_w.writeEndElement();
        }
        m_w.writeEndElement();
    }

    void inicioCorpo() {
        m_w.writeStartElement(QStringLiteral("SOAP-ENV:Body"));
        if (codificado())
            m_w.writeAttribute(QStringLiteral("SOAP-ENV:encodingStyle"), QLatin1String(NamespaceCodificacao));
    }

    void inicioOperacao(const QString& nome) {
        if (m_i.Estilo == TEstiloSoap::DocumentoLiteral) {
            // The unprefixed names written below inherit this default namespace. In the prefixed
            // form of the other branch they stay outside any namespace.
            m_w.writeStartElement(nome);
            m_w.writeAttribute(QStringLiteral("xmlns"), m_i.Namespace);
        } else {
            m_w.writeStartElement(kPrefixoOperacao + QLatin1Char(':') + nome);
            m_w.writeAttribute(QStringLiteral("xmlns:") + kPrefixoOperacao, m_i.Namespace);
        }
    }

    void fim() {
        // Closes exactly what inicioEnvelope(), inicioCorpo() and inicioOperacao() left open;
        // cabecalhos() closes its own elements.
        m_w.writeEndElement();  // operation
        m_w.writeEndElement();  // Body
        m_w.writeEndElement();  // Envelope
        m_w.writeEndDocument();
    }

    // A parameter or the result: a literal class puts its fields in place.
    void parametro(const TCampoSoap& campo, const TValorSoap& valor, const QString& ns) {
        // A null value does not get in here even for a literal class; it falls to campo(), which
        // writes nothing for a missing object.
        if (campo.Tipo == TTipoSoap::Classe && valor.forma == TValorSoap::Forma::Objeto &&
            classe(campo.Referencia, ns)->Literal) {
            camposDe(*valor.objeto);
            return;
        }
        this->campo(campo, valor, ns);
    }

    void camposDe(const TObjetoSoap& o) {
        const TClasseSoap& c = o.Classe();
        for (const TCampoSoap& f : registro().CamposDe(c)) {
            // A required field goes on even when absent, with the null that Valor() returns, so
            // that campo() can choose its default.
            if (!o.Presente(f.Nome) && f.Opcional) continue;
            campo(f, o.Valor(f.Nome), c.Namespace);
        }
    }

    // Takes valor by copy because a null may be replaced by a default. ns is the namespace in
    // which f.Referencia is looked up; it does not qualify the element's name.
    void campo(const TCampoSoap& f, TValorSoap valor, const QString& ns) {
        if (valor.nulo()) {
            if (f.Opcional) return;
            if (f.Tipo == TTipoSoap::Enumeracao) {
                const auto e = enumeracao(f.Referencia, ns);
                if (e->Valores.empty()) return;
                // The default is the identifier, not its XML text; elemento() translates it like a
                // value given by the caller.
                valor = TValorSoap(QVariant(e->Valores.front().first));
            } else if (ehEscalar(f.Tipo) || f.Tipo == TTipoSoap::Nomeado) {
                const QVariant padrao = padraoEscalar(f.Tipo);
                if (!padrao.isValid()) return;
                valor = TValorSoap(padrao);
            } else {
                return;
            }
        }
        if (f.Tipo == TTipoSoap::Matriz) {
            const auto m = matriz(f.Referencia, ns);
            if (valor.forma != TValorSoap::Forma::Lista)
                throw Erro(QStringLiteral("O campo %1 da mensagem SOAP espera uma lista.").arg(f.Nome));
            if (m->EmLinha) {
                // An empty list leaves no trace in this form, so it is read back as absent. With a
                // wrapping element it comes back as an empty list.
                for (const TValorSoap& item : valor.lista) elemento(f.nomeXml(), m->TipoItem, m->ReferenciaItem, item, m->Namespace);
                return;
            }
            m_w.writeStartElement(f.nomeXml());
            if (codificado()) {
                m_w.writeAttribute(QStringLiteral("xmlns:") + kPrefixoTipos, m->Namespace);
                m_w.writeAttribute(QStringLiteral("xsi:type"), QStringLiteral("SOAP-ENC:Array"));
                // Three items of type Inteiro give xsd:int[3], an empty list xsd:int[0]. Null
                // items count too, and since this style writes them as xsi:nil elements the number
                // matches the elements.
                m_w.writeAttribute(QStringLiteral("SOAP-ENC:arrayType"),
                                   QStringLiteral("%1[%2]").arg(nomeTipo(m->TipoItem, m->ReferenciaItem, m->Namespace))
                                       .arg(valor.lista.size()));
            }
            for (const TValorSoap& item : valor.lista) elemento(m->NomeItemXml, m->TipoItem, m->ReferenciaItem, item, m->Namespace);
            m_w.writeEndElement();
            return;
        }
        elemento(f.nomeXml(), f.Tipo, f.Referencia, valor, ns);
    }

    // The qualified type name of a value for xsi:type / arrayType.
    QString nomeTipo(TTipoSoap tipo, const QString& referencia, const QString& ns) {
        switch (tipo) {
        case TTipoSoap::Classe: return kPrefixoTipos + QLatin1Char(':') + classe(referencia, ns)->nomeXml();
        case TTipoSoap::Enumeracao: return kPrefixoTipos + QLatin1Char(':') + enumeracao(referencia, ns)->nomeXml();
        case TTipoSoap::Matriz: return kPrefixoTipos + QLatin1Char(':') + matriz(referencia, ns)->nomeXml();
        // Takes the name as declared without asking the registry, whereas the three cases above
        // raise Erro for a missing declaration.
        case TTipoSoap::Nomeado: return kPrefixoTipos + QLatin1Char(':') + referencia;
        default: return NomeXsd(tipo);
        }
    }

    void elemento(const QString& nome, TTipoSoap tipo, const QString& referencia, const TValorSoap& valor,
                  const QString& ns) {
        if (valor.nulo()) {
            // In the literal styles a null item writes nothing, so a list of 1, null, 3 comes out
            // with two elements.
            if (codificado()) {
                m_w.writeStartElement(nome);
                m_w.writeAttribute(QStringLiteral("xsi:nil"), QStringLiteral("true"));
                m_w.writeEndElement();
            }
            return;
        }
        m_w.writeStartElement(nome);
        if (codificado()) {
            // Needed by the xsi:type below, since the enclosing element may bind NS2 to another
            // namespace or not at all.
            if (!ehEscalar(tipo)) m_w.writeAttribute(QStringLiteral("xmlns:") + kPrefixoTipos, ns);
            m_w.writeAttribute(QStringLiteral("xsi:type"), nomeTipo(tipo, referencia, ns));
        }
        switch (tipo) {
        case TTipoSoap::Classe: {
            // The start tag is already written when a check in this switch fails. The exception
            // abandons the whole document, whose buffer is local to the public function, so no
            // caller receives the partial text.
            if (valor.forma != TValorSoap::Forma::Objeto)
                throw Erro(QStringLiteral("O campo %1 da mensagem SOAP espera um objeto.").arg(nome));
            camposDe(*valor.objeto);
            break;
        }
        case TTipoSoap::Matriz: {
            // An array of arrays: the items of the inner one.
            const auto m = matriz(referencia, ns);
            // The inner array keeps its wrapping element even if its type is declared in line, and
            // leElemento() reads it the same way.
            for (const TValorSoap& item : valor.lista) elemento(m->NomeItemXml, m->TipoItem, m->ReferenciaItem, item, m->Namespace);
            break;
        }
        case TTipoSoap::Enumeracao: {
            const auto e = enumeracao(referencia, ns);
            const auto xml = e->ValorXml(valor.escalar.toString());
            if (!xml)
                throw Erro(QStringLiteral("Valor %1 fora da enumeração %2.").arg(valor.escalar.toString(), e->Nome));
            m_w.writeCharacters(*xml);
            break;
        }
        default:
            if (valor.forma != TValorSoap::Forma::Escalar)
                throw Erro(QStringLiteral("O campo %1 da mensagem SOAP espera um valor simples.").arg(nome));
            m_w.writeCharacters(formataEscalar(tipo, valor.escalar));
        }
        m_w.writeEndElement();
    }

private:
    QXmlStreamWriter& m_w;
    const TInterfaceSoap& m_i;
};

// ---- Reading -------------------------------------------------------------------------------------

struct No {
    QString nome;  // local name
    QString ns;
    QXmlStreamAttributes atributos;
    // All character data directly inside the element, joined together, including line breaks and
    // indentation between children.
    QString texto;
    // Owned by value, so the pointers from filho() and filhosChamados() hold only while the tree
    // lives unchanged.
    std::vector<No> filhos;

    // Gives the first match and ignores the namespace; repeated elements are reached through
    // filhosChamados().
    const No* filho(const QString& local) const {
        for (const No& f : filhos)
            if (f.nome == local) return &f;
        return nullptr;
    }
    std::vector<const No*> filhosChamados(const QString& local) const {
        std::vector<const No*> r;
        for (const No& f : filhos)
            if (f.nome == local) r.push_back(&f);
        return r;
    }
    bool nulo() const {
        // Looked up by namespace, not by the prefix xsi, so any prefix bound to it works. A
        // missing attribute gives empty text and counts as not null.
        const QString v = atributos.value(QLatin1String(NamespaceXsi), QStringLiteral("nil")).toString();
        return v == QLatin1String("true") || v == QLatin1String("1");
    }
};

// pilha holds the elements still open, innermost last. For an element a containing b, both are
// pushed; the end of b moves it into the children of a, and the end of a, which empties the stack,
// makes it raiz.
No leDocumento(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    std::vector<No> pilha;
    No raiz;
    bool temRaiz = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            No n;
            n.nome = r.name().toString();
            n.ns = r.namespaceUri().toString();
            n.atributos = r.attributes();
            pilha.push_back(std::move(n));
        } else if (r.isCharacters() && !pilha.empty()) {
            // Appended, since the reader may deliver the text of one element in several pieces,
            // for example around a child element.
            pilha.back().texto += r.text();
        } else if (r.isEndElement() && !pilha.empty()) {
            No n = std::move(pilha.back());
            pilha.pop_back();
            if (pilha.empty()) {
                raiz = std::move(n);
                temRaiz = true;
            } else {
                pilha.back().filhos.push_back(std::move(n));
            }
        }
    }
    // atEnd() is also true after a parse error, so a broken document leaves the loop normally and
    // is rejected here.
    if (r.hasError() || !temRaiz)
        throw Erro(QStringLiteral("Mensagem SOAP ilegível: %1").arg(r.hasError() ? r.errorString() : QStringLiteral("vazia")));
    if (raiz.nome != QLatin1String("Envelope") || raiz.ns != QLatin1String(NamespaceEnvelope))
        throw Erro(QStringLiteral("Mensagem SOAP ilegível: o documento não é um envelope SOAP 1.1."));
    return raiz;
}

// Returns a reference into envelope, which the caller must keep alive. Only the first element in
// Body is used.
const No& corpo(const No& envelope) {
    const No* b = envelope.filho(QStringLiteral("Body"));
    if (!b || b->filhos.empty()) throw Erro(QStringLiteral("Mensagem SOAP ilegível: corpo vazio."));
    return b->filhos.front();
}

// Declared ahead because leObjeto() and leElemento() call each other for nested types.
TValorSoap leElemento(const No& no, TTipoSoap tipo, const QString& referencia, const QString& ns, const QString& campo);

std::shared_ptr<TObjetoSoap> leObjeto(const No& no, const std::shared_ptr<const TClasseSoap>& c) {
    auto o = std::make_shared<TObjetoSoap>(c);
    // The declaration drives the loop, not the XML, so the order of the elements in the message
    // does not matter.
    for (const TCampoSoap& f : registro().CamposDe(*c)) {
        if (f.Tipo == TTipoSoap::Matriz) {
            const auto m = matriz(f.Referencia, c->Namespace);
            if (m->EmLinha) {
                const auto itens = no.filhosChamados(f.nomeXml());
                if (itens.empty()) continue;
                std::vector<TValorSoap> lista;
                for (const No* item : itens)
                    lista.push_back(leElemento(*item, m->TipoItem, m->ReferenciaItem, m->Namespace, f.Nome));
                o->Define(f.Nome, TValorSoap::Lista(std::move(lista)));
                continue;
            }
        }
        const No* filho = no.filho(f.nomeXml());
        // A missing element leaves the field unset, whereas one marked xsi:nil is set to a null
        // value; TObjetoSoap::operator== tells the two apart.
        if (!filho) continue;
        o->Define(f.Nome, leElemento(*filho, f.Tipo, f.Referencia, c->Namespace, f.Nome));
    }
    return o;
}

TValorSoap leElemento(const No& no, TTipoSoap tipo, const QString& referencia, const QString& ns, const QString& campo) {
    // Checked before the type, so a nil number never reaches leEscalar(), where its empty text
    // would raise Erro.
    if (no.nulo()) return TValorSoap();
    switch (tipo) {
    case TTipoSoap::Classe: return TValorSoap(leObjeto(no, classe(referencia, ns)));
    case TTipoSoap::Matriz: {
        const auto m = matriz(referencia, ns);
        std::vector<TValorSoap> lista;
        // Every child counts as an item, whatever its name; NomeItemXml matters only for writing.
        for (const No& item : no.filhos) lista.push_back(leElemento(item, m->TipoItem, m->ReferenciaItem, m->Namespace, campo));
        return TValorSoap::Lista(std::move(lista));
    }
    case TTipoSoap::Enumeracao: {
        const auto e = enumeracao(referencia, ns);
        const auto id = e->Identificador(no.texto.trimmed());
        if (!id) throw Erro(QStringLiteral("Valor inválido no campo %1 da mensagem SOAP: %2").arg(campo, no.texto));
        return TValorSoap(QVariant(*id));
    }
    default: return TValorSoap(leEscalar(tipo, no.texto, campo));
    }
}

// A parameter or result field read from the element that holds it.
TValorSoap leCampo(const No& pai, const TCampoSoap& f, const QString& ns, bool unico) {
    // A literal class has no element of its own, so its fields are sought directly in pai. The
    // result is an object even when none of them is there.
    if (f.Tipo == TTipoSoap::Classe && classe(f.Referencia, ns)->Literal)
        return TValorSoap(leObjeto(pai, classe(f.Referencia, ns)));
    if (f.Tipo == TTipoSoap::Matriz) {
        const auto m = matriz(f.Referencia, ns);
        if (m->EmLinha) {
            std::vector<TValorSoap> lista;
            // unico is set for the result of a response, where every child is taken as an item.
            // Parameters share pai with their siblings, so there the name must match.
            for (const No& item : pai.filhos)
                if (unico || item.nome == f.nomeXml())
                    lista.push_back(leElemento(item, m->TipoItem, m->ReferenciaItem, m->Namespace, f.Nome));
            // Without items an empty list and an absent one look the same; both become null.
            if (lista.empty()) return TValorSoap();
            return TValorSoap::Lista(std::move(lista));
        }
    }
    const No* filho = pai.filho(f.nomeXml());
    if (!filho && unico && !pai.filhos.empty()) filho = &pai.filhos.front();  // a result under another name
    if (!filho) return TValorSoap();
    return leElemento(*filho, f.Tipo, f.Referencia, ns, f.Nome);
}

const TOperacaoSoap& operacaoDe(const TInterfaceSoap& i, const QString& nome) {
    const TOperacaoSoap* op = i.Operacao(nome);
    if (!op) throw Erro(QStringLiteral("A interface %1 não tem a operação %2.").arg(i.Nome, nome));
    return *op;
}

}  // namespace

QByteArray TEnvelopeSoap::EscreveRequisicao(const TInterfaceSoap& interface, const QString& operacao,
                                            const std::vector<TValorSoap>& parametros,
                                            const std::vector<std::shared_ptr<TObjetoSoap>>& cabecalhos) {
    const TOperacaoSoap& op = operacaoDe(interface, operacao);
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    Escritor e(w, interface);
    e.inicioEnvelope();
    e.cabecalhos(cabecalhos);
    e.inicioCorpo();
    e.inicioOperacao(op.Nome);
    // Values are matched by position. Missing ones at the end become null and get a default or are
    // left out; values beyond the declared parameters are ignored.
    for (size_t n = 0; n < op.Parametros.size(); ++n)
        e.parametro(op.Parametros[n], n < parametros.size() ? parametros[n] : TValorSoap(), interface.namespaceTipos());
    e.fim();
    return saida;
}

QByteArray TEnvelopeSoap::EscreveResposta(const TInterfaceSoap& interface, const QString& operacao,
                                          const TValorSoap& retorno) {
    const TOperacaoSoap& op = operacaoDe(interface, operacao);
    QByteArray saida;
    QXmlStreamWriter w(&saida);
    Escritor e(w, interface);
    e.inicioEnvelope();
    e.inicioCorpo();
    e.inicioOperacao(op.Nome + QStringLiteral("Response"));
    // Without a declared result the response element stays empty and retorno is not looked at.
    if (op.Retorno) e.parametro(*op.Retorno, retorno, interface.namespaceTipos());
    e.fim();
    return saida;
}

TEnvelopeSoap::TRequisicaoLida TEnvelopeSoap::LeRequisicao(const TInterfaceSoap& interface, const QByteArray& xml) {
    const No envelope = leDocumento(xml);
    TRequisicaoLida r;
    if (const No* cab = envelope.filho(QStringLiteral("Header"))) {
        for (const No& h : cab->filhos) {
            // Header elements that match no declared class are skipped, but a declared class that
            // is not registered raises Erro as soon as the header has any element.
            for (const QString& nome : interface.Cabecalhos) {
                const auto c = classe(nome, interface.namespaceTipos());
                if (c->nomeXml() == h.nome) r.Cabecalhos.push_back(leObjeto(h, c));
            }
        }
    }
    const No& opNo = corpo(envelope);
    // The first element of the body names the operation, so an unknown one is refused before any
    // parameter is read.
    const TOperacaoSoap& op = operacaoDe(interface, opNo.nome);
    r.Operacao = op.Nome;
    for (const TCampoSoap& p : op.Parametros) r.Parametros.push_back(leCampo(opNo, p, interface.namespaceTipos(), false));
    return r;
}

TValorSoap TEnvelopeSoap::LeResposta(const TInterfaceSoap& interface, const QString& operacao, const QByteArray& xml) {
    const TOperacaoSoap& op = operacaoDe(interface, operacao);
    const No envelope = leDocumento(xml);
    const No& resposta = corpo(envelope);
    // Tested before the response name; otherwise a fault would be reported as an unexpected
    // response and its code and text lost.
    if (resposta.nome == QLatin1String("Fault")) {
        const No* codigo = resposta.filho(QStringLiteral("faultcode"));
        const No* texto = resposta.filho(QStringLiteral("faultstring"));
        throw ErroFalhaSoap(codigo ? codigo->texto.trimmed() : QString(), texto ? texto->texto.trimmed() : QString());
    }
    if (resposta.nome != op.Nome + QStringLiteral("Response"))
        throw Erro(QStringLiteral("Mensagem SOAP ilegível: resposta %1 inesperada.").arg(resposta.nome));
    if (!op.Retorno) return TValorSoap();
    return leCampo(resposta, *op.Retorno, interface.namespaceTipos(), true);
}
