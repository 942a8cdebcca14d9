/*
 * Lists the three save types and works out, from a save dialog's path and chosen type, which file
 * to write and in which format.
 */
#include "arp/SaveTarget.h"

namespace qv {

const std::array<SaveType, 3> kSaveTypes{{{"Text Files (*.txt)", "txt", &ListToText},
                                          {"TSV (*.tsv)", "tsv", &ListToTsv},
                                          {"CSV (*.csv)", "csv", &ListToCsv}}};

SaveTarget ChooseSaveTarget(std::string path, std::size_t chosen)
{
    // A chosen index past the list falls back to the first type.
    SaveTarget target{std::move(path), chosen < kSaveTypes.size() ? chosen : 0, false};
#ifdef _WIN32
    const std::size_t folder = target.path.find_last_of("\\/");
#else
    const std::size_t folder = target.path.rfind('/');
#endif
    // Only the last path component is searched for a dot, so "a.b/list" has no extension.
    const std::string name = target.path.substr(folder == std::string::npos ? 0 : folder + 1);
    const std::size_t dot = name.rfind('.');
    std::string typed = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : typed)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    // Starting at 1, a typed txt keeps the chosen type, while "list.CSV" with TSV chosen is saved
    // as CSV.
    for (std::size_t i = 1; i < kSaveTypes.size(); ++i)
        if (typed == kSaveTypes[i].extension)
            target.type = i;
    if (dot == std::string::npos || dot + 1 == name.size()) {
        target.path += std::string(".") + kSaveTypes[target.type].extension;
        target.extended = true;
    }
    return target;
}

} // namespace qv
