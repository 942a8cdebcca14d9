// Arbitrary bytes as an answer to a reverse mDNS query: parsed with every
// bound, and a name taken is one a listing may show.
#include "platform/MdnsMessage.h"
#include "platform/PlainText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint16_t id = size >= 2 ? static_cast<std::uint16_t>(data[0] << 8 | data[1]) : 0;
    const auto name = qv::mdns::ParsePtrAnswer(data, size, id, "5.1.168.192.in-addr.arpa");
    if (name && (name->empty() || name->size() > qv::mdns::kMaxName || !qv::IsPlainText(*name)))
        std::abort();
    return 0;
}
