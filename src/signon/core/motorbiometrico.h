#pragma once
// The fingerprint engines as the readers drive them, with only the calls the
// readers make. The two engines the suite supports are Windows components
// (the ZKFinger control and the Nitgen NBioBSP object); on this platform an
// engine is an implementation of one of these interfaces, installed once at
// start-up through DefineMotorZKFinger / DefineMotorNitgen. With none
// installed the reader cannot be created and the program works on passwords.
//
// Templates travel as the engine's own text; the program never looks inside
// them. Every call may raise Erro (the engine's failure); the readers decide
// what becomes of it. Everything runs on the main thread.

#include <QString>
#include <functional>
#include <memory>

// The event-driven engine (ZKFinger): once initialised it reports every
// finger placed on the sensor through OnCapture; the reader then asks for the
// template of that capture and compares templates one to one in software.
class IMotorZKFinger {
public:
    virtual ~IMotorZKFinger() = default;

    // Starts the engine and the sensor; 0 is success, any other value a
    // failure code of the engine.
    virtual int InitEngine() = 0;
    // Stops the engine.
    virtual void EndEngine() = 0;
    // True while the engine is started.
    virtual bool Active() = 0;
    // Index of the sensor in use, number of sensors, serial of the sensor.
    virtual int SensorIndex() = 0;
    virtual int SensorCount() = 0;
    virtual QString SensorSN() = 0;
    // Text template of the last capture.
    virtual QString GetTemplateAsString() = 0;
    // One-to-one match: registrado is the registered template (the engine may
    // rewrite it when it learns), verificar the template to check. True on a
    // match; registradoAlterado tells whether registrado was rewritten.
    virtual bool VerFingerFromStr(QString& registrado, const QString& verificar, bool aprender,
                                  bool& registradoAlterado) = 0;

    // The capture event, raised by the engine for each finger placed while it
    // is active. Set by the reader that owns the engine.
    std::function<void()> OnCapture;
};

// The call-driven engine (Nitgen NBioBSP): nothing happens until it is
// called; a capture shows the engine's own window and returns when the finger
// was taken. Its three parts are reached through the engine object.
class IMotorNitgen {
public:
    class IDevice {
    public:
        virtual ~IDevice() = default;
        virtual void Enumerate() = 0;
        // Device identifier at that position of the enumeration.
        virtual int EnumDeviceID(int indice) = 0;
        // Identifier of the device open now (0: none).
        virtual int OpenedDeviceID() = 0;
        // Opens a device (255: the first one found) or closes one; ErrorCode
        // is the outcome of the last call, 0 for success.
        virtual void Open(int id) = 0;
        virtual void Close(int id) = 0;
        virtual int ErrorCode() = 0;
    };
    class IExtraction {
    public:
        virtual ~IExtraction() = default;
        // 1: the engine's standard capture window.
        virtual void SetWindowStyle(int estilo) = 0;
        // Takes one finger (proposito 1: for verification).
        virtual void Capture(int proposito) = 0;
        // Text template of the last capture taken by Capture.
        virtual QString TextEncodeFIR() = 0;
    };
    class IMatching {
    public:
        virtual ~IMatching() = default;
        virtual void SetWindowStyle(int estilo) = 0;
        // Takes one finger and compares it with the template.
        virtual void Verify(const QString& modelo) = 0;
        // Compares two text templates without taking a finger.
        virtual void VerifyMatch(const QString& modelo1, const QString& modelo2) = 0;
        // Outcome of the last comparison: 1 is a match.
        virtual int MatchingResult() = 0;
    };

    virtual ~IMotorNitgen() = default;
    virtual IDevice& Device() = 0;
    virtual IExtraction& Extraction() = 0;
    virtual IMatching& Matching() = 0;
    virtual QString GetTemplateAsString() = 0;
    virtual int MajorVersion() = 0;
    virtual int MinorVersion() = 0;
};

using TFabricaMotorZKFinger = std::function<std::unique_ptr<IMotorZKFinger>()>;
using TFabricaMotorNitgen = std::function<std::unique_ptr<IMotorNitgen>()>;

// Installs the engine of each kind (none: that engine is not on this machine).
void DefineMotorZKFinger(TFabricaMotorZKFinger fabrica);
void DefineMotorNitgen(TFabricaMotorNitgen fabrica);

// A new engine of that kind. Raises Erro when none is installed or the
// engine cannot be created.
std::unique_ptr<IMotorZKFinger> CriaMotorZKFinger();
std::unique_ptr<IMotorNitgen> CriaMotorNitgen();
