#pragma once

#include "extras/ui/FilePaste.h"

// "Paste yEnc": the file's single yEnc block (see Yenc.h), for a file that fits
// one article; its length is estimated before encoding, since escapes depend on
// the bytes.
PasteEncoding yencPasteEncoding();

class YencPaste : public FilePaste {
    Q_OBJECT
public:
    explicit YencPaste(const PasteControls& controls, QObject* parent = nullptr)
        : FilePaste(yencPasteEncoding(), controls, parent) {}
};
