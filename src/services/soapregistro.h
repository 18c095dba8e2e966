#pragma once
// The SOAP interfaces and message types the program knows, as data: each
// interface with its namespace, encoding, SOAP action, style, service and port
// names and operations; each message type (class) with its namespace and
// fields; enumerations with their XML values; array types; and named text
// types. The envelope writer and reader (soapenvelope.h) work from these
// declarations, so a service is added by declaring it, not by writing code for
// each type.
//
// Values travel as TValorSoap: a scalar (QVariant: QString for texts,
// decimals and enumeration identifiers, int, qlonglong, float, double, bool,
// QDate, QDateTime), an object of a declared class (TObjetoSoap) or a list.
//
// The registry is filled at start (tiposwebservice.h) and then only read, from
// any thread.

#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The XML Schema and SOAP namespaces.
inline constexpr const char* NamespaceEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* NamespaceCodificacao = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* NamespaceXsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* NamespaceXsi = "http://www.w3.org/2001/XMLSchema-instance";

enum class TTipoSoap {
    Texto,       // xsd:string
    Inteiro,     // xsd:int
    Inteiro64,   // xsd:long
    Simples,     // xsd:float
    Duplo,       // xsd:double
    Booleano,    // xsd:boolean
    Data,        // xsd:date
    DataHora,    // xsd:dateTime
    Decimal,     // xsd:decimal (the value is its text)
    Enumeracao,  // a declared enumeration (the value is its identifier)
    Classe,      // a declared message type
    Matriz,      // a declared array type
    Nomeado,     // a declared named text type (written as xsd:string)
};

// The "xsd:..." name of a scalar kind (empty for the declared kinds).
QString NomeXsd(TTipoSoap tipo);

// A field of a message type, a parameter or the result of an operation.
struct TCampoSoap {
    QString Nome;
    TTipoSoap Tipo = TTipoSoap::Texto;
    QString Referencia;      // the declared type of Enumeracao, Classe, Matriz, Nomeado
    QString NomeXml;         // element name when it differs from Nome
    bool Opcional = false;   // written only when a value was assigned
    QString nomeXml() const { return NomeXml.isEmpty() ? Nome : NomeXml; }
};

struct TEnumeracaoSoap {
    QString Nome;
    QString NomeXml;  // when it differs from Nome
    QString Namespace;
    std::vector<std::pair<QString, QString>> Valores;  // identifier, XML value

    QString nomeXml() const { return NomeXml.isEmpty() ? Nome : NomeXml; }
    // The XML value of an identifier, or the identifier of an XML value;
    // none when unknown.
    std::optional<QString> ValorXml(const QString& identificador) const;
    std::optional<QString> Identificador(const QString& valorXml) const;
};

struct TClasseSoap {
    QString Nome;
    QString NomeXml;
    QString Namespace;
    QString Base;                  // the declared class it derives from (fields first)
    std::vector<TCampoSoap> Campos;
    bool Cabecalho = false;        // travels in the SOAP header
    bool Literal = false;          // as a parameter, its fields stand in the parameter's place
    bool Excecao = false;          // a fault's detail
    QString nomeXml() const { return NomeXml.isEmpty() ? Nome : NomeXml; }
};

struct TMatrizSoap {
    QString Nome;
    QString NomeXml;
    QString Namespace;
    TTipoSoap TipoItem = TTipoSoap::Texto;
    QString ReferenciaItem;        // declared type of the items
    QString NomeItemXml = QStringLiteral("item");
    bool EmLinha = false;          // the items stand in place, without a wrapping element
    QString nomeXml() const { return NomeXml.isEmpty() ? Nome : NomeXml; }
};

// A named text type (an XML simple type over xsd:string).
struct TTipoNomeadoSoap {
    QString Nome;
    QString Namespace;
};

enum class TEstiloSoap {
    RpcCodificado,     // rpc/encoded: xsi:type on every value, SOAP-ENC arrays
    RpcLiteral,        // rpc/literal: operation element, no type attributes
    DocumentoLiteral,  // document/literal wrapped, in the service's namespace
};

enum class TAcaoSoap {
    Prefixo,  // the action text followed by the operation's name
    Fixa,     // the action text for every operation
    Vazia,    // an empty action
};

struct TOperacaoSoap {
    QString Nome;
    std::vector<TCampoSoap> Parametros;
    std::optional<TCampoSoap> Retorno;  // its Nome is the result element's name
};

struct TInterfaceSoap {
    QString Nome;
    QString Unidade;         // where the declarations came from
    QString Guid;
    QString Namespace;
    QString Codificacao;     // the character set the service declares
    QString NamespaceTipos;  // where its message types live (empty: Namespace)
    TAcaoSoap TipoAcao = TAcaoSoap::Prefixo;
    QString Acao;
    TEstiloSoap Estilo = TEstiloSoap::RpcCodificado;
    QString Servico;         // service and port names in its description
    QString Porta;
    std::vector<QString> Cabecalhos;  // header classes that travel with the calls
    std::vector<TOperacaoSoap> Operacoes;

    QString namespaceTipos() const { return NamespaceTipos.isEmpty() ? Namespace : NamespaceTipos; }
    const TOperacaoSoap* Operacao(const QString& nome) const;
    // The SOAPAction of an operation.
    QString AcaoDe(const QString& operacao) const;
};

class TObjetoSoap;

struct TValorSoap {
    enum class Forma { Nulo, Escalar, Objeto, Lista };

    Forma forma = Forma::Nulo;
    QVariant escalar;
    std::shared_ptr<TObjetoSoap> objeto;
    std::vector<TValorSoap> lista;

    TValorSoap() = default;
    TValorSoap(const QVariant& v) : forma(Forma::Escalar), escalar(v) {}  // NOLINT: values read naturally
    TValorSoap(const QString& v) : forma(Forma::Escalar), escalar(v) {}   // NOLINT
    TValorSoap(const char* v) : forma(Forma::Escalar), escalar(QString::fromUtf8(v)) {}  // NOLINT
    TValorSoap(std::shared_ptr<TObjetoSoap> o) : forma(o ? Forma::Objeto : Forma::Nulo), objeto(std::move(o)) {}  // NOLINT
    static TValorSoap Lista(std::vector<TValorSoap> itens);

    bool nulo() const { return forma == Forma::Nulo; }
    bool operator==(const TValorSoap& outro) const;
    bool operator!=(const TValorSoap& outro) const { return !(*this == outro); }
    // A readable form (test messages).
    QString descricao() const;
};

// An object of a declared message type: its fields by name. A field never
// assigned is absent (null); assigning marks it present.
class TObjetoSoap {
public:
    explicit TObjetoSoap(std::shared_ptr<const TClasseSoap> classe);
    virtual ~TObjetoSoap() = default;

    // A new object of the class registered under that name and namespace;
    // raises Erro when there is none.
    static std::shared_ptr<TObjetoSoap> Novo(const QString& classe, const QString& ns);

    const TClasseSoap& Classe() const { return *m_classe; }
    std::shared_ptr<const TClasseSoap> classePtr() const { return m_classe; }

    // Raises Erro for a field the class (or its bases) does not declare.
    void Define(const QString& campo, const TValorSoap& valor);
    TValorSoap Valor(const QString& campo) const;
    bool Presente(const QString& campo) const { return m_campos.count(campo) > 0; }
    const std::map<QString, TValorSoap>& Campos() const { return m_campos; }

    bool operator==(const TObjetoSoap& outro) const;

private:
    std::shared_ptr<const TClasseSoap> m_classe;
    std::map<QString, TValorSoap> m_campos;
};

class TRegistroSoap {
public:
    static TRegistroSoap& getInstancia();

    // Declaring a name again replaces the earlier declaration.
    void RegistraInterface(TInterfaceSoap interface);
    void RegistraClasse(TClasseSoap classe);
    void RegistraEnumeracao(TEnumeracaoSoap enumeracao);
    void RegistraMatriz(TMatrizSoap matriz);
    void RegistraTipoNomeado(TTipoNomeadoSoap tipo);

    // None when not declared. Types are found by name within a namespace.
    std::shared_ptr<const TInterfaceSoap> Interface(const QString& nome) const;
    std::shared_ptr<const TClasseSoap> Classe(const QString& nome, const QString& ns) const;
    std::shared_ptr<const TEnumeracaoSoap> Enumeracao(const QString& nome, const QString& ns) const;
    std::shared_ptr<const TMatrizSoap> Matriz(const QString& nome, const QString& ns) const;
    std::shared_ptr<const TTipoNomeadoSoap> TipoNomeado(const QString& nome, const QString& ns) const;

    // The fields of a class with those of its bases first. Raises Erro for a
    // base that is not declared.
    std::vector<TCampoSoap> CamposDe(const TClasseSoap& classe) const;

    std::vector<std::shared_ptr<const TInterfaceSoap>> Interfaces() const;
    std::vector<std::shared_ptr<const TClasseSoap>> Classes() const;
    std::vector<std::shared_ptr<const TEnumeracaoSoap>> Enumeracoes() const;
    std::vector<std::shared_ptr<const TMatrizSoap>> Matrizes() const;

private:
    TRegistroSoap() = default;
    struct Dados;
    Dados& dados() const;
};
