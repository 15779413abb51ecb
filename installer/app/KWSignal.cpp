/*
 * Turns termination signals into one flag, which stays raised until reset() clears it.
 */
#include "KWSignal.h"

#include <csignal>
#include <initializer_list>

namespace
{
volatile std::sig_atomic_t terminateFlag = 0;
}

void KWSignal::kwterminate(int) { terminateFlag = 1; }

void KWSignal::installTerminationHandler()
{
    struct sigaction action{};
    action.sa_handler = &KWSignal::kwterminate;
    sigemptyset(&action.sa_mask);
    // System calls that support it resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool KWSignal::terminationRequested() { return terminateFlag != 0; }

void KWSignal::reset() { terminateFlag = 0; }
