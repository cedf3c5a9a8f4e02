// Group lines of a server's list and the numbers in texts: any line parses or is
// refused without fault, and a parsed group has a name, which its master list item
// gives back.

#include "FuzzSupport.h"
#include "newsgroups/GroupLine.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QByteArray shown = line.toUtf8();

    const double value = textValue(line);
    FUZZ_REQUIRE(!std::isnan(value), shown);
    wholeNumberValue(line);

    if (const auto group = ParseGroupLine(line)) {
        FUZZ_REQUIRE(!group->name.isEmpty() && line.startsWith(group->name + u' ') &&
                         !group->name.contains(u' '),
                     shown);
        const QString item = FormatMasterItem(group->name, group->count);
        if (!group->name.contains(u'<'))
            FUZZ_REQUIRE(GroupNameOf(item) == group->name, item.toUtf8());
    }
    GroupNameOf(line);
    return 0;
}
