/*
 * Turns a request into what a command-line start reports: one line goes to the running program and
 * one line comes back. A missing address, no connection, an unreadable answer or a refusal all
 * give status 1; only a done answer gives 0.
 */
#include <cstdio>

#include "instance/instance_channel.h"

namespace tessarin {

InstanceOutcome sendInstanceRequest(const InstanceRequest& request, const InstanceAddress& address,
                                    int connectWaitMs) {
    if (!address.problem.isEmpty())
        return {1, QStringLiteral("cannot reach a running Tessarin: %1").arg(address.problem)};
    const InstanceExchange exchange =
        exchangeInstanceLine(address, instanceRequestLine(request), connectWaitMs);
    if (!exchange.connected)
        return {1, QStringLiteral("no running Tessarin on this desktop (%1)").arg(exchange.error)};
    const std::optional<InstanceAnswer> answer = parseInstanceAnswerLine(exchange.answer);
    if (!answer) return {1, QStringLiteral("the running Tessarin did not answer")};
    if (answer->done) return {0, answer->text};
    return {1, QStringLiteral("the running Tessarin cannot do this now: %1").arg(answer->text)};
}

int printInstanceOutcome(const InstanceOutcome& outcome) {
    // Flushing puts the line out before the process returns its status and exits.
    std::FILE* out = outcome.status == 0 ? stdout : stderr;
    std::fprintf(out, "tessarin: %s\n", qPrintable(outcome.message));
    std::fflush(out);
    return outcome.status;
}

}  // namespace tessarin
