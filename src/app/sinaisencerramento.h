#pragma once
// Ending the program on SIGTERM, SIGHUP and SIGINT (a `kill`, the end of the
// desktop session, Ctrl+C in a terminal). The embedded database engine puts
// handlers of its own there that ignore them; these replace them while the
// object lives. The handler itself only writes the signal's number to a
// pipe; a socket notifier reads it on the main thread, in its event loop, and
// calls the action given (the program: stop the windows' work and leave
// every event loop, so that main() closes the windows and the connections).
//
// A second signal before the program has ended ends it at once, with the
// system's default action (for a program stuck outside its event loop).

#include <QObject>
#include <functional>

class QSocketNotifier;

class TSinaisEncerramento : public QObject {
    Q_OBJECT
public:
    explicit TSinaisEncerramento(std::function<void(int sinal)> aoReceber, QObject* parent = nullptr);
    // Puts back the handlers that were there before.
    ~TSinaisEncerramento() override;

    // "SIGTERM", "SIGHUP", "SIGINT" (else the number).
    static QString NomeSinal(int sinal);

private:
    void le();

    std::function<void(int)> m_aoReceber;
    QSocketNotifier* m_notificador = nullptr;
};
