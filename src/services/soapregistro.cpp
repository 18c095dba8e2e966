/*
 * Keeps the declarations that describe SOAP interfaces and message types, and implements the
 * values built on them. Registration stores each declaration in one of five tables behind a single
 * read-write lock; lookups hand out shared pointers to const, which stay usable after the lock is
 * released. A TObjetoSoap ties field values to its class declaration and asks the registry which
 * fields are permitted, so a class must be registered before Novo() can create it, and its base
 * before its fields can be listed.
 */
#include "services/soapregistro.h"

#include "base/erro.h"

#include <QDate>
#include <QDateTime>
#include <QReadWriteLock>
#include <QStringList>

QString NomeXsd(TTipoSoap tipo) {
    switch (tipo) {
    case TTipoSoap::Texto: return QStringLiteral("xsd:string");
    case TTipoSoap::Inteiro: return QStringLiteral("xsd:int");
    case TTipoSoap::Inteiro64: return QStringLiteral("xsd:long");
    case TTipoSoap::Simples: return QStringLiteral("xsd:float");
    case TTipoSoap::Duplo: return QStringLiteral("xsd:double");
    case TTipoSoap::Booleano: return QStringLiteral("xsd:boolean");
    case TTipoSoap::Data: return QStringLiteral("xsd:date");
    case TTipoSoap::DataHora: return QStringLiteral("xsd:dateTime");
    case TTipoSoap::Decimal: return QStringLiteral("xsd:decimal");
    // Types without an XSD name give an empty string; Escritor::nomeTipo() builds their names from
    // the declarations instead.
    default: return QString();
    }
}

// ---- Declarations ----------------------------------------------------------------------------

std::optional<QString> TEnumeracaoSoap::ValorXml(const QString& identificador) const {
    // The first match wins in both directions. If two identifiers share one XML text, both can be
    // written, but Identificador() gives back the first.
    for (const auto& [id, xml] : Valores)
        if (id == identificador) return xml;
    return std::nullopt;
}

std::optional<QString> TEnumeracaoSoap::Identificador(const QString& valorXml) const {
    for (const auto& [id, xml] : Valores)
        if (xml == valorXml) return id;
    return std::nullopt;
}

const TOperacaoSoap* TInterfaceSoap::Operacao(const QString& nome) const {
    // The pointer refers into Operacoes, so it holds only while this interface object lives and
    // the vector is unchanged.
    for (const TOperacaoSoap& o : Operacoes)
        if (o.Nome == nome) return &o;
    return nullptr;
}

QString TInterfaceSoap::AcaoDe(const QString& operacao) const {
    switch (TipoAcao) {
    // With Acao "urn:x#" and the operation Soma this gives "urn:x#Soma"; Fixa gives "urn:x#" for
    // every operation.
    case TAcaoSoap::Prefixo: return Acao + operacao;
    case TAcaoSoap::Fixa: return Acao;
    case TAcaoSoap::Vazia: break;
    }
    return QString();
}

// ---- Values ------------------------------------------------------------------------------------

TValorSoap TValorSoap::Lista(std::vector<TValorSoap> itens) {
    TValorSoap v;
    // Set even for an empty vector, which keeps an empty list distinct from a null value.
    v.forma = Forma::Lista;
    v.lista = std::move(itens);
    return v;
}

bool TValorSoap::operator==(const TValorSoap& outro) const {
    if (forma != outro.forma) return false;
    switch (forma) {
    case Forma::Nulo: return true;
    case Forma::Escalar:
        // QVariant's own comparison converts between numeric types, so an int 1 would equal a
        // 64-bit 1. Comparing the types first keeps them different.
        return escalar.metaType() == outro.escalar.metaType() && escalar == outro.escalar;
    // Compares the contents, not the pointers, so objects built separately can be equal.
    case Forma::Objeto: return *objeto == *outro.objeto;
    case Forma::Lista: return lista == outro.lista;
    }
    return false;
}

QString TValorSoap::descricao() const {
    switch (forma) {
    case Forma::Nulo: return QStringLiteral("nulo");
    case Forma::Escalar:
        // Both arguments are inserted in one pass, so a %1 inside the value is left alone. An int
        // 5 gives int(5), and a list of 1 and 2 gives [int(1), int(2)].
        return QStringLiteral("%1(%2)").arg(QString::fromLatin1(escalar.typeName()), escalar.toString());
    case Forma::Objeto: {
        QStringList campos;
        for (const auto& [nome, valor] : objeto->Campos()) campos << nome + QLatin1Char('=') + valor.descricao();
        return objeto->Classe().Nome + QLatin1Char('{') + campos.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Forma::Lista: {
        QStringList itens;
        for (const TValorSoap& v : lista) itens << v.descricao();
        return QLatin1Char('[') + itens.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    }
    return QString();
}

TObjetoSoap::TObjetoSoap(std::shared_ptr<const TClasseSoap> classe) : m_classe(std::move(classe)) {
    // Refused here because the other methods use m_classe without checking it.
    if (!m_classe) throw Erro(QStringLiteral("Tipo de mensagem SOAP não informado."));
}

std::shared_ptr<TObjetoSoap> TObjetoSoap::Novo(const QString& classe, const QString& ns) {
    auto c = TRegistroSoap::getInstancia().Classe(classe, ns);
    if (!c) throw Erro(QStringLiteral("Tipo de mensagem SOAP %1 não registrado.").arg(classe));
    return std::make_shared<TObjetoSoap>(c);
}

void TObjetoSoap::Define(const QString& campo, const TValorSoap& valor) {
    // Inherited fields are accepted too. Only the name is checked; whether the value suits the
    // declared type shows when the object is written.
    for (const TCampoSoap& c : TRegistroSoap::getInstancia().CamposDe(*m_classe)) {
        if (c.Nome != campo) continue;
        m_campos[campo] = valor;
        return;
    }
    throw Erro(QStringLiteral("O tipo %1 não tem o campo %2.").arg(m_classe->Nome, campo));
}

TValorSoap TObjetoSoap::Valor(const QString& campo) const {
    // An unset field and an undeclared name both give a null value, without an error.
    const auto i = m_campos.find(campo);
    return i == m_campos.end() ? TValorSoap() : i->second;
}

bool TObjetoSoap::operator==(const TObjetoSoap& outro) const {
    // Classes are compared by name and namespace, not by pointer, so objects made before and after
    // a class is registered again can still be equal. A field set to null differs from one never
    // set.
    return m_classe->Nome == outro.m_classe->Nome && m_classe->Namespace == outro.m_classe->Namespace &&
           m_campos == outro.m_campos;
}

// ---- Registry ---------------------------------------------------------------------------------

namespace {

// The separator keeps pairs apart that would join to the same text, such as "ab" with "c" and "a"
// with "bc".
QString chave(const QString& nome, const QString& ns) { return ns + QLatin1Char('\n') + nome; }

// Has no lock of its own; the registry methods hold Dados::trava around each call.
template <class T>
struct Tabela {
    std::map<QString, std::shared_ptr<const T>> porChave;
    std::vector<QString> ordem;

    void registra(const QString& k, T item) {
        // Registering a key again replaces the declaration but keeps its first position in the
        // order.
        if (!porChave.count(k)) ordem.push_back(k);
        // Makes a new object instead of changing the old one, so holders of an earlier pointer
        // keep the declaration they had.
        porChave[k] = std::make_shared<const T>(std::move(item));
    }
    std::shared_ptr<const T> busca(const QString& k) const {
        const auto i = porChave.find(k);
        return i == porChave.end() ? nullptr : i->second;
    }
    std::vector<std::shared_ptr<const T>> todos() const {
        std::vector<std::shared_ptr<const T>> r;
        // Follows the order of first registration, since the map itself is sorted by key.
        for (const QString& k : ordem) r.push_back(porChave.at(k));
        return r;
    }
};

}  // namespace

struct TRegistroSoap::Dados {
    mutable QReadWriteLock trava;
    Tabela<TInterfaceSoap> interfaces;
    Tabela<TClasseSoap> classes;
    Tabela<TEnumeracaoSoap> enumeracoes;
    Tabela<TMatrizSoap> matrizes;
    Tabela<TTipoNomeadoSoap> nomeados;
};

TRegistroSoap& TRegistroSoap::getInstancia() {
    static TRegistroSoap* instancia = new TRegistroSoap();  // read by report threads until the very end
    return *instancia;
}

TRegistroSoap::Dados& TRegistroSoap::dados() const {
    // Never destroyed, like the instance, so the lock and tables remain usable while the process
    // ends.
    static Dados* d = new Dados();
    return *d;
}

void TRegistroSoap::RegistraInterface(TInterfaceSoap interface) {
    QWriteLocker l(&dados().trava);
    // Copied first, because the interface is moved away in the next line. Interfaces are keyed by
    // name alone, so two with the same name replace each other even across namespaces.
    const QString k = interface.Nome;
    dados().interfaces.registra(k, std::move(interface));
}

void TRegistroSoap::RegistraClasse(TClasseSoap classe) {
    QWriteLocker l(&dados().trava);
    // As for the types below, the key includes the namespace, so equal names in different
    // namespaces coexist.
    const QString k = chave(classe.Nome, classe.Namespace);
    dados().classes.registra(k, std::move(classe));
}

void TRegistroSoap::RegistraEnumeracao(TEnumeracaoSoap enumeracao) {
    QWriteLocker l(&dados().trava);
    const QString k = chave(enumeracao.Nome, enumeracao.Namespace);
    dados().enumeracoes.registra(k, std::move(enumeracao));
}

void TRegistroSoap::RegistraMatriz(TMatrizSoap matriz) {
    QWriteLocker l(&dados().trava);
    const QString k = chave(matriz.Nome, matriz.Namespace);
    dados().matrizes.registra(k, std::move(matriz));
}

void TRegistroSoap::RegistraTipoNomeado(TTipoNomeadoSoap tipo) {
    QWriteLocker l(&dados().trava);
    const QString k = chave(tipo.Nome, tipo.Namespace);
    dados().nomeados.registra(k, std::move(tipo));
}

std::shared_ptr<const TInterfaceSoap> TRegistroSoap::Interface(const QString& nome) const {
    QReadLocker l(&dados().trava);
    return dados().interfaces.busca(nome);
}

std::shared_ptr<const TClasseSoap> TRegistroSoap::Classe(const QString& nome, const QString& ns) const {
    QReadLocker l(&dados().trava);
    return dados().classes.busca(chave(nome, ns));
}

std::shared_ptr<const TEnumeracaoSoap> TRegistroSoap::Enumeracao(const QString& nome, const QString& ns) const {
    QReadLocker l(&dados().trava);
    return dados().enumeracoes.busca(chave(nome, ns));
}

std::shared_ptr<const TMatrizSoap> TRegistroSoap::Matriz(const QString& nome, const QString& ns) const {
    QReadLocker l(&dados().trava);
    return dados().matrizes.busca(chave(nome, ns));
}

std::shared_ptr<const TTipoNomeadoSoap> TRegistroSoap::TipoNomeado(const QString& nome, const QString& ns) const {
    QReadLocker l(&dados().trava);
    return dados().nomeados.busca(chave(nome, ns));
}

// Takes no lock itself, since Classe() locks for each lookup. Holding one here would nest read
// locks on a non-recursive lock, which can deadlock when a writer is waiting.
std::vector<TCampoSoap> TRegistroSoap::CamposDe(const TClasseSoap& classe) const {
    std::vector<TCampoSoap> r;
    if (!classe.Base.isEmpty()) {
        // The base is sought in the namespace of the derived class. The chain of bases must end in
        // a class without one, or the recursion does not stop.
        const auto base = Classe(classe.Base, classe.Namespace);
        if (!base) throw Erro(QStringLiteral("Tipo base %1 de %2 não registrado.").arg(classe.Base, classe.Nome));
        r = CamposDe(*base);
    }
    // Own fields go behind the inherited ones: a base with a and b and a class with c give a, b,
    // c. The writer emits elements in this order.
    r.insert(r.end(), classe.Campos.begin(), classe.Campos.end());
    return r;
}

std::vector<std::shared_ptr<const TInterfaceSoap>> TRegistroSoap::Interfaces() const {
    QReadLocker l(&dados().trava);
    // The lists returned here and below are snapshots: later registrations do not change them, and
    // they can be walked without the lock.
    return dados().interfaces.todos();
}

std::vector<std::shared_ptr<const TClasseSoap>> TRegistroSoap::Classes() const {
    QReadLocker l(&dados().trava);
    return dados().classes.todos();
}

std::vector<std::shared_ptr<const TEnumeracaoSoap>> TRegistroSoap::Enumeracoes() const {
    QReadLocker l(&dados().trava);
    return dados().enumeracoes.todos();
}

std::vector<std::shared_ptr<const TMatrizSoap>> TRegistroSoap::Matrizes() const {
    QReadLocker l(&dados().trava);
    return dados().matrizes.todos();
}
