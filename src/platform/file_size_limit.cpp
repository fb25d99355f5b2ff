/*
 * Sets the disposition of SIGXFSZ to ignore for the whole process.
 */
#include "platform/file_size_limit.h"
#include <csignal>

void IgnoreFileSizeSignal()
{
    struct sigaction sa {};
    sa.sa_handler = SIG_IGN;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGXFSZ, &sa, nullptr);
}
