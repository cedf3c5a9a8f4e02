/*
 * Describes uuencoding to the general file paste, with an adapter that repacks the encoder's
 * result as a PastedBody.
 */
#include "UuePaste.h"

#include "extras/Uuencode.h"

PasteEncoding uuePasteEncoding() {
    PasteEncoding encoding;
    encoding.title = UuePaste::tr("Paste UUE");
    encoding.name = uuencodeName;
    // This length is exact, so lengthIsEstimate keeps its default here.
    encoding.length = uuencodedLength;
    encoding.append = [](const MessageText& body, const QString& path,
                         const PasteProgress& progress, const std::atomic<bool>* stop,
                         const PasteTextSink& onAppended) {
        UuencodedBody made = appendUuencodedFile(body, path, progress, stop, onAppended);
        return PastedBody{made.result.ok, made.result.stopped, made.result.error,
                          std::move(made.body)};
    };
    return encoding;
}
