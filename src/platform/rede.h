#pragma once
// Host-level facts in place of the Windows queries: the computer's name and
// whether the internet can be reached.

#include <QString>

namespace platform {

// The computer's name: the host name up to its first '.', at most 15
// characters (the length of a NetBIOS name).
QString nomeComputador();

// True when a TCP connection to host:porta opens within msTimeout
// milliseconds (the stand-in for the system's internet connected-state).
bool alcancavel(const QString& host, quint16 porta, int msTimeout);

}  // namespace platform
