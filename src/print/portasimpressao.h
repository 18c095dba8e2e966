#pragma once
// The printer ports of this computer: a fixed map in the program's settings
// file, "Pelvantori.ini" in the program folder, section [PortasImpressao].
// Each key is a port name as the print settings hold it ("LPT1" to "LPT9",
// "COM1" to "COM4", a typed name; "*PADRAO*" stands for the empty name, the
// default printer), compared without regard to case or surrounding blanks.
// Each value is where that port prints:
//
//   [PortasImpressao]
//   LPT1=/dev/usb/lp0          a device file (an absolute path), written as is
//   COM1=cups:Epson_LX350      a CUPS queue: "lp -d Epson_LX350 -o raw <spool>"
//   *PADRAO*=cups:             the empty queue: CUPS's default destination
//
// A port name that is not in the map (or maps to anything else) prints
// nowhere: the name from the database never becomes a path or a command.
// The one exception is the empty name, the default printer: without an entry
// of its own it prints to the system's default printer through CUPS ("lp"
// without a queue) when CUPS has one.

#include <QString>
#include <optional>

struct TDestinoPorta {
    enum class Tipo { Dispositivo, Fila };
    Tipo tipo = Tipo::Dispositivo;
    QString porta;    // the port name looked up
    QString caminho;  // Dispositivo: the device or file
    QString fila;     // Fila: the queue (empty: the default destination)
};

// Section and key names of the map.
inline constexpr const char* SecaoPortasImpressao = "PortasImpressao";
inline constexpr const char* ChavePortaPadrao = "*PADRAO*";

// The destination of a port, or nothing when the map has no usable entry.
std::optional<TDestinoPorta> DestinoDaPorta(const QString& porta);

// The name of CUPS's default destination ("lpstat -d"), empty when there is
// none or CUPS's programs are not installed.
QString DestinoPadraoCups();

// What the user reads when a port has no destination: how to write the map.
QString ComoConfigurarPorta(const QString& porta);

// Hands a finished spool file to its destination: a copy of its bytes to the
// device, or the queue's "lp" started with an argument list (no shell),
// waiting for it to take the file. False with the reason in *erro.
bool EnviaArquivoParaPorta(const TDestinoPorta& destino, const QString& arquivo, QString* erro);
