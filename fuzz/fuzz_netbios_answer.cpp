// Arbitrary bytes as a NetBIOS node status response: parsed with every
// bound, and a name taken is one a listing may show.
#include "platform/NetbiosMessage.h"
#include "platform/PlainText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint16_t id = size >= 2 ? static_cast<std::uint16_t>(data[0] << 8 | data[1]) : 0;
    const auto name = qv::netbios::ParseNodeStatusResponse(data, size, id);
    if (name && (name->empty() || name->size() > 15 || !qv::IsPlainText(*name)))
        std::abort();
    return 0;
}
