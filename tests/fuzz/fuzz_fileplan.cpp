// The plan of a file's parts as a record keeps it, and the reference a record keeps
// in place of a part's body: any bytes read without fault; a plan read is written
// and read back the same, and its parts cover the file's size exactly, in order; a
// reference read names a part of its plan and is written and read back the same.

#include "FuzzSupport.h"
#include "extras/FileParts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::application();
    return 0;
}

namespace {

void checkReference(const QByteArray& bytes) {
    const std::optional<PartReference> reference = readPartReference(QString::fromUtf8(bytes));
    if (!reference)
        return;
    const FilePart part = partOf(reference->plan, reference->number);
    FUZZ_REQUIRE(part.number == reference->number && part.size >= 0 &&
                     part.begin + part.size <= reference->plan.size,
                 bytes);
    const QString again = partReference(reference->plan, reference->number);
    const std::optional<PartReference> reread = readPartReference(again);
    FUZZ_REQUIRE(reread && reread->number == reference->number && reread->plan == reference->plan,
                 again.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkReference(fuzz::bytesOf(data, size));
    const Result<FilePlan> plan = FilePlan::fromText(fuzz::bytesOf(data, size));
    if (!plan)
        return 0;
    const Result<FilePlan> again = FilePlan::fromText(plan.value.toText());
    FUZZ_REQUIRE(again.ok && again.value == plan.value, plan.value.toText());
    qint64 covered = 0;
    for (int p = 1; p <= plan.value.partCount(); ++p) {
        const FilePart part = partOf(plan.value, p);
        FUZZ_REQUIRE(part.number == p && part.begin == covered && part.size >= 0 &&
                         part.size <= plan.value.partBytes,
                     plan.value.toText());
        covered += part.size;
    }
    FUZZ_REQUIRE(covered == plan.value.size, plan.value.toText());
    return 0;
}
