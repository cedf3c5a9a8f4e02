// A batch entry of a project file names a message of its day by the number at its
// start: any entry names one of the day's messages or none, and an entry made again
// from the number and the two parts read from it reads the same.

#include "FuzzSupport.h"
#include "editor/BatchEntry.h"
#include "editor/DayRules.h"

#include <fuzzer/FuzzedDataProvider.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    DaySlot day;
    day.Messages.resize(input.ConsumeIntegralInRange<int>(1, 64));
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    const QString entry = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const QByteArray shown = entry.toUtf8();

    const int index = batchEntryIndex(day, entry);
    const int number = batchEntryNumber(entry);
    FUZZ_REQUIRE(number >= 0 && number <= MaxLastIndex + 1, shown);
    if (index < 0)
        FUZZ_REQUIRE(index == -1 && (number < 1 || number > day.LastIndex() + 1), shown);
    else
        FUZZ_REQUIRE(index <= day.LastIndex() && number == index + 1, shown);

    const QStringView tail = batchEntryTail(entry);
    FUZZ_REQUIRE(entry.endsWith(tail) &&
                     (tail.isEmpty() || !tail.front().isDigit() || tail.front().unicode() > 127),
                 shown);
    if (const auto parts = readBatchEntryParts(entry)) {
        FUZZ_REQUIRE(!parts->subject.contains(u'>'), shown);
        const QString again =
            makeBatchEntry(number, parts->subject.toString(), parts->newsgroups.toString());
        const auto partsAgain = readBatchEntryParts(again);
        FUZZ_REQUIRE(batchEntryNumber(again) == number && batchEntryIndex(day, again) == index,
                     again.toUtf8());
        FUZZ_REQUIRE(partsAgain && partsAgain->subject == parts->subject &&
                         partsAgain->newsgroups == parts->newsgroups,
                     again.toUtf8());
    }
    return 0;
}
