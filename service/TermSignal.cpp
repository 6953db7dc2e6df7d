/*
 * Carries SIGTERM and SIGINT out of the handler through a process-wide socket pair: OnSignal
 * writes the number as one byte, the notifier wakes the event loop and Read emits it, so one
 * TermSignal may exist at a time.
 */
#include "TermSignal.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace Tavlo::Service {

namespace {
int pipeFds[2] = {-1, -1};

void OnSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    // Only async-signal-safe calls here.
    [[maybe_unused]] ssize_t n = ::write(pipeFds[0], &byte, 1);
}
} // namespace

TermSignal::TermSignal(QObject* parent) : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    _Notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(_Notifier, &QSocketNotifier::activated, this, &TermSignal::Read);
    // The handler goes in only once both ends exist, since a signal may arrive right away.
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

TermSignal::~TermSignal()
{
    // The default action comes back before the ends are closed, so the handler cannot write to a
    // closed descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TermSignal::Read()
{
    unsigned char byte = 0;
    if (::read(pipeFds[1], &byte, 1) == 1) emit received(byte);
}

} // namespace Tavlo::Service
