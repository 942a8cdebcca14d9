#pragma once

#include "arp/ListText.h"

#include <array>
#include <cstddef>
#include <string>

namespace qv {

// The types a list is saved as; the first is the one it always was.
struct SaveType
{
    const char* filter; // as a save dialog names it
    const char* extension;
    std::string (*write)(const ITextTable& list);
};
extern const std::array<SaveType, 3> kSaveTypes;

// Where a save writes and as which type, from the path a save dialog gave
// and the type chosen there: a typed .tsv or .csv says the type whatever is
// chosen; a name without an extension gets the chosen type's, and extended
// says so (the dialog asked about the name as typed, not this one).
struct SaveTarget
{
    std::string path;
    std::size_t type;
    bool extended;
};
SaveTarget ChooseSaveTarget(std::string path, std::size_t chosen);

} // namespace qv
