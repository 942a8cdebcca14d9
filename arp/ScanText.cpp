/*
 * Builds a window's sweep status texts in the CMonitorDlg context.
 */
#include "arp/ScanText.h"

namespace qv {

std::string ScanStartText(const Translate& translate)
{
    return translate("CMonitorDlg", "Scanning…");
}

std::string ScanProgressText(std::uint32_t asked, std::uint32_t total, std::uint32_t answers,
                             const Translate& translate)
{
    // For 10 asked of 254 with 3 answers: "Scanning: 10 of 254 asked, 3 answered".
    return Substitute(translate("CMonitorDlg", "Scanning: %1 of %2 asked, %3 answered"),
                      {std::to_string(asked), std::to_string(total), std::to_string(answers)});
}

std::string ScanEndText(std::uint32_t answers, const std::string& problem, const Translate& translate)
{
    // A problem replaces the count, whatever answers holds.
    return problem.empty()
               ? Substitute(translate("CMonitorDlg", "Scan: %1 answered"), {std::to_string(answers)})
               : Substitute(translate("CMonitorDlg", "Cannot scan: %1"), {problem});
}

} // namespace qv
