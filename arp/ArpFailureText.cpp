/*
 * Maps the result code of a failed manual ARP query to a sentence for the window, passing each
 * sentence through translate under the "ArpFailureText" context.
 */
#include "arp/ArpFailureText.h"

#include "platform/NetTypes.h"

namespace qv {

std::string ArpFailureText(std::uint32_t result, const Translate& translate)
{
    switch (result) {
    case ERROR_BAD_NET_NAME_CODE:
        return translate("ArpFailureText", "No reply");
    case ERROR_NOT_FOUND_CODE:
        return translate("ArpFailureText", "The source is not an address of this machine");
    case ERROR_NETWORK_UNREACHABLE_CODE:
        return translate("ArpFailureText", "The target is not on a local link");
    case ERROR_ACCESS_DENIED_CODE:
        return translate("ArpFailureText", "No permission to send");
    case ERROR_INVALID_PARAMETER_CODE:
        return translate("ArpFailureText", "The target is not a unicast address");
    case ERROR_NOT_SUPPORTED_CODE:
        return translate("ArpFailureText", "This system does not support ARP requests");
    // Any unlisted code, success included, gets this general sentence rather than its number.
    default:
        return translate("ArpFailureText", "The ARP request failed");
    }
}

} // namespace qv
