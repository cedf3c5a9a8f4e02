/*
 * Describes yEnc to the general file paste, with an adapter that repacks the encoder's result as a
 * PastedBody.
 */
#include "YencPaste.h"

#include "extras/Yenc.h"

PasteEncoding yencPasteEncoding() {
    PasteEncoding encoding;
    encoding.title = YencPaste::tr("Paste yEnc");
    encoding.name = yencName;
    encoding.length = yencEstimatedLength;
    // An escaped byte takes two characters, so the true length is known only once the bytes are
    // encoded.
    encoding.lengthIsEstimate = true;
    encoding.append = [](const MessageText& body, const QString& path,
                         const PasteProgress& progress, const std::atomic<bool>* stop,
                         const PasteTextSink& onAppended) {
        YencodedBody made = appendYencodedFile(body, path, progress, stop, onAppended);
        return PastedBody{made.result.ok, made.result.stopped, made.result.error,
                          std::move(made.body)};
    };
    return encoding;
}
