/*
 * Builds the tip for a neighbour entry's type cell: a phrase for its state, then "A router" on its
 * own line when the entry is one.
 */
#include "arp/EntryStateText.h"

namespace qv {

namespace {

std::string StateText(NeighbourState state, const Translate& translate)
{
    switch (state) {
    case NeighbourState::Incomplete:
        return translate("EntryStateText", "Being resolved");
    case NeighbourState::Reachable:
        return translate("EntryStateText", "Reachable: it answered lately");
    case NeighbourState::Stale:
        return translate("EntryStateText", "Stale: not heard from lately, asked again when next used");
    case NeighbourState::Delay:
    // Both read the same to the user.
    case NeighbourState::Probe:
        return translate("EntryStateText", "Being confirmed");
    case NeighbourState::Failed:
        return translate("EntryStateText", "Did not answer");
    case NeighbourState::Permanent:
        return translate("EntryStateText", "Static: never expires");
    case NeighbourState::NoArp:
        return translate("EntryStateText", "Needs no resolution");
    // Unknown, like any value no case names, falls through to the empty text below.
    case NeighbourState::Unknown:
        break;
    }
    return std::string();
}

} // namespace

std::string EntryStateText(const Neighbour& entry, const Translate& translate)
{
    std::string text = StateText(entry.state, translate);
    if (entry.router) {
        // The line break only follows a state text, so an Unknown router gives just "A router".
        if (!text.empty())
            text += '\n';
        text += translate("EntryStateText", "A router");
    }
    return text;
}

} // namespace qv
