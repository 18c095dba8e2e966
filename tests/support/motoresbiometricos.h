#pragma once
// Simulated fingerprint engines for the tests: the sensor is a script of
// fingers, each named by a label ("ANA", "BIA"...). A capture produces a text
// template "SIMFP:<label>:<serial>", a new serial every time, and two
// templates match when their labels are equal (an empty template matches
// nothing). A label starting with "!" is a capture that fails with the rest
// of the label as the engine's message; a stored template "!..." makes the
// comparison with it fail the same way.
//
//   MotorZKSimulado: the event-driven engine; poeDedo("ANA") places a finger
//   and raises the capture event at once.
//   MotorNitgenSimulado: the call-driven engine; dedos holds the fingers its
//   captures and verifications take, in order.

#include "base/erro.h"
#include "signon/core/motorbiometrico.h"

#include <QString>
#include <QStringList>
#include <deque>

namespace simulacao {

inline QString modelo(const QString& dedo) {
    static int serie = 0;
    return QStringLiteral("SIMFP:%1:%2").arg(dedo).arg(++serie);
}

// The label of a template ("" for an empty one).
inline QString dedo(const QString& modelo) { return modelo.section(QLatin1Char(':'), 1, 1); }

// The labels of three templates, as "D1,D2,D3".
template <class D>
QString dedos(const D& d) {
    return dedo(d.Digital1) + QLatin1Char(',') + dedo(d.Digital2) + QLatin1Char(',') + dedo(d.Digital3);
}

inline bool compara(const QString& registrado, const QString& verificar) {
    if (registrado.startsWith(QLatin1Char('!'))) throw Erro(registrado.mid(1));
    return !registrado.isEmpty() && !verificar.isEmpty() && dedo(registrado) == dedo(verificar);
}

}  // namespace simulacao

class MotorZKSimulado : public IMotorZKFinger {
public:
    int codigoInicio = 0;        // InitEngine's answer (0: started)
    QString falhaInicio;         // InitEngine raises this
    QString falhaFim;            // EndEngine raises this
    int sensorIndex = 0;
    int sensorCount = 1;
    QString serie = QStringLiteral("ZKSIM-0001");
    bool ativo = false;
    int inicios = 0;
    int fins = 0;
    int comparacoes = 0;

    int InitEngine() override {
        ++inicios;
        if (!falhaInicio.isEmpty()) throw Erro(falhaInicio);
        if (codigoInicio == 0) ativo = true;
        return codigoInicio;
    }
    void EndEngine() override {
        ++fins;
        if (!falhaFim.isEmpty()) throw Erro(falhaFim);
        ativo = false;
    }
    bool Active() override { return ativo; }
    int SensorIndex() override { return sensorIndex; }
    int SensorCount() override { return sensorCount; }
    QString SensorSN() override { return serie; }
    QString GetTemplateAsString() override {
        if (!m_falha.isEmpty()) throw Erro(m_falha);
        return m_ultimo;
    }
    bool VerFingerFromStr(QString& registrado, const QString& verificar, bool, bool& alterado) override {
        ++comparacoes;
        alterado = false;
        return simulacao::compara(registrado, verificar);
    }

    // A finger on the sensor: the engine reports the capture.
    void poeDedo(const QString& dedo) {
        m_falha.clear();
        if (dedo.startsWith(QLatin1Char('!')))
            m_falha = dedo.mid(1);
        else
            m_ultimo = simulacao::modelo(dedo);
        if (OnCapture) OnCapture();
    }
    void poeDedos(const QStringList& dedos) {
        for (const QString& d : dedos) poeDedo(d);
    }

private:
    QString m_ultimo;
    QString m_falha;
};

class MotorNitgenSimulado : public IMotorNitgen,
                            private IMotorNitgen::IDevice,
                            private IMotorNitgen::IExtraction,
                            private IMotorNitgen::IMatching {
public:
    std::deque<QString> dedos;   // the fingers the next captures take
    int erroAbertura = 0;        // ErrorCode after Open (0: opened)
    QString falhaEnumeracao;     // Enumerate raises this (the engine cannot start)
    QString falhaFechamento;     // Close raises this
    int dispositivos = 2;        // EnumDeviceID(0)
    int versaoMaior = 4;
    int versaoMenor = 8;
    int aberto = 0;              // the open device (0: none)
    int enumeracoes = 0;
    int capturas = 0;            // fingers taken
    int estiloExtracao = 0;
    int estiloComparacao = 0;
    int propositoCaptura = 0;
    QStringList chamadas;        // Open/Close as "Open 255", "Close 0"

    IMotorNitgen::IDevice& Device() override { return *this; }
    IMotorNitgen::IExtraction& Extraction() override { return *this; }
    IMotorNitgen::IMatching& Matching() override { return *this; }
    QString GetTemplateAsString() override { return m_extraido; }
    int MajorVersion() override { return versaoMaior; }
    int MinorVersion() override { return versaoMenor; }

    // Device
    void Enumerate() override {
        ++enumeracoes;
        if (!falhaEnumeracao.isEmpty()) throw Erro(falhaEnumeracao);
    }
    int EnumDeviceID(int) override { return dispositivos; }
    int OpenedDeviceID() override { return aberto; }
    void Open(int id) override {
        chamadas << QStringLiteral("Open %1").arg(id);
        m_erro = erroAbertura;
        if (m_erro == 0) aberto = id;
    }
    void Close(int id) override {
        chamadas << QStringLiteral("Close %1").arg(id);
        if (!falhaFechamento.isEmpty()) throw Erro(falhaFechamento);
        if (id == aberto) aberto = 0;
        m_erro = 0;
    }
    int ErrorCode() override { return m_erro; }

private:
    // Extraction
    void SetWindowStyle(int estilo) override { m_estiloAtual = estilo; }
    void Capture(int proposito) override {
        estiloExtracao = m_estiloAtual;
        propositoCaptura = proposito;
        m_extraido = simulacao::modelo(tomaDedo());
    }
    QString TextEncodeFIR() override { return m_extraido; }
    // Matching
    void Verify(const QString& modelo) override {
        estiloComparacao = m_estiloAtual;
        const QString d = tomaDedo();
        m_resultado = simulacao::compara(modelo, simulacao::modelo(d)) ? 1 : 0;
    }
    void VerifyMatch(const QString& modelo1, const QString& modelo2) override {
        estiloComparacao = m_estiloAtual;
        m_resultado = simulacao::compara(modelo1, modelo2) ? 1 : 0;
    }
    int MatchingResult() override { return m_resultado; }

    QString tomaDedo() {
        if (dedos.empty()) throw Erro(QStringLiteral("Nenhum dedo no leitor."));
        const QString d = dedos.front();
        dedos.pop_front();
        ++capturas;
        if (d.startsWith(QLatin1Char('!'))) throw Erro(d.mid(1));
        return d;
    }

    QString m_extraido;
    int m_resultado = 0;
    int m_erro = 0;
    int m_estiloAtual = 0;
};
